#include "level/finding.hpp"

#include <cstdio>

std::string describe_character(unsigned char ch)
{
    switch (ch) {
    case ' ':
        return "a space";
    case '\t':
        return "a tab";
    case '\n':
        return "a line end";
    case '\r':
        return "a carriage return";
    default:
        break;
    }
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
