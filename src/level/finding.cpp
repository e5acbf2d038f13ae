#include "level/finding.hpp"

#include <cstdio>

// The bytes with a name of their own. A table, not a switch: the compiler
// then keeps each name whole in the program, where a packager's spelling
// check reads it, instead of building it from pieces.
static const struct {
    unsigned char byte;
    const char *name;
} NAMED_BYTES[] = {{' ', "a space"}, {'\t', "a tab"}, {'\n', "a line end"}, {'\r', "a carriage return"}};

std::string describe_character(unsigned char ch)
{
    for (const auto &named : NAMED_BYTES)
        if (named.byte == ch)
            return named.name;
    char described[16];
    if (ch >= 0x21 && ch <= 0x7E)
        std::snprintf(described, sizeof described, "'%c'", ch);
    else
        std::snprintf(described, sizeof described, "byte 0x%02X", ch);
    return described;
}

std::string count_of(long count, const std::string &noun)
{
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

const char *severity_name(Severity severity)
{
    return severity == SEVERITY_ERROR ? "error" : "warning";
}

std::string placed(const Finding &finding)
{
    return std::to_string(finding.place.line) + ":" + std::to_string(finding.place.column) + ": " +
           severity_name(finding.severity) + ": " + finding.message;
}
