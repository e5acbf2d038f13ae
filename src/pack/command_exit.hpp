// The way out of the commands that print (--check, --print, --diff,
// --from-text, --help, --version), which never enter curses mode.
#ifndef QUORVELLA_PACK_COMMAND_EXIT_HPP
#define QUORVELLA_PACK_COMMAND_EXIT_HPP

// Once standard output is flushed, ends the program with the status given.
// Output that could not be written is an error, said on standard error,
// status 2; a reader that went away (EPIPE) ends the program quietly, as
// SIGPIPE would.
[[noreturn]] void exit_after_output(int status);

#endif
