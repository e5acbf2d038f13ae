/*
 * Walks both grids row by row, then column by column, and keeps each cell whose code differs, with
 * its old and new code.
 */
#include "level/level_compare.hpp"

std::vector<CellChange> compare_grids(const Grid &old_grid, const Grid &new_grid)
{
    std::vector<CellChange> changes;
    for (int row = 0; row < LEVEL_ROWS; row++)
        for (int col = 0; col < LEVEL_COLS; col++)
            if (old_grid[row][col] != new_grid[row][col])
                changes.push_back(CellChange{row, col, old_grid[row][col], new_grid[row][col]});
    // Empty when the two grids hold the same codes throughout.
    return changes;
}
