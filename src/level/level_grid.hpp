// The level being edited: the grid of cell codes, where each unique piece
// was last put, the edit cursor, and the operations the keys apply to them.
// Everything here is process-wide state; nothing here knows of the terminal.
#ifndef QUORVELLA_LEVEL_GRID_HPP
#define QUORVELLA_LEVEL_GRID_HPP

#include "level/cell_codes.hpp"

#include <cstdint>

constexpr int LEVEL_ROWS = 29;
constexpr int LEVEL_COLS = 28;

struct Position {
    std::int32_t row;
    std::int32_t col;
};

enum Direction { DIRECTION_UP, DIRECTION_DOWN, DIRECTION_LEFT, DIRECTION_RIGHT };

using Grid = std::int32_t[LEVEL_ROWS][LEVEL_COLS];

// level_grid[row][col]; any 32-bit value may stand in a cell, since the
// file reader keeps whatever number it finds.
extern std::int32_t level_grid[LEVEL_ROWS][LEVEL_COLS];

// Entry k - CELL_PIECE_5 is where piece k was last placed, loaded or put by
// the default level. Nothing else keeps it in step with the grid.
extern Position piece_positions[PIECE_COUNT];

extern Position cursor;
// Where start-up puts the cursor, near the middle of the grid.
constexpr Position CURSOR_START = {13, 13};

// Every cell empty and, where the PIECE_COUNT positions are given, every
// piece at (0, 0): a level as it starts.
void empty_grid(Grid &grid, Position *pieces = nullptr);

// code is no piece: the cell under the cursor takes it.
void set_cell(std::int32_t code);

// code is a piece: it moves to the cursor, emptying its old cell if that
// cell still holds it.
void place_piece(std::int32_t code);

void fill_dots();
void clear_dots();
void move_cursor(Direction direction);

#endif
