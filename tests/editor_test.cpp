// The editor as a person sees it: started in a real pseudo-terminal, its
// screen read back cell by cell.
#include "terminal.hpp"
#include "test_files.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The keys of a screen picture in colour, as --print's letters, and '~' for
// the cursor's colours without the cursor; dots and empty cells are plain.
const std::vector<LookKey> COLOUR_KEYS = {
    {'#', {' ', WHITE, WHITE, false}},  {'*', {'*', BLUE, BLACK, true}},
    {'=', {' ', WHITE, CYAN, false}},   {'5', {'&', RED, BLACK, false}},
    {'6', {'&', CYAN, BLACK, false}},   {'7', {'&', MAGENTA, BLACK, false}},
    {'8', {'&', YELLOW, BLACK, false}}, {'C', {'C', YELLOW, BLACK, false}},
    {'X', {'X', BLUE, YELLOW, false}},  {'~', {' ', BLUE, YELLOW, false}}};
// The same without colour, by glyph and attribute alone.
const std::vector<LookKey> PLAIN_KEYS = {
    {'#', {' ', WHITE, BLACK, false, true}}, {'*', {'*', WHITE, BLACK, true}},
    {'=', {U'\u2592', WHITE, BLACK, false}}, {'5', {'5', WHITE, BLACK, true}},
    {'6', {'6', WHITE, BLACK, true}},        {'7', {'7', WHITE, BLACK, true}},
    {'8', {'8', WHITE, BLACK, true}},        {'C', {'C', WHITE, BLACK, true}},
    {'X', {'X', WHITE, BLACK, false, true}}};
// Plain text: any other look shows as '?'.
const std::vector<LookKey> NO_KEYS = {};
// In UTF-8, curses' stand-in for the checker-board is the character.
const std::vector<LookKey> CHECKER_KEYS = {{':', Look{U'\u2592', WHITE, BLACK, false}}};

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

// The legend under blank lines.
const std::string BLANK_SCREEN =
    std::string(30, '\n') + " 0)     1) #     2) .   3) *\n 4) =   5-8) 5   9) C   F/C/Q";

// A screen picture as text: the lines given over a screen of blank lines
// and the legend, or over the screen given.
std::string screen(const std::map<int, std::string> &lines, const std::string &under = BLANK_SCREEN)
{
    Picture shown = lines_of(under);
    shown.resize(32);
    for (const auto &[line, text] : lines)
        shown[static_cast<std::size_t>(line)] = text;
    std::string text;
    for (const std::string &row : shown)
        text += row + "\n";
    return text;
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

// ---- Sessions as scripts ----------------------------------------------------

// What a step does, and the fields of its Step that it reads:
//   WRITE         another program writes `bytes` to the file `text`
//   SHELL         the shell command `text` succeeds: links, times, folders, a file's absence
//   START         a new session in place of the last: `args` in a `number` x `col` terminal
//                 as `launch` says (see start())
//   TYPE, SEND    keys `text` as the terminal sends them; bytes `text` in one write
//   PRESS         the terminal's key `number`, a VTermKey
//   RESIZE        the terminal made `number` x `col`
//   RESIZE_STORM  forty resizes, SIGWINCH upon SIGWINCH, then 40 x 80 again
//   SIGNAL        the signal `number` to the editor
//   HANG_UP       the terminal closed
//   PUMP          the screen fed for `number` ms
//   IDLE          `number` ms after a moment's rest, with under a tenth of that in processor time
//   CURSOR        the editor's cursor at grid row `number`, column `col`
//   SHOWS         the whole screen is the picture `text` by `keys`
//   LINE          screen line `number` is `text`, blanks at its end cut
//   REPAINT       the screen is what a whole repaint draws
//   DISTINCT      the cursor at its start and every code (grid row 0, by number) each look different
//   COLOUR        the editor sent colour (`number` 1) or none (0)
//   CURSOR_LINE   the terminal's own cursor is on line `number`
//   EXIT          the session ends with status `number`
//   OUTPUT_IS, OUTPUT_STARTS, OUTPUT_HAS, OUTPUT_LACKS, OUTPUT_ENDS
//                 what the terminal got is, starts with, has, lacks or ends with `text`
//   ERRORS_ARE    standard error is `text`
//   NORMAL_MODE   the terminal is back in the modes a shell expects
//   FILE_IS       the file `text` holds `bytes`
//   FILES         the folder holds `number` files
// CURSOR, SHOWS, LINE and OUTPUT_HAS wait for what they check, 5 seconds
// at most, or SHOWS `number` ms where that is more; other checks look once.
// clang-format off
enum Act {
    WRITE, SHELL, START, TYPE, SEND, PRESS, RESIZE, RESIZE_STORM, SIGNAL, HANG_UP, PUMP, IDLE,
    CURSOR, SHOWS, LINE, REPAINT, DISTINCT, COLOUR, CURSOR_LINE, EXIT,
    OUTPUT_IS, OUTPUT_STARTS, OUTPUT_HAS, OUTPUT_LACKS, OUTPUT_ENDS, ERRORS_ARE, NORMAL_MODE, FILE_IS, FILES
};
// clang-format on

struct Step {
    Act act;
    std::string text = {};
    std::string bytes = {};
    int number = 0;
    int col = 0;
    const std::vector<LookKey> *keys = &COLOUR_KEYS;
    std::vector<std::string> args = {};
    Launch launch = {};
};

// The editor's cursor where it starts.
const Step AT_START{CURSOR, "", "", 13, 13};

// The editor under strace, which makes system calls fail; LeakSanitizer
// cannot work under ptrace.
const Launch UNDER_STRACE{
    "xterm-256color", false, false, {"ASAN_OPTIONS=halt_on_error=1:detect_leaks=0"}, "/usr/bin/strace"};

Step start(const std::vector<std::string> &args, const Launch &launch = {}, int lines = 40, int cols = 80)
{
    return {START, "", "", lines, cols, &COLOUR_KEYS, args, launch};
}

// The acts, a line each where one will do.
void run_step(std::optional<EditorTerminal> &term, const Step &step)
{
    const std::string &text = step.text;
    const int number = step.number;
    const auto line = [&] {
        std::string shown = term->text(number);
        return shown.erase(shown.find_last_not_of(' ') + 1);
    };
    const auto output_has_text = [&] { return term->output().find(text) != std::string::npos; };
    const auto look_of_code = [&](int code) { return code < 0 ? term->cell(13, 13) : term->cell(0, code); };
    double cpu = 0;
    // clang-format off
    switch (step.act) {
    case WRITE: write_file(text, step.bytes); break;
    case SHELL: EXPECT_EQ(std::system(text.c_str()), 0) << text; break;
    case START: term.emplace(step.args, number, step.col, step.launch); break;
    case TYPE: term->type(text); break;
    case SEND: term->send(text); break;
    case PRESS: term->press(static_cast<VTermKey>(number)); break;
    case RESIZE: term->resize(number, step.col); break;
    case RESIZE_STORM:
        for (int i = 0; i < 40; i++) {
            term->resize(i % 2 == 0 ? 20 : 50, i % 3 == 0 ? 25 : 90);
            term->pump(i % 5);
        }
        term->resize(40, 80);
        break;
    case SIGNAL: term->send_signal(number); break;
    case HANG_UP: term->hang_up(); break;
    case PUMP: term->pump(number); break;
    case IDLE:
        term->pump(200);
        cpu = term->cpu_seconds();
        term->pump(number);
        EXPECT_LT(term->cpu_seconds() - cpu, number / 10000.0);
        break;
    case CURSOR: EXPECT_TRUE(term->wait_for_cursor(number, step.col)); break;
    case SHOWS: EXPECT_TRUE(term->wait_for_picture(lines_of(text), *step.keys, std::max(number, 5000)));
        break;
    case LINE: term->wait_for([&] { return line() == text; }); EXPECT_EQ(line(), text); break;
    case REPAINT: EXPECT_TRUE(term->matches_whole_repaint()); break;
    case DISTINCT:
        for (int a = -1; a < CODE_COUNT; a++)
            for (int b = a + 1; b < CODE_COUNT; b++)
                EXPECT_FALSE(look_of_code(a) == look_of_code(b)) << look_of_code(a);
        break;
    case COLOUR: EXPECT_EQ(sends_colour(term->output()), number == 1); break;
    case CURSOR_LINE: EXPECT_EQ(term->cursor_line(), number); break;
    case EXIT: EXPECT_EQ(term->wait_exit(), number); break;
    case OUTPUT_IS: EXPECT_EQ(term->output(), text); break;
    case OUTPUT_STARTS: EXPECT_EQ(term->output().substr(0, text.size()), text); break;
    case OUTPUT_HAS: EXPECT_TRUE(term->wait_for(output_has_text)) << term->output(); break;
    case OUTPUT_LACKS: EXPECT_EQ(term->output().find(text), std::string::npos) << term->output(); break;
    case OUTPUT_ENDS: EXPECT_TRUE(ends_with(term->output(), text)) << term->output(); break;
    case ERRORS_ARE: EXPECT_EQ(term->errors(), text); break;
    case NORMAL_MODE: EXPECT_TRUE(term->in_normal_mode()); break;
    case FILE_IS: EXPECT_EQ(read_file(text), step.bytes) << text; break;
    case FILES: EXPECT_EQ(std::distance(fs::directory_iterator("."), {}), number); break;
    }
    // clang-format on
}

// A script is a test of its own, named by its name: phases of steps, run
// in order.
struct Script {
    std::string name;
    std::vector<std::vector<Step>> phases;
};

std::ostream &operator<<(std::ostream &out, const Script &script)
{
    return out << script.name;
}

std::string name_of(const ::testing::TestParamInfo<Script> &info)
{
    return info.param.name;
}

// Each script runs in a folder of its own, and ends at its first failed
// step, which its failure names.
class EditorScript : public Editor, public ::testing::WithParamInterface<Script> {};

TEST_P(EditorScript, Runs)
{
    std::optional<EditorTerminal> term;
    const std::vector<std::vector<Step>> &phases = GetParam().phases;
    for (std::size_t phase = 0; phase < phases.size(); phase++)
        for (std::size_t step = 0; step < phases[phase].size() && !HasFailure(); step++) {
            SCOPED_TRACE("phase " + std::to_string(phase + 1) + ", step " + std::to_string(step + 1));
            run_step(term, phases[phase][step]);
        }
}

// ---- The picture ----------------------------------------------------------

// The default screen with a star laid where the cursor was, the cursor
// moved on.
const std::string STAR_LAID = screen({{14, " #            *X            #"}}, DEFAULT_SCREEN);

std::vector<Script> picture_scripts()
{
    const Step escape{PRESS, "", "", VTERM_KEY_ESCAPE};
    const Step f1{PRESS, "", "", VTERM_KEY_FUNCTION(1)};
    const Step home{PRESS, "", "", VTERM_KEY_HOME};
    const Step unbound{SEND, std::string("xZ!\r\0", 5)}; // NUL: Ctrl-Space
    const std::string codes = screen({{1, "  #.*=5678C"}, {14, "              X"}});
    std::string walk = std::string(13, 'w') + std::string(13, 'a');
    for (const CellCode &row : CELL_CODES)
        walk += std::string(1, row.key) + "d";
    std::vector<std::vector<Step>> looks = {
        {{WRITE, "level", level_text({})}, start({"level"}), AT_START, {SEND, walk}},
        {{SHOWS, screen({{1, "  #.*=5678CX"}})}, {TYPE, "q"}, {EXIT}},
        {{FILE_IS, "level", level_text({0, 1, 2, 3, 4, 5, 6, 7, 8, 9})},
         {SHELL, QUORVELLA_EDIT " --print level | " QUORVELLA_EDIT
                                " --from-text - again && cmp level again && " QUORVELLA_EDIT
                                " --print --format=svg level | sed -n 's/.*fill=\"\\(.*\\)\" "
                                "d=\"M\\([0-9]*\\) 0h1.*/\\2 \\1/p' | sort -n >svg"},
         {FILE_IS, "svg",
          "1 #e5e5e5\n2 url(#dot-white)\n3 url(#star-blue)\n4 #00cdcd\n5 url(#ghost-red)\n"
          "6 url(#ghost-cyan)\n7 url(#ghost-magenta)\n8 url(#ghost-yellow)\n9 url(#mouth-yellow)\n"}}};
    for (const auto &[launch, keys, colour] : {std::tuple{Launch{"vt100"}, &PLAIN_KEYS, 0},
                                               {Launch{"vt220"}, &PLAIN_KEYS, 0},
                                               {Launch{"xterm-mono"}, &PLAIN_KEYS, 0},
                                               {with_environment({"NO_COLOR=1"}), &PLAIN_KEYS, 0},
                                               {with_environment({"NO_COLOR="}), &COLOUR_KEYS, 1}})
        looks.push_back({start({"level"}, launch), Step{SHOWS, codes, "", 0, 0, keys}, Step{DISTINCT},
                         Step{COLOUR, "", "", colour}, start({"--print", "level"}, launch),
                         Step{SHOWS, " #.*=5678C", "", 0, 0, keys}});
    const std::string odd_codes = level_text(
        {12, 0, 2, 12, 3, -7, 100, 4, 99, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 12});
    const std::string odd_screen =
        screen({{1, " ~ ..***==                  #"}, {2, " #"}, {14, "              X"}});
    const std::string odd_printed = "  ..***==                  #\n#";
    const std::string cup_only_entry =
        "cup-only|cursor motion alone,\n\tcols#80, lines#40,\n\tcup=\\E[%i%p1%d;%p2%dH,\n";
    const Launch cup_only{"cup-only", false, false, {"TERMINFO=terminfo"}};
    const std::string cup_only_screen =
        screen({{1, "  #.*:5678CC"}, {14, "              X"}, {31, " 4) :   5-8) 5   9) C   F/C/Q"}});
    const Step printed_plainly{SHOWS, " #.*=5678C?", "", 0, 0, &NO_KEYS};
    return {
        // The whole screen: the border, the pieces and the cursor; the legend
        // with its swatches; screen line 0, column 0 and all below the legend
        // blank; line 29 showing the grid's last row, not the legend's first
        // line. Keys that no binding names, NUL too, change nothing on it:
        // neither an empty cell nor a star, so that a binding to any code would show.
        {"DefaultLevelPictureAndUnboundKeys",
         {{start({"missing-level"}), {SHOWS, DEFAULT_SCREEN}, unbound, escape, f1, home},
          {{TYPE, "3"}, unbound, escape, f1, home, {TYPE, "d"}, {SHOWS, STAR_LAID, "", 8000}}}},
        // Every code by its key (one without a key by NUL, which sets nothing):
        // on the screen, saved, through --print's picture and back, in SVG.
        // Without colour (a monochrome TERM, or NO_COLOR set and not empty)
        // every code and the cursor look different by glyph and attribute
        // alone, the swatches look like the grid, and no colour is sent. An
        // empty NO_COLOR changes nothing: every code in its colours. --print
        // draws the grid with the same looks, without the cursor.
        {"EveryCodeByItsKeyInEveryOutputAndWithoutColour", looks},
        // A code without a look takes the glyph and colour of the cell before
        // it; the very first cell takes the cursor's colour from the repaint
        // before. --print draws them alike, across the end of a row too.
        {"UnknownCodesTakeTheLookLastChosen",
         {{{WRITE, "level", odd_codes}, start({"level"}), AT_START, {SHOWS, odd_screen}},
          {start({"--print", "level"}), {EXIT}, {SHOWS, odd_printed}}}},
        // A terminal that can only move its cursor: every code still has a
        // glyph of its own, a wall is '#', and --print writes plain text
        // there, as on a dumb terminal.
        {"ATerminalWithCursorMotionAlone",
         {{{WRITE, "cup-only", cup_only_entry}, {SHELL, "tic -o terminfo cup-only"}},
          {{WRITE, "level", level_text({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12})}},
          {start({"level"}, cup_only), {SHOWS, cup_only_screen, "", 0, 0, &CHECKER_KEYS}},
          {start({"--print", "level"}, cup_only), {EXIT}, printed_plainly},
          {start({"--print", "level"}, Launch{"dumb"}), {EXIT}, printed_plainly}}},
    };
}

INSTANTIATE_TEST_SUITE_P(Picture, EditorScript, ::testing::ValuesIn(picture_scripts()), name_of);

// ---- Keys -----------------------------------------------------------------

std::vector<Script> key_scripts()
{
    const std::string filled = R"(
 #.678C......................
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
 ............................
 0)     1) #     2) .   3) *
 4) =   5-8) 5   9) C   F/C/Q)";
    const std::string pad = screen({{1, " # 678C"}, {2, "  *.X"}});
    const std::string cleared = screen({{1, " # 678C"}, {2, "  * X"}});
    const std::string foreign_keys =
        "\x1b[1;5C\x1b[1;2F\x1b[1~\x1b[4~\x1b[<0;12;5M\x1b[M !!\x1b[200~\x1b[201~\x1bO5P\x1bO3F\x1b[[C";
    const std::string unchanged = screen({{1, " . ."}, {14, "               X"}});
    const Launch screen_term{"screen"};
    const Launch escape_delay = with_environment({"ESCDELAY=50"});
    const std::string late_bracket = "[1;2F\x1b"
                                     "3\x1b\x1b";
    const std::string escaped = screen({{14, "              *X"}});
    const std::string escaped_level = level_of(escaped, '=');
    const std::string burst = "3d3d3d\x1bOB\x1bOB4a4w5" + std::string(20, 'a') + "2";
    const std::string burst_acted = screen({{14, "              ***"}, {16, "                =="}});
    const std::string burst_end = screen({{15, "                5       X"}}, burst_acted);
    const std::string dot_left = screen({{15, "                5       .X"}}, burst_acted);
    std::vector<std::vector<Step>> suspended = {{start({"level"}), AT_START}};
    for (int i = 0; i < 20; i++)
        suspended.push_back({{SEND, "wsws\x1a"}, {PUMP, "", "", 5}, {SIGNAL, "", "", SIGCONT}});
    suspended.push_back({{TYPE, "d"}, {CURSOR, "", "", 13, 14}});
    return {
        // Every binding but the codes' keys (EveryCodeByItsKey...), each
        // checked on the whole screen or by where the cursor goes: the moves
        // wrap at every edge, in both cases and as arrows; the number pad
        // sets cells and places a piece, which leaves its old cell empty; f
        // and c fill and clear in both cases, hand-laid dots included.
        {"EveryBindingOnTheWholeScreen",
         {{{WRITE, "level", level_text({1, 5, 6, 7, 8, 9})}, start({"level"}), AT_START},
          {{TYPE, std::string(15, 'd')}, {CURSOR, "", "", 13, 0}, {TYPE, "a"}, {CURSOR, "", "", 13, 27}},
          {{TYPE, "A"}, {CURSOR, "", "", 13, 26}, {PRESS, "", "", VTERM_KEY_LEFT}, {CURSOR, "", "", 13, 25}},
          {{TYPE, "D"}, {CURSOR, "", "", 13, 26}, {PRESS, "", "", VTERM_KEY_RIGHT}, {CURSOR, "", "", 13, 27}},
          {{TYPE, std::string(13, 'w')}, {CURSOR, "", "", 0, 27}, {TYPE, "w"}, {CURSOR, "", "", 28, 27}},
          {{TYPE, "s"}, {CURSOR, "", "", 0, 27}, {TYPE, "W"}, {CURSOR, "", "", 28, 27}},
          {{PRESS, "", "", VTERM_KEY_UP}, {CURSOR, "", "", 27, 27}, {TYPE, "S"}, {CURSOR, "", "", 28, 27}},
          {{PRESS, "", "", VTERM_KEY_DOWN}, {CURSOR, "", "", 0, 27}, {TYPE, "sdd"}, {CURSOR, "", "", 1, 1}},
          {{PRESS, "", "", VTERM_KEY_KP_3}, {CURSOR, "", "", 1, 1}, {TYPE, "d"}},
          {{PRESS, "", "", VTERM_KEY_KP_2}, {CURSOR, "", "", 1, 2}, {TYPE, "d"}},
          {{PRESS, "", "", VTERM_KEY_KP_5}, {CURSOR, "", "", 1, 3}, {SHOWS, pad}},
          {{TYPE, "f"}, {SHOWS, filled}, {TYPE, "C"}, {SHOWS, cleared}},
          {{TYPE, "F"}, {SHOWS, filled}, {TYPE, "c"}, {SHOWS, cleared}}}},
        // Sequences curses does not decode come in as Escape and their bytes;
        // none of those bytes may act, whatever TERM says: the digits would
        // set cells, 'C' clear the dots and 'F' fill them. Mouse reports and
        // paste markers too.
        {"ForeignEscapeSequencesChangeNothing",
         {{{WRITE, "level", level_text({2, 0, 2})}},
          {start({"level"}, screen_term), AT_START, {SEND, foreign_keys}, {TYPE, "d"}, {SHOWS, unchanged}},
          {start({"level"}), AT_START, {SEND, foreign_keys}, {TYPE, "d"}, {SHOWS, unchanged}}}},
        // A lone Escape does nothing, and a key after it acts, as Alt plus a
        // key does. A '[' that comes after curses has given up waiting
        // (ESCDELAY) still starts a sequence. Ctrl-S does not stop the
        // screen, and flow control is back on at the end.
        {"EscapeAloneOrBeforeAKeyAndCtrlS",
         {{{WRITE, "level", level_text({})}, start({"level"}, escape_delay), AT_START},
          {{SEND, "\x13\x1b"}, {PUMP, "", "", 300}, {SEND, late_bracket}, {PUMP, "", "", 300}},
          {{SEND, "d4"}, {SHOWS, escaped}, {SEND, "\x1bq"}, {EXIT}, {FILE_IS, "level", escaped_level}},
          {{NORMAL_MODE}}}},
        // After a suspend, curses drops the keys typed ahead; the editor goes
        // on.
        {"SuspendAndResumeWithKeysPending", suspended},
        // Every key acts once, however fast they come, also after a long
        // idle, in which the editor sleeps: a loop that polls without pause
        // would use most of a processor. The last key, a dot, waits under the
        // cursor.
        {"KeysInOneBurstAfterAnIdleAllAct",
         {{{WRITE, "level", level_text({})}, start({"level"}), AT_START, {IDLE, "", "", 1500}},
          {{SEND, burst}, {SHOWS, burst_end}, {TYPE, "d"}, {SHOWS, dot_left}}}},
    };
}

INSTANTIATE_TEST_SUITE_P(Keys, EditorScript, ::testing::ValuesIn(key_scripts()), name_of);

// ---- Every frame the whole level ------------------------------------------

// After each event the screen is the level, the cursor and the legend or
// notice, every cell as a whole repaint draws it, though a frame draws
// only what changed: with each notice and the key that takes it away,
// resizes, a suspend, a paste, keys typed during start-up, codes without
// a look, and on every kind of terminal.
std::vector<Script> frame_scripts()
{
    const Step newer_copy{WRITE, "level.save", level_text({3})};
    const Step a_level{WRITE, "level", default_level_text()};
    const Step check{REPAINT};
    const Step q{TYPE, "q"};
    const std::vector<Step> dismissed = {check, {TYPE, "d"}, check};
    const std::string odd_codes = level_text({-1, 10, 3, 99, 5, -2147483647, 4, 12, 2});
    const Launch shell{"xterm-256color", false, true, {}, "/bin/bash"};
    const std::string in_shell = std::string(QUORVELLA_EDIT) + " level\r";
    const Launch typed_ahead{"xterm-256color", false, false, {}, "", "3d3s"};
    const std::string paste = repeated("3d2a", 700) + "s";
    return {
        {"ANewerCopy", {{newer_copy, start({"level"})}, dismissed}},
        {"Xterm", {{newer_copy, start({"level"}, Launch{"xterm"})}, dismissed}},
        {"Vt100", {{newer_copy, start({"level"}, Launch{"vt100"})}, dismissed}},
        {"XtermMono", {{newer_copy, start({"level"}, Launch{"xterm-mono"})}, dismissed}},
        {"NoColor", {{newer_copy, start({"level"}, with_environment({"NO_COLOR=1"}))}, dismissed}},
        {"NotReadNotOverwrittenNotSaved",
         {{{SHELL, "ln -s level level"}, start({"level"})},
          {check, q, check, q, check, q, {LINE, " Not saved, q to retry:", "", 30}},
          dismissed}},
        {"ChangedOnDisk",
         {{a_level, start({"level"}), AT_START, {WRITE, "level", level_text({2})}, {TYPE, "3q"}}, dismissed}},
        {"AResizeWhileANoticeShows",
         {{newer_copy, start({"level"}), check, {RESIZE, "", "", 50, 100}, check, {RESIZE, "", "", 40, 80}},
          dismissed}},
        {"TooSmallAndBackThenAStormOfResizes",
         {{newer_copy, start({"level"}), check, {RESIZE, "", "", 20, 12}, check, {RESIZE, "", "", 40, 80}},
          {check, {RESIZE_STORM}},
          dismissed}},
        {"CtrlZAndFgInAShell",
         {{newer_copy, start({"--norc", "--noprofile", "-i"}, shell), {TYPE, in_shell}, AT_START},
          {{TYPE, "\x1a"}, {OUTPUT_HAS, "Stopped"}, {TYPE, "fg\r"}, {LINE, "   & & & &", "", 3}},
          dismissed}},
        {"APaste", {{a_level, start({"level"}), {SEND, paste}, {CURSOR, "", "", 14, 13}, check}}},
        {"KeysTypedDuringStartUp", {{newer_copy, start({"level"}, typed_ahead)}, dismissed}},
        {"CodesWithoutALook",
         {{newer_copy, {WRITE, "level", odd_codes}, {SHELL, "touch -d @1000000000 level"}, start({"level"})},
          {check, {TYPE, "wd"}},
          dismissed}},
    };
}

INSTANTIATE_TEST_SUITE_P(Frames, EditorScript, ::testing::ValuesIn(frame_scripts()), name_of);

// ---- Saving and quitting ----------------------------------------------------

std::vector<Script> saving_scripts()
{
    const std::string saved_as = "\r\n\r\nFile saved as: ";
    const Step interrupted{EXIT, "", "", 1}; // by Ctrl-C, as curses ends
    const std::string sound = level_text({1, 2, 3, 12, -7});
    std::vector<std::vector<Step>> saves = {{{WRITE, "level.txt", sound}}};
    for (const auto &[args, key, saved] : {std::tuple{std::vector<std::string>{"level.txt"}, "q", sound},
                                           {{"new.lvl"}, "Q", default_level_text()},
                                           {{"ab", "cd", "ef"}, "q", default_level_text()},
                                           {{std::string(255, 'n')}, "q", default_level_text()}})
        saves.push_back({start(args), AT_START, Step{TYPE, key}, Step{EXIT},
                         Step{OUTPUT_ENDS, saved_as + args[0] + "\r\n"}, Step{FILE_IS, args[0], saved},
                         Step{ERRORS_ARE}, Step{NORMAL_MODE}});
    saves.push_back({{FILES, "", "", 4}});

    const std::string kept = "Damaged original kept in: level.orig.1\r\n\r\n\r\nFile saved as: level\r\n";
    const std::string large = "1 x 3 4" + std::string(20000, ' ');
    const Launch small_files{"xterm-256color", false, false, {}, "", "", 10000};
    const std::string not_kept = " Damaged original not kept,";
    const std::string too_large = " q again to overwrite it (File too large)";

    const std::string changed = " Changed on disk since load,";
    const std::string again = " q again to overwrite it";
    const std::string moved = screen({{1, " #"}, {14, "               X"}});
    const std::string warned = screen({{1, " #"}, {14, "              X"}, {30, changed}, {31, again}});
    const std::string warned_moved = screen({{30, changed}, {31, again}}, moved);
    const std::string small = "Window too small\nneeds 32 x 29\nChanged on disk since...";
    const std::string smaller = small + "\nq again to overwrite it";
    const std::string made = screen({{30, changed}, {31, again}}, DEFAULT_SCREEN);

    std::string accents;
    for (int i = 0; i < 60; i++)
        accents += "\u00e9";
    const std::string name = "the-dungeon-of-doom-" + accents + "-02.lvl";
    const std::string links = " Too many levels of symbolic links";
    // The copy's name as the picture shows it, a column a character: its
    // end is cut to the columns there are, never inside a character.
    const std::string copy_end = " ...m-" + std::string(60, '?') + "-02.lvl.save.1";
    const std::string not_read = screen({{30, " Level file not read:"}, {31, links}}, DEFAULT_SCREEN);
    const std::string newer = screen({{30, " Newer edits kept in:"}, {31, copy_end}}, DEFAULT_SCREEN);
    const std::string newer_end = " ...m-" + accents + "-02.lvl.save.1";
    const std::string not_read_q = screen({{30, " Level file not read,"}, {31, again}}, DEFAULT_SCREEN);
    const std::string not_saved = screen({{30, " Not saved, q to retry:"}, {31, links}}, DEFAULT_SCREEN);
    const std::string wide = "a\u95a2\u95a2\u95a2\u95a2\u95a2\u95a2\u95a2\u95a2\u95a2\u95a2\u95a2\u95a2\u95a2"
                             "\u95a2\u95a2\u95a2\u95a2\u95a2\u95a2\u95a2";
    const std::string wide_end = " ..." + wide.substr(13) + ".save";
    std::string bytes;
    for (int i = 0; i < 20; i++)
        bytes += "a\xe9";

    std::vector<std::vector<Step>> hostile;
    hostile.reserve(HOSTILE_NAMES.size() + 1);
    for (const HostileName &row : HOSTILE_NAMES)
        hostile.push_back(
            {Step{WRITE, row.name + ".save", "1"}, start({"--", row.name}),
             Step{LINE, " " + (row.on_screen.empty() ? row.printed : row.on_screen) + ".save", "", 31},
             Step{TYPE, "q"}, Step{EXIT}, Step{OUTPUT_ENDS, saved_as + row.printed + "\r\n"},
             Step{FILE_IS, row.name, default_level_text()}});
    hostile.push_back({Step{WRITE, "\u00c9.save", "1"}, start({"\u00c9"}, with_environment({"LC_ALL=C"})),
                       Step{LINE, " \\xc3\\x89.save", "", 31}});

    const Launch typing_ahead{"xterm-256color", false, false, {}, "", "dq"};
    const std::string not_dismissed = screen({{30, " Newer edits kept in:"}, {31, " level.save"}}, moved);
    const std::string set = screen({{1, " #"}, {14, "              ="}});
    const std::string starred = screen({{1, " #"}, {14, "              *X"}});
    const std::string edited = level_of(starred);
    const std::string dotted = screen({{1, " #"}, {14, "              ."}});
    const std::string edits_kept = "\r\n\r\nLevel not saved; edits kept in: level.save";

    const std::string retry = " Not saved, q to retry:";
    const std::string later_saved = saved_as + "later/level\r\n";
    const std::vector<std::string> cut_short = {"-o/dev/null", "-einject=ftruncate:error=EIO", QUORVELLA_EDIT,
                                                "linked"};
    const std::string left = " Level left too long (Input/output error), edits kept in:";
    return {
        // 'q' writes the level where the first argument says, and says where:
        // a level loaded from it, the default level for a file that is
        // missing, a two-character path with arguments after it, the longest
        // path allowed; no kept original of a sound file, nothing named by
        // later arguments.
        {"QuitSavesTheLevelAndSaysWhere", saves},
        // What the reader could not take is kept before the first save
        // overwrites it. Where it cannot be kept (here a damaged file larger
        // than the editor may write), 'q' warns with the reason, and a second
        // 'q' saves without it.
        {"QuitKeepsADamagedOriginal",
         {{{WRITE, "level", "1 x 3 4"}, {WRITE, "level.orig", "taken"}, start({"level"}), AT_START},
          {{TYPE, "q"}, {EXIT}, {OUTPUT_ENDS, kept}, {FILE_IS, "level.orig.1", "1 x 3 4"}},
          {{FILE_IS, "level.orig", "taken"}, {FILE_IS, "level", level_text({1})}, {WRITE, "large", large}},
          {start({"large"}, small_files), AT_START, {TYPE, "q"}, {LINE, not_kept, "", 30}},
          {{LINE, too_large, "", 31}, {FILE_IS, "large", large}, {TYPE, "q"}, {EXIT}},
          {{FILE_IS, "large", level_text({1})}, {SHELL, "test ! -e large.orig"}}}},
        // Another program's version of the file, or a file made where there
        // was none, is overwritten only on a second 'q' right after the
        // warning. Too small for the editor, the warning still shows; with no
        // room even for that, 'q' warns again instead of overwriting.
        {"QuitWarnsOfAFileChangedOnDisk",
         {{{WRITE, "level", level_text({1})}, start({"level"}), AT_START, {WRITE, "level", level_text({2})}},
          {{TYPE, "q"}, {SHOWS, warned}, {RESIZE, "", "", 20, 24}, {SHOWS, smaller, "", 0, 0, &NO_KEYS}},
          {{RESIZE, "", "", 3, 24}, {SHOWS, small, "", 0, 0, &NO_KEYS}, {TYPE, "q"}},
          {{RESIZE, "", "", 40, 80}, {SHOWS, warned}, {FILE_IS, "level", level_text({2})}},
          {{TYPE, "d"}, {SHOWS, moved}, {TYPE, "q"}, {SHOWS, warned_moved}},
          {{FILE_IS, "level", level_text({2})}, {TYPE, "q"}, {EXIT}, {FILE_IS, "level", level_text({1})}},
          {start({"new"}), AT_START, {WRITE, "new", "made meanwhile"}, {TYPE, "q"}, {SHOWS, made}}}},
        // A level file that exists but cannot be read (here a loop of links)
        // is named at start-up with its reason, whole where the terminal is
        // wide enough, then the newest recovery copy, whose long name shows
        // its end. A 'q' while that notice still waits only shows it; the
        // next warns before anything is written over the file. Wide
        // characters whole, also across the legend's right edge (those the
        // C library cannot measure: NoticesAndMessagesNameTheRealFile), and
        // a byte's escape whole where the name is cut.
        {"ALevelFileNotReadIsNamedAndWarnedOf",
         {{{SHELL, "ln -s " + name + " " + name}, {WRITE, name + ".save", "1"}},
          {{WRITE, name + ".save.1", "2"}, {SHELL, "touch -d @2000000000 " + name + ".save.1"}},
          {start({name}), {SHOWS, not_read}, {TYPE, "q"}, {SHOWS, newer}, {LINE, newer_end, "", 31}},
          {{TYPE, "q"}, {SHOWS, not_read_q}, {TYPE, "q"}, {SHOWS, not_saved}},
          {{WRITE, wide + ".save", "1"}, start({wide}, Launch{}, 40, 41), {LINE, wide_end, "", 31}},
          {{WRITE, bytes + ".save", "1"},
           start({bytes}, Launch{}, 40, 41),
           {LINE, " ...a\\xe9a\\xe9a\\xe9a\\xe9a\\xe9a\\xe9.save", "", 31}}}},
        // Each notice and message that names a file names the real one, as
        // the log writes it: the newer recovery copy at start-up (a character
        // the C library cannot measure shown escaped, whole; a byte of UTF-8
        // as its escape where the locale's encoding is not UTF-8), and the
        // level saved.
        {"NoticesAndMessagesNameTheRealFile", hostile},
        // A hangup or a termination keeps the edits in a new copy beside the
        // level file, which itself stays as it was; without edits (cursor
        // moves and an undone fill) nothing is written. The next start names
        // the copy, newer than the level, until a key that comes once it is
        // on screen: keys typed ahead act, but dismiss nothing and save
        // nothing. Ctrl-\ ends as a termination does. An interrupt keeps
        // nothing.
        {"HangupAndTerminationKeepTheEditsAnInterruptNothing",
         {{{WRITE, "level", level_text({1})}, start({"level"}), AT_START, {TYPE, "fcd"}},
          {{CURSOR, "", "", 13, 14}, {HANG_UP}, {EXIT}, {SHELL, "test ! -e level.save"}},
          {start({"level"}), AT_START, {TYPE, "4d"}, {CURSOR, "", "", 13, 14}, {HANG_UP}, {EXIT}},
          {{FILE_IS, "level.save", level_of(set)}, start({"level"}, typing_ahead), {SHOWS, not_dismissed}},
          {{TYPE, "a3d"}, {SHOWS, starred}},
          {{SIGNAL, "", "", SIGTERM}, {EXIT}, {OUTPUT_ENDS, edits_kept + ".1\r\n"}, {NORMAL_MODE}},
          {{FILE_IS, "level.save.1", edited}, {FILE_IS, "level", level_text({1})}},
          {start({"level"}), AT_START, {TYPE, "2d"}, {CURSOR, "", "", 13, 14}, {SEND, "\x1c"}, {EXIT}},
          {{OUTPUT_ENDS, edits_kept + ".2\r\n"}, {NORMAL_MODE}, {FILE_IS, "level.save.2", level_of(dotted)}},
          {start({"level"}), AT_START, {SEND, "1\x03"}, interrupted, {NORMAL_MODE}},
          {{FILE_IS, "level", level_text({1})}, {FILES, "", "", 4}}}},
        // A failed save keeps the editor and the level; a resize is no key
        // and leaves its notice. The 'q' that agreed to overwrite one change
        // on disk agrees to no later one; the next key brings the legend back
        // and acts as usual. A save in place (a second name) that fails once
        // it has changed the file keeps the edits in a copy before anything
        // can end the editor.
        {"AFailedSaveKeepsTheEditorAndTheLevel",
         {{{SHELL, "mkdir later"}, {WRITE, "later/level", level_text({1})}, start({"later/level"}), AT_START},
          {{WRITE, "later/level", level_text({2})}, {TYPE, "3q"}, {LINE, changed, "", 30}},
          {{SHELL, "rm -r later"}, {TYPE, "q"}, {LINE, retry, "", 30}},
          {{LINE, " No such file or directory", "", 31}, AT_START, {OUTPUT_LACKS, "File saved as"}},
          {{RESIZE, "", "", 41, 81}, AT_START, {LINE, retry, "", 30}},
          {{SHELL, "mkdir later"}, {WRITE, "later/level", level_text({4})}, {TYPE, "q"}},
          {{LINE, changed, "", 30}, {FILE_IS, "later/level", level_text({4})}, {TYPE, "d"}, {SHOWS, starred}},
          {{TYPE, "qq"}, {EXIT}, {OUTPUT_ENDS, later_saved}, {FILE_IS, "later/level", edited}},
          {{WRITE, "linked", level_text({1}) + " and an old end"}, {SHELL, "ln linked link"}},
          {start(cut_short, UNDER_STRACE), AT_START, {TYPE, "3q"}, {LINE, left, "", 30}},
          {{LINE, " linked.save", "", 31}, {FILE_IS, "linked.save", edited}, {SEND, "\x03"}, interrupted}}},
    };
}

INSTANTIATE_TEST_SUITE_P(Saving, EditorScript, ::testing::ValuesIn(saving_scripts()), name_of);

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

// ---- Arguments and terminal size ------------------------------------------

std::vector<Script> start_scripts()
{
    const std::string no_path = "You must specify a file to use (load and save)\r\n\r\n";
    const std::string too_long_path = "./" + std::string(254, 'n');
    const std::string too_long = "The file path is too long: at most 255 characters are allowed\r\n\r\n";
    const std::string usage = "Usage: quorvella-edit [--] LEVEL_FILE\r\n";
    std::vector<std::vector<Step>> too_small;
    for (const auto &[lines, cols] : {std::pair{31, 29}, {32, 28}, {24, 80}})
        too_small.push_back({start({"level"}, Launch{}, lines, cols), Step{EXIT},
                             Step{ERRORS_ARE, SIZE_REFUSAL}, Step{OUTPUT_ENDS, "\r\n\r\n"},
                             Step{OUTPUT_LACKS, "Sorry"}, Step{NORMAL_MODE}});
    const Launch shell{"xterm-256color", false, true};
    too_small.push_back({start({"level"}, shell, 24, 80), {EXIT}, {SHOWS, SIZE_REFUSAL, "", 0, 0, &NO_KEYS}});
    too_small.push_back({{CURSOR_LINE, "", "", 8}, {SHELL, "test ! -e level"}});
    const std::string no_such = "TERM is \"no-such-terminal\"";
    const std::string escaped = "TERM is \"x\\x1b[2J\\ny\"";
    const std::string dumb = "TERM is \"dumb\", a terminal that cannot move its cursor";
    // A wait for keys that fails for good ends the editor as a hangup does,
    // instead of spinning.
    const std::vector<std::string> no_wait = {"-o/dev/null", "-einject=ppoll:error=ENOMEM", QUORVELLA_EDIT,
                                              "level"};
    const Step no_level{SHELL, "test ! -e level"};
    return {
        // Paths the editor refuses before it touches anything: none, one
        // character, longer than 255 characters.
        {"PathsRefused",
         {{start({}), {EXIT}, {OUTPUT_IS, no_path}, {ERRORS_ARE}},
          {start({"x"}), {EXIT}, {OUTPUT_IS, no_path}, {ERRORS_ARE}},
          {start({too_long_path}), {EXIT}, {OUTPUT_IS, too_long}, {ERRORS_ARE}, {FILES, "", "", 0}}}},
        // Only the exact first arguments --help and --version are options; a
        // level file may be named like one, after --.
        {"HelpAndVersionStartNothingAndTouchNoFile",
         {{start({"--help", "level"}), {EXIT}, {OUTPUT_STARTS, usage}, {OUTPUT_HAS, "man quorvella-edit"}},
          {start({"--version"}), {EXIT}, {OUTPUT_IS, "quorvella-edit " QUORVELLA_VERSION "\r\n"}},
          {{FILES, "", "", 0}, start({"./--help"}), AT_START, {TYPE, "q"}, {EXIT}},
          {start({"--", "--version"}), AT_START, {TYPE, "q"}, {EXIT}},
          {{FILE_IS, "--help", default_level_text()}, {FILE_IS, "--version", default_level_text()}}}},
        // Curses mode is left once, so the message stays whole above the
        // cursor, where a shell's prompt comes next.
        {"TooSmallTerminalIsRefused", too_small},
        // The smallest terminal takes the whole editor. Below the minimum a
        // notice stands in for it; keys still act, and the whole picture
        // comes back, drawn anew, once the editor fits again; the grid keeps
        // its size in a larger one.
        {"ResizesBelowTheMinimumAndBack",
         {{start({"level"}, Launch{}, 32, 29), {SHOWS, DEFAULT_SCREEN}, {RESIZE, "", "", 20, 12}},
          {{LINE, "needs 32 ...", "", 1}, {LINE, "Window to...", "", 0}, {TYPE, "3d"}},
          {{RESIZE, "", "", 32, 29}, {SHOWS, STAR_LAID}, {RESIZE, "", "", 60, 100}, {SHOWS, STAR_LAID}},
          {{RESIZE, "", "", 10, 40}, {LINE, "Window too small", "", 0}, {TYPE, "q"}, {EXIT}},
          {{FILE_IS, "level", level_of(STAR_LAID)}}}},
        {"UnusableTerminalOrKeyboardAtItsEndEndsTheEditor",
         {{start({"level"}, Launch{nullptr}), {EXIT}, {OUTPUT_HAS, "TERM is not set"}, {NORMAL_MODE}},
          {start({"level"}, Launch{""}), {EXIT}, {OUTPUT_HAS, "TERM is \"\""}, {NORMAL_MODE}},
          {start({"level"}, Launch{"no-such-terminal"}), {EXIT}, {OUTPUT_HAS, no_such}, {NORMAL_MODE}},
          {start({"level"}, Launch{"x\x1b[2J\ny"}), {EXIT}, {OUTPUT_HAS, escaped}, {NORMAL_MODE}},
          {start({"level"}, Launch{"dumb"}), {EXIT}, {OUTPUT_HAS, dumb}, {NORMAL_MODE}},
          {start({"level"}, Launch{"xterm-256color", true}), {EXIT}, {NORMAL_MODE}, no_level},
          {start(no_wait, UNDER_STRACE), {EXIT}, {NORMAL_MODE}, no_level}}},
    };
}

INSTANTIATE_TEST_SUITE_P(Start, EditorScript, ::testing::ValuesIn(start_scripts()), name_of);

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
    const std::string shown = R"(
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
 4) =   5-8) 5   9) C   F/C/Q)";
    EXPECT_TRUE(term.wait_for_picture(lines_of(shown), COLOUR_KEYS, 20000));
    EXPECT_LT(term.output().size() - first_frame, 12 * first_frame) << "a few frames in all, not one a key";
    term.type("q");
    ASSERT_EQ(term.wait_exit(), 0);
    EXPECT_EQ(read_file("level"), level_of(shown, '='));
}

} // namespace
