// quorvella-edit: a full-screen level editor for Quorvella, and commands
// for level packs. main reads the command line and hands it over: to the
// command its first argument names, or to the editor.
#include "editor/editor.hpp"
#include "editor/key_bindings.hpp"
#include "looks/printable.hpp"
#include "pack/command_exit.hpp"
#include "pack/command_line.hpp"
#include "pack/formats.hpp"
#include "pack/pack_commands.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

static CommandResult print_help(const CommandEntry &, const Arguments &);
static CommandResult print_version(const CommandEntry &, const Arguments &);
static CommandResult print_commands(const CommandEntry &, const Arguments &);
static CommandResult print_rules(const CommandEntry &, const Arguments &arguments);

// Every command, as its usage names it; the editor itself is the row with
// no name.
static const CommandEntry COMMANDS[] = {
    {"", nullptr, "LEVEL_FILE", {}, 1, nullptr},
    {"--check",
     nullptr,
     "LEVEL_FILE|FOLDER...",
     {{"--strict", nullptr, false},
      {"--format", CHECK_FORMATS, false},
      {"--color", COLOUR_CHOICES, false},
      {"--ignore", nullptr, true},
      {"--select", nullptr, true},
      {"--fix", nullptr, false}},
     AT_LEAST_ONE_FILE,
     run_check},
    {"--print", nullptr, "LEVEL_FILE", {{"--format", PRINT_FORMATS, false}}, 1, run_print},
    {"--diff", nullptr, "OLD_LEVEL NEW_LEVEL", {}, 2, run_diff},
    {"--from-text", nullptr, "PICTURE LEVEL_FILE", {}, 2, run_from_text},
    {"--rules", nullptr, "", {{"--format", RULES_FORMATS, false}}, 0, print_rules},
    {"--help", "-h", "", {}, ARGUMENTS_IGNORED, print_help},
    {"--version", "-V", "", {}, ARGUMENTS_IGNORED, print_version},
    {"--commands", nullptr, "", {}, ARGUMENTS_IGNORED, print_commands},
};
static const CommandEntry &editor = COMMANDS[0];

// "Usage: quorvella-edit [--] LEVEL_FILE", then a line for each command;
// those that take no arguments share the last.
static std::string usage_lines()
{
    std::string lines;
    std::string without_arguments;
    for (const CommandEntry &command : COMMANDS) {
        if (command.files == ARGUMENTS_IGNORED) {
            without_arguments += (without_arguments.empty() ? "" : " | ") + std::string(command.name);
            continue;
        }
        const std::string usage = usage_of(command);
        lines += std::string(lines.empty() ? "Usage: " : "       ") + "quorvella-edit" +
                 (usage[0] == ' ' ? "" : " ") + usage + "\n";
    }
    return lines + "       quorvella-edit " + without_arguments + "\n";
}

static const char *const ABOUT =
    "\n"
    "Edits one Quorvella level, a grid of 29 rows by 28 columns, in a terminal of\n"
    "at least 32 lines by 29 columns. LEVEL_FILE is loaded, or the default level\n"
    "is shown when it cannot be opened; q writes the level back to it and quits.\n"
    "\n"
    "Keys (letters work in either case):\n";
static const char *const ABOUT_COMMANDS =
    "Other keys do nothing. Ctrl-C quits without saving.\n"
    "\n"
    "--check judges level files without a terminal, a folder as every *.lvl file\n"
    "under it: status 1 when any has an error (with --strict, any finding).\n"
    "Each finding has a rule: --ignore=RULE,... leaves those rules' findings\n"
    "out, --select=RULE,... keeps only theirs; either may come again.\n"
    "--check --fix rewrites, as a save does, each level whose only finding is\n"
    "own-form (whatever --ignore and --select leave out), and says so on\n"
    "standard error.\n"
    "--print draws a level on standard output, as plain text into a pipe.\n"
    "--diff writes one line per cell that differs: row R, column C: OLD -> NEW;\n"
    "status 0 when none does, 1 when one does.\n"
    "--from-text writes LEVEL_FILE from a picture in --print's plain text.\n"
    "--rules lists the rules: name, severity and what each means.\n"
    "--commands lists the commands, their options and values, for shells.\n"
    "A file named - is standard input (standard output as --from-text's\n"
    "LEVEL_FILE; ./- is a file named -); -- ends the options.\n"
    "-h and -V are --help and --version.\n";
static const char *const ABOUT_MANUAL =
    "\n"
    "A level file named like an option is reached as ./--help or after --.\n"
    "Everything else is in the manual: man quorvella-edit\n";

// "--check --format=": then a line for each value, "  gcc     PATH:...",
// the words of every option's values in one column.
static std::string values_help()
{
    std::size_t longest = 0;
    for (const CommandEntry &command : COMMANDS)
        for (const OptionEntry &option : command.options)
            for (const FormatEntry *value = option.values; value != nullptr && value->name != nullptr;
                 value++)
                longest = std::max(longest, std::strlen(value->name));
    std::string help;
    for (const CommandEntry &command : COMMANDS)
        for (const OptionEntry &option : command.options) {
            if (option.values == nullptr)
                continue;
            help += std::string("\n") + command.name + " " + option.name + "=\n";
            for (const FormatEntry *value = option.values; value->name != nullptr; value++)
                help += "  " + std::string(value->name) +
                        std::string(longest + 2 - std::strlen(value->name), ' ') + value->about + "\n";
        }
    return help;
}

static CommandResult print_help(const CommandEntry &, const Arguments &)
{
    write_output(usage_lines() + ABOUT + key_help() + ABOUT_COMMANDS + values_help() + ABOUT_MANUAL);
    return COMMAND_DONE;
}

static CommandResult print_commands(const CommandEntry &, const Arguments &)
{
    for (const CommandEntry &command : COMMANDS)
        if (command.run != nullptr)
            write_output(listing_of(command));
    return COMMAND_DONE;
}

static CommandResult print_rules(const CommandEntry &, const Arguments &arguments)
{
    const FormatEntry *chosen = args_get(arguments, "--format");
    write_output((chosen != nullptr ? chosen : &RULES_FORMATS[0])->rule_list());
    return COMMAND_DONE;
}

static CommandResult print_version(const CommandEntry &, const Arguments &)
{
    write_output("quorvella-edit " QUORVELLA_VERSION "\n");
    return COMMAND_DONE;
}

static const CommandEntry *command_named(const std::string &name)
{
    for (const CommandEntry &command : COMMANDS)
        if (command.run != nullptr &&
            (name == command.name || (command.alias != nullptr && name == command.alias)))
            return &command;
    return nullptr;
}

#ifdef QUORVELLA_TERMINFO_BESIDE
// The static program, which may run where the system has no terminal
// descriptions, looks for them where the system keeps them (TERMINFO_DIRS
// where it is set) and then in the folder terminfo beside itself.
static void look_for_terminfo_beside_program()
{
    char self[4096];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self);
    if (length <= 0 || static_cast<std::size_t>(length) == sizeof self)
        return;
    std::string beside(self, static_cast<std::size_t>(length));
    beside = beside.substr(0, beside.rfind('/') + 1) + "terminfo";
    const char *given = std::getenv("TERMINFO_DIRS");
    std::string folders = given != nullptr ? given : "/etc/terminfo:/lib/terminfo:/usr/share/terminfo";
    setenv("TERMINFO_DIRS", (folders + ":" + beside).c_str(), 1);
}
#endif

// Only the names in the table (and -h, -V) are commands; any other first
// argument that begins with "--" is a mistake, refused before any file is touched. The
// rest is a level file path for the editor, "--" before it included.
int main(int argc, char **argv)
{
#ifdef QUORVELLA_TERMINFO_BESIDE
    look_for_terminfo_beside_program();
#endif
    const std::string first = argc > 1 ? argv[1] : "";
    if (const CommandEntry *command = command_named(first)) {
        Arguments arguments;
        if (command->files != ARGUMENTS_IGNORED)
            if (CommandResult result = parse_command(*command, argc - 2, argv + 2, &arguments))
                exit_after_output(result);
        exit_after_output(command->run(*command, arguments));
    }
    if (first.rfind("--", 0) == 0 && first != "--") {
        std::fprintf(stderr, "quorvella-edit: unknown option %s\nUsage: quorvella-edit %s (or --help)\n",
                     printable(first).c_str(), usage_of(editor).c_str() + 1);
        exit_after_output(COMMAND_FAILED);
    }
    const int path_at = first == "--" ? 2 : 1;
    run_editor(argc > path_at ? argv[path_at] : nullptr);
}
