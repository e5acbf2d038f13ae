// The way out of the commands that print (--check, --print, --diff,
// --from-text, --help, --version), which never enter curses mode: their
// output, and the status main ends with once it is out.
#ifndef QUORVELLA_PACK_COMMAND_EXIT_HPP
#define QUORVELLA_PACK_COMMAND_EXIT_HPP

#include <string>

// What a command came to, which is its exit status: done; found what the
// user is to be told of (an error in a level, levels that differ, a picture
// with errors, a level that cannot be printed); or failed (a usage error, a
// file the command cannot read or write, output that cannot be written).
enum CommandResult { COMMAND_DONE = 0, COMMAND_FOUND = 1, COMMAND_FAILED = 2 };

// Standard output through the C library's buffer. Output that cannot be
// written is said once: its reason on standard error, or, where the reader
// went away (EPIPE), nothing, and SIGPIPE held back for main to let
// through, so that the program ends as SIGPIPE would end it. Nothing is
// written after that. Returns COMMAND_DONE, or COMMAND_FAILED from the
// first failure on: the command then ends with it.
[[nodiscard]] CommandResult write_output(const std::string &text);
// One byte, as putchar takes it: for tputs, which cannot be told of a
// failure; flush_output reports it.
int put_output_byte(int ch);

// Standard output flushed, so that what comes next on standard error
// follows it: COMMAND_DONE, or COMMAND_FAILED for output that could not be
// written, now or before (said as write_output says it).
[[nodiscard]] CommandResult flush_output();

// The status the program ends with once the command has its result:
// standard output flushed, COMMAND_FAILED where it could not be written.
int status_after_output(CommandResult result);

#endif
