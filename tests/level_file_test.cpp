#include "level/level_file.hpp"
#include "level/level_grid.hpp"
#include "round_trip.hpp"
#include "test_files.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

int count_nonzero_cells()
{
    return LEVEL_ROWS * LEVEL_COLS - count_cells(CELL_EMPTY);
}

class LevelFile : public TempFolderTest {
  protected:
    LevelLoad loaded;

    // Each test starts from an empty level, as a load of an empty file
    // leaves it.
    void SetUp() override
    {
        TempFolderTest::SetUp();
        use_path("/dev/null");
        load_level();
    }

    void use_path(const std::string &file) { ASSERT_TRUE(set_level_path(file.c_str())); }

    void load_text(const std::string &content)
    {
        write_file(path("level"), content);
        use_path(path("level"));
        loaded = load_level();
    }
};

// ---- Loading -------------------------------------------------------------

TEST_F(LevelFile, MissingFileGivesTheDefaultLevelAndSavesItInExactForm)
{
    use_path(path("new-level"));
    load_level();
    EXPECT_FALSE(fs::exists(path("new-level")));
    std::vector<int> pieces;
    for (const Position &piece : piece_positions)
        pieces.insert(pieces.end(), {piece.row, piece.col});
    EXPECT_EQ(pieces, (std::vector<int>{2, 2, 2, 4, 2, 6, 2, 8, 19, 19}));
    ASSERT_EQ(write_level_file(level_path, level_grid).error, 0);
    EXPECT_EQ(read_file(path("new-level")), default_level_text());
}

// A folder is no level file, and a file that fails to read is no empty
// level: the default level stands for both.
TEST_F(LevelFile, AFolderOrAFailedReadGivesTheDefaultLevel)
{
    const struct {
        std::string path;
        int error;
    } rows[] = {{folder, EISDIR}, {"/proc/self/mem", EIO}};
    for (const auto &row : rows) {
        use_path(row.path);
        loaded = load_level();
        EXPECT_EQ(loaded.read.error, row.error) << row.path;
        EXPECT_EQ(level_grid[0][0], CELL_WALL) << row.path;
        EXPECT_EQ(level_grid[19][19], CELL_PIECE_9) << row.path;
    }
}

TEST_F(LevelFile, LineStructureDoesNotMatter)
{
    std::string numbers;
    for (int i = 0; i < 812; i++)
        numbers += std::to_string(i % 5) + (i % 28 == 27 ? "\r\n" : "\t ");
    load_text(numbers);
    int one_line[LEVEL_ROWS][LEVEL_COLS];
    std::memcpy(one_line, level_grid, sizeof one_line);

    std::string flat;
    for (int i = 0; i < 812; i++)
        flat += std::to_string(i % 5) + " ";
    load_text(flat + "1");
    EXPECT_EQ(std::memcmp(one_line, level_grid, sizeof one_line), 0);
    EXPECT_EQ(level_grid[0][1], 1);
    EXPECT_EQ(level_grid[28][27], 811 % 5);
    EXPECT_FALSE(loaded.damaged);
}

// What the reader makes of a text: the cells it fills (by their place in
// reading order), how many are not empty, and whether it lost text.
TEST_F(LevelFile, WhatTheReaderTakes)
{
    const std::string huge = "2147483648 -2147483649 99999999999999999999999999999999 "
                             "-99999999999999999999999999999999 4";
    const struct {
        const char *what;
        std::string text;
        std::vector<std::pair<int, std::int32_t>> cells;
        int not_empty;
        bool damaged;
    } rows[] = {
        {"a letter ends reading",
         repeated("3", 99) + "x " + repeated("3", 712),
         {{98, 3}, {99, 0}},
         99,
         true},
        {"a lone sign loses only its own cell",
         repeated("4", 99) + "- " + repeated("4", 712),
         {{99, 0}, {100, 4}, {811, 4}},
         811,
         false},
        {"a sign before a letter ends reading", "1 2 +x 3 4", {{0, 1}, {1, 2}}, 2, true},
        {"signs and odd values are kept",
         "+3 -7 12 007 -0 2147483647 -2147483648",
         {{0, 3}, {1, -7}, {2, 12}, {3, 7}, {4, 0}, {5, INT32_MAX}, {6, INT32_MIN}},
         6,
         false},
        {"huge numbers saturate and are read whole",
         huge,
         {{0, INT32_MAX}, {1, INT32_MIN}, {2, INT32_MAX}, {3, INT32_MIN}, {4, CELL_BLOCK}},
         5,
         true},
        {"a short file", "1 1 1", {{2, 1}, {3, 0}}, 3, false},
        {"an empty file", "", {}, 0, false},
        {"reading stops after the grid", repeated("1", 812) + "5 5 5 garbage", {{811, 1}}, 812, false},
    };
    for (const auto &row : rows) {
        load_text(row.text);
        for (const auto &cell : row.cells)
            EXPECT_EQ(level_grid[cell.first / LEVEL_COLS][cell.first % LEVEL_COLS], cell.second)
                << row.what << ", cell " << cell.first;
        EXPECT_EQ(count_nonzero_cells(), row.not_empty) << row.what;
        EXPECT_EQ(loaded.damaged, row.damaged) << row.what;
        // Pieces after the grid are never read.
        for (int piece = 0; piece < PIECE_COUNT && count_cells(CELL_PIECE_5 + piece) == 0; piece++) {
            EXPECT_EQ(piece_positions[piece].row + piece_positions[piece].col, 0)
                << row.what << ", " << piece;
        }
    }
}

TEST_F(LevelFile, TheLastCopyOfAPieceIsItsPosition)
{
    std::string text = "0 0 0 7 " + repeated("0", 26) + "5 " + repeated("0", 40) + "5 9 ";
    load_text(text);
    EXPECT_EQ(level_grid[1][2], CELL_PIECE_5);
    EXPECT_EQ(level_grid[2][15], CELL_PIECE_5);
    // Pieces 5 and 9 where they were read last, 7 in the first row; 6,
    // absent, at the first cell.
    EXPECT_EQ((std::vector<int>{piece_positions[0].row, piece_positions[0].col, piece_positions[4].row,
                                piece_positions[4].col, piece_positions[2].row, piece_positions[2].col,
                                piece_positions[1].row, piece_positions[1].col}),
              (std::vector<int>{2, 15, 2, 16, 0, 3, 0, 0}));
}

TEST_F(LevelFile, EndlessAndSilentFilesLoadAtOnce)
{
    use_path("/dev/zero");
    load_level();
    EXPECT_EQ(count_nonzero_cells(), 0);

    // A FIFO with no writer must not hold up start-up, nor pass for an
    // empty level: it is a level not read.
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
    use_path(path("pipe"));
    EXPECT_EQ(load_level().read.error, ENODATA);
}

// ---- Saving --------------------------------------------------------------

// Where save_level writes, beyond what safe writing's own tests cover: the
// errno of a save that cannot be done, and the level where it can.
TEST_F(LevelFile, WhereASaveGoes)
{
    write_file(path("longer"), std::string(5000, '9'));
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
    fs::create_directory(path("real"));
    fs::create_symlink("real/new-level", path("dangling"));
    // A device node of the test's own, so that no fault in the save can
    // touch the machine's /dev/full.
    bool device = mknod(path("full").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
    const struct {
        const char *what;
        std::string path;
        int error;
        std::string written; // the file that holds the level
    } rows[] = {
        {"a longer old file", "longer", 0, "longer"},
        {"a dangling link creates the file it names", "dangling", 0, "real/new-level"},
        {"a folder that does not exist", "no-such-folder/level", ENOENT, ""},
        {"a FIFO nobody reads fails at once", "pipe", ENXIO, ""},
        {"a full device", "full", ENOSPC, ""},
    };
    for (const auto &row : rows) {
        if (row.path == "full" && !device)
            continue;
        use_path(path(row.path));
        EXPECT_EQ(write_level_file(level_path, level_grid).error, row.error) << row.what;
        if (!row.written.empty()) {
            EXPECT_EQ(read_file(path(row.written)), level_text({})) << row.what;
        }
    }
    EXPECT_TRUE(fs::is_symlink(path("dangling")));
    EXPECT_EQ(files_in_folder(), device ? 5u : 4u) << "no temporary file left behind";
}

TEST_F(LevelFile, SavingAsAnOrdinaryUserRespectsProtectionAndOwnership)
{
    if (!write_file_of_nobody(path("read-only"), "1 2 3"))
        GTEST_SKIP() << "needs root to make files for another user";
    ASSERT_EQ(chmod(folder.c_str(), 01777), 0);
    ASSERT_EQ(chmod(path("read-only").c_str(), 0444), 0);
    use_path(path("read-only"));
    EXPECT_EQ(as_nobody([] { return write_level_file(level_path, level_grid).error; }), EACCES);
    EXPECT_EQ(read_file(path("read-only")), "1 2 3");

    write_file(path("shared"), std::string(3000, '7'));
    ASSERT_EQ(chown(path("shared").c_str(), 0, 100), 0);
    ASSERT_EQ(chmod(path("shared").c_str(), 0664), 0);
    use_path(path("shared"));
    EXPECT_EQ(as_nobody([] { return write_level_file(level_path, level_grid).error; }), 0);
    EXPECT_EQ(read_file(path("shared")), level_text({}));
    struct stat info;
    ASSERT_EQ(stat(path("shared").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 0u);
    EXPECT_EQ(info.st_gid, 100u);
    EXPECT_EQ(info.st_mode & 07777, 0664u);
    EXPECT_EQ(files_in_folder(), 2u);
}

} // namespace
