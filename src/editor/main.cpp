// quorvella-edit: a full-screen level editor for Quorvella.
//
// Usage: quorvella-edit LEVEL_FILE
// The level is loaded from LEVEL_FILE (or a default level is built when it
// cannot be opened), edited with single keys, and written back to the same
// file when the user quits.
#include "editor/draw.hpp"
#include "editor/editor_loop.hpp"
#include "editor/exit.hpp"
#include "editor/screen.hpp"
#include "editor/signals.hpp"
#include "level/level_file.hpp"
#include "level/level_grid.hpp"

#include <cstring>

static void take_level_path(int argc, char **argv)
{
    const char *path = argc > 1 ? argv[1] : nullptr;
    if (path == nullptr || std::strlen(path) < 2)
        exit_with_message("You must specify a file to use (load and save)");
    // Never cut short: saving under a truncated name would write elsewhere.
    if (std::strlen(path) >= LEVEL_PATH_SIZE)
        exit_with_message("The file path is too long: at most 255 characters are allowed");
    std::strcpy(level_path, path);
}

int main(int argc, char **argv)
{
    take_level_path(argc, argv);
    load_level();
    catch_signals();
    init_screen();
    check_screen_size();
    create_windows(LEVEL_ROWS, LEVEL_COLS, 1, 1);
    draw_screen();
    cursor = Position{13, 13};
    editor_loop();
}
