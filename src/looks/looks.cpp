/*
 * Builds two sets of looks from the table of cell codes at compile time: one with colour pairs,
 * and one told apart by glyph and attribute alone. At run time the code asks terminfo what the
 * terminal can do and picks between them. looks_for fits the plain set to whatever reverse video
 * the terminal has, and cell_look lets a code without a look borrow the look drawn before it.
 */
#include "looks/looks.hpp"

#include "level/level_grid.hpp"

#include <cstdlib>

#include <term.h>

// Takes the first palette entry with this pair; a pair the palette lacks counts as not white on
// black.
bool white_on_black(short pair)
{
    for (const PairColours &colours : PALETTE.pairs)
        if (colours.pair == pair)
            return colours.foreground == WHITE && colours.background == BLACK;
    return false;
}

static constexpr attr_t attribute_of(PlainMark mark)
{
    // Any other mark gets no attribute at all.
    return mark == MARK_BOLD ? A_BOLD : mark == MARK_REVERSE ? A_REVERSE : A_NORMAL;
}

static constexpr Looks colour_looks()
{
    Looks looks{};
    for (int code = 0; code < CODE_COUNT; code++) {
        const CellCode &row = CELL_CODES[code];
        looks.cells[code] = {.glyph = static_cast<chtype>(row.glyph),
                             .pair = row.pair,
                             .extra = row.bold ? A_BOLD : A_NORMAL,
                             .line_drawing = '\0',
                             .code = &row};
    }
    // The cursor has no code, so its code pointer stays null.
    looks.cursor = {.glyph = 'X', .pair = PAIR_CURSOR, .extra = A_NORMAL, .line_drawing = '\0'};
    // The legend and notices take the empty cell's pair.
    looks.text_pair = CELL_CODES[CELL_EMPTY].pair;
    return looks;
}

static constexpr Looks plain_looks()
{
    Looks looks{};
    for (int code = 0; code < CODE_COUNT; code++) {
        const CellCode &row = CELL_CODES[code];
        looks.cells[code] = {.glyph = static_cast<chtype>(row.plain_glyph),
                             .pair = 0,
                             .extra = attribute_of(row.plain_mark),
                             .line_drawing = row.plain_line_drawing,
                             .code = &row};
    }
    looks.cursor = {.glyph = 'X', .pair = 0, .extra = A_REVERSE, .line_drawing = '\0'};
    return looks;
}

const Looks COLOUR_LOOKS = colour_looks();
const Looks PLAIN_LOOKS = plain_looks();

// setaf and setab are string capabilities, so the answer is never
// (char *)-1.
bool colour_in_use_here()
{
    const char *no_colour = std::getenv("NO_COLOR");
    bool allowed = no_colour == nullptr || no_colour[0] == '\0';
    // Pairs are numbered from 0, so the count must exceed PAIR_CURSOR. A missing or cancelled
    // numeric capability answers a negative number and fails these tests.
    return allowed && tigetnum("colors") >= 8 && tigetnum("pairs") > PAIR_CURSOR &&
           tigetstr("setaf") != nullptr && tigetstr("setab") != nullptr;
}

const CellLook START_LOOK = {.glyph = ' ', .pair = KEEP_COLOUR, .extra = A_NORMAL, .line_drawing = '\0'};

attr_t reverse_video()
{
    // Both are string capabilities, so the answer is never (char *)-1.
    if (tigetstr("rev") != nullptr)
        return A_REVERSE;
    return tigetstr("smso") != nullptr ? A_STANDOUT : A_NORMAL;
}

// Where there is no reverse video, a look in it shows its letter instead.
static CellLook in_reverse(CellLook look, attr_t reverse, chtype glyph_without)
{
    // Any A_REVERSE is cleared first, so that A_STANDOUT or A_NORMAL takes its place instead of
    // joining it.
    look.extra = (look.extra & ~A_REVERSE) | reverse;
    if (reverse == A_NORMAL)
        look.glyph = glyph_without;
    return look;
}

Looks looks_for(bool colour, attr_t reverse)
{
    // Reverse video matters only without colour, so the colour looks go out as built.
    if (colour)
        return COLOUR_LOOKS;
    Looks looks = PLAIN_LOOKS;
    for (int code = 0; code < CODE_COUNT; code++)
        if (CELL_CODES[code].plain_mark == MARK_REVERSE)
            looks.cells[code] = in_reverse(looks.cells[code], reverse, CELL_CODES[code].letter);
    looks.cursor = in_reverse(looks.cursor, reverse, 'X');
    return looks;
}

CellLook cell_look(const Looks &looks, std::int32_t code, const CellLook &before)
{
    // The check guards the index into cells; an unknown code repeats the look of the cell before
    // it.
    return is_known_code(code) ? looks.cells[code] : before;
}
