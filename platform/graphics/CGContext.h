#pragma once

#include <cairo.h>

/// The context custom drawing goes into: the renderer's Cairo context, set up in the drawn
/// layer's coordinates (origin at the layer's bounds origin, one unit a point) and clipped to
/// what is being redrawn. Draw with Cairo calls; save and restore any state you change.
using CGContextRef = cairo_t*;
