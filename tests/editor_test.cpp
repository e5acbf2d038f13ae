// The editor as a person sees it: started in a real pseudo-terminal, its
// screen read back cell by cell.
#include "terminal.hpp"
#include "test_files.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const Look WALL{' ', colour::WHITE, colour::WHITE, false};
const Look STAR{'*', colour::BLUE, colour::BLACK, true};
const Look BLOCK{' ', colour::WHITE, colour::CYAN, false};
const Look PIECE_5{'&', colour::RED, colour::BLACK, false};
const Look PIECE_6{'&', colour::CYAN, colour::BLACK, false};
const Look PIECE_7{'&', colour::MAGENTA, colour::BLACK, false};
const Look PIECE_8{'&', colour::YELLOW, colour::BLACK, false};
const Look PIECE_9{'C', colour::YELLOW, colour::BLACK, false};
const Look CURSOR{'X', colour::BLUE, colour::YELLOW, false};

// The keys of a screen picture in colour, as --print's letters; dots and
// empty cells are plain.
const std::vector<LookKey> COLOUR_KEYS = {{'#', WALL},    {'*', STAR},    {'=', BLOCK},
                                          {'5', PIECE_5}, {'6', PIECE_6}, {'7', PIECE_7},
                                          {'8', PIECE_8}, {'C', PIECE_9}, {'X', CURSOR}};

const std::string SIZE_REFUSAL = "\nSorry.\n"
                                 "To edit levels for Quorvella, your console window\n"
                                 "must be at least 32x29 Please resize your window/resolution\n"
                                 "and re-run the program.\n\n";

const std::string DEFAULT_SCREEN = R"(
 ############################
 #                          #
 # 5 6 7 8                  #
 #                          #
 #                          #
 #                          #
 #                          #
 #                          #
 #                          #
 #                          #
 #                          #
 #                          #
 #                          #
 #            X             #
 #                          #
 #                          #
 #                          #
 #                          #
 #                          #
 #                  C       #
 #                          #
 #                          #
 #                          #
 #                          #
 #                          #
 #                          #
 #                          #
 #                          #
 ############################
 0)     1) #     2) .   3) *
 4) =   5-8) 5   9) C   F/C/Q)";

// A screen of mostly blank lines: the lines given, the legend unless
// given, and blanks.
Picture screen(const std::map<int, std::string> &lines)
{
    Picture shown(32);
    shown[30] = " 0)     1) #     2) .   3) *";
    shown[31] = " 4) =   5-8) 5   9) C   F/C/Q";
    for (const auto &[line, text] : lines)
        shown[static_cast<std::size_t>(line)] = text;
    return shown;
}

// A screen line without the blanks at its end.
std::string line_of(const EditorTerminal &term, int line)
{
    std::string text = term.text(line);
    return text.erase(text.find_last_not_of(' ') + 1);
}

bool ends_with(const std::string &text, const std::string &end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Whether the editor sent any colour: an SGR parameter from 30 to 49.
bool sends_colour(const std::string &output)
{
    for (std::size_t at = output.find("\x1b["); at != std::string::npos; at = output.find("\x1b[", at + 1)) {
        std::size_t end = output.find_first_not_of("0123456789;", at + 2);
        std::istringstream parameters(output.substr(at + 2, end - at - 2));
        std::string parameter;
        while (end != std::string::npos && output[end] == 'm' && std::getline(parameters, parameter, ';'))
            if (parameter.size() == 2 && (parameter[0] == '3' || parameter[0] == '4'))
                return true;
    }
    return false;
}

// What the output prints, without its escape sequences.
std::string printed_characters(const std::string &output)
{
    std::string printed;
    for (std::size_t at = 0; at < output.size(); at++) {
        if (output[at] != '\x1b')
            printed += output[at];
        else if (at + 1 < output.size() && output[at + 1] == '[')
            at = output.find_first_not_of("0123456789;?[", at + 1);
        else
            at++;
    }
    return printed;
}

// Each test runs in a folder of its own, which the editor sees as its
// working folder.
class Editor : public TempFolderTest {
  protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        enter_folder();
    }
};

// ---- The picture ----------------------------------------------------------

// The whole screen: the border, the pieces and the cursor; the legend with
// its swatches; screen line 0, column 0 and all below the legend blank;
// line 29 showing the grid's last row, not the legend's first line. Keys
// that no binding names change nothing on it: neither an empty cell nor a
// star, so that a binding to any code would show.
TEST_F(Editor, DefaultLevelPictureAndUnboundKeys)
{
    EditorTerminal term({"missing-level"});
    EXPECT_TRUE(term.wait_for_picture(lines_of(DEFAULT_SCREEN), COLOUR_KEYS));
    for (const char *cell_then : {"3", "d"}) {
        term.type("xZ!\r");
        term.press(VTERM_KEY_ESCAPE);
        term.press(static_cast<VTermKey>(VTERM_KEY_FUNCTION(1)));
        term.press(VTERM_KEY_HOME);
        term.type(cell_then);
    }
    Picture shown = lines_of(DEFAULT_SCREEN);
    shown[14] = " #            *X            #";
    EXPECT_TRUE(term.wait_for_picture(shown, COLOUR_KEYS, 8000));
}

// Without colour (a monochrome TERM, or NO_COLOR set and not empty) every
// code and the cursor look different by glyph and attribute alone, the
// swatches look like the grid, and no colour is sent. An empty NO_COLOR
// changes nothing: every code in its colours.
TEST_F(Editor, EveryCodeDistinctWithoutColour)
{
    write_file("level", level_text({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    const std::vector<LookKey> plain_keys = {{'#', {' ', colour::WHITE, colour::BLACK, false, true}},
                                             {'*', {'*', colour::WHITE, colour::BLACK, true}},
                                             {'=', {U'\u2592', colour::WHITE, colour::BLACK, false}},
                                             {'5', {'5', colour::WHITE, colour::BLACK, true}},
                                             {'6', {'6', colour::WHITE, colour::BLACK, true}},
                                             {'7', {'7', colour::WHITE, colour::BLACK, true}},
                                             {'8', {'8', colour::WHITE, colour::BLACK, true}},
                                             {'C', {'C', colour::WHITE, colour::BLACK, true}},
                                             {'X', {'X', colour::WHITE, colour::BLACK, false, true}}};
    const struct {
        Launch launch;
        const std::vector<LookKey> &keys;
        bool colour;
    } runs[] = {{{"vt100"}, plain_keys, false},
                {{"vt220"}, plain_keys, false},
                {{"xterm-mono"}, plain_keys, false},
                {with_environment({"NO_COLOR=1"}), plain_keys, false},
                {with_environment({"NO_COLOR="}), COLOUR_KEYS, true}};
    for (const auto &run : runs) {
        EditorTerminal term({"level"}, 40, 80, run.launch);
        EXPECT_TRUE(term.wait_for_picture(screen({{1, "  #.*=5678C"}, {14, "              X"}}), run.keys))
            << run.launch.term;
        std::vector<Look> looks{term.cell(13, 13)};
        for (int code = 0; code <= 9; code++)
            looks.push_back(term.cell(0, code));
        for (std::size_t a = 0; a < looks.size(); a++)
            for (std::size_t b = a + 1; b < looks.size(); b++)
                EXPECT_FALSE(looks[a] == looks[b]) << run.launch.term << ": " << looks[a];
        EXPECT_EQ(sends_colour(term.output()), run.colour) << run.launch.term;
        // --print draws the grid with the same looks, without the cursor.
        EditorTerminal printed({"--print", "level"}, 40, 80, run.launch);
        EXPECT_TRUE(printed.wait_for_picture({" #.*=5678C"}, run.keys)) << run.launch.term;
    }
}

// A code without a look takes the glyph and colour of the cell before it;
// the very first cell takes the cursor's colour from the repaint before.
// --print draws them alike, across the end of a row too.
TEST_F(Editor, UnknownCodesTakeTheLookLastChosen)
{
    std::vector<int> cells = {12, 0, 2, 12, 3, -7, 100, 4, 99};
    cells.resize(27, 0);
    cells.insert(cells.end(), {1, 12});
    write_file("level", level_text(cells));
    EditorTerminal term({"level"});
    ASSERT_TRUE(term.wait_for_cursor(13, 13));
    std::vector<LookKey> keys = COLOUR_KEYS;
    keys.push_back({'~', {' ', colour::BLUE, colour::YELLOW, false}});
    EXPECT_TRUE(term.wait_for_picture(
        screen({{1, " ~ ..***==                  #"}, {2, " #"}, {14, "              X"}}), keys));
    EditorTerminal printed({"--print", "level"});
    ASSERT_EQ(printed.wait_exit(), 0);
    EXPECT_EQ(printed.look(0, 8), BLOCK);
    EXPECT_EQ(printed.look(1, 0), WALL);
}

// A terminal that can only move its cursor: every code still has a glyph
// of its own, a wall is '#', and --print writes plain text there, as on a
// dumb terminal.
TEST_F(Editor, ATerminalWithCursorMotionAlone)
{
    write_file("cup-only",
               "cup-only|cursor motion alone,\n\tcols#80, lines#40,\n\tcup=\\E[%i%p1%d;%p2%dH,\n");
    ASSERT_EQ(std::system("tic -o terminfo cup-only"), 0);
    write_file("level", level_text({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12}));
    Launch cup_only = with_environment({"TERMINFO=" + folder + "/terminfo"});
    cup_only.term = "cup-only";
    EditorTerminal term({"level"}, 40, 80, cup_only);
    Picture shown(32);
    shown[1] = "  #.*:5678CC";
    shown[14] = "              X";
    shown[30] = " 0)     1) #     2) .   3) *";
    shown[31] = " 4) :   5-8) 5   9) C   F/C/Q";
    // In UTF-8, curses' stand-in for the checker-board is the character.
    EXPECT_TRUE(term.wait_for_picture(shown, {{':', Look{U'\u2592', colour::WHITE, colour::BLACK, false}}}));
    for (const Launch &launch : {cup_only, Launch{"dumb"}}) {
        EditorTerminal printed({"--print", "level"}, 40, 80, launch);
        ASSERT_EQ(printed.wait_exit(), 0);
        EXPECT_TRUE(printed.wait_for_picture({" #.*=5678C?"}, {})) << launch.term;
    }
}

// ---- Keys -----------------------------------------------------------------

// Every binding, each checked on the whole screen or by where the cursor
// goes: digits, space and the number pad set cells and place pieces, which
// leave their old cells empty; the moves wrap at every edge, in both
// cases and as arrows; f and c fill and clear in both cases, hand-laid
// dots included.
TEST_F(Editor, EveryBindingOnTheWholeScreen)
{
    write_file("level", level_text({1, 5, 6, 7, 8, 9}));
    EditorTerminal term({"level"});
    ASSERT_TRUE(term.wait_for_cursor(13, 13));
    term.type("1d2d3d4d1d0d1d d55d5d6d7d8d9d");
    EXPECT_TRUE(
        term.wait_for_picture(screen({{1, " #"}, {14, "              #.*=# #  5678CX"}}), COLOUR_KEYS));

    const struct {
        std::string keys;
        VTermKey key;
        int row, col;
    } moves[] = {
        {"d", VTERM_KEY_NONE, 13, 0},
        {"a", VTERM_KEY_NONE, 13, 27},
        {"A", VTERM_KEY_NONE, 13, 26},
        {"", VTERM_KEY_LEFT, 13, 25},
        {"D", VTERM_KEY_NONE, 13, 26},
        {"", VTERM_KEY_RIGHT, 13, 27},
        {std::string(13, 'w'), VTERM_KEY_NONE, 0, 27},
        {"w", VTERM_KEY_NONE, 28, 27},
        {"s", VTERM_KEY_NONE, 0, 27},
        {"W", VTERM_KEY_NONE, 28, 27},
        {"", VTERM_KEY_UP, 27, 27},
        {"S", VTERM_KEY_NONE, 28, 27},
        {"", VTERM_KEY_DOWN, 0, 27},
        {"sdd", VTERM_KEY_NONE, 1, 1},
        {"", VTERM_KEY_KP_3, 1, 1},
        {"d", VTERM_KEY_KP_2, 1, 2},
        {"d", VTERM_KEY_KP_5, 1, 3},
    };
    for (const auto &move : moves) {
        term.type(move.keys);
        term.press(move.key);
        ASSERT_TRUE(term.wait_for_cursor(move.row, move.col)) << move.keys << move.key;
    }
    EXPECT_TRUE(term.wait_for_picture(screen({{1, " #"}, {2, "  *.X"}, {14, "              #.*=# #   678C"}}),
                                      COLOUR_KEYS));

    const Picture filled = lines_of(R"(
 #...........................
 .*.X........................
 ............................
 ............................
 ............................
 ............................
 ............................
 ............................
 ............................
 ............................
 ............................
 ............................
 ............................
 .............#.*=#.#...678C.
 ............................
 ............................
 ............................
 ............................
 ............................
 ............................
 ............................
 ............................
 ............................
 ............................
 ............................
 ............................
 ............................
 ............................
 ............................
 0)     1) #     2) .   3) *
 4) =   5-8) 5   9) C   F/C/Q)");
    const Picture cleared = screen({{1, " #"}, {2, "  * X"}, {14, "              # *=# #   678C"}});
    for (char key : std::string("fCFc")) {
        term.type(std::string(1, key));
        EXPECT_TRUE(term.wait_for_picture(key == 'f' || key == 'F' ? filled : cleared, COLOUR_KEYS)) << key;
    }
}

// Sequences curses does not decode come in as Escape and their bytes; none
// of those bytes may act, whatever TERM says: the digits would set cells,
// 'C' clear the dots and 'F' fill them. Mouse reports and paste markers too.
TEST_F(Editor, ForeignEscapeSequencesChangeNothing)
{
    write_file("level", level_text({2, 0, 2}));
    for (const char *type : {"screen", "xterm-256color"}) {
        EditorTerminal term({"level"}, 40, 80, Launch{type});
        ASSERT_TRUE(term.wait_for_cursor(13, 13)) << type;
        term.send(
            "\x1b[1;5C\x1b[1;2F\x1b[1~\x1b[4~\x1b[<0;12;5M\x1b[M !!\x1b[200~\x1b[201~\x1bO5P\x1bO3F\x1b[[C");
        term.type("d");
        EXPECT_TRUE(term.wait_for_picture(screen({{1, " . ."}, {14, "               X"}}), COLOUR_KEYS))
            << type;
    }
}

// A lone Escape does nothing, and a key after it acts, as Alt plus a key
// does. A '[' that comes after curses has given up waiting (ESCDELAY)
// still starts a sequence. Ctrl-S does not stop the screen.
TEST_F(Editor, EscapeAloneOrBeforeAKeyAndCtrlS)
{
    write_file("level", level_text({}));
    EditorTerminal term({"level"}, 40, 80, with_environment({"ESCDELAY=50"}));
    ASSERT_TRUE(term.wait_for_cursor(13, 13));
    term.send("\x13\x1b");
    term.pump(300);
    term.send("[1;2F\x1b"
              "3\x1b\x1b");
    term.pump(300);
    term.send("d4");
    const Picture shown = screen({{14, "              *X"}});
    EXPECT_TRUE(term.wait_for_picture(shown, COLOUR_KEYS));
    term.send("\x1bq");
    ASSERT_EQ(term.wait_exit(), 0);
    EXPECT_EQ(read_file("level"), level_of(shown, '='));
    EXPECT_TRUE(term.in_normal_mode()) << "flow control back on";
}

// After a suspend, curses drops the keys typed ahead; the editor goes on.
TEST_F(Editor, SuspendAndResumeWithKeysPending)
{
    EditorTerminal term({"level"});
    ASSERT_TRUE(term.wait_for_cursor(13, 13));
    for (int i = 0; i < 20; i++) {
        term.send("wsws\x1a");
        term.pump(5);
        term.send_signal(SIGCONT);
    }
    term.type("d");
    EXPECT_TRUE(term.wait_for_cursor(13, 14));
}

// Every key acts once, however fast they come, also after a long idle.
TEST_F(Editor, KeysInOneBurstAfterAnIdleAllAct)
{
    write_file("level", level_text({}));
    EditorTerminal term({"level"});
    ASSERT_TRUE(term.wait_for_cursor(13, 13));
    // The editor sleeps while nobody types; a loop that polls without
    // pause would use most of a processor here.
    term.pump(200);
    double cpu_before = term.cpu_seconds();
    term.pump(1500);
    EXPECT_LT(term.cpu_seconds() - cpu_before, 0.15);
    term.send("3d3d3d\x1bOB\x1bOB4a4w5" + std::string(20, 'a') + "2");
    // The last key, a dot, waits under the cursor.
    EXPECT_TRUE(term.wait_for_picture(
        screen({{14, "              ***"}, {15, "                5       X"}, {16, "                =="}}),
        COLOUR_KEYS));
    term.type("d");
    EXPECT_TRUE(term.wait_for_picture(
        screen({{14, "              ***"}, {15, "                5       .X"}, {16, "                =="}}),
        COLOUR_KEYS));
}

// ---- Every frame the whole level ------------------------------------------

// What a row of the table below does: keys typed through the terminal or
// bytes sent at once, the terminal resized (once, or in a storm of
// SIGWINCH that ends where it began), the level file written by another
// program, a wait for the cursor or a text, and the check that the screen
// is what a whole repaint draws.
enum Act { TYPE, SEND, RESIZE, RESIZE_STORM, WRITE_LEVEL, WAIT_CURSOR, WAIT_TEXT, CHECK };
struct Step {
    Act act;
    std::string text = "";
    int lines = 0;
    int cols = 0;
};

// What the editor finds at start-up: no level file (the default level), a
// newer copy of edits beside it, a loop of links where the level file
// should be, or a level of its own.
enum Start { NO_LEVEL, NEWER_COPY, LEVEL_NOT_READ, A_LEVEL, ODD_CODES_AND_A_COPY };

struct FrameCase {
    const char *name;
    Start start;
    std::vector<Step> steps;
    Launch launch = Launch{};
    std::vector<std::string> args = {"level"};
};

void run_step(EditorTerminal &term, const Step &step, const std::string &where)
{
    switch (step.act) {
    case TYPE: term.type(step.text); break;
    case SEND: term.send(step.text); break;
    case RESIZE: term.resize(step.lines, step.cols); break;
    case RESIZE_STORM:
        for (int i = 0; i < 40; i++) {
            term.resize(i % 2 == 0 ? 20 : 50, i % 3 == 0 ? 25 : 90);
            term.pump(i % 5);
        }
        term.resize(40, 80);
        break;
    case WRITE_LEVEL: write_file("level", step.text); break;
    case WAIT_CURSOR: EXPECT_TRUE(term.wait_for_cursor(step.lines, step.cols)) << where; break;
    case WAIT_TEXT:
        EXPECT_TRUE(term.wait_for([&] {
            for (int line = 0; line < 40; line++)
                if (term.text(line).find(step.text) != std::string::npos)
                    return true;
            return false;
        })) << where;
        break;
    case CHECK: EXPECT_TRUE(term.matches_whole_repaint()) << where; break;
    }
}

// After each event the screen is the level, the cursor and the legend or
// notice, every cell as a whole repaint draws it, though a frame draws
// only what changed: with each notice and the key that takes it away,
// resizes, a suspend, a paste, keys typed during start-up, codes without
// a look, and on every kind of terminal.
TEST_F(Editor, EveryFrameIsWhatAWholeRepaintDraws)
{
    const Step check{CHECK};
    const Step dismiss{TYPE, "d"};
    const std::vector<Step> notice_dismissed = {check, dismiss, check};
    const FrameCase cases[] = {
        {"a newer copy", NEWER_COPY, notice_dismissed},
        {"xterm", NEWER_COPY, notice_dismissed, with_environment({"TERM=xterm"})},
        {"vt100", NEWER_COPY, notice_dismissed, Launch{"vt100"}},
        {"xterm-mono", NEWER_COPY, notice_dismissed, Launch{"xterm-mono"}},
        {"NO_COLOR", NEWER_COPY, notice_dismissed, with_environment({"NO_COLOR=1"})},
        {"not read, not overwritten, not saved",
         LEVEL_NOT_READ,
         {check, {TYPE, "q"}, check, {TYPE, "q"}, check, {TYPE, "q"}, {WAIT_TEXT, "Not saved"}, check, dismiss,
          check}},
        {"changed on disk",
         A_LEVEL,
         {{WAIT_CURSOR, "", 13, 13}, {WRITE_LEVEL, level_text({2})}, {TYPE, "3q"}, check, dismiss, check}},
        {"a resize while a notice shows",
         NEWER_COPY,
         {check, {RESIZE, "", 50, 100}, check, {RESIZE, "", 40, 80}, check, dismiss, check}},
        {"too small and back, then a storm of resizes",
         NEWER_COPY,
         {check, {RESIZE, "", 20, 12}, check, {RESIZE, "", 40, 80}, check, {RESIZE_STORM}, check, dismiss, check}},
        {"Ctrl-Z and fg in a shell",
         NEWER_COPY,
         {{TYPE, std::string(QUORVELLA_EDIT) + " level\r"},
          {WAIT_CURSOR, "", 13, 13},
          {TYPE, "\x1a"},
          {WAIT_TEXT, "Stopped"},
          {TYPE, "fg\r"},
          {WAIT_TEXT, "& & & &"},
          check,
          dismiss,
          check},
         Launch{"xterm-256color", false, true, {}, "/bin/bash"},
         {"--norc", "--noprofile", "-i"}},
        {"a paste", A_LEVEL, {{SEND, repeated("3d2a", 700) + "s"}, {WAIT_CURSOR, "", 14, 13}, check}},
        {"keys typed during start-up", NEWER_COPY, notice_dismissed, Launch{"xterm-256color", false, false, {}, "", "3d3s"}},
        {"codes without a look", ODD_CODES_AND_A_COPY, {check, {TYPE, "wd"}, check, dismiss, check}},
    };
    for (const FrameCase &row : cases) {
        fs::remove_all("level");
        fs::remove("level.save");
        if (row.start == NEWER_COPY || row.start == ODD_CODES_AND_A_COPY)
            write_file("level.save", level_text({3}));
        if (row.start == LEVEL_NOT_READ)
            fs::create_symlink("level", "level");
        if (row.start == A_LEVEL)
            write_file("level", default_level_text());
        if (row.start == ODD_CODES_AND_A_COPY) {
            write_file("level", level_text({-1, 10, 3, 99, 5, -2147483647, 4, 12, 2}));
            const struct timespec older[2] = {{1000000000, 0}, {1000000000, 0}};
            utimensat(AT_FDCWD, "level", older, 0);
        }
        EditorTerminal term(row.args, 40, 80, row.launch);
        for (std::size_t step = 0; step < row.steps.size(); step++)
            run_step(term, row.steps[step], std::string(row.name) + ", step " + std::to_string(step + 1));
    }
}

// ---- Saving and quitting ----------------------------------------------------

// 'q' writes the level where the first argument says, and says where: a
// level loaded from it, the default level for a file that is missing, a
// two-character path with arguments after it, the longest path allowed.
TEST_F(Editor, QuitSavesTheLevelAndSaysWhere)
{
    const std::string longest(255, 'n');
    write_file("level.txt", level_text({1, 2, 3, 12, -7}));
    const struct {
        std::vector<std::string> args;
        std::string keys;
        std::string saved;
    } rows[] = {
        {{"level.txt"}, "q", level_text({1, 2, 3, 12, -7})},
        {{"new.lvl"}, "Q", default_level_text()},
        {{"ab", "cd", "ef"}, "q", default_level_text()},
        {{longest}, "q", default_level_text()},
    };
    for (const auto &row : rows) {
        const std::string &name = row.args[0];
        EditorTerminal term(row.args);
        ASSERT_TRUE(term.wait_for_cursor(13, 13)) << name;
        term.type(row.keys);
        ASSERT_EQ(term.wait_exit(), 0) << name;
        EXPECT_TRUE(ends_with(term.output(), "\r\n\r\nFile saved as: " + name + "\r\n")) << term.output();
        EXPECT_EQ(read_file(name), row.saved) << name;
        EXPECT_TRUE(term.errors().empty()) << name;
        EXPECT_TRUE(term.in_normal_mode()) << name;
    }
    EXPECT_EQ(files_in_folder(), 4u) << "no kept original of a sound file, nothing named by later arguments";
}

// What the reader could not take is kept before the first save overwrites it.
// Where it cannot be kept (here a damaged file larger than the editor may
// write), 'q' warns with the reason, and a second 'q' saves without it.
TEST_F(Editor, QuitKeepsADamagedOriginal)
{
    const std::string damaged = "1 x 3 4";
    write_file("level", damaged);
    write_file("level.orig", "taken");
    EditorTerminal term({"level"});
    ASSERT_TRUE(term.wait_for_cursor(13, 13));
    term.type("q");
    ASSERT_EQ(term.wait_exit(), 0);
    EXPECT_TRUE(ends_with(term.output(),
                          "Damaged original kept in: level.orig.1\r\n\r\n\r\nFile saved as: level\r\n"));
    EXPECT_EQ(read_file("level.orig.1"), damaged);
    EXPECT_EQ(read_file("level.orig"), "taken");
    EXPECT_EQ(read_file("level"), level_text({1}));

    const std::string large = damaged + std::string(20000, ' ');
    write_file("large", large);
    struct rlimit before;
    getrlimit(RLIMIT_FSIZE, &before);
    struct rlimit small = before;
    small.rlim_cur = 10000;
    auto handler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    EditorTerminal limited({"large"});
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, handler);
    ASSERT_TRUE(limited.wait_for_cursor(13, 13));
    limited.type("q");
    ASSERT_TRUE(limited.wait_for([&] { return line_of(limited, 30) == " Damaged original not kept,"; }));
    EXPECT_EQ(line_of(limited, 31), " q again to overwrite it (File too large)");
    EXPECT_EQ(read_file("large"), large);
    limited.type("q");
    ASSERT_EQ(limited.wait_exit(), 0);
    EXPECT_EQ(read_file("large"), level_text({1}));
    EXPECT_FALSE(fs::exists("large.orig"));
}

// Another program's version of the file, or a file made where there was
// none, is overwritten only on a second 'q' right after the warning.
TEST_F(Editor, QuitWarnsOfAFileChangedOnDisk)
{
    const std::string changed = " Changed on disk since load,";
    const std::string again = " q again to overwrite it";
    auto warned = [&](const std::string &cursor_line) {
        return screen({{1, " #"}, {14, cursor_line}, {30, changed}, {31, again}});
    };
    write_file("level", level_text({1}));
    EditorTerminal term({"level"});
    ASSERT_TRUE(term.wait_for_cursor(13, 13));
    write_file("level", level_text({2}));
    term.type("q");
    ASSERT_TRUE(term.wait_for_picture(warned("              X"), COLOUR_KEYS));
    // Too small for the editor, the warning still shows; with no room even
    // for that, 'q' warns again instead of overwriting.
    term.resize(20, 24);
    EXPECT_TRUE(term.wait_for_picture(
        {"Window too small", "needs 32 x 29", "Changed on disk since...", "q again to overwrite it"}, {}));
    term.resize(3, 24);
    ASSERT_TRUE(term.wait_for_picture({"Window too small", "needs 32 x 29", "Changed on disk since..."}, {}));
    term.type("q");
    term.resize(40, 80);
    ASSERT_TRUE(term.wait_for_picture(warned("              X"), COLOUR_KEYS));
    EXPECT_EQ(read_file("level"), level_text({2}));
    term.type("d");
    EXPECT_TRUE(term.wait_for_picture(screen({{1, " #"}, {14, "               X"}}), COLOUR_KEYS));
    term.type("q");
    ASSERT_TRUE(term.wait_for_picture(warned("               X"), COLOUR_KEYS));
    EXPECT_EQ(read_file("level"), level_text({2}));
    term.type("q");
    ASSERT_EQ(term.wait_exit(), 0);
    EXPECT_EQ(read_file("level"), level_text({1}));

    EditorTerminal created({"new"});
    ASSERT_TRUE(created.wait_for_cursor(13, 13));
    write_file("new", "made meanwhile");
    created.type("q");
    Picture shown = lines_of(DEFAULT_SCREEN);
    shown[30] = changed;
    shown[31] = again;
    EXPECT_TRUE(created.wait_for_picture(shown, COLOUR_KEYS));
}

// A level file that exists but cannot be read (here a loop of links) is
// named at start-up with its reason, whole where the terminal is wide
// enough, then the newest recovery copy, whose long name shows its end. A
// 'q' while that notice still waits only shows it; the next warns before
// anything is written over the file.
TEST_F(Editor, ALevelFileNotReadIsNamedAndWarnedOf)
{
    std::string accents;
    for (int i = 0; i < 60; i++)
        accents += "\u00e9";
    const std::string name = "the-dungeon-of-doom-" + accents + "-02.lvl";
    fs::create_symlink(name, name);
    write_file(name + ".save", "1");
    write_file(name + ".save.1", "2");
    const struct timespec newest[2] = {{2000000000, 0}, {2000000000, 0}};
    utimensat(AT_FDCWD, (name + ".save.1").c_str(), newest, 0);
    EditorTerminal term({name});
    // The copy's name as the picture shows it, a column a character: its
    // end is cut to the columns there are, never inside a character.
    const std::string copy = "the-dungeon-of-doom-" + std::string(60, '?') + "-02.lvl.save.1";
    const struct {
        std::string keys, line_1, line_2;
    } notices[] = {{"", " Level file not read:", " Too many levels of symbolic links"},
                   {"q", " Newer edits kept in:", " ..." + copy.substr(copy.size() - 76)},
                   {"q", " Level file not read,", " q again to overwrite it"},
                   {"q", " Not saved, q to retry:", " Too many levels of symbolic links"}};
    for (const auto &notice : notices) {
        term.type(notice.keys);
        Picture shown = lines_of(DEFAULT_SCREEN);
        shown[30] = notice.line_1;
        shown[31] = notice.line_2;
        EXPECT_TRUE(term.wait_for_picture(shown, COLOUR_KEYS)) << notice.line_1;
        if (notice.line_1 == " Newer edits kept in:") {
            EXPECT_EQ(term.look(31, 6).ch, U'\u00e9');
        }
    }
    // Wide characters whole, also across the legend's right edge (those
    // the C library cannot measure: NoticesAndMessagesNameTheRealFile).
    const std::string wide = "a\u95a2\u95a2\u95a2\u95a2\u95a2\u95a2\u95a2\u95a2\u95a2\u95a2\u95a2\u95a2\u95a2"
                             "\u95a2\u95a2\u95a2\u95a2\u95a2\u95a2\u95a2";
    write_file(wide + ".save", "1");
    EditorTerminal named({wide}, 40, 41);
    EXPECT_TRUE(named.wait_for([&] { return line_of(named, 31) == " ..." + wide.substr(13) + ".save"; }));
}

// Each notice and message that names a file names the real one, as the
// log writes it: the newer recovery copy at start-up (a character the C
// library cannot measure shown escaped, whole; a byte of UTF-8 as its
// escape where the locale's encoding is not UTF-8), and the level saved.
TEST_F(Editor, NoticesAndMessagesNameTheRealFile)
{
    for (const HostileName &row : HOSTILE_NAMES) {
        write_file(row.name + ".save", "1");
        EditorTerminal term({"--", row.name});
        const std::string copy = " " + (row.on_screen.empty() ? row.printed : row.on_screen) + ".save";
        EXPECT_TRUE(term.wait_for([&] { return line_of(term, 31) == copy; })) << line_of(term, 31);
        term.type("q");
        ASSERT_EQ(term.wait_exit(), 0) << row.printed;
        EXPECT_TRUE(ends_with(term.output(), "\r\n\r\nFile saved as: " + row.printed + "\r\n"))
            << term.output();
        EXPECT_EQ(read_file(row.name), default_level_text()) << row.printed;
    }
    write_file("\u00c9.save", "1");
    EditorTerminal in_c_locale({"\u00c9"}, 40, 80, with_environment({"LC_ALL=C"}));
    EXPECT_TRUE(in_c_locale.wait_for([&] { return line_of(in_c_locale, 31) == " \\xc3\\x89.save"; }))
        << line_of(in_c_locale, 31);
}

// A level file that is a FIFO whose reader goes away while the editor
// writes: the save fails with the reason, and the editor and the edits stay.
TEST_F(Editor, AReaderThatGoesAwayFailsTheSaveOnly)
{
    ASSERT_EQ(mkfifo("level", 0600), 0);
    // A writer that holds it open and says nothing: the editor says what it
    // waits for, and Ctrl-C ends the wait.
    int silent = open("level", O_RDWR);
    EditorTerminal waiting({"level"}, 40, 80, Launch{"xterm-256color", false, true});
    ASSERT_TRUE(waiting.wait_for([&] {
        return waiting.text(0).rfind("quorvella-edit: waiting for level to be written (Ctrl-C", 0) == 0;
    }));
    waiting.send("\x03");
    EXPECT_EQ(waiting.wait_exit(), 128 + SIGINT);
    close(silent);

    EditorTerminal term({"level"});
    ASSERT_TRUE(term.wait_for_cursor(13, 13));
    int reader = open("level", O_RDONLY | O_NONBLOCK);
    int writer = open("level", O_WRONLY);
    ASSERT_EQ(fcntl(writer, F_SETPIPE_SZ, 4096), 4096);
    ASSERT_EQ(write(writer, std::string(4096, 'x').data(), 4096), 4096) << "full: the editor's write waits";
    // A FIFO with no writer at start was not read: the second 'q' agrees.
    term.type("3qq");
    const std::string waits_in = "/proc/" + std::to_string(term.pid()) + "/wchan";
    EXPECT_TRUE(term.wait_for([&] { return read_file(waits_in).find("pipe_write") != std::string::npos; }));
    close(reader);
    ASSERT_TRUE(term.wait_for([&] { return term.text(30).substr(0, 23) == " Not saved, q to retry:"; }));
    EXPECT_EQ(term.text(31).substr(0, 13), " Broken pipe ");
    close(writer);
    term.send_signal(SIGTERM);
    ASSERT_EQ(term.wait_exit(), 0);
    EXPECT_TRUE(ends_with(term.output(), "edits kept in: level.save\r\n"));
}

// A hangup or a termination keeps the edits in a new copy beside the level
// file, which itself stays as it was; without edits nothing is written. An
// interrupt keeps nothing.
TEST_F(Editor, HangupAndTerminationKeepTheEditsAnInterruptNothing)
{
    write_file("level", level_text({1}));
    {
        EditorTerminal term({"level"});
        ASSERT_TRUE(term.wait_for_cursor(13, 13));
        term.type("fcd");
        ASSERT_TRUE(term.wait_for_cursor(13, 14));
        term.hang_up();
        EXPECT_EQ(term.wait_exit(), 0);
        EXPECT_FALSE(fs::exists("level.save")) << "cursor moves and an undone fill are no edit";
    }
    {
        EditorTerminal term({"level"});
        ASSERT_TRUE(term.wait_for_cursor(13, 13));
        term.type("4d");
        ASSERT_TRUE(term.wait_for_cursor(13, 14));
        term.hang_up();
        EXPECT_EQ(term.wait_exit(), 0);
    }
    EXPECT_EQ(read_file("level.save"), level_of(screen({{1, " #"}, {14, "              ="}})));
    // The next start names the copy, newer than the level, until a key that
    // comes once it is on screen: keys typed ahead act, but dismiss nothing
    // and save nothing.
    Launch typing_ahead;
    typing_ahead.typed_ahead = "dq";
    EditorTerminal term({"level"}, 40, 80, typing_ahead);
    EXPECT_TRUE(term.wait_for_picture(
        screen({{1, " #"}, {14, "               X"}, {30, " Newer edits kept in:"}, {31, " level.save"}}),
        COLOUR_KEYS));
    term.type("a3d");
    ASSERT_TRUE(term.wait_for_picture(screen({{1, " #"}, {14, "              *X"}}), COLOUR_KEYS));
    term.send_signal(SIGTERM);
    ASSERT_EQ(term.wait_exit(), 0);
    EXPECT_TRUE(ends_with(term.output(), "\r\n\r\nLevel not saved; edits kept in: level.save.1\r\n"));
    EXPECT_TRUE(term.in_normal_mode());
    EXPECT_EQ(read_file("level.save.1"), level_of(screen({{1, " #"}, {14, "              *"}})));
    EXPECT_EQ(read_file("level"), level_text({1}));

    EditorTerminal quit({"level"});
    ASSERT_TRUE(quit.wait_for_cursor(13, 13));
    quit.type("2d");
    ASSERT_TRUE(quit.wait_for_cursor(13, 14));
    quit.send("\x1c");
    ASSERT_EQ(quit.wait_exit(), 0) << "Ctrl-\\ ends as a termination does";
    EXPECT_TRUE(ends_with(quit.output(), "\r\n\r\nLevel not saved; edits kept in: level.save.2\r\n"));
    EXPECT_TRUE(quit.in_normal_mode());
    EXPECT_EQ(read_file("level.save.2"), level_of(screen({{1, " #"}, {14, "              ."}})));

    EditorTerminal interrupted({"level"});
    ASSERT_TRUE(interrupted.wait_for_cursor(13, 13));
    interrupted.send("1\x03");
    EXPECT_EQ(interrupted.wait_exit(), 1);
    EXPECT_TRUE(interrupted.in_normal_mode());
    EXPECT_EQ(read_file("level"), level_text({1}));
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 4);
}

// A failed save keeps the editor and the level. The 'q' that agreed to
// overwrite one change on disk agrees to no later one.
TEST_F(Editor, AFailedSaveKeepsTheEditorAndTheLevel)
{
    fs::create_directory("later");
    write_file("later/level", level_text({1}));
    EditorTerminal term({"later/level"});
    ASSERT_TRUE(term.wait_for_cursor(13, 13));
    write_file("later/level", level_text({2}));
    term.type("3q");
    ASSERT_TRUE(term.wait_for([&] { return line_of(term, 30) == " Changed on disk since load,"; }));
    fs::remove_all("later");
    term.type("q");
    ASSERT_TRUE(term.wait_for([&] { return term.text(30).substr(0, 23) == " Not saved, q to retry:"; }));
    EXPECT_EQ(term.text(31).substr(0, 29), " No such file or directory   ");
    EXPECT_EQ(term.cell(13, 13), CURSOR);
    EXPECT_EQ(term.output().find("File saved as"), std::string::npos);
    term.resize(41, 81);
    ASSERT_TRUE(term.wait_for_cursor(13, 13));
    EXPECT_EQ(term.text(30).substr(0, 23), " Not saved, q to retry:") << "a resize is no key";

    fs::create_directory("later");
    write_file("later/level", level_text({4}));
    term.type("q");
    ASSERT_TRUE(term.wait_for([&] { return line_of(term, 30) == " Changed on disk since load,"; }));
    EXPECT_EQ(read_file("later/level"), level_text({4})) << "a second change, not agreed to";

    // The next key brings the legend back and acts as usual.
    term.type("d");
    const Picture edited = screen({{1, " #"}, {14, "              *X"}});
    EXPECT_TRUE(term.wait_for_picture(edited, COLOUR_KEYS));
    term.type("qq");
    ASSERT_EQ(term.wait_exit(), 0);
    EXPECT_TRUE(ends_with(term.output(), "\r\n\r\nFile saved as: later/level\r\n"));
    EXPECT_EQ(read_file("later/level"), level_of(edited));

    // A save in place (a second name) that fails once it has changed the
    // file keeps the edits in a copy before anything can end the editor.
    write_file("linked", level_text({1}) + " and an old end");
    fs::create_hard_link("linked", "link");
    Launch traced = with_environment({"ASAN_OPTIONS=halt_on_error=1:detect_leaks=0"});
    traced.program = "/usr/bin/strace";
    EditorTerminal cut({"-o/dev/null", "-einject=ftruncate:error=EIO", QUORVELLA_EDIT, "linked"}, 40, 80,
                       traced);
    ASSERT_TRUE(cut.wait_for_cursor(13, 13));
    cut.type("3q");
    ASSERT_TRUE(cut.wait_for(
        [&] { return line_of(cut, 30) == " Level left too long (Input/output error), edits kept in:"; }));
    EXPECT_EQ(line_of(cut, 31), " linked.save");
    EXPECT_EQ(read_file("linked.save"), level_of(edited));
    cut.send("\x03");
    EXPECT_EQ(cut.wait_exit(), 1);
}

// ---- Arguments and terminal size ------------------------------------------

// Paths the editor refuses before it touches anything: none, one character,
// longer than 255 characters.
TEST_F(Editor, PathsRefused)
{
    const std::string no_path = "You must specify a file to use (load and save)\r\n\r\n";
    const struct {
        std::vector<std::string> args;
        std::string says;
    } rows[] = {
        {{}, no_path},
        {{"x"}, no_path},
        {{"./" + std::string(254, 'n')},
         "The file path is too long: at most 255 characters are allowed\r\n\r\n"},
    };
    for (const auto &row : rows) {
        EditorTerminal term(row.args);
        ASSERT_EQ(term.wait_exit(), 0) << row.says;
        EXPECT_EQ(term.output(), row.says);
        EXPECT_TRUE(term.errors().empty()) << row.says;
    }
    EXPECT_TRUE(fs::is_empty("."));
}

// Only the exact first arguments --help and --version are options.
TEST_F(Editor, HelpAndVersionStartNothingAndTouchNoFile)
{
    EditorTerminal help({"--help", "level"});
    ASSERT_EQ(help.wait_exit(), 0);
    EXPECT_EQ(help.output().rfind("Usage: quorvella-edit [--] LEVEL_FILE\r\n", 0), 0u) << help.output();
    EXPECT_NE(help.output().find("man quorvella-edit"), std::string::npos);
    EditorTerminal version({"--version"});
    ASSERT_EQ(version.wait_exit(), 0);
    EXPECT_EQ(version.output(), "quorvella-edit " QUORVELLA_VERSION "\r\n");
    EXPECT_TRUE(fs::is_empty("."));

    for (const std::vector<std::string> &args : {std::vector<std::string>{"./--help"}, {"--", "--version"}}) {
        EditorTerminal path(args);
        ASSERT_TRUE(path.wait_for_cursor(13, 13));
        path.type("q");
        ASSERT_EQ(path.wait_exit(), 0);
    }
    EXPECT_TRUE(fs::exists("--help"));
    EXPECT_TRUE(fs::exists("--version")) << "a level file named like an option, after --";
}

TEST_F(Editor, TooSmallTerminalIsRefused)
{
    const int sizes[][2] = {{31, 29}, {32, 28}, {24, 80}};
    for (const auto &size : sizes) {
        EditorTerminal term({"level"}, size[0], size[1]);
        ASSERT_EQ(term.wait_exit(), 0) << size[0] << "x" << size[1];
        EXPECT_EQ(term.errors(), SIZE_REFUSAL);
        EXPECT_TRUE(ends_with(term.output(), "\r\n\r\n"));
        EXPECT_EQ(term.output().find("Sorry"), std::string::npos);
        EXPECT_TRUE(term.in_normal_mode());
    }
    // Curses mode is left once, so the message stays whole above the
    // cursor, where a shell's prompt comes next.
    Launch shell;
    shell.errors_on_terminal = true;
    EditorTerminal shell_like({"level"}, 24, 80, shell);
    ASSERT_EQ(shell_like.wait_exit(), 0);
    EXPECT_TRUE(shell_like.wait_for_picture(
        {"", "Sorry.", "To edit levels for Quorvella, your console window",
         "must be at least 32x29 Please resize your window/resolution", "and re-run the program."},
        {}));
    EXPECT_EQ(shell_like.cursor_line(), 8);
    EXPECT_FALSE(fs::exists("level"));
}

// The smallest terminal takes the whole editor. Below the minimum a notice
// stands in for it; keys still act, and the whole picture comes back,
// drawn anew, once the editor fits again.
TEST_F(Editor, ResizesBelowTheMinimumAndBack)
{
    EditorTerminal term({"level"}, 32, 29);
    EXPECT_TRUE(term.wait_for_picture(lines_of(DEFAULT_SCREEN), COLOUR_KEYS));
    term.resize(20, 12);
    ASSERT_TRUE(term.wait_for([&] { return term.text(1) == "needs 32 ..."; }));
    EXPECT_EQ(term.text(0), "Window to...");
    term.type("3d");
    term.resize(32, 29);
    Picture shown = lines_of(DEFAULT_SCREEN);
    shown[14] = " #            *X            #";
    EXPECT_TRUE(term.wait_for_picture(shown, COLOUR_KEYS));
    term.resize(60, 100);
    EXPECT_TRUE(term.wait_for_picture(shown, COLOUR_KEYS)) << "the grid keeps its size";
    term.resize(10, 40);
    ASSERT_TRUE(term.wait_for([&] { return term.text(0).substr(0, 17) == "Window too small "; }));
    term.type("q");
    ASSERT_EQ(term.wait_exit(), 0);
    EXPECT_EQ(read_file("level"), level_of(shown));
}

TEST_F(Editor, UnusableTerminalOrKeyboardAtItsEndEndsTheEditor)
{
    const struct {
        const char *term;
        const char *says;
    } terminals[] = {{nullptr, "TERM is not set"},
                     {"", "TERM is \"\""},
                     {"no-such-terminal", "TERM is \"no-such-terminal\""},
                     {"x\x1b[2J\ny", "TERM is \"x\\x1b[2J\\ny\""},
                     {"dumb", "TERM is \"dumb\", a terminal that cannot move its cursor"}};
    for (const auto &terminal : terminals) {
        EditorTerminal term({"level"}, 40, 80, Launch{terminal.term});
        ASSERT_EQ(term.wait_exit(), 0) << terminal.says;
        EXPECT_NE(term.output().find(terminal.says), std::string::npos) << term.output();
        EXPECT_TRUE(term.in_normal_mode());
    }

    Launch keyboard_at_eof;
    keyboard_at_eof.keyboard_at_eof = true;
    // A wait for keys that fails for good ends the editor as a hangup does,
    // instead of spinning.
    // LeakSanitizer cannot work under ptrace.
    Launch wait_fails = with_environment({"ASAN_OPTIONS=halt_on_error=1:detect_leaks=0"});
    wait_fails.program = "/usr/bin/strace";
    for (const auto &[args, launch] :
         {std::pair{std::vector<std::string>{"level"}, keyboard_at_eof},
          std::pair{
              std::vector<std::string>{"-o/dev/null", "-einject=ppoll:error=ENOMEM", QUORVELLA_EDIT, "level"},
              wait_fails}}) {
        EditorTerminal term(args, 40, 80, launch);
        ASSERT_EQ(term.wait_exit(), 0) << args[0];
        EXPECT_TRUE(term.in_normal_mode());
        EXPECT_FALSE(fs::exists("level"));
    }
}

// ---- Terminal traffic -------------------------------------------------------

// The first frame shows the cursor in its place and nowhere else; idle, the
// editor sends nothing; a key sends what changed; a resize, one frame.
TEST_F(Editor, SendsNothingWhileIdleLittlePerKeyAndOneFramePerResize)
{
    EditorTerminal term({"level"});
    ASSERT_TRUE(term.wait_for_cursor(13, 13));
    term.pump(300);
    const std::string shown = printed_characters(term.output());
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 'X'), 1) << "one cursor drawn";
    const std::size_t first_frame = term.output().size();
    EXPECT_LE(term.write_calls(), 8) << "the first frame in a few writes";
    EXPECT_EQ(term.pump(1000), 0u);
    std::size_t before = term.output().size();
    long writes_before = term.write_calls();
    term.type("d");
    ASSERT_TRUE(term.wait_for_cursor(13, 14));
    term.pump(300);
    std::size_t move_bytes = term.output().size() - before;
    EXPECT_GT(move_bytes, 0u);
    EXPECT_LT(move_bytes, 64u) << term.output().substr(before, 200);
    EXPECT_EQ(term.write_calls() - writes_before, 1) << "a key's update in one write";
    EXPECT_EQ(term.pump(500), 0u);

    before = term.output().size();
    writes_before = term.write_calls();
    term.resize(41, 81);
    ASSERT_TRUE(term.wait_for_cursor(13, 14));
    term.pump(300);
    EXPECT_LT(term.output().size() - before, first_frame * 3 / 2) << "one repaint, not two";
    EXPECT_LE(term.write_calls() - writes_before, 2) << "a resize's repaint in one write or two";
}

// A paste: every key acts once and in order, and the screen catches up in
// a few frames, not one per key.
TEST_F(Editor, ALongPasteActsKeyByKeyAndPaintsLittle)
{
    EditorTerminal term({"level"});
    ASSERT_TRUE(term.wait_for_cursor(13, 13));
    term.pump(300);
    const std::size_t first_frame = term.output().size();
    std::string keys;
    unsigned random = 1;
    for (int i = 0; i < 30000; i++) {
        random = random * 1103515245 + 12345;
        keys += "wasdWASD01234 fc"[random >> 16 & 15];
    }
    term.send(keys);
    const Picture shown = lines_of(R"(
 ##= # * *=##=#==**##=  = = =
 ##* #*# ####   #  *=**   =*
  ##    # **=*#= # =*#**  *#=
    * =    = #**#*      *= *#
     =  = ##*#   *  *# # *# #
   # * ##=*=#  #        ** #
  =    #=* #=**   * *=## **#
 *  *    #     *  **=  ==  #
  = #= ***##* =*  # #  *==*##
     #   #     * #    #     *
 *  =#       #*= # # # =   *#
 #**#X## ##=#* *  = #  =*
 ## #   ## ==  # #    =
   ##   *   *=#  * *#  *
  #=# =     # === =       *
  *   *=   *  = #==# #  =   #
 # #*=*###=*==*#*= =  *# * =
 # = *=# #=  #=  = *#* *
  == # *#== # *   ==* *   = #
  *   *=#    #    ***  ** ==*
 #  **= =*  * *   *  =# ==* #
  = *=  =   #*              =
 =  #=   **# #   #*   *=   ##
    =  #=*#*#=# *  ##=# #*##
    #* ##= ## #   **   * * =
  = **# # *# #  #===  =  #
  =   =*= #   =#*   =     **#
 **#=       =###  ==  *  * *
 *## *   #  # #===*#== # * =
 0)     1) #     2) .   3) *
 4) =   5-8) 5   9) C   F/C/Q)");
    EXPECT_TRUE(term.wait_for_picture(shown, COLOUR_KEYS, 20000));
    EXPECT_LT(term.output().size() - first_frame, 12 * first_frame) << "a few frames in all, not one a key";
    term.type("q");
    ASSERT_EQ(term.wait_exit(), 0);
    EXPECT_EQ(read_file("level"), level_of(shown, '='));
}

} // namespace
