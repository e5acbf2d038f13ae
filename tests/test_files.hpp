// What the tests share for files: a temporary folder per test, reading and
// writing whole files, and level texts built independently of the writer.
#ifndef QUORVELLA_TESTS_TEST_FILES_HPP
#define QUORVELLA_TESTS_TEST_FILES_HPP

#include "level/cell_codes.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

std::string read_file(const std::string &path);

// A new folder of its own in the temporary folder (TMPDIR, or /tmp); "" if
// none could be made.
std::string make_temp_folder(const std::string &prefix);
void write_file(const std::string &path, const std::string &content);

// A descriptor to read the text from, as from a file; the caller closes it.
int descriptor_of(const std::string &text);

// n numbers separated by single spaces, every one of them the given text.
std::string repeated(const std::string &item, int n);
// A level file of empty cells with the given codes from (0, 0) onwards.
std::string level_text(const std::vector<int> &first_cells);
// The default level as its file holds it: a border of walls and five pieces,
// as the fuzzing corpus keeps it.
std::string default_level_text();
// The text before its given line (the first is line 1), and the text with
// that line, without its line end, in place of the given one.
std::string lines_before(const std::string &text, int line);
std::string with_line(const std::string &text, int line, const std::string &replacement);
// A picture as the editor's screen shows it, written as text: each line of
// the text a screen line, so that R"(... starts with the blank line 0.
using Picture = std::vector<std::string>;
Picture lines_of(const std::string &text);
// The level file of the level a picture, written as text, shows as the
// screen does: grid row R on the picture's line R + 1, column C at its
// column C + 1, each cell a code's letter, as --print writes it. An 'X' is
// the cursor, over the cell given.
std::string level_of(const std::string &picture_text, char under_cursor = ' ');

// Names that every output naming a file must name as they are: characters
// in UTF-8 of several scripts (with bytes from 0x80 to 0x9F, no control
// there), bytes that are no UTF-8, control characters, and what readers of
// the outputs take for their own syntax.
struct HostileName {
    std::string name;           // the file's bytes
    std::string printed;        // for a terminal or a log: findings, notices, "File saved as", SVG titles
    std::string github;         // its annotation's file property; "": the annotation names no file
    std::string on_screen = {}; // in a notice, where the C library cannot measure it; "": as printed
};
extern const std::vector<HostileName> HOSTILE_NAMES;

// Runs the function in a child process as the user nobody, who is also in
// the group "users" (gid 100); returns what it returns, or 255 when the
// user could not be changed.
int as_nobody(const std::function<int()> &function);
// The same for a function with several answers; none where the user could
// not be changed.
std::vector<int> as_nobody(const std::function<std::vector<int>()> &function);

// Writes a file owned by the user nobody; false where the test is not root
// and cannot give a file away.
bool write_file_of_nobody(const std::string &path, const std::string &content);

// How many descriptors the process has open.
int open_descriptors();

// A system call that is to fail, and the errno value it fails with.
struct FailingCall {
    long number; // SYS_...
    int error;
    // Only where the argument of this index has any of these bits set
    // (O_CREAT, say); every time where the index is -1.
    int argument = -1;
    unsigned bits = 0;
};

// Runs the function in a child process in which the calls given fail at
// once, as on a system or file system without them; returns what the
// function returns, or 255 when the calls could not be made to fail.
int with_failing_calls(const std::vector<FailingCall> &calls, const std::function<int()> &function);
std::vector<int> with_failing_calls(const std::vector<FailingCall> &calls,
                                    const std::function<std::vector<int>()> &function);

// Each test gets a new folder of its own, removed after it; a test that
// enters it works there, and leaves it again at its end.
class TempFolderTest : public ::testing::Test {
  protected:
    std::string folder;
    int folder_before = -1;

    void SetUp() override;
    void TearDown() override;
    void enter_folder();
    std::string path(const std::string &name) const { return folder + "/" + name; }
    std::size_t files_in_folder() const;
};

#endif
