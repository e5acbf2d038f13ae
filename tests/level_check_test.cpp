// Judging level files: each finding, its severity and its place.
#include "level/level_check.hpp"
#include "test_files.hpp"

#include <cstdio>

namespace {

// The findings for a level text, one line each as --check prints them.
std::vector<std::string> judged(std::string text)
{
    reset_level();
    ReadReport report;
    read_grid_from_text(text, &report);
    std::vector<std::string> lines;
    for (const Finding &finding : judge_level(text, report, level_grid)) {
        int line = 0;
        int column = 0;
        locate(text, finding.offset, &line, &column);
        std::string place =
            finding.offset < 0 ? "" : std::to_string(line) + ":" + std::to_string(column) + ": ";
        lines.push_back(place + (finding.severity == SEVERITY_ERROR ? "error: " : "warning: ") +
                        finding.message);
    }
    return lines;
}

TEST(LevelCheck, EachFindingWithItsPlace)
{
    const std::string sound = default_level_text();
    std::string damaged = sound;
    damaged.replace(57 * 3 + 10, 1, "x");
    std::string numbers = sound;
    numbers.replace(57 * 1 + 2, 5, "-9999999999 - 12 -3");
    const struct {
        std::string text;
        std::vector<std::string> findings;
    } cases[] = {
        {sound, {}},
        {with_cell(sound, 2, 4, '5'),
         {"3:9: error: piece 5 again: a piece may stand only once", "error: piece 6 is missing"}},
        {damaged,
         {"4:11: error: no number begins with 'x': reading stops, and the cells from row 3, column 5 on are "
          "left empty",
          "error: piece 9 is missing"}},
        {numbers,
         {"2:3: error: number beyond 32 bits, clamped to -2147483648",
          "2:15: warning: sign with no digit after it: its cell is left empty",
          "2:17: warning: code 12 has no meaning (0 to 9)",
          "2:20: warning: code -3 has no meaning (0 to 9)"}},
        {"5 6 7 8 9", {"1:10: warning: the file ends after 5 numbers: the last 807 cells are left empty"}},
        {sound.substr(0, sound.size() - 1),
         {"30:1: warning: not in the editor's own form, so a save would rewrite it: the end of the file "
          "where it "
          "writes '1'"}},
        {sound + "\n",
         {"30:2: warning: not in the editor's own form, so a save would rewrite it: a line end where it "
          "writes the end of the file"}},
    };
    for (const auto &level : cases)
        EXPECT_EQ(judged(level.text), level.findings) << level.text.substr(0, 120);
}

} // namespace
