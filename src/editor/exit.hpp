// The editor's one way out: curses mode left, one message, status 0 for
// every end the editor takes itself, its refusals too (no file named, a
// path too long, a terminal too small or unusable). Why 0: the manual's
// EXIT STATUS.
#ifndef QUORVELLA_EDITOR_EXIT_HPP
#define QUORVELLA_EDITOR_EXIT_HPP

#include <string>

// Leaves curses mode, prints the message followed by an empty line and ends
// the program with status 0.
[[noreturn]] void exit_with_message(const char *message);

// After a save: leaves curses mode, prints the notes the save handed over,
// then where the level was saved, and ends the program with status 0.
[[noreturn]] void exit_after_save(const std::string &notes);

// Leaves curses mode, prints the text exactly as given (nothing when it is
// empty) and ends the program with status 0.
[[noreturn]] void exit_with_text(const std::string &text);

#endif
