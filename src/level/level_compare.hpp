// Comparing two levels cell by cell, as --diff shows them.
#ifndef QUORVELLA_LEVEL_COMPARE_HPP
#define QUORVELLA_LEVEL_COMPARE_HPP

#include "level/level_grid.hpp"

#include <cstdint>
#include <vector>

struct CellChange {
    int row;
    int col;
    std::int32_t from;
    std::int32_t to;
};

// Every cell whose code differs, in row-major order.
std::vector<CellChange> compare_grids(const Grid &old_grid, const Grid &new_grid);

#endif
