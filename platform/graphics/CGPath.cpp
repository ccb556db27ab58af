#include "platform/graphics/CGPath.h"

#include <cmath>
#include <numbers>

namespace {

bool samePoint(CGPoint a, CGPoint b) {
    return a.x == b.x && a.y == b.y;
}

// Evaluates a cubic Bézier at t.
CGPoint cubicAt(CGPoint p0, CGPoint p1, CGPoint p2, CGPoint p3, CGFloat t) {
    CGFloat u = 1 - t;
    CGFloat a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
}

} // namespace

CGPath CGPath::rect(CGRect r) {
    CGPath path;
    path.addRect(r);
    return path;
}

CGPath CGPath::ellipseInRect(CGRect r) {
    r = CGRectStandardize(r);
    // Four cubic quarter arcs with the usual circle constant.
    constexpr CGFloat k = 0.5522847498307936;
    CGFloat cx = CGRectGetMidX(r), cy = CGRectGetMidY(r);
    CGFloat rx = r.size.width / 2, ry = r.size.height / 2;
    CGPath path;
    path.moveTo({cx + rx, cy});
    path.curveTo({cx + rx, cy + k * ry}, {cx + k * rx, cy + ry}, {cx, cy + ry});
    path.curveTo({cx - k * rx, cy + ry}, {cx - rx, cy + k * ry}, {cx - rx, cy});
    path.curveTo({cx - rx, cy - k * ry}, {cx - k * rx, cy - ry}, {cx, cy - ry});
    path.curveTo({cx + k * rx, cy - ry}, {cx + rx, cy - k * ry}, {cx + rx, cy});
    path.closeSubpath();
    return path;
}

void CGPath::moveTo(CGPoint p) {
    elements_.push_back({CGPathElementType::moveToPoint, {p, {}, {}}});
    current_ = subpathStart_ = p;
}

void CGPath::lineTo(CGPoint p) {
    if (elements_.empty()) return moveTo(p);
    elements_.push_back({CGPathElementType::addLineToPoint, {p, {}, {}}});
    current_ = p;
}

void CGPath::quadCurveTo(CGPoint control, CGPoint end) {
    if (elements_.empty()) moveTo(control);
    elements_.push_back({CGPathElementType::addQuadCurveToPoint, {control, end, {}}});
    current_ = end;
}

void CGPath::curveTo(CGPoint c1, CGPoint c2, CGPoint end) {
    if (elements_.empty()) moveTo(c1);
    elements_.push_back({CGPathElementType::addCurveToPoint, {c1, c2, end}});
    current_ = end;
}

void CGPath::addArc(CGPoint center, CGFloat radius, CGFloat startAngle, CGFloat endAngle,
                    bool clockwise) {
    if (!std::isfinite(radius) || !std::isfinite(startAngle) || !std::isfinite(endAngle)) return;
    radius = std::abs(radius);
    CGPoint start{center.x + radius * std::cos(startAngle),
                  center.y + radius * std::sin(startAngle)};
    if (elements_.empty()) {
        moveTo(start);
    } else if (!samePoint(current_, start)) {
        lineTo(start);
    }
    // Clockwise on screen (y down) means increasing angle.
    constexpr CGFloat twoPi = 2 * std::numbers::pi;
    CGFloat sweep = endAngle - startAngle;
    if (clockwise) {
        if (sweep < 0) sweep = std::fmod(sweep, twoPi) + twoPi;
        if (sweep > twoPi) sweep = twoPi;
    } else {
        if (sweep > 0) sweep = std::fmod(sweep, twoPi) - twoPi;
        if (sweep < -twoPi) sweep = -twoPi;
    }
    if (sweep == 0 || radius == 0) return;
    int segments = static_cast<int>(std::ceil(std::abs(sweep) / (std::numbers::pi / 2) - 1e-9));
    segments = std::max(segments, 1);
    CGFloat step = sweep / segments;
    CGFloat k = 4.0 / 3.0 * std::tan(step / 4);
    CGFloat a = startAngle;
    for (int i = 0; i < segments; ++i) {
        CGFloat b = a + step;
        CGPoint p0{center.x + radius * std::cos(a), center.y + radius * std::sin(a)};
        CGPoint p3{center.x + radius * std::cos(b), center.y + radius * std::sin(b)};
        CGPoint c1{p0.x - k * radius * std::sin(a), p0.y + k * radius * std::cos(a)};
        CGPoint c2{p3.x + k * radius * std::sin(b), p3.y - k * radius * std::cos(b)};
        curveTo(c1, c2, p3);
        a = b;
    }
}

void CGPath::addRect(CGRect r) {
    moveTo(r.origin);
    lineTo({r.origin.x + r.size.width, r.origin.y});
    lineTo({r.origin.x + r.size.width, r.origin.y + r.size.height});
    lineTo({r.origin.x, r.origin.y + r.size.height});
    closeSubpath();
}

void CGPath::addPath(const CGPath& other) {
    elements_.insert(elements_.end(), other.elements_.begin(), other.elements_.end());
    if (!other.elements_.empty()) {
        current_ = other.current_;
        subpathStart_ = other.subpathStart_;
    }
}

void CGPath::closeSubpath() {
    if (elements_.empty() || elements_.back().type == CGPathElementType::closeSubpath) return;
    elements_.push_back({CGPathElementType::closeSubpath, {}});
    current_ = subpathStart_;
}

CGRect CGPath::boundingBox() const {
    if (elements_.empty()) return CGRectZero;
    CGFloat minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    auto add = [&](CGPoint p) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    };
    for (const auto& e : elements_) {
        switch (e.type) {
        case CGPathElementType::moveToPoint:
        case CGPathElementType::addLineToPoint:
            add(e.points[0]);
            break;
        case CGPathElementType::addQuadCurveToPoint:
            add(e.points[0]);
            add(e.points[1]);
            break;
        case CGPathElementType::addCurveToPoint:
            add(e.points[0]);
            add(e.points[1]);
            add(e.points[2]);
            break;
        case CGPathElementType::closeSubpath:
            break;
        }
    }
    return {{minX, minY}, {maxX - minX, maxY - minY}};
}

bool CGPath::containsPoint(CGPoint p, bool evenOdd) const {
    // Flatten into polygons, then count crossings of a ray to the right.
    int winding = 0;
    CGPoint current, start;
    auto edge = [&](CGPoint a, CGPoint b) {
        if ((a.y <= p.y) == (b.y <= p.y)) return;
        CGFloat x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
        if (x > p.x) winding += b.y > a.y ? 1 : -1;
    };
    for (const auto& e : elements_) {
        switch (e.type) {
        case CGPathElementType::moveToPoint:
            edge(current, start);
            current = start = e.points[0];
            break;
        case CGPathElementType::addLineToPoint:
            edge(current, e.points[0]);
            current = e.points[0];
            break;
        case CGPathElementType::addQuadCurveToPoint: {
            CGPoint c1{current.x + 2.0 / 3 * (e.points[0].x - current.x),
                       current.y + 2.0 / 3 * (e.points[0].y - current.y)};
            CGPoint c2{e.points[1].x + 2.0 / 3 * (e.points[0].x - e.points[1].x),
                       e.points[1].y + 2.0 / 3 * (e.points[0].y - e.points[1].y)};
            CGPoint prev = current;
            for (int i = 1; i <= 16; ++i) {
                CGPoint q = cubicAt(current, c1, c2, e.points[1], i / 16.0);
                edge(prev, q);
                prev = q;
            }
            current = e.points[1];
            break;
        }
        case CGPathElementType::addCurveToPoint: {
            CGPoint prev = current;
            for (int i = 1; i <= 16; ++i) {
                CGPoint q = cubicAt(current, e.points[0], e.points[1], e.points[2], i / 16.0);
                edge(prev, q);
                prev = q;
            }
            current = e.points[2];
            break;
        }
        case CGPathElementType::closeSubpath:
            edge(current, start);
            current = start;
            break;
        }
    }
    edge(current, start);
    return evenOdd ? (winding % 2 != 0) : winding != 0;
}

CGPath CGPath::transformed(const CGAffineTransform& t) const {
    CGPath out = *this;
    for (auto& e : out.elements_)
        for (auto& p : e.points)
            p = CGPointApplyAffineTransform(p, t);
    out.current_ = CGPointApplyAffineTransform(current_, t);
    out.subpathStart_ = CGPointApplyAffineTransform(subpathStart_, t);
    return out;
}

bool operator==(const CGPath& a, const CGPath& b) {
    if (a.elements_.size() != b.elements_.size()) return false;
    for (std::size_t i = 0; i < a.elements_.size(); ++i) {
        const auto& x = a.elements_[i];
        const auto& y = b.elements_[i];
        if (x.type != y.type) return false;
        for (int k = 0; k < 3; ++k)
            if (!samePoint(x.points[k], y.points[k])) return false;
    }
    return true;
}
