// quorvella-edit: a full-screen level editor for Quorvella, and commands
// for level packs. main reads the command line and hands it over: to the
// command its first argument names, or to the editor.
#include "editor/editor.hpp"
#include "editor/key_bindings.hpp"
#include "pack/command_exit.hpp"
#include "pack/command_line.hpp"
#include "pack/formats.hpp"
#include "pack/pack_commands.hpp"

#include <csignal>
#include <string>

// Every command, as its usage names it; the editor itself is the row with
// no name.
static const CommandEntry COMMANDS[] = {
    {.name = "", .operands = "LEVEL_FILE", .files = 1, .keys = key_help},
    {.name = "--check",
     .operands = "LEVEL_FILE|FOLDER...",
     .options = {{.name = "--strict"},
                 {.name = "--format", .values = CHECK_FORMATS},
                 {.name = "--color", .values = COLOUR_CHOICES},
                 {.name = "--ignore", .takes_rules = true},
                 {.name = "--select", .takes_rules = true},
                 {.name = "--fix"}},
     .files = AT_LEAST_ONE_FILE,
     .run = run_check},
    {.name = "--print",
     .operands = "LEVEL_FILE",
     .options = {{.name = "--format", .values = PRINT_FORMATS}},
     .files = 1,
     .run = run_print},
    {.name = "--diff", .operands = "OLD_LEVEL NEW_LEVEL", .files = 2, .run = run_diff},
    {.name = "--from-text", .operands = "PICTURE LEVEL_FILE", .files = 2, .run = run_from_text},
    {.name = "--rules",
     .options = {{.name = "--format", .values = RULES_FORMATS}},
     .files = 0,
     .run = print_rules},
    {.name = "--help", .alias = "-h", .files = ARGUMENTS_IGNORED, .run = print_help},
    {.name = "--version", .alias = "-V", .files = ARGUMENTS_IGNORED, .run = print_version},
    {.name = "--commands", .files = ARGUMENTS_IGNORED, .run = print_commands},
};

// Only the names in the table (and -h, -V) are commands; any other first
// argument that begins with "--" is a mistake, refused before any file is
// touched. The rest is a level file path for the editor, "--" before it
// included. A command's status is the program's, once its output is out;
// a reader of the output that went away ends the program here, by the
// SIGPIPE held back for it, as it ends cat.
int main(int argc, char **argv)
{
    sigset_t held_at_start;
    sigprocmask(SIG_BLOCK, nullptr, &held_at_start);
    const std::string first = argc > 1 ? argv[1] : "";
    const CommandEntry *command = command_named(COMMANDS, first);
    if (command == nullptr && (first.rfind("--", 0) != 0 || first == "--")) {
        const int path_at = first == "--" ? 2 : 1;
        run_editor(argc > path_at ? argv[path_at] : nullptr);
    }
    const int status =
        status_after_output(command != nullptr ? run_command(COMMANDS, *command, argc - 2, argv + 2)
                                               : unknown_option(COMMANDS[0], first));
    sigprocmask(SIG_SETMASK, &held_at_start, nullptr);
    return status;
}
