#include "platform/render/CairoPath.h"

#include "platform/quartz/CALayer.h"
#include "platform/render/PathTrim.h"

#include <cmath>

namespace pelmora::detail {
namespace {

// The cubic control-point distance of a quarter circle.
constexpr double kCircleControl = 0.5522847498307936;

} // namespace

void addRoundedRect(cairo_t* cr, CGRect rect, double radius, unsigned corners, const Box& clip) {
    rect = CGRectStandardize(rect);
    if (CGRectIsEmpty(rect)) return;
    // A radius past half a side is cut to half of that side alone, as the platform's rounded
    // rectangles do: each corner is then a quarter of an oval, and a radius past both halves
    // makes the whole shape an oval that fits the rectangle (not a capsule of the shorter side).
    const double r = std::isfinite(radius) ? std::max(radius, 0.0) : 0.0;
    double rx = std::min(r, rect.size.width / 2), ry = std::min(r, rect.size.height / 2);
    double minX = CGRectGetMinX(rect), maxX = CGRectGetMaxX(rect);
    double minY = CGRectGetMinY(rect), maxY = CGRectGetMaxY(rect);
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    Box dev = deviceBox(rect, m);
    if (std::fabs(dev.x0) > kHugeCoordinate || std::fabs(dev.y0) > kHugeCoordinate ||
        std::fabs(dev.x1) > kHugeCoordinate || std::fabs(dev.y1) > kHugeCoordinate) {
        CGRect seen = userRect(clip.expanded(64), m);
        double nx0 = std::max(minX, CGRectGetMinX(seen)), nx1 = std::min(maxX, CGRectGetMaxX(seen));
        double ny0 = std::max(minY, CGRectGetMinY(seen)), ny1 = std::min(maxY, CGRectGetMaxY(seen));
        if (!(nx1 > nx0 && ny1 > ny0)) return;
        if (nx0 > minX) corners &= ~unsigned(kCALayerMinXMinYCorner | kCALayerMinXMaxYCorner);
        if (nx1 < maxX) corners &= ~unsigned(kCALayerMaxXMinYCorner | kCALayerMaxXMaxYCorner);
        if (ny0 > minY) corners &= ~unsigned(kCALayerMinXMinYCorner | kCALayerMaxXMinYCorner);
        if (ny1 < maxY) corners &= ~unsigned(kCALayerMinXMaxYCorner | kCALayerMaxXMaxYCorner);
        minX = nx0, maxX = nx1, minY = ny0, maxY = ny1;
        rx = std::min(rx, (maxX - minX) / 2);
        ry = std::min(ry, (maxY - minY) / 2);
    }
    // A corner is rounded only when both of its radii are: an oval of no height is a corner.
    const bool round = rx > 0 && ry > 0;
    auto across = [&](unsigned corner) { return round && (corners & corner) ? rx : 0.0; };
    auto down = [&](unsigned corner) { return round && (corners & corner) ? ry : 0.0; };
    const double tlx = across(kCALayerMinXMinYCorner), tly = down(kCALayerMinXMinYCorner);
    const double trx = across(kCALayerMaxXMinYCorner), try_ = down(kCALayerMaxXMinYCorner);
    const double blx = across(kCALayerMinXMaxYCorner), bly = down(kCALayerMinXMaxYCorner);
    const double brx = across(kCALayerMaxXMaxYCorner), bry = down(kCALayerMaxXMaxYCorner);
    constexpr double k = 1 - kCircleControl; // from the corner's ends towards the corner point
    cairo_move_to(cr, minX + tlx, minY);
    cairo_line_to(cr, maxX - trx, minY);
    if (trx > 0) cairo_curve_to(cr, maxX - k * trx, minY, maxX, minY + k * try_, maxX, minY + try_);
    cairo_line_to(cr, maxX, maxY - bry);
    if (brx > 0) cairo_curve_to(cr, maxX, maxY - k * bry, maxX - k * brx, maxY, maxX - brx, maxY);
    cairo_line_to(cr, minX + blx, maxY);
    if (blx > 0) cairo_curve_to(cr, minX + k * blx, maxY, minX, maxY - k * bly, minX, maxY - bly);
    cairo_line_to(cr, minX, minY + tly);
    if (tlx > 0) cairo_curve_to(cr, minX, minY + k * tly, minX + k * tlx, minY, minX + tlx, minY);
    cairo_close_path(cr);
}

void addPath(cairo_t* cr, const CGPath& path) {
    CGPoint current;
    for (const auto& e : path.elements()) {
        switch (e.type) {
        case CGPathElementType::moveToPoint:
            cairo_move_to(cr, e.points[0].x, e.points[0].y);
            current = e.points[0];
            break;
        case CGPathElementType::addLineToPoint:
            cairo_line_to(cr, e.points[0].x, e.points[0].y);
            current = e.points[0];
            break;
        case CGPathElementType::addQuadCurveToPoint: {
            CGPoint c = e.points[0], end = e.points[1];
            cairo_curve_to(cr, current.x + 2.0 / 3 * (c.x - current.x),
                           current.y + 2.0 / 3 * (c.y - current.y), end.x + 2.0 / 3 * (c.x - end.x),
                           end.y + 2.0 / 3 * (c.y - end.y), end.x, end.y);
            current = end;
            break;
        }
        case CGPathElementType::addCurveToPoint:
            cairo_curve_to(cr, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y,
                           e.points[2].x, e.points[2].y);
            current = e.points[2];
            break;
        case CGPathElementType::closeSubpath: {
            cairo_close_path(cr);
            double x = 0, y = 0;
            if (cairo_has_current_point(cr)) cairo_get_current_point(cr, &x, &y);
            current = {x, y};
            break;
        }
        }
    }
}

bool drawablePath(const CGPath& path, const cairo_matrix_t& m) {
    if (path.isEmpty() || !pathIsFinite(path)) return false;
    Box dev = deviceBox(path.boundingBox(), m);
    return std::fabs(dev.x0) < kHugeCoordinate && std::fabs(dev.y0) < kHugeCoordinate &&
           std::fabs(dev.x1) < kHugeCoordinate && std::fabs(dev.y1) < kHugeCoordinate;
}

} // namespace pelmora::detail
