// Replays saved fuzz inputs through a target in the ordinary build: every file named on the
// command line, and every file under each folder named (sorted, so runs are repeatable; names
// starting with "." are skipped). Each input runs in a process of its own, as it did in the
// fuzzer's run that found it, so one failing input neither hides the others nor leaves state
// behind for them; the replay fails when any input aborted, crashed or leaked.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

bool hidden(const fs::path& path) {
    return path.filename().string().starts_with(".");
}

std::vector<fs::path> inputsUnder(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (hidden(it->path())) {
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file()) files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The wait status of running the input in a child process.
int runInChild(const std::vector<std::uint8_t>& input) {
    std::fflush(nullptr);
    pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        static const std::uint8_t nothing = 0;
        LLVMFuzzerTestOneInput(input.empty() ? &nothing : input.data(), input.size());
        // A normal exit, so the leak checker looks at what the input left behind.
        std::exit(0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    return status;
}

std::string describeStatus(int status) {
    if (status < 0) return "could not start";
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    return "exit status " + std::to_string(WEXITSTATUS(status));
}

} // namespace

int main(int argc, char** argv) {
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        fs::path path(argv[i]);
        std::error_code error;
        if (fs::is_directory(path, error)) {
            auto found = inputsUnder(path);
            files.insert(files.end(), found.begin(), found.end());
        } else if (fs::is_regular_file(path, error)) {
            files.push_back(path);
        } else if (!fs::exists(path, error)) {
            // A target without regressions has no folder for them.
            std::fprintf(stderr, "replay: no such file or folder %s (skipped)\n", argv[i]);
        }
    }
    std::vector<std::string> failures;
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            failures.push_back(file.string() + ": cannot be read");
            continue;
        }
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        std::fprintf(stderr, "replay: %s (%zu bytes)\n", file.c_str(), bytes.size());
        // A copy of exactly the input's size, so reading past its end is a sanitizer report.
        std::vector<std::uint8_t> input(bytes.begin(), bytes.end());
        int status = runInChild(input);
        if (status != 0) failures.push_back(file.string() + ": " + describeStatus(status));
    }
    if (!failures.empty()) {
        std::fprintf(stderr, "replay: %zu of %zu inputs failed:\n", failures.size(), files.size());
        for (const std::string& failure : failures)
            std::fprintf(stderr, "  %s\n", failure.c_str());
        return 1;
    }
    std::printf("replay: %zu inputs, no invariant broken\n", files.size());
    return 0;
}
