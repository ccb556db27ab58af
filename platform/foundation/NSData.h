#pragma once

#include "platform/foundation/PelmoraExport.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/// The whole contents of a file, or nothing when it cannot be read (missing, a folder,
/// unreadable).
PELMORA_EXPORT std::optional<std::vector<std::uint8_t>>
NSDataWithContentsOfFile(const std::string& path);
