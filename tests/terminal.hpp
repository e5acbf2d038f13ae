// Runs the built editor in a pseudo-terminal and reads its screen through
// libvterm, the way a person at a terminal would see it.
#ifndef QUORVELLA_TESTS_TERMINAL_HPP
#define QUORVELLA_TESTS_TERMINAL_HPP

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "test_files.hpp"

#include <signal.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <vterm.h>

// What one screen cell shows, its colours numbered as TerminalColour. The
// terminal's default colours count as white on black, as curses takes them.
struct Look {
    char32_t ch;
    int fg;
    int bg;
    bool bold;
    bool reverse = false;
};

bool operator==(const Look &a, const Look &b);
std::ostream &operator<<(std::ostream &out, const Look &look);

// How the editor is started, beyond its arguments and the terminal size.
struct Launch {
    const char *term = "xterm-256color";       // nullptr: TERM not set at all
    bool keyboard_at_eof = false;              // standard input from /dev/null
    bool errors_on_terminal = false;           // standard error on the terminal, as from a shell
    std::vector<std::string> environment = {}; // NAME=value, set for the editor alone
    std::string program = {};                  // another program in its place, for comparison
    std::string typed_ahead = {};              // keys in the terminal before the editor starts
    rlim_t file_size_limit = 0;                // RLIMIT_FSIZE, SIGXFSZ ignored; 0: as the tests have it
};

// The usual terminal with settings for the editor alone.
Launch with_environment(const std::vector<std::string> &environment);

// The screen as text rows, one character per cell: the key of the cell's
// look where the table has it, the cell's own character where it is plain
// text (white on black), '?' otherwise. Blanks at the end of a row are cut.
struct LookKey {
    char key;
    Look look;
};

class EditorTerminal {
  public:
    // Starts quorvella-edit with the given arguments in a lines x cols
    // terminal.
    EditorTerminal(const std::vector<std::string> &args, int lines = 40, int cols = 80,
                   const Launch &launch = Launch{});
    ~EditorTerminal();
    EditorTerminal(const EditorTerminal &) = delete;
    EditorTerminal &operator=(const EditorTerminal &) = delete;

    // Feeds what the editor writes to the screen until done() holds and the
    // screen is quiet, or the time runs out; tells which.
    bool wait_for(const std::function<bool()> &done, int timeout_ms = 5000);
    // Waits until the editor shows its 'X' cursor at grid (row, col).
    bool wait_for_cursor(int row, int col, int timeout_ms = 5000);
    // Feeds the screen for the given time; returns the bytes it got.
    std::size_t pump(int ms);

    // Keys as a terminal sends them, keypad mode included.
    void type(const std::string &text);
    void press(VTermKey key) { vterm_keyboard_key(vterm_, key, VTERM_MOD_NONE); }
    // Bytes exactly as given, in one write: a burst of keys.
    void send(const std::string &bytes);

    Look look(int line, int col) const;
    Picture picture(const std::vector<LookKey> &keys) const;
    // Waits until the screen shows the picture, whose missing rows are
    // blank; on failure both pictures are printed.
    bool wait_for_picture(const Picture &expected, const std::vector<LookKey> &keys, int timeout_ms = 5000);
    // Whether the whole screen, every cell's character and look, is what a
    // whole repaint of the same level, cursor and notice draws: the
    // terminal is made larger and then as it was, forgetting its picture
    // each time, which has the editor draw all anew. On failure both
    // screens are printed.
    bool matches_whole_repaint();
    // The line the terminal's cursor is on.
    int cursor_line() const;
    // What grid cell (row, col) shows: screen line row + 1, column col + 1.
    Look cell(int row, int col) const { return look(row + 1, col + 1); }
    // The characters of a screen line in UTF-8, a column each (a wide
    // character takes two).
    std::string text(int line) const;

    // Waits for the editor to end; its exit status, or -1 if it did not
    // end normally within the time.
    int wait_exit(int timeout_ms = 5000);

    // Changes the terminal's size, which signals the editor, and forgets
    // the picture, as some terminals do: the editor must draw it anew.
    void resize(int lines, int cols);
    // Closes the terminal, as when its window is closed.
    void hang_up();
    void send_signal(int signal) const { kill(pid_, signal); }
    pid_t pid() const { return pid_; }
    // Processor time the editor has used so far, in seconds.
    double cpu_seconds() const;
    // How many times the editor has called write so far.
    long write_calls() const;

    // Echo, line editing and flow control on, as a shell expects the
    // terminal.
    bool in_normal_mode() const;

    const std::string &output() const { return output_; }
    const std::string &errors() const { return errors_; }

  private:
    static void send_to_editor(const char *bytes, std::size_t length, void *self);
    std::size_t read_available(int timeout_ms);

    pid_t pid_ = -1;
    int master_ = -1;
    int errors_fd_ = -1;
    VTerm *vterm_ = nullptr;
    VTermScreen *screen_ = nullptr;
    std::string output_;
    std::string errors_;
    int status_ = -1;
};

#endif
