#pragma once

#include "platform/graphics/CGPath.h"
#include "platform/render/RenderSupport.h"

namespace pelmora::detail {

/// Adds a rectangle with some corners (`kCALayer…Corner` bits) rounded, as one closed subpath.
/// `clip` is the visible device area: a rectangle too large for Cairo's coordinates is first
/// cut to it (a corner lying out there is drawn square, which nobody sees).
void addRoundedRect(cairo_t* cr, CGRect rect, double radius, unsigned corners, const Box& clip);

/// Adds a path's elements to the current path (quadratic curves raised to cubics).
void addPath(cairo_t* cr, const CGPath& path);

/// Whether a path can be handed to Cairo under `m`: finite, and not so far out that its
/// fixed-point coordinates would overflow.
bool drawablePath(const CGPath& path, const cairo_matrix_t& m);

} // namespace pelmora::detail
