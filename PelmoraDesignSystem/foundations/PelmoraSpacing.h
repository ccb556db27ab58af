#pragma once

#include "platform/graphics/CGGeometry.h"

#include <optional>

/// The spacing scale offered to the host app, in points.
enum class PelmoraSpacing { tiny, small, base, medium, large, extraLarge };

/// The raw value of a step of the scale, in points.
CGFloat rawValue(PelmoraSpacing spacing);

/// The step whose raw value is exactly `points`; nothing for any other number.
std::optional<PelmoraSpacing> PelmoraSpacingFromRawValue(CGFloat points);
