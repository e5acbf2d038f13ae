/*
 * Keeps the level being edited in process-wide state and applies key edits to it: set_cell and
 * place_piece write at the cursor, place_piece also updates piece_positions, and the dot
 * operations swap empty and dot cells across the grid.
 */
#include "level/level_grid.hpp"

#include <cstring>

std::int32_t level_grid[LEVEL_ROWS][LEVEL_COLS];
Position piece_positions[PIECE_COUNT];
Position cursor;

void empty_grid(Grid &grid, Position *pieces)
{
    for (auto &row : grid)
        for (auto &cell : row)
            cell = CELL_EMPTY;
    // A null pieces leaves every piece position untouched, since the loop stops before its first
    // pass.
    for (int piece = 0; pieces != nullptr && piece < PIECE_COUNT; piece++)
        pieces[piece] = Position{0, 0};
}

void set_cell(std::int32_t code)
{
    level_grid[cursor.row][cursor.col] = code;
}

void place_piece(std::int32_t code)
{
    // Indexing by code - CELL_PIECE_5 requires code to be a piece code.
    Position &recorded = piece_positions[code - CELL_PIECE_5];
    // The recorded cell may have been overwritten since; only a cell that
    // still shows this piece is emptied. Where that is the cursor's cell,
    // the piece is put right back.
    if (level_grid[recorded.row][recorded.col] == code)
        level_grid[recorded.row][recorded.col] = CELL_EMPTY;
    level_grid[cursor.row][cursor.col] = code;
    recorded = cursor;
}

static void replace_everywhere(std::int32_t from, std::int32_t to)
{
    for (auto &row : level_grid)
        for (auto &cell : row)
            if (cell == from)
                cell = to;
}

void fill_dots()
{
    replace_everywhere(CELL_EMPTY, CELL_DOT);
}

void clear_dots()
{
    replace_everywhere(CELL_DOT, CELL_EMPTY);
}

// Steps one past an edge wrap to the other side: with 29 rows, row -1 becomes 28 and row 29
// becomes 0.
static std::int32_t wrap(std::int32_t value, std::int32_t count)
{
    if (value < 0)
        return count - 1;
    if (value >= count)
        return 0;
    return value;
}

void move_cursor(Direction direction)
{
    switch (direction) {
    case DIRECTION_UP:
        cursor.row = wrap(cursor.row - 1, LEVEL_ROWS);
        break;
    case DIRECTION_DOWN:
        cursor.row = wrap(cursor.row + 1, LEVEL_ROWS);
        break;
    case DIRECTION_LEFT:
        cursor.col = wrap(cursor.col - 1, LEVEL_COLS);
        break;
    case DIRECTION_RIGHT:
        cursor.col = wrap(cursor.col + 1, LEVEL_COLS);
        break;
    }
}
