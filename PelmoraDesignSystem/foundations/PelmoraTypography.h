#pragma once

#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/text/UIFont.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

/// The type scale: nine text styles, each a face and a size (no line height, kern or colour).
/// The raw value of a case is its name. Faces are those of PelmoraFonts; before
/// registerPelmoraFont (or when a face is missing) each falls back to the system font of the
/// same size and weight.
enum class PelmoraTypography {
    heading20, ///< bold, "SFProText-Bold", 20 pt
    heading24, ///< bold, "SFProText-Bold", 24 pt
    bold14,    ///< bold, "SFProText-Bold", 14 pt
    bold16,    ///< bold, "SFProText-Bold", 16 pt
    medium14,  ///< medium, "SFProText-Medium", 14 pt
    medium16,  ///< medium, "SFProText-Medium", 16 pt
    regular14, ///< regular, "SFProText-Regular", 14 pt
    regular16, ///< regular, "SFProText-Regular", 16 pt
    caption12, ///< regular, "SFProText-Regular", 12 pt
};

inline constexpr std::array<PelmoraTypography, 9> PelmoraTypographyAllCases = {
    PelmoraTypography::heading20, PelmoraTypography::heading24, PelmoraTypography::bold14,
    PelmoraTypography::bold16,    PelmoraTypography::medium14,  PelmoraTypography::medium16,
    PelmoraTypography::regular14, PelmoraTypography::regular16, PelmoraTypography::caption12,
};

/// The case whose raw value is exactly `raw` (case-sensitive), or nothing.
PELMORA_EXPORT std::optional<PelmoraTypography> PelmoraTypographyFromRawValue(std::string_view raw);
/// The case's name ("" for a value that is no case).
PELMORA_EXPORT std::string rawValue(PelmoraTypography typography);
/// The case's face at its size, through PelmoraFonts (so with the same system-font fallback).
/// A value that is no case gives regular14's font.
PELMORA_EXPORT UIFontRef font(PelmoraTypography typography);
