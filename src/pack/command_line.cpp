#include "pack/command_line.hpp"

#include "looks/printable.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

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
    for (const auto &given : arguments.options)
        if (std::strcmp(given.first->name, option) == 0)
            value = given.second;
    return value;
}

bool args_names_rule(const Arguments &arguments, const char *option, Rule rule)
{
    for (const auto &named : arguments.rules)
        if (named.second == rule && std::strcmp(named.first->name, option) == 0)
            return true;
    return false;
}

std::string values_of(const OptionEntry &option)
{
    std::string names;
    for (const FormatEntry *value = option.values; value->name != nullptr; value++)
        names += (names.empty() ? "" : "|") + std::string(value->name);
    return names;
}

std::string usage_of(const CommandEntry &command)
{
    std::string usage = command.name;
    for (const OptionEntry &option : command.options) {
        if (option.name == nullptr)
            break;
        const std::string value = option.takes_rules         ? "=RULE,..."
                                  : option.values != nullptr ? "=" + values_of(option)
                                                             : "";
        usage += std::string(" [") + option.name + value + "]";
    }
    return usage + (*command.operands != '\0' ? std::string(" [--] ") + command.operands : "");
}

std::string listing_of(const CommandEntry &command)
{
    std::string listing = std::string(command.name) + "\n";
    for (const OptionEntry &option : command.options) {
        if (option.name == nullptr)
            break;
        if (option.takes_rules)
            for (const RuleEntry &rule : RULES)
                listing += std::string(command.name) + " " + option.name + " " + rule.name + "\n";
        else if (option.values == nullptr)
            listing += std::string(command.name) + " " + option.name + "\n";
        for (const FormatEntry *value = option.values; value != nullptr && value->name != nullptr; value++)
            listing += std::string(command.name) + " " + option.name + " " + value->name + "\n";
    }
    return listing;
}

CommandResult usage_error(const CommandEntry &command, const std::string &why)
{
    std::fprintf(stderr, "quorvella-edit: %s\nUsage: quorvella-edit %s\n", why.c_str(),
                 usage_of(command).c_str());
    return COMMAND_FAILED;
}

static const OptionEntry *option_named(const CommandEntry &command, const std::string &name)
{
    for (const OptionEntry &option : command.options)
        if (option.name != nullptr && name == option.name)
            return &option;
    return nullptr;
}

static CommandResult take_value(const CommandEntry &command, const OptionEntry &option,
                                const std::string &value, Arguments *parsed)
{
    const std::string values = " (" + values_of(option) + ")";
    // What a value is, as the option names it: "a format", "a color".
    const std::string noun = option.name + 2;
    if (value.empty())
        return usage_error(command, std::string(option.name) + " needs a " + noun + values);
    for (const FormatEntry *row = option.values; row->name != nullptr; row++)
        if (value == row->name) {
            parsed->options.emplace_back(&option, row);
            return COMMAND_DONE;
        }
    return usage_error(command, "unknown " + noun + " " + printable(value) + values);
}

// "RULE[,RULE...]": each rule is noted with the option, and the option
// once.
static CommandResult take_rules(const CommandEntry &command, const OptionEntry &option,
                                const std::string &value, Arguments *parsed)
{
    std::string names;
    for (const RuleEntry &rule : RULES)
        names += (names.empty() ? " (" : "|") + std::string(rule.name);
    names += ")";
    for (std::size_t from = 0; from <= value.size();) {
        const std::size_t comma = std::min(value.find(',', from), value.size());
        const std::string name = value.substr(from, comma - from);
        const Rule rule = rule_named(name);
        if (name.empty())
            return usage_error(command, std::string(option.name) + " needs a rule" + names);
        if (rule == RULE_COUNT)
            return usage_error(command, "unknown rule " + printable(name) + names);
        parsed->rules.emplace_back(&option, rule);
        from = comma + 1;
    }
    parsed->options.emplace_back(&option, nullptr);
    return COMMAND_DONE;
}

static CommandResult take_option(const CommandEntry &command, const std::string &arg, int *next, int count,
                                 char **args, Arguments *parsed)
{
    const std::size_t equals = arg.find('=');
    const OptionEntry *option = option_named(command, arg.substr(0, equals));
    const bool flag = option != nullptr && option->values == nullptr && !option->takes_rules;
    if (option == nullptr || (flag && equals != std::string::npos))
        return usage_error(command, "unknown option " + printable(arg));
    if (flag) {
        parsed->options.emplace_back(option, nullptr);
        return COMMAND_DONE;
    }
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
        if (options_ended || arg == "-" || arg.empty() || arg[0] != '-')
            parsed->files.push_back(arg);
        else if (arg == "--")
            options_ended = true;
        else if (CommandResult result = take_option(command, arg, &i, count, args, parsed))
            return result;
    }
    const int named = static_cast<int>(parsed->files.size());
    bool right = command.files == AT_LEAST_ONE_FILE ? named > 0 : named == command.files;
    return right ? COMMAND_DONE : usage_error(command, "wrong number of files");
}
