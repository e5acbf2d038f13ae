#include "pack/command_exit.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

// Output that cannot be written ends the command, as it ends cat: a reader
// that went away (EPIPE) quietly, as SIGPIPE would, any other reason
// (errno, as the failed write left it) said on standard error. SIGPIPE,
// ignored where the write met EPIPE instead of ending the program, is put
// back to its default and raised held back: main lets it through once the
// command has returned. Where it was held back already, it ends nothing,
// and the reason is said.
static CommandResult say_failed_write()
{
    const int error = errno != 0 ? errno : EIO;
    sigset_t pipe;
    sigset_t before;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    sigprocmask(SIG_BLOCK, &pipe, &before);
    if (error == EPIPE && sigismember(&before, SIGPIPE) == 0) {
        std::signal(SIGPIPE, SIG_DFL);
        std::raise(SIGPIPE);
        return COMMAND_FAILED;
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    std::fprintf(stderr, "quorvella-edit: cannot write the output: %s\n", std::strerror(error));
    return COMMAND_FAILED;
}

CommandResult write_output(const std::string &text)
{
    if (std::ferror(stdout) != 0)
        return COMMAND_FAILED;
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size())
        return say_failed_write();
    return COMMAND_DONE;
}

int put_output_byte(int ch)
{
    if (std::ferror(stdout) != 0)
        return EOF;
    errno = 0;
    int put = std::putchar(ch);
    if (put == EOF)
        say_failed_write();
    return put;
}

CommandResult flush_output()
{
    if (std::ferror(stdout) != 0)
        return COMMAND_FAILED;
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0)
        return say_failed_write();
    return COMMAND_DONE;
}

int status_after_output(CommandResult result)
{
    const CommandResult flushed = flush_output();
    return flushed != COMMAND_DONE ? flushed : result;
}
