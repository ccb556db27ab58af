#pragma once

// Who hears a fatal error before the process stops. The project's own tools (the layout
// previewer) set a handler that throws, so that a layout file naming a class that stops in its
// coder initialiser shows as an error instead of ending the previewer; the library itself never
// sets one.

#include "platform/foundation/PelmoraExport.h"

#include <string_view>

namespace pelmora::detail {

/// Called with the message of `fatalError` after the report is printed. It must not return
/// (throw, or end the process); if it returns, the process stops as without it.
using FatalErrorHandler = void (*)(std::string_view message);

/// Sets the handler (null: none) and returns the one before.
PELMORA_INTERNAL FatalErrorHandler setFatalErrorHandler(FatalErrorHandler handler);

} // namespace pelmora::detail
