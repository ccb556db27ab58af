#include "platform/uikit/drawing/UIBezierPath.h"

#include <algorithm>

NS_DEFINE_CLASS(UIBezierPath, nullptr)

CGPath CGPathCreateRoundedRect(CGRect rect, CGFloat radius, unsigned corners) {
    rect = CGRectStandardize(rect);
    CGFloat r = std::clamp(radius, 0.0, std::min(rect.size.width, rect.size.height) / 2);
    CGPath path;
    if (r <= 0 || corners == 0) {
        path.addRect(rect);
        return path;
    }
    // Quarter circles as single cubics with exact end points, so edges stay exactly on the
    // rectangle (arc maths would leave 1e-16 crumbs on them).
    constexpr CGFloat k = 0.5522847498307936;
    CGFloat minX = CGRectGetMinX(rect), maxX = CGRectGetMaxX(rect);
    CGFloat minY = CGRectGetMinY(rect), maxY = CGRectGetMaxY(rect);
    auto radiusFor = [&](unsigned corner) { return (corners & corner) ? r : 0.0; };
    CGFloat tl = radiusFor(kCALayerMinXMinYCorner), tr = radiusFor(kCALayerMaxXMinYCorner);
    CGFloat bl = radiusFor(kCALayerMinXMaxYCorner), br = radiusFor(kCALayerMaxXMaxYCorner);
    path.moveTo({minX + tl, minY});
    path.lineTo({maxX - tr, minY});
    if (tr > 0)
        path.curveTo({maxX - tr + k * tr, minY}, {maxX, minY + tr - k * tr}, {maxX, minY + tr});
    path.lineTo({maxX, maxY - br});
    if (br > 0)
        path.curveTo({maxX, maxY - br + k * br}, {maxX - br + k * br, maxY}, {maxX - br, maxY});
    path.lineTo({minX + bl, maxY});
    if (bl > 0)
        path.curveTo({minX + bl - k * bl, maxY}, {minX, maxY - bl + k * bl}, {minX, maxY - bl});
    path.lineTo({minX, minY + tl});
    if (tl > 0)
        path.curveTo({minX, minY + tl - k * tl}, {minX + tl - k * tl, minY}, {minX + tl, minY});
    path.closeSubpath();
    return path;
}

std::shared_ptr<UIBezierPath> UIBezierPath::bezierPath() {
    return NSObject::make<UIBezierPath>();
}

std::shared_ptr<UIBezierPath> UIBezierPath::bezierPathWithRect(CGRect rect) {
    auto p = bezierPath();
    p->path_ = CGPath::rect(rect);
    return p;
}

std::shared_ptr<UIBezierPath> UIBezierPath::bezierPathWithOvalInRect(CGRect rect) {
    auto p = bezierPath();
    p->path_ = CGPath::ellipseInRect(rect);
    return p;
}

std::shared_ptr<UIBezierPath> UIBezierPath::bezierPathWithRoundedRect(CGRect rect,
                                                                      CGFloat cornerRadius) {
    auto p = bezierPath();
    p->path_ = CGPathCreateRoundedRect(rect, cornerRadius);
    return p;
}

std::shared_ptr<UIBezierPath> UIBezierPath::bezierPathWithRoundedRect(CGRect rect, unsigned corners,
                                                                      CGSize radii) {
    auto p = bezierPath();
    p->path_ = CGPathCreateRoundedRect(rect, std::max(radii.width, radii.height), corners);
    return p;
}

std::shared_ptr<UIBezierPath> UIBezierPath::bezierPathWithArcCenter(CGPoint center, CGFloat radius,
                                                                    CGFloat startAngle,
                                                                    CGFloat endAngle,
                                                                    bool clockwise) {
    auto p = bezierPath();
    p->path_.addArc(center, radius, startAngle, endAngle, clockwise);
    return p;
}
