// Drawing a level on standard output without the full screen: with the
// editor's looks on a terminal that can show them, else as a picture in
// plain text.
#ifndef QUORVELLA_PACK_PRINT_LEVEL_HPP
#define QUORVELLA_PACK_PRINT_LEVEL_HPP

#include "level/level_grid.hpp"
#include "pack/command_line.hpp"

// COMMAND_DONE, or COMMAND_FAILED where the output cannot be written.
CommandResult print_level(const Grid &grid);

#endif
