#include "pack/command_exit.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

void exit_after_output(int status)
{
    errno = 0;
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0)
        std::exit(status);
    int error = errno != 0 ? errno : EIO;
    if (error == EPIPE) {
        std::signal(SIGPIPE, SIG_DFL);
        std::raise(SIGPIPE);
    }
    std::fprintf(stderr, "quorvella-edit: cannot write the output: %s\n", std::strerror(error));
    std::exit(2);
}
