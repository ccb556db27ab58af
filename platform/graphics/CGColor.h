#pragma once

#include "platform/foundation/PelmoraExport.h"
#include "platform/graphics/CGGeometry.h"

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

inline std::ostream& operator<<(std::ostream& os, const CGColor& c) {
    return os << "rgba(" << c.red * 255 << ", " << c.green * 255 << ", " << c.blue * 255 << ", "
              << c.alpha << ")";
}
