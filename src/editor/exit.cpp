#include "editor/exit.hpp"

#include "level/level_copies.hpp"
#include "level/level_file.hpp"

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

void exit_with_message(const char *message)
{
    if (std::strcmp(message, SAVE_SIGNAL) == 0) {
        std::string kept;
        if (!kept_original_path.empty())
            kept = "Damaged original kept in: " + kept_original_path + "\n";
        exit_with_text(kept + "\n\nFile saved as: " + level_path + "\n");
    }
    exit_with_text(std::string(message) + "\n\n");
}
