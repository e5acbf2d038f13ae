#include "level/level_file.hpp"
#include "level/level_grid.hpp"
#include "level/level_save.hpp"
#include "round_trip.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A path that cannot be opened gives the default level.
void load_default_level()
{
    set_level_path("/nonexistent/quorvella/level");
    load_level();
}

class LevelGrid : public ::testing::Test {
  protected:
    void SetUp() override
    {
        empty_grid(level_grid, piece_positions);
        cursor = Position{0, 0};
    }
};

// Fill and clear on the default level, with a hand-laid dot and codes that
// are no dots: pieces and their positions stay, and a fill undone by a
// clear is no edit.
TEST_F(LevelGrid, FillAndClearDots)
{
    load_default_level();
    level_grid[5][5] = 12;
    level_grid[6][6] = CELL_STAR;
    cursor = Position{4, 4};
    set_cell(CELL_DOT);
    SavePolicy as_loaded{};
    std::memcpy(as_loaded.unedited, level_grid, sizeof level_grid);
    Position positions[PIECE_COUNT];
    std::memcpy(positions, piece_positions, sizeof positions);
    fill_dots();
    EXPECT_EQ(count_cells(CELL_DOT), 697 - 2);
    EXPECT_EQ(count_cells(CELL_EMPTY), 0);
    EXPECT_EQ(count_cells(CELL_WALL), 2 * 29 + 2 * 26);
    for (int piece = CELL_PIECE_5; piece <= CELL_PIECE_9; piece++)
        EXPECT_EQ(count_cells(piece), 1) << piece;
    EXPECT_EQ(std::memcmp(positions, piece_positions, sizeof positions), 0);
    EXPECT_TRUE(level_has_edits(as_loaded));
    clear_dots();
    EXPECT_EQ(count_cells(CELL_DOT), 0) << "hand-laid dots go too";
    EXPECT_EQ(count_cells(CELL_EMPTY), 697 - 2);
    EXPECT_EQ(level_grid[5][5], 12);
    EXPECT_EQ(level_grid[6][6], CELL_STAR);
    EXPECT_EQ(std::memcmp(positions, piece_positions, sizeof positions), 0);
    EXPECT_TRUE(level_has_edits(as_loaded)) << "the hand-laid dot is gone";
    cursor = Position{4, 4};
    set_cell(CELL_DOT);
    EXPECT_FALSE(level_has_edits(as_loaded)) << "a fill undone by a clear is no edit";
}

struct Cell {
    int row;
    int col;
    std::int32_t code;
};

// Pieces placed, and cells set, one after another from an empty level with
// some cells given: the level after them, whole, and where the last piece
// placed is recorded.
TEST_F(LevelGrid, PlacingPieces)
{
    const struct {
        const char *what;
        std::vector<Cell> given;
        std::vector<Cell> keys; // a code at a place: set_cell or place_piece
        std::vector<Cell> after;
        Position last_piece;
    } rows[] = {
        {"a piece moves and empties its old cell", {}, {{4, 4, 5}, {4, 9, 5}}, {{4, 9, 5}}, {4, 9}},
        {"the same piece twice on one cell stays", {}, {{8, 8, 9}, {8, 8, 9}}, {{8, 8, 9}}, {8, 8}},
        {"a piece overwritten by another is not emptied later",
         {},
         {{2, 2, 5}, {2, 2, 6}, {10, 10, 5}},
         {{2, 2, 6}, {10, 10, 5}},
         {10, 10}},
        {"a piece set to empty, then placed elsewhere",
         {{1, 1, CELL_WALL}},
         {{6, 6, 7}, {6, 6, 0}, {7, 7, 7}},
         {{1, 1, CELL_WALL}, {7, 7, 7}},
         {7, 7}},
        {"an absent piece leaves (0, 0) holding something else",
         {{0, 0, CELL_WALL}},
         {{5, 5, 8}},
         {{0, 0, CELL_WALL}, {5, 5, 8}},
         {5, 5}},
        {"an absent piece empties (0, 0) holding it", {{0, 0, 6}}, {{5, 5, 6}}, {{5, 5, 6}}, {5, 5}},
    };
    for (const auto &row : rows) {
        empty_grid(level_grid, piece_positions);
        for (const Cell &cell : row.given)
            level_grid[cell.row][cell.col] = cell.code;
        for (const Cell &key : row.keys) {
            cursor = Position{key.row, key.col};
            if (is_piece(key.code))
                place_piece(key.code);
            else
                set_cell(key.code);
        }
        std::int32_t after[LEVEL_ROWS][LEVEL_COLS] = {};
        for (const Cell &cell : row.after)
            after[cell.row][cell.col] = cell.code;
        EXPECT_EQ(std::memcmp(after, level_grid, sizeof after), 0) << row.what;
        const Position &recorded = piece_positions[row.keys.back().code - CELL_PIECE_5];
        EXPECT_EQ(recorded.row, row.last_piece.row) << row.what;
        EXPECT_EQ(recorded.col, row.last_piece.col) << row.what;
    }
}

} // namespace
