#include "looks/printable.hpp"

#include <cstdio>

std::string printable(const std::string &text)
{
    std::string shown;
    for (unsigned char byte : text) {
        const char *escape = nullptr;
        switch (byte) {
        case '\\':
            escape = "\\\\";
            break;
        case '\a':
            escape = "\\a";
            break;
        case '\b':
            escape = "\\b";
            break;
        case '\t':
            escape = "\\t";
            break;
        case '\n':
            escape = "\\n";
            break;
        case '\v':
            escape = "\\v";
            break;
        case '\f':
            escape = "\\f";
            break;
        case '\r':
            escape = "\\r";
            break;
        default:
            break;
        }
        char code[5];
        if (escape == nullptr && (byte < 0x20 || byte == 0x7F)) {
            std::snprintf(code, sizeof code, "\\x%02x", byte);
            escape = code;
        }
        if (escape != nullptr)
            shown += escape;
        else
            shown += static_cast<char>(byte);
    }
    return shown;
}
