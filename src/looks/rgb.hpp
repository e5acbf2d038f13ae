// The terminal's eight colours as pictures name and show them.
#ifndef QUORVELLA_LOOKS_RGB_HPP
#define QUORVELLA_LOOKS_RGB_HPP

#include "level/cell_codes.hpp"

#include <iterator>

// Each colour's name, and how xterm shows it by default, as "#rrggbb"; a
// row each, in the order of TerminalColour.
struct ColourShown {
    TerminalColour colour;
    const char *name;
    const char *rgb;
};

inline constexpr ColourShown TERMINAL_COLOURS[] = {
    {.colour = BLACK, .name = "black", .rgb = "#000000"},
    {.colour = RED, .name = "red", .rgb = "#cd0000"},
    {.colour = GREEN, .name = "green", .rgb = "#00cd00"},
    {.colour = YELLOW, .name = "yellow", .rgb = "#cdcd00"},
    {.colour = BLUE, .name = "blue", .rgb = "#0000ee"},
    {.colour = MAGENTA, .name = "magenta", .rgb = "#cd00cd"},
    {.colour = CYAN, .name = "cyan", .rgb = "#00cdcd"},
    {.colour = WHITE, .name = "white", .rgb = "#e5e5e5"},
};

constexpr bool colours_in_order()
{
    for (std::size_t at = 0; at < std::size(TERMINAL_COLOURS); at++)
        if (TERMINAL_COLOURS[at].colour != static_cast<TerminalColour>(at))
            return false;
    return std::size(TERMINAL_COLOURS) == WHITE + 1;
}
static_assert(colours_in_order(), "a row for each colour, in the place of its number");

#endif
