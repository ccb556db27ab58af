#pragma once

#include "platform/uikit/text/UIFont.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

/// The type scale: nine text styles, each a face and a size (no line height, kern or colour).
/// The raw value of a case is its name.
enum class PelmoraTypography {
    heading20,
    heading24,
    bold14,
    bold16,
    medium14,
    medium16,
    regular14,
    regular16,
    caption12,
};

inline constexpr std::array<PelmoraTypography, 9> PelmoraTypographyAllCases = {
    PelmoraTypography::heading20, PelmoraTypography::heading24, PelmoraTypography::bold14,
    PelmoraTypography::bold16,    PelmoraTypography::medium14,  PelmoraTypography::medium16,
    PelmoraTypography::regular14, PelmoraTypography::regular16, PelmoraTypography::caption12,
};

/// The case whose raw value is exactly `raw` (case-sensitive), or nothing.
std::optional<PelmoraTypography> PelmoraTypographyFromRawValue(std::string_view raw);
/// The case's name ("" for a value that is no case).
std::string rawValue(PelmoraTypography typography);
/// The case's face at its size, through PelmoraFonts (so with the same system-font fallback).
/// A value that is no case gives regular14's font.
UIFontRef font(PelmoraTypography typography);
