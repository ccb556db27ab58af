#include "platform/uikit/drawing/UIColor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

NS_DEFINE_CLASS(UIColor, nullptr)

namespace {
// Out-of-range or NaN components would poison every blend downstream; clamp them as the
// platform does for device RGB.
CGFloat clampComponent(CGFloat value) {
    if (std::isnan(value)) return 0;
    return std::clamp(value, 0.0, 1.0);
}
} // namespace

UIColorRef UIColor::colorWithRed(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
    auto color = NSObject::alloc<UIColor>();
    color->color_ = {clampComponent(red), clampComponent(green), clampComponent(blue),
                     clampComponent(alpha)};
    return color;
}

UIColorRef UIColor::colorWithWhite(CGFloat white, CGFloat alpha) {
    return colorWithRed(white, white, white, alpha);
}

UIColorRef UIColor::colorWithCGColor(const ::CGColor& c) {
    return colorWithRed(c.red, c.green, c.blue, c.alpha);
}

UIColorRef UIColor::whiteColor() {
    return colorWithWhite(1, 1);
}
UIColorRef UIColor::blackColor() {
    return colorWithWhite(0, 1);
}
UIColorRef UIColor::clearColor() {
    return colorWithWhite(0, 0);
}

UIColorRef UIColor::colorWithAlphaComponent(CGFloat alpha) const {
    return colorWithRed(color_.red, color_.green, color_.blue, alpha);
}

bool UIColor::isEqual(const NSObject& other) const {
    auto color = dynamic_cast<const UIColor*>(&other);
    return color && color->color_ == color_;
}

std::string UIColor::description() const {
    char text[96];
    std::snprintf(text, sizeof text, "UIColor(r: %.4g, g: %.4g, b: %.4g, a: %.4g)", color_.red,
                  color_.green, color_.blue, color_.alpha);
    return text;
}

bool UIColorEqual(const UIColorRef& a, const UIColorRef& b) {
    if (!a || !b) return !a && !b;
    return a->isEqual(*b);
}
