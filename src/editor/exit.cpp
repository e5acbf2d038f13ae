#include "editor/exit.hpp"

#include "level/level_file.hpp"
#include "looks/printable.hpp"

#include <cstdio>
#include <cstdlib>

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

void exit_with_message(const char *message)
{
    exit_with_text(std::string(message) + "\n\n");
}
