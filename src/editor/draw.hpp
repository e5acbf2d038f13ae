// Painting the grid, the cursor and the legend.
#ifndef QUORVELLA_EDITOR_DRAW_HPP
#define QUORVELLA_EDITOR_DRAW_HPP

#include <string>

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

// Repaints everything, the notice in place of the legend; curses sends
// only what changed on the terminal.
void draw_screen(const Notice &notice = Notice{});

#endif
