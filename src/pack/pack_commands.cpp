#include "pack/pack_commands.hpp"

#include "level/finding.hpp"
#include "level/input.hpp"
#include "level/level_check.hpp"
#include "level/level_compare.hpp"
#include "level/level_file.hpp"
#include "level/level_grid.hpp"
#include "level/level_picture.hpp"
#include "level/safe_write.hpp"
#include "looks/printable.hpp"
#include "pack/command_exit.hpp"
#include "pack/command_line.hpp"
#include "pack/level_svg.hpp"
#include "pack/print_level.hpp"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

// Standard input can be read only once: "-" named twice would compare a
// level with what is left after it, nothing.
static bool names_standard_input_twice(const std::vector<std::string> &files)
{
    long named = 0;
    for (const std::string &file : files)
        named += file == "-";
    return named > 1;
}

// "quorvella-edit: cannot read FILE: REASON" on standard error: the same
// words whether the file could not be opened or not be read.
static void say_cannot(const char *what, const std::string &path, int error)
{
    std::fprintf(stderr, "quorvella-edit: cannot %s %s: %s\n", what, printable(path).c_str(),
                 std::strerror(error));
}

// ---- Reading ---------------------------------------------------------------

// Opens a level file, or standard input for "-". A FIFO is waited for, as
// cat waits, until a writer comes. Returns 0, with the descriptor in *fd,
// or why the file cannot be opened.
static int open_input(const std::string &path, int *fd)
{
    *fd = STDIN_FILENO;
    struct stat info;
    return path == "-" ? 0 : open_level_file(path.c_str(), fd, &info, FIFO_WAITS_FOR_WRITER);
}

static void close_input(int fd)
{
    if (fd != STDIN_FILENO)
        close(fd);
}

// A level file, or standard input, read as the editor reads it, and for a
// judge on to its end. Returns 0, or why it could not be opened or read
// whole.
static int read_level_file(const std::string &path, ReadExtent extent, Grid &grid, ReadReport *report)
{
    int fd = -1;
    if (int error = open_input(path, &fd))
        return error;
    int error = read_level_from_fd(fd, extent, grid, nullptr, report);
    close_input(fd);
    return error;
}

// ---- --check ---------------------------------------------------------------

// GitHub's workflow commands take '%', CR and LF escaped, and in a
// property also ':' and ','. Other control bytes, C1 included, are escaped
// alike, so that none reaches a terminal raw; a backslash is a backslash.
static std::string for_github(const std::string &text, bool property)
{
    std::string escaped;
    for (std::size_t at = 0; at < text.size(); at++) {
        char ch = text[at];
        auto byte = static_cast<unsigned char>(ch);
        if (ch == '%' || is_control_byte(text, at) || (property && (ch == ':' || ch == ','))) {
            char code[4];
            std::snprintf(code, sizeof code, "%%%02X", byte);
            escaped += code;
        } else {
            escaped += ch;
        }
    }
    return escaped;
}

// One line for a finding: "PATH:LINE:COLUMN: error: MESSAGE", or GitHub's
// "::error file=PATH,line=LINE,col=COLUMN::MESSAGE".
static std::string finding_line(const std::string &path, const Finding &finding, bool github)
{
    if (!github)
        return printable(path) + ":" + placed(finding) + "\n";
    return std::string("::") + severity_name(finding.severity) + " file=" + for_github(path, true) +
           ",line=" + std::to_string(finding.place.line) + ",col=" + std::to_string(finding.place.column) +
           "::" + for_github(finding.message, false) + "\n";
}

// The file is judged in the one pass that reads it, however long it is.
// Tells whether it has a finding that counts.
static bool check_file(const std::string &path, const Arguments &arguments)
{
    const bool github = arguments.format == "github";
    ReadReport report;
    Grid grid;
    if (int error = read_level_file(path, READ_TO_THE_END, grid, &report)) {
        write_output(finding_line(path,
                                  {SEVERITY_ERROR, NOWHERE,
                                   std::string("cannot be read: ") + std::strerror(error) +
                                       "; the editor would start from the default level"},
                                  github));
        return true;
    }
    bool counts = false;
    for (const Finding &finding : judge_level(report, grid)) {
        write_output(finding_line(path, finding, github));
        counts = counts || finding.severity == SEVERITY_ERROR || arguments.strict;
    }
    return counts;
}

int run_check(const CommandEntry &command, const Arguments &arguments)
{
    if (names_standard_input_twice(arguments.files))
        return usage_error(command, "standard input (-) named twice");
    bool counts = false;
    for (const std::string &path : arguments.files)
        counts = check_file(path, arguments) || counts;
    return counts ? 1 : 0;
}

// ---- --print ---------------------------------------------------------------

int run_print(const CommandEntry &, const Arguments &arguments)
{
    ReadReport report;
    Grid grid;
    if (int error = read_level_file(arguments.files[0], READ_GRID, grid, &report)) {
        say_cannot("read", arguments.files[0], error);
        return 1;
    }
    if (arguments.format == "svg")
        write_output(svg_of(grid, printable(name_of(arguments.files[0]))));
    else if (arguments.format == "text")
        write_output(picture_of(grid));
    else
        print_level(grid);
    return 0;
}

// ---- --diff ----------------------------------------------------------------

// Loads a level to compare; a damaged one is compared as loaded, and said
// to be damaged.
static bool load_to_compare(const std::string &path, Grid &grid)
{
    ReadReport report;
    if (int error = read_level_file(path, READ_GRID, grid, &report)) {
        say_cannot("read", path, error);
        return false;
    }
    if (level_is_damaged(report))
        std::fprintf(stderr, "quorvella-edit: %s is damaged: compared as the editor would load it\n",
                     printable(path).c_str());
    return true;
}

int run_diff(const CommandEntry &command, const Arguments &arguments)
{
    if (names_standard_input_twice(arguments.files))
        return usage_error(command, "standard input (-) named twice");
    Grid old_grid;
    Grid new_grid;
    if (!load_to_compare(arguments.files[0], old_grid) || !load_to_compare(arguments.files[1], new_grid))
        return 2;
    std::vector<CellChange> changes = compare_grids(old_grid, new_grid);
    for (const CellChange &change : changes)
        write_output("row " + std::to_string(change.row + 1) + ", column " + std::to_string(change.col + 1) +
                     ": " + std::to_string(change.from) + " -> " + std::to_string(change.to) + "\n");
    return changes.empty() ? 0 : 1;
}

// ---- --from-text -----------------------------------------------------------

// A picture, or standard input, into the grid. Returns 0, 1 for a picture
// with errors (said on standard error), or 2 when it cannot be read.
static int read_picture_file(const std::string &path, Grid &grid)
{
    int fd = -1;
    int error = open_input(path, &fd);
    std::vector<Finding> errors;
    if (error == 0) {
        Input input;
        input_from_fd(&input, fd);
        errors = read_picture(&input, grid);
        error = input.error;
        close_input(fd);
    }
    if (error != 0) {
        say_cannot("read", path, error);
        return 2;
    }
    for (const Finding &finding : errors)
        std::fputs(finding_line(path, finding, false).c_str(), stderr);
    return errors.empty() ? 0 : 1;
}

int run_from_text(const CommandEntry &, const Arguments &arguments)
{
    const std::string &level = arguments.files[1];
    Grid grid;
    if (int status = read_picture_file(arguments.files[0], grid))
        return status;
    // "-" is standard output, byte for byte what a save would write.
    if (level == "-") {
        write_output(format_grid(grid));
        return 0;
    }
    bool cut_short = false;
    if (int error = write_level_file(level.c_str(), grid, &cut_short)) {
        say_cannot("write", level, error);
        if (cut_short)
            std::fprintf(stderr, "quorvella-edit: %s is cut short: write it again\n",
                         printable(level).c_str());
        return 2;
    }
    return 0;
}
