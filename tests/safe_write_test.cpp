// Safe writing where the system fails it: each call it makes is made to
// fail in turn, or the real condition is set up, and what it answers and
// what it leaves on disk are checked.
#include "level/safe_write.hpp"
#include "test_files.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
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
// What a row's child answers, besides an errno value, when the action left
// a descriptor open or the signal mask changed.
constexpr int LEFT_OPEN = 250;
constexpr int MASK_CHANGED = 251;
constexpr int ANOTHER_NAME = 252; // a copy not created under the name expected
// The kernel follows 40 symbolic links, and so does a save.
constexpr int MOST_LINKS = 40;

enum Action {
    COPY,            // "source" copied to a new "source.orig"
    SAVE,            // "level" replaced
    SAVE_IN_PLACE,   // "level", which has a second name "other", replaced
    SAVE_OVER_MORE,  // the same, "level" three times as long as the old text
    SAVE_VIA_LINK,   // "level" replaced through the absolute link "link"
    SAVE_VIA_LINKS,  // "level" replaced through a chain of MOST_LINKS links
    SAVE_VIA_LOOP,   // a chain of links one longer, or one that loops
    SAVE_TO_FIFO,    // "level", a FIFO with a reader, written
    SAVE_NEW,        // "level" created
    NEW_FILE_THRICE, // "level.save", "level.save.1" and "level.save.2" created
    OPEN,            // "source" opened without waiting, and closed
    LAST_NEW_FILES,  // "level.save.32767", the last numbered name, then one more
};

bool replaces_a_level(Action action)
{
    return action != COPY && action != SAVE_NEW && action != NEW_FILE_THRICE && action != SAVE_TO_FIFO &&
           action != OPEN && action != LAST_NEW_FILES;
}

std::string link_name(int number)
{
    return "link" + std::to_string(number);
}

// The reader of the FIFO a row writes to.
int fifo_reader = -1;

// The files an action starts from, in the current folder.
void prepare(Action action)
{
    write_file("source", SOURCE_TEXT);
    if (replaces_a_level(action)) {
        write_file("level", OLD_TEXT);
        chmod("level", 0751);
    }
    if (action == SAVE_OVER_MORE)
        write_file("level", OLD_TEXT + OLD_TEXT + OLD_TEXT);
    if (action == SAVE_IN_PLACE || action == SAVE_OVER_MORE)
        link("level", "other");
    if (action == SAVE_VIA_LINK)
        symlink((std::filesystem::current_path() / "level").c_str(), "link");
    if (action == SAVE_VIA_LINKS || action == SAVE_VIA_LOOP)
        for (int number = 1; number <= MOST_LINKS + 1; number++)
            symlink(number == 1 ? "level" : link_name(number - 1).c_str(), link_name(number).c_str());
    // Every name but the last a copy may take.
    for (int number = 0; action == LAST_NEW_FILES && number < SHRT_MAX; number++)
        close(open(number == 0 ? "level.save" : ("level.save." + std::to_string(number)).c_str(),
                   O_WRONLY | O_CREAT, 0600));
    if (action == SAVE_TO_FIFO) {
        unlink("level");
        mkfifo("level", 0600);
        fifo_reader = open("level", O_RDONLY | O_NONBLOCK);
    }
}

int run(Action action)
{
    switch (action) {
    case COPY: {
        int fd = open("source", O_RDONLY);
        int error = copy_to_new_file("source", ".orig", fd, 0600).error;
        close(fd);
        return error;
    }
    case SAVE:
    case SAVE_IN_PLACE:
    case SAVE_OVER_MORE:
    case SAVE_TO_FIFO:
    case SAVE_NEW:
        return replace_file("level", NEW_TEXT).error;
    case SAVE_VIA_LINK:
        return replace_file("link", NEW_TEXT).error;
    case SAVE_VIA_LINKS:
        return replace_file(link_name(MOST_LINKS), NEW_TEXT).error;
    case SAVE_VIA_LOOP:
        return replace_file(link_name(MOST_LINKS + 1), NEW_TEXT).error;
    case OPEN: {
        // A descriptor that failed is -1, so that no caller closes it twice.
        int fd = STDIN_FILENO;
        int error = open_without_fifo_wait("source", O_RDONLY, &fd).error;
        if (fd != -1)
            close(fd);
        return error == 0 || fd == -1 ? error : LEFT_OPEN;
    }
    case LAST_NEW_FILES: {
        if (create_new_file("level", ".save", "last", 0600).kept != "level.save." + std::to_string(SHRT_MAX))
            return ANOTHER_NAME;
        return create_new_file("level", ".save", "past", 0600).error;
    }
    case NEW_FILE_THRICE: {
        int error = 0;
        for (const char *text : {"first", "second", "3"})
            if (error == 0)
                error = create_new_file("level", ".save", text, 0600).error;
        return error;
    }
    }
    return -1;
}

// Runs the action as a row's child: its answer, unless it left a
// descriptor open or did not give the signal mask back as it was.
int run_checked(Action action, bool closes_work)
{
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGUSR2);
    sigprocmask(SIG_BLOCK, &held, nullptr);
    int open_before = open_descriptors();
    int error = run(action);
    sigset_t now;
    sigprocmask(SIG_BLOCK, nullptr, &now);
    if (sigismember(&now, SIGUSR2) != 1 || sigismember(&now, SIGINT) != 0)
        return MASK_CHANGED;
    return closes_work && open_descriptors() != open_before ? LEFT_OPEN : error;
}

// What an action left: the files of the folder with the first byte and the
// size of their contents (and the level's mode), whether "level" is still
// the file it was, and what the FIFO's reader got.
std::string outcome(Action action, ino_t inode_before)
{
    std::string left;
    for (const char *name : {"level", "other", "source.orig", "level.save", "level.save.1", "level.save.2"}) {
        struct stat info;
        std::string content = action == SAVE_TO_FIFO ? "" : read_file(name);
        if (content.empty() || stat(name, &info) == -1)
            continue;
        std::ostringstream entry;
        entry << name << "=" << content[0] << content.size();
        if (std::string(name) == "level")
            entry << "/" << std::oct << (info.st_mode & 07777);
        left += entry.str() + " ";
    }
    struct stat info;
    if (replaces_a_level(action))
        left += stat("level", &info) == 0 && info.st_ino == inode_before ? "in place" : "replaced";
    if (action == SAVE_TO_FIFO) {
        char buffer[65536];
        ssize_t got = read(fifo_reader, buffer, sizeof buffer);
        left += "fifo got " + std::to_string(got);
        close(fifo_reader);
    }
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
    mode_t mask_before = 0;

    void SetUp() override
    {
        TempFolderTest::SetUp();
        enter_folder();
        mask_before = umask(022);
    }

    void TearDown() override
    {
        umask(mask_before);
        TempFolderTest::TearDown();
    }

    void expect_rows(const std::vector<Row> &rows)
    {
        for (const Row &row : rows) {
            prepare(row.action);
            struct stat info {};
            stat("level", &info);
            bool closes_work = std::none_of(row.calls.begin(), row.calls.end(),
                                            [](const FailingCall &call) { return call.number == SYS_close; });
            EXPECT_EQ(with_failing_calls(row.calls, [&] { return run_checked(row.action, closes_work); }),
                      row.error)
                << row.what;
            EXPECT_EQ(outcome(row.action, info.st_ino), row.left) << row.what;
            for (const auto &entry : std::filesystem::directory_iterator("."))
                std::filesystem::remove(entry.path());
        }
    }
};

// Every entry of the folder is removed after a row, so a temporary file
// left behind would show as a name no row expects: each row checks the
// folder is as it says.
TEST_F(SafeWrite, WhereTheSystemFailsOrLacksACall)
{
    const char *old_kept = "level=o3000/751 in place";
    const char *replaced = "level=n5000/751 replaced";
    const char *in_place = "level=n5000/751 in place";
    const char *copied = "source.orig=s200000 ";
    const char *both_new = "level=n5000/751 other=n5000 in place";
    const char *both_old = "level=o3000/751 other=o3000 in place";
    const FailingCall no_new_file = {SYS_openat, EACCES, 2, O_CREAT};
    const FailingCall nobodys_new_file = {SYS_openat, EPERM, 2, O_CREAT};
    const FailingCall no_fstat = {SYS_newfstatat, EIO, 3, AT_EMPTY_PATH};
    expect_rows({
        {"a sound save", {}, SAVE, 0, replaced},
        {"a new level", {}, SAVE_NEW, 0, "level=n5000/644 "},
        {"copy without copy_file_range", {{SYS_copy_file_range, ENOSYS}}, COPY, 0, copied},
        {"copy across file systems", {{SYS_copy_file_range, EXDEV}}, COPY, 0, copied},
        {"copy from what the kernel will not copy", {{SYS_copy_file_range, EINVAL}}, COPY, 0, copied},
        {"copy on a file system without it", {{SYS_copy_file_range, EOPNOTSUPP}}, COPY, 0, copied},
        {"copy from a descriptor it will not take", {{SYS_copy_file_range, EBADF}}, COPY, 0, copied},
        {"copy that fails", {{SYS_copy_file_range, EIO}}, COPY, EIO, ""},
        {"copy whose read fails", {{SYS_copy_file_range, ENOSYS}, {SYS_read, EIO}}, COPY, EIO, ""},
        {"copy whose write fails", {{SYS_copy_file_range, ENOSYS}, {SYS_write, ENOSPC}}, COPY, ENOSPC, ""},
        {"a second name: in place", {}, SAVE_IN_PLACE, 0, both_new},
        {"room checked without fallocate", {{SYS_fallocate, EOPNOTSUPP}}, SAVE_IN_PLACE, 0, both_new},
        {"room checked on an old kernel", {{SYS_fallocate, ENOSYS}}, SAVE_IN_PLACE, 0, both_new},
        {"room that cannot be reserved", {{SYS_fallocate, EIO}}, SAVE_IN_PLACE, EIO, both_old},
        {"room that cannot be checked",
         {{SYS_fallocate, EOPNOTSUPP}, {SYS_fstatfs, EIO}},
         SAVE_IN_PLACE,
         EIO,
         both_old},
        {"no old end to cut", {{SYS_ftruncate, EIO}}, SAVE_IN_PLACE, 0, both_new},
        {"an old end that cannot be cut",
         {{SYS_ftruncate, EIO}},
         SAVE_OVER_MORE,
         EIO,
         "level=n9000/751 other=n9000 in place"},
        {"a file that cannot be made to wait", {{SYS_fcntl, EIO}}, SAVE_IN_PLACE, EIO, both_old},
        {"an open that cannot be made to wait", {{SYS_fcntl, EIO}}, OPEN, EIO, ""},
        {"a status that cannot be read in place", {no_fstat}, SAVE_IN_PLACE, EIO, both_old},
        {"a FIFO", {}, SAVE_TO_FIFO, 0, "fifo got 5000"},
        {"no hard links",
         {{SYS_link, EPERM}, {SYS_linkat, EPERM}},
         NEW_FILE_THRICE,
         0,
         "level.save=f5 level.save.1=s6 level.save.2=31 "},
        {"a rename that fails without hard links",
         {{SYS_link, EPERM}, {SYS_renameat2, EIO}},
         NEW_FILE_THRICE,
         EIO,
         ""},
        {"a name refused", {{SYS_link, EACCES}}, NEW_FILE_THRICE, EACCES, ""},
        {"a folder gone", {{SYS_link, ENOENT}}, NEW_FILE_THRICE, ENOENT, ""},
        {"a name too long", {{SYS_link, ENAMETOOLONG}}, NEW_FILE_THRICE, ENAMETOOLONG, ""},
        {"the last numbered name, and none after it", {}, LAST_NEW_FILES, EEXIST, ""},
        {"a copy that cannot take its mode", {{SYS_fchmod, EPERM}}, NEW_FILE_THRICE, EPERM, ""},
        {"a copy with nowhere to go", {no_new_file}, NEW_FILE_THRICE, EACCES, ""},
        {"a failed flush", {{SYS_fsync, EIO}}, SAVE, EIO, old_kept},
        {"a failed close", {{SYS_close, EIO}}, SAVE, EIO, old_kept},
        {"a failed write", {{SYS_write, ENOSPC}}, SAVE, ENOSPC, old_kept},
        {"a failed rename", {{SYS_rename, EXDEV}}, SAVE, EXDEV, old_kept},
        {"a file that cannot take the mode", {{SYS_fchmod, EPERM}}, SAVE, EPERM, old_kept},
        {"a file of another user", {{SYS_fchown, EPERM}}, SAVE, 0, in_place},
        {"an owner that cannot be given", {{SYS_fchown, EIO}}, SAVE, EIO, old_kept},
        {"a status that cannot be read", {{SYS_newfstatat, EIO}}, SAVE, EIO, old_kept},
        {"a file the user may not write", {{SYS_faccessat2, EACCES}}, SAVE, EACCES, old_kept},
        {"a folder that takes no new file", {no_new_file}, SAVE, 0, in_place},
        {"a folder that takes no new file of anybody's", {nobodys_new_file}, SAVE, 0, in_place},
        {"a temporary file that cannot be made", {{SYS_openat, EIO, 2, O_CREAT}}, SAVE, EIO, old_kept},
        {"a new level with nowhere to go", {no_new_file}, SAVE_NEW, EACCES, ""},
        {"a link that cannot be read", {{SYS_readlink, EIO}}, SAVE_VIA_LINK, EIO, old_kept},
        {"through an absolute link", {}, SAVE_VIA_LINK, 0, replaced},
        {"through 40 relative links", {}, SAVE_VIA_LINKS, 0, replaced},
        {"through 41 links", {}, SAVE_VIA_LOOP, ELOOP, old_kept},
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
    for (Action action : {SAVE, NEW_FILE_THRICE}) {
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
            _exit(replace_file("fifo", big).error);
        }
        // Once the writer waits on the full pipe, the signal comes.
        const std::string waits_in = "/proc/" + std::to_string(child) + "/wchan";
        for (int tries = 0; tries < 500 && read_file(waits_in).find("pipe_write") == std::string::npos;
             tries++)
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
    std::string kan;
    for (int count = 0; count < 85; count++)
        kan += "\xE9\x96\xA2";
    const struct {
        std::string path, folder, name, copy;
    } rows[] = {
        {"level", ".", "level", "level.save"},
        {"/level", "/", "level", "/level.save"},
        {"a/b/level", "a/b", "level", "a/b/level.save"},
        {"no-such-folder/" + std::string(252, 'n'), "no-such-folder", std::string(252, 'n'),
         "no-such-folder/" + std::string(250, 'n') + ".save"},
        // Cut by characters: of 85 three-byte characters, 83 are kept.
        {kan.substr(0, 255), ".", kan.substr(0, 255), kan.substr(0, 249) + ".save"},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(folder_of(row.path), row.folder) << row.path;
        EXPECT_EQ(name_of(row.path), row.name) << row.path;
        EXPECT_EQ(copy_name(row.path, ".save"), row.copy) << row.path;
    }
    for (auto [mask, mode] : {std::pair<mode_t, mode_t>{0, 0666}, {022, 0644}, {077, 0600}}) {
        mode_t before = umask(mask);
        EXPECT_EQ(permissions_for_new_file(), mode) << mask;
        EXPECT_EQ(umask(before), mask) << "the umask is left as it was";
    }
}

TEST(CheckRoom, FreeBlocksAgainstTheGrowth)
{
    const struct {
        off_t length, old_size;
        fsblkcnt_t blocks, available, free;
        uid_t writer;
        int error;
    } rows[] = {
        {4096, 0, 100, 2, 2, 1000, 0},      // growth and a block more fit exactly
        {4097, 0, 100, 2, 2, 1000, ENOSPC}, // one byte over
        {8192, 4096, 100, 2, 2, 1000, 0},   // only the growth counts
        {100, 5000, 100, 0, 0, 1000, 0},    // shrinking needs no room
        {5000, 5000, 100, 0, 0, 1000, 0},   // neither does the same size
        {4096, 0, 100, 0, 2, 0, 0},         // the superuser's reserve
        {4096, 0, 100, 0, 2, 1000, ENOSPC}, // is not for others
        {1 << 20, 0, 0, 0, 0, 1000, 0},     // ramfs counts no blocks
    };
    for (const auto &row : rows) {
        struct statvfs space {};
        space.f_frsize = 4096;
        space.f_blocks = row.blocks;
        space.f_bavail = row.available;
        space.f_bfree = row.free;
        EXPECT_EQ(check_room(row.length, row.old_size, space, row.writer), row.error)
            << row.length << " from " << row.old_size;
    }
}

} // namespace
