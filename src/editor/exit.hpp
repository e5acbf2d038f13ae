// The editor's one way out: curses mode left, one message, status 0.
// Every end the editor takes itself has status 0, its refusals too (no
// file named, a path too long, a terminal too small or unusable): scripts
// and launchers have always relied on it, and the message says what went
// wrong. The commands for level packs, which scripts judge by their
// status, have statuses of their own (CommandResult).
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
