// The key filter behind real curses decoding, with no terminal: bytes go
// into a pipe that curses reads with keypad on, as from a keyboard, and the
// keys the filter lets through are compared with what a person pressed.
#include "editor/key_filter.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <curses.h>
#include <unistd.h>

namespace {

// In a row's input: nothing more comes until a sequence has waited too
// long (PAUSE), or until just before (GAP).
constexpr int PAUSE = -100;
constexpr int GAP = -101;

std::vector<int> bytes(const std::string &text)
{
    std::vector<int> keys;
    for (unsigned char byte : text)
        keys.push_back(byte);
    return keys;
}

// Key codes that no binding names do nothing in the editor.
bool acts(int key)
{
    return key <= 0xFF || key == KEY_UP || key == KEY_DOWN || key == KEY_LEFT || key == KEY_RIGHT;
}

std::vector<int> operator+(std::vector<int> a, const std::vector<int> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// curses on one terminal type, reading from a pipe.
class Keyboard {
  public:
    explicit Keyboard(const char *type)
    {
        if (pipe(pipe_) != 0)
            std::abort();
        input_ = fdopen(pipe_[0], "r");
        output_ = std::fopen("/dev/null", "w");
        screen_ = newterm(type, output_, input_);
        if (screen_ == nullptr)
            std::abort();
        keypad(stdscr, TRUE);
        nodelay(stdscr, TRUE);
        // Eight bits, as from a terminal, which a pipe cannot say.
        meta(stdscr, TRUE);
        set_escdelay(20);
        prepare_key_filter(&filter);
    }
    ~Keyboard()
    {
        endwin();
        delscreen(screen_);
        std::fclose(input_);
        std::fclose(output_);
        close(pipe_[1]);
    }
    Keyboard(const Keyboard &) = delete;
    Keyboard &operator=(const Keyboard &) = delete;

    KeyFilter filter;

    // Feeds the input, a pause at a time, and returns the keys to act on.
    std::vector<int> keys_for(const std::vector<int> &input)
    {
        std::vector<int> keys;
        std::string chunk;
        for (std::size_t at = 0; at <= input.size(); at++) {
            if (at < input.size() && input[at] != PAUSE && input[at] != GAP) {
                chunk += static_cast<char>(input[at]);
                continue;
            }
            if (write(pipe_[1], chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size()))
                std::abort();
            chunk.clear();
            for (int key = wgetch(stdscr); key != ERR; key = wgetch(stdscr))
                if ((key = filter_key(&filter, key, now_ms_)) != ERR && acts(key))
                    keys.push_back(key);
            now_ms_ += at < input.size() && input[at] == GAP ? SEQUENCE_WAIT_MS - 1 : SEQUENCE_WAIT_MS;
        }
        // The next row starts with nothing under way.
        now_ms_ += SEQUENCE_WAIT_MS;
        return keys;
    }

  private:
    int pipe_[2];
    std::FILE *input_;
    std::FILE *output_;
    SCREEN *screen_;
    long now_ms_ = 1000000;
};

struct Row {
    const char *what;
    std::vector<int> input;
    std::vector<int> keys;
};

void expect_rows(const char *type, const std::vector<Row> &rows)
{
    Keyboard keyboard(type);
    for (const Row &row : rows)
        EXPECT_EQ(keyboard.keys_for(row.input), row.keys) << type << ": " << row.what;
}

// What every terminal may send: each row ends with a 'd', which must act
// once, however the sequence before it ended.
const std::vector<Row> ANY_TERMINAL = {
    {"plain keys", bytes("w1 q") + std::vector<int>{0}, bytes("w1 q") + std::vector<int>{0}},
    {"letters beyond ASCII are no bound keys", bytes("\xc3\xa9\xc3\xa4"), bytes("\xc3\xa9\xc3\xa4")},
    {"CSI with parameters", bytes("\x1b[1;5C5d"), bytes("5d")},
    {"CSI, parameter bytes 0x30 to 0x3F", bytes("\x1b[0?<=>9:;@d"), bytes("d")},
    {"CSI with intermediates", bytes("\x1b[ /~d\x1b[ !Fd"), bytes("dd")},
    {"CSI final bytes at the edges", bytes("\x1b[1@d\x1b[2~d"), bytes("dd")},
    {"a byte no CSI has ends it", bytes("\x1b[12\001d"), bytes("\001d")},
    {"terminal answers as CSI", bytes("\x1b[?64;1;9c\x1b[12;5R\x1b[?2004;2$yd"), bytes("d")},
    {"SS3 with and without parameters", bytes("\x1bO5P\x1bO3F\x1bO1;2Hd"), bytes("d")},
    {"a byte no SS3 has ends it", bytes("\x1bO\001d"), bytes("\001d")},
    {"old mouse report", bytes("\x1b[M !!d"), bytes("d")},
    {"old mouse report, any bytes", bytes("\x1b[M") + std::vector<int>{0, 0xFF, 0x80} + bytes("d"),
     bytes("d")},
    {"a key in a mouse report", bytes("\x1b[M \x1bOAd"), std::vector<int>{KEY_UP} + bytes("d")},
    {"Linux console F1", bytes("\x1b[[Ad"), bytes("d")},
    {"rxvt Shift keys end at $", bytes("\x1b[2$d\x1b[8$d\x1b[23$d\x1b[19$d\x1b[20$d"), bytes("ddddd")},
    {"rxvt Ctrl and Ctrl-Shift keys", bytes("\x1b[7^d\x1b[3@d"), bytes("dd")},
    {"$ after an intermediate", bytes("\x1b[1 $~d"), bytes("d")},
    {"XTGETTCAP answer", bytes("\x1bP1+r6b637575=1b4f41\x1b\\d"), bytes("d")},
    {"tmux's version", bytes("\x1bP>|tmux 3.3a\x1b\\d"), bytes("d")},
    {"OSC ended by BEL", bytes("\x1b]52;c;ZmFjZQ==\007d"), bytes("d")},
    {"OSC ended by ST", bytes("\x1b]11;rgb:0000/0000/0000\x1b\\d"), bytes("d")},
    {"BEL does not end a DCS", bytes("\x1bP\x07q\x1b\\d"), bytes("d")},
    {"APC, PM and SOS", bytes("\x1b_Gq=1\x1b\\\x1b^qf\x1b\\\x1bXcafe\x1b\\d"), bytes("d")},
    {"a string broken off by a sequence", bytes("\x1bPqq\x1b[Ad"), bytes("d")},
    {"a key breaks a string off", bytes("\x1bPqq\x1bOAd"), std::vector<int>{KEY_UP} + bytes("d")},
    {"any bytes in a string", bytes("\x1bP") + std::vector<int>{0, 0xFF} + bytes("\x1b\\d"), bytes("d")},
    {"a string broken off by a key", bytes("\x1bPqq\x1bwd"), bytes("wd")},
    {"a string in pieces", bytes("\x1bP1+r6b63") + std::vector<int>{GAP} + bytes("75=1b\x1b\\d"), bytes("d")},
    {"a typist after Alt-]",
     bytes("\x1b]") + std::vector<int>{GAP} + bytes("w") + std::vector<int>{GAP} + bytes("d"), bytes("d")},
    {"a string that stops coming", bytes("\x1bP1+r6b") + std::vector<int>{PAUSE} + bytes("fd"), bytes("fd")},
    {"a CSI that stops coming", bytes("\x1b[1;") + std::vector<int>{PAUSE} + bytes("5d"), bytes("5d")},
    {"ST that stops half way", bytes("\x1b]0;x\x1b") + std::vector<int>{PAUSE} + bytes("\\d"), bytes("\\d")},
    {"Escape alone, then keys", bytes("\x1b") + std::vector<int>{PAUSE} + bytes("3d"), bytes("3d")},
    {"[ soon after a lone Escape", bytes("\x1b") + std::vector<int>{GAP} + bytes("[1;2Fd"), bytes("d")},
    {"Alt and a key", bytes("\x1b") + bytes("3\x1bqd"), bytes("3qd")},
    {"number pad digits", bytes("\x1bOp\x1bOy\x1b?r\x1b?y"), bytes("0929")},
    {"number pad's other keys", bytes("\x1bOM\x1bOk\x1bOn\x1b?M\x1b?n\x1bO2pd"), bytes("d")},
    {"Alt-? and a key", bytes("\x1b?ad"), bytes("ad")},
};

TEST(KeyFilter, SequencesAndStringsOnEveryTerminal)
{
    for (const char *type : {"xterm-256color", "tmux-256color", "screen", "vt100"})
        expect_rows(type, ANY_TERMINAL);
}

// Mouse reports whose start curses decodes into KEY_MOUSE: SGR where the
// description's mouse key is ESC [ <, three raw bytes where it is ESC [ M.
TEST(KeyFilter, MouseReportsAndNumberPadByTerminal)
{
    expect_rows("xterm-256color",
                {{"SGR mouse report", bytes("\x1b[<0;12;5M\x1b[<0;12;5md"), bytes("d")},
                 {"number pad", bytes("\x1bOp\x1bOq\x1bOr\x1bOs\x1bOt\x1bOu\x1bOv\x1bOw\x1bOx\x1bOy"),
                  bytes("0123456789")},
                 {"number pad Enter and operators", bytes("\x1bOM\x1bOk\x1bOm\x1bOj\x1bOo\x1bOn\x1bOld"),
                  bytes("d")}});
    expect_rows("screen", {{"raw mouse report", bytes("\x1b[M 5Cd"), bytes("d")}});
    expect_rows("vt100",
                {{"number pad named by another layout", bytes("\x1bOq\x1bOn\x1bOpd"), bytes("10d")}});
    expect_rows("vt52", {{"number pad", bytes("\x1b?p\x1b?q\x1b?r\x1b?s\x1b?t\x1b?u\x1b?v\x1b?w\x1b?x\x1b?y"),
                          bytes("0123456789")},
                         {"number pad's other keys", bytes("\x1b?n\x1b?Md"), bytes("d")}});
    expect_rows("linux", {{"number pad's 5 as another string", bytes("\x1b[Gd"), bytes("5d")}});
}

TEST(KeyFilter, WaitsOnlyWhileASequenceIsUnderWay)
{
    Keyboard keyboard("xterm-256color");
    EXPECT_EQ(filter_key(&keyboard.filter, 'd', 0), 'd');
    EXPECT_EQ(key_wait_ms(keyboard.filter, 0), -1);
    EXPECT_EQ(filter_key(&keyboard.filter, 27, 100), ERR);
    EXPECT_EQ(key_wait_ms(keyboard.filter, 600), SEQUENCE_WAIT_MS - 500);
    EXPECT_EQ(key_wait_ms(keyboard.filter, 600), SEQUENCE_WAIT_MS - 500) << "asking changes nothing";
    EXPECT_EQ(key_wait_ms(keyboard.filter, 100 + SEQUENCE_WAIT_MS), -1);
    EXPECT_EQ(filter_key(&keyboard.filter, '[', 1099), ERR) << "in time: a sequence";
    EXPECT_EQ(key_wait_ms(keyboard.filter, 1099), 1) << "the time counts from the Escape";
    EXPECT_EQ(filter_key(&keyboard.filter, '1', 1100), '1') << "too late: a key";
}

} // namespace
