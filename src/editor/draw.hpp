// Painting the grid, the cursor and the legend.
#ifndef QUORVELLA_EDITOR_DRAW_HPP
#define QUORVELLA_EDITOR_DRAW_HPP

#include "level/level_grid.hpp"
#include "looks/looks.hpp"

#include <string>

#include <curses.h>

// Two lines shown in place of the legend, and on to the terminal's right
// edge; none while both are empty.
struct Notice {
    std::string line_1;
    std::string line_2;
    // Line 2 is a file name: where it is too long, its end is shown, which
    // tells one copy from another.
    bool line_2_is_name = false;
};

// Whether the terminal has room for a notice, with the editor or under the
// notice that the terminal is too small.
bool notice_is_visible();

// What the editor has drawn, as last drawn, so that a frame draws only
// what changed: each cell of the level's window (its glyph, attributes and
// colour), the level window's colour when the frame ended, and what the
// legend's place shows. drawn false: everything is drawn anew.
struct Frame {
    chtype cells[LEVEL_ROWS][LEVEL_COLS];
    // The grid drawn, where the cursor stood, and each cell's own look
    // under it: while only the cursor moves, two cells are all there is to
    // draw.
    Grid grid;
    Position cursor;
    chtype under[LEVEL_ROWS][LEVEL_COLS];
    short under_from_pair = -1; // the colour the grid's first cell kept then
    short pair_left = 0;
    bool drawn = false;
    bool notice_shown = false;
    Notice notice;
};

// Draws what changed since the frame before: the cells whose look changed
// (a code without a look of its own still looks like the cell before it),
// the cursor, and the legend or the notice in its place where that
// changed. What the terminal shows is the same as if all were drawn.
void draw_screen(const Looks &looks, const Notice &notice, Frame *frame);

#endif
