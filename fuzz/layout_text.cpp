// The layout text format (what layout-solve reads) on any bytes. Whatever the input, a run
// ends: either well, or with an error that names a line of the input (1 or later). Every value
// a `solve` prints is a finite number, unless the run ended in an error. The same text run
// twice gives the same output and result, since the solver's pivots must not depend on where
// its objects happen to live in memory.
#include "FuzzInput.h"
#include "tools/layout-solve/LayoutText.h"

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

using namespace pelmora::layout;

constexpr std::string_view kTarget = "layout_text";

struct Outcome {
    TextResult result;
    std::string output;
};

Outcome run(const std::string& text) {
    std::istringstream input(text);
    std::ostringstream output;
    Solver solver;
    Outcome outcome;
    outcome.result = runLayoutText(input, solver, output);
    outcome.output = output.str();
    return outcome;
}

// Lines as std::getline sees them: a final line without a newline still counts.
int lineCount(const std::string& text) {
    int lines = 0;
    for (char c : text)
        lines += c == '\n';
    if (!text.empty() && text.back() != '\n') ++lines;
    return lines;
}

// The first printed value that is not a finite number ("name value" lines), if any.
std::string firstNonFiniteValue(const std::string& output) {
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        std::size_t space = line.rfind(' ');
        if (space == std::string::npos) return line + " (no value)";
        const char* value = line.c_str() + space + 1;
        char* end = nullptr;
        double number = std::strtod(value, &end);
        if (end == value || *end != '\0' || !std::isfinite(number)) return line;
    }
    return {};
}

std::string describe(const TextResult& result) {
    return result.ok ? std::string("ok")
                     : "error at line " + std::to_string(result.line) + ": " + result.message;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Outcome first = run(text);
    const int lines = lineCount(text);

    const TextResult& result = first.result;
    if (!result.ok && (result.line < 1 || result.line > lines))
        pelmora::fuzz::fail(kTarget, "error names line " + std::to_string(result.line) + " of " +
                                         std::to_string(lines) + ": " + result.message);
    if (!result.ok && result.message.empty())
        pelmora::fuzz::fail(kTarget,
                            "error at line " + std::to_string(result.line) + " without a message");
    for (const auto& [line, warning] : result.warnings)
        if (line < 1 || line > lines)
            pelmora::fuzz::fail(kTarget, "warning names line " + std::to_string(line) + " of " +
                                             std::to_string(lines) + ": " + warning);
    if (result.ok) {
        if (std::string bad = firstNonFiniteValue(first.output); !bad.empty())
            pelmora::fuzz::fail(kTarget, "a run without error printed '" + bad + "'");
    }

    const Outcome second = run(text);
    if (second.output != first.output || describe(second.result) != describe(result) ||
        second.result.warnings != result.warnings)
        pelmora::fuzz::fail(kTarget, "two runs of the same text differ: " + describe(result) +
                                         " / " + describe(second.result) + "\n--- first\n" +
                                         first.output + "--- second\n" + second.output);
    return 0;
}
