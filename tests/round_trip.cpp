#include "round_trip.hpp"

#include "level/level_file.hpp"
#include "level/level_grid.hpp"
#include "test_files.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include <unistd.h>

namespace {

void use_path(const std::string &path)
{
    set_level_path(path.c_str());
}

bool write_bytes(const std::string &path, const std::uint8_t *data, std::size_t size)
{
    FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

} // namespace

std::string check_form(const std::uint8_t *data, std::size_t size, const Grid &loaded)
{
    ReadReport report;
    Grid grid;
    const std::string text(reinterpret_cast<const char *>(data), size);
    int fd = descriptor_of(text);
    read_level_from_fd(fd, READ_TO_THE_END, grid, nullptr, &report);
    close(fd);
    if (std::memcmp(grid, loaded, sizeof grid) != 0)
        return "the grid read to the end differs from the one loaded";
    if (report.stuck.offset >= 0 || report.end.offset >= 0 || !report.lone_signs.empty() ||
        !report.clamped.empty())
        return "";
    const std::string form = format_grid(grid);
    auto differ = std::mismatch(text.begin(), text.end(), form.begin(), form.end()).first;
    long offset = differ == text.end() && text.size() == form.size() ? -1 : differ - text.begin();
    if (report.form_break.offset != offset)
        return "the form breaks at " + std::to_string(report.form_break.offset) + ", not " +
               std::to_string(offset);
    long line = 1 + std::count(text.begin(), differ, '\n');
    long column = differ - std::find(std::make_reverse_iterator(differ), text.rend(), '\n').base() + 1;
    if (offset >= 0 && (report.form_break.line != line || report.form_break.column != column))
        return "the form's break is placed wrongly";
    return "";
}

std::string check_round_trip(const std::uint8_t *data, std::size_t size, const std::string &folder)
{
    const std::string input = folder + "/input";
    const std::string output = folder + "/output";
    if (!write_bytes(input, data, size))
        return "cannot write the input file";
    use_path(input);
    load_level();
    std::int32_t loaded[LEVEL_ROWS][LEVEL_COLS];
    Position loaded_pieces[PIECE_COUNT];
    std::memcpy(loaded, level_grid, sizeof loaded);
    std::memcpy(loaded_pieces, piece_positions, sizeof loaded_pieces);
    std::string form_problem = check_form(data, size, level_grid);
    if (!form_problem.empty())
        return form_problem;

    use_path(output);
    if (write_level_file(level_path, level_grid) != 0)
        return "the save failed";
    load_level();
    if (std::memcmp(loaded, level_grid, sizeof loaded) != 0)
        return "the grid changed in a save and a load";
    if (std::memcmp(loaded_pieces, piece_positions, sizeof loaded_pieces) != 0)
        return "the piece positions changed in a save and a load";
    return "";
}

int count_cells(std::int32_t code)
{
    int count = 0;
    for (const auto &row : level_grid)
        for (std::int32_t cell : row)
            count += cell == code;
    return count;
}
