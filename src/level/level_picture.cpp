#include "level/level_picture.hpp"

#include <string>

char letter_of(std::int32_t code)
{
    return is_known_code(code) ? CELL_CODES[code].letter : '?';
}

// The code a character of a picture stands for, or -1.
static std::int32_t code_of_letter(int ch)
{
    for (std::int32_t code = 0; code < CODE_COUNT; code++)
        if (CELL_CODES[code].letter == ch)
            return code;
    return -1;
}

// "' ', '#', '.', '*', '=', '5' to '8' and 'C'": the letters, a run of
// three or more that follow each other as its first and last.
static std::string letters_named()
{
    std::string named;
    for (int code = 0; code < CODE_COUNT;) {
        int last = code;
        while (last + 1 < CODE_COUNT && CELL_CODES[last + 1].letter == CELL_CODES[last].letter + 1)
            last++;
        if (last - code < 2)
            last = code;
        if (code > 0)
            named += last + 1 == CODE_COUNT ? " and " : ", ";
        named += std::string("'") + CELL_CODES[code].letter + "'";
        if (last > code)
            named += std::string(" to '") + CELL_CODES[last].letter + "'";
        code = last + 1;
    }
    return named;
}

std::string picture_of(const Grid &grid)
{
    std::string picture;
    for (const auto &row : grid) {
        for (std::int32_t code : row)
            picture += letter_of(code);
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
        const std::int32_t code = code_of_letter(ch);
        // What stands for no cell is named first: a stray carriage return
        // after the last cell is that, not one cell too many.
        if (code < 0) {
            errors->push_back({RULE_NOT_A_CELL, at,
                               describe_character(static_cast<unsigned char>(ch)) +
                                   " stands for no cell: the cells are " + letters_named()});
            failed = true;
        } else if (cells == LEVEL_COLS) {
            errors->push_back(
                {RULE_LINE_TOO_LONG, at,
                 "a line of the picture holds at most " + std::to_string(LEVEL_COLS) + " cells"});
            failed = true;
        } else {
            row[cells] = code;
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
