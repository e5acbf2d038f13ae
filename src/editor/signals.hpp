// The signals the editor reacts to. Their handlers only note them; the
// editor loop does the work once its wait for a key has been woken.
#ifndef QUORVELLA_EDITOR_SIGNALS_HPP
#define QUORVELLA_EDITOR_SIGNALS_HPP

#include <csignal>

extern volatile std::sig_atomic_t hangup_noted;
// SIGTERM, or SIGQUIT (Ctrl-\ at the keyboard): the editor is asked to end.
extern volatile std::sig_atomic_t termination_noted;
// SIGTSTP (Ctrl-Z): the editor is asked to stop until it is continued.
extern volatile std::sig_atomic_t suspend_noted;

// Installs the handlers and ignores SIGPIPE. Called before curses starts,
// since curses takes SIGTERM for itself where it still has its default
// action. A signal that was ignored when the editor started stays ignored
// (nohup).
void catch_signals();

// Called once curses is set up: from then on the window-size change (whose
// handler is curses' own), the suspend, the hangup and the terminations
// are held back except during the wait for a key, so that none of them can
// slip in between a read that found no key and the wait that follows it.
// Returns the signal mask the wait runs with: the one held back signals
// arrive in.
sigset_t hold_signals();

#endif
