// The terminal: curses mode, the colour palette and the two windows.
#ifndef QUORVELLA_EDITOR_SCREEN_HPP
#define QUORVELLA_EDITOR_SCREEN_HPP

#include "level/level_grid.hpp"
#include "looks/looks.hpp"

#include <curses.h>

// Where the editor's windows stand: the grid from line 1, column 1, one
// character a cell; the legend's window under it, whose first line lies
// under the grid's last row. The minimum size follows from them.
constexpr int GRID_TOP = 1;
constexpr int GRID_LEFT = 1;
constexpr int LEGEND_LINES = 3;
constexpr int MIN_SCREEN_LINES = GRID_TOP + LEVEL_ROWS - 1 + LEGEND_LINES;
constexpr int MIN_SCREEN_COLS = GRID_LEFT + LEVEL_COLS;

// The grid, one character a cell, at screen line 1, column 1.
extern WINDOW *level_window;
// The legend, as the rest of the program calls this window: the legend on
// its lines 1 and 2; its line 0 lies under the grid's last row.
extern WINDOW *status_window;

// Where a window belongs, whatever curses did to it on a resize.
struct WindowPlace {
    int lines;
    int cols;
    int top;
    int left;
};

// What the editor keeps of the terminal: the looks it draws with, decided
// once by init_screen (in colour where the terminal has it and the user
// allows it; without colour, none is sent and every code has a look of
// glyph and attribute), and where its windows belong.
struct Screen {
    Looks looks;
    WindowPlace level_place;
    WindowPlace status_place;
};

// Enters curses mode and defines the palette where colour is in use. A terminal that curses does
// not know, or one that cannot move its cursor, ends the program with a
// message that names it.
void init_screen(Screen *screen);

// Right before the first frame: from it on, each frame goes to the terminal
// in one write where it fits curses' output buffer, (lines + 2) x (columns
// + 6) bytes of the terminal at start-up; a larger one in a write a buffer.
void send_frames_whole();

// Returns only when the terminal has at least 32 lines and 29 columns.
void check_screen_size();

// The grid's window with the size and place given, and the legend's under
// it.
void create_windows(Screen *screen, int lines, int cols, int top, int left);

// Whether the editor's windows fit the terminal as it is now.
bool screen_is_big_enough();

// After the terminal has changed size: the windows go back to their own
// places and sizes where they fit; the next repaint redraws the whole
// terminal, which may have lost any part of its picture.
void fit_to_new_size(const Screen &screen);

// Ctrl-Z: gives the terminal back as it was before the editor and stops
// until continued; the next repaint then draws the whole terminal, which
// the shell has written over.
void stop_until_continued();

#endif
