#pragma once

// Cairo's own context type, declared as cairo.h declares it, so that this header does not
// bring Cairo's headers to every host that includes a view.
typedef struct _cairo cairo_t;

/// The context custom drawing goes into: the renderer's Cairo context, set up in the drawn
/// layer's coordinates (origin at the layer's bounds origin, one unit a point) and clipped to
/// what is being redrawn. Include <cairo.h> to draw with it; save and restore any state you
/// change.
using CGContextRef = cairo_t*;
