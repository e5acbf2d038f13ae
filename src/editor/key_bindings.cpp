#include "editor/key_bindings.hpp"

#include "level/level_grid.hpp"

#include <cctype>
#include <vector>

#include <curses.h>

constexpr int MOST_KEYS = 5;
constexpr std::int32_t NO_CODE = -1;

// The codes whose keys a line of --help lists: none, those that are no
// pieces, or the unique pieces.
enum CodesListed { NO_CODES, PLAIN_CODES, UNIQUE_PIECES };

// Each binding's keys, what it does with a key, and how --help names the
// keys and says what they do; a binding without its own line is named on
// the line before it. The codes' own keys are in the table of cell codes:
// the rows that list them here have no keys, and the nouns of the codes
// that are no pieces follow their words. The legend names the rows marked
// for it by their keys in capitals.
struct KeyBinding {
    int keys[MOST_KEYS] = {}; // NO_KEY ends the list
    // The code whose key does the same: the keys put it, and --help names
    // that key after them.
    std::int32_t same_as_code = NO_CODE;
    KeyOutcome (*act)(int key) = nullptr;
    CodesListed codes_listed = NO_CODES;
    const char *keys_named = nullptr;
    const char *what = nullptr;
    bool in_legend = false;
};

// Letters work in either case.
static const KeyBinding KEY_BINDINGS[] = {
    {.keys = {' '},
     .same_as_code = CELL_EMPTY,
     .keys_named = "space",
     .what = "empty the cell under the cursor"},
    {.codes_listed = PLAIN_CODES, .what = "make the cell"},
    {.codes_listed = UNIQUE_PIECES,
     .what = "move that unique piece to the cursor; its old cell empties if it still holds the piece"},
    {.keys = {'w', 'W', KEY_UP},
     .act = [](int) { return move_cursor(DIRECTION_UP), KEY_ACTED; },
     .keys_named = "w a s d, arrows",
     .what = "move the cursor up, left, down or right; it wraps at the edges"},
    {.keys = {'a', 'A', KEY_LEFT}, .act = [](int) { return move_cursor(DIRECTION_LEFT), KEY_ACTED; }},
    {.keys = {'s', 'S', KEY_DOWN}, .act = [](int) { return move_cursor(DIRECTION_DOWN), KEY_ACTED; }},
    {.keys = {'d', 'D', KEY_RIGHT}, .act = [](int) { return move_cursor(DIRECTION_RIGHT), KEY_ACTED; }},
    {.keys = {'f', 'F'},
     .act = [](int) { return fill_dots(), KEY_ACTED; },
     .keys_named = "f",
     .what = "fill every empty cell with a dot",
     .in_legend = true},
    {.keys = {'c', 'C'},
     .act = [](int) { return clear_dots(), KEY_ACTED; },
     .keys_named = "c",
     .what = "clear every dot",
     .in_legend = true},
    {.keys = {'q', 'Q'},
     .act = [](int) { return KEY_QUITS; },
     .keys_named = "q",
     .what = "save the level to the file and quit",
     .in_legend = true},
};

// The code under the cursor; a piece moves there.
static void put_code(std::int32_t code)
{
    if (is_piece(code))
        place_piece(code);
    else
        set_cell(code);
}

// The code whose key it is, or NO_CODE.
static std::int32_t code_of_key(int key)
{
    for (std::int32_t code = 0; code < CODE_COUNT; code++)
        if (CELL_CODES[code].key != NO_KEY && CELL_CODES[code].key == key)
            return code;
    return NO_CODE;
}

KeyOutcome act_on_key(int key)
{
    if (std::int32_t code = code_of_key(key); code != NO_CODE)
        return put_code(code), KEY_ACTED;
    for (const KeyBinding &binding : KEY_BINDINGS)
        for (int bound : binding.keys)
            if (bound != NO_KEY && bound == key) {
                if (binding.same_as_code != NO_CODE)
                    return put_code(binding.same_as_code), KEY_ACTED;
                return binding.act(key);
            }
    return KEY_DID_NOTHING;
}

std::string legend_keys()
{
    std::string named;
    for (const KeyBinding &binding : KEY_BINDINGS)
        if (binding.in_legend)
            named.append(named.empty() ? "" : "/")
                .push_back(static_cast<char>(std::toupper(binding.keys[0])));
    return named;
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

// The keys of the codes listed, and what they make the cell: "1 2 3 4",
// "a wall, a dot, a star or a block".
static void name_codes(CodesListed listed, std::string *keys, std::string *nouns)
{
    std::vector<const char *> named;
    for (const CellCode &row : CELL_CODES) {
        if (row.key == NO_KEY || row.unique != (listed == UNIQUE_PIECES) ||
            (!row.unique && row.noun == nullptr))
            continue;
        keys->append(keys->empty() ? "" : " ").push_back(row.key);
        if (!row.unique)
            named.push_back(row.noun);
    }
    for (std::size_t at = 0; at < named.size(); at++) {
        if (at > 0)
            nouns->append(at + 1 == named.size() ? " or " : ", ");
        nouns->append(named[at]);
    }
}

std::string key_help()
{
    std::string help;
    for (const KeyBinding &binding : KEY_BINDINGS) {
        std::string keys = binding.keys_named == nullptr ? "" : binding.keys_named;
        std::string what = binding.what == nullptr ? "" : binding.what;
        if (binding.same_as_code != NO_CODE)
            keys.append(", ").push_back(CELL_CODES[binding.same_as_code].key);
        std::string nouns;
        if (binding.codes_listed != NO_CODES)
            name_codes(binding.codes_listed, &keys, &nouns);
        if (!nouns.empty())
            what.append(" ").append(nouns);
        if (keys.empty())
            continue;
        keys.insert(0, "  ");
        keys.resize(WHAT_COLUMN, ' ');
        help += keys + wrapped(what) + "\n";
    }
    return help;
}
