// What each cell code and the cursor look like: one set of looks with
// colour, one without, both made from the table of cell codes. The editor
// draws with them, and --print prints with them.
#ifndef QUORVELLA_LOOKS_LOOKS_HPP
#define QUORVELLA_LOOKS_LOOKS_HPP

#include "level/cell_codes.hpp"
#include "looks/rgb.hpp"

#include <cstdint>

#include <curses.h>

// The pairs of colours: one a code, numbered as the game's palette numbers
// them (its pair 10 the editor never draws: it is left undefined), and the
// cursor's after them; a terminal needs room for pairs up to PAIR_CURSOR.
constexpr short PAIR_CURSOR = 12;

struct PairColours {
    short pair;
    short foreground;
    short background;
};

struct Palette {
    PairColours pairs[CODE_COUNT + 1];
};

constexpr Palette palette_of_codes()
{
    Palette palette{};
    for (int code = 0; code < CODE_COUNT; code++)
        palette.pairs[code] = {.pair = CELL_CODES[code].pair,
                               .foreground = CELL_CODES[code].foreground,
                               .background = CELL_CODES[code].background};
    palette.pairs[CODE_COUNT] = {.pair = PAIR_CURSOR, .foreground = BLUE, .background = YELLOW};
    return palette;
}

// Every pair, in the order they are defined.
inline constexpr Palette PALETTE = palette_of_codes();

struct CellLook {
    chtype glyph;
    short pair; // 0: no colour; KEEP_COLOUR: whatever colour was in use
    attr_t extra;
    // A line-drawing character (as curses names them in its ACS table),
    // looked up once the terminal is known, since it falls back to a plain
    // one where the terminal has none.
    char line_drawing;
    // The code it is the look of, none for the cursor's: its colours and
    // its glyph's shape where it is drawn without curses (--print, SVG).
    const CellCode *code = nullptr;
};

// Whether the palette draws the pair in white on black, as pair 0.
bool white_on_black(short pair);

// What each code looks like, and the cursor, in one way of drawing.
struct Looks {
    CellLook cells[CODE_COUNT];
    CellLook cursor;
    short text_pair; // the legend and notices
};

constexpr short KEEP_COLOUR = -1;

extern const Looks COLOUR_LOOKS;
// Every code tells itself apart by glyph or attribute alone.
extern const Looks PLAIN_LOOKS;

// The attribute the terminal set up last shows reverse video with:
// A_REVERSE, A_STANDOUT where it has only standout, or 0 where it has
// neither.
attr_t reverse_video();

// The looks to draw with. Without colour, walls and the cursor are drawn
// in the reverse video given; without any, a wall is '#' and the cursor a
// plain 'X', so that every code still has a glyph of its own.
Looks looks_for(bool colour, attr_t reverse);

// What a cell looks like: the look of its code, or for a code without one
// the look of the cell drawn before it (START_LOOK before the first).
CellLook cell_look(const Looks &looks, std::int32_t code, const CellLook &before);
extern const CellLook START_LOOK;

// Whether colour is used on the terminal set up last, by the editor,
// --print and --check alike: the user lets programs use it (NO_COLOR
// unset or empty), and the terminal has the palette's eight colours and
// room for its pairs, and sets them as ANSI terminals do. It asks terminfo alone, so that it
// holds with or without a curses screen.
bool colour_in_use_here();

#endif
