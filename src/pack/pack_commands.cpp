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
#include "pack/formats.hpp"
#include "pack/print_level.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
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
    // A FIFO nobody reads is not waited for, as a save of the editor's
    // never waits: the command ends, and says so.
    const char *why = error == EISDIR  ? " (only --check takes a folder)"
                      : error == ENXIO ? " (a FIFO no program reads: start its reader first)"
                                       : "";
    std::fprintf(stderr, "quorvella-edit: cannot %s %s: %s%s\n", what, printable(path).c_str(),
                 std::strerror(error), why);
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

// The names in a folder, but "." and "..", in the order of their bytes.
// Returns 0, or why it cannot be read.
static int names_in_folder(const std::string &folder, std::vector<std::string> *names)
{
    DIR *entries = opendir(folder.c_str());
    if (entries == nullptr)
        return errno;
    errno = 0;
    while (const struct dirent *entry = readdir(entries)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names->push_back(name);
    }
    int error = errno;
    closedir(entries);
    std::sort(names->begin(), names->end());
    return error;
}

// A level file to judge, or a folder that could not be read (its errno).
struct LevelNamed {
    std::string path;
    int error;
};

// The level files under a folder, at any depth, each folder's entries in
// the order of their names' bytes: every entry named *.lvl that is not a
// folder. A link to a folder is not followed, so no loop can keep it
// going; a folder that cannot be read is judged as a file that cannot.
static void add_levels_under(const std::string &folder, std::vector<LevelNamed> *levels)
{
    std::vector<std::string> names;
    if (int error = names_in_folder(folder, &names)) {
        levels->push_back({folder, error});
        return;
    }
    const std::string prefix = folder.back() == '/' ? folder : folder + "/";
    for (const std::string &name : names) {
        const std::string path = prefix + name;
        struct stat info;
        struct stat followed;
        if (lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            add_levels_under(path, levels);
        else if (name.size() > 4 && name.compare(name.size() - 4, 4, ".lvl") == 0 &&
                 !(stat(path.c_str(), &followed) == 0 && S_ISDIR(followed.st_mode)))
            levels->push_back({path, 0});
    }
}

static bool is_folder(const std::string &path)
{
    struct stat info;
    return path != "-" && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The files --check judges: each operand, a folder as the level files under
// it. Returns COMMAND_DONE, or COMMAND_FAILED once a folder with no level
// file is said.
static CommandResult levels_named(const std::vector<std::string> &operands, std::vector<LevelNamed> *levels)
{
    CommandResult result = COMMAND_DONE;
    for (const std::string &operand : operands) {
        if (!is_folder(operand)) {
            levels->push_back({operand, 0});
            continue;
        }
        const std::size_t before = levels->size();
        add_levels_under(operand, levels);
        if (levels->size() == before) {
            std::fprintf(stderr, "quorvella-edit: no level file (*.lvl) in the folder %s\n",
                         printable(operand).c_str());
            result = COMMAND_FAILED;
        }
    }
    return result;
}

// The file is judged in the one pass that reads it, however long it is.
// Tells whether it has a finding that counts.
static bool check_file(const LevelNamed &level, const FormatEntry &format, bool strict, bool *first)
{
    const std::string &path = level.path;
    ReadReport report;
    Grid grid;
    std::vector<Finding> findings;
    int error = level.error != 0 ? level.error : read_level_file(path, READ_TO_THE_END, grid, &report);
    if (error != 0)
        findings.push_back({RULE_UNREADABLE, NOWHERE,
                            std::string("cannot be read: ") + std::strerror(error) +
                                "; the editor would start from the default level"});
    else
        findings = judge_level(report, grid);
    bool counts = false;
    for (const Finding &finding : findings) {
        write_output(format.finding(path, finding, *first));
        *first = false;
        counts = counts || severity_of(finding) == SEVERITY_ERROR || strict;
    }
    return counts;
}

CommandResult run_check(const CommandEntry &command, const Arguments &arguments)
{
    if (names_standard_input_twice(arguments.files))
        return usage_error(command, "standard input (-) named twice");
    std::vector<LevelNamed> levels;
    if (CommandResult result = levels_named(arguments.files, &levels))
        return result;
    const FormatEntry *chosen = args_get(arguments, "--format");
    const FormatEntry &format = chosen != nullptr ? *chosen : CHECK_FORMATS[0];
    if (format.opening != nullptr)
        write_output(format.opening());
    bool counts = false;
    bool first = true;
    for (const LevelNamed &level : levels)
        counts = check_file(level, format, args_has(arguments, "--strict"), &first) || counts;
    if (format.closing != nullptr)
        write_output(format.closing(!first));
    return counts ? COMMAND_FOUND : COMMAND_DONE;
}

// ---- --print ---------------------------------------------------------------

CommandResult run_print(const CommandEntry &, const Arguments &arguments)
{
    const std::string &path = arguments.files[0];
    ReadReport report;
    Grid grid;
    if (int error = read_level_file(path, READ_GRID, grid, &report)) {
        say_cannot("read", path, error);
        return COMMAND_FOUND;
    }
    if (const FormatEntry *format = args_get(arguments, "--format"))
        write_output(format->picture(grid, path));
    else
        print_level(grid);
    return COMMAND_DONE;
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

CommandResult run_diff(const CommandEntry &command, const Arguments &arguments)
{
    if (names_standard_input_twice(arguments.files))
        return usage_error(command, "standard input (-) named twice");
    Grid old_grid;
    Grid new_grid;
    if (!load_to_compare(arguments.files[0], old_grid) || !load_to_compare(arguments.files[1], new_grid))
        return COMMAND_FAILED;
    std::vector<CellChange> changes = compare_grids(old_grid, new_grid);
    for (const CellChange &change : changes)
        write_output("row " + std::to_string(change.row + 1) + ", column " + std::to_string(change.col + 1) +
                     ": " + std::to_string(change.from) + " -> " + std::to_string(change.to) + "\n");
    return changes.empty() ? COMMAND_DONE : COMMAND_FOUND;
}

// ---- --from-text -----------------------------------------------------------

// A picture, or standard input, into the grid: COMMAND_FOUND for a picture
// with errors (said on standard error), COMMAND_FAILED for one that cannot
// be read.
static CommandResult read_picture_file(const std::string &path, Grid &grid)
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
        return COMMAND_FAILED;
    }
    for (const Finding &finding : errors)
        std::fputs((printable(path) + ":" + placed(finding) + "\n").c_str(), stderr);
    return errors.empty() ? COMMAND_DONE : COMMAND_FOUND;
}

CommandResult run_from_text(const CommandEntry &, const Arguments &arguments)
{
    const std::string &level = arguments.files[1];
    Grid grid;
    if (CommandResult result = read_picture_file(arguments.files[0], grid))
        return result;
    // "-" is standard output, byte for byte what a save would write.
    if (level == "-") {
        write_output(format_grid(grid));
        return COMMAND_DONE;
    }
    FileLeft left = FILE_AS_IT_WAS;
    if (int error = write_level_file(level.c_str(), grid, &left)) {
        say_cannot("write", level, error);
        if (left != FILE_AS_IT_WAS)
            std::fprintf(stderr, "quorvella-edit: %s is %s: write it again\n", printable(level).c_str(),
                         words_for(left));
        return COMMAND_FAILED;
    }
    return COMMAND_DONE;
}
