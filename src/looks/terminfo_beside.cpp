/*
 * Appends the terminfo folder beside the running program to TERMINFO_DIRS, after the given or
 * default system folders; built without QUORVELLA_TERMINFO_BESIDE, it changes nothing.
 */
#include "looks/terminfo_beside.hpp"

#include <cstdlib>
#include <string>

#include <unistd.h>

void look_for_terminfo_beside_program()
{
#ifdef QUORVELLA_TERMINFO_BESIDE
    char self[4096];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self);
    // A length equal to the buffer may be a cut-off path, so the search path is left alone.
    if (length <= 0 || static_cast<std::size_t>(length) == sizeof self)
        return;
    std::string beside(self, static_cast<std::size_t>(length));
    beside = beside.substr(0, beside.rfind('/') + 1) + "terminfo";
    const char *given = std::getenv("TERMINFO_DIRS");
    std::string folders = given != nullptr ? given : "/etc/terminfo:/lib/terminfo:/usr/share/terminfo";
    setenv("TERMINFO_DIRS", (folders + ":" + beside).c_str(), 1);
#endif
}
