// Painting the grid, the cursor and the legend.
#ifndef QUORVELLA_EDITOR_DRAW_HPP
#define QUORVELLA_EDITOR_DRAW_HPP

// The errno value of the last save that failed, shown in place of the
// legend while it is not 0.
extern int shown_save_error;

// Shown in place of the legend while set: the level file has changed on
// disk since it was loaded, and 'q' again overwrites it.
extern bool shown_change_warning;

// Whether the terminal has room for a notice, with the editor or under the
// notice that the terminal is too small.
bool notice_is_visible();

// Repaints everything; curses sends only what changed on the terminal.
void draw_screen();

#endif
