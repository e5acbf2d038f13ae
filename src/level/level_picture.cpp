#include "level/level_picture.hpp"

#include <string>

static const char ALPHABET[] = " #.*=5678C";
constexpr std::size_t ALPHABET_SIZE = sizeof ALPHABET - 1;

char plain_glyph(std::int32_t code)
{
    return is_known_code(code) ? ALPHABET[code] : '?';
}

std::string picture_of(const Grid &grid)
{
    std::string picture;
    for (const auto &row : grid) {
        for (std::int32_t code : row)
            picture += plain_glyph(code);
        picture += '\n';
    }
    return picture;
}

static Finding error_at(std::size_t offset, const std::string &message)
{
    return Finding{SEVERITY_ERROR, static_cast<long>(offset), message};
}

// One line of the picture, from start to end (its line end not included),
// into one row of the grid; the first error in it, if any.
static void read_line(const std::string &text, std::size_t start, std::size_t end, std::int32_t *row,
                      std::vector<Finding> *errors)
{
    for (std::size_t at = start; at < end; at++) {
        if (at - start == LEVEL_COLS) {
            errors->push_back(
                error_at(at, "a line of the picture holds at most " + std::to_string(LEVEL_COLS) + " cells"));
            return;
        }
        const char *glyph = std::char_traits<char>::find(ALPHABET, ALPHABET_SIZE, text[at]);
        if (glyph == nullptr) {
            errors->push_back(error_at(at, describe_character(static_cast<unsigned char>(text[at])) +
                                               " stands for no cell: the cells are ' ', '#', '.', '*', '=', "
                                               "'5' to '8' and 'C'"));
            return;
        }
        row[at - start] = static_cast<std::int32_t>(glyph - ALPHABET);
    }
}

std::vector<Finding> read_picture(const std::string &text, Grid *grid)
{
    std::vector<Finding> errors;
    for (auto &row : *grid)
        for (auto &cell : row)
            cell = CELL_EMPTY;
    int lines = 0;
    for (std::size_t start = 0; start < text.size(); lines++) {
        std::size_t end = text.find('\n', start);
        std::size_t next = end == std::string::npos ? text.size() : end + 1;
        if (end == std::string::npos)
            end = text.size();
        else if (end > start && text[end - 1] == '\r')
            end--;
        if (lines == LEVEL_ROWS) {
            errors.push_back(
                error_at(start, "a picture has " + std::to_string(LEVEL_ROWS) + " lines: this is one more"));
            return errors;
        }
        read_line(text, start, end, (*grid)[lines], &errors);
        start = next;
    }
    if (lines < LEVEL_ROWS)
        errors.push_back(error_at(text.size(), "the picture ends after " + std::to_string(lines) +
                                                   " lines: a level has " + std::to_string(LEVEL_ROWS)));
    return errors;
}
