// A level as a picture in plain text, one character a cell, and back: the
// alphabet --print writes into a pipe and --from-text reads.
#ifndef QUORVELLA_LEVEL_PICTURE_HPP
#define QUORVELLA_LEVEL_PICTURE_HPP

#include "level/finding.hpp"
#include "level/input.hpp"
#include "level/level_grid.hpp"

#include <cstdint>
#include <string>
#include <vector>

// A code's letter, as the table of codes gives it; '?' for a code that has
// no meaning.
char letter_of(std::int32_t code);

// The picture of a grid: 29 lines of 28 characters, each ending in '\n'.
std::string picture_of(const Grid &grid);

// Reads a picture into the grid: 29 lines, each of at most 28 characters
// of the alphabet (a shorter line ends in empty cells), ending in '\n' or
// "\r\n" (the last line may end the input instead). Returns the errors, each
// at the place of what is wrong, none when the grid holds the picture (and
// the input was read whole: see input->error).
std::vector<Finding> read_picture(Input *input, Grid &grid);

#endif
