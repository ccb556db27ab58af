#pragma once

#include "platform/foundation/NSObject.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/graphics/CGPath.h"
#include "platform/quartz/CALayer.h"

/// A path with drawing attributes, made by the platform's named constructors. `CGPath()` gives
/// the plain outline that layers take.
class PELMORA_EXPORT UIBezierPath : public NSObject {
    NS_OBJECT(UIBezierPath, NSObject)
public:
    static std::shared_ptr<UIBezierPath> bezierPath();
    static std::shared_ptr<UIBezierPath> bezierPathWithRect(CGRect rect);
    static std::shared_ptr<UIBezierPath> bezierPathWithOvalInRect(CGRect rect);
    static std::shared_ptr<UIBezierPath> bezierPathWithRoundedRect(CGRect rect,
                                                                   CGFloat cornerRadius);
    /// Rounds only `corners` (a CACornerMask set) with radii `radii`.
    static std::shared_ptr<UIBezierPath> bezierPathWithRoundedRect(CGRect rect, unsigned corners,
                                                                   CGSize radii);
    static std::shared_ptr<UIBezierPath> bezierPathWithArcCenter(CGPoint center, CGFloat radius,
                                                                 CGFloat startAngle,
                                                                 CGFloat endAngle, bool clockwise);

    void moveToPoint(CGPoint p) { path_.moveTo(p); }
    void addLineToPoint(CGPoint p) { path_.lineTo(p); }
    void addCurveToPoint(CGPoint end, CGPoint c1, CGPoint c2) { path_.curveTo(c1, c2, end); }
    void addQuadCurveToPoint(CGPoint end, CGPoint control) { path_.quadCurveTo(control, end); }
    void addArcWithCenter(CGPoint center, CGFloat radius, CGFloat start, CGFloat end,
                          bool clockwise) {
        path_.addArc(center, radius, start, end, clockwise);
    }
    void closePath() { path_.closeSubpath(); }
    void appendPath(const UIBezierPath& other) { path_.addPath(other.path_); }

    const ::CGPath& CGPath() const { return path_; }
    CGRect bounds() const { return path_.boundingBox(); }
    bool containsPoint(CGPoint p) const { return path_.containsPoint(p); }
    bool isEmpty() const { return path_.isEmpty(); }

    CGFloat lineWidth = 1;

private:
    ::CGPath path_;
};

/// The outline of a rectangle with the given corners rounded (the shape the renderer and
/// hit tests use for rounded layers).
PELMORA_EXPORT CGPath CGPathCreateRoundedRect(CGRect rect, CGFloat radius,
                                              unsigned corners = kCALayerAllCorners);
