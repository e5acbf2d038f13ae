// The way out of the commands that print (--check, --print, --diff,
// --from-text, --help, --version), which never enter curses mode.
#ifndef QUORVELLA_PACK_COMMAND_EXIT_HPP
#define QUORVELLA_PACK_COMMAND_EXIT_HPP

#include <string>

// Standard output through the C library's buffer. Output that cannot be
// written ends the program at once: an error, said on standard error,
// status 2, or, where the reader went away (EPIPE), quietly, as SIGPIPE
// would.
void write_output(const std::string &text);
// One byte, as putchar takes it: for tputs.
int put_output_byte(int ch);

// Standard output flushed, so that what comes next on standard error
// follows it; a flush that fails ends the program as write_output does.
void flush_output();

// Once standard output is flushed, ends the program with the status given.
[[noreturn]] void exit_after_output(int status);

#endif
