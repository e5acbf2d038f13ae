#include "pack/pack_commands.hpp"

#include "level/finding.hpp"
#include "level/input.hpp"
#include "level/level_check.hpp"
#include "level/level_compare.hpp"
#include "level/level_file.hpp"
#include "level/level_grid.hpp"
#include "level/level_picture.hpp"
#include "level/level_save.hpp"
#include "level/safe_write.hpp"
#include "looks/looks.hpp"
#include "looks/printable.hpp"
#include "pack/command_exit.hpp"
#include "pack/command_line.hpp"
#include "pack/files_seen.hpp"
#include "pack/folder_walk.hpp"
#include "pack/formats.hpp"
#include "pack/print_level.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <term.h>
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
static void say_cannot(const Outcome &failed)
{
    // A FIFO nobody reads is not waited for, as a save of the editor's
    // never waits: the command ends, and says so.
    const char *why = failed.error == EISDIR  ? " (only --check takes a folder)"
                      : failed.error == ENXIO ? " (a FIFO no program reads: start its reader first)"
                                              : "";
    std::fprintf(stderr, "quorvella-edit: cannot %s %s: %s%s\n", failed.step == STEP_WRITE ? "write" : "read",
                 printable(failed.where).c_str(), std::strerror(failed.error), why);
}

// ---- Reading ---------------------------------------------------------------

// Opens a level file, or standard input for "-". A FIFO is waited for, as
// cat waits, until a writer comes. Done, with the descriptor in *fd, or why
// the file cannot be opened.
static Outcome open_input(const std::string &path, int *fd)
{
    *fd = STDIN_FILENO;
    struct stat info;
    return path == "-" ? Outcome{} : open_level_file(path.c_str(), fd, &info, FIFO_WAITS_FOR_WRITER);
}

static void close_input(int fd)
{
    if (fd != STDIN_FILENO)
        close(fd);
}

// A level file, or standard input, read as the editor reads it, and for a
// judge on to its end. Done, or why it could not be opened or read whole.
static Outcome read_level_file(const std::string &path, ReadExtent extent, Grid &grid, ReadReport *report)
{
    int fd = -1;
    Outcome read = open_input(path, &fd);
    if (read.error != 0)
        return read;
    read = read_level_from_fd(fd, extent, grid, nullptr, report);
    close_input(fd);
    if (read.error != 0)
        read.where = path;
    return read;
}

// ---- --check ---------------------------------------------------------------

// Whether walking the folder comes to anything to judge: a level file, or
// a folder that cannot be read.
static bool folder_has_levels(const std::string &folder)
{
    FolderWalk walk;
    bool any = start_walk(&walk, folder) != 0 || walk_on(&walk).reached != WALK_OVER;
    end_walk(&walk);
    return any;
}

// A folder with nothing to judge is said, and then nothing is judged.
// Returns COMMAND_DONE, or COMMAND_FAILED once such a folder is said.
static CommandResult say_folders_without_levels(const std::vector<std::string> &operands,
                                                const std::vector<bool> &folders)
{
    CommandResult result = COMMAND_DONE;
    for (std::size_t at = 0; at < operands.size(); at++)
        if (folders[at] && !folder_has_levels(operands[at])) {
            std::fprintf(stderr, "quorvella-edit: no level file (*.lvl) in the folder %s\n",
                         printable(operands[at]).c_str());
            result = COMMAND_FAILED;
        }
    return result;
}

// Whether the file or folder, by its name in the folder given (path from
// the working folder), was reached before; notes it. One that is not there
// is known by its path.
static bool reached_before(FilesSeen *seen, int folder, const char *name, const std::string &path)
{
    struct stat info;
    return fstatat(folder, name, &info, 0) == 0 ? seen_before(seen, info) : name_seen_before(seen, path);
}

// A FIFO whose writer holds it open and says nothing: the wait for it is
// said, never silent, and Ctrl-C ends it.
static void say_when_waiting(int fd, const struct stat &info, const std::string &path)
{
    if (fifo_is_silent(fd, info))
        std::fprintf(stderr, "quorvella-edit: waiting for %s to be written (Ctrl-C ends the wait)\n",
                     printable(path).c_str());
}

// --fix: a level whose findings are all own-form is rewritten by the editor's
// save, said on standard error, and has no finding left; the file the save
// leaves is noted as reached, since a rename gives it an inode of its own.
// Every finding judged counts here, whatever --ignore and --select leave
// out of the output, so that a level with any other finding is never
// rewritten. Where it cannot be rewritten, the reason is an error; where a
// write in place failed once begun, the level is kept beside it at once,
// as the editor keeps its edits.
static void fix_form(int folder, const char *name, const std::string &path, const Grid &grid, FilesSeen *seen,
                     std::vector<Finding> *findings)
{
    if (findings->empty())
        return;
    for (const Finding &finding : *findings)
        if (finding.rule != RULE_OWN_FORM)
            return;
    // A level met on a folder's walk is reached from that folder, however
    // long its path.
    const std::string target =
        folder == AT_FDCWD ? name : "/proc/self/fd/" + std::to_string(folder) + "/" + name;
    // Once the output cannot be written, nothing more is rewritten.
    if (flush_output() != COMMAND_DONE)
        return;
    const Outcome written = write_level_keeping_copy(target.c_str(), grid);
    if (written.error == 0) {
        findings->clear();
        // After the findings before it, where both streams go to one place.
        std::fprintf(stderr, "Fixed: %s\n", printable(path).c_str());
        reached_before(seen, folder, name, path);
        return;
    }
    std::string why = std::string("cannot be rewritten: ") + std::strerror(written.error) + "; it is " +
                      (written.left == FILE_AS_IT_WAS ? "as it was" : words_for(written.left));
    if (written.left != FILE_AS_IT_WAS)
        why += written.kept.empty() ? std::string(", and its level could not be kept")
                                    : ": its level is kept in " + printable(name_of(written.kept));
    // About the whole file, it comes last of those at line 1, column 1.
    auto after = std::find_if(findings->begin(), findings->end(), [](const Finding &finding) {
        return finding.place.line > 1 || finding.place.column > 1;
    });
    findings->insert(after, {RULE_FIX_FAILED, NOWHERE, why});
}

// A level named on the command line (folder AT_FDCWD), or by its name in
// the folder whose descriptor is given, judged in the one pass that reads
// it, however long it is, through the reading kept from the level before;
// false, and nothing judged, for a file reached before. A FIFO is not
// waited for: one that no program writes gives nothing at once. With fix,
// a regular file is fixed (see fix_form).
static bool judge_file(int folder, const char *name, const std::string &path, FilesSeen *seen,
                       LevelReading *reading, bool fix, std::vector<Finding> *findings)
{
    const bool standard_input = folder == AT_FDCWD && std::strcmp(name, "-") == 0;
    int fd = STDIN_FILENO;
    struct stat info {};
    ReadReport report;
    Grid grid;
    Outcome read = standard_input ? Outcome{} : open_level_file(name, &fd, &info, FIFO_OPENS_AT_ONCE, folder);
    const bool before = standard_input    ? fstat(STDIN_FILENO, &info) == 0 && seen_before(seen, info)
                        : read.error == 0 ? seen_before(seen, info)
                                          : reached_before(seen, folder, name, path);
    if (before) {
        if (read.error == 0)
            close_input(fd);
        return false;
    }
    if (read.error == 0) {
        say_when_waiting(fd, info, path);
        read = read_level_from_fd(fd, READ_TO_THE_END, grid, nullptr, &report, reading, &info);
        close_input(fd);
    }
    if (read.error != 0)
        *findings = {{RULE_UNREADABLE, NOWHERE,
                      std::string("cannot be read: ") + std::strerror(read.error) +
                          "; the editor would start from the default level"}};
    else if (!standard_input && fifo_gave_nothing(info, report))
        *findings = {{RULE_NO_WRITER, NOWHERE,
                      "a FIFO no program writes: nothing to read, and the editor would start from the "
                      "default level"}};
    else {
        *findings = judge_level(report, grid);
        if (fix && S_ISREG(info.st_mode))
            fix_form(folder, name, path, grid, seen, findings);
    }
    return true;
}

// What --check has found, for the line that ends it: each file judged,
// and each folder that could not be read, is one of the files checked.
struct CheckCount {
    long errors;
    long warnings;
    long files_found; // with a finding
    long files_checked;
};

// What --check writes of one file or folder, in the format chosen, the
// files it has reached and what it has found. Tells whether a finding
// counts.
struct CheckOutput {
    const FormatEntry *format;
    bool strict;
    bool fix;
    bool colour;           // the findings in colour, where the format has it
    bool first;            // no finding written yet
    bool kept[RULE_COUNT]; // the rules whose findings are written and count
    CommandResult output;  // COMMAND_FAILED once it cannot be written: the command ends
    FilesSeen seen;
    CheckCount count;
};

static bool write_findings(const std::string &path, const std::vector<Finding> &findings, CheckOutput *out)
{
    bool counts = false;
    bool written = false;
    for (const Finding &finding : findings) {
        if (!out->kept[finding.rule])
            continue;
        out->output = write_output(out->colour && out->format->coloured != nullptr
                                       ? out->format->coloured(path, finding)
                                       : out->format->finding(path, finding, out->first));
        if (out->output != COMMAND_DONE)
            return counts;
        out->first = false;
        written = true;
        const bool error = severity_of(finding) == SEVERITY_ERROR;
        (error ? out->count.errors : out->count.warnings)++;
        counts = counts || error || out->strict;
    }
    out->count.files_checked++;
    out->count.files_found += written;
    return counts;
}

// The rules whose findings --check writes and counts: those --select names
// (every rule where it is not given), less those --ignore names.
static void choose_rules(const Arguments &arguments, bool kept[RULE_COUNT])
{
    for (int rule = 0; rule < RULE_COUNT; rule++)
        kept[rule] = (!args_has(arguments, "--select") ||
                      args_names_rule(arguments, "--select", static_cast<Rule>(rule))) &&
                     !args_names_rule(arguments, "--ignore", static_cast<Rule>(rule));
}

static Finding folder_not_read(int error)
{
    return {RULE_UNREADABLE_FOLDER, NOWHERE,
            std::string("cannot be read: ") + std::strerror(error) + "; its levels were not checked"};
}

// The level files under a folder, at any depth, each folder's entries in
// the order of their names' bytes: every entry named *.lvl that is not a
// folder, each read through the reading given. Tells whether a finding
// counts.
static bool check_folder(const std::string &operand, CheckOutput *out, LevelReading *reading)
{
    FolderWalk walk;
    if (int error = start_walk(&walk, operand))
        return !reached_before(&out->seen, AT_FDCWD, operand.c_str(), operand) &&
               write_findings(operand, {folder_not_read(error)}, out);
    bool counts = false;
    for (WalkStep step = walk_on(&walk); step.reached != WALK_OVER && out->output == COMMAND_DONE;
         step = walk_on(&walk)) {
        std::vector<Finding> findings;
        if (step.reached == WALK_LEVEL) {
            if (!judge_file(step.folder, step.name, walk.path, &out->seen, reading, out->fix, &findings))
                continue;
        } else if (step.reached == WALK_FOLDER_UNREAD) {
            if (reached_before(&out->seen, step.folder, step.name, walk.path))
                continue;
            findings = {folder_not_read(step.error)};
        } else {
            findings = {{RULE_UNREADABLE_FOLDER, NOWHERE,
                         "lost while it was walked (moved, or no longer searchable): its levels not yet "
                         "reached were not checked"}};
        }
        counts = write_findings(walk.path, findings, out) || counts;
    }
    end_walk(&walk);
    return counts;
}

// Whether the findings are written in colour: --color=always, or by
// default where standard output is a terminal that shows colours, as the
// editor's and --print's colour is decided (NO_COLOR set and not empty
// puts it off).
static bool findings_in_colour(const FormatEntry *choice)
{
    if (choice != nullptr && std::strcmp(choice->name, "auto") != 0)
        return std::strcmp(choice->name, "always") == 0;
    int setup_error = 0;
    return isatty(STDOUT_FILENO) != 0 && setupterm(nullptr, STDOUT_FILENO, &setup_error) == OK &&
           colour_in_use_here();
}

// "quorvella-edit: 2 errors and 1 warning in 2 of 5 files", "1 warning in
// 1 file": what was found, in how many of the files checked.
static std::string count_line(const CheckCount &count)
{
    std::string found = count.errors > 0 ? count_of(count.errors, "error") : "";
    if (count.warnings > 0)
        found += (found.empty() ? "" : " and ") + count_of(count.warnings, "warning");
    const std::string files = count_of(count.files_checked, "file");
    return "quorvella-edit: " + found + " in " +
           (count.files_found == count.files_checked ? files
                                                     : std::to_string(count.files_found) + " of " + files) +
           "\n";
}

CommandResult run_check(const CommandEntry &command, const Arguments &arguments)
{
    if (names_standard_input_twice(arguments.files))
        return usage_error(command, "standard input (-) named twice");
    const bool fix = args_has(arguments, "--fix");
    if (fix && std::find(arguments.files.begin(), arguments.files.end(), "-") != arguments.files.end())
        return usage_error(command, "--fix cannot rewrite standard input (-)");
    const std::vector<bool> folders = folders_among(arguments.files);
    if (CommandResult result = say_folders_without_levels(arguments.files, folders))
        return result;
    const FormatEntry *chosen = args_get(arguments, "--format");
    CheckOutput out{chosen != nullptr ? chosen : &CHECK_FORMATS[0],
                    args_has(arguments, "--strict"),
                    fix,
                    findings_in_colour(args_get(arguments, "--color")),
                    true,
                    {},
                    COMMAND_DONE,
                    {},
                    {}};
    choose_rules(arguments, out.kept);
    if (out.format->opening != nullptr)
        out.output = write_output(out.format->opening());
    bool counts = false;
    LevelReading reading;
    for (std::size_t at = 0; at < arguments.files.size() && out.output == COMMAND_DONE; at++) {
        const std::string &operand = arguments.files[at];
        std::vector<Finding> findings;
        if (folders[at])
            counts = check_folder(operand, &out, &reading) || counts;
        else if (judge_file(AT_FDCWD, operand.c_str(), operand, &out.seen, &reading, out.fix, &findings))
            counts = write_findings(operand, findings, &out) || counts;
    }
    if (out.format->closing != nullptr && out.output == COMMAND_DONE)
        out.output = write_output(out.format->closing(!out.first));
    // The count comes last, after every finding, where both streams go to
    // one place.
    if (out.count.files_found > 0 && out.output == COMMAND_DONE &&
        (out.output = flush_output()) == COMMAND_DONE)
        std::fputs(count_line(out.count).c_str(), stderr);
    return out.output != COMMAND_DONE ? out.output : counts ? COMMAND_FOUND : COMMAND_DONE;
}

// ---- --print ---------------------------------------------------------------

CommandResult run_print(const CommandEntry &, const Arguments &arguments)
{
    const std::string &path = arguments.files[0];
    ReadReport report;
    Grid grid;
    if (const Outcome read = read_level_file(path, READ_GRID, grid, &report); read.error != 0) {
        say_cannot(read);
        return COMMAND_FOUND;
    }
    if (const FormatEntry *format = args_get(arguments, "--format"))
        return write_output(format->picture(grid, path));
    return print_level(grid);
}

// ---- --diff ----------------------------------------------------------------

// Loads a level to compare; a damaged one is compared as loaded, and said
// to be damaged.
static bool load_to_compare(const std::string &path, Grid &grid)
{
    ReadReport report;
    if (const Outcome read = read_level_file(path, READ_GRID, grid, &report); read.error != 0) {
        say_cannot(read);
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
        if (CommandResult failed = write_output(
                "row " + std::to_string(change.row + 1) + ", column " + std::to_string(change.col + 1) +
                ": " + std::to_string(change.from) + " -> " + std::to_string(change.to) + "\n"))
            return failed;
    return changes.empty() ? COMMAND_DONE : COMMAND_FOUND;
}

// ---- --from-text -----------------------------------------------------------

// A picture, or standard input, into the grid: COMMAND_FOUND for a picture
// with errors (said on standard error), COMMAND_FAILED for one that cannot
// be read.
static CommandResult read_picture_file(const std::string &path, Grid &grid)
{
    int fd = -1;
    Outcome read = open_input(path, &fd);
    std::vector<Finding> errors;
    if (read.error == 0) {
        Input input;
        input_from_fd(&input, fd);
        errors = read_picture(&input, grid);
        read = outcome_of(STEP_READ, input.error, path);
        close_input(fd);
    }
    if (read.error != 0) {
        say_cannot(read);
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
    if (level == "-")
        return write_output(format_grid(grid));
    const Outcome written = write_level_file(level.c_str(), grid);
    if (written.error != 0) {
        say_cannot(written);
        if (written.left != FILE_AS_IT_WAS)
            std::fprintf(stderr, "quorvella-edit: %s is %s: write it again\n",
                         printable(written.where).c_str(), words_for(written.left));
        return COMMAND_FAILED;
    }
    return COMMAND_DONE;
}
