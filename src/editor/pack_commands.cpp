#include "editor/pack_commands.hpp"

#include "editor/looks.hpp"
#include "level/level_check.hpp"
#include "level/level_file.hpp"
#include "level/level_grid.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <curses.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <term.h>
#include <unistd.h>

// More than any level needs: a file is judged on this much of its text.
constexpr std::size_t MOST_TEXT_READ = std::size_t{16} << 20;

[[noreturn]] static void end_with(int status)
{
    std::fflush(stdout);
    std::exit(status);
}

static int read_text(int fd, std::string *text)
{
    char buffer[65536];
    while (text->size() < MOST_TEXT_READ) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno != EINTR)
            return errno;
        if (got == 0)
            return 0;
        if (got > 0)
            text->append(buffer, static_cast<std::size_t>(got));
    }
    return 0;
}

// ---- --check ---------------------------------------------------------------

static void print_finding(const char *path, const std::string &text, const Finding &finding)
{
    const char *severity = finding.severity == SEVERITY_ERROR ? "error" : "warning";
    if (finding.offset < 0) {
        std::printf("%s: %s: %s\n", path, severity, finding.message.c_str());
        return;
    }
    int line = 0;
    int column = 0;
    locate(text, finding.offset, &line, &column);
    std::printf("%s:%d:%d: %s: %s\n", path, line, column, severity, finding.message.c_str());
}

// The file is read whole first, then judged with the editor's own reader
// over the same bytes. Tells whether it has an error.
static bool check_file(const char *path)
{
    int fd = -1;
    struct stat info;
    std::string text;
    int error = open_level_file(path, &fd, &info);
    if (error == 0) {
        error = read_text(fd, &text);
        close(fd);
    }
    if (error != 0) {
        std::printf("%s: error: cannot be read: %s; the editor would start from the default level\n", path,
                    std::strerror(error));
        return true;
    }
    reset_level();
    ReadReport report;
    read_grid_from_text(text, &report);
    bool has_error = false;
    for (const Finding &finding : judge_level(text, report, level_grid)) {
        print_finding(path, text, finding);
        has_error = has_error || finding.severity == SEVERITY_ERROR;
    }
    return has_error;
}

void run_check(int count, char **paths)
{
    if (count < 1) {
        std::fputs("Usage: quorvella-edit --check LEVEL_FILE...\n", stderr);
        end_with(2);
    }
    bool any_error = false;
    for (int i = 0; i < count; i++)
        any_error = check_file(paths[i]) || any_error;
    end_with(any_error ? 1 : 0);
}

// ---- --print ---------------------------------------------------------------

static const char PLAIN_GLYPHS[] = " #.*=5678C";

static void print_plain_text()
{
    for (const auto &row : level_grid) {
        for (std::int32_t code : row)
            std::putchar(is_known_code(code) ? PLAIN_GLYPHS[code] : '?');
        std::putchar('\n');
    }
}

static int put_byte(int ch)
{
    return std::putchar(ch);
}

// Every name asked for is a string capability, so the answer is never
// (char *)-1.
static void send(const char *name)
{
    const char *capability = tigetstr(name);
    if (capability != nullptr)
        tputs(capability, 1, put_byte);
}

static void send_colour(const char *name, short colour)
{
    const char *capability = tigetstr(name);
    if (capability != nullptr)
        tputs(tiparm(capability, colour), 1, put_byte);
}

// The character the terminal shows a line-drawing character with, where
// it has one; curses' own stand-in otherwise.
static void print_line_drawing(char name)
{
    const char *pairs = tigetstr("acsc");
    if (pairs != nullptr && tigetstr("smacs") != nullptr)
        for (std::size_t at = 0; pairs[at] != '\0' && pairs[at + 1] != '\0'; at += 2)
            if (pairs[at] == name) {
                send("smacs");
                std::putchar(pairs[at + 1]);
                send("rmacs");
                return;
            }
    std::putchar(':');
}

static void print_look(const CellLook &look, bool colour)
{
    send("sgr0");
    if (look.extra & A_BOLD)
        send("bold");
    if (look.extra & A_REVERSE)
        send("rev");
    if (look.extra & A_STANDOUT)
        send("smso");
    if (colour && look.pair > 0) {
        const PairColours &colours = colours_of(look.pair);
        send_colour("setaf", colours.foreground);
        send_colour("setab", colours.background);
    }
    if (look.line_drawing != 0)
        print_line_drawing(look.line_drawing);
    else
        std::putchar(static_cast<int>(look.glyph));
}

// A code outside 0 to 9 takes the look of the cell before it, as in the
// editor, also across the end of a row.
static void print_with_looks(const Looks &looks, bool colour)
{
    // Some terminals draw line-drawing characters only once told to.
    send("enacs");
    CellLook look = START_LOOK;
    for (const auto &row : level_grid) {
        for (std::int32_t code : row) {
            look = cell_look(looks, code, look);
            print_look(look, colour);
        }
        send("sgr0");
        std::putchar('\n');
    }
}

void run_print(int count, char **paths)
{
    if (count != 1) {
        std::fputs("Usage: quorvella-edit --print LEVEL_FILE\n", stderr);
        end_with(2);
    }
    int fd = -1;
    struct stat info;
    int error = open_level_file(paths[0], &fd, &info);
    if (error != 0) {
        std::fprintf(stderr, "quorvella-edit: cannot open %s: %s\n", paths[0], std::strerror(error));
        end_with(1);
    }
    reset_level();
    ReadReport report;
    read_grid(fd, &report);
    close(fd);
    // The looks need a terminal that can show reverse video and put it off
    // again; dumb terminals (an editor's shell buffer), unknown ones and
    // the like get the plain text.
    int setup_error = 0;
    if (isatty(STDOUT_FILENO) == 0 || setupterm(nullptr, STDOUT_FILENO, &setup_error) != OK ||
        reverse_video() == A_NORMAL || tigetstr("sgr0") == nullptr) {
        print_plain_text();
        end_with(0);
    }
    bool colour = tigetnum("colors") >= 8 && colour_allowed();
    print_with_looks(looks_for(colour, reverse_video()), colour);
    end_with(0);
}
