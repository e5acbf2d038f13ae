#include "level/level_check.hpp"

#include <algorithm>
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

static std::string cell_name(int row, int col)
{
    return "row " + std::to_string(row) + ", column " + std::to_string(col);
}

// The cell the reader would have filled next at an offset where it failed.
static void first_empty_cell_after(const ReadReport &report, long offset, int *row, int *col)
{
    for (*row = 0; *row < LEVEL_ROWS; (*row)++)
        for (*col = 0; *col < LEVEL_COLS; (*col)++)
            if (report.cell_offsets[*row][*col] < 0 || report.cell_offsets[*row][*col] > offset)
                return;
}

static int cells_read(const ReadReport &report)
{
    int count = 0;
    for (const auto &row : report.cell_offsets)
        for (long offset : row)
            count += offset >= 0;
    return count;
}

static void judge_damage(const std::string &text, const ReadReport &report, std::vector<Finding> *findings)
{
    if (report.stuck_offset < 0)
        return;
    int row = 0;
    int col = 0;
    first_empty_cell_after(report, report.stuck_offset, &row, &col);
    findings->push_back({SEVERITY_ERROR, report.stuck_offset,
                         "no number begins with " +
                             describe_character(static_cast<unsigned char>(text[report.stuck_offset])) +
                             ": reading stops, and the cells from " + cell_name(row, col) +
                             " on are left empty"});
}

static void judge_numbers(const ReadReport &report, const Grid &grid, std::vector<Finding> *findings)
{
    for (long offset : report.clamped_offsets) {
        std::int32_t value = 0;
        for (int row = 0; row < LEVEL_ROWS; row++)
            for (int col = 0; col < LEVEL_COLS; col++)
                if (report.cell_offsets[row][col] == offset)
                    value = grid[row][col];
        findings->push_back(
            {SEVERITY_ERROR, offset, "number beyond 32 bits, clamped to " + std::to_string(value)});
    }
    for (long offset : report.lone_sign_offsets)
        findings->push_back(
            {SEVERITY_WARNING, offset, "sign with no digit after it: its cell is left empty"});
    // A clamped number has had its finding already.
    for (int row = 0; row < LEVEL_ROWS; row++)
        for (int col = 0; col < LEVEL_COLS; col++)
            if (report.cell_offsets[row][col] >= 0 && !is_known_code(grid[row][col]) &&
                std::find(report.clamped_offsets.begin(), report.clamped_offsets.end(),
                          report.cell_offsets[row][col]) == report.clamped_offsets.end())
                findings->push_back({SEVERITY_WARNING, report.cell_offsets[row][col],
                                     "code " + std::to_string(grid[row][col]) + " has no meaning (0 to 9)"});
}

static void judge_pieces(const ReadReport &report, const Grid &grid, std::vector<Finding> *findings,
                         std::vector<Finding> *whole_file)
{
    bool seen[PIECE_COUNT] = {};
    for (int row = 0; row < LEVEL_ROWS; row++)
        for (int col = 0; col < LEVEL_COLS; col++) {
            std::int32_t code = grid[row][col];
            if (report.cell_offsets[row][col] < 0 || !is_piece(code))
                continue;
            if (seen[code - CELL_PIECE_5])
                findings->push_back(
                    {SEVERITY_ERROR, report.cell_offsets[row][col],
                     "piece " + std::to_string(code) + " again: a piece may stand only once"});
            seen[code - CELL_PIECE_5] = true;
        }
    for (int piece = 0; piece < PIECE_COUNT; piece++)
        if (!seen[piece])
            whole_file->push_back(
                {SEVERITY_ERROR, -1, "piece " + std::to_string(CELL_PIECE_5 + piece) + " is missing"});
}

// A file the reader took whole can still differ from what a save writes.
static void judge_form(const std::string &text, const Grid &grid, std::vector<Finding> *findings)
{
    std::string form = format_grid(grid);
    auto differ = std::mismatch(text.begin(), text.end(), form.begin(), form.end());
    if (differ.first == text.end() && differ.second == form.end())
        return;
    long offset = differ.first - text.begin();
    std::string found = differ.first == text.end()
                            ? "the end of the file"
                            : describe_character(static_cast<unsigned char>(*differ.first));
    std::string wanted = differ.second == form.end()
                             ? "the end of the file"
                             : describe_character(static_cast<unsigned char>(*differ.second));
    findings->push_back({SEVERITY_WARNING, offset,
                         "not in the editor's own form, so a save would rewrite it: " + found +
                             " where it writes " + wanted});
}

std::vector<Finding> judge_level(const std::string &text, const ReadReport &report, const Grid &grid)
{
    std::vector<Finding> findings;
    std::vector<Finding> whole_file;
    judge_damage(text, report, &findings);
    judge_numbers(report, grid, &findings);
    // Each lone sign costs one cell; the rest of the cells not read were
    // left empty by the end of the file.
    int read = cells_read(report) + static_cast<int>(report.lone_sign_offsets.size());
    bool short_file = report.stuck_offset < 0 && read < LEVEL_ROWS * LEVEL_COLS;
    if (short_file)
        findings.push_back({SEVERITY_WARNING, static_cast<long>(text.size()),
                            "the file ends after " + std::to_string(read) + " numbers: the last " +
                                std::to_string(LEVEL_ROWS * LEVEL_COLS - read) + " cells are left empty"});
    judge_pieces(report, grid, &findings, &whole_file);
    bool text_is_lost = report.stuck_offset >= 0 || short_file || !report.lone_sign_offsets.empty() ||
                        !report.clamped_offsets.empty();
    if (!text_is_lost)
        judge_form(text, grid, &findings);
    std::stable_sort(findings.begin(), findings.end(),
                     [](const Finding &a, const Finding &b) { return a.offset < b.offset; });
    findings.insert(findings.end(), whole_file.begin(), whole_file.end());
    return findings;
}

void locate(const std::string &text, long offset, int *line, int *column)
{
    *line = 1;
    *column = 1;
    for (long at = 0; at < offset && at < static_cast<long>(text.size()); at++) {
        if (text[at] == '\n') {
            (*line)++;
            *column = 1;
        } else {
            (*column)++;
        }
    }
}
