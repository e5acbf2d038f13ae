// libFuzzer target for the level file reader and writer.
#include "round_trip.hpp"
#include "test_files.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

// Empty until the first input arrives, then reused by every later input, so the temporary folder
// is made once per process.
std::string work_folder;

void remove_work_folder()
{
    std::error_code ignored;
    std::filesystem::remove_all(work_folder, ignored);
}

std::string make_work_folder()
{
    std::string name = make_temp_folder("quorvella-fuzz");
    if (name.empty())
        std::abort();
    return name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (work_folder.empty()) {
        work_folder = make_work_folder();
        // Registered once, together with the folder's creation, so the folder is removed on normal
        // exit.
        std::atexit(remove_work_folder);
    }
    std::string problem = check_round_trip(data, size, work_folder);
    if (!problem.empty()) {
        std::fprintf(stderr, "level file round trip: %s\n", problem.c_str());
        // Aborting makes libFuzzer keep this input as a crash; atexit cleanup is skipped then.
        std::abort();
    }
    return 0;
}
