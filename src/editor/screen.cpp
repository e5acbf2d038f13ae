#include "editor/screen.hpp"

#include "editor/main.hpp"

#include <cstdio>

WINDOW *level_window;
WINDOW *status_window;

struct PairColours {
    short pair;
    short foreground;
    short background;
};

// In the order they are defined.
static const PairColours PALETTE[] = {
    {PAIR_TEXT, COLOR_WHITE, COLOR_BLACK},     {PAIR_WALL, COLOR_WHITE, COLOR_WHITE},
    {PAIR_DOT, COLOR_WHITE, COLOR_BLACK},      {PAIR_STAR, COLOR_BLUE, COLOR_BLACK},
    {PAIR_BLOCK, COLOR_WHITE, COLOR_CYAN},     {PAIR_PIECE_5, COLOR_RED, COLOR_BLACK},
    {PAIR_PIECE_6, COLOR_CYAN, COLOR_BLACK},   {PAIR_PIECE_7, COLOR_MAGENTA, COLOR_BLACK},
    {PAIR_PIECE_8, COLOR_YELLOW, COLOR_BLACK}, {PAIR_SPARE, COLOR_BLUE, COLOR_RED},
    {PAIR_PIECE_9, COLOR_YELLOW, COLOR_BLACK}, {PAIR_CURSOR, COLOR_BLUE, COLOR_YELLOW},
};

void init_screen()
{
    initscr();
    start_color();
    curs_set(0);
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    nonl();
    cbreak();
    noecho();
    for (const PairColours &colours : PALETTE)
        init_pair(colours.pair, colours.foreground, colours.background);
    // Keys are read through the standard screen, which shows nothing. Hand
    // its blank picture to curses now, so that the first read does not
    // blank the terminal after the editor has been drawn.
    leaveok(stdscr, TRUE);
    wnoutrefresh(stdscr);
}

void check_screen_size()
{
    int lines = getmaxy(stdscr);
    int cols = getmaxx(stdscr);
    if (lines >= MIN_SCREEN_LINES && cols >= MIN_SCREEN_COLS)
        return;
    endwin();
    std::fputs("\nSorry.\n", stderr);
    std::fputs("To edit levels for Quorvella, your console window\n", stderr);
    std::fputs("must be at least 32x29 Please resize your window/resolution\n", stderr);
    std::fputs("and re-run the program.\n\n", stderr);
    exit_with_message("");
}

// leaveok: the terminal cursor is hidden, so curses need not move it after
// each refresh. Without it every idle repaint would send cursor moves.
static WINDOW *create_window(int lines, int cols, int top, int left)
{
    WINDOW *window = newwin(lines, cols, top, left);
    if (window == nullptr)
        exit_with_message("Cannot create the editor's windows");
    leaveok(window, TRUE);
    return window;
}

void create_windows(int lines, int cols, int top, int left)
{
    level_window = create_window(lines, cols, top, left);
    status_window = create_window(3, 28, 29, 1);
}
