// Judging level files: each finding, its severity and its place.
#include "level/level_check.hpp"
#include "level/level_compare.hpp"
#include "level/level_picture.hpp"
#include "test_files.hpp"

#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace {

// The findings for a level text, one line each as --check prints them.
std::vector<std::string> judged(const std::string &text)
{
    // judge_level needs the grid read and the report of what reading met on the way, so both are
    // filled by one read of the text.
    ReadReport report;
    Grid grid;
    int fd = descriptor_of(text);
    // READ_TO_THE_END keeps reading past the 812th number, so whatever follows the grid is still
    // judged. The cases with over 16 MiB of blanks expect findings from after them.
    read_level_from_fd(fd, READ_TO_THE_END, grid, nullptr, &report);
    // descriptor_of hands back a fresh descriptor on each call, so each judged text closes its own
    // once the read is done.
    close(fd);
    std::vector<std::string> lines;
    // Findings are kept in judge_level's order, each turned by placed into "row:col: severity:
    // text [tag]", the form the cases below spell out.
    for (const Finding &finding : judge_level(report, grid))
        lines.push_back(placed(finding));
    return lines;
}

// Each case's findings come in order of line and column. The one about missing pieces sits at 1:1
// among the others, as with "- 1 x": lone sign at 1:1, missing pieces at 1:1, then the letter at
// 1:5.
TEST(LevelCheck, EachFindingWithItsPlace)
{
    // The default level's text is the sound base that with_line and lines_before alter. Unaltered
    // it gives no findings at all.
    const std::string sound = default_level_text();
    // This holds 27 numbers for a 28-cell row, so the file ends after 28 × 28 + 27 = 811 numbers.
    // Each number takes two bytes, so 54 bytes put the end at column 55.
    const std::string last_line_short = "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 ";
    // Findings at the first and the last cells, found in another order.
    const std::string corners =
        with_line(with_line(sound, 1, "12 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 99999999999 "),
                  29, "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 -99999999999 -3 ");
    // The pieces missing, after a stop, are one finding about the whole
    // file, at 1:1 among the others by line and column.
    const std::string no_piece = "1:1: error: pieces 5, 6, 7, 8 and 9 are missing [pieces-missing]";
    // own_form builds the warning for text that reads right but differs from what a save would
    // write. place is the first byte that differs, and what names the byte found and the byte the
    // editor writes.
    const auto own_form = [](const std::string &place, const std::string &what) {
        return place + ": warning: not in the editor's own form, so a save would rewrite it: " + what +
               " [own-form]";
    };
    // A case with an empty findings list is a file the checker accepts without a word.
    const struct {
        std::string text;
        std::vector<std::string> findings;
    } cases[] = {
        {sound, {}},
        {with_line(sound, 3, "1 0 5 0 5 0 7 0 8 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 "),
         {"1:1: error: piece 6 is missing [pieces-missing]",
          "3:9: error: piece 5 again: a piece may stand only once [piece-twice]"}},
        {with_line(sound, 4, "1 0 0 0 0 x 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 "),
         {"1:1: error: piece 9 is missing [pieces-missing]",
          "4:11: error: no number begins with 'x': reading stops, and the cells from row 4, column 6 on are "
          "left empty [not-a-number]"}},
        {with_line(sound, 2, "1 -9999999999 - 12 -3 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 "),
         {"2:3: error: number beyond 32 bits, clamped to -2147483648 [beyond-32-bits]",
          "2:15: warning: sign with no digit after it: its cell is left empty [lone-sign]",
          "2:17: warning: code 12 has no meaning (0 to 9) [unknown-code]",
          "2:20: warning: code -3 has no meaning (0 to 9) [unknown-code]"}},
        {"5 6 7 8 9",
         {"1:10: warning: the file ends after 5 numbers: the last 807 cells are left empty [short-file]"}},
        // A number that ends with its piece, its line end the next piece's
        // first byte.
        {std::string(65535, ' ') + "5\n6 7 8 9",
         {"2:8: warning: the file ends after 5 numbers: the last 807 cells are left empty [short-file]"}},
        {"5 6 7 8 9 -",
         {"1:11: warning: sign with no digit after it: its cell is left empty [lone-sign]",
          "1:12: warning: the file ends after 5 numbers: the last 806 cells are left empty [short-file]"}},
        {"x",
         {"1:1: error: no number begins with 'x': reading stops, and the cells from row 1, column 1 on are "
          "left empty [not-a-number]",
          no_piece}},
        // A lone sign takes only its own cell: reading stops at the next one.
        {"- 1 x",
         {"1:1: warning: sign with no digit after it: its cell is left empty [lone-sign]", no_piece,
          "1:5: error: no number begins with 'x': reading stops, and the cells from row 1, column 3 on are "
          "left empty [not-a-number]"}},
        {"",
         {"1:1: warning: the file ends after 0 numbers: the last 812 cells are left empty [short-file]",
          no_piece}},
        // Out of form, then a lone sign: only what is lost is said.
        {with_line(with_line(sound, 1, "+1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 "), 2,
                   "1 - 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 "),
         {"2:3: warning: sign with no digit after it: its cell is left empty [lone-sign]"}},
        {lines_before(sound, 29) + last_line_short,
         {"29:55: warning: the file ends after 811 numbers: the last cell is left empty [short-file]"}},
        {"\n\t5",
         {"1:1: error: pieces 6, 7, 8 and 9 are missing [pieces-missing]",
          "2:3: warning: the file ends after 1 number: the last 811 cells are left empty [short-file]"}},
        // Judged whole, however long: past 16 MiB of blanks, a sound level
        // or a letter that stops reading.
        {std::string(17 << 20, ' ') + sound, {own_form("1:1", "a space where it writes '1'")}},
        {lines_before(sound, 29) + last_line_short + std::string(17 << 20, ' ') + "x",
         {"29:17825847: error: no number begins with 'x': reading stops, and the cells from row 29, column "
          "28 on are left empty [not-a-number]"}},
        {with_line(sound, 28, "1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 x "),
         {"28:55: error: no number begins with 'x': reading stops, and the cells from row 28, column 28 on "
          "are left empty [not-a-number]"}},
        {with_line(sound, 29, "x 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 "),
         {"29:1: error: no number begins with 'x': reading stops, and the cells from row 29, column 1 on are "
          "left empty [not-a-number]"}},
        {corners,
         {"1:1: warning: code 12 has no meaning (0 to 9) [unknown-code]",
          "1:56: error: number beyond 32 bits, clamped to 2147483647 [beyond-32-bits]",
          "29:53: error: number beyond 32 bits, clamped to -2147483648 [beyond-32-bits]",
          "29:66: warning: code -3 has no meaning (0 to 9) [unknown-code]"}},
        {with_line(with_line(sound, 20, "1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 "), 29,
                   "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 9 "),
         {}},
        {with_line(sound, 3, "1 0 +5 0 6 0 7 0 8 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 "),
         {own_form("3:5", "'+' where it writes '5'")}},
        {with_line(sound, 14, "1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 \r"),
         {own_form("14:57", "a carriage return where it writes a line end")}},
        {sound.substr(0, sound.size() - 1), {own_form("30:1", "the end of the file where it writes '1'")}},
        {sound + "\n", {own_form("30:2", "a line end where it writes the end of the file")}},
    };
    // Only the first 120 bytes of a text go into a failure message, since some texts here run past
    // 17 MiB.
    for (const auto &level : cases)
        EXPECT_EQ(judged(level.text), level.findings) << level.text.substr(0, 120);
}

// Printable bytes are quoted, a space is named in words, and control bytes and 0x7F are given in
// hex.
TEST(LevelCheck, HowAByteIsNamed)
{
    const struct {
        unsigned char byte;
        const char *name;
    } rows[] = {{' ', "a space"}, {'!', "'!'"}, {'~', "'~'"}, {0x7F, "byte 0x7F"}, {0x01, "byte 0x01"}};
    // The byte is cast to int so a failure prints its number, not a raw character.
    for (const auto &row : rows)
        EXPECT_EQ(describe_character(row.byte), row.name) << static_cast<int>(row.byte);
}

// --from-text's reading of a picture, and --diff's comparing, each error
// at its place.
TEST(LevelPicture, PicturesReadAndLevelsCompared)
{
    // The default level is read as a grid only, to serve as the base picture and as the left side
    // of the comparison further down.
    Grid sound;
    ReadReport report;
    int fd = descriptor_of(default_level_text());
    read_level_from_fd(fd, READ_GRID, sound, nullptr, &report);
    close(fd);
    // picture_of draws one text line per row, each ending in '\n', the last one too. The "no last
    // line end" row drops exactly that byte.
    const std::string picture = picture_of(sound);
    std::string trimmed;
    std::string crlf;
    // The text is split at each '\n'. trimmed drops each line's trailing spaces, and crlf ends
    // each line with "\r\n". For a line of spaces only, find_last_not_of gives npos, and npos + 1
    // wraps to 0, leaving an empty line.
    for (std::size_t start = 0, end; (end = picture.find('\n', start)) != std::string::npos;
         start = end + 1) {
        std::string line = picture.substr(start, end - start);
        trimmed += line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
        crlf += line + "\r\n";
    }
    // Row 3 with two stars is read and drawn again unchanged, so a picture that is not the default
    // one also makes the round trip.
    const std::string stars = with_line(picture, 3, "#** 6 7 8                  #");
    const struct {
        const char *what;
        std::string text;
        std::vector<std::string> errors;
        // same_as is null where errors are expected, so only a picture read without error is drawn
        // again and compared.
        const std::string *same_as;
    } rows[] = {
        {"the default level", picture, {}, &picture},
        {"trimmed lines", trimmed, {}, &picture},
        {"CR before LF", crlf, {}, &picture},
        {"no last line end", picture.substr(0, picture.size() - 1), {}, &picture},
        {"two stars", stars, {}, &stars},
        {"a question mark",
         with_line(picture, 3, "# 5 ? 7 8                  #"),
         {"3:5: error: '?' stands for no cell: the cells are ' ', '#', '.', '*', '=', '5' to '8' and 'C' "
          "[not-a-cell]"},
         nullptr},
        {"a line too long",
         with_line(picture, 5, "#                          ##"),
         {"5:29: error: a line of the picture holds at most 28 cells [line-too-long]"},
         nullptr},
        {"a stray carriage return",
         with_line(picture, 5, "#                          #\r\r"),
         {"5:29: error: a carriage return stands for no cell: the cells are ' ', '#', '.', '*', '=', '5' to "
          "'8' and 'C' [not-a-cell]"},
         nullptr},
        {"a line short",
         lines_before(picture, 29),
         {"29:1: error: the picture ends after 28 lines: a level has 29 [lines-missing]"},
         nullptr},
        {"one line",
         "#\r\n",
         {"2:1: error: the picture ends after 1 line: a level has 29 [lines-missing]"},
         nullptr},
        {"a line more",
         picture + "\n",
         {"30:1: error: a picture has 29 lines: this is one more [line-too-many]"},
         nullptr},
    };
    for (const auto &row : rows) {
        Grid grid;
        std::vector<std::string> errors;
        Input input;
        // read_picture reads from an Input over the text's bytes and returns every error it finds.
        input_from_text(&input, row.text.data(), row.text.size());
        for (const Finding &error : read_picture(&input, grid))
            errors.push_back(placed(error));
        EXPECT_EQ(errors, row.errors) << row.what;
        if (row.same_as != nullptr) {
            // Read and drawn again, trimmed lines, CR before LF and a missing last line end all
            // come back as the plain picture.
            EXPECT_EQ(picture_of(grid), *row.same_as) << row.what;
        }
    }

    Grid changed;
    // Grid is an array, so it is copied whole with memcpy, and sizeof counts every cell.
    std::memcpy(changed, sound, sizeof changed);
    changed[0][5] = CELL_DOT;
    // -7 is no cell code. compare_grids still reports the raw value, with no check on its range.
    changed[28][27] = -7;
    EXPECT_TRUE(compare_grids(sound, sound).empty());
    std::vector<CellChange> changes = compare_grids(sound, changed);
    // ASSERT stops the test here, so changes[1] is never indexed when fewer than two changes come
    // back.
    ASSERT_EQ(changes.size(), 2u);
    // Changes come in row-major order. Both cells were walls in the default level, which is why
    // each from value is CELL_WALL.
    EXPECT_EQ((std::vector<int>{changes[0].row, changes[0].col, changes[0].from, changes[0].to,
                                changes[1].row, changes[1].col, changes[1].from, changes[1].to}),
              (std::vector<int>{0, 5, CELL_WALL, CELL_DOT, 28, 27, CELL_WALL, -7}));
}

} // namespace
