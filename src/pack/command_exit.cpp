#include "pack/command_exit.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Why the first write that failed did; 0 while none has. Kept here, since
// tputs hands put_output_byte nothing but the byte.
static int output_error;

static void note_failed_write()
{
    if (output_error == 0)
        output_error = errno != 0 ? errno : EIO;
}

void write_output(const std::string &text)
{
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size())
        note_failed_write();
}

int put_output_byte(int ch)
{
    errno = 0;
    int put = std::putchar(ch);
    if (put == EOF)
        note_failed_write();
    return put;
}

void exit_after_output(int status)
{
    errno = 0;
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0)
        std::exit(status);
    if (output_error == 0)
        note_failed_write();
    int error = output_error;
    if (error == EPIPE) {
        std::signal(SIGPIPE, SIG_DFL);
        std::raise(SIGPIPE);
    }
    std::fprintf(stderr, "quorvella-edit: cannot write the output: %s\n", std::strerror(error));
    std::exit(2);
}
