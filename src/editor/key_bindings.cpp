#include "editor/key_bindings.hpp"

#include "level/level_grid.hpp"

#include <curses.h>

constexpr int MOST_KEYS = 5;

// Each binding's keys, what it does with a key, and how --help names the
// keys and says what they do; a binding without its own line is named on
// the line before it. The codes' own keys are in the table of cell codes:
// the rows that name them here have no keys.
struct KeyBinding {
    int keys[MOST_KEYS]; // 0 ends the list
    KeyOutcome (*act)(int key);
    const char *keys_named;
    const char *what;
};

// Letters work in either case.
static const KeyBinding KEY_BINDINGS[] = {
    {{' '},
     [](int) { return set_cell(CELL_EMPTY), KEY_EDITED; },
     "space, 0",
     "empty the cell under the cursor"},
    {{}, nullptr, "1 2 3 4", "make the cell a wall, a dot, a star or a block"},
    {{},
     nullptr,
     "5 6 7 8 9",
     "move that unique piece to the cursor; its old cell empties if it still holds the piece"},
    {{'w', 'W', KEY_UP},
     [](int) { return move_cursor(DIRECTION_UP), KEY_EDITED; },
     "w a s d, arrows",
     "move the cursor up, left, down or right; it wraps at the edges"},
    {{'a', 'A', KEY_LEFT}, [](int) { return move_cursor(DIRECTION_LEFT), KEY_EDITED; }, nullptr, nullptr},
    {{'s', 'S', KEY_DOWN}, [](int) { return move_cursor(DIRECTION_DOWN), KEY_EDITED; }, nullptr, nullptr},
    {{'d', 'D', KEY_RIGHT}, [](int) { return move_cursor(DIRECTION_RIGHT), KEY_EDITED; }, nullptr, nullptr},
    {{'f', 'F'}, [](int) { return fill_dots(), KEY_EDITED; }, "f", "fill every empty cell with a dot"},
    {{'c', 'C'}, [](int) { return clear_dots(), KEY_EDITED; }, "c", "clear every dot"},
    {{'q', 'Q'}, [](int) { return KEY_QUITS; }, "q", "save the level to the file and quit"},
};

// A code's key puts the code under the cursor; a piece moves there.
static bool put_code_of_key(int key)
{
    for (std::int32_t code = 0; code < CODE_COUNT; code++)
        if (CELL_CODES[code].key == key) {
            if (is_piece(code))
                place_piece(code);
            else
                set_cell(code);
            return true;
        }
    return false;
}

KeyOutcome act_on_key(int key)
{
    if (put_code_of_key(key))
        return KEY_EDITED;
    for (const KeyBinding &binding : KEY_BINDINGS)
        for (int bound : binding.keys)
            if (bound != 0 && bound == key)
                return binding.act(key);
    return KEY_DID_NOTHING;
}

// Where the text of each line begins, after the keys' names.
constexpr std::size_t WHAT_COLUMN = 21;
constexpr std::size_t HELP_WIDTH = 76;

// What a binding does, its words wrapped to the help's width, each line
// after the first under the first.
static std::string wrapped(const std::string &what)
{
    std::string text;
    std::size_t column = WHAT_COLUMN;
    for (std::size_t start = 0; start < what.size();) {
        std::size_t end = what.find(' ', start);
        if (end == std::string::npos)
            end = what.size();
        const std::string word = what.substr(start, end - start);
        if (column > WHAT_COLUMN && column + 1 + word.size() > HELP_WIDTH) {
            text += "\n" + std::string(WHAT_COLUMN, ' ');
            column = WHAT_COLUMN;
        } else if (column > WHAT_COLUMN) {
            text += ' ';
            column++;
        }
        text += word;
        column += word.size();
        start = end + 1;
    }
    return text;
}

std::string key_help()
{
    std::string help;
    for (const KeyBinding &binding : KEY_BINDINGS) {
        if (binding.keys_named == nullptr)
            continue;
        std::string keys = std::string("  ") + binding.keys_named;
        keys.resize(WHAT_COLUMN, ' ');
        help += keys + wrapped(binding.what) + "\n";
    }
    return help;
}
