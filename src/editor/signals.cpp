#include "editor/signals.hpp"

volatile std::sig_atomic_t hangup_noted;
volatile std::sig_atomic_t termination_noted;
volatile std::sig_atomic_t suspend_noted;

static void note_signal(int signal)
{
    if (signal == SIGHUP)
        hangup_noted = 1;
    else if (signal == SIGTSTP)
        suspend_noted = 1;
    else
        termination_noted = 1;
}

static void catch_unless_ignored(int signal)
{
    struct sigaction action {};
    if (sigaction(signal, nullptr, &action) != 0 || action.sa_handler == SIG_IGN)
        return;
    action = {};
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

void catch_signals()
{
    catch_unless_ignored(SIGHUP);
    catch_unless_ignored(SIGTERM);
    catch_unless_ignored(SIGQUIT);
    // Where the suspend has its default action when curses starts, curses
    // takes it for itself and switches it off and on around every update of
    // the terminal: two system calls a key. The editor's own is noted like
    // the others and acted on between frames.
    catch_unless_ignored(SIGTSTP);
    // A level file that is a FIFO whose reader has gone would end the
    // editor at 'q', edits and terminal lost; the write fails with EPIPE
    // instead, and the save with it.
    std::signal(SIGPIPE, SIG_IGN);
}

sigset_t hold_signals()
{
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGWINCH);
    sigaddset(&held, SIGHUP);
    sigaddset(&held, SIGTERM);
    sigaddset(&held, SIGQUIT);
    sigaddset(&held, SIGTSTP);
    sigset_t wait_mask;
    sigprocmask(SIG_BLOCK, &held, &wait_mask);
    return wait_mask;
}
