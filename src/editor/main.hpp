// Start-up and the editor's one way out.
#ifndef QUORVELLA_EDITOR_MAIN_HPP
#define QUORVELLA_EDITOR_MAIN_HPP

// Passed to exit_with_message after a successful save.
constexpr const char *SAVE_SIGNAL = "s";

// Leaves curses mode, prints the message (or, for SAVE_SIGNAL, where the
// level was saved) and ends the program with status 0.
[[noreturn]] void exit_with_message(const char *message);

#endif
