#pragma once

#include "platform/foundation/PelmoraExport.h"
#include "platform/graphics/CGGeometry.h"

#include <ostream>

struct PELMORA_EXPORT UIEdgeInsets {
    CGFloat top = 0, left = 0, bottom = 0, right = 0;
    friend bool operator==(const UIEdgeInsets&, const UIEdgeInsets&) = default;
};

inline constexpr UIEdgeInsets UIEdgeInsetsZero{};

inline UIEdgeInsets UIEdgeInsetsMake(CGFloat top, CGFloat left, CGFloat bottom, CGFloat right) {
    return {top, left, bottom, right};
}

/// The rectangle with the insets taken off its edges (negative insets grow it).
inline CGRect UIEdgeInsetsInsetRect(CGRect r, UIEdgeInsets i) {
    r.origin.x += i.left;
    r.origin.y += i.top;
    r.size.width -= i.left + i.right;
    r.size.height -= i.top + i.bottom;
    return r;
}

/// Insets with leading/trailing instead of left/right, resolved by layout direction.
struct PELMORA_EXPORT NSDirectionalEdgeInsets {
    CGFloat top = 0, leading = 0, bottom = 0, trailing = 0;
    friend bool operator==(const NSDirectionalEdgeInsets&,
                           const NSDirectionalEdgeInsets&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const UIEdgeInsets& i) {
    return out << "{" << i.top << ", " << i.left << ", " << i.bottom << ", " << i.right << "}";
}
