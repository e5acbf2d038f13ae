// Safe writing where the system fails it: each call it makes is made to
// fail in turn, or the real condition is set up, and what it answers and
// what it leaves on disk are checked.
#include "level/safe_write.hpp"
#include "test_files.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::string OLD_TEXT(3000, 'o');
const std::string NEW_TEXT(5000, 'n');
// Larger than one piece of the copy, so that the copy loops.
const std::string SOURCE_TEXT(200000, 's');


enum Action {
    COPY,           // "source" copied to a new "source.orig"
    SAVE,           // "level" replaced
    SAVE_IN_PLACE,  // "level", which has a second name "other", replaced
    SAVE_FOREIGN,   // "level", owned by another user, replaced
    SAVE_VIA_LINK,  // "level" replaced through the link "link"
    SAVE_NEW,       // "level" created
    NEW_FILE_TWICE, // "level.save" and "level.save.1" created
};

bool replaces_a_level(Action action)
{
    return action != COPY && action != SAVE_NEW && action != NEW_FILE_TWICE;
}

// The files an action starts from, in the current folder.
void prepare(Action action)
{
    write_file("source", SOURCE_TEXT);
    if (replaces_a_level(action))
        write_file("level", OLD_TEXT);
    if (action == SAVE_IN_PLACE)
        link("level", "other");
    if (action == SAVE_FOREIGN)
        chown("level", 65534, 65534);
    if (action == SAVE_VIA_LINK)
        symlink((std::filesystem::current_path() / "level").c_str(), "link");
}

int run(Action action)
{
    std::string created;
    switch (action) {
    case COPY: {
        int fd = open("source", O_RDONLY);
        return copy_to_new_file("source", ".orig", fd, 0600, &created);
    }
    case SAVE:
    case SAVE_IN_PLACE:
    case SAVE_FOREIGN:
    case SAVE_NEW:
        return replace_file("level", NEW_TEXT);
    case SAVE_VIA_LINK:
        return replace_file("link", NEW_TEXT);
    case NEW_FILE_TWICE: {
        int error = create_new_file("level", ".save", "first", 0600, &created);
        return error != 0 ? error : create_new_file("level", ".save", "second", 0600, &created);
    }
    }
    return -1;
}

// What an action left: the files of the folder with their contents, and
// whether "level" is still the file it was.
std::string outcome(Action action, ino_t inode_before)
{
    std::string left;
    for (const char *name : {"level", "other", "source.orig", "level.save", "level.save.1"}) {
        std::string content = read_file(name);
        if (!content.empty())
            left += std::string(name) + "=" + content.substr(0, 1) + std::to_string(content.size()) + " ";
    }
    struct stat info;
    bool same_file = stat("level", &info) == 0 && info.st_ino == inode_before;
    if (replaces_a_level(action))
        left += same_file ? "in place" : "replaced";
    return left;
}

struct Row {
    const char *what;
    std::vector<FailingCall> calls;
    Action action;
    int error;
    const char *left; // as outcome() says it
};

class SafeWrite : public TempFolderTest {
  protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        enter_folder();
    }

    void expect_rows(const std::vector<Row> &rows)
    {
        for (const Row &row : rows) {
            prepare(row.action);
            struct stat info {};
            stat("level", &info);
            EXPECT_EQ(with_failing_calls(row.calls, [&] { return run(row.action); }), row.error) << row.what;
            EXPECT_EQ(outcome(row.action, info.st_ino), row.left) << row.what;
            for (const char *name :
                 {"source", "source.orig", "level", "other", "link", "level.save", "level.save.1"})
                unlink(name);
            EXPECT_EQ(files_in_folder(), 0u) << row.what << ": a temporary file was left behind";
        }
    }
};

TEST_F(SafeWrite, WhereTheSystemFailsOrLacksACall)
{
    const char *OLD_KEPT = "level=o3000 in place";
    const char *REPLACED = "level=n5000 replaced";
    const char *COPIED = "source.orig=s200000 ";
    expect_rows({
        {"a sound save", {}, SAVE, 0, REPLACED},
        {"a new level", {}, SAVE_NEW, 0, "level=n5000 "},
        {"copy without copy_file_range", {{SYS_copy_file_range, ENOSYS}}, COPY, 0, COPIED},
        {"copy across file systems", {{SYS_copy_file_range, EXDEV}}, COPY, 0, COPIED},
        {"copy from what the kernel will not copy", {{SYS_copy_file_range, EINVAL}}, COPY, 0, COPIED},
        {"copy on a file system without it", {{SYS_copy_file_range, EOPNOTSUPP}}, COPY, 0, COPIED},
        {"copy from a descriptor it will not take", {{SYS_copy_file_range, EBADF}}, COPY, 0, COPIED},
        {"copy that fails", {{SYS_copy_file_range, EIO}}, COPY, EIO, ""},
        {"copy whose read fails", {{SYS_copy_file_range, ENOSYS}, {SYS_read, EIO}}, COPY, EIO, ""},
        {"copy whose write fails", {{SYS_copy_file_range, ENOSYS}, {SYS_write, ENOSPC}}, COPY, ENOSPC, ""},
        {"room checked without fallocate", {{SYS_fallocate, EOPNOTSUPP}}, SAVE_IN_PLACE, 0,
         "level=n5000 other=n5000 in place"},
        {"room checked on an old kernel", {{SYS_fallocate, ENOSYS}}, SAVE_IN_PLACE, 0,
         "level=n5000 other=n5000 in place"},
        {"room that cannot be reserved", {{SYS_fallocate, EIO}}, SAVE_IN_PLACE, EIO,
         "level=o3000 other=o3000 in place"},
        {"room that cannot be checked", {{SYS_fallocate, EOPNOTSUPP}, {SYS_fstatfs, EIO}}, SAVE_IN_PLACE, EIO,
         "level=o3000 other=o3000 in place"},
        {"an old end that cannot be cut", {{SYS_ftruncate, EIO}}, SAVE_IN_PLACE, EIO,
         "level=n5000 other=n5000 in place"},
        {"a file that cannot be opened to write", {{SYS_fcntl, EBADF}}, SAVE_IN_PLACE, EBADF,
         "level=o3000 other=o3000 in place"},
        {"no hard links", {{SYS_link, EPERM}, {SYS_linkat, EPERM}}, NEW_FILE_TWICE, 0,
         "level.save=f5 level.save.1=s6 "},
        {"a rename that fails without hard links", {{SYS_link, EPERM}, {SYS_renameat2, EIO}}, NEW_FILE_TWICE,
         EIO, ""},
        {"a name refused", {{SYS_link, EACCES}}, NEW_FILE_TWICE, EACCES, ""},
        {"a folder gone", {{SYS_link, ENOENT}}, NEW_FILE_TWICE, ENOENT, ""},
        {"a name too long", {{SYS_link, ENAMETOOLONG}}, NEW_FILE_TWICE, ENAMETOOLONG, ""},
        {"a copy that cannot take its mode", {{SYS_fchmod, EPERM}}, NEW_FILE_TWICE, EPERM, ""},
        {"a failed flush", {{SYS_fsync, EIO}}, SAVE, EIO, OLD_KEPT},
        {"a file that cannot be flushed", {{SYS_fsync, EINVAL}}, SAVE, 0, REPLACED},
        {"a failed close", {{SYS_close, EIO}}, SAVE, EIO, OLD_KEPT},
        {"a failed write", {{SYS_write, ENOSPC}}, SAVE, ENOSPC, OLD_KEPT},
        {"a failed rename", {{SYS_rename, EXDEV}}, SAVE, EXDEV, OLD_KEPT},
        {"a file that cannot take the mode", {{SYS_fchmod, EPERM}}, SAVE, EPERM, OLD_KEPT},
        {"a status that cannot be read", {{SYS_newfstatat, EIO}}, SAVE, EIO, OLD_KEPT},
        {"a file the user may not write", {{SYS_faccessat2, EACCES}}, SAVE, EACCES, OLD_KEPT},
        {"a folder that takes no new file", {{SYS_openat, EACCES}}, SAVE, EACCES, OLD_KEPT},
        {"a new file that cannot be made", {{SYS_openat, EACCES}}, SAVE_NEW, EACCES, ""},
        {"a link that cannot be read", {{SYS_readlink, EIO}}, SAVE_VIA_LINK, EIO, OLD_KEPT},
        {"through an absolute link", {}, SAVE_VIA_LINK, 0, REPLACED},
    });
    if (geteuid() == 0)
        expect_rows({
            {"a file of another user", {}, SAVE_FOREIGN, 0, REPLACED},
            {"a file of another user, not root", {{SYS_fchown, EPERM}}, SAVE_FOREIGN, 0, "level=n5000 in place"},
            {"an owner that cannot be given", {{SYS_fchown, EIO}}, SAVE_FOREIGN, EIO, OLD_KEPT},
        });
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
    EXPECT_EQ(read_file("level"), NEW_TEXT);
    EXPECT_EQ(read_file("level.save.1"), "second");
}

// An interrupt, a hangup or a termination that comes while a file is being
// written ends the program only once the whole file is written.
TEST_F(SafeWrite, SignalsWaitUntilTheWriteIsDone)
{
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    const std::string big(200000, 'b');
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        int reader = open("fifo", O_RDONLY | O_NONBLOCK);
        pid_t child = fork();
        if (child == 0) {
            // A shell starts background jobs with some of these ignored.
            std::signal(signal, SIG_DFL);
            _exit(replace_file("fifo", big));
        }
        // Once the writer waits on the full pipe, the signal comes.
        const std::string waits_in = "/proc/" + std::to_string(child) + "/wchan";
        for (int tries = 0; tries < 500 && read_file(waits_in).find("pipe_write") == std::string::npos; tries++)
            usleep(10000);
        kill(child, signal);
        usleep(50000);
        fcntl(reader, F_SETFL, 0);
        std::string got;
        char buffer[65536];
        for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;)
            got.append(buffer, static_cast<std::size_t>(n));
        close(reader);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_EQ(got.size(), big.size()) << signal;
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal << ": came after the write";
    }
}

TEST(FileNames, FoldersNamesAndCopyNames)
{
    const struct {
        std::string path, folder, name, copy;
    } rows[] = {
        {"level", ".", "level", "level.save"},
        {"/level", "/", "level", "/level.save"},
        {"a/b/level", "a/b", "level", "a/b/level.save"},
        {"no-such-folder/" + std::string(252, 'n'), "no-such-folder", std::string(252, 'n'),
         "no-such-folder/" + std::string(250, 'n') + ".save"},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(folder_of(row.path), row.folder) << row.path;
        EXPECT_EQ(name_of(row.path), row.name) << row.path;
        EXPECT_EQ(copy_name(row.path, ".save"), row.copy) << row.path;
    }
    for (mode_t mask : {0, 022, 077}) {
        mode_t before = umask(mask);
        EXPECT_EQ(permissions_for_new_file(), 0666 & ~mask) << mask;
        EXPECT_EQ(umask(before), mask) << "the umask is left as it was";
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
        {4096, 0, 100, 2, 2, false, 0},      // growth and a block more fit exactly
        {4097, 0, 100, 2, 2, false, ENOSPC}, // one byte over
        {8192, 4096, 100, 2, 2, false, 0},   // only the growth counts
        {100, 5000, 100, 0, 0, false, 0},    // shrinking needs no room
        {5000, 5000, 100, 0, 0, false, 0},   // neither does the same size
        {4096, 0, 100, 0, 2, true, 0},       // the superuser's reserve
        {4096, 0, 100, 0, 2, false, ENOSPC}, // is not for others
        {1 << 20, 0, 0, 0, 0, false, 0},     // ramfs counts no blocks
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
