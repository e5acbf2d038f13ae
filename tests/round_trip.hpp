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

// A judge, reading to the end, reads the grid the editor loaded. Returns an
// empty string, or what went wrong.
std::string check_to_end(const std::uint8_t *data, std::size_t size, const Grid &loaded);

// How many cells of level_grid hold the code.
int count_cells(std::int32_t code);

#endif
