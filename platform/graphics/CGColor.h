#pragma once

#include "platform/foundation/PelmoraExport.h"
#include "platform/graphics/CGGeometry.h"

#include <cmath>
#include <ostream>

/// A device-RGB colour with alpha, components in 0...1. A plain value: layers hold it by copy.
struct PELMORA_EXPORT CGColor {
    CGFloat red = 0;
    CGFloat green = 0;
    CGFloat blue = 0;
    CGFloat alpha = 1;

    friend bool operator==(const CGColor&, const CGColor&) = default;
};

inline CGColor CGColorCreateSRGB(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
    return {red, green, blue, alpha};
}
inline CGFloat CGColorGetAlpha(const CGColor& color) {
    return color.alpha;
}
inline CGColor CGColorCreateCopyWithAlpha(const CGColor& color, CGFloat alpha) {
    return {color.red, color.green, color.blue, alpha};
}

namespace pelmora {

/// A component as it lands in an 8-bit pixel: held to 0...1 (NaN counts as 0) and rounded to
/// the nearest of the 256 levels. Colours are handed to Cairo and Pango only through this:
/// they keep 16 bits and cut the low byte off, so 208.25/255 would come out as 209.
inline CGFloat deviceComponent(CGFloat v) {
    if (!(v > 0)) return 0;
    if (v >= 1) return 1;
    return std::round(v * 255) / 255;
}

/// The colour as it lands in a premultiplied 8-bit pixel: alpha and each component rounded to
/// the nearest level, and the premultiplied levels rounded too. The components returned are
/// those levels divided by the alpha again, so that the premultiplying a drawing library does
/// gives back exactly those levels. Opaque colours keep their rounded components.
inline CGColor deviceColor(const CGColor& c) {
    const double alpha = std::round(deviceComponent(c.alpha) * 255);
    if (!(alpha > 0)) return {0, 0, 0, 0};
    auto component = [alpha](CGFloat v) {
        const double level = std::round(deviceComponent(v) * 255);
        return std::round(level * alpha / 255) / alpha;
    };
    return {component(c.red), component(c.green), component(c.blue), alpha / 255};
}

} // namespace pelmora

inline std::ostream& operator<<(std::ostream& os, const CGColor& c) {
    return os << "rgba(" << c.red * 255 << ", " << c.green * 255 << ", " << c.blue * 255 << ", "
              << c.alpha << ")";
}
