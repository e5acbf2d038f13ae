#include "level/level_check.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Rows and columns count from 1, as lines and columns do.
static std::string cell_name(Position cell)
{
    return "row " + std::to_string(cell.row + 1) + ", column " + std::to_string(cell.col + 1);
}

static void judge_damage(const ReadReport &report, std::vector<Finding> *findings)
{
    if (report.stuck.offset < 0)
        return;
    findings->push_back({RULE_NOT_A_NUMBER, report.stuck,
                         "no number begins with " + describe_character(report.stuck_byte) +
                             ": reading stops, and the cells from " + cell_name(report.stuck_cell) +
                             " on are left empty"});
}

static bool was_clamped(const ReadReport &report, int row, int col)
{
    for (Position cell : report.clamped)
        if (cell.row == row && cell.col == col)
            return true;
    return false;
}

// How many codes of a row have no meaning, or, where pieces, are pieces: a
// glance that spares most rows a closer look.
static int count_in_row(const std::int32_t (&row)[LEVEL_COLS], bool pieces)
{
    int count = 0;
    for (std::int32_t code : row)
        count += pieces ? is_piece(code) : !is_known_code(code);
    return count;
}

static void judge_numbers(const ReadReport &report, const Grid &grid, std::vector<Finding> *findings)
{
    for (Position cell : report.clamped)
        findings->push_back(
            {RULE_BEYOND_32_BITS, report.cells[cell.row][cell.col],
             "number beyond 32 bits, clamped to " + std::to_string(grid[cell.row][cell.col])});
    for (const Place &sign : report.lone_signs)
        findings->push_back({RULE_LONE_SIGN, sign, "sign with no digit after it: its cell is left empty"});
    // A clamped number has had its finding already.
    for (int row = 0; row < LEVEL_ROWS; row++) {
        if (count_in_row(grid[row], false) == 0)
            continue;
        for (int col = 0; col < LEVEL_COLS; col++)
            if (report.cells[row][col].offset >= 0 && !is_known_code(grid[row][col]) &&
                !was_clamped(report, row, col))
                findings->push_back({RULE_UNKNOWN_CODE, report.cells[row][col],
                                     "code " + std::to_string(grid[row][col]) + " has no meaning (0 to " +
                                         std::to_string(CODE_COUNT - 1) + ")"});
    }
}

static void judge_pieces(const ReadReport &report, const Grid &grid, std::vector<Finding> *findings)
{
    bool seen[PIECE_COUNT] = {};
    for (int row = 0; row < LEVEL_ROWS; row++) {
        if (count_in_row(grid[row], true) == 0)
            continue;
        for (int col = 0; col < LEVEL_COLS; col++) {
            std::int32_t code = grid[row][col];
            if (report.cells[row][col].offset < 0 || !is_piece(code))
                continue;
            if (seen[code - CELL_PIECE_5])
                findings->push_back(
                    {RULE_PIECE_TWICE, report.cells[row][col],
                     "piece " + std::to_string(code) + " again: a piece may stand only once"});
            seen[code - CELL_PIECE_5] = true;
        }
    }
    // One finding for all the pieces missing, which after a stop are one
    // consequence of it: "piece 9 is missing", "pieces 6, 7 and 9 are
    // missing".
    int missing = 0;
    for (int piece = 0; piece < PIECE_COUNT; piece++)
        missing += !seen[piece];
    if (missing == 0)
        return;
    std::string message = missing == 1 ? "piece" : "pieces";
    int named = 0;
    for (int piece = 0; piece < PIECE_COUNT; piece++) {
        if (seen[piece])
            continue;
        named++;
        message += named == 1 ? " " : named == missing ? " and " : ", ";
        message += std::to_string(CELL_PIECE_5 + piece);
    }
    message += missing == 1 ? " is missing" : " are missing";
    findings->push_back({RULE_PIECES_MISSING, NOWHERE, message});
}

static std::string describe_or_end(int ch)
{
    return ch == EOF ? "the end of the file" : describe_character(static_cast<unsigned char>(ch));
}

// A file the reader took whole can still differ from what a save writes;
// where it lost text, that has been said.
static void judge_form(const ReadReport &report, std::vector<Finding> *findings)
{
    if (report.form_break.offset < 0 || level_loses_text(report))
        return;
    findings->push_back(
        {RULE_OWN_FORM, report.form_break,
         "not in the editor's own form, so a save would rewrite it: " + describe_or_end(report.form_found) +
             " where it writes " + describe_or_end(report.form_wanted)});
}

// Each lone sign costs one cell; the rest of the cells not read were left
// empty by the end of the file.
static void judge_end(const ReadReport &report, std::vector<Finding> *findings)
{
    if (report.end.offset < 0)
        return;
    long read = 0;
    for (const auto &row : report.cells)
        for (const Place &cell : row)
            read += cell.offset >= 0;
    long left = long{LEVEL_ROWS} * LEVEL_COLS - read - static_cast<long>(report.lone_signs.size());
    findings->push_back(
        {RULE_SHORT_FILE, report.end,
         "the file ends after " + count_of(read, "number") + ": " +
             (left == 1 ? "the last cell is" : "the last " + std::to_string(left) + " cells are") +
             " left empty"});
}

// A read that failed after the whole grid: the editor makes no such read,
// and loads the level; whether the file ends where a save would end it is
// not known.
static void judge_read_after_grid(const ReadReport &report, std::vector<Finding> *findings)
{
    if (report.error_after_grid == 0)
        return;
    findings->push_back({RULE_READ_FAILED, report.error_after_grid_at,
                         std::string("the level was read whole, then a read failed: ") +
                             std::strerror(report.error_after_grid) +
                             "; the editor, which reads no further, would load the level"});
}

std::vector<Finding> judge_level(const ReadReport &report, const Grid &grid)
{
    std::vector<Finding> findings;
    judge_damage(report, &findings);
    judge_read_after_grid(report, &findings);
    judge_numbers(report, grid, &findings);
    judge_end(report, &findings);
    judge_form(report, &findings);
    judge_pieces(report, grid, &findings);
    // Findings at one place keep the order they were found in: one about
    // the whole file, found last, comes last of those at 1:1. Sorting
    // findings already in order would only cost its buffer.
    auto by_place = [](const Finding &a, const Finding &b) {
        return a.place.line != b.place.line ? a.place.line < b.place.line : a.place.column < b.place.column;
    };
    if (!std::is_sorted(findings.begin(), findings.end(), by_place))
        std::stable_sort(findings.begin(), findings.end(), by_place);
    return findings;
}
