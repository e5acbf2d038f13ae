/*
 * Checks that loading arbitrary bytes as a level and then saving and reloading them changes
 * nothing. check_round_trip writes the bytes to folder/input, points the shared level path there,
 * loads into the global level_grid and piece_positions, and snapshots both. It then saves to
 * folder/output and reloads. Calls therefore change level_path, level_grid and piece_positions for
 * whatever runs next.
 */
#include "round_trip.hpp"

#include "level/level_file.hpp"
#include "level/level_grid.hpp"
#include "test_files.hpp"

#include <cstdio>
#include <cstring>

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
    // fwrite of zero bytes returns 0, so an empty input would otherwise count as a failed write;
    // the close result counts either way.
    bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

} // namespace

std::string check_to_end(const std::uint8_t *data, std::size_t size, const Grid &loaded)
{
    ReadReport report;
    Grid grid;
    // The judge reads the same bytes from a descriptor, not from the input file on disk.
    int fd = descriptor_of(std::string(reinterpret_cast<const char *>(data), size));
    read_level_from_fd(fd, READ_TO_THE_END, grid, nullptr, &report);
    close(fd);
    // Every cell of the Grid must match byte for byte.
    const bool same = std::memcmp(grid, loaded, sizeof grid) == 0;
    return same ? "" : "the grid read to the end differs from the one loaded";
}

std::string check_round_trip(const std::uint8_t *data, std::size_t size, const std::string &folder)
{
    const std::string input = folder + "/input";
    const std::string output = folder + "/output";
    if (!write_bytes(input, data, size))
        return "cannot write the input file";
    use_path(input);
    load_level();
    // Snapshots are needed because the load after saving overwrites level_grid and
    // piece_positions.
    std::int32_t loaded[LEVEL_ROWS][LEVEL_COLS];
    Position loaded_pieces[PIECE_COUNT];
    std::memcpy(loaded, level_grid, sizeof loaded);
    std::memcpy(loaded_pieces, piece_positions, sizeof loaded_pieces);
    std::string form_problem = check_to_end(data, size, level_grid);
    if (!form_problem.empty())
        return form_problem;

    use_path(output);
    // level_path now names the output, so the load below reads back what was just saved.
    if (write_level_file(level_path, level_grid).error != 0)
        return "the save failed";
    load_level();
    if (std::memcmp(loaded, level_grid, sizeof loaded) != 0)
        return "the grid changed in a save and a load";
    if (std::memcmp(loaded_pieces, piece_positions, sizeof loaded_pieces) != 0)
        return "the piece positions changed in a save and a load";
    return "";
}

// Each matching cell adds 1, because the comparison converts to 0 or 1.
int count_cells(std::int32_t code)
{
    int count = 0;
    for (const auto &row : level_grid)
        for (std::int32_t cell : row)
            count += cell == code;
    return count;
}
