// quorvella-edit: a full-screen level editor for Quorvella.
//
// Usage: quorvella-edit LEVEL_FILE   (or --check, --print, --diff,
//        --from-text, --help, --version)
// The level is loaded from LEVEL_FILE (or a default level is built when it
// cannot be opened), edited with single keys, and written back to the same
// file when the user quits.
#include "editor/draw.hpp"
#include "editor/editor_loop.hpp"
#include "editor/exit.hpp"
#include "editor/key_bindings.hpp"
#include "editor/key_filter.hpp"
#include "editor/screen.hpp"
#include "editor/signals.hpp"
#include "level/level_file.hpp"
#include "level/level_grid.hpp"
#include "level/level_save.hpp"
#include "looks/printable.hpp"
#include "pack/command_exit.hpp"
#include "pack/pack_commands.hpp"

#include <cstdio>
#include <cstring>
#include <string>

static const char *const USAGE =
    "Usage: quorvella-edit [--] LEVEL_FILE\n"
    "       quorvella-edit --check [--strict] [--format=gcc|github] [--] LEVEL_FILE...\n"
    "       quorvella-edit --print [--format=svg|text] [--] LEVEL_FILE\n"
    "       quorvella-edit --diff [--] OLD_LEVEL NEW_LEVEL\n"
    "       quorvella-edit --from-text [--] PICTURE LEVEL_FILE\n"
    "       quorvella-edit --help | --version\n"
    "\n"
    "Edits one Quorvella level, a grid of 29 rows by 28 columns, in a terminal of\n"
    "at least 32 lines by 29 columns. LEVEL_FILE is loaded, or the default level\n"
    "is shown when it cannot be opened; q writes the level back to it and quits.\n"
    "\n"
    "Keys (letters work in either case):\n";
static const char *const USAGE_AFTER_KEYS =
    "Other keys do nothing. Ctrl-C quits without saving.\n"
    "\n"
    "--check judges level files without a terminal: one line per finding,\n"
    "PATH:LINE:COLUMN: error|warning: MESSAGE; status 1 when any has an error\n"
    "(with --strict, any finding). --format=github writes GitHub annotations.\n"
    "--print draws a level on standard output, as plain text into a pipe;\n"
    "--format=text writes that text anywhere, --format=svg an SVG picture.\n"
    "--diff writes one line per cell that differs: row R, column C: OLD -> NEW;\n"
    "status 0 when none does, 1 when one does.\n"
    "--from-text writes LEVEL_FILE from a picture in --print's plain text.\n"
    "A file named - is standard input (standard output as --from-text's\n"
    "LEVEL_FILE; ./- is a file named -); -- ends the options.\n"
    "\n"
    "A level file named like an option is reached as ./--help or after --.\n"
    "Everything else is in the manual: man quorvella-edit\n";

// Only these exact first arguments are options; any other that begins
// with "--" is a mistake, refused before any file is touched. The rest is
// a level file path, "--" before it included.
static void answer_options(int argc, char **argv)
{
    if (argc < 2)
        return;
    const std::string first = argv[1];
    if (first == "--check")
        exit_after_output(run_check(argc - 2, argv + 2));
    if (first == "--print")
        exit_after_output(run_print(argc - 2, argv + 2));
    if (first == "--diff")
        exit_after_output(run_diff(argc - 2, argv + 2));
    if (first == "--from-text")
        exit_after_output(run_from_text(argc - 2, argv + 2));
    if (first == "--help") {
        std::fputs(USAGE, stdout);
        std::fputs(key_help().c_str(), stdout);
        std::fputs(USAGE_AFTER_KEYS, stdout);
        exit_after_output(0);
    }
    if (first == "--version") {
        std::fputs("quorvella-edit " QUORVELLA_VERSION "\n", stdout);
        exit_after_output(0);
    }
    if (first.rfind("--", 0) == 0 && first != "--") {
        std::fprintf(stderr,
                     "quorvella-edit: unknown option %s\nUsage: quorvella-edit [--] LEVEL_FILE (or --help)\n",
                     printable(first).c_str());
        exit_after_output(2);
    }
}

static void take_level_path(int argc, char **argv)
{
    bool after_options_end = argc > 1 && std::strcmp(argv[1], "--") == 0;
    const char *path = argc > 1 + after_options_end ? argv[1 + after_options_end] : nullptr;
    if (path == nullptr || std::strlen(path) < 2)
        exit_with_message("You must specify a file to use (load and save)");
    if (!set_level_path(path))
        exit_with_message("The file path is too long: at most 255 characters are allowed");
}

int main(int argc, char **argv)
{
    answer_options(argc, argv);
    take_level_path(argc, argv);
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
