#include "editor/screen.hpp"

#include "editor/exit.hpp"
#include "looks/printable.hpp"
#include "looks/terminfo_beside.hpp"

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <termios.h>
#include <unistd.h>

WINDOW *level_window;
WINDOW *status_window;

static void refuse_terminal(const std::string &why)
{
    const char *type = std::getenv("TERM");
    if (type == nullptr)
        exit_with_message("Cannot use this terminal: TERM is not set, so its type is unknown");
    exit_with_message(("Cannot use this terminal: TERM is \"" + printable(type) + "\", " + why).c_str());
}

// initscr would print its own complaint and exit with status 1 on a
// terminal type it does not know; newterm lets the editor say it.
static void enter_curses_mode()
{
    // The characters of the user's locale, so that a name in UTF-8 shows
    // as its letters where the terminal takes UTF-8.
    std::setlocale(LC_CTYPE, "");
    look_for_terminfo_beside_program();
    if (newterm(nullptr, stdout, stdin) == nullptr)
        refuse_terminal("a terminal type this system does not know");
    // Without cursor addressing nothing can be drawn where it belongs.
    if (tigetstr("cup") == nullptr)
        refuse_terminal("a terminal that cannot move its cursor");
}

// Ctrl-S would stop all output until Ctrl-Q, and the editor would look
// hung. Off in the mode curses saves as its own, so that it stays off after
// a suspend; leaving curses mode gives the user's setting back.
static void stop_flow_control()
{
    struct termios modes;
    if (tcgetattr(STDIN_FILENO, &modes) != 0)
        return;
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
    tcsetattr(STDIN_FILENO, TCSANOW, &modes);
    def_prog_mode();
}

void init_screen(Screen *screen)
{
    enter_curses_mode();
    bool colour_in_use = colour_in_use_here();
    screen->looks = looks_for(colour_in_use, reverse_video());
    if (colour_in_use)
        start_color();
    curs_set(0);
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    nonl();
    cbreak();
    noecho();
    stop_flow_control();
    if (colour_in_use)
        for (const PairColours &colours : PALETTE.pairs)
            init_pair(colours.pair, colours.foreground, colours.background);
    // Keys are read through the standard screen, which shows nothing. Hand
    // its blank picture to curses now, so that the first read does not
    // blank the terminal after the editor has been drawn.
    leaveok(stdscr, TRUE);
    wnoutrefresh(stdscr);
    // The loop paints only when no key is waiting, so curses need not look
    // for keys typed ahead while it paints: two system calls a frame fewer.
    typeahead(-1);
}

// ncurses (6.4) writes its output out after every cursor move until curses
// mode has once been left and entered again: till then it takes a move for
// one that a program using terminfo alone makes, which must reach the
// terminal at once. Over a slow link each of those writes can be a packet
// of its own. Curses mode is left here, with nothing drawn yet, and the
// first frame enters it again, which is the one way back that curses
// offers: its terminal modes, cursor and keypad come back as they were.
void send_frames_whole()
{
    endwin();
}

void check_screen_size()
{
    if (screen_is_big_enough())
        return;
    endwin();
    std::fputs("\nSorry.\n", stderr);
    std::fputs("To edit levels for Quorvella, your console window\n", stderr);
    std::fprintf(stderr, "must be at least %dx%d Please resize your window/resolution\n", MIN_SCREEN_LINES,
                 MIN_SCREEN_COLS);
    std::fputs("and re-run the program.\n\n", stderr);
    exit_with_message("");
}

// leaveok: the terminal cursor is hidden, so curses need not move it after
// each refresh. Without it every idle repaint would send cursor moves.
static WINDOW *create_window(const WindowPlace &place)
{
    WINDOW *window = newwin(place.lines, place.cols, place.top, place.left);
    if (window == nullptr)
        exit_with_message("Cannot create the editor's windows");
    leaveok(window, TRUE);
    return window;
}

void create_windows(Screen *screen, int lines, int cols, int top, int left)
{
    screen->level_place = WindowPlace{lines, cols, top, left};
    screen->status_place = WindowPlace{LEGEND_LINES, cols, top + lines - 1, left};
    level_window = create_window(screen->level_place);
    status_window = create_window(screen->status_place);
}

bool screen_is_big_enough()
{
    return getmaxy(stdscr) >= MIN_SCREEN_LINES && getmaxx(stdscr) >= MIN_SCREEN_COLS;
}

// curses shrinks a window that no longer fits, and stretches or moves one
// that touched an edge when the terminal grows again. Resizing before
// moving keeps the move within the terminal.
static void put_window_back(WINDOW *window, const WindowPlace &place)
{
    wresize(window, place.lines, place.cols);
    mvwin(window, place.top, place.left);
    touchwin(window);
}

// curses has already marked the whole terminal for a repaint. The blank
// standard screen is handed over at once, so that the next read, which
// refreshes the window it reads through, has nothing to paint alone.
void fit_to_new_size(const Screen &screen)
{
    werase(stdscr);
    if (screen_is_big_enough()) {
        put_window_back(level_window, screen.level_place);
        put_window_back(status_window, screen.status_place);
    }
    wnoutrefresh(stdscr);
}

// The suspend is held back but for the wait for keys, so it is raised as
// pending and stops the editor when let through; continued, the editor
// holds it back and notes it again.
void stop_until_continued()
{
    endwin();
    struct sigaction stop {};
    struct sigaction noting {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, &noting);
    sigset_t suspend;
    sigemptyset(&suspend);
    sigaddset(&suspend, SIGTSTP);
    raise(SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &suspend, nullptr);
    sigprocmask(SIG_BLOCK, &suspend, nullptr);
    sigaction(SIGTSTP, &noting, nullptr);
    clearok(curscr, TRUE);
}
