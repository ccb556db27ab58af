#pragma once

#include "platform/graphics/CGColor.h"
#include "platform/graphics/CGGeometry.h"

#include <algorithm>
#include <cairo.h>
#include <optional>

// What the layer tree and the shadows both draw with: boxes in device pixels, matrices Cairo
// accepts, clean colours and Cairo's fixed settings.
namespace pelmora::detail {

/// Beyond this many device pixels from the origin, geometry is cut to the visible area: Cairo's
/// fixed-point coordinates would overflow.
inline constexpr double kHugeCoordinate = 1 << 22;

/// An axis-aligned box in device pixels.
struct Box {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return !(x1 > x0 && y1 > y0); }
    Box intersect(const Box& o) const {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
    Box expanded(double m) const { return {x0 - m, y0 - m, x1 + m, y1 + m}; }
    Box roundedOut() const;
    double width() const { return x1 - x0; }
    double height() const { return y1 - y0; }
};

cairo_matrix_t toCairo(const CGAffineTransform& t);
/// Whether Cairo can take the matrix: finite, moderate, and invertible.
bool usable(const cairo_matrix_t& m);
/// The device bounding box of a user-space rectangle.
Box deviceBox(CGRect r, const cairo_matrix_t& m);
/// The user-space bounding box of a device box.
CGRect userRect(const Box& box, const cairo_matrix_t& m);

/// A colour component held to [0, 1]; NaN counts as 0.
double unit(double v);
CGColor clean(CGColor c);
void setColor(cairo_t* cr, CGColor c, double alpha);
bool visible(const std::optional<CGColor>& c);

/// Sets the antialiasing, tolerance and font options every drawing context uses.
void configure(cairo_t* cr);

} // namespace pelmora::detail
