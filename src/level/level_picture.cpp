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

// The next character of a line, or EOF at its end: a line end, "\r\n" or
// the end of the input.
static int take_in_line(Input *input)
{
    int ch = take(input);
    if (ch == '\r') {
        int after = take(input);
        if (after == '\n')
            return EOF;
        put_back(input, after);
    }
    return ch == '\n' ? EOF : ch;
}

// One line of the picture into one row of the grid; the first error in it,
// if any.
static void read_line(Input *input, std::int32_t *row, std::vector<Finding> *errors)
{
    bool failed = false;
    for (std::size_t cells = 0;; cells++) {
        Place at = place_of_next(input);
        int ch = take_in_line(input);
        if (ch == EOF)
            return;
        if (failed)
            continue;
        const char *glyph = std::char_traits<char>::find(ALPHABET, ALPHABET_SIZE, static_cast<char>(ch));
        // What stands for no cell is named first: a stray carriage return
        // after the last cell is that, not one cell too many.
        if (glyph == nullptr) {
            errors->push_back({RULE_NOT_A_CELL, at,
                               describe_character(static_cast<unsigned char>(ch)) +
                                   " stands for no cell: the cells are ' ', '#', '.', '*', '=', "
                                   "'5' to '8' and 'C'"});
            failed = true;
        } else if (cells == LEVEL_COLS) {
            errors->push_back(
                {RULE_LINE_TOO_LONG, at,
                 "a line of the picture holds at most " + std::to_string(LEVEL_COLS) + " cells"});
            failed = true;
        } else {
            row[cells] = static_cast<std::int32_t>(glyph - ALPHABET);
        }
    }
}

std::vector<Finding> read_picture(Input *input, Grid &grid)
{
    std::vector<Finding> errors;
    empty_grid(grid);
    int lines = 0;
    for (;; lines++) {
        Place start = place_of_next(input);
        int ch = take(input);
        if (ch == EOF)
            break;
        put_back(input, ch);
        if (lines == LEVEL_ROWS) {
            errors.push_back({RULE_LINE_TOO_MANY, start,
                              "a picture has " + std::to_string(LEVEL_ROWS) + " lines: this is one more"});
            return errors;
        }
        read_line(input, grid[lines], &errors);
    }
    if (lines < LEVEL_ROWS)
        errors.push_back({RULE_LINES_MISSING, place_of_next(input),
                          "the picture ends after " + count_of(lines, "line") + ": a level has " +
                              std::to_string(LEVEL_ROWS)});
    return errors;
}
