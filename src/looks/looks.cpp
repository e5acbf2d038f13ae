#include "looks/looks.hpp"

#include "level/level_grid.hpp"

#include <cstdlib>

#include <term.h>

const char *const TERMINAL_RGB[8] = {"#000000", "#cd0000", "#00cd00", "#cdcd00",
                                     "#0000ee", "#cd00cd", "#00cdcd", "#e5e5e5"};

const PairColours &colours_of(short pair)
{
    for (const PairColours &colours : PALETTE)
        if (colours.pair == pair)
            return colours;
    std::abort();
}

const Looks COLOUR_LOOKS = {
    {
        {' ', PAIR_TEXT, A_NORMAL, 0},
        {' ', PAIR_WALL, A_NORMAL, 0},
        {'.', PAIR_DOT, A_NORMAL, 0},
        {'*', PAIR_STAR, A_BOLD, 0},
        {' ', PAIR_BLOCK, A_NORMAL, 0},
        {'&', PAIR_PIECE_5, A_NORMAL, 0},
        {'&', PAIR_PIECE_6, A_NORMAL, 0},
        {'&', PAIR_PIECE_7, A_NORMAL, 0},
        {'&', PAIR_PIECE_8, A_NORMAL, 0},
        {'C', PAIR_PIECE_9, A_NORMAL, 0},
    },
    {'X', PAIR_CURSOR, A_NORMAL, 0},
    PAIR_TEXT,
};

const Looks PLAIN_LOOKS = {
    {
        {' ', 0, A_NORMAL, 0},
        {' ', 0, A_REVERSE, 0},
        {'.', 0, A_NORMAL, 0},
        {'*', 0, A_BOLD, 0},
        {0, 0, A_NORMAL, 'a'}, // ACS_CKBOARD
        {'5', 0, A_BOLD, 0},
        {'6', 0, A_BOLD, 0},
        {'7', 0, A_BOLD, 0},
        {'8', 0, A_BOLD, 0},
        {'C', 0, A_BOLD, 0},
    },
    {'X', 0, A_REVERSE, 0},
    0,
};

// setaf and setab are string capabilities, so the answer is never
// (char *)-1.
bool colour_in_use_here()
{
    const char *no_colour = std::getenv("NO_COLOR");
    bool allowed = no_colour == nullptr || no_colour[0] == '\0';
    return allowed && tigetnum("colors") >= 8 && tigetnum("pairs") > PAIR_CURSOR &&
           tigetstr("setaf") != nullptr && tigetstr("setab") != nullptr;
}

const CellLook START_LOOK = {' ', KEEP_COLOUR, A_NORMAL, 0};

attr_t reverse_video()
{
    // Both are string capabilities, so the answer is never (char *)-1.
    if (tigetstr("rev") != nullptr)
        return A_REVERSE;
    return tigetstr("smso") != nullptr ? A_STANDOUT : A_NORMAL;
}

static CellLook in_reverse(CellLook look, attr_t reverse, chtype glyph_without)
{
    look.extra = (look.extra & ~A_REVERSE) | reverse;
    if (reverse == A_NORMAL)
        look.glyph = glyph_without;
    return look;
}

Looks looks_for(bool colour, attr_t reverse)
{
    if (colour)
        return COLOUR_LOOKS;
    Looks looks = PLAIN_LOOKS;
    looks.cells[CELL_WALL] = in_reverse(looks.cells[CELL_WALL], reverse, '#');
    looks.cursor = in_reverse(looks.cursor, reverse, 'X');
    return looks;
}

CellLook cell_look(const Looks &looks, std::int32_t code, const CellLook &before)
{
    return is_known_code(code) ? looks.cells[code] : before;
}
