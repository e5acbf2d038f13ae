#include "editor/exit.hpp"

#include "editor/printable.hpp"
#include "level/level_file.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <curses.h>

void exit_with_text(const std::string &text)
{
    // Curses mode is left once: a second endwin would send the terminal's
    // exit sequence again, which on many terminals puts the cursor back
    // where the editor started, over what has been printed since.
    if (!isendwin())
        endwin();
    std::fputs(text.c_str(), stdout);
    std::exit(0);
}

void exit_after_save(const std::string &notes)
{
    exit_with_text(notes + "\n\nFile saved as: " + printable(level_path) + "\n");
}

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

void exit_with_message(const char *message)
{
    exit_with_text(std::string(message) + "\n\n");
}
