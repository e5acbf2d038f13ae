// The save policy as a library: warnings before a save, the kept damaged
// original, recovery copies, and saves on a full disk.
#include "level/level_file.hpp"
#include "level/level_grid.hpp"
#include "level/level_save.hpp"
#include "test_files.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const SaveConsent NO_CONSENT{false, false, false};
const SaveConsent OVERWRITE_CHANGED = {true, false, false};
const SaveConsent LOSE_ORIGINAL = {false, true, false};
const SaveConsent OVERWRITE_UNREAD = {false, false, true};
// What a save came to, as the editor tells it apart: a warning (0 to 2), or its outcome.
enum { SAVE_DONE, SAVE_ORIGINAL_NOT_KEPT = 3, SAVE_FAILED, SAVE_EDITS_KEPT, SAVE_EDITS_NOT_KEPT };

// The level is named relative to the test's folder, so that the longest
// names fit the level path.
// Every test checks that the policy left no descriptor open.
class LevelSave : public TempFolderTest {
  protected:
    bool mounted = false;
    int descriptors = 0;
    mode_t mask_before = 0;

    void SetUp() override
    {
        TempFolderTest::SetUp();
        enter_folder();
        mask_before = umask(022);
        descriptors = open_descriptors();
    }

    void TearDown() override
    {
        EXPECT_EQ(open_descriptors(), descriptors) << "a descriptor left open";
        umask(mask_before);
        if (mounted)
            umount2(folder.c_str(), MNT_DETACH);
        TempFolderTest::TearDown();
    }

    void load(const std::string &name)
    {
        ASSERT_TRUE(set_level_path(name.c_str()));
        policy = SavePolicy{};
        load_level_for_editing(&policy);
    }

    int save(const SaveConsent &consent = NO_CONSENT)
    {
        const SaveResult result = save_level(&policy, consent);
        last = result.outcome;
        if (result.warning != SAVE_UNWARNED || last.error == 0)
            return result.warning;
        return last.step == STEP_KEEP_ORIGINAL ? SAVE_ORIGINAL_NOT_KEPT
               : last.left == FILE_AS_IT_WAS   ? SAVE_FAILED
               : last.kept.empty()             ? SAVE_EDITS_NOT_KEPT
                                               : SAVE_EDITS_KEPT;
    }

    Outcome last;
    SavePolicy policy{};
};

// Which changes of the level file since it was loaded count: any change of
// size, time (to the nanosecond) or file; a deletion and a FIFO do not. A
// change is left as it is until the user agrees to overwrite it.
TEST_F(LevelSave, WhatCountsAsAChangeOnDisk)
{
    const struct timespec loaded_at[2] = {{1000000000, 500}, {1000000000, 500}};
    auto set_time = [](const struct timespec(&times)[2]) { utimensat(AT_FDCWD, "level", times, 0); };
    int fifo_reader = -1;
    const struct {
        const char *what;
        std::function<void()> change;
        int outcome;
    } rows[] = {
        {"nothing", [] {}, SAVE_DONE},
        {"another size, the same time", [&] { write_file("level", "1 2 3"), set_time(loaded_at); },
         SAVE_CHANGED_ON_DISK},
        {"another second",
         [&] {
             set_time({{1000000001, 500}, {1000000001, 500}});
         },
         SAVE_CHANGED_ON_DISK},
        {"another nanosecond",
         [&] {
             set_time({{1000000000, 501}, {1000000000, 501}});
         },
         SAVE_CHANGED_ON_DISK},
        {"another file, the same size and time",
         [&] {
             write_file("new", "1 x");
             utimensat(AT_FDCWD, "new", loaded_at, 0);
             rename("new", "level");
         },
         SAVE_CHANGED_ON_DISK},
        {"deleted", [] { unlink("level"); }, SAVE_DONE},
        {"a FIFO, written to since it was loaded",
         [&] {
             unlink("level");
             mkfifo("level", 0600);
             fifo_reader = open("level", O_RDONLY | O_NONBLOCK);
             load("level");
             int writer = open("level", O_WRONLY | O_NONBLOCK);
             EXPECT_EQ(write(writer, "1", 1), 1);
             close(writer);
         },
         SAVE_DONE},
    };
    for (const auto &row : rows) {
        write_file("level", "1 x");
        set_time(loaded_at);
        load("level");
        row.change();
        const bool warned = row.outcome == SAVE_CHANGED_ON_DISK;
        const std::string changed = warned ? read_file("level") : "";
        // A FIFO that gave nothing at load was not read: agreed to as well.
        EXPECT_EQ(save({false, true, true}), row.outcome) << row.what;
        if (warned) {
            EXPECT_EQ(read_file("level"), changed) << row.what;
            EXPECT_EQ(save({true, true, false}), SAVE_DONE) << row.what;
            EXPECT_EQ(read_file("level"), level_text({1})) << row.what;
        }
        unlink("level");
    }
    close(fifo_reader);
}

// A copy is as private as the level, and its owner may write it.
TEST_F(LevelSave, CopiesTakeTheLevelsPermissions)
{
    const struct {
        const char *what;
        mode_t level;
        mode_t copy;
    } rows[] = {
        {"private", 0600, 0600},    {"read by the group", 0640, 0640}, {"read-only", 0444, 0644},
        {"no level file", 0, 0644}, {"a FIFO", 01000, 0644},
    };
    for (const auto &row : rows) {
        if (row.level == 01000)
            mkfifo("level", 0600);
        else if (row.level != 0)
            write_file("level", "1 2 3"), chmod("level", row.level);
        load("level");
        const std::string copy = save_recovery_copy().kept;
        struct stat info;
        ASSERT_EQ(stat(copy.c_str(), &info), 0) << row.what;
        EXPECT_EQ(info.st_mode & 07777, row.copy) << row.what;
        unlink(copy.c_str());
        unlink("level");
    }
}

// A damaged original that is gone by the save has nothing left to keep; one
// that cannot be read or is no longer a file is not kept.
TEST_F(LevelSave, ADamagedOriginalGoneOrUnreadableBeforeTheSave)
{
    write_file("level", "1 x");
    load("level");
    unlink("level");
    EXPECT_EQ(save(), SAVE_DONE);
    EXPECT_EQ(policy.kept_original_path, "");

    write_file("level", "1 x");
    load("level");
    EXPECT_EQ(
        with_failing_calls({{SYS_openat, EACCES, 2, O_NONBLOCK}}, [&] { return static_cast<int>(save()); }),
        SAVE_ORIGINAL_NOT_KEPT);
    EXPECT_EQ(read_file("level"), "1 x");

    unlink("level");
    mkdir("level", 0700);
    EXPECT_EQ(save(OVERWRITE_CHANGED), SAVE_FAILED);
    EXPECT_EQ(last.error, EISDIR);
    EXPECT_EQ(files_in_folder(), 1u) << "no copy of a folder";
}

// Names too long for a suffix are cut so that the copies fit the folder.
TEST_F(LevelSave, CopiesOfALevelWithALongNameTakeShortenedNames)
{
    const std::string name(252, 'n');
    const std::string damaged = level_text({3}).replace(0, 1, "x");
    write_file(path(name), damaged);
    load(name);
    EXPECT_EQ(save(), SAVE_DONE);
    const std::string kept = name.substr(0, 250) + ".orig";
    EXPECT_EQ(policy.kept_original_path, kept);
    EXPECT_EQ(read_file(path(kept)), damaged);
    ASSERT_EQ(save_recovery_copy().kept, name.substr(0, 250) + ".save");
    EXPECT_EQ(save_recovery_copy().kept, name.substr(0, 248) + ".save.1");
    EXPECT_EQ(files_in_folder(), 4u);
}

// A damaged original is copied a piece at a time, whatever its size.
TEST_F(LevelSave, KeepingAHugeDamagedOriginalTakesLittleMemory)
{
    int fd = open(path("huge").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_EQ(write(fd, "1 x", 3), 3);
    ASSERT_EQ(ftruncate(fd, 256L << 20), 0);
    close(fd);
    pid_t child = fork();
    if (child == 0) {
        load("huge");
        _exit(save() == SAVE_DONE ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(status, 0);
    struct rusage usage;
    getrusage(RUSAGE_CHILDREN, &usage);
    EXPECT_LT(usage.ru_maxrss, 64L << 10) << "kilobytes";
    struct stat info;
    ASSERT_EQ(stat(path("huge.orig").c_str(), &info), 0);
    EXPECT_EQ(info.st_size, 256L << 20);
}

// A folder that takes no new file cannot keep the original: the save then
// needs the user's word, and does not lock them out.
TEST_F(LevelSave, AnOriginalThatCannotBeKeptNeedsTheUsersWord)
{
    if (!write_file_of_nobody(path("level"), "1 2 x"))
        GTEST_SKIP() << "needs root to make files for another user";
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    // The second answer, nothing kept to report.
    EXPECT_EQ(as_nobody([&] {
                  load("level");
                  return std::vector<int>{save(), policy.kept_original_path.empty(), save(LOSE_ORIGINAL)};
              }),
              (std::vector<int>{SAVE_ORIGINAL_NOT_KEPT, true, SAVE_DONE}));
    EXPECT_EQ(read_file(path("level")), level_text({1, 2}));
    EXPECT_EQ(files_in_folder(), 1u);
}

// A level file that exists but cannot be read is not replaced unasked: the
// editor never saw it.
TEST_F(LevelSave, AFileThatCouldNotBeReadIsOverwrittenOnlyWhenAgreed)
{
    if (!write_file_of_nobody(path("level"), "1 2 3"))
        GTEST_SKIP() << "needs root to act as another user";
    ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
    ASSERT_EQ(chmod(path("level").c_str(), 0200), 0);
    // The first answer, the reason kept.
    EXPECT_EQ(as_nobody([&] {
                  load("level");
                  return std::vector<int>{policy.read.error, save(), save(OVERWRITE_UNREAD)};
              }),
              (std::vector<int>{EACCES, SAVE_UNREAD_FILE, SAVE_DONE}));
    EXPECT_EQ(read_file(path("level")), default_level_text());

    load("missing");
    EXPECT_EQ(policy.read.error, 0) << "a missing file is no trouble";
}

// Where the folder can be entered but not listed, a damaged original is
// still kept and the level saved, and edits can still be kept in a copy.
TEST_F(LevelSave, AFolderThatCannotBeListedTakesSavesAndCopies)
{
    if (!write_file_of_nobody(path("level"), "1 2 x"))
        GTEST_SKIP() << "needs root to act as another user";
    ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0300), 0);
    // A recovery copy, the save, the damaged original kept and reported.
    EXPECT_EQ(as_nobody([&] {
                  load("level");
                  bool kept = save_recovery_copy().kept == "level.save";
                  return std::vector<int>{kept, save(), policy.kept_original_path == "level.orig"};
              }),
              (std::vector<int>{true, SAVE_DONE, true}));
    EXPECT_EQ(read_file(path("level.orig")), "1 2 x");
}

// A file with two names is written in place: on a full disk that fails
// before a byte of it changes. Numbers this long need more blocks than the
// old file has.
TEST_F(LevelSave, AnInPlaceSaveOnAFullDiskLeavesTheFileAsItWas)
{
    mounted = mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") == 0;
    if (!mounted)
        GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
    ASSERT_EQ(chdir(folder.c_str()), 0);
    write_file(path("level"), "1 2 3");
    ASSERT_EQ(link(path("level").c_str(), path("other").c_str()), 0);
    load("level");
    for (auto &row : level_grid)
        std::fill(std::begin(row), std::end(row), INT32_MIN);
    write_file(path("filler"), std::string(1 << 20, 'f'));
    EXPECT_EQ(save(OVERWRITE_CHANGED), SAVE_FAILED);
    EXPECT_EQ(last.error, ENOSPC);
    EXPECT_EQ(
        with_failing_calls({{SYS_fallocate, EOPNOTSUPP}},
                           [&] { return save(OVERWRITE_CHANGED) == SAVE_FAILED && last.error == ENOSPC; }),
        1)
        << "where room cannot be reserved, the free space is counted";
    EXPECT_EQ(read_file(path("other")), "1 2 3");
    unlink(path("filler").c_str());
    EXPECT_EQ(save(), SAVE_DONE);
    EXPECT_EQ(read_file(path("other")), format_grid(level_grid));
}

// The newest of the copies newer than the level is named; names the editor
// does not give, and what is no file, are passed over however new.
TEST_F(LevelSave, OnlyRecoveryCopiesNewerThanTheLevelAreNamed)
{
    auto at = [](const std::string &name, time_t seconds, long nanoseconds) {
        const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
        utimensat(AT_FDCWD, name.c_str(), times, 0);
    };
    write_file("level", "1");
    at("level", 1000, 500);
    for (const char *name :
         {"level.saved", "level.save.x", "level.save.", "level.save.1x", "level.save7", "other.save"})
        write_file(name, "2");
    mkdir("level.save.9", 0700);
    for (const char *name : {"level.saved", "level.save.x", "level.save.", "level.save.1x", "level.save7",
                             "other.save", "level.save.9"})
        at(name, 3000, 0);
    const struct {
        const char *copy;
        time_t seconds;
        long nanoseconds;
        bool named;
    } rows[] = {
        {"level.save.2", 1000, 500, false}, {"level.save.3", 1000, 499, false},
        {"level.save.4", 999, 900, false},  {"level.save.5", 1000, 501, true},
        {"level.save.6", 1001, 0, true},
    };
    for (const auto &row : rows) {
        write_file(row.copy, "2");
        at(row.copy, row.seconds, row.nanoseconds);
        load("level");
        std::string name;
        EXPECT_EQ(find_newer_recovery_copy(&name), row.named) << row.copy;
        if (row.named) {
            EXPECT_EQ(name, row.copy);
        }
        unlink(row.copy);
    }
    for (int copy = 10; copy < 20; copy++) {
        write_file("level.save." + std::to_string(copy), "2");
        at("level.save." + std::to_string(copy), copy == 14 ? 2000 : 1500 + copy, 0);
    }
    std::string name;
    EXPECT_TRUE(find_newer_recovery_copy(&name));
    EXPECT_EQ(name, "level.save.14") << "the newest";
    unlink("level");
    EXPECT_TRUE(find_newer_recovery_copy(&name)) << "without a level file, every copy is newer";
}

// A failed save that changed the file (written in place, then cut short)
// is the editor's own work: the next 'q' does not warn of it. The edits go
// to a recovery copy at once, where one can be made. (Where room can be
// reserved, the limit on file sizes would stop the save before it wrote a
// byte; it stops the copy too.)
TEST_F(LevelSave, AFailedSaveOfOursIsNoChangeOnDisk)
{
    write_file("level", "1 2 3");
    ASSERT_EQ(link("level", "other"), 0);
    load("level");
    // The failed save, the file it changed, the next save.
    EXPECT_EQ(with_failing_calls({{SYS_fallocate, EOPNOTSUPP}},
                                 [&] {
                                     std::signal(SIGXFSZ, SIG_IGN);
                                     struct rlimit saved;
                                     getrlimit(RLIMIT_FSIZE, &saved);
                                     struct rlimit small = saved;
                                     small.rlim_cur = 100;
                                     setrlimit(RLIMIT_FSIZE, &small);
                                     int first = save();
                                     setrlimit(RLIMIT_FSIZE, &saved);
                                     return std::vector<int>{first, read_file("other").size() == 100, save()};
                                 }),
              (std::vector<int>{SAVE_EDITS_NOT_KEPT, true, SAVE_DONE}));
    // The whole level written, but the longer old end not cut off, or the
    // file not flushed: each said as it is, the edits kept where they can be.
    level_grid[0][0] = CELL_STAR;
    for (const auto &[call, outcome] : {std::pair<FailingCall, std::vector<int>>{
                                            {SYS_ftruncate, EIO}, {SAVE_EDITS_KEPT, FILE_LEFT_TOO_LONG}},
                                        {{SYS_fsync, EIO}, {SAVE_EDITS_NOT_KEPT, FILE_NOT_FLUSHED}}}) {
        write_file("level", std::string(2000, ' '));
        EXPECT_EQ(with_failing_calls({call},
                                     [&] {
                                         return std::vector<int>{save(OVERWRITE_CHANGED), last.left};
                                     }),
                  outcome);
    }
    EXPECT_EQ(read_file("level.save"), format_grid(level_grid));
}

} // namespace
