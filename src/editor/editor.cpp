#include "editor/editor.hpp"

#include "editor/draw.hpp"
#include "editor/editor_loop.hpp"
#include "editor/exit.hpp"
#include "editor/key_filter.hpp"
#include "editor/screen.hpp"
#include "editor/signals.hpp"
#include "level/level_file.hpp"
#include "level/level_grid.hpp"
#include "level/level_save.hpp"

#include <cstring>

static void take_level_path(const char *path)
{
    if (path == nullptr || std::strlen(path) < 2)
        exit_with_message("You must specify a file to use (load and save)");
    if (!set_level_path(path))
        exit_with_message("The file path is too long: at most 255 characters are allowed");
}

void run_editor(const char *path)
{
    take_level_path(path);
    load_level_for_editing();
    catch_signals();
    init_screen();
    prepare_key_filter();
    check_screen_size();
    create_windows(LEVEL_ROWS, LEVEL_COLS, GRID_TOP, GRID_LEFT);
    // The cursor is in its place before the first frame, so that no frame
    // shows it anywhere else.
    cursor = CURSOR_START;
    send_frames_whole();
    draw_screen();
    hold_signals();
    show_start_up_notices();
    editor_loop();
}
