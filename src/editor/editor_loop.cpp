#include "editor/editor_loop.hpp"

#include "editor/draw.hpp"
#include "editor/main.hpp"
#include "level/level_file.hpp"
#include "level/level_grid.hpp"

#include <curses.h>

// A save that fails keeps the editor open with the level intact; the
// reason stays on screen until the next key, and 'q' tries again.
static void save_and_quit()
{
    int error = save_level();
    if (error == 0)
        exit_with_message(SAVE_SIGNAL);
    shown_save_error = error;
}

static void act_on_key(int key)
{
    switch (key) {
    case ' ':
    case '0':
        set_cell(CELL_EMPTY);
        break;
    case '1':
    case '2':
    case '3':
    case '4':
        set_cell(key - '0');
        break;
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
        place_piece(key - '0');
        break;
    case 'W':
    case 'w':
    case KEY_UP:
        move_cursor(DIRECTION_UP);
        break;
    case 'S':
    case 's':
    case KEY_DOWN:
        move_cursor(DIRECTION_DOWN);
        break;
    case 'A':
    case 'a':
    case KEY_LEFT:
        move_cursor(DIRECTION_LEFT);
        break;
    case 'D':
    case 'd':
    case KEY_RIGHT:
        move_cursor(DIRECTION_RIGHT);
        break;
    case 'F':
    case 'f':
        fill_dots();
        break;
    case 'C':
    case 'c':
        clear_dots();
        break;
    case 'Q':
    case 'q':
        save_and_quit();
        break;
    default:
        break;
    }
}

// Reads never wait: the loop repaints and polls again at once. A repaint
// that changes nothing sends nothing to the terminal.
void handle_key()
{
    int key;
    do {
        draw_screen();
        key = wgetch(stdscr);
    } while (key == ERR);
    shown_save_error = 0;
    act_on_key(key);
}

void editor_loop()
{
    for (;;) {
        handle_key();
        draw_screen();
    }
}
