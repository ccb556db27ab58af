#include "FuzzInput.h"

#include <cstdio>
#include <cstdlib>

namespace pelmora::fuzz {

void fail(std::string_view target, const std::string& what) {
    std::fprintf(stderr, "%.*s: invariant broken: %s\n", int(target.size()), target.data(),
                 what.c_str());
    std::fflush(stderr);
    std::abort();
}

bool tracing() {
    static const bool on = std::getenv("PELMORA_FUZZ_TRACE") != nullptr;
    return on;
}

void trace(const std::string& step) {
    if (tracing()) std::fprintf(stderr, "  %s\n", step.c_str());
}

} // namespace pelmora::fuzz

// fontconfig keeps the insides of its patterns and character sets behind offsets rather than
// pointers, so the leak checker cannot follow them from the live font configuration and would
// report every face as lost. Read only by the sanitizer runtime.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
