#include "pack/command_line.hpp"

#include "looks/printable.hpp"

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
        usage +=
            std::string(" [") + option.name + (option.values != nullptr ? "=" + values_of(option) : "") + "]";
    }
    return usage + " [--] " + command.operands;
}

std::string listing_of(const CommandEntry &command)
{
    std::string listing = std::string(command.name) + "\n";
    for (const OptionEntry &option : command.options) {
        if (option.name == nullptr)
            break;
        if (option.values == nullptr)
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

static CommandResult take_option(const CommandEntry &command, const std::string &arg, int *next, int count,
                                 char **args, Arguments *parsed)
{
    const std::size_t equals = arg.find('=');
    const OptionEntry *option = option_named(command, arg.substr(0, equals));
    if (option == nullptr || (option->values == nullptr && equals != std::string::npos))
        return usage_error(command, "unknown option " + printable(arg));
    if (option->values == nullptr) {
        parsed->options.emplace_back(option, nullptr);
        return COMMAND_DONE;
    }
    if (equals != std::string::npos)
        return take_value(command, *option, arg.substr(equals + 1), parsed);
    return take_value(command, *option, *next + 1 < count ? args[++*next] : "", parsed);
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
