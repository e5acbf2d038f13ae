#include "pack/formats.hpp"

#include "level/level_picture.hpp"
#include "level/safe_write.hpp"
#include "looks/printable.hpp"
#include "pack/level_svg.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

// ---- gcc: PATH:LINE:COLUMN: error: MESSAGE [rule] ---------------------------

static std::string gcc_finding(const std::string &path, const Finding &finding, bool)
{
    return printable(path) + ":" + placed(finding) + "\n";
}

// In gcc's colours: the place bold, "error:" bold red, "warning:" bold
// magenta.
static std::string gcc_finding_in_colour(const std::string &path, const Finding &finding)
{
    const Severity severity = severity_of(finding);
    return "\033[1m" + printable(path) + ":" + std::to_string(finding.place.line) + ":" +
           std::to_string(finding.place.column) + ":\033[m " +
           (severity == SEVERITY_ERROR ? "\033[1;31m" : "\033[1;35m") + severity_name(severity) + ":\033[m " +
           finding.message + " [" + RULES[finding.rule].name + "]\n";
}

// ---- github: ::error file=PATH,line=LINE,col=COLUMN,title=RULE::MESSAGE ----

// GitHub's runner takes back exactly '%', CR and LF escaped, and in a
// property also ':' and ','; any other escape would name another file.
static std::string for_github(const std::string &text, bool property)
{
    std::string escaped;
    for (char ch : text) {
        if (ch == '%' || ch == '\r' || ch == '\n' || (property && (ch == ':' || ch == ','))) {
            char code[4];
            std::snprintf(code, sizeof code, "%%%02X", static_cast<unsigned char>(ch));
            escaped += code;
        } else {
            escaped += ch;
        }
    }
    return escaped;
}

// Whether GitHub can be given the name as it is: characters in UTF-8, and
// of the control characters only a tab and those its runner takes back.
static bool github_takes_as_it_is(const std::string &name)
{
    for (std::size_t at = 0; at < name.size(); at++) {
        auto byte = static_cast<unsigned char>(name[at]);
        if (std::size_t length = utf8_text_length(name, at))
            at += length - 1;
        else if ((byte < 0x20 || byte >= 0x7F) && byte != '\t' && byte != '\r' && byte != '\n')
            return false;
    }
    return true;
}

// Any other name, one with a control character or a byte no character in
// UTF-8 holds, has no form that GitHub takes back to it: whatever stood for
// it would be another name, which another file may have. Its finding
// names no file; the message begins with the name as the log writes it,
// and the place: "::error title=RULE::PATH:LINE:COLUMN: MESSAGE".
static std::string github_finding(const std::string &path, const Finding &finding, bool)
{
    const std::string command = std::string("::") + severity_name(severity_of(finding));
    const std::string title = std::string("title=") + RULES[finding.rule].name + "::";
    const std::string line = std::to_string(finding.place.line);
    const std::string column = std::to_string(finding.place.column);
    if (!github_takes_as_it_is(path))
        return command + " " + title +
               for_github(printable(path) + ":" + line + ":" + column + ": " + finding.message, false) + "\n";
    return command + " file=" + for_github(path, true) + ",line=" + line + ",col=" + column + "," + title +
           for_github(finding.message, false) + "\n";
}

// ---- json: one array of findings --------------------------------------------

std::string json_string(const std::string &text)
{
    std::string json = "\"";
    for (std::size_t at = 0; at < text.size(); at++) {
        if (std::size_t length = utf8_text_length(text, at)) {
            json.append(text, at, length);
            at += length - 1;
            continue;
        }
        auto byte = static_cast<unsigned char>(text[at]);
        char code[8];
        if (byte == '"' || byte == '\\') {
            json += '\\';
            json += static_cast<char>(byte);
            continue;
        }
        if (byte >= 0x20 && byte < 0x7F) {
            json += static_cast<char>(byte);
            continue;
        }
        // A C1 control in UTF-8 is its character, escaped; any other byte
        // is a control or no part of a character in UTF-8.
        if (byte == 0xC2 && is_control_byte(text, at))
            std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned char>(text[++at]));
        else
            std::snprintf(code, sizeof code, "\\u%04x", byte < 0x80 ? byte : 0xDC00 + byte);
        json += code;
    }
    return json + "\"";
}

static std::string json_finding(const std::string &path, const Finding &finding, bool first)
{
    return std::string(first ? "\n" : ",\n") + "  {\"file\": " + json_string(path) +
           ", \"line\": " + std::to_string(finding.place.line) +
           ", \"column\": " + std::to_string(finding.place.column) + ", \"severity\": \"" +
           severity_name(severity_of(finding)) + "\", \"rule\": \"" + RULES[finding.rule].name +
           "\", \"message\": " + json_string(finding.message) + "}";
}

static std::string json_opening()
{
    return "[";
}

static std::string json_closing(bool any)
{
    return any ? "\n]\n" : "]\n";
}

// ---- sarif: SARIF 2.1.0, for code scanning -----------------------------------

// A path as a relative URI reference: each byte but the unreserved ones
// and '/' percent-encoded.
static std::string uri_of(const std::string &path)
{
    std::string uri;
    for (char ch : path) {
        auto byte = static_cast<unsigned char>(ch);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
            std::string("-._~/").find(ch) != std::string::npos) {
            uri += ch;
        } else {
            char code[4];
            std::snprintf(code, sizeof code, "%%%02X", byte);
            uri += code;
        }
    }
    return !path.empty() && path[0] == '/' ? "file://" + uri : uri;
}

// A rule's words as plain text: without the backquotes around what is
// typed.
static std::string plain_words(const char *marked)
{
    std::string text;
    for (const char *at = marked; *at != '\0'; at++)
        if (*at != '`')
            text += *at;
    return text;
}

// A rule's words as Markdown: what is typed as code, and elsewhere each
// character that Markdown would take for markup escaped.
static std::string markdown_words(const char *marked)
{
    std::string markdown;
    bool in_code = false;
    for (const char *at = marked; *at != '\0'; at++) {
        in_code = in_code != (*at == '`');
        if (!in_code && *at != '`' && std::strchr("\\*_[]<>#!|~&", *at) != nullptr)
            markdown += '\\';
        markdown += *at;
    }
    return markdown;
}

// Every rule, with the manual's words, as GitHub's code scanning asks.
static std::string sarif_opening()
{
    std::string rules;
    for (const RuleEntry &rule : RULES)
        rules += std::string(rules.empty() ? "" : ",") + "\n        {\"id\": \"" + rule.name +
                 "\", \"shortDescription\": {\"text\": " + json_string(rule.about) +
                 "}, \"fullDescription\": {\"text\": " + json_string(plain_words(rule.meaning)) +
                 "}, \"help\": {\"text\": " +
                 json_string(plain_words(rule.meaning) + " " + plain_words(rule.remedy)) +
                 ", \"markdown\": " +
                 json_string(markdown_words(rule.meaning) + "\n\n" + markdown_words(rule.remedy)) +
                 "}, \"defaultConfiguration\": {\"level\": \"" + severity_name(rule.severity) + "\"}}";
    return "{\"$schema\": \"https://json.schemastore.org/sarif-2.1.0.json\", \"version\": \"2.1.0\",\n"
           " \"runs\": [{\"tool\": {\"driver\": {\"name\": \"quorvella-edit\", \"version\": "
           "\"" QUORVELLA_VERSION "\", \"rules\": [" +
           rules + "]}},\n  \"results\": [";
}

static std::string sarif_finding(const std::string &path, const Finding &finding, bool first)
{
    return std::string(first ? "\n" : ",\n") + "    {\"ruleId\": \"" + RULES[finding.rule].name +
           "\", \"ruleIndex\": " + std::to_string(static_cast<int>(finding.rule)) + ", \"level\": \"" +
           severity_name(severity_of(finding)) +
           "\", \"message\": {\"text\": " + json_string(finding.message) +
           "}, \"locations\": [{\"physicalLocation\": {\"artifactLocation\": {\"uri\": " +
           json_string(uri_of(path)) +
           "}, \"region\": {\"startLine\": " + std::to_string(finding.place.line) +
           ", \"startColumn\": " + std::to_string(finding.place.column) + "}}}]}";
}

static std::string sarif_closing(bool)
{
    return "]}]}\n";
}

// ---- --rules: a rule a line, or one JSON array ----------------------------------

// The word, and blanks after it to the width.
static std::string padded(const char *word, std::size_t width)
{
    return word + std::string(width - std::strlen(word), ' ');
}

static std::string rules_text()
{
    std::size_t longest = 0;
    for (const RuleEntry &rule : RULES)
        longest = std::max(longest, std::strlen(rule.name));
    std::string text;
    for (const RuleEntry &rule : RULES)
        text += padded(rule.name, longest + 2) +
                padded(severity_name(rule.severity), std::strlen("warning") + 2) + rule.about + "\n";
    return text;
}

static std::string rules_json()
{
    std::string json = "[";
    for (const RuleEntry &rule : RULES)
        json += std::string(json.size() > 1 ? ",\n" : "\n") + "  {\"rule\": \"" + rule.name +
                "\", \"severity\": \"" + severity_name(rule.severity) +
                "\", \"description\": " + json_string(rule.about) + "}";
    return json + "\n]\n";
}

// ---- --print's pictures -------------------------------------------------------

static std::string svg_picture(const Grid &grid, const std::string &path)
{
    return svg_of(grid, name_of(path));
}

static std::string text_picture(const Grid &grid, const std::string &)
{
    return picture_of(grid);
}

static const FormatEntry CHECK_FORMAT_ROWS[] = {
    {.name = "gcc",
     .about = "PATH:LINE:COLUMN: error|warning: MESSAGE [rule] (the default)",
     .finding = gcc_finding,
     .coloured = gcc_finding_in_colour},
    {.name = "github",
     .about = "GitHub workflow commands: annotations on the lines they name",
     .finding = github_finding},
    {.name = "json",
     .about = "one JSON array: file, line, column, severity, rule, message",
     .opening = json_opening,
     .finding = json_finding,
     .closing = json_closing},
    {.name = "sarif",
     .about = "SARIF 2.1.0, for code scanning",
     .opening = sarif_opening,
     .finding = sarif_finding,
     .closing = sarif_closing},
};
const std::span<const FormatEntry> CHECK_FORMATS = CHECK_FORMAT_ROWS;

static const FormatEntry PRINT_FORMAT_ROWS[] = {
    {.name = "svg", .about = "an SVG picture in the editor's colours", .picture = svg_picture},
    {.name = "text", .about = "the plain text, on a terminal too", .picture = text_picture},
};
const std::span<const FormatEntry> PRINT_FORMATS = PRINT_FORMAT_ROWS;

static const FormatEntry RULES_FORMAT_ROWS[] = {
    {.name = "text", .about = "NAME SEVERITY MEANING, a rule a line (the default)", .rule_list = rules_text},
    {.name = "json", .about = "one JSON array: rule, severity, description", .rule_list = rules_json},
};
const std::span<const FormatEntry> RULES_FORMATS = RULES_FORMAT_ROWS;

static const FormatEntry COLOUR_CHOICE_ROWS[] = {
    {.name = "auto", .about = "in colour on a terminal, unless NO_COLOR is set (the default)"},
    {.name = "always", .about = "in colour, into a pipe or a file too"},
    {.name = "never", .about = "never in colour"},
};
const std::span<const FormatEntry> COLOUR_CHOICES = COLOUR_CHOICE_ROWS;
