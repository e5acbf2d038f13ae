#include "editor/editor_loop.hpp"

#include "editor/draw.hpp"
#include "editor/exit.hpp"
#include "editor/key_bindings.hpp"
#include "editor/key_filter.hpp"
#include "editor/screen.hpp"
#include "editor/signals.hpp"
#include "level/level_grid.hpp"
#include "level/level_save.hpp"
#include "looks/printable.hpp"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

#include <curses.h>
#include <poll.h>
#include <unistd.h>

static void show_notice(Session *session, NoticeKind kind, const Notice &shown)
{
    session->notice_kind = kind;
    session->notice = shown;
    session->notice_painted = false;
}

static void dismiss_notice(Session *session)
{
    show_notice(session, session->next_notice_kind, session->next_notice);
    session->next_notice_kind = NO_NOTICE;
    session->next_notice = Notice{};
}

// What a failed save says: why, and how a save that changed the level file
// left it ("Level cut short", "Level left too long", "Level not flushed")
// and where it kept the edits.
static Notice failure_notice(const Outcome &failed)
{
    const std::string reason = std::strerror(failed.error);
    const std::string level = std::string("Level ") + words_for(failed.left);
    if (failed.left == FILE_AS_IT_WAS)
        return {"Not saved, q to retry:", reason};
    if (!failed.kept.empty())
        return {level + " (" + reason + "), edits kept in:", printable(failed.kept), true};
    return {level + ", edits not kept, q to retry:", reason};
}

// A save that does not happen keeps the editor open with the level intact:
// a warning waits for 'q' again, and a failure's reason stays on screen
// until the next key, with 'q' to try again.
static void save_and_quit(Session *session)
{
    const SaveResult result = save_level(&session->policy, session->consent);
    const Outcome &outcome = result.outcome;
    if (result.warning == SAVE_UNREAD_FILE) {
        show_notice(session, UNREAD_FILE_WARNING, {"Level file not read,", "q again to overwrite it"});
    } else if (result.warning == SAVE_CHANGED_ON_DISK) {
        show_notice(session, CHANGED_ON_DISK_WARNING,
                    {"Changed on disk since load,", "q again to overwrite it"});
    } else if (outcome.error == 0) {
        exit_after_save(session->policy.kept_original_path.empty()
                            ? ""
                            : "Damaged original kept in: " + printable(session->policy.kept_original_path) +
                                  "\n");
    } else if (outcome.step == STEP_KEEP_ORIGINAL) {
        show_notice(session, ORIGINAL_NOT_KEPT_WARNING,
                    {"Damaged original not kept,",
                     "q again to overwrite it (" + std::string(std::strerror(outcome.error)) + ")"});
    } else {
        // The version on disk has been taken anew: a change after it is
        // another program's new work, to be warned of again.
        session->consent.overwrite_changed_file = false;
        show_notice(session, SAVE_FAILURE, failure_notice(outcome));
    }
}

// The edits outlive an end the user did not ask for, in a copy beside the
// level file; the level file itself is left as it is.
static std::string keep_edits(const SavePolicy &policy)
{
    if (!level_has_edits(policy))
        return "";
    const Outcome copy = save_recovery_copy();
    if (copy.error != 0)
        return std::string("\n\nLevel not saved, and the edits could not be kept: ") +
               std::strerror(copy.error) + "\n";
    return "\n\nLevel not saved; edits kept in: " + printable(copy.kept) + "\n";
}

// Nobody is left at the terminal: it hung up, or the keyboard is at its
// end. Nobody would read a message either.
[[noreturn]] static void end_after_hangup(const SavePolicy &policy)
{
    keep_edits(policy);
    exit_with_text("");
}

[[noreturn]] static void end_after_termination(const SavePolicy &policy)
{
    exit_with_text(keep_edits(policy));
}

static long monotonic_ms()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// What ended the wait for a key.
enum Wakening { INPUT_READY, WOKEN, KEYBOARD_GONE };

// Sleeps until the keyboard has something to read or went away, a held
// back signal arrives, or timeout_ms have passed (never, when it is
// negative).
static Wakening wait_for_signal_or_input(const sigset_t &mask, long timeout_ms)
{
    struct pollfd keyboard = {STDIN_FILENO, POLLIN, 0};
    struct timespec timeout = {static_cast<time_t>(timeout_ms / 1000), (timeout_ms % 1000) * 1000000};
    int ready = ppoll(&keyboard, 1, timeout_ms < 0 ? nullptr : &timeout, &mask);
    // A wait that fails for any reason but a signal would fail again at
    // once, and the loop would spin: nobody can be heard any more.
    if (ready == -1 && errno != EINTR)
        return KEYBOARD_GONE;
    if (ready <= 0)
        return WOKEN;
    if (keyboard.revents & (POLLHUP | POLLERR | POLLNVAL))
        return KEYBOARD_GONE;
    return INPUT_READY;
}

// The next key to act on, or ERR when nobody is left to edit: a hangup or
// a termination was noted, or the keyboard is gone.
//
// Keys already waiting, in the terminal or read ahead by curses, are taken
// one after another without painting, so that a paste or a script costs
// one repaint, not one per key. Only when no key is waiting does the
// screen catch up, once; then the loop sleeps until the keyboard or a
// signal wakes it, or until the rest of an escape sequence has had its
// time. Signals are held back outside that sleep, so none is missed and
// none cuts into the keys before it.
static int read_key(Session *session)
{
    bool keyboard_was_readable = false;
    for (;;) {
        if (hangup_noted || termination_noted)
            return ERR;
        if (suspend_noted) {
            suspend_noted = 0;
            stop_until_continued();
            session->frame.drawn = false;
        }
        // Where the wait has just found the keyboard readable, the key is
        // read without curses asking again whether one is there: a system
        // call a key fewer. Nothing else reads the keyboard, so what the
        // wait found is still there; at the end of a keyboard that is no
        // terminal, the read finds nothing, as it would have anyway.
        nodelay(stdscr, !keyboard_was_readable);
        int key = wgetch(stdscr);
        if (key == KEY_RESIZE) {
            fit_to_new_size(session->screen);
            session->frame.drawn = false;
            keyboard_was_readable = false;
            continue;
        }
        if (key != ERR) {
            keyboard_was_readable = false;
            key = filter_key(&session->keys, key, monotonic_ms());
            if (key != ERR)
                return key;
            continue;
        }
        // Readable, yet nothing to read: a keyboard that is no terminal is
        // at its end. A terminal is not: it says that it went away through
        // poll or a hangup, and this is what it looks like after a suspend,
        // when curses has discarded the keys typed ahead.
        if (keyboard_was_readable && isatty(STDIN_FILENO) == 0)
            return ERR;
        draw_screen(session->screen.looks, session->notice, &session->frame);
        session->notice_painted = notice_is_visible();
        Wakening woken =
            wait_for_signal_or_input(session->wait_mask, key_wait_ms(session->keys, monotonic_ms()));
        if (woken == KEYBOARD_GONE)
            return ERR;
        keyboard_was_readable = woken == INPUT_READY;
    }
}

// The one place the loop ends, when read_key has found nobody left.
[[noreturn]] static void end_as_asked(const SavePolicy &policy)
{
    if (termination_noted)
        end_after_termination(policy);
    end_after_hangup(policy);
}

// Whether the notice on hand comes from start-up and has not been on
// screen yet.
static bool start_up_notice_unpainted(Session *session)
{
    bool from_start_up = session->notice_kind == LEVEL_NOT_READ || session->notice_kind == NEWER_EDITS;
    return from_start_up && !session->notice_painted;
}

// Whether start-up has something to say that has not been on screen yet.
static bool start_up_notice_unseen(Session *session)
{
    return session->next_notice_kind != NO_NOTICE || start_up_notice_unpainted(session);
}

// 'q' at a warning the user could see agrees to what it warns of; any
// other key takes back what was agreed. Any key, but no resize, dismisses
// the notice, except a start-up notice that has not been on screen: keys
// typed ahead act, and it stays. A 'q' while start-up has something unseen
// to say only brings it on screen, so that every start-up notice is seen
// before a save.
static void handle_key(Session *session)
{
    int key = read_key(session);
    if (key == ERR)
        end_as_asked(session->policy);
    // What a key does touches neither the notice nor the consent: both
    // follow from what it was.
    bool quit_key = act_on_key(key) == KEY_QUITS;
    if (quit_key && start_up_notice_unseen(session)) {
        if (session->notice_painted)
            dismiss_notice(session);
        return;
    }
    if (!quit_key)
        session->consent = SaveConsent{};
    else if (session->notice_kind == CHANGED_ON_DISK_WARNING && notice_is_visible())
        session->consent.overwrite_changed_file = true;
    else if (session->notice_kind == ORIGINAL_NOT_KEPT_WARNING && notice_is_visible())
        session->consent.lose_damaged_original = true;
    else if (session->notice_kind == UNREAD_FILE_WARNING && notice_is_visible())
        session->consent.overwrite_unread_file = true;
    if (!start_up_notice_unpainted(session))
        dismiss_notice(session);
    if (quit_key)
        save_and_quit(session);
}

void draw_first_frame(Session *session)
{
    draw_screen(session->screen.looks, session->notice, &session->frame);
}

// A level file that exists but could not be read is named with the reason,
// since the default level stands in for it. Edits that an earlier run could
// not save are named, not loaded: the user decides what to do with them.
void show_start_up_notices(Session *session)
{
    NoticeKind kinds[2] = {NO_NOTICE, NO_NOTICE};
    Notice notices[2];
    int count = 0;
    if (const Outcome &read = session->policy.read; read.error != 0) {
        kinds[count] = LEVEL_NOT_READ;
        notices[count++] = Notice{"Level file not read:", std::strerror(read.error)};
    }
    std::string copy;
    if (find_newer_recovery_copy(&copy)) {
        kinds[count] = NEWER_EDITS;
        notices[count++] = Notice{"Newer edits kept in:", printable(copy), true};
    }
    show_notice(session, kinds[0], notices[0]);
    session->next_notice_kind = kinds[1];
    session->next_notice = notices[1];
}

void editor_loop(Session *session)
{
    for (;;)
        handle_key(session);
}
