#include "round_trip.hpp"

#include "level/level_file.hpp"
#include "level/level_grid.hpp"

#include <cstdio>
#include <cstring>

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

    use_path(output);
    if (save_level() != 0)
        return "the save failed";
    load_level();
    if (std::memcmp(loaded, level_grid, sizeof loaded) != 0)
        return "the grid changed in a save and a load";
    if (std::memcmp(loaded_pieces, piece_positions, sizeof loaded_pieces) != 0)
        return "the piece positions changed in a save and a load";
    return "";
}
