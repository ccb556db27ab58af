#pragma once

#include "platform/foundation/PelmoraExport.h"
#include "platform/graphics/CGGeometry.h"

#include <memory>
#include <vector>

enum class CGPathElementType {
    moveToPoint,
    addLineToPoint,
    addQuadCurveToPoint,
    addCurveToPoint,
    closeSubpath
};

struct PELMORA_EXPORT CGPathElement {
    CGPathElementType type;
    CGPoint points[3];
};

/// An immutable-by-default outline of move, line, curve and close elements. Arcs are stored as
/// cubic Béziers, so every consumer (the renderer, hit tests, bounding boxes) handles only
/// these element kinds. Copies are cheap values.
class PELMORA_EXPORT CGPath {
public:
    CGPath() = default;

    static CGPath rect(CGRect rect);
    static CGPath ellipseInRect(CGRect rect);

    void moveTo(CGPoint p);
    void lineTo(CGPoint p);
    void quadCurveTo(CGPoint control, CGPoint end);
    void curveTo(CGPoint c1, CGPoint c2, CGPoint end);
    /// An arc around `center`; angles in radians, y down as on screen. Starts with a line from
    /// the current point (or a move when the path is empty), as the platform's does.
    void addArc(CGPoint center, CGFloat radius, CGFloat startAngle, CGFloat endAngle,
                bool clockwise);
    void addRect(CGRect rect);
    void addPath(const CGPath& other);
    void closeSubpath();

    bool isEmpty() const { return elements_.empty(); }
    const std::vector<CGPathElement>& elements() const { return elements_; }
    CGPoint currentPoint() const { return current_; }
    /// The smallest rectangle holding every point, control points excluded for lines and
    /// included for curves (the platform's bounding box, not the tight path box).
    CGRect boundingBox() const;
    /// Whether a point lies inside, by the non-zero winding rule (curves flattened).
    bool containsPoint(CGPoint p, bool evenOdd = false) const;
    CGPath transformed(const CGAffineTransform& t) const;

    friend PELMORA_EXPORT bool operator==(const CGPath& a, const CGPath& b);

private:
    std::vector<CGPathElement> elements_;
    CGPoint current_;
    CGPoint subpathStart_;
};

using CGPathRef = std::shared_ptr<const CGPath>;
