/*
 * Starts the editor in a forked pseudo-terminal and mirrors everything it writes into a libvterm
 * screen, so tests can send keys and then read cells, text rows or whole pictures. Bytes from the
 * master side flow through read_available into both output_ and vterm. Keys that vterm encodes go
 * back to the editor through send_to_editor. The editor's standard error arrives on a separate
 * pipe and collects in errors_. Every wait polls in short slices and re-reads the screen between
 * them, and wait_exit records the status that tells the destructor whether the child must still be
 * killed.
 */
#include "terminal.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <ostream>
#include <sstream>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// The editor's cursor, over an empty cell.
const Look CURSOR{'X', BLUE, YELLOW, false};

// Milliseconds since the given point on the steady clock, which is not moved by changes to the
// wall clock.
int elapsed_ms(Clock::time_point since)
{
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// Default colours map to WHITE or BLACK depending on the side, indexed colours give their palette
// index, and any other colour gives -1, which never equals a named colour.
int colour_index(const VTermColor &colour, bool foreground)
{
    if (foreground && VTERM_COLOR_IS_DEFAULT_FG(&colour))
        return WHITE;
    if (!foreground && VTERM_COLOR_IS_DEFAULT_BG(&colour))
        return BLACK;
    if (VTERM_COLOR_IS_INDEXED(&colour))
        return colour.indexed.idx;
    return -1;
}

// Runs in the forked child only, and ends in execv or _exit(127); _exit keeps the child from
// running the parent's exit handlers or flushing its buffered output.
[[noreturn]] void run_editor(const std::vector<std::string> &args, int errors_fd, int gate_fd,
                             const Launch &launch)
{
    // Keys typed ahead are in the terminal before the editor starts.
    char go;
    // gate_fd is -1 unless keys were typed ahead; otherwise this blocks until the parent has put
    // those keys in the terminal and written the single gate byte.
    if (gate_fd >= 0 && read(gate_fd, &go, 1) != 1)
        _exit(127);
    // The pipe ends were made with O_CLOEXEC, but dup2 leaves the new standard error without that
    // flag, so it survives execv.
    if (!launch.errors_on_terminal)
        dup2(errors_fd, STDERR_FILENO);
    // Ctrl-C and Ctrl-\ as a shell in a terminal leaves them, whatever ran
    // the tests: a shell's background job has them ignored, and the editor
    // keeps them so.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGQUIT, SIG_DFL);
    // The user's settings would change what the editor does.
    unsetenv("ESCDELAY");
    unsetenv("NO_COLOR");
    // One locale, whatever the machine's: UTF-8, as the terminal here reads.
    setenv("LC_ALL", "C.UTF-8", 1);
    // putenv keeps the pointer it is given, which stays valid until execv because launch is held
    // by reference for the whole call.
    for (const std::string &setting : launch.environment)
        putenv(const_cast<char *>(setting.c_str()));
    if (launch.term != nullptr)
        setenv("TERM", launch.term, 1);
    else
        unsetenv("TERM");
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of killing the editor.
    if (launch.file_size_limit > 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit = {launch.file_size_limit, launch.file_size_limit};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (launch.keyboard_at_eof) {
        int null = open("/dev/null", O_RDONLY);
        dup2(null, STDIN_FILENO);
        close(null);
    }
    // curses would take these over the terminal's real size.
    unsetenv("LINES");
    unsetenv("COLUMNS");
    const char *program = launch.program.empty() ? QUORVELLA_EDIT : launch.program.c_str();
    // argv[0] is the program path, then the arguments, then the null pointer execv needs at the
    // end.
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program));
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    execv(program, argv.data());
    _exit(127);
}

} // namespace

// Every other field keeps the Launch defaults.
Launch with_environment(const std::vector<std::string> &environment)
{
    Launch launch;
    launch.environment = environment;
    return launch;
}

// All five fields count, reverse included, so a reversed cell never matches its plain form.
bool operator==(const Look &a, const Look &b)
{
    return a.ch == b.ch && a.fg == b.fg && a.bg == b.bg && a.bold == b.bold && a.reverse == b.reverse;
}

// Used in failure reports; the flags appear only when set.
std::ostream &operator<<(std::ostream &out, const Look &look)
{
    return out << "'" << static_cast<char>(look.ch) << "' fg " << look.fg << " bg " << look.bg
               << (look.bold ? " bold" : "") << (look.reverse ? " reverse" : "");
}

// Both pipes are made before forkpty so the child inherits them; O_CLOEXEC keeps the unused ends
// out of the editor after exec.
EditorTerminal::EditorTerminal(const std::vector<std::string> &args, int lines, int cols,
                               const Launch &launch)
{
    int error_pipe[2];
    int gate[2] = {-1, -1};
    if (pipe2(error_pipe, O_CLOEXEC) != 0 || (!launch.typed_ahead.empty() && pipe2(gate, O_CLOEXEC) != 0))
        std::abort();
    struct winsize size {};
    size.ws_row = static_cast<unsigned short>(lines);
    size.ws_col = static_cast<unsigned short>(cols);
    // The child gets the terminal's slave side as its standard streams, already at the given size.
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0)
        std::abort();
    if (pid_ == 0)
        run_editor(args, error_pipe[1], gate[0], launch);
    // Closing the parent's write end lets the error pipe report end-of-file once the editor's copy
    // is gone.
    close(error_pipe[1]);
    if (gate[1] >= 0) {
        // The master is still blocking here, so the keys land whole in the terminal's input before
        // the gate byte lets the child reach execv.
        if (write(master_, launch.typed_ahead.data(), launch.typed_ahead.size()) !=
                static_cast<ssize_t>(launch.typed_ahead.size()) ||
            write(gate[1], "", 1) != 1)
            std::abort();
        close(gate[0]);
        close(gate[1]);
    }
    errors_fd_ = error_pipe[0];
    // Non-blocking, so the read loops in read_available stop at EAGAIN instead of waiting.
    fcntl(master_, F_SETFL, O_NONBLOCK);
    fcntl(errors_fd_, F_SETFL, O_NONBLOCK);

    vterm_ = vterm_new(lines, cols);
    vterm_set_utf8(vterm_, 1);
    // Keys given to vterm by type and press come out encoded through this callback and go to the
    // editor.
    vterm_output_set_callback(vterm_, &EditorTerminal::send_to_editor, this);
    screen_ = vterm_obtain_screen(vterm_);
    // No alternate screen: what the editor drew stays readable after it ends.
    vterm_screen_reset(screen_, 1);
}

// Reads what is left first, so errors_ is complete for the failure report below.
EditorTerminal::~EditorTerminal()
{
    read_available(0);
    // A sanitizer report, say, explains a failure best.
    if (::testing::Test::HasFailure() && !errors_.empty())
        std::cerr << "quorvella-edit wrote on standard error:\n" << errors_ << "\n";
    // status_ is still -1 unless wait_exit saw the editor end, so only a live or unreaped child is
    // killed and reaped here.
    if (status_ < 0 && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0)
        close(master_);
    close(errors_fd_);
    vterm_free(vterm_);
}

// The master is non-blocking, so EAGAIN and EINTR are retried until every byte is written; any
// other error gives up on the rest.
void EditorTerminal::send_to_editor(const char *bytes, std::size_t length, void *self)
{
    int fd = static_cast<EditorTerminal *>(self)->master_;
    while (length > 0) {
        ssize_t written = write(fd, bytes, length);
        if (written < 0 && errno != EAGAIN && errno != EINTR)
            return;
        if (written > 0) {
            bytes += written;
            length -= static_cast<std::size_t>(written);
        }
    }
}

// Reads what has arrived within the timeout, screen output and standard
// error both; returns the screen bytes.
std::size_t EditorTerminal::read_available(int timeout_ms)
{
    struct pollfd fds[2] = {{master_, POLLIN, 0}, {errors_fd_, POLLIN, 0}};
    // Nothing ready within the timeout returns 0 at once; after hang_up the negative descriptor is
    // ignored by poll.
    if (poll(fds, 2, timeout_ms) <= 0)
        return 0;
    if (master_ < 0)
        fds[0].revents = 0;
    char buffer[65536];
    std::size_t got = 0;
    ssize_t n;
    // Each chunk goes both into output_ and into vterm, so the screen model stays in step with the
    // raw record; only these screen bytes are counted.
    while (master_ >= 0 && (n = read(master_, buffer, sizeof buffer)) > 0) {
        output_.append(buffer, static_cast<std::size_t>(n));
        vterm_input_write(vterm_, buffer, static_cast<std::size_t>(n));
        got += static_cast<std::size_t>(n);
    }
    while ((n = read(errors_fd_, buffer, sizeof buffer)) > 0)
        errors_.append(buffer, static_cast<std::size_t>(n));
    // A hang-up with no data means the editor's side is closed.
    if (got == 0 && (fds[0].revents & (POLLHUP | POLLERR)))
        usleep(1000); // the editor has gone; do not spin on the hang-up
    return got;
}

// Once done() holds, the rest of the frame the editor was writing is read
// too, so that no check looks at a screen half updated.
bool EditorTerminal::wait_for(const std::function<bool()> &done, int timeout_ms)
{
    // Checks done() between read slices of at most 20 ms. Once it holds, it keeps reading while
    // bytes keep coming within 30 ms gaps, bounded by the same timeout. For example, done()
    // holding at 100 ms with the rest of a frame at 110 ms reads that rest, then stops after 30
    // quiet ms.
    Clock::time_point start = Clock::now();
    while (!done()) {
        int left = timeout_ms - elapsed_ms(start);
        if (left <= 0)
            return false;
        read_available(left < 20 ? left : 20);
    }
    while (read_available(30) > 0 && elapsed_ms(start) < timeout_ms) {}
    return true;
}

bool EditorTerminal::wait_for_cursor(int row, int col, int timeout_ms)
{
    // cell() shifts by one line and column, and CURSOR is the look of the editor's cursor over an
    // empty cell.
    return wait_for([&] { return cell(row, col) == CURSOR; }, timeout_ms);
}

// Unlike wait_for, this reads for the whole time even when nothing arrives.
std::size_t EditorTerminal::pump(int ms)
{
    Clock::time_point start = Clock::now();
    std::size_t got = 0;
    for (int left = ms; left > 0; left = ms - elapsed_ms(start))
        got += read_available(left);
    return got;
}

// vterm encodes each character as a terminal would, and send_to_editor passes the result on.
void EditorTerminal::type(const std::string &text)
{
    for (unsigned char ch : text)
        vterm_keyboard_unichar(vterm_, ch, VTERM_MOD_NONE);
}

// A full terminal buffer gives EAGAIN; reading the editor's output then frees it, so the write can
// go on.
void EditorTerminal::send(const std::string &bytes)
{
    // What the editor writes meanwhile is read, so that neither side waits
    // for the other.
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t written = write(master_, bytes.data() + done, bytes.size() - done);
        if (written > 0)
            done += static_cast<std::size_t>(written);
        else if (errno == EAGAIN)
            read_available(1);
        else if (errno != EINTR)
            return;
    }
}

// Setting the size on the master signals the editor's process group with SIGWINCH. Resetting vterm
// blanks the model, so only what the editor redraws shows.
void EditorTerminal::resize(int lines, int cols)
{
    struct winsize size {};
    size.ws_row = static_cast<unsigned short>(lines);
    size.ws_col = static_cast<unsigned short>(cols);
    ioctl(master_, TIOCSWINSZ, &size);
    vterm_set_size(vterm_, lines, cols);
    vterm_screen_reset(screen_, 1);
}

// Pending output is read first; master_ = -1 makes later reads skip it and keeps the destructor
// from closing it again.
void EditorTerminal::hang_up()
{
    read_available(0);
    close(master_);
    master_ = -1;
}

double EditorTerminal::cpu_seconds() const
{
    // Fields 14 and 15 of this file are user and system time in clock ticks; the loop skips the
    // first 13. For example, 250 + 50 ticks at 100 ticks a second give 3.0 seconds.
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string field;
    // The command name, field 2, has no blank in it here.
    unsigned long user_ticks = 0;
    unsigned long system_ticks = 0;
    for (int i = 1; i <= 13 && stat >> field; i++) {}
    stat >> user_ticks >> system_ticks;
    return static_cast<double>(user_ticks + system_ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long EditorTerminal::write_calls() const
{
    std::ifstream io("/proc/" + std::to_string(pid_) + "/io");
    std::string name;
    long count = 0;
    // The file holds "name: value" pairs; this reads pairs until the syscw: pair, whose count is
    // returned, and 0 if the file cannot be read.
    while (io >> name >> count && name != "syscw:") {}
    return count;
}

bool EditorTerminal::in_normal_mode() const
{
    struct termios modes;
    // The master's termios reports the settings of the line the editor changes.
    return tcgetattr(master_, &modes) == 0 && (modes.c_lflag & ECHO) && (modes.c_lflag & ICANON) &&
           (modes.c_iflag & IXON);
}

Look EditorTerminal::look(int line, int col) const
{
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{line, col}, &cell);
    // An empty cell reports a space, so blank areas read as spaces.
    char32_t ch = cell.chars[0] == 0 ? U' ' : cell.chars[0];
    return Look{ch, colour_index(cell.fg, true), colour_index(cell.bg, false), cell.attrs.bold != 0,
                cell.attrs.reverse != 0};
}

// Encodes each column's character as UTF-8 by hand. For 0xE9, more is 1: the lead is 0xC0 | 0xE9
// >> 6 = 0xC3, then 0x80 | (0xE9 & 0x3F) = 0xA9.
std::string EditorTerminal::text(int line) const
{
    int lines = 0;
    int cols = 0;
    vterm_get_size(vterm_, &lines, &cols);
    std::string result;
    for (int col = 0; col < cols; col++) {
        const char32_t ch = look(line, col).ch;
        if (ch == static_cast<char32_t>(-1)) // a wide character's second column
            continue;
        const int more = ch < 0x80 ? 0 : ch < 0x800 ? 1 : ch < 0x10000 ? 2 : 3;
        const unsigned leads[] = {0, 0xC0, 0xE0, 0xF0};
        result += static_cast<char>(leads[more] | ch >> 6 * more);
        for (int shift = 6 * (more - 1); shift >= 0; shift -= 6)
            result += static_cast<char>(0x80 | (ch >> shift & 0x3F));
    }
    return result;
}

Picture EditorTerminal::picture(const std::vector<LookKey> &keys) const
{
    int lines = 0;
    int cols = 0;
    vterm_get_size(vterm_, &lines, &cols);
    Picture rows;
    for (int line = 0; line < lines; line++) {
        std::string row;
        for (int col = 0; col < cols; col++) {
            Look shown = look(line, col);
            // Plain ASCII text shows as itself; any other look is '?' unless the table has it, and
            // a later key wins over an earlier one.
            char key =
                shown.fg == WHITE && shown.bg == BLACK && !shown.bold && !shown.reverse && shown.ch < 128
                    ? static_cast<char>(shown.ch)
                    : '?';
            for (const LookKey &known : keys)
                if (known.look == shown)
                    key = known.key;
            row += key;
        }
        // An all-blank row gives npos + 1, that is 0, so it becomes an empty string.
        rows.push_back(row.substr(0, row.find_last_not_of(' ') + 1));
    }
    return rows;
}

bool EditorTerminal::wait_for_picture(const Picture &expected, const std::vector<LookKey> &keys,
                                      int timeout_ms)
{
    int lines = 0;
    int cols = 0;
    vterm_get_size(vterm_, &lines, &cols);
    Picture whole = expected;
    // Missing rows are padded as empty strings, so the whole screen is compared, not just the rows
    // given.
    whole.resize(static_cast<std::size_t>(lines), "");
    if (wait_for([&] { return picture(keys) == whole; }, timeout_ms))
        return true;
    std::string report = "expected screen:\n";
    for (const std::string &row : whole)
        report += "|" + row + "\n";
    report += "actual screen:\n";
    for (const std::string &row : picture(keys))
        report += "|" + row + "\n";
    // A non-fatal failure, so the test goes on and can report more.
    ADD_FAILURE() << report;
    return false;
}

bool EditorTerminal::matches_whole_repaint()
{
    int lines = 0;
    int cols = 0;
    vterm_get_size(vterm_, &lines, &cols);
    auto whole_screen = [&] {
        std::vector<Look> looks;
        for (int line = 0; line < lines; line++)
            for (int col = 0; col < cols; col++)
                looks.push_back(look(line, col));
        return looks;
    };
    // A frame follows its key within milliseconds, but a loaded machine
    // may keep the editor from it for longer.
    wait_for([&] { return !output_.empty(); });
    for (Clock::time_point quiet = Clock::now(); elapsed_ms(quiet) < 200;) {
        if (read_available(20) > 0)
            quiet = Clock::now();
        else
            usleep(1000);
    }
    const std::vector<Look> drawn = whole_screen();
    // One column and line larger, then back to the old size; each resize blanks vterm and waits
    // for new output, so the editor must repaint the whole screen.
    for (int grow : {1, 0}) {
        const std::size_t had = output_.size();
        resize(lines + grow, cols + grow);
        wait_for([&] { return output_.size() > had; });
    }
    const std::vector<Look> repainted = whole_screen();
    const bool blank =
        std::all_of(drawn.begin(), drawn.end(), [](const Look &shown) { return shown.ch == U' '; });
    // A screen of nothing but spaces fails too, since two blank screens would match trivially.
    if (drawn == repainted && !blank)
        return true;
    std::ostringstream report;
    if (blank)
        report << "nothing on the screen\n";
    report << "the screen as drawn, then as a whole repaint draws it:\n";
    const auto width = static_cast<std::size_t>(cols);
    for (const std::vector<Look> *screen : {&drawn, &repainted})
        for (std::size_t at = 0; at < screen->size(); at++) {
            const char32_t ch = (*screen)[at].ch;
            report << (at % width == 0 ? "|" : "") << (ch < 128 ? static_cast<char>(ch) : '?')
                   << (at % width == width - 1 ? "\n" : "");
        }
    for (std::size_t at = 0; at < drawn.size(); at++)
        if (!(drawn[at] == repainted[at])) {
            report << "first difference, line " << at / width << " column " << at % width << ": " << drawn[at]
                   << " drawn, " << repainted[at] << " repainted";
            break;
        }
    ADD_FAILURE() << report.str();
    return false;
}

int EditorTerminal::cursor_line() const
{
    VTermPos position;
    // Comes from vterm's cursor position, counted from 0.
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
    return position.row;
}

// Reads output while it waits, so an editor writing to a full terminal does not block before
// exiting.
int EditorTerminal::wait_exit(int timeout_ms)
{
    Clock::time_point start = Clock::now();
    int status;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (elapsed_ms(start) > timeout_ms)
            return -1;
        read_available(20);
    }
    while (read_available(0) > 0) {}
    // Follows the shell's rule: the exit code, or 128 plus the signal, so a SIGKILL gives 137.
    // Storing it tells the destructor not to kill.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return status_;
}
