#include "platform/foundation/PelmoraDiagnostics.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace pelmora::detail {

bool reportsSilenced() {
    const char* quiet = std::getenv("PELMORA_QUIET");
    return quiet && *quiet && std::strcmp(quiet, "0") != 0;
}

void report(std::string_view message) {
    if (reportsSilenced()) return;
    // One write, so that the lines of a report stay together when threads print too.
    std::string text = "Pelmora: ";
    text.append(message);
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

} // namespace pelmora::detail
