#include "pack/command_exit.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Output that cannot be written ends the command at once, as it ends cat,
// so that no reason has to be kept for later: a reader that went away
// (EPIPE) quietly, as SIGPIPE would, any other reason (errno, as the
// failed write left it) said on standard error, status 2.
[[noreturn]] static void end_after_failed_write()
{
    const int error = errno != 0 ? errno : EIO;
    if (error == EPIPE) {
        std::signal(SIGPIPE, SIG_DFL);
        std::raise(SIGPIPE);
    }
    std::fprintf(stderr, "quorvella-edit: cannot write the output: %s\n", std::strerror(error));
    std::exit(2);
}

void write_output(const std::string &text)
{
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size())
        end_after_failed_write();
}

int put_output_byte(int ch)
{
    errno = 0;
    int put = std::putchar(ch);
    if (put == EOF)
        end_after_failed_write();
    return put;
}

void flush_output()
{
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0)
        end_after_failed_write();
}

void exit_after_output(int status)
{
    flush_output();
    std::exit(status);
}
