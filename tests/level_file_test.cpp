#include "level/level_file.hpp"
#include "level/level_grid.hpp"
#include "test_files.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

int count_nonzero_cells()
{
    int count = 0;
    for (const auto &row : level_grid)
        for (std::int32_t cell : row)
            count += cell != 0;
    return count;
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
        load_level(&loaded);
    }
};

// ---- Loading -------------------------------------------------------------

TEST_F(LevelFile, MissingFileGivesTheDefaultLevelAndSavesItInExactForm)
{
    use_path(path("new-level"));
    load_level();
    EXPECT_FALSE(fs::exists(path("new-level")));
    for (int row = 0; row < LEVEL_ROWS; row++)
        for (int col = 0; col < LEVEL_COLS; col++) {
            bool border = row == 0 || row == 28 || col == 0 || col == 27;
            if (border) {
                EXPECT_EQ(level_grid[row][col], CELL_WALL) << row << "," << col;
            }
        }
    const int pieces[][2] = {{2, 2}, {2, 4}, {2, 6}, {2, 8}, {19, 19}};
    for (int piece = 0; piece < PIECE_COUNT; piece++) {
        EXPECT_EQ(level_grid[pieces[piece][0]][pieces[piece][1]], CELL_PIECE_5 + piece);
        EXPECT_EQ(piece_positions[piece].row, pieces[piece][0]);
        EXPECT_EQ(piece_positions[piece].col, pieces[piece][1]);
    }
    EXPECT_EQ(count_nonzero_cells(), 110 + 5);

    ASSERT_EQ(save_level(), 0);
    std::string saved = read_file(path("new-level"));
    EXPECT_EQ(saved.size(), 1654u);
    EXPECT_EQ(saved, default_level_text());
    EXPECT_EQ(saved.substr(0, 57), "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 \n");
    EXPECT_EQ(saved.substr(114, 57), "1 0 5 0 6 0 7 0 8 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 \n");
    EXPECT_EQ(saved.back(), '1');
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
        load_level(&loaded);
        EXPECT_EQ(loaded.read_error, row.error) << row.path;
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

TEST_F(LevelFile, ALetterEndsReadingAndTheRestStaysEmpty)
{
    load_text(repeated("3", 99) + "x " + repeated("3", 712));
    EXPECT_EQ(count_nonzero_cells(), 99);
    EXPECT_EQ(level_grid[3][14], CELL_STAR);  // item 99
    EXPECT_EQ(level_grid[3][15], CELL_EMPTY); // item 100
    EXPECT_TRUE(loaded.damaged);
}

TEST_F(LevelFile, ALoneSignLosesOnlyItsOwnCell)
{
    load_text(repeated("4", 99) + "- " + repeated("4", 712));
    EXPECT_EQ(count_nonzero_cells(), 811);
    EXPECT_EQ(level_grid[3][15], CELL_EMPTY);
    EXPECT_EQ(level_grid[3][16], CELL_BLOCK);
    EXPECT_EQ(level_grid[28][27], CELL_BLOCK);
    EXPECT_FALSE(loaded.damaged) << "a lone sign costs only its own cell";
}

TEST_F(LevelFile, ASignBeforeALetterEndsReading)
{
    load_text("1 2 +x 3 4");
    EXPECT_EQ(level_grid[0][0], 1);
    EXPECT_EQ(level_grid[0][1], 2);
    EXPECT_EQ(count_nonzero_cells(), 2);
    EXPECT_TRUE(loaded.damaged);
}

TEST_F(LevelFile, SignedNumbersAndOddValuesAreKept)
{
    load_text("+3 -7 12 007 -0 2147483647 -2147483648");
    const std::int32_t expected[] = {3, -7, 12, 7, 0, INT32_MAX, INT32_MIN};
    for (int col = 0; col < 7; col++)
        EXPECT_EQ(level_grid[0][col], expected[col]) << col;
    EXPECT_FALSE(loaded.damaged);
}

TEST_F(LevelFile, HugeNumbersSaturateAndAreConsumedWhole)
{
    load_text("2147483648 -2147483649 99999999999999999999999999999999 "
              "-99999999999999999999999999999999 4");
    EXPECT_EQ(level_grid[0][0], INT32_MAX);
    EXPECT_EQ(level_grid[0][1], INT32_MIN);
    EXPECT_EQ(level_grid[0][2], INT32_MAX);
    EXPECT_EQ(level_grid[0][3], INT32_MIN);
    EXPECT_EQ(level_grid[0][4], CELL_BLOCK);
    EXPECT_EQ(count_nonzero_cells(), 5);
    EXPECT_TRUE(loaded.damaged) << "a clamped number is lost";
}

TEST_F(LevelFile, ShortAndEmptyFilesLeaveTheRestEmpty)
{
    load_text("1 1 1");
    EXPECT_EQ(count_nonzero_cells(), 3);
    EXPECT_FALSE(loaded.damaged);
    load_text("");
    EXPECT_EQ(count_nonzero_cells(), 0);
    EXPECT_EQ(piece_positions[4].row, 0);
    EXPECT_EQ(piece_positions[4].col, 0);
}

TEST_F(LevelFile, TheLastCopyOfAPieceIsItsPosition)
{
    std::string text = repeated("0", 30) + "5 " + repeated("0", 40) + "5 9 ";
    load_text(text);
    EXPECT_EQ(level_grid[1][2], CELL_PIECE_5);
    EXPECT_EQ(level_grid[2][15], CELL_PIECE_5);
    EXPECT_EQ(piece_positions[0].row, 2);
    EXPECT_EQ(piece_positions[0].col, 15);
    EXPECT_EQ(piece_positions[4].row, 2);
    EXPECT_EQ(piece_positions[4].col, 16);
    EXPECT_EQ(piece_positions[1].row, 0); // absent piece
    EXPECT_EQ(piece_positions[1].col, 0);
}

TEST_F(LevelFile, ReadingStopsAfterTheGridWhateverFollows)
{
    load_text(repeated("1", 812) + "5 5 5 garbage");
    EXPECT_EQ(count_nonzero_cells(), 812);
    EXPECT_FALSE(loaded.damaged);
    EXPECT_EQ(piece_positions[0].row, 0);
}

TEST_F(LevelFile, EndlessAndSilentFilesLoadAtOnce)
{
    use_path("/dev/zero");
    load_level();
    EXPECT_EQ(count_nonzero_cells(), 0);

    // A FIFO with no writer must not hold up start-up.
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
    use_path(path("pipe"));
    load_level();
    EXPECT_EQ(count_nonzero_cells(), 0);
}

// ---- Saving --------------------------------------------------------------

TEST_F(LevelFile, OddValuesSurviveASaveAndALoad)
{
    level_grid[0][0] = 12;
    level_grid[5][6] = -7;
    level_grid[10][1] = INT32_MAX;
    level_grid[28][27] = INT32_MIN;
    level_grid[3][3] = CELL_PIECE_8;
    std::int32_t before[LEVEL_ROWS][LEVEL_COLS];
    std::memcpy(before, level_grid, sizeof before);
    use_path(path("odd"));
    ASSERT_EQ(save_level(), 0);
    EXPECT_EQ(read_file(path("odd")).substr(0, 3), "12 ");
    std::memset(level_grid, 0, sizeof level_grid);
    load_level();
    EXPECT_EQ(std::memcmp(before, level_grid, sizeof before), 0);
    EXPECT_EQ(piece_positions[3].row, 3);
}

TEST_F(LevelFile, SavingReplacesALongerOldFile)
{
    write_file(path("level"), std::string(5000, '9'));
    use_path(path("level"));
    ASSERT_EQ(save_level(), 0);
    EXPECT_EQ(read_file(path("level")), level_text({}));
    EXPECT_EQ(files_in_folder(), 1u);
}

TEST_F(LevelFile, AFailedSaveReportsWhyAndLeavesTheOldFileWhole)
{
    const std::string old_content = repeated("7", 812) + "1";
    write_file(path("level"), old_content);
    use_path(path("level"));
    level_grid[1][1] = CELL_STAR;

    // Any file write past 100 bytes fails, as on a full disk.
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    int error = save_level();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(read_file(path("level")), old_content);
    EXPECT_EQ(files_in_folder(), 1u) << "the temporary file was left behind";
}

TEST_F(LevelFile, SavingIntoAMissingFolderFails)
{
    use_path(path("no-such-folder/level"));
    EXPECT_EQ(save_level(), ENOENT);
}

// A device node of the test's own, so that no fault in the save can touch
// the machine's /dev/full.
TEST_F(LevelFile, SavingToAFullDeviceFails)
{
    if (mknod(path("full").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        GTEST_SKIP() << "cannot make a device node here: " << std::strerror(errno);
    use_path(path("full"));
    EXPECT_EQ(save_level(), ENOSPC);
}

TEST_F(LevelFile, SavingToAFifoNobodyReadsFailsAtOnce)
{
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
    use_path(path("pipe"));
    EXPECT_EQ(save_level(), ENXIO);
}

TEST_F(LevelFile, ASavedFileKeepsItsPermissionsAndANewOneFollowsTheUmask)
{
    write_file(path("level"), "1");
    ASSERT_EQ(chmod(path("level").c_str(), 0640), 0);
    use_path(path("level"));
    ASSERT_EQ(save_level(), 0);
    struct stat info;
    ASSERT_EQ(stat(path("level").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    mode_t old_mask = umask(027);
    use_path(path("fresh"));
    int error = save_level();
    umask(old_mask);
    ASSERT_EQ(error, 0);
    ASSERT_EQ(stat(path("fresh").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(LevelFile, ASymbolicLinkStaysALinkToTheSavedFile)
{
    fs::create_directory(path("real"));
    write_file(path("real/level"), "old");
    fs::create_symlink("real/level", path("link"));
    use_path(path("link"));
    ASSERT_EQ(save_level(), 0);
    EXPECT_TRUE(fs::is_symlink(path("link")));
    EXPECT_EQ(read_file(path("real/level")), level_text({}));

    // A dangling link creates the file it names.
    fs::create_symlink("real/new-level", path("dangling"));
    use_path(path("dangling"));
    ASSERT_EQ(save_level(), 0);
    EXPECT_TRUE(fs::is_symlink(path("dangling")));
    EXPECT_EQ(read_file(path("real/new-level")), level_text({}));
}

TEST_F(LevelFile, AFileWithSeveralHardLinksIsWrittenInPlace)
{
    write_file(path("level"), std::string(3000, '4'));
    ASSERT_EQ(link(path("level").c_str(), path("other-name").c_str()), 0);
    use_path(path("level"));
    level_grid[2][2] = CELL_DOT;
    ASSERT_EQ(save_level(), 0);
    EXPECT_EQ(read_file(path("other-name")), with_cell(level_text({}), 2, 2, '2'));
    EXPECT_EQ(fs::hard_link_count(path("level")), 2u);
}

TEST_F(LevelFile, SavingAsAnOrdinaryUserRespectsProtectionAndOwnership)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to make files for another user";
    ASSERT_EQ(chmod(folder.c_str(), 01777), 0);
    write_file(path("read-only"), "1 2 3");
    ASSERT_EQ(chown(path("read-only").c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(path("read-only").c_str(), 0444), 0);
    use_path(path("read-only"));
    EXPECT_EQ(as_nobody(save_level), EACCES);
    EXPECT_EQ(read_file(path("read-only")), "1 2 3");

    write_file(path("shared"), std::string(3000, '7'));
    ASSERT_EQ(chown(path("shared").c_str(), 0, 100), 0);
    ASSERT_EQ(chmod(path("shared").c_str(), 0664), 0);
    use_path(path("shared"));
    EXPECT_EQ(as_nobody(save_level), 0);
    EXPECT_EQ(read_file(path("shared")), level_text({}));
    struct stat info;
    ASSERT_EQ(stat(path("shared").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 0u);
    EXPECT_EQ(info.st_gid, 100u);
    EXPECT_EQ(info.st_mode & 07777, 0664u);
    EXPECT_EQ(files_in_folder(), 2u);
}

} // namespace
