#include "editor/editor_loop.hpp"

#include "editor/draw.hpp"
#include "editor/exit.hpp"
#include "editor/key_filter.hpp"
#include "editor/screen.hpp"
#include "editor/signals.hpp"
#include "level/file_version.hpp"
#include "level/level_copies.hpp"
#include "level/level_file.hpp"
#include "level/level_grid.hpp"

#include <cstring>
#include <ctime>
#include <string>

#include <curses.h>
#include <poll.h>
#include <unistd.h>

// A file another program wrote since the level was loaded is not
// overwritten unless 'q' comes again right after the warning. A save that
// fails keeps the editor open with the level intact; the reason stays on
// screen until the next key, and 'q' tries again.
static void save_and_quit(bool overwrite_confirmed)
{
    if (!overwrite_confirmed && level_file_changed_on_disk()) {
        shown_change_warning = true;
        return;
    }
    int error = keep_damaged_original();
    if (error == 0)
        error = save_level();
    if (error == 0)
        exit_with_message(SAVE_SIGNAL);
    // What a save of the editor's own left behind is no change on disk.
    remember_version_on_disk();
    shown_save_error = error;
}

static void act_on_key(int key, bool overwrite_confirmed)
{
    switch (key) {
    case ' ':
    case '0':
        set_cell(CELL_EMPTY);
        break;
    case '1':
    case '2':
    case '3':
    case '4':
        set_cell(key - '0');
        break;
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
        place_piece(key - '0');
        break;
    case 'W':
    case 'w':
    case KEY_UP:
        move_cursor(DIRECTION_UP);
        break;
    case 'S':
    case 's':
    case KEY_DOWN:
        move_cursor(DIRECTION_DOWN);
        break;
    case 'A':
    case 'a':
    case KEY_LEFT:
        move_cursor(DIRECTION_LEFT);
        break;
    case 'D':
    case 'd':
    case KEY_RIGHT:
        move_cursor(DIRECTION_RIGHT);
        break;
    case 'F':
    case 'f':
        fill_dots();
        break;
    case 'C':
    case 'c':
        clear_dots();
        break;
    case 'Q':
    case 'q':
        save_and_quit(overwrite_confirmed);
        break;
    default:
        break;
    }
}

// The edits outlive an end the user did not ask for, in a copy beside the
// level file; the level file itself is left as it is.
static std::string keep_edits()
{
    if (!level_has_edits())
        return "";
    std::string copy;
    int error = save_recovery_copy(&copy);
    if (error != 0)
        return std::string("\n\nLevel not saved, and the edits could not be kept: ") + std::strerror(error) +
               "\n";
    return "\n\nLevel not saved; edits kept in: " + copy + "\n";
}

// Nobody is left at the terminal: it hung up, or the keyboard is at its
// end. Nobody would read a message either.
[[noreturn]] static void end_after_hangup()
{
    keep_edits();
    exit_with_text("");
}

[[noreturn]] static void end_after_termination()
{
    exit_with_text(keep_edits());
}

static void act_on_signals()
{
    if (termination_noted)
        end_after_termination();
    if (hangup_noted)
        end_after_hangup();
}

static long monotonic_ms()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Sleeps until the keyboard has something to read, a held back signal
// arrives, or timeout_ms have passed (never, when it is negative). Tells
// whether the keyboard said it was readable.
static bool wait_for_signal_or_input(long timeout_ms)
{
    struct pollfd keyboard = {STDIN_FILENO, POLLIN, 0};
    struct timespec timeout = {static_cast<time_t>(timeout_ms / 1000), (timeout_ms % 1000) * 1000000};
    if (ppoll(&keyboard, 1, timeout_ms < 0 ? nullptr : &timeout, mask_while_waiting()) <= 0)
        return false;
    if (keyboard.revents & (POLLHUP | POLLERR | POLLNVAL))
        end_after_hangup();
    return true;
}

// Reads return at once, and the screen is repainted before each of them.
// Only when a read has found nothing, so that no key curses has read ahead
// is waiting, does the loop sleep until the keyboard or a signal wakes it,
// or until the rest of an escape sequence has had its time.
static int read_key()
{
    bool keyboard_was_readable = false;
    for (;;) {
        act_on_signals();
        draw_screen();
        int key = wgetch(stdscr);
        if (key == KEY_RESIZE) {
            fit_to_new_size();
            keyboard_was_readable = false;
            continue;
        }
        if (key != ERR) {
            key = filter_key(key, monotonic_ms());
            if (key != ERR)
                return key;
            keyboard_was_readable = false;
            continue;
        }
        // Readable, yet nothing to read: a keyboard that is no terminal is
        // at its end. A terminal is not: it says that it went away through
        // poll or a hangup, and this is what it looks like after a suspend,
        // when curses has discarded the keys typed ahead.
        if (keyboard_was_readable && isatty(STDIN_FILENO) == 0)
            end_after_hangup();
        keyboard_was_readable = wait_for_signal_or_input(key_wait_ms(monotonic_ms()));
    }
}

// A resize is no key: it leaves a message shown in the legend area alone.
void handle_key()
{
    int key = read_key();
    // A warning the user could not see confirms nothing.
    bool overwrite_confirmed = shown_change_warning && notice_is_visible();
    shown_save_error = 0;
    shown_change_warning = false;
    act_on_key(key, overwrite_confirmed);
}

void editor_loop()
{
    hold_signals();
    for (;;) {
        handle_key();
        draw_screen();
    }
}
