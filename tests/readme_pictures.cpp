// Draws the README's pictures of the editor from a real run: the first
// example level in a pseudo-terminal, its screen read back and written as
// static SVG, one cell per character, in colour and without.
// Usage: readme_pictures DIR           writes DIR/screen-colour.svg, DIR/screen-plain.svg
//        readme_pictures --check DIR   exits 1 if either differs from what the editor draws now
#include "looks/rgb.hpp"
#include "terminal.hpp"
#include "test_files.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// At 10 by 20 pixels a cell, the picture is 300 pixels wide and 640 tall.
constexpr int LINES = 32;
constexpr int COLS = 30;
constexpr int CELL_WIDTH = 10;
constexpr int CELL_HEIGHT = 20;

// Indexed by the colour numbers a Look holds; each entry's rgb is written as an SVG fill.
const ColourShown *const RGB = TERMINAL_COLOURS;

struct Ink {
    int fg;
    int bg;
    bool bold;
};

// Reverse video swaps the two colours, so the picture shows the colours the screen shows.
Ink ink_of(const Look &look)
{
    Ink ink{look.fg, look.bg, look.bold};
    if (look.reverse)
        std::swap(ink.fg, ink.bg);
    return ink;
}

std::string escaped(char32_t ch)
{
    switch (ch) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    default:
        break;
    }
    // Other characters become hex references: U+2588, for example, is written as &#x2588;.
    if (ch < 128)
        return std::string(1, static_cast<char>(ch));
    std::ostringstream reference;
    reference << "&#x" << std::hex << static_cast<unsigned>(ch) << ";";
    return reference.str();
}

void add_backgrounds(const EditorTerminal &term, int line, std::ostringstream &svg)
{
    // Neighbouring cells with the same background share one rect. Black is skipped because the
    // whole picture is already filled black. For example, blue at columns 3 to 7 gives x=30 and
    // width=50.
    for (int col = 0; col < COLS;) {
        int bg = ink_of(term.look(line, col)).bg;
        int end = col + 1;
        while (end < COLS && ink_of(term.look(line, end)).bg == bg)
            end++;
        if (bg != BLACK)
            svg << "<rect x=\"" << col * CELL_WIDTH << "\" y=\"" << line * CELL_HEIGHT << "\" width=\""
                << (end - col) * CELL_WIDTH << "\" height=\"" << CELL_HEIGHT << "\" fill=\"" << RGB[bg].rgb
                << "\"/>\n";
        col = end;
    }
}

// One <text> a run of characters in the same ink, each character placed
// in its own cell whatever the font's widths.
void add_text(const EditorTerminal &term, int line, std::ostringstream &svg)
{
    for (int col = 0; col < COLS; col++) {
        Look first = term.look(line, col);
        if (first.ch == U' ')
            continue;
        Ink ink = ink_of(first);
        std::string xs;
        std::string text;
        for (; col < COLS; col++) {
            Look look = term.look(line, col);
            Ink next = ink_of(look);
            // A space never ends a run, whatever its ink, since it draws no glyph. Only the
            // foreground and bold are compared; backgrounds are drawn separately.
            if (look.ch != U' ' && (next.fg != ink.fg || next.bold != ink.bold))
                break;
            xs += (xs.empty() ? "" : " ") + std::to_string(col * CELL_WIDTH);
            text += escaped(look.ch);
        }
        // The inner loop stops on the first cell of the next run, or at COLS; stepping back lets
        // the outer increment land on that cell.
        col--;
        // Spaces picked up at the end of a run are dropped with their x positions. The run starts
        // on a non-space, so at least one character stays.
        while (!text.empty() && text.back() == ' ') {
            text.pop_back();
            xs.erase(xs.rfind(' '));
        }
        // The baseline sits 15 pixels into the 20-pixel cell.
        svg << "<text x=\"" << xs << "\" y=\"" << line * CELL_HEIGHT + 15 << "\" fill=\"" << RGB[ink.fg].rgb
            << "\"" << (ink.bold ? " font-weight=\"bold\"" : "") << ">" << text << "</text>\n";
    }
}

std::string picture_of_editor(const Launch &launch)
{
    // Copied each time, so each picture starts from the unchanged example even if the previous run
    // saved over it.
    std::filesystem::copy_file(QUORVELLA_EXAMPLES "/01-courtyard.lvl", "level",
                               std::filesystem::copy_options::overwrite_existing);
    EditorTerminal term({"level"}, LINES, COLS, launch);
    term.wait_for_cursor(13, 13);
    term.pump(200);
    std::ostringstream svg;
    // xml:space="preserve" keeps spaces inside a run from collapsing; each space has its own x
    // entry, so collapsing would shift later characters.
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << COLS * CELL_WIDTH << "\" height=\""
        << LINES * CELL_HEIGHT << "\" font-family=\"monospace\" font-size=\"16\" xml:space=\"preserve\">\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"" << RGB[BLACK].rgb << "\"/>\n";
    // All backgrounds come before any text, so no rect covers text from another line.
    for (int line = 0; line < LINES; line++)
        add_backgrounds(term, line, svg);
    for (int line = 0; line < LINES; line++)
        add_text(term, line, svg);
    svg << "</svg>\n";
    return svg.str();
}

std::string read_file(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

} // namespace

int main(int argc, char **argv)
{
    // With only two arguments, "--check" is taken as DIR.
    bool check = argc == 3 && std::string(argv[1]) == "--check";
    if (argc != 2 && !check) {
        std::fputs("usage: readme_pictures [--check] DIR\n", stderr);
        return 2;
    }
    // Made absolute before the current folder changes, because a relative DIR would otherwise
    // resolve inside the work folder.
    std::filesystem::path folder = std::filesystem::absolute(argv[argc - 1]);
    std::filesystem::path work = make_temp_folder("quorvella-pictures");
    if (work.empty())
        return 2;
    std::filesystem::current_path(work);
    const struct {
        const char *name;
        Launch launch;
    } pictures[] = {{"screen-colour.svg", {"xterm-256color"}},
                    {"screen-plain.svg", with_environment({"NO_COLOR=1"})}};
    int status = 0;
    for (const auto &picture : pictures) {
        std::string svg = picture_of_editor(picture.launch);
        if (!check) {
            std::ofstream(folder / picture.name, std::ios::binary) << svg;
        } else if (read_file(folder / picture.name) != svg) {
            std::fprintf(stderr, "%s is not what the editor draws now\n", picture.name);
            status = 1;
        }
    }
    std::filesystem::remove_all(work);
    return status;
}
