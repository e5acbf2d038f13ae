// Measures the editor at rest and under keys, through the same terminal as
// the tests: processor time and bytes while idle, the time from a key to
// its effect on screen, and a burst of keys after a long idle.
// Usage: editor_bench   (prints one line per measure; exits 1 if a burst
// key was lost or acted on twice)
#include "terminal.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const Look CURSOR{'X', colour::BLUE, colour::YELLOW, false};

// Microseconds from sending the key until the cursor shows at (13, col).
double key_to_screen_us(EditorTerminal &term, char key, int col)
{
    Clock::time_point sent = Clock::now();
    Clock::time_point seen = sent;
    term.type(std::string(1, key));
    term.wait_for([&] {
        bool there = term.cell(13, col) == CURSOR;
        if (there && seen == sent)
            seen = Clock::now();
        return there;
    });
    return std::chrono::duration<double, std::micro>(seen - sent).count();
}

} // namespace

int main()
{
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "quorvella-bench";
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    EditorTerminal term({"bench-level"});
    term.wait_for_cursor(13, 13);
    term.pump(300);

    const int idle_ms = 5000;
    double cpu_before = term.cpu_seconds();
    std::size_t idle_bytes = term.pump(idle_ms);
    double idle_cpu = term.cpu_seconds() - cpu_before;
    std::printf("idle: %.2f%% of a processor, %zu bytes sent, over %d ms\n", 100 * idle_cpu * 1000 / idle_ms,
                idle_bytes, idle_ms);

    std::vector<double> latencies;
    latencies.reserve(200);
    for (int i = 0; i < 200; i++)
        latencies.push_back(key_to_screen_us(term, i % 2 == 0 ? 'd' : 'a', i % 2 == 0 ? 14 : 13));
    std::sort(latencies.begin(), latencies.end());
    std::printf("key to screen: median %.0f us, 90th percentile %.0f us, over %zu keys\n",
                latencies[latencies.size() / 2], latencies[latencies.size() * 9 / 10], latencies.size());

    term.pump(3000);
    term.send(std::string(100, 'd'));
    bool all_acted = term.wait_for_cursor(13, (13 + 100) % 28);
    term.pump(300);
    all_acted = all_acted && term.cell(13, (13 + 100) % 28) == CURSOR;
    std::printf("burst of 100 moves after 3 s idle: %s\n",
                all_acted ? "each acted on once" : "LOST OR REPEATED");
    std::filesystem::current_path("/");
    std::filesystem::remove_all(folder);
    return all_acted ? 0 : 1;
}
