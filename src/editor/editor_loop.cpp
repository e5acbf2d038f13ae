#include "editor/editor_loop.hpp"

#include "editor/draw.hpp"
#include "editor/exit.hpp"
#include "editor/screen.hpp"
#include "editor/signals.hpp"
#include "level/file_version.hpp"
#include "level/level_copies.hpp"
#include "level/level_file.hpp"
#include "level/level_grid.hpp"

#include <cstring>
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

// Sleeps until the keyboard has something to read or a held back signal
// arrives. Tells whether the keyboard said it was readable.
static bool wait_for_signal_or_input()
{
    struct pollfd keyboard = {STDIN_FILENO, POLLIN, 0};
    if (ppoll(&keyboard, 1, nullptr, mask_while_waiting()) <= 0)
        return false;
    if (keyboard.revents & (POLLHUP | POLLERR | POLLNVAL))
        end_after_hangup();
    return true;
}

// Reads return at once, and the screen is repainted before each of them.
// Only when a read has found nothing, so that no key curses has read ahead
// is waiting, does the loop sleep until the keyboard or a signal wakes it.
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
        if (key != ERR)
            return key;
        // Readable, yet nothing to read: the keyboard is at its end.
        if (keyboard_was_readable)
            end_after_hangup();
        keyboard_was_readable = wait_for_signal_or_input();
    }
}

// A resize is no key: it leaves a message shown in the legend area alone.
void handle_key()
{
    int key = read_key();
    bool overwrite_confirmed = shown_change_warning;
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
