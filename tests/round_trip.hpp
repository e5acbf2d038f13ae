// The level file's central promise, checked on arbitrary bytes: whatever a
// file holds loads without fault, and saving what was loaded and loading
// that again gives the same grid and piece positions.
#ifndef QUORVELLA_TESTS_ROUND_TRIP_HPP
#define QUORVELLA_TESTS_ROUND_TRIP_HPP

#include "level/level_grid.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

// Uses two files in the given folder. Returns an empty string when the
// promise holds, otherwise what went wrong.
std::string check_round_trip(const std::uint8_t *data, std::size_t size, const std::string &folder);

// The reader finds where a file leaves the editor's own form as it reads:
// the first byte where the text and what a save writes differ, at its line
// and column, and reading to the end gives the grid loaded. Returns an
// empty string, or what went wrong.
std::string check_form(const std::uint8_t *data, std::size_t size, const Grid &loaded);

// How many cells of level_grid hold the code.
int count_cells(std::int32_t code);

#endif
