#include "platform/render/CARenderer.h"

#include "platform/quartz/CAShapeLayer.h"
#include "platform/render/PathTrim.h"
#include "platform/render/ShadowBlur.h"
#include "platform/uikit/UIView.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>

NS_DEFINE_CLASS(CARenderer, nullptr)

namespace pelmora::detail {
namespace {

// The platform's shadow radius is taken as the standard deviation of the Gaussian blur. Design
// tools describe a shadow by a blur that, as in CSS, is twice the standard deviation, and the
// design's shadow routine sets the layer's radius to half that blur: with this constant the
// shadow drawn here is the shadow the designer drew.
constexpr double kShadowSigmaPerRadius = 1.0;
// Deeper trees (or a cycle of masks masking each other) are cut off here.
constexpr int kMaximumDepth = 256;
// Beyond this many device pixels from the origin, geometry is cut to the visible area: Cairo's
// fixed-point coordinates would overflow.
constexpr double kHugeCoordinate = 1 << 22;
// The cubic control-point distance of a quarter circle.
constexpr double kCircleControl = 0.5522847498307936;

struct Box {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return !(x1 > x0 && y1 > y0); }
    Box intersect(const Box& o) const {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
    Box expanded(double m) const { return {x0 - m, y0 - m, x1 + m, y1 + m}; }
    Box roundedOut() const {
        return {std::floor(x0), std::floor(y0), std::ceil(x1), std::ceil(y1)};
    }
    double width() const { return x1 - x0; }
    double height() const { return y1 - y0; }
};

cairo_matrix_t toCairo(const CGAffineTransform& t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    return m;
}

bool usable(const cairo_matrix_t& m) {
    double v[6] = {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
    for (double x : v)
        if (!std::isfinite(x) || std::fabs(x) > 1e15) return false;
    double det = m.xx * m.yy - m.xy * m.yx;
    // Cairo refuses (and stays refusing) a matrix it cannot invert; such a layer is a line or
    // a point, which shows nothing.
    return std::isfinite(det) && std::fabs(det) > 1e-12;
}

Box deviceBox(CGRect r, const cairo_matrix_t& m) {
    r = CGRectStandardize(r);
    double xs[4] = {r.origin.x, r.origin.x + r.size.width, r.origin.x, r.origin.x + r.size.width};
    double ys[4] = {r.origin.y, r.origin.y, r.origin.y + r.size.height, r.origin.y + r.size.height};
    Box b{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (int i = 0; i < 4; ++i) {
        double x = xs[i], y = ys[i];
        cairo_matrix_transform_point(&m, &x, &y);
        b.x0 = std::min(b.x0, x);
        b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x);
        b.y1 = std::max(b.y1, y);
    }
    return b;
}

// The user-space bounding box of a device box.
CGRect userRect(const Box& box, const cairo_matrix_t& m) {
    cairo_matrix_t inverse = m;
    if (cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS) return CGRectZero;
    Box b = deviceBox({{box.x0, box.y0}, {box.width(), box.height()}}, inverse);
    return {{b.x0, b.y0}, {b.width(), b.height()}};
}

double unit(double v) {
    return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0;
}

CGColor clean(CGColor c) {
    return {unit(c.red), unit(c.green), unit(c.blue), unit(c.alpha)};
}

void setColor(cairo_t* cr, CGColor c, double alpha) {
    c = clean(c);
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha * alpha);
}

bool visible(const std::optional<CGColor>& c) {
    return c && unit(c->alpha) > 0;
}

void configure(cairo_t* cr) {
    // Fixed here rather than taken from the environment, so output is the same everywhere.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
    cairo_set_tolerance(cr, 0.1);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

// A rectangle with some corners rounded, as one closed subpath. `clip` is the visible device
// area: a rectangle too large for Cairo's coordinates is first cut to it (a corner lying out
// there is drawn square, which nobody sees).
void addRoundedRect(cairo_t* cr, CGRect rect, double radius, unsigned corners, const Box& clip) {
    rect = CGRectStandardize(rect);
    if (CGRectIsEmpty(rect)) return;
    double r = std::clamp(radius, 0.0, std::min(rect.size.width, rect.size.height) / 2);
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
        r = std::min(r, std::min(maxX - minX, maxY - minY) / 2);
    }
    auto radiusFor = [&](unsigned corner) { return (corners & corner) ? r : 0.0; };
    double tl = radiusFor(kCALayerMinXMinYCorner), tr = radiusFor(kCALayerMaxXMinYCorner);
    double bl = radiusFor(kCALayerMinXMaxYCorner), br = radiusFor(kCALayerMaxXMaxYCorner);
    constexpr double k = kCircleControl;
    cairo_move_to(cr, minX + tl, minY);
    cairo_line_to(cr, maxX - tr, minY);
    if (tr > 0)
        cairo_curve_to(cr, maxX - tr + k * tr, minY, maxX, minY + tr - k * tr, maxX, minY + tr);
    cairo_line_to(cr, maxX, maxY - br);
    if (br > 0)
        cairo_curve_to(cr, maxX, maxY - br + k * br, maxX - br + k * br, maxY, maxX - br, maxY);
    cairo_line_to(cr, minX + bl, maxY);
    if (bl > 0)
        cairo_curve_to(cr, minX + bl - k * bl, maxY, minX, maxY - bl + k * bl, minX, maxY - bl);
    cairo_line_to(cr, minX, minY + tl);
    if (tl > 0)
        cairo_curve_to(cr, minX, minY + tl - k * tl, minX + tl - k * tl, minY, minX + tl, minY);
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

// Whether a path can be handed to Cairo: finite, and not so far out that its fixed-point
// coordinates would overflow.
bool drawablePath(const CGPath& path, const cairo_matrix_t& m) {
    if (path.isEmpty() || !pathIsFinite(path)) return false;
    Box dev = deviceBox(path.boundingBox(), m);
    return std::fabs(dev.x0) < kHugeCoordinate && std::fabs(dev.y0) < kHugeCoordinate &&
           std::fabs(dev.x1) < kHugeCoordinate && std::fabs(dev.y1) < kHugeCoordinate;
}

bool imageUsable(const CGImageRef& image) {
    if (!image) return false;
    const CGImage& i = *image;
    return i.width > 0 && i.height > 0 && i.width <= 32767 && i.height <= 32767 &&
           i.stride >= i.width * 4 && i.stride % 4 == 0 &&
           i.pixels.size() >=
               static_cast<std::size_t>(i.stride) * static_cast<std::size_t>(i.height);
}

// Where image contents of `natural` size (points) land in `bounds` under a gravity. Gravity
// names are taken literally in this y-down space: top is the top edge on screen.
CGRect contentsRect(CGRect bounds, CGSize natural, CALayerContentsGravity gravity) {
    using G = CALayerContentsGravity;
    double bx = bounds.origin.x, by = bounds.origin.y;
    double bw = bounds.size.width, bh = bounds.size.height;
    double nw = natural.width, nh = natural.height;
    switch (gravity) {
    case G::resize:
        return bounds;
    case G::resizeAspect:
    case G::resizeAspectFill: {
        if (nw <= 0 || nh <= 0) return CGRectZero;
        double s =
            gravity == G::resizeAspect ? std::min(bw / nw, bh / nh) : std::max(bw / nw, bh / nh);
        double w = nw * s, h = nh * s;
        return {{bx + (bw - w) / 2, by + (bh - h) / 2}, {w, h}};
    }
    default:
        break;
    }
    double x = bx + (bw - nw) / 2, y = by + (bh - nh) / 2;
    if (gravity == G::left || gravity == G::topLeft || gravity == G::bottomLeft) x = bx;
    if (gravity == G::right || gravity == G::topRight || gravity == G::bottomRight)
        x = bx + bw - nw;
    if (gravity == G::top || gravity == G::topLeft || gravity == G::topRight) y = by;
    if (gravity == G::bottom || gravity == G::bottomLeft || gravity == G::bottomRight)
        y = by + bh - nh;
    return {{x, y}, {nw, nh}};
}

// One visible layer of the frame being drawn, with what the drawing needs worked out once.
struct Node {
    const CALayer* model = nullptr;
    CALayerRef presentation; // keeps the animated copy alive for the frame
    const CALayer* look = nullptr;
    const CAShapeLayer* shape = nullptr;
    CGAffineTransform toParent;
    CGRect extent;                      // everything the subtree may paint, own coordinates
    CGRect contentExtent;               // the same without the layer's own shadow
    std::uint64_t signature = 0;        // the subtree's look, placement included
    std::uint64_t contentSignature = 0; // the same without the layer's placement and opacity
    std::vector<Node> children;
    std::unique_ptr<Node> mask;

    bool background = false, border = false, contents = false, custom = false;
    bool fill = false, stroke = false, shadow = false;
};

void mix(std::uint64_t& h, const void* data, std::size_t n) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) {
        h ^= bytes[i];
        h *= 1099511628211ull;
    }
}
template <class T> void mix(std::uint64_t& h, const T& value) {
    mix(h, &value, sizeof value);
}

// Beyond three standard deviations (and a pixel or two of antialiasing) a shadow is gone.
double shadowMarginPoints(const CALayer& l) {
    return 3 * l.shadowRadius() * kShadowSigmaPerRadius + 2;
}

CGRect strokeBox(const CGPath& path, const CAShapeLayer& shape) {
    CGRect box = path.boundingBox();
    double w = shape.lineWidth();
    double pad = shape.lineJoin() == CAShapeLayerLineJoin::miter ? 5 * w : w; // miter limit 10
    return CGRectInset(box, -pad - 1, -pad - 1);
}

bool buildNode(const CALayer& model, int depth, bool root, Node& node) {
    if (depth > kMaximumDepth) return false;
    node.presentation = model.presentationLayer();
    const CALayer& l = node.presentation ? *node.presentation : model;
    if (l.isHidden() || !(l.opacity() > 0)) return false;
    node.model = &model;
    node.look = &l;
    node.shape = dynamic_cast<const CAShapeLayer*>(&l);
    if (!node.shape) node.shape = dynamic_cast<const CAShapeLayer*>(&model);
    CGRect bounds = l.bounds();
    node.toParent = root ? CGAffineTransformMakeTranslation(-bounds.origin.x, -bounds.origin.y)
                         : l.transformToSuperlayer();
    if (!usable(toCairo(node.toParent))) return false;

    node.background = visible(l.backgroundColor()) && !CGRectIsEmpty(bounds);
    node.border = l.borderWidth() > 0 && visible(l.borderColor()) && !CGRectIsEmpty(bounds);
    node.contents = imageUsable(l.contents());
    CALayerDelegate* delegate = model.delegate();
    node.custom = delegate && !CGRectIsEmpty(bounds) && delegate->hasCustomDrawing(model);
    if (node.shape && node.shape->path() && !node.shape->path()->isEmpty()) {
        node.fill = visible(node.shape->fillColor());
        node.stroke = visible(node.shape->strokeColor()) && node.shape->lineWidth() > 0 &&
                      node.shape->strokeStart() < node.shape->strokeEnd();
    }
    node.shadow = l.shadowOpacity() > 0 && visible(l.shadowColor());

    for (const CALayerRef& sublayer : model.sublayers()) {
        Node child;
        if (sublayer && buildNode(*sublayer, depth + 1, false, child))
            node.children.push_back(std::move(child));
    }
    std::stable_sort(node.children.begin(), node.children.end(), [](const Node& a, const Node& b) {
        return a.look->zPosition() < b.look->zPosition();
    });
    if (const CALayerRef& mask = model.mask()) {
        node.mask = std::make_unique<Node>();
        // A mask that shows nothing hides everything.
        if (!buildNode(*mask, depth + 1, false, *node.mask)) return false;
    }

    CGRect content = bounds;
    if (node.contents) {
        double scale = l.contentsScale();
        CGSize natural{l.contents()->width / scale, l.contents()->height / scale};
        CGRect where = contentsRect(bounds, natural, l.contentsGravity());
        content =
            CGRectUnion(content, l.masksToBounds() ? CGRectIntersection(where, bounds) : where);
    }
    if (node.shape && (node.fill || node.stroke) && pathIsFinite(*node.shape->path()))
        content = CGRectUnion(content, strokeBox(*node.shape->path(), *node.shape));
    for (const Node& child : node.children) {
        CGRect r = CGRectApplyAffineTransform(child.extent, child.toParent);
        if (l.masksToBounds()) r = CGRectIntersection(r, bounds);
        content = CGRectUnion(content, r);
    }
    if (node.mask)
        content = CGRectIntersection(
            content, CGRectApplyAffineTransform(node.mask->extent, node.mask->toParent));
    node.contentExtent = content;
    node.extent = content;
    if (node.shadow) {
        const auto& path = l.shadowPath();
        CGRect source = path && !path->isEmpty() && pathIsFinite(*path) ? path->boundingBox()
                        : node.background || node.border                ? bounds
                                                                        : content;
        CGRect shadow = CGRectOffset(source, l.shadowOffset().width, l.shadowOffset().height);
        shadow = CGRectInset(shadow, -shadowMarginPoints(l), -shadowMarginPoints(l));
        if (l.masksToBounds()) shadow = CGRectIntersection(shadow, bounds);
        if (node.mask)
            shadow = CGRectIntersection(
                shadow, CGRectApplyAffineTransform(node.mask->extent, node.mask->toParent));
        node.extent = CGRectUnion(node.extent, shadow);
    }

    // What a content-shaped shadow depends on, so a cached mask is reused only while the
    // subtree looks the same. Where the layer itself sits does not count (the mask moves with
    // it), nor its opacity (applied after the shadow); both count for its superlayer's.
    std::uint64_t h = 1469598103934665603ull;
    mix(h, node.model);
    mix(h, l.displayGeneration());
    mix(h, bounds);
    mix(h, l.cornerRadius());
    mix(h, l.borderWidth());
    mix(h, l.backgroundColor() ? l.backgroundColor()->alpha : -1.0);
    if (node.shape) {
        mix(h, node.shape->strokeStart());
        mix(h, node.shape->strokeEnd());
        mix(h, node.shape->lineWidth());
    }
    for (const Node& child : node.children)
        mix(h, child.signature);
    if (node.mask) mix(h, node.mask->signature);
    node.contentSignature = h;
    mix(h, node.toParent);
    mix(h, l.opacity());
    node.signature = h;
    return true;
}

struct Context {
    ShadowMaskCache& cache;
    std::uint64_t& blurs;
    std::uint64_t& hits;
};

void drawNode(Context& ctx, cairo_t* cr, const Node& node, const Box& clip);
void drawBody(Context& ctx, cairo_t* cr, const Node& node, double alpha, const Box& clip);

// Builds `part` (whole device pixels) of a rounded rectangle's shadow mask from the blurred
// mask of its shortened copy, whose origin is `copy`: column `cx` of the copy stands for
// columns cx ... cx + cutW of the whole mask, row `cy` for rows cy ... cy + cutH.
cairo_surface_t* stretchMask(cairo_surface_t* blurred, const Box& copy, int cx, int cy, int cutW,
                             int cutH, const Box& part) {
    int pw = static_cast<int>(part.width()), ph = static_cast<int>(part.height());
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_A8, pw, ph);
    if (cairo_surface_status(out) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(out);
        return nullptr;
    }
    cairo_surface_flush(blurred);
    const unsigned char* src = cairo_image_surface_get_data(blurred);
    int srcStride = cairo_image_surface_get_stride(blurred);
    int srcW = cairo_image_surface_get_width(blurred),
        srcH = cairo_image_surface_get_height(blurred);
    unsigned char* dst = cairo_image_surface_get_data(out);
    int dstStride = cairo_image_surface_get_stride(out);
    int x0 = static_cast<int>(part.x0 - copy.x0), y0 = static_cast<int>(part.y0 - copy.y0);
    for (int y = 0; y < ph; ++y) {
        int Y = y0 + y;
        int sy = std::clamp(Y < cy ? Y : Y <= cy + cutH ? cy : Y - cutH, 0, srcH - 1);
        const unsigned char* row = src + static_cast<std::ptrdiff_t>(sy) * srcStride;
        unsigned char* outRow = dst + static_cast<std::ptrdiff_t>(y) * dstStride;
        // Three spans: copied from the left part, the middle column repeated, the right part.
        int a = std::clamp(cx - x0, 0, pw), b = std::clamp(cx + cutW + 1 - x0, 0, pw);
        for (int x = 0; x < a; ++x)
            outRow[x] = row[std::clamp(x0 + x, 0, srcW - 1)];
        if (b > a) std::memset(outRow + a, row[std::clamp(cx, 0, srcW - 1)], b - a);
        for (int x = b; x < pw; ++x)
            outRow[x] = row[std::clamp(x0 + x - cutW, 0, srcW - 1)];
    }
    cairo_surface_mark_dirty(out);
    return out;
}

void drawShadow(Context& ctx, cairo_t* cr, const Node& node, double alpha, const Box& clip) {
    const CALayer& l = *node.look;
    CGColor color = clean(*l.shadowColor());
    double a = color.alpha * unit(l.shadowOpacity()) * alpha;
    if (!(a > 0)) return;
    CGRect bounds = l.bounds();

    enum Kind { path, rounded, ring, content };
    Kind kind;
    CGRect source;
    const auto& shadowPath = l.shadowPath();
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    cairo_matrix_t offset, ms;
    cairo_matrix_init_translate(&offset, l.shadowOffset().width, l.shadowOffset().height);
    cairo_matrix_multiply(&ms, &offset, &m);
    // A shadow moved by up to an eighth of a pixel looks the same; snapping to quarter pixels
    // lets shapes at different fractional positions share a mask.
    ms.x0 = std::floor(ms.x0) + std::round((ms.x0 - std::floor(ms.x0)) * 4) / 4;
    ms.y0 = std::floor(ms.y0) + std::round((ms.y0 - std::floor(ms.y0)) * 4) / 4;
    if (shadowPath && !shadowPath->isEmpty()) {
        if (!drawablePath(*shadowPath, ms)) return;
        kind = path;
        source = shadowPath->boundingBox();
    } else if (node.background) {
        kind = rounded;
        source = bounds;
        a *= unit(l.backgroundColor()->alpha);
    } else if (node.border) {
        kind = ring;
        source = bounds;
        a *= unit(l.borderColor()->alpha);
    } else if (node.contents || node.custom || node.fill || node.stroke || !node.children.empty()) {
        kind = content;
        source = node.contentExtent;
    } else {
        return;
    }

    double scale = std::sqrt(std::fabs(m.xx * m.yy - m.xy * m.yx));
    double sigma = std::min(l.shadowRadius() * kShadowSigmaPerRadius * scale, kMaximumBlurSigma);
    // How far the blur spreads: the three boxes' half widths, plus a pixel of antialiasing.
    auto boxes = boxBlurWidths(sigma);
    double margin = boxes[0] / 2 + boxes[1] / 2 + boxes[2] / 2 + 2;
    double radius =
        std::clamp(l.cornerRadius(), 0.0, std::min(bounds.size.width, bounds.size.height) / 2);

    // A rounded rectangle's shadow is the same all along each straight edge. When the layer is
    // not rotated, a shortened copy of the shape is blurred and its middle row and column are
    // repeated over the rest: the blur costs the same for any size.
    int cutW = 0, cutH = 0;
    CGRect shape = source;
    if ((kind == rounded || kind == ring) && ms.xy == 0 && ms.yx == 0 && ms.xx > 0 && ms.yy > 0) {
        double needW = std::ceil(2 * (radius * ms.xx + margin)) + 3;
        double needH = std::ceil(2 * (radius * ms.yy + margin)) + 3;
        double fullW = bounds.size.width * ms.xx, fullH = bounds.size.height * ms.yy;
        if (fullW - needW >= 4) cutW = static_cast<int>(std::min(fullW - needW, 1e9));
        if (fullH - needH >= 4) cutH = static_cast<int>(std::min(fullH - needH, 1e9));
        shape.size.width -= cutW / ms.xx;
        shape.size.height -= cutH / ms.yy;
    }
    bool stretched = cutW > 0 || cutH > 0;
    Box limit = clip;
    if (l.masksToBounds()) limit = limit.intersect(deviceBox(bounds, m));
    Box visibleMargin = limit.expanded(margin).roundedOut();
    // The blurred copy stands for the whole shadow, so it is not cut to the visible part; the
    // part drawn is.
    Box blurred = deviceBox(shape, ms).expanded(margin).roundedOut();
    if (!stretched) blurred = blurred.intersect(visibleMargin);
    Box whole = blurred;
    whole.x1 += cutW;
    whole.y1 += cutH;
    Box part = whole.intersect(visibleMargin);
    if (blurred.empty() || part.empty() || blurred.width() > 32767 || blurred.height() > 32767)
        return;

    // Masks are kept per shape, not per layer: equal cards share one. Only the fraction of the
    // device translation matters (it shifts the antialiased edges); the whole part moves the
    // mask.
    double fx = std::floor(ms.x0), fy = std::floor(ms.y0);
    ShadowMaskCache::Key key;
    key.values = {double(static_cast<int>(kind)),
                  ms.xx,
                  ms.yx,
                  ms.xy,
                  ms.yy,
                  ms.x0 - fx,
                  ms.y0 - fy,
                  blurred.x0 - fx,
                  blurred.y0 - fy,
                  blurred.width(),
                  blurred.height(),
                  sigma};
    switch (kind) {
    case path:
        for (const auto& e : shadowPath->elements()) {
            key.values.push_back(double(static_cast<int>(e.type)));
            for (const CGPoint& p : e.points) {
                key.values.push_back(p.x);
                key.values.push_back(p.y);
            }
        }
        break;
    case ring:
        key.values.push_back(l.borderWidth());
        [[fallthrough]];
    case rounded:
        key.values.insert(key.values.end(),
                          {shape.origin.x, shape.origin.y, shape.size.width, shape.size.height,
                           l.cornerRadius(), double(l.maskedCorners())});
        break;
    case content:
        key.values.push_back(double(node.contentSignature >> 32));
        key.values.push_back(double(node.contentSignature & 0xFFFFFFFFu));
        key.owner = node.model->weak_from_this();
        key.ownerAddress = node.model;
        break;
    }
    ShadowMaskCache::Key partKey;
    if (stretched) {
        partKey.values = key.values;
        partKey.values.insert(partKey.values.end(), {-1.0, double(cutW), double(cutH), part.x0 - fx,
                                                     part.y0 - fy, part.width(), part.height()});
    }

    cairo_surface_t* mask = ctx.cache.find(stretched ? partKey : key);
    if (mask) {
        ++ctx.hits;
    } else {
        cairo_surface_t* blur = ctx.cache.find(key);
        if (blur) {
            ++ctx.hits;
        } else {
            int w = static_cast<int>(blurred.width()), h = static_cast<int>(blurred.height());
            blur = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
            if (cairo_surface_status(blur) != CAIRO_STATUS_SUCCESS) {
                cairo_surface_destroy(blur);
                return;
            }
            cairo_t* mc = cairo_create(blur);
            configure(mc);
            cairo_matrix_t mm = ms;
            mm.x0 -= blurred.x0;
            mm.y0 -= blurred.y0;
            cairo_set_matrix(mc, &mm);
            Box local{0, 0, double(w), double(h)};
            cairo_set_source_rgba(mc, 0, 0, 0, 1);
            switch (kind) {
            case path:
                addPath(mc, *shadowPath);
                cairo_fill(mc);
                break;
            case rounded:
                addRoundedRect(mc, shape, l.cornerRadius(), l.maskedCorners(), local);
                cairo_fill(mc);
                break;
            case ring: {
                double bw = l.borderWidth();
                cairo_set_fill_rule(mc, CAIRO_FILL_RULE_EVEN_ODD);
                addRoundedRect(mc, shape, l.cornerRadius(), l.maskedCorners(), local);
                addRoundedRect(mc, CGRectInset(shape, bw, bw), std::max(0.0, l.cornerRadius() - bw),
                               l.maskedCorners(), local);
                cairo_fill(mc);
                break;
            }
            case content:
                drawBody(ctx, mc, node, 1, local);
                break;
            }
            cairo_destroy(mc);
            cairo_surface_flush(blur);
            blurAlpha(cairo_image_surface_get_data(blur), w, h,
                      cairo_image_surface_get_stride(blur), sigma);
            cairo_surface_mark_dirty(blur);
            blur = ctx.cache.insert(key, blur);
            ++ctx.blurs;
        }
        if (stretched) {
            double midX = ms.xx * (shape.origin.x + shape.size.width / 2) + ms.x0;
            double midY = ms.yy * (shape.origin.y + shape.size.height / 2) + ms.y0;
            int cx = static_cast<int>(std::floor(midX - blurred.x0));
            int cy = static_cast<int>(std::floor(midY - blurred.y0));
            mask = stretchMask(blur, blurred, cx, cy, cutW, cutH, part);
            if (!mask) return;
            mask = ctx.cache.insert(std::move(partKey), mask);
        } else {
            mask = blur;
        }
    }

    cairo_save(cr);
    if (l.masksToBounds()) {
        // Clipping to the bounds takes the shadow with it, as on the platform.
        addRoundedRect(cr, bounds, l.cornerRadius(), l.maskedCorners(), clip);
        cairo_clip(cr);
    }
    cairo_identity_matrix(cr);
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, a);
    // Under an opaque background most of a large shadow is hidden: draw only the band
    // around the hidden middle.
    Box hidden = deviceBox(bounds, m).expanded(-radius * std::max(m.xx, m.yy) - 1);
    hidden = Box{std::ceil(hidden.x0), std::ceil(hidden.y0), std::floor(hidden.x1),
                 std::floor(hidden.y1)}
                 .intersect(part);
    bool opaque = kind == rounded && alpha >= 1 && unit(l.backgroundColor()->alpha) >= 1 &&
                  m.xy == 0 && m.yx == 0;
    double hiddenArea = hidden.empty() ? 0 : hidden.width() * hidden.height();
    if (opaque && hiddenArea >= 16384 && hiddenArea >= part.width() * part.height() / 4) {
        Box bands[4] = {{part.x0, part.y0, part.x1, hidden.y0},
                        {part.x0, hidden.y1, part.x1, part.y1},
                        {part.x0, hidden.y0, hidden.x0, hidden.y1},
                        {hidden.x1, hidden.y0, part.x1, hidden.y1}};
        for (const Box& band : bands) {
            if (band.empty()) continue;
            cairo_save(cr);
            cairo_rectangle(cr, band.x0, band.y0, band.width(), band.height());
            cairo_clip(cr);
            cairo_mask_surface(cr, mask, part.x0, part.y0);
            cairo_restore(cr);
        }
    } else {
        cairo_mask_surface(cr, mask, part.x0, part.y0);
    }
    cairo_restore(cr);
}

void drawContents(cairo_t* cr, const CALayer& l, double alpha, const Box& clip) {
    const CGImage& image = *l.contents();
    double scale = l.contentsScale();
    CGSize natural{image.width / scale, image.height / scale};
    CGRect where = contentsRect(l.bounds(), natural, l.contentsGravity());
    if (CGRectIsEmpty(where) || !std::isfinite(where.size.width) ||
        !std::isfinite(where.size.height))
        return;
    // Cairo only reads a source surface; the image's pixels stay untouched.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        const_cast<unsigned char*>(image.pixels.data()), CAIRO_FORMAT_ARGB32, image.width,
        image.height, image.stride);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    cairo_matrix_t pm;
    cairo_matrix_init_scale(&pm, image.width / where.size.width, image.height / where.size.height);
    cairo_matrix_translate(&pm, -where.origin.x, -where.origin.y);
    cairo_pattern_set_matrix(pattern, &pm);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    cairo_save(cr);
    addRoundedRect(cr, where, 0, 0, clip);
    cairo_clip(cr);
    if (auto tint = l.contentsTint()) {
        // A template image: only its alpha counts, filled with the tint.
        setColor(cr, *tint, alpha);
        cairo_mask(cr, pattern);
    } else {
        cairo_set_source(cr, pattern);
        cairo_paint_with_alpha(cr, alpha);
    }
    cairo_restore(cr);
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(surface);
}

void drawShape(cairo_t* cr, const Node& node, double alpha) {
    const CAShapeLayer& shape = *node.shape;
    const CGPath& path = *shape.path();
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (!drawablePath(path, m)) return;
    if (node.fill) {
        cairo_new_path(cr);
        addPath(cr, path);
        cairo_set_fill_rule(cr, shape.fillRule() == CAShapeLayerFillRule::evenOdd
                                    ? CAIRO_FILL_RULE_EVEN_ODD
                                    : CAIRO_FILL_RULE_WINDING);
        setColor(cr, *shape.fillColor(), alpha);
        cairo_fill(cr);
    }
    if (node.stroke) {
        double start = shape.strokeStart(), end = shape.strokeEnd();
        CGPath trimmed;
        const CGPath* stroked = &path;
        if (start > 0 || end < 1) {
            trimmed = trimmedPath(path, start, end);
            stroked = &trimmed;
        }
        if (stroked->isEmpty()) return;
        cairo_new_path(cr);
        addPath(cr, *stroked);
        cairo_set_line_width(cr, shape.lineWidth());
        switch (shape.lineCap()) {
        case CAShapeLayerLineCap::butt:
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
            break;
        case CAShapeLayerLineCap::round:
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            break;
        case CAShapeLayerLineCap::square:
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
            break;
        }
        switch (shape.lineJoin()) {
        case CAShapeLayerLineJoin::miter:
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
            break;
        case CAShapeLayerLineJoin::round:
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            break;
        case CAShapeLayerLineJoin::bevel:
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL);
            break;
        }
        cairo_set_miter_limit(cr, 10);
        // A pattern Cairo would refuse (a negative or non-finite length, or nothing but
        // zeros) strokes solid.
        const auto& dashes = shape.lineDashPattern();
        double sum = 0;
        bool valid = !dashes.empty();
        for (double d : dashes) {
            if (!std::isfinite(d) || d < 0) valid = false;
            sum += valid ? d : 0;
        }
        if (valid && sum > 0 && std::isfinite(sum)) {
            cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), 0);
        } else {
            cairo_set_dash(cr, nullptr, 0, 0);
        }
        setColor(cr, *shape.strokeColor(), alpha);
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
    }
}

void drawBody(Context& ctx, cairo_t* cr, const Node& node, double alpha, const Box& clip) {
    const CALayer& l = *node.look;
    CGRect bounds = l.bounds();
    double radius = l.cornerRadius();
    unsigned corners = l.maskedCorners();
    if (node.background) {
        cairo_new_path(cr);
        addRoundedRect(cr, bounds, radius, corners, clip);
        setColor(cr, *l.backgroundColor(), alpha);
        cairo_fill(cr);
    }
    Box inner = clip;
    bool clips = l.masksToBounds();
    if (clips) {
        cairo_save(cr);
        cairo_new_path(cr);
        addRoundedRect(cr, bounds, radius, corners, clip);
        cairo_clip(cr);
        cairo_matrix_t m;
        cairo_get_matrix(cr, &m);
        inner = inner.intersect(deviceBox(bounds, m));
    }
    if (!inner.empty()) {
        if (node.contents) drawContents(cr, l, alpha, inner);
        if (node.custom) {
            // The layer's own drawing lands in its bounds, as in a backing store of that size.
            cairo_save(cr);
            cairo_new_path(cr);
            addRoundedRect(cr, bounds, 0, 0, inner);
            cairo_clip(cr);
            cairo_set_source_rgba(cr, 0, 0, 0, 1);
            cairo_set_line_width(cr, 1);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
            node.model->delegate()->drawLayerInContext(const_cast<CALayer&>(*node.model), cr);
            cairo_restore(cr);
        }
        if (node.fill || node.stroke) drawShape(cr, node, alpha);
        for (const Node& child : node.children)
            drawNode(ctx, cr, child, inner);
    }
    if (clips) cairo_restore(cr);
    if (node.border) {
        double bw = l.borderWidth();
        cairo_new_path(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        addRoundedRect(cr, bounds, radius, corners, clip);
        addRoundedRect(cr, CGRectInset(bounds, bw, bw), std::max(0.0, radius - bw), corners, clip);
        setColor(cr, *l.borderColor(), alpha);
        cairo_fill(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    }
}

void drawNode(Context& ctx, cairo_t* cr, const Node& node, const Box& clip) {
    cairo_matrix_t parent, m, own = toCairo(node.toParent);
    cairo_get_matrix(cr, &parent);
    cairo_matrix_multiply(&m, &own, &parent);
    if (!usable(m)) return;
    Box seen = deviceBox(node.extent, m).intersect(clip);
    if (seen.empty()) return;

    const CALayer& l = *node.look;
    double opacity = unit(l.opacity());
    // Painting each part with the layer's opacity is right only when the parts do not
    // overlap; otherwise the layer is drawn as one group and faded as a whole.
    int parts = node.background + node.border + node.contents + 2 * node.custom + node.fill +
                node.stroke + node.shadow + 2 * !node.children.empty();
    bool group = node.mask || (opacity < 1 && parts > 1);

    cairo_save(cr);
    if (group) {
        // The group surface is as large as the clip: keep it to what the layer can paint.
        Box area = seen.roundedOut();
        cairo_identity_matrix(cr);
        cairo_rectangle(cr, area.x0, area.y0, area.width(), area.height());
        cairo_clip(cr);
        cairo_new_path(cr);
        cairo_push_group(cr);
    }
    cairo_set_matrix(cr, &m);
    double alpha = group ? 1 : opacity;
    if (node.shadow) drawShadow(ctx, cr, node, alpha, clip);
    drawBody(ctx, cr, node, alpha, clip);
    if (group) {
        if (node.mask) {
            // Popping a group restores the matrix of its push (the identity, here).
            cairo_pattern_t* content = cairo_pop_group(cr);
            cairo_push_group(cr);
            cairo_set_matrix(cr, &m);
            drawNode(ctx, cr, *node.mask, clip); // in the layer's coordinates
            cairo_identity_matrix(cr);
            cairo_pattern_t* mask = cairo_pop_group(cr);
            if (opacity < 1) cairo_push_group(cr);
            cairo_set_source(cr, content);
            cairo_mask(cr, mask);
            if (opacity < 1) {
                cairo_pop_group_to_source(cr);
                cairo_paint_with_alpha(cr, opacity);
            }
            cairo_pattern_destroy(mask);
            cairo_pattern_destroy(content);
        } else {
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, opacity);
        }
    }
    cairo_restore(cr);
}

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};

std::string describeSize(CGSize size) {
    std::ostringstream out;
    out << size.width << " × " << size.height << " points";
    return out.str();
}

} // namespace
} // namespace pelmora::detail

using namespace pelmora::detail;

struct CARenderer::State {
    ShadowMaskCache cache;
    std::uint64_t blurs = 0;
    std::uint64_t hits = 0;
};

CARenderer::CARenderer()
    : state_(std::make_unique<State>()) {}
CARenderer::~CARenderer() = default;

std::shared_ptr<CARenderer> CARenderer::renderer() {
    return NSObject::make<CARenderer>();
}

CARenderResult CARenderer::render(const CALayer& layer, CGImage& into) {
    return render(layer, layer.bounds().size, into);
}

CARenderResult CARenderer::render(const UIView& view, CGImage& into) {
    return render(view.layer(), into);
}

CARenderResult CARenderer::render(const UIView& view, CGSize size, CGImage& into) {
    return render(view.layer(), size, into);
}

CARenderResult CARenderer::render(const CALayer& layer, CGSize size, CGImage& into) {
    into.width = into.height = into.stride = 0;
    if (!std::isfinite(scale_) || scale_ <= 0 || scale_ > maximumScale) {
        std::ostringstream out;
        out << "scale " << scale_ << " is not in (0, " << maximumScale << "]";
        into.pixels.clear();
        return {CARenderStatus::invalidScale, out.str()};
    }
    double pw = std::ceil(size.width * scale_ - 1e-9), ph = std::ceil(size.height * scale_ - 1e-9);
    if (!std::isfinite(pw) || !std::isfinite(ph) || pw < 1 || ph < 1) {
        into.pixels.clear();
        return {CARenderStatus::emptySurface,
                "surface of " + describeSize(size) + " has no pixels"};
    }
    if (pw > maximumPixelSize || ph > maximumPixelSize) {
        std::ostringstream out;
        out << "surface of " << describeSize(size) << " at scale " << scale_ << " is " << pw
            << " × " << ph << " pixels, more than " << maximumPixelSize << " on a side";
        into.pixels.clear();
        return {CARenderStatus::surfaceTooLarge, out.str()};
    }
    int w = static_cast<int>(pw), h = static_cast<int>(ph);
    int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
    into.pixels.resize(static_cast<std::size_t>(stride) * static_cast<std::size_t>(h));

    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
        cairo_image_surface_create_for_data(into.pixels.data(), CAIRO_FORMAT_ARGB32, w, h, stride));
    std::unique_ptr<cairo_t, ContextDeleter> context(cairo_create(surface.get()));
    cairo_t* cr = context.get();
    configure(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    if (background_) {
        setColor(cr, *background_, 1);
    } else {
        cairo_set_source_rgba(cr, 0, 0, 0, 0);
    }
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_scale(cr, scale_, scale_);

    Node root;
    if (buildNode(layer, 0, true, root)) {
        Context ctx{state_->cache, state_->blurs, state_->hits};
        drawNode(ctx, cr, root, Box{0, 0, pw, ph});
    }
    cairo_status_t status = cairo_status(cr);
    context.reset();
    cairo_surface_flush(surface.get());
    surface.reset();
    if (status != CAIRO_STATUS_SUCCESS) {
        into.pixels.clear();
        return {CARenderStatus::drawingFailed,
                std::string("drawing failed: ") + cairo_status_to_string(status)};
    }
    into.width = w;
    into.height = h;
    into.stride = stride;
    return {};
}

CARenderResult CARenderer::renderToPNG(const CALayer& layer, CGSize size, const std::string& path) {
    CGImage image;
    CARenderResult result = render(layer, size, image);
    if (!result) return result;
    return CGImageWritePNG(image, path);
}

CARenderResult CARenderer::renderToPNG(const UIView& view, const std::string& path) {
    return renderToPNG(view.layer(), view.bounds().size, path);
}

void CARenderer::setShadowCacheLimits(std::size_t maximumBytes, std::size_t maximumEntries) {
    state_->cache.setLimits(maximumBytes, maximumEntries);
}

std::size_t CARenderer::shadowCacheBytes() const {
    return state_->cache.bytes();
}

std::size_t CARenderer::shadowCacheEntries() const {
    return state_->cache.entries();
}

void CARenderer::purgeShadowCache() {
    state_->cache.purge();
}

std::uint64_t CARenderer::shadowBlurCount() const {
    return state_->blurs;
}

std::uint64_t CARenderer::shadowCacheHitCount() const {
    return state_->hits;
}

CARenderResult CGImageWritePNG(const CGImage& image, const std::string& path) {
    if (image.width <= 0 || image.height <= 0 || image.stride < image.width * 4 ||
        image.stride % 4 != 0 ||
        image.pixels.size() <
            static_cast<std::size_t>(image.stride) * static_cast<std::size_t>(image.height))
        return {CARenderStatus::emptySurface, "no image to write to " + path};
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(cairo_image_surface_create_for_data(
        const_cast<unsigned char*>(image.pixels.data()), CAIRO_FORMAT_ARGB32, image.width,
        image.height, image.stride));
    cairo_status_t status = cairo_surface_write_to_png(surface.get(), path.c_str());
    if (status != CAIRO_STATUS_SUCCESS)
        return {CARenderStatus::fileError,
                "cannot write " + path + ": " + cairo_status_to_string(status)};
    return {};
}

std::optional<CGImage> CGImageReadPNG(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& message) -> std::optional<CGImage> {
        if (error) *error = message;
        return std::nullopt;
    };
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return fail("no file at " + path);
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> png(
        cairo_image_surface_create_from_png(path.c_str()));
    if (cairo_surface_status(png.get()) != CAIRO_STATUS_SUCCESS)
        return fail("cannot read " + path +
                    " as PNG: " + cairo_status_to_string(cairo_surface_status(png.get())));
    int w = cairo_image_surface_get_width(png.get()), h = cairo_image_surface_get_height(png.get());
    if (w <= 0 || h <= 0 || w > 32767 || h > 32767) return fail(path + " has no pixels");
    // Whatever the file's format, hand back premultiplied ARGB32.
    CGImage image;
    image.width = w;
    image.height = h;
    image.stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
    image.pixels.assign(static_cast<std::size_t>(image.stride) * static_cast<std::size_t>(h), 0);
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> out(cairo_image_surface_create_for_data(
        image.pixels.data(), CAIRO_FORMAT_ARGB32, w, h, image.stride));
    std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(out.get()));
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr.get(), png.get(), 0, 0);
    cairo_paint(cr.get());
    cr.reset();
    cairo_surface_flush(out.get());
    return image;
}

std::uint32_t CGImageGetPixel(const CGImage& image, int x, int y) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return 0;
    std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(image.stride) +
                     static_cast<std::size_t>(x) * 4;
    if (at + 4 > image.pixels.size()) return 0;
    std::uint32_t pixel;
    std::memcpy(&pixel, image.pixels.data() + at, 4);
    return pixel;
}
