#include "pack/print_level.hpp"

#include "level/level_picture.hpp"
#include "looks/looks.hpp"
#include "pack/command_exit.hpp"

#include <cstdio>

#include <curses.h>
#include <term.h>
#include <unistd.h>

// Every name asked for is a string capability, so the answer is never
// (char *)-1.
static void send(const char *name)
{
    const char *capability = tigetstr(name);
    if (capability != nullptr)
        tputs(capability, 1, put_output_byte);
}

static void send_colour(const char *name, short colour)
{
    const char *capability = tigetstr(name);
    if (capability != nullptr)
        tputs(tiparm(capability, colour), 1, put_output_byte);
}

// The character the terminal shows a line-drawing character with, where
// it has one; curses' own stand-in otherwise.
static void print_line_drawing(char name)
{
    const char *pairs = tigetstr("acsc");
    if (pairs != nullptr && tigetstr("smacs") != nullptr)
        for (std::size_t at = 0; pairs[at] != '\0' && pairs[at + 1] != '\0'; at += 2)
            if (pairs[at] == name) {
                send("smacs");
                put_output_byte(pairs[at + 1]);
                send("rmacs");
                return;
            }
    put_output_byte(':');
}

static void print_look(const CellLook &look, bool colour)
{
    send("sgr0");
    if (look.extra & A_BOLD)
        send("bold");
    if (look.extra & A_REVERSE)
        send("rev");
    if (look.extra & A_STANDOUT)
        send("smso");
    if (colour && look.pair > 0 && look.code != nullptr) {
        send_colour("setaf", look.code->foreground);
        send_colour("setab", look.code->background);
    }
    if (look.line_drawing != 0)
        print_line_drawing(look.line_drawing);
    else
        put_output_byte(static_cast<int>(look.glyph));
}

// A code with no meaning takes the look of the cell before it, as in the
// editor, also across the end of a row.
static void print_with_looks(const Grid &grid, const Looks &looks, bool colour)
{
    // Some terminals draw line-drawing characters only once told to.
    send("enacs");
    CellLook look = START_LOOK;
    for (const auto &row : grid) {
        for (std::int32_t code : row) {
            look = cell_look(looks, code, look);
            print_look(look, colour);
        }
        send("sgr0");
        put_output_byte('\n');
    }
}

CommandResult print_level(const Grid &grid)
{
    // The looks need a terminal that can show reverse video and put it off
    // again; dumb terminals (an editor's shell buffer), unknown ones and
    // the like get the plain text.
    int setup_error = 0;
    if (isatty(STDOUT_FILENO) == 0 || setupterm(nullptr, STDOUT_FILENO, &setup_error) != OK ||
        reverse_video() == A_NORMAL || tigetstr("sgr0") == nullptr)
        return write_output(picture_of(grid));
    bool colour = colour_in_use_here();
    print_with_looks(grid, looks_for(colour, reverse_video()), colour);
    return flush_output();
}
