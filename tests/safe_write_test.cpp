// Safe writing where the system lacks what it tries first: each fallback
// runs with the call it stands in for made to fail, or under the real
// condition.
#include "level/safe_write.hpp"
#include "test_files.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

const std::string OLD_TEXT(3000, 'o');
const std::string NEW_TEXT(5000, 'n');
// Larger than one piece of the copy, so that the copy loops.
const std::string SOURCE_TEXT(200000, 's');
// What an action answers when it succeeded but wrote the wrong thing.
constexpr int WRONG_CONTENT = 254;

class SafeWrite : public TempFolderTest {
  protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        enter_folder();
    }
};

enum Action { COPY, SAVE, SAVE_IN_PLACE, NEW_FILE_TWICE };

// The files an action starts from, in the current folder.
void prepare(Action action)
{
    write_file("source", SOURCE_TEXT);
    write_file("level", OLD_TEXT);
    if (action == SAVE_IN_PLACE)
        link("level", "other");
    if (action == NEW_FILE_TWICE)
        unlink("level");
}

// Runs the action and checks what it left: the errno value it answered,
// or WRONG_CONTENT.
int run(Action action)
{
    std::string created;
    int error = 0;
    switch (action) {
    case COPY: {
        int fd = open("source", O_RDONLY);
        error = copy_to_new_file("source", ".orig", fd, 0600, &created);
        close(fd);
        return error != 0 || read_file(created) == SOURCE_TEXT ? error : WRONG_CONTENT;
    }
    case SAVE:
    case SAVE_IN_PLACE:
        error = replace_file("level", NEW_TEXT);
        return read_file("level") == (error == 0 ? NEW_TEXT : OLD_TEXT) ? error : WRONG_CONTENT;
    case NEW_FILE_TWICE:
        error = create_new_file("level", ".save", "first", 0600, &created);
        if (error == 0)
            error = create_new_file("level", ".save", "second", 0600, &created);
        return error != 0 || (read_file("level.save") == "first" && read_file("level.save.1") == "second")
                   ? error
                   : WRONG_CONTENT;
    }
    return WRONG_CONTENT;
}

TEST_F(SafeWrite, FallbacksWhereTheSystemLacksACall)
{
    const struct {
        const char *what;
        std::vector<FailingCall> calls;
        Action action;
        int error;
    } rows[] = {
        {"copy without copy_file_range", {{SYS_copy_file_range, ENOSYS}}, COPY, 0},
        {"copy across file systems", {{SYS_copy_file_range, EXDEV}}, COPY, 0},
        {"copy from what the kernel will not copy", {{SYS_copy_file_range, EINVAL}}, COPY, 0},
        {"copy on a file system without it", {{SYS_copy_file_range, EOPNOTSUPP}}, COPY, 0},
        {"copy from a descriptor it will not take", {{SYS_copy_file_range, EBADF}}, COPY, 0},
        {"copy that fails", {{SYS_copy_file_range, EIO}}, COPY, EIO},
        {"room checked without fallocate", {{SYS_fallocate, EOPNOTSUPP}}, SAVE_IN_PLACE, 0},
        {"room checked on an old kernel", {{SYS_fallocate, ENOSYS}}, SAVE_IN_PLACE, 0},
        {"room that cannot be reserved", {{SYS_fallocate, EIO}}, SAVE_IN_PLACE, EIO},
        {"no hard links", {{SYS_link, EPERM}, {SYS_linkat, EPERM}}, NEW_FILE_TWICE, 0},
        {"a failed flush", {{SYS_fsync, EIO}}, SAVE, EIO},
        {"a file that cannot be flushed", {{SYS_fsync, EINVAL}}, SAVE, 0},
        {"a failed write", {{SYS_write, ENOSPC}}, SAVE, ENOSPC},
        {"a failed rename", {{SYS_rename, EXDEV}}, SAVE, EXDEV},
    };
    for (const auto &row : rows) {
        prepare(row.action);
        EXPECT_EQ(with_failing_calls(row.calls, [&] { return run(row.action); }), row.error) << row.what;
        EXPECT_LE(files_in_folder(), 3u) << row.what << ": a temporary file was left behind";
        for (const char *name : {"source", "source.orig", "level", "other", "level.save", "level.save.1"})
            unlink(name);
    }
}

// Once the new level has the file's name, the save is done, even where the
// folder cannot be opened to flush its names.
TEST_F(SafeWrite, AFolderThatCannotBeListedIsNoFailure)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0300), 0);
    for (Action action : {SAVE, NEW_FILE_TWICE}) {
        prepare(action);
        if (action == SAVE) {
            ASSERT_EQ(chown("level", 65534, 65534), 0);
        }
        EXPECT_EQ(as_nobody([&] { return run(action); }), 0) << action;
    }
}

TEST(CheckRoom, FreeBlocksAgainstTheGrowth)
{
    const struct {
        off_t length, old_size;
        fsblkcnt_t blocks, available, free;
        bool privileged;
        int error;
    } rows[] = {
        {4096, 0, 100, 2, 2, false, 0},          // growth and a block more fit exactly
        {4097, 0, 100, 2, 2, false, ENOSPC},     // one byte over
        {8192, 4096, 100, 2, 2, false, 0},       // only the growth counts
        {100, 5000, 100, 0, 0, false, 0},        // shrinking needs no room
        {5000, 5000, 100, 0, 0, false, 0},       // neither does the same size
        {4096, 0, 100, 0, 2, true, 0},           // the superuser's reserve
        {4096, 0, 100, 0, 2, false, ENOSPC},     // is not for others
        {1 << 20, 0, 0, 0, 0, false, 0},         // ramfs counts no blocks
    };
    for (const auto &row : rows) {
        struct statvfs space {};
        space.f_frsize = 4096;
        space.f_blocks = row.blocks;
        space.f_bavail = row.available;
        space.f_bfree = row.free;
        EXPECT_EQ(check_room(row.length, row.old_size, space, row.privileged), row.error)
            << row.length << " from " << row.old_size;
    }
}

} // namespace
