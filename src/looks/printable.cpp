#include "looks/printable.hpp"

#include <cstdio>

std::size_t utf8_text_length(const std::string &text, std::size_t at)
{
    auto byte = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0; };
    unsigned char lead = byte(at);
    std::size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4)
        return 0;
    char32_t code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; i++) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (byte(at + i) & 0x3F);
    }
    // No C1 control, no longer form than needed, no surrogate, nothing
    // past U+10FFFF.
    static const char32_t least[] = {0, 0, 0xA0, 0x800, 0x10000};
    bool text_point = code >= least[length] && (code < 0xD800 || code > 0xDFFF) && code <= 0x10FFFF;
    return text_point ? length : 0;
}

static bool is_c1_byte(const std::string &text, std::size_t at)
{
    auto byte = at < text.size() ? static_cast<unsigned char>(text[at]) : 0;
    return byte >= 0x80 && byte <= 0x9F;
}

bool is_control_byte(const std::string &text, std::size_t at)
{
    auto byte = static_cast<unsigned char>(text[at]);
    // 0xC2 before 0x80 to 0x9F is a C1 control in UTF-8.
    return byte < 0x20 || byte == 0x7F || (byte == 0xC2 && is_c1_byte(text, at + 1)) ||
           (is_c1_byte(text, at) && utf8_text_length(text, at) == 0);
}

// The control bytes with a C escape of their own; any other as \xNN.
static const struct {
    unsigned char byte;
    const char *escape;
} C_ESCAPES[] = {{.byte = '\\', .escape = "\\\\"}, {.byte = '\a', .escape = "\\a"},
                 {.byte = '\b', .escape = "\\b"},  {.byte = '\t', .escape = "\\t"},
                 {.byte = '\n', .escape = "\\n"},  {.byte = '\v', .escape = "\\v"},
                 {.byte = '\f', .escape = "\\f"},  {.byte = '\r', .escape = "\\r"}};

std::string printable(const std::string &text)
{
    // The commonest name, printable ASCII without a backslash, shows as it is.
    bool as_it_is = true;
    for (char ch : text)
        as_it_is = as_it_is && ch >= 0x20 && ch < 0x7F && ch != '\\';
    if (as_it_is)
        return text;
    std::string shown;
    for (std::size_t at = 0; at < text.size(); at++) {
        if (std::size_t length = utf8_text_length(text, at)) {
            shown.append(text, at, length);
            at += length - 1;
            continue;
        }
        // A byte outside a character in UTF-8: a control, a byte no
        // character holds, or a character of ASCII.
        auto byte = static_cast<unsigned char>(text[at]);
        const char *escape = nullptr;
        for (const auto &named : C_ESCAPES)
            if (named.byte == byte)
                escape = named.escape;
        char code[5];
        if (escape == nullptr && (byte < 0x20 || byte >= 0x7F)) {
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
