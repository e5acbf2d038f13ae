#include "pack/command_line.hpp"

#include "looks/printable.hpp"

#include <cstdio>

std::string usage_of(const CommandEntry &command)
{
    std::string usage = command.name;
    for (const OptionEntry &option : command.options) {
        if (option.name == nullptr)
            break;
        usage += std::string(" [") + option.name + (option.values != nullptr ? "=" : "") +
                 (option.values != nullptr ? option.values : "") + "]";
    }
    return usage + " [--] " + command.operands;
}

int usage_error(const CommandEntry &command, const std::string &why)
{
    std::fprintf(stderr, "quorvella-edit: %s\nUsage: quorvella-edit %s\n", why.c_str(),
                 usage_of(command).c_str());
    return 2;
}

static const OptionEntry *option_named(const CommandEntry &command, const std::string &name)
{
    for (const OptionEntry &option : command.options)
        if (option.name != nullptr && name == option.name)
            return &option;
    return nullptr;
}

static bool is_value_of(const OptionEntry &option, const std::string &value)
{
    const std::string values = std::string("|") + option.values + "|";
    return !value.empty() && value.find('|') == std::string::npos &&
           values.find("|" + value + "|") != std::string::npos;
}

// The one option with a value is --format.
static int take_value(const CommandEntry &command, const OptionEntry &option, const std::string &value,
                      Arguments *parsed)
{
    const std::string values = std::string(" (") + option.values + ")";
    if (value.empty())
        return usage_error(command, std::string(option.name) + " needs a format" + values);
    if (!is_value_of(option, value))
        return usage_error(command, "unknown format " + printable(value) + values);
    parsed->format = value;
    return 0;
}

static int take_option(const CommandEntry &command, const std::string &arg, int *next, int count, char **args,
                       Arguments *parsed)
{
    const std::size_t equals = arg.find('=');
    const OptionEntry *option = option_named(command, arg.substr(0, equals));
    if (option == nullptr || (option->values == nullptr && equals != std::string::npos))
        return usage_error(command, "unknown option " + printable(arg));
    if (option->values == nullptr) {
        parsed->strict = true;
        return 0;
    }
    if (equals != std::string::npos)
        return take_value(command, *option, arg.substr(equals + 1), parsed);
    return take_value(command, *option, *next + 1 < count ? args[++*next] : "", parsed);
}

int parse_command(const CommandEntry &command, int count, char **args, Arguments *parsed)
{
    bool options_ended = false;
    for (int i = 0; i < count; i++) {
        const std::string arg = args[i];
        if (options_ended || arg == "-" || arg.empty() || arg[0] != '-')
            parsed->files.push_back(arg);
        else if (arg == "--")
            options_ended = true;
        else if (int status = take_option(command, arg, &i, count, args, parsed))
            return status;
    }
    const int named = static_cast<int>(parsed->files.size());
    bool right = command.files == AT_LEAST_ONE_FILE ? named > 0 : named == command.files;
    return right ? 0 : usage_error(command, "wrong number of files");
}
