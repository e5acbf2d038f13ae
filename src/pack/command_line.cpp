/*
 * Reads a command's arguments against its table row, and builds usage lines, help and the shell
 * listing from the same table. parse_command records each option, with its value's row or nullptr,
 * in Arguments, along with any rules and the files; args_has, args_get and args_names_rule then
 * scan those vectors by option name. run_command first sets where terminfo is looked for, then
 * parses unless the row ignores its arguments, and hands the result to the row's run function.
 * Every usage error goes through usage_error, which returns COMMAND_FAILED for the caller to pass
 * straight back.
 */
#include "pack/command_line.hpp"

#include "looks/printable.hpp"
#include "looks/terminfo_beside.hpp"
#include "pack/command_exit.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Options with a value or with rules are recorded too, so they count as given.
bool args_has(const Arguments &arguments, const char *option)
{
    for (const auto &given : arguments.options)
        if (std::strcmp(given.first->name, option) == 0)
            return true;
    return false;
}

const FormatEntry *args_get(const Arguments &arguments, const char *option)
{
    const FormatEntry *value = nullptr;
    // Scans to the end so the last value wins: --format=gcc --format=json gives the json row; a
    // flag or rules option gives nullptr even when given.
    for (const auto &given : arguments.options)
        if (std::strcmp(given.first->name, option) == 0)
            value = given.second;
    return value;
}

bool args_names_rule(const Arguments &arguments, const char *option, Rule rule)
{
    // Both rule and option must match, so a rule named by --ignore does not count for --select.
    for (const auto &named : arguments.rules)
        if (named.second == rule && std::strcmp(named.first->name, option) == 0)
            return true;
    return false;
}

std::string values_of(const OptionEntry &option)
{
    std::string names;
    // The separator goes only before later names; an option with no values gives "".
    for (const FormatEntry &value : option.values)
        names += (names.empty() ? "" : "|") + std::string(value.name);
    return names;
}

std::string usage_of(const CommandEntry &command)
{
    std::string usage = command.name;
    for (const OptionEntry &option : command.options) {
        // takes_rules is tested first; a flag adds only its bracketed name. Values gcc and json
        // give " [--format=gcc|json]".
        const std::string value = option.takes_rules       ? "=RULE,..."
                                  : !option.values.empty() ? "=" + values_of(option)
                                                           : "";
        usage += std::string(" [") + option.name + value + "]";
    }
    // The editor's row has an empty name, so its usage begins with a space, which unknown_option
    // and usage_lines allow for.
    return usage + (command.operands != nullptr ? std::string(" [--] ") + command.operands : "");
}

std::string listing_of(const CommandEntry &command)
{
    std::string listing = std::string(command.name) + "\n";
    for (const OptionEntry &option : command.options) {
        // A rules option lists every rule, a flag its bare name; the values loop below adds
        // nothing when there are none.
        if (option.takes_rules)
            for (const RuleEntry &rule : RULES)
                listing += std::string(command.name) + " " + option.name + " " + rule.name + "\n";
        else if (option.values.empty())
            listing += std::string(command.name) + " " + option.name + "\n";
        for (const FormatEntry &value : option.values)
            listing += std::string(command.name) + " " + option.name + " " + value.name + "\n";
    }
    return listing;
}

CommandResult usage_error(const CommandEntry &command, const std::string &why)
{
    // Always COMMAND_FAILED, so callers can return it directly.
    std::fprintf(stderr, "quorvella-edit: %s\nUsage: quorvella-edit %s\n", why.c_str(),
                 usage_of(command).c_str());
    return COMMAND_FAILED;
}

static const OptionEntry *option_named(const CommandEntry &command, const std::string &name)
{
    // Exact match only: "--form" finds no option.
    for (const OptionEntry &option : command.options)
        if (name == option.name)
            return &option;
    return nullptr;
}

static CommandResult take_value(const CommandEntry &command, const OptionEntry &option,
                                const std::string &value, Arguments *parsed)
{
    const std::string values = " (" + values_of(option) + ")";
    // What a value is, as the option names it: "a format", "a color".
    const std::string noun = option.name + 2;
    // Empty for "--format=" and for an option that ends the arguments with nothing after it.
    if (value.empty())
        return usage_error(command, std::string(option.name) + " needs a " + noun + values);
    for (const FormatEntry &row : option.values)
        if (value == row.name) {
            parsed->options.emplace_back(&option, &row);
            return COMMAND_DONE;
        }
    // The value goes through printable, so control bytes in it are escaped on standard error.
    return usage_error(command, "unknown " + noun + " " + printable(value) + values);
}

// "RULE[,RULE...]": each rule is noted with the option, and the option
// once.
static CommandResult take_rules(const CommandEntry &command, const OptionEntry &option,
                                const std::string &value, Arguments *parsed)
{
    std::string names;
    // The " (a|b|c)" list of every rule, built once for either message.
    for (const RuleEntry &rule : RULES)
        names += (names.empty() ? " (" : "|") + std::string(rule.name);
    names += ")";
    // The bound includes value.size(), so a trailing comma yields an empty last name and an error.
    // For "a,b": comma 1 gives "a", from 2; comma becomes 3 gives "b", from 4 ends the loop.
    for (std::size_t from = 0; from <= value.size();) {
        const std::size_t comma = std::min(value.find(',', from), value.size());
        const std::string name = value.substr(from, comma - from);
        // rule_named answers RULE_COUNT for a name that is no rule.
        const Rule rule = rule_named(name);
        if (name.empty())
            return usage_error(command, std::string(option.name) + " needs a rule" + names);
        if (rule == RULE_COUNT)
            return usage_error(command, "unknown rule " + printable(name) + names);
        parsed->rules.emplace_back(&option, rule);
        from = comma + 1;
    }
    // The option itself is recorded once, after its rules, so args_has sees it.
    parsed->options.emplace_back(&option, nullptr);
    return COMMAND_DONE;
}

static CommandResult take_option(const CommandEntry &command, const std::string &arg, int *next, int count,
                                 char **args, Arguments *parsed)
{
    // substr(0, npos) is the whole argument when it has no '='.
    const std::size_t equals = arg.find('=');
    const OptionEntry *option = option_named(command, arg.substr(0, equals));
    const bool flag = option != nullptr && option->values.empty() && !option->takes_rules;
    // A flag given a value, such as "--strict=1", is refused as unknown.
    if (option == nullptr || (flag && equals != std::string::npos))
        return usage_error(command, "unknown option " + printable(arg));
    if (flag) {
        parsed->options.emplace_back(option, nullptr);
        return COMMAND_DONE;
    }
    // Without '=', the next argument is taken whatever it is, and the caller's index moves past
    // it: "--format --strict" makes "--strict" the value, which fails as an unknown format.
    const std::string value = equals != std::string::npos ? arg.substr(equals + 1)
                              : *next + 1 < count         ? args[++*next]
                                                          : "";
    if (option->takes_rules)
        return take_rules(command, *option, value, parsed);
    return take_value(command, *option, value, parsed);
}

CommandResult parse_command(const CommandEntry &command, int count, char **args, Arguments *parsed)
{
    bool options_ended = false;
    for (int i = 0; i < count; i++) {
        const std::string arg = args[i];
        // "-", an empty argument, any argument not beginning with '-' and everything after "--" (a
        // second "--" included) are files; options may come after files.
        if (options_ended || arg == "-" || arg.empty() || arg[0] != '-')
            parsed->files.push_back(arg);
        else if (arg == "--")
            options_ended = true;
        else if (CommandResult result = take_option(command, arg, &i, count, args, parsed))
            return result;
    }
    // The count is checked only once every argument is read: --diff with one file gives 1, not 2,
    // and a usage error.
    const int named = static_cast<int>(parsed->files.size());
    bool right = command.files == AT_LEAST_ONE_FILE ? named > 0 : named == command.files;
    return right ? COMMAND_DONE : usage_error(command, "wrong number of files");
}

const CommandEntry *command_named(std::span<const CommandEntry> commands, const std::string &name)
{
    // Rows without run, such as the editor's, never match, so an empty name finds nothing.
    for (const CommandEntry &command : commands)
        if (command.run != nullptr &&
            (name == command.name || (command.alias != nullptr && name == command.alias)))
            return &command;
    return nullptr;
}

CommandResult run_command(std::span<const CommandEntry> commands, const CommandEntry &command, int count,
                          char **args)
{
    // Done before parsing, for every command.
    look_for_terminfo_beside_program();
    Arguments arguments;
    arguments.commands = commands;
    // Commands that ignore their arguments skip parsing, so "--help --bogus" still prints help,
    // with no files.
    if (command.files != ARGUMENTS_IGNORED)
        if (CommandResult result = parse_command(command, count, args, &arguments))
            return result;
    return command.run(command, arguments);
}

CommandResult unknown_option(const CommandEntry &editor, const std::string &first)
{
    // The +1 drops the space the editor's empty name leaves, giving "[--] LEVEL_FILE".
    std::fprintf(stderr, "quorvella-edit: unknown option %s\nUsage: quorvella-edit %s (or --help)\n",
                 printable(first).c_str(), usage_of(editor).c_str() + 1);
    return COMMAND_FAILED;
}

// ---- --help, --commands, --rules, --version -----------------------------------

// "Usage: quorvella-edit [--] LEVEL_FILE", then a line for each command;
// those that take no arguments share the last.
static std::string usage_lines(std::span<const CommandEntry> commands)
{
    std::string lines;
    std::string without_arguments;
    for (const CommandEntry &command : commands) {
        // These rows are gathered for one shared last line, joined as "--help | --version |
        // --commands".
        if (command.files == ARGUMENTS_IGNORED) {
            without_arguments += (without_arguments.empty() ? "" : " | ") + std::string(command.name);
            continue;
        }
        const std::string usage = usage_of(command);
        // The indent is as wide as "Usage: ", so the lines align; the editor's usage already
        // starts with a space.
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
static std::string values_help(std::span<const CommandEntry> commands)
{
    // The longest value name across all commands, so every description starts in one column.
    std::size_t longest = 0;
    for (const CommandEntry &command : commands)
        for (const OptionEntry &option : command.options)
            for (const FormatEntry &value : option.values)
                longest = std::max(longest, std::strlen(value.name));
    std::string help;
    for (const CommandEntry &command : commands)
        for (const OptionEntry &option : command.options) {
            if (option.values.empty())
                continue;
            help += std::string("\n") + command.name + " " + option.name + "=\n";
            // Padding is longest + 2 minus the name: with "github" longest (6), "gcc" gets 5
            // spaces, "github" 2.
            for (const FormatEntry &value : option.values)
                help += "  " + std::string(value.name) +
                        std::string(longest + 2 - std::strlen(value.name), ' ') + value.about + "\n";
        }
    return help;
}

// The keys, as the editor's row gives them.
static std::string keys_help(std::span<const CommandEntry> commands)
{
    // The first row with keys; "" when none has them.
    for (const CommandEntry &command : commands)
        if (command.keys != nullptr)
            return command.keys();
    return "";
}

CommandResult print_help(const CommandEntry &, const Arguments &arguments)
{
    const std::span<const CommandEntry> commands = arguments.commands;
    // ABOUT ends with "Keys...:", so the keys must follow it; one write_output reports a failure
    // once.
    return write_output(usage_lines(commands) + ABOUT + keys_help(commands) + ABOUT_COMMANDS +
                        values_help(commands) + ABOUT_MANUAL);
}

CommandResult print_commands(const CommandEntry &, const Arguments &arguments)
{
    std::string listing;
    for (const CommandEntry &command : arguments.commands)
        if (command.run != nullptr)
            listing += listing_of(command);
    return write_output(listing);
}

CommandResult print_rules(const CommandEntry &, const Arguments &arguments)
{
    const FormatEntry *chosen = args_get(arguments, "--format");
    // Without --format, the first row of RULES_FORMATS is used.
    return write_output((chosen != nullptr ? chosen : &RULES_FORMATS[0])->rule_list());
}

CommandResult print_version(const CommandEntry &, const Arguments &)
{
    // QUORVELLA_VERSION is joined to the literals at compile time, so it must be a string literal.
    return write_output("quorvella-edit " QUORVELLA_VERSION "\n");
}
