// The way out of the commands that print (--check, --print, --diff,
// --from-text, --help, --version), which never enter curses mode.
#ifndef QUORVELLA_PACK_COMMAND_EXIT_HPP
#define QUORVELLA_PACK_COMMAND_EXIT_HPP

#include <string>

// Standard output through the C library's buffer; the reason the first
// write that failed gave is kept for exit_after_output, since a failure
// inside a long write leaves nothing to tell it by when the output is
// flushed at the end.
void write_output(const std::string &text);
// One byte, as putchar takes it: for tputs.
int put_output_byte(int ch);

// Once standard output is flushed, ends the program with the status given.
// Output that could not be written is an error, said on standard error,
// status 2; a reader that went away (EPIPE) ends the program quietly, as
// SIGPIPE would.
[[noreturn]] void exit_after_output(int status);

#endif
