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
#include "looks/printable.hpp"

#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

// How long a FIFO's writer may say nothing before the editor says it waits.

static void take_level_path(const char *path)
{
    if (path == nullptr || std::strlen(path) < 2)
        exit_with_message("You must specify a file to use (load and save)");
    if (!set_level_path(path))
        exit_with_message("The file path is too long: at most 255 characters are allowed");
}

// A FIFO whose writer holds it open and says nothing would leave the
// terminal blank while the level is read: the user is told what the editor
// waits for. Nothing is set up yet, so Ctrl-C ends the wait as it ends any
// command, with the terminal as it was.
static void say_when_waiting_for_fifo()
{
    struct stat info;
    if (stat(level_path, &info) != 0 || !S_ISFIFO(info.st_mode))
        return;
    int fd = open(level_path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd == -1)
        return;
    if (fifo_is_silent(fd, info))
        std::fprintf(stderr, "quorvella-edit: waiting for %s to be written (Ctrl-C ends the wait)\n",
                     printable(level_path).c_str());
    close(fd);
}

void run_editor(const char *path)
{
    take_level_path(path);
    say_when_waiting_for_fifo();
    Session session{};
    load_level_for_editing(&session.policy);
    catch_signals();
    init_screen(&session.screen);
    prepare_key_filter(&session.keys);
    check_screen_size();
    create_windows(&session.screen, LEVEL_ROWS, LEVEL_COLS, GRID_TOP, GRID_LEFT);
    // The cursor is in its place before the first frame, so that no frame
    // shows it anywhere else.
    cursor = CURSOR_START;
    send_frames_whole();
    draw_first_frame(&session);
    session.wait_mask = hold_signals();
    show_start_up_notices(&session);
    editor_loop(&session);
}
