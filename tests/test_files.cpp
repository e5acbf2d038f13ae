/*
 * Helpers for the tests: they read and write files and memory-backed descriptors, and build level
 * text from numbers or from screen pictures. Some tests need a process with lowered rights or with
 * chosen system calls failing. For these, answers_in_child forks, prepares the child, runs the
 * given function there, and returns its integers through an anonymous shared mapping. The
 * TempFolderTest fixture makes a fresh temporary folder for each test and removes it afterwards.
 * enter_folder saves the working directory first, so TearDown can return to it before the removal.
 */
#include "test_files.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <cstddef>

#include <algorithm>

#include <fcntl.h>
#include <grp.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void write_file(const std::string &path, const std::string &content)
{
    // The temporary stream is flushed and closed at the end of the statement.
    std::ofstream(path, std::ios::binary) << content;
}

int descriptor_of(const std::string &text)
{
    // Rewound after writing, so a reader starts at the first byte; the test aborts if any step
    // fails.
    int fd = memfd_create("text", MFD_CLOEXEC);
    if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
        lseek(fd, 0, SEEK_SET) != 0)
        std::abort();
    return fd;
}

// Each item is followed by a space, the last included: ("a", 3) gives "a a a ".
std::string repeated(const std::string &item, int n)
{
    std::string text;
    for (int i = 0; i < n; i++)
        text += item + " ";
    return text;
}

// Writes 29 × 28 = 812 numbers, padding missing cells with 0, with a newline after every 28th
// number and a final "1". For example, {5} gives "5 0 0 ..." on the first row.
std::string level_text(const std::vector<int> &first_cells)
{
    std::string text;
    for (int i = 0; i < 29 * 28; i++) {
        text += std::to_string(i < static_cast<int>(first_cells.size()) ? first_cells[i] : 0) + " ";
        if (i % 28 == 27)
            text += "\n";
    }
    return text + "1";
}

std::string default_level_text()
{
    return read_file(QUORVELLA_CORPUS "/default-level");
}

std::string lines_before(const std::string &text, int line)
{
    std::size_t start = 0;
    for (int before = 1; before < line; before++)
        start = text.find('\n', start) + 1;
    return text.substr(0, start);
}

std::string with_line(const std::string &text, int line, const std::string &replacement)
{
    return lines_before(text, line) + replacement + text.substr(lines_before(text, line + 1).size() - 1);
}

Picture lines_of(const std::string &text)
{
    Picture lines;
    std::istringstream in(text);
    // A final newline adds no empty last line.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string level_of(const std::string &picture_text, char under_cursor)
{
    const Picture picture = lines_of(picture_text);
    std::vector<int> cells;
    // Counting from 1 skips the picture's first row and column, matching the one-cell offset of
    // EditorTerminal::cell. Cells past a short row read as spaces.
    for (std::size_t row = 1; row <= 29; row++)
        for (std::size_t col = 1; col <= 28; col++) {
            char shown = row < picture.size() && col < picture[row].size() ? picture[row][col] : ' ';
            const char letter = shown == 'X' ? under_cursor : shown;
            const CellCode *code = std::find_if(std::begin(CELL_CODES), std::end(CELL_CODES),
                                                [&](const CellCode &each) { return each.letter == letter; });
            // A letter with no cell code stops the test at once.
            if (code == std::end(CELL_CODES))
                std::abort();
            cells.push_back(code->code);
        }
    return level_text(cells);
}

const std::vector<HostileName> HOSTILE_NAMES = {
    {"\u00c9cole.lvl", "\u00c9cole.lvl", "\u00c9cole.lvl"},
    {"\u0401\u0436.lvl", "\u0401\u0436.lvl", "\u0401\u0436.lvl"},
    {"\u95a2\u5361.lvl", "\u95a2\u5361.lvl", "\u95a2\u5361.lvl"},
    {"\U0001fa77.lvl", "\U0001fa77.lvl", "\U0001fa77.lvl", "\\U0001fa77.lvl"},
    {"a\u2028b.lvl", "a\u2028b.lvl", "a\u2028b.lvl", "a\\u2028b.lvl"},
    {"lat\xe9\x9b\xff.lvl", "lat\\xe9\\x9b\\xff.lvl", ""},
    {"esc\x1b[31m\x7f\xc2\x85.lvl", "esc\\x1b[31m\\x7f\\xc2\\x85.lvl", ""},
    {"tab\tlf\ncr\r\\.lvl", "tab\\tlf\\ncr\\r\\\\.lvl", "tab\tlf%0Acr%0D\\.lvl"},
    {"100%&<\"'>.lvl", "100%&<\"'>.lvl", "100%25&<\"'>.lvl"},
    {"a:b,c.lvl", "a:b,c.lvl", "a%3Ab%2Cc.lvl"},
    {"-dash.lvl", "-dash.lvl", "-dash.lvl"},
    {"::warning::x.lvl", "::warning::x.lvl", "%3A%3Awarning%3A%3Ax.lvl"},
};

// Runs the function in a child process once prepare has made it ready;
// its answers come back through memory the two share, since the calls the
// child makes may be made to fail; none where prepare failed.
static std::vector<int> answers_in_child(const std::function<bool()> &prepare,
                                         const std::function<std::vector<int>()> &function)
{
    constexpr std::size_t MOST_ANSWERS = 64;
    // The first int holds the count and up to 64 answers follow. The anonymous mapping starts
    // zeroed, so a child that dies before writing gives no answers.
    void *shared = mmap(nullptr, (MOST_ANSWERS + 1) * sizeof(int), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED)
        std::abort();
    auto *given = static_cast<int *>(shared);
    pid_t child = fork();
    if (child == 0) {
        std::vector<int> answers = prepare() ? function() : std::vector<int>{};
        answers.resize(std::min(answers.size(), MOST_ANSWERS));
        std::copy(answers.begin(), answers.end(), given + 1);
        given[0] = static_cast<int>(answers.size());
        _exit(0);
    }
    // The count is read only after the child has ended, so all of its writes are there.
    waitpid(child, nullptr, 0);
    std::vector<int> answers(given + 1, given + 1 + given[0]);
    munmap(shared, (MOST_ANSWERS + 1) * sizeof(int));
    return answers;
}

static int first_answer(const std::vector<int> &answers)
{
    // 255 stands for no answer, when preparing failed or the child wrote nothing.
    return answers.empty() ? 255 : answers[0];
}

static bool become_nobody()
{
    gid_t groups[] = {100};
    // The order matters: once the user ID is changed, the process can no longer change its groups
    // or group ID.
    return setgroups(1, groups) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
}

bool write_file_of_nobody(const std::string &path, const std::string &content)
{
    // Only a root process can give the file away with chown.
    if (geteuid() != 0)
        return false;
    write_file(path, content);
    return chown(path.c_str(), 65534, 65534) == 0;
}

std::vector<int> as_nobody(const std::function<std::vector<int>()> &function)
{
    return answers_in_child(become_nobody, function);
}

int as_nobody(const std::function<int()> &function)
{
    return first_answer(answers_in_child(become_nobody, [&] { return std::vector<int>{function()}; }));
}

// poll marks a descriptor that is not open, and no test makes poll fail.
int open_descriptors()
{
    // Events of 0 ask for nothing, so only POLLNVAL comes back, for descriptors 0 to 1023 that are
    // not open.
    std::vector<pollfd> all(1024);
    for (std::size_t fd = 0; fd < all.size(); fd++)
        all[fd] = pollfd{static_cast<int>(fd), 0, 0};
    poll(all.data(), all.size(), 0);
    return static_cast<int>(std::count_if(
        all.begin(), all.end(), [](const pollfd &entry) { return (entry.revents & POLLNVAL) == 0; }));
}

// A seccomp filter: each call named returns its errno, every other call
// goes through.
static bool make_calls_fail(const std::vector<FailingCall> &calls)
{
    std::vector<sock_filter> filter;
    // Per call, the filter loads the call number and jumps past the call's own steps when it
    // differs. That is 1 step, or 3 when an argument is tested. The argument test sends a call
    // with none of the bits set on to the next call's check.
    for (const FailingCall &call : calls) {
        bool by_argument = call.argument >= 0;
        filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
        const __u8 to_next_call = by_argument ? 3 : 1;
        filter.push_back(
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<__u32>(call.number), 0, to_next_call));
        if (by_argument) {
            // The low half of the argument, on this little-endian machine.
            const auto argument = static_cast<__u32>(offsetof(seccomp_data, args) +
                                                     sizeof(__u64) * static_cast<std::size_t>(call.argument));
            filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, argument));
            filter.push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, call.bits, 0, 1));
        }
        filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | static_cast<__u32>(call.error)));
    }
    // Any call no entry matched falls through to here and is allowed.
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    sock_fprog program = {static_cast<unsigned short>(filter.size()), filter.data()};
    // Without no-new-privileges, an unprivileged process may not install a seccomp filter.
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

std::vector<int> with_failing_calls(const std::vector<FailingCall> &calls,
                                    const std::function<std::vector<int>()> &function)
{
    return answers_in_child([&] { return make_calls_fail(calls); }, function);
}

int with_failing_calls(const std::vector<FailingCall> &calls, const std::function<int()> &function)
{
    return first_answer(with_failing_calls(calls, [&] { return std::vector<int>{function()}; }));
}

std::string make_temp_folder(const std::string &prefix)
{
    // mkdtemp replaces the six X's in place; an empty name means it failed, and SetUp asserts on
    // that.
    std::string name = (fs::temp_directory_path() / (prefix + ".XXXXXX")).string();
    return mkdtemp(&name[0]) != nullptr ? name : "";
}

void TempFolderTest::SetUp()
{
    folder = make_temp_folder("quorvella-test");
    ASSERT_NE(folder, "");
}

void TempFolderTest::enter_folder()
{
    folder_before = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(chdir(folder.c_str()), 0);
}

void TempFolderTest::TearDown()
{
    // folder_before is only restored and closed when enter_folder opened it.
    if (folder_before >= 0) {
        EXPECT_EQ(fchdir(folder_before), 0);
        close(folder_before);
    }
    // Removes the folder with everything the test left inside it.
    fs::remove_all(folder);
}

std::size_t TempFolderTest::files_in_folder() const
{
    // Counts entries directly in the folder, not in subfolders; the directory iterator skips "."
    // and "..".
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}
