#include "level/level_file.hpp"
#include "level/level_grid.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace {

int count_cells(std::int32_t code)
{
    int count = 0;
    for (const auto &row : level_grid)
        for (std::int32_t cell : row)
            count += cell == code;
    return count;
}

void put_cursor(int row, int col)
{
    cursor = Position{row, col};
}

// A path that cannot be opened gives the default level.
void load_default_level()
{
    std::strcpy(level_path, "/nonexistent/quorvella/level");
    load_level();
}

class LevelGrid : public ::testing::Test {
  protected:
    void SetUp() override { reset_level(); }
};

TEST_F(LevelGrid, FillAndClearDotsOnTheDefaultLevel)
{
    load_default_level();
    fill_dots();
    EXPECT_EQ(count_cells(CELL_DOT), 697);
    EXPECT_EQ(count_cells(CELL_EMPTY), 0);
    EXPECT_EQ(count_cells(CELL_WALL), 2 * 29 + 2 * 26);
    for (int piece = CELL_PIECE_5; piece <= CELL_PIECE_9; piece++)
        EXPECT_EQ(count_cells(piece), 1) << piece;
    EXPECT_TRUE(level_has_edits());
    clear_dots();
    EXPECT_EQ(count_cells(CELL_DOT), 0);
    EXPECT_EQ(count_cells(CELL_EMPTY), 697);
    EXPECT_FALSE(level_has_edits()) << "a fill undone by a clear is no edit";
}

TEST_F(LevelGrid, ClearDotsTakesHandLaidDotsAndLeavesOtherCodes)
{
    put_cursor(4, 4);
    set_cell(CELL_DOT);
    level_grid[5][5] = 12;
    level_grid[6][6] = CELL_STAR;
    fill_dots();
    clear_dots();
    EXPECT_EQ(count_cells(CELL_DOT), 0);
    EXPECT_EQ(level_grid[5][5], 12);
    EXPECT_EQ(level_grid[6][6], CELL_STAR);
    EXPECT_EQ(count_cells(CELL_EMPTY), 29 * 28 - 2);
}

TEST_F(LevelGrid, FillDotsLeavesPiecePositionsAlone)
{
    load_default_level();
    fill_dots();
    EXPECT_EQ(piece_positions[4].row, 19);
    EXPECT_EQ(piece_positions[4].col, 19);
}

TEST_F(LevelGrid, CursorWrapsAtAllFourEdges)
{
    put_cursor(0, 5);
    move_cursor(DIRECTION_UP);
    EXPECT_EQ(cursor.row, 28);
    move_cursor(DIRECTION_DOWN);
    EXPECT_EQ(cursor.row, 0);
    put_cursor(5, 27);
    move_cursor(DIRECTION_RIGHT);
    EXPECT_EQ(cursor.col, 0);
    move_cursor(DIRECTION_LEFT);
    EXPECT_EQ(cursor.col, 27);
    EXPECT_EQ(cursor.row, 5);
}

TEST_F(LevelGrid, CursorMovesOneCellAndNeverChangesTheGrid)
{
    load_default_level();
    put_cursor(13, 13);
    move_cursor(DIRECTION_UP);
    move_cursor(DIRECTION_LEFT);
    EXPECT_EQ(cursor.row, 12);
    EXPECT_EQ(cursor.col, 12);
    move_cursor(DIRECTION_DOWN);
    move_cursor(DIRECTION_DOWN);
    move_cursor(DIRECTION_RIGHT);
    EXPECT_EQ(cursor.row, 14);
    EXPECT_EQ(cursor.col, 13);
    EXPECT_EQ(count_cells(CELL_WALL), 110);
}

TEST_F(LevelGrid, SetCellOverwritesWhateverWasThere)
{
    put_cursor(3, 7);
    for (std::int32_t code = CELL_EMPTY; code <= CELL_BLOCK; code++) {
        set_cell(code);
        EXPECT_EQ(level_grid[3][7], code);
    }
}

TEST_F(LevelGrid, PlacingAPieceMovesItAndEmptiesItsOldCell)
{
    put_cursor(4, 4);
    place_piece(CELL_PIECE_5);
    put_cursor(4, 9);
    place_piece(CELL_PIECE_5);
    EXPECT_EQ(level_grid[4][4], CELL_EMPTY);
    EXPECT_EQ(level_grid[4][9], CELL_PIECE_5);
    EXPECT_EQ(piece_positions[0].row, 4);
    EXPECT_EQ(piece_positions[0].col, 9);
    EXPECT_EQ(count_cells(CELL_PIECE_5), 1);
}

TEST_F(LevelGrid, PlacingTheSamePieceTwiceOnOneCellKeepsIt)
{
    put_cursor(8, 8);
    place_piece(CELL_PIECE_9);
    place_piece(CELL_PIECE_9);
    EXPECT_EQ(level_grid[8][8], CELL_PIECE_9);
}

TEST_F(LevelGrid, APieceOverwrittenByAnotherPieceIsNotEmptiedLater)
{
    put_cursor(2, 2);
    place_piece(CELL_PIECE_5);
    place_piece(CELL_PIECE_6);
    EXPECT_EQ(level_grid[2][2], CELL_PIECE_6);
    EXPECT_EQ(piece_positions[0].row, 2);
    EXPECT_EQ(piece_positions[0].col, 2);
    put_cursor(10, 10);
    place_piece(CELL_PIECE_5);
    EXPECT_EQ(level_grid[2][2], CELL_PIECE_6);
    EXPECT_EQ(level_grid[10][10], CELL_PIECE_5);
}

TEST_F(LevelGrid, APieceSetToEmptyAndPlacedElsewhereChangesOnlyTheNewCell)
{
    put_cursor(6, 6);
    place_piece(CELL_PIECE_7);
    set_cell(CELL_EMPTY);
    level_grid[1][1] = CELL_WALL;
    put_cursor(7, 7);
    place_piece(CELL_PIECE_7);
    EXPECT_EQ(level_grid[7][7], CELL_PIECE_7);
    EXPECT_EQ(count_cells(CELL_PIECE_7), 1);
    EXPECT_EQ(count_cells(CELL_WALL), 1);
    EXPECT_EQ(count_cells(CELL_EMPTY), 29 * 28 - 2);
}

TEST_F(LevelGrid, AnAbsentPieceEmptiesTheCornerOnlyWhenItHoldsThatPiece)
{
    level_grid[0][0] = CELL_WALL;
    put_cursor(5, 5);
    place_piece(CELL_PIECE_8);
    EXPECT_EQ(level_grid[0][0], CELL_WALL);

    reset_level();
    level_grid[0][0] = CELL_PIECE_6;
    put_cursor(5, 5);
    place_piece(CELL_PIECE_6);
    EXPECT_EQ(level_grid[0][0], CELL_EMPTY);
    EXPECT_EQ(level_grid[5][5], CELL_PIECE_6);
}

} // namespace
