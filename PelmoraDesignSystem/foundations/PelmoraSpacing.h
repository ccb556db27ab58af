#pragma once

#include "platform/foundation/PelmoraExport.h"
#include "platform/graphics/CGGeometry.h"

#include <optional>

/// The spacing scale offered to the host app, in points. The library's own components write
/// their margins as numbers; the scale is for the host's screens.
enum class PelmoraSpacing {
    tiny,      ///< 4 pt
    small,     ///< 8 pt
    base,      ///< 16 pt
    medium,    ///< 24 pt
    large,     ///< 36 pt (12 more than medium, not 8 or 16)
    extraLarge ///< 48 pt
};

/// The raw value of a step of the scale, in points.
PELMORA_EXPORT CGFloat rawValue(PelmoraSpacing spacing);

/// The step whose raw value is exactly `points`; nothing for any other number.
PELMORA_EXPORT std::optional<PelmoraSpacing> PelmoraSpacingFromRawValue(CGFloat points);
