#include "platform/render/CARenderer.h"

#include "platform/graphics/CGImagePNG.h"
#include "platform/quartz/CAAnimation.h"
#include "platform/quartz/CAShapeLayer.h"
#include "platform/render/CairoPath.h"
#include "platform/render/PathTrim.h"
#include "platform/render/RenderSupport.h"
#include "platform/render/ShadowRenderer.h"
#include "platform/uikit/view/UIScreen.h"
#include "platform/uikit/view/UIView.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstring>
#include <sstream>

NS_DEFINE_CLASS(CARenderer, nullptr)

namespace pelmora::detail {
namespace {

// Deeper trees (or a cycle of masks masking each other) are cut off here.
constexpr int kMaximumDepth = 256;

bool imageUsable(const CGImageRef& image) {
    if (!image) return false;
    const CGImage& i = *image;
    return i.width > 0 && i.height > 0 && i.width <= 32767 && i.height <= 32767 &&
           i.stride >= i.width * 4 && i.stride % 4 == 0 &&
           i.pixels.size() >=
               static_cast<std::size_t>(i.stride) * static_cast<std::size_t>(i.height);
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

CGRect strokeBox(const CGPath& path, const CAShapeLayer& shape) {
    CGRect box = path.boundingBox();
    double w = shape.lineWidth();
    double pad = shape.lineJoin() == CAShapeLayerLineJoin::miter ? 5 * w : w; // miter limit 10
    return CGRectInset(box, -pad - 1, -pad - 1);
}

// Where a layer is built for: its superlayer's coordinates to device pixels, and when part of
// a frame is redrawn, the box redrawn. Sublayers whose damage extent misses the box are left out
// of the tree, unless what they show may differ from their model (animations), or the extent
// of an ancestor must stay the full frame's: a shadow shaped by its content (its mask is the
// full frame's) or a group (its surface bounds what Cairo rasterises, see `Redraw`).
struct BuildContext {
    cairo_matrix_t device;
    const Box* box = nullptr;
};

// How far a shadow of layer radius `radius` reaches in the layer's coordinates, across and down,
// under the device matrix `m`: the blur is as wide in every direction on the device (its sigma
// follows the matrix's mean scale), so under a matrix that scales one way more than the other
// it reaches further, in the layer's coordinates, along the way that is scaled less.
std::pair<double, double> shadowReach(double radius, const cairo_matrix_t& m) {
    const double reach = shadowReachForRadius(radius);
    const double det = std::fabs(m.xx * m.yy - m.xy * m.yx);
    if (!(det > 0) || !std::isfinite(det)) return {reach, reach};
    const double sigma = std::min(shadowSigmaForRadius(radius) * std::sqrt(det), kMaximumBlurSigma);
    const double onDevice = 3 * sigma + 2;
    return {std::max(reach, onDevice * std::hypot(m.yy, m.xy) / det),
            std::max(reach, onDevice * std::hypot(m.yx, m.xx) / det)};
}

bool buildNode(const CALayer& model, int depth, bool root, Node& node,
               const BuildContext& context) {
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

    const bool contentShadow = node.shadow && !node.background && !node.border &&
                               !(l.shadowPath() && !l.shadowPath()->isEmpty());
    const bool mayGroup = !(l.opacity() >= 1) || model.mask();
    BuildContext inner;
    cairo_matrix_t own = toCairo(node.toParent);
    cairo_matrix_multiply(&inner.device, &own, &context.device);
    if (!contentShadow && !mayGroup) inner.box = context.box;
    for (const CALayerRef& sublayer : model.sublayers()) {
        if (!sublayer) continue;
        if (inner.box && !sublayer->hasAnimationsInTree()) {
            cairo_matrix_t place = toCairo(sublayer->transformToSuperlayer()), m;
            cairo_matrix_multiply(&m, &place, &inner.device);
            // Two pixels more for antialiasing, as the damage itself.
            CGRect onDevice = LayerDamageAccess::extentThrough(
                *sublayer, CGAffineTransform{m.xx, m.yx, m.xy, m.yy, m.x0, m.y0});
            Box reach{onDevice.origin.x - 2, onDevice.origin.y - 2,
                      onDevice.origin.x + onDevice.size.width + 2,
                      onDevice.origin.y + onDevice.size.height + 2};
            if (!(reach.x1 > inner.box->x0 && reach.x0 < inner.box->x1 &&
                  reach.y1 > inner.box->y0 && reach.y0 < inner.box->y1))
                continue;
        }
        Node child;
        if (buildNode(*sublayer, depth + 1, false, child, inner))
            node.children.push_back(std::move(child));
    }
    std::stable_sort(node.children.begin(), node.children.end(), [](const Node& a, const Node& b) {
        return a.look->zPosition() < b.look->zPosition();
    });
    if (const CALayerRef& mask = model.mask()) {
        node.mask = std::make_unique<Node>();
        // A mask that shows nothing hides everything.
        BuildContext whole{inner.device, nullptr};
        if (!buildNode(*mask, depth + 1, false, *node.mask, whole)) return false;
    }

    CGRect content = bounds;
    if (node.contents) {
        double scale = l.contentsScale();
        CGSize natural{l.contents()->width / scale, l.contents()->height / scale};
        CGRect where = contentsRectInBounds(bounds, natural, l.contentsGravity());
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
        auto [across, down] = shadowReach(l.shadowRadius(), inner.device);
        shadow = CGRectInset(shadow, -across, -down);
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

// Redrawing one box of a frame that is otherwise kept (`renderDamage`).
//
// Cairo rasterises a shape cut by a clip (or bounded by a smaller surface) with other
// antialiasing than the same shape drawn whole: curves, rotated edges and anything under a
// clip that is not whole pixels come out a level or two apart at some pixels. Only these are
// the same under a clip of one box of whole pixels: fills of rectangles and rings of
// rectangles along the axes, and masks and paints placed on whole pixels (shadows, the
// clear). So a layer whose parts are all of that kind is drawn with each part clipped to the
// box; any other layer that reaches out of the box is drawn as in a full frame, unclipped,
// and the pixels it painted outside the box are put back. A layer drawn as a group (faded or
// masked) is drawn whole into its group, and the group painted clipped to the box.
struct Redraw {
    Box box;
    cairo_surface_t* surface;
    std::uint8_t* pixels;
    int stride, width, height;
    std::vector<std::uint8_t>* kept; // where pixels outside the box wait to be put back
};

// Clips what is drawn while it lives to the box redrawn, when there is one.
class BoxClip {
public:
    BoxClip(cairo_t* cr, const Redraw* redraw)
        : cr_(redraw ? cr : nullptr) {
        if (!cr_) return;
        cairo_save(cr_);
        cairo_matrix_t m;
        cairo_get_matrix(cr_, &m);
        cairo_identity_matrix(cr_);
        cairo_new_path(cr_);
        const Box& b = redraw->box;
        cairo_rectangle(cr_, b.x0, b.y0, b.width(), b.height());
        cairo_clip(cr_);
        cairo_set_matrix(cr_, &m);
    }
    ~BoxClip() {
        if (cr_) cairo_restore(cr_);
    }
    BoxClip(const BoxClip&) = delete;
    BoxClip& operator=(const BoxClip&) = delete;

private:
    cairo_t* cr_;
};

bool wholePixels(const Box& b) {
    auto whole = [](double v) { return std::fabs(v - std::round(v)) < 1e-9; };
    return whole(b.x0) && whole(b.y0) && whole(b.x1) && whole(b.y1);
}

// Painting each part with the layer's opacity is right only when the parts do not overlap;
// otherwise the layer is drawn as one group and faded as a whole.
bool drawnAsGroup(const Node& node) {
    int parts = node.background + node.border + node.contents + 2 * node.custom + node.fill +
                node.stroke + node.shadow + 2 * !node.children.empty();
    return node.mask || (unit(node.look->opacity()) < 1 && parts > 1);
}

// Whether the layer's own parts come out the same clipped to a box (see `Redraw`), under the
// device matrix `m`.
bool sameUnderBoxClip(const Node& node, const cairo_matrix_t& m) {
    if (m.xy != 0 || m.yx != 0) return false;
    if (node.custom || node.contents || node.fill || node.stroke || node.mask) return false;
    const CALayer& l = *node.look;
    const bool rounded = l.cornerRadius() > 0 && (l.maskedCorners() & kCALayerAllCorners);
    if (rounded && (node.background || node.border || l.masksToBounds())) return false;
    return !l.masksToBounds() || wholePixels(deviceBox(l.bounds(), m));
}

void drawNode(ShadowRenderer& shadows, cairo_t* cr, const Node& node, const Box& clip,
              const Redraw* redraw);

// Draws the layer as in a full frame and puts back what it painted outside the box redrawn.
void drawWholeKeepingOutside(ShadowRenderer& shadows, cairo_t* cr, const Node& node,
                             const Box& clip, const Box& seen, const Redraw& redraw) {
    const Box area =
        seen.roundedOut().intersect({0, 0, double(redraw.width), double(redraw.height)});
    const Box& b = redraw.box;
    const Box outside[4] = {{area.x0, area.y0, area.x1, b.y0},
                            {area.x0, b.y1, area.x1, area.y1},
                            {area.x0, std::max(area.y0, b.y0), b.x0, std::min(area.y1, b.y1)},
                            {b.x1, std::max(area.y0, b.y0), area.x1, std::min(area.y1, b.y1)}};
    std::vector<std::uint8_t>& kept = *redraw.kept;
    const std::size_t from = kept.size(); // a layer drawn whole may hold another one inside
    auto rows = [&](bool save) {
        std::size_t at = from;
        for (const Box& part : outside) {
            if (part.empty()) continue;
            const auto x = static_cast<std::size_t>(part.x0) * 4;
            const auto bytes = static_cast<std::size_t>(part.width()) * 4;
            for (auto y = static_cast<std::ptrdiff_t>(part.y0); y < part.y1; ++y) {
                std::uint8_t* row = redraw.pixels + y * redraw.stride + x;
                if (save) {
                    kept.insert(kept.end(), row, row + bytes);
                } else {
                    std::memcpy(row, kept.data() + at, bytes);
                }
                at += bytes;
            }
        }
    };
    cairo_surface_flush(redraw.surface);
    rows(true);
    drawNode(shadows, cr, node, clip, nullptr);
    cairo_surface_flush(redraw.surface);
    rows(false);
    kept.resize(from);
    cairo_surface_mark_dirty(redraw.surface);
}

void drawContents(cairo_t* cr, const CALayer& l, double alpha, const Box& clip) {
    const CGImage& image = *l.contents();
    double scale = l.contentsScale();
    CGSize natural{image.width / scale, image.height / scale};
    CGRect where = contentsRectInBounds(l.bounds(), natural, l.contentsGravity());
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

void drawBody(ShadowRenderer& shadows, cairo_t* cr, const Node& node, double alpha, const Box& clip,
              const Redraw* redraw) {
    const CALayer& l = *node.look;
    CGRect bounds = l.bounds();
    double radius = l.cornerRadius();
    unsigned corners = l.maskedCorners();
    if (node.background) {
        BoxClip part(cr, redraw);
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
            drawNode(shadows, cr, child, inner, redraw);
    }
    if (clips) cairo_restore(cr);
    if (node.border) {
        BoxClip part(cr, redraw);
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

void drawShadow(ShadowRenderer& shadows, cairo_t* cr, const Node& node, double alpha,
                const Box& clip) {
    ShadowCaster caster;
    caster.look = node.look;
    caster.model = node.model;
    caster.background = node.background;
    caster.border = node.border;
    caster.content =
        node.contents || node.custom || node.fill || node.stroke || !node.children.empty();
    caster.contentExtent = node.contentExtent;
    caster.contentSignature = node.contentSignature;
    // The mask is blurred and kept whole, so its body is never cut to the part redrawn.
    caster.paintBody = [&shadows, &node](cairo_t* mask, const Box& maskClip) {
        drawBody(shadows, mask, node, 1, maskClip, nullptr);
    };
    shadows.draw(cr, caster, alpha, clip);
}

void drawNode(ShadowRenderer& shadows, cairo_t* cr, const Node& node, const Box& clip,
              const Redraw* redraw) {
    cairo_matrix_t parent, m, own = toCairo(node.toParent);
    cairo_get_matrix(cr, &parent);
    cairo_matrix_multiply(&m, &own, &parent);
    if (!usable(m)) return;
    Box seen = deviceBox(node.extent, m).intersect(clip);
    if (seen.empty()) return;
    const bool group = drawnAsGroup(node);
    if (redraw) {
        if (seen.intersect(redraw->box).empty()) return;
        // A group is drawn whole into its own surface, as in a full frame, and only painted
        // through the box; any other layer is drawn part by part clipped to the box when that
        // comes out the same, else whole.
        if (!group && !sameUnderBoxClip(node, m)) {
            const Box body = deviceBox(node.contentExtent, m).intersect(clip);
            if (node.shadow && !node.look->masksToBounds() && body.intersect(redraw->box).empty()) {
                // Only the shadow reaches the box, and a shadow painted on whole pixels comes
                // out the same clipped (unless the bounds clip it).
                cairo_save(cr);
                cairo_set_matrix(cr, &m);
                {
                    BoxClip part(cr, redraw);
                    drawShadow(shadows, cr, node, unit(node.look->opacity()), clip);
                }
                cairo_restore(cr);
                return;
            }
            drawWholeKeepingOutside(shadows, cr, node, clip, seen, *redraw);
            return;
        }
    }

    const CALayer& l = *node.look;
    double opacity = unit(l.opacity());
    cairo_save(cr);
    if (group) {
        // The group surface is as large as the clip: keep it to what the layer can paint. (The
        // same size when redrawing a box: Cairo antialiases a shape cut by the edge of a smaller
        // group differently. Only painting the group is clipped to the box.)
        Box area = seen.roundedOut();
        cairo_identity_matrix(cr);
        cairo_rectangle(cr, area.x0, area.y0, area.width(), area.height());
        cairo_clip(cr);
        cairo_new_path(cr);
        cairo_push_group(cr);
    }
    cairo_set_matrix(cr, &m);
    double alpha = group ? 1 : opacity;
    // A group's parts are drawn whole, as in a full frame; what is clipped is its painting.
    const Redraw* parts = group ? nullptr : redraw;
    if (node.shadow) {
        BoxClip part(cr, parts);
        drawShadow(shadows, cr, node, alpha, clip);
    }
    drawBody(shadows, cr, node, alpha, clip, parts);
    if (group) {
        if (node.mask) {
            // Popping a group restores the matrix of its push (the identity, here).
            cairo_pattern_t* content = cairo_pop_group(cr);
            cairo_push_group(cr);
            cairo_set_matrix(cr, &m);
            drawNode(shadows, cr, *node.mask, clip, nullptr); // in the layer's coordinates
            cairo_identity_matrix(cr);
            cairo_pattern_t* mask = cairo_pop_group(cr);
            if (opacity < 1) cairo_push_group(cr);
            cairo_set_source(cr, content);
            {
                BoxClip part(cr, opacity < 1 ? nullptr : redraw);
                cairo_mask(cr, mask);
            }
            if (opacity < 1) {
                cairo_pop_group_to_source(cr);
                BoxClip part(cr, redraw);
                cairo_paint_with_alpha(cr, opacity);
            }
            cairo_pattern_destroy(mask);
            cairo_pattern_destroy(content);
        } else {
            cairo_pop_group_to_source(cr);
            BoxClip part(cr, redraw);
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
    ShadowRenderer shadows;
    std::vector<std::uint8_t> kept; // pixels put back around a part redrawn, kept for reuse
    // The frame last drawn by `render` or `renderDamage`, to tell whether the image handed to
    // `renderDamage` is still it: same tree, size, scale, background and pixel buffer, and no
    // damage taken by anyone else since.
    struct LastFrame {
        bool valid = false;
        const CALayer* layer = nullptr;
        std::weak_ptr<const NSObject> alive; // a new layer at the same address is another tree
        CGSize size;
        CGFloat scale = 0;
        std::optional<CGColor> background;
        CGPoint origin;
        int width = 0, height = 0, stride = 0;
        const std::uint8_t* pixels = nullptr;
        std::uint64_t takes = 0;
    } last;
};

namespace {

// The surface of a render: its size in pixels, or what is wrong with it.
struct Surface {
    double pw = 0, ph = 0;
    int width = 0, height = 0, stride = 0;
};

CARenderResult checkSurface(CGSize size, CGFloat scale, Surface& out) {
    if (!std::isfinite(scale) || scale <= 0 || scale > CARenderer::maximumScale) {
        std::ostringstream message;
        message << "scale " << scale << " is not in (0, " << CARenderer::maximumScale << "]";
        return {CARenderStatus::invalidScale, message.str()};
    }
    double pw = std::ceil(size.width * scale - 1e-9), ph = std::ceil(size.height * scale - 1e-9);
    if (!std::isfinite(pw) || !std::isfinite(ph) || pw < 1 || ph < 1)
        return {CARenderStatus::emptySurface,
                "surface of " + describeSize(size) + " has no pixels"};
    if (pw > CARenderer::maximumPixelSize || ph > CARenderer::maximumPixelSize) {
        std::ostringstream message;
        message << "surface of " << describeSize(size) << " at scale " << scale << " is " << pw
                << " × " << ph << " pixels, more than " << CARenderer::maximumPixelSize
                << " on a side";
        return {CARenderStatus::surfaceTooLarge, message.str()};
    }
    out.pw = pw;
    out.ph = ph;
    out.width = static_cast<int>(pw);
    out.height = static_cast<int>(ph);
    out.stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, out.width);
    return {};
}

// Draws the tree into `pixels` (a surface of `s`): all of it, or only the boxes given, each
// cleared and drawn again (`Redraw`).
CARenderResult drawTree(ShadowRenderer& shadows, const CALayer& layer, const Surface& s,
                        CGFloat scale, const std::optional<CGColor>& background,
                        std::uint8_t* pixels, const std::vector<Box>* boxes,
                        std::vector<std::uint8_t>* kept = nullptr) {
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(cairo_image_surface_create_for_data(
        pixels, CAIRO_FORMAT_ARGB32, s.width, s.height, s.stride));
    std::unique_ptr<cairo_t, ContextDeleter> context(cairo_create(surface.get()));
    cairo_t* cr = context.get();
    configure(cr);
    const Box whole{0, 0, s.pw, s.ph};
    auto draw = [&](const Redraw* redraw) {
        Node root;
        BuildContext building;
        if (redraw) building.box = &redraw->box;
        cairo_matrix_init_scale(&building.device, scale, scale);
        const bool built = buildNode(layer, 0, true, root, building);
        cairo_save(cr);
        if (redraw) {
            const Box& b = redraw->box;
            cairo_rectangle(cr, b.x0, b.y0, b.width(), b.height());
            cairo_clip(cr);
        }
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        if (background) {
            setColor(cr, *background, 1);
        } else {
            cairo_set_source_rgba(cr, 0, 0, 0, 0);
        }
        cairo_paint(cr);
        cairo_restore(cr);
        // Cleared to transparent, the surface would be known clear and the first shape drawn
        // go another way through Cairo than over a part redrawn.
        cairo_surface_mark_dirty(surface.get());
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_scale(cr, scale, scale);
        // The whole surface stays the clip the tree is planned in (what shadow masks are cut
        // to), so that a part redrawn matches the full frame.
        if (built) drawNode(shadows, cr, root, whole, redraw);
        cairo_restore(cr);
    };
    if (!boxes) {
        draw(nullptr);
    } else {
        // One box at a time: under a clip of several boxes Cairo antialiases even rectangles
        // differently.
        for (const Box& box : *boxes) {
            const Redraw redraw{box, surface.get(), pixels, s.stride, s.width, s.height, kept};
            draw(&redraw);
        }
    }
    cairo_status_t status = cairo_status(cr);
    context.reset();
    cairo_surface_flush(surface.get());
    surface.reset();
    if (status != CAIRO_STATUS_SUCCESS)
        return {CARenderStatus::drawingFailed,
                std::string("drawing failed: ") + cairo_status_to_string(status)};
    return {};
}

} // namespace

CARenderer::CARenderer()
    : state_(std::make_unique<State>()) {}
CARenderer::~CARenderer() = default;

CGFloat CARenderer::scale() const {
    return scale_ ? *scale_ : UIScreen::mainScreen()->scale();
}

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
    State::LastFrame& last = state_->last;
    last.valid = false;
    // Read once: the main screen's scale when none was set, so a frame has one scale.
    const CGFloat scale = this->scale();
    Surface s;
    if (CARenderResult bad = checkSurface(size, scale, s); !bad) {
        into.pixels.clear();
        return bad;
    }
    into.pixels.resize(static_cast<std::size_t>(s.stride) * static_cast<std::size_t>(s.height));
    // One instant for the whole frame, and for the damage its animations leave.
    FrameTimeScope frameTime;
    CARenderResult drawn =
        drawTree(state_->shadows, layer, s, scale, background_, into.pixels.data(), nullptr);
    if (!drawn) {
        into.pixels.clear();
        return drawn;
    }
    into.width = s.width;
    into.height = s.height;
    into.stride = s.stride;
    if (!LayerDamageAccess::isTop(layer)) return {}; // damage is kept at the top of the tree
    // Everything is drawn: what changed before no longer counts.
    LayerDamageAccess::takeDamage(layer);
    last.valid = true;
    last.layer = &layer;
    last.alive = layer.weak_from_this();
    last.size = size;
    last.scale = scale;
    last.background = background_;
    last.origin = layer.bounds().origin;
    last.width = s.width;
    last.height = s.height;
    last.stride = s.stride;
    last.pixels = into.pixels.data();
    last.takes = LayerDamageAccess::damageTakes(layer);
    return {};
}

CADamageRenderResult CARenderer::renderDamage(const CALayer& layer, CGImage& frame) {
    return renderDamage(layer, layer.bounds().size, frame);
}

CADamageRenderResult CARenderer::renderDamage(const UIView& view, CGImage& frame) {
    return renderDamage(view.layer(), frame);
}

CADamageRenderResult CARenderer::renderDamage(const CALayer& layer, CGSize size, CGImage& frame) {
    State::LastFrame& last = state_->last;
    const CGFloat scale = this->scale();
    Surface s;
    const bool reusable = last.valid && last.layer == &layer && !last.alive.expired() &&
                          LayerDamageAccess::isTop(layer) && checkSurface(size, scale, s) &&
                          last.size == size && last.scale == scale &&
                          last.background == background_ && last.origin == layer.bounds().origin &&
                          frame.width == last.width && frame.height == last.height &&
                          frame.stride == last.stride && frame.pixels.data() == last.pixels &&
                          frame.pixels.size() == static_cast<std::size_t>(last.stride) *
                                                     static_cast<std::size_t>(last.height) &&
                          LayerDamageAccess::damageTakes(layer) == last.takes;
    CADamageRenderResult result;
    if (!reusable) {
        static_cast<CARenderResult&>(result) = render(layer, size, frame);
        if (result) {
            result.full = true;
            result.drawnRects.push_back(CGRectMake(0, 0, frame.width, frame.height));
        }
        return result;
    }

    FrameTimeScope frameTime;
    const std::vector<CGRect> damage = LayerDamageAccess::takeDamage(layer);
    last.takes = LayerDamageAccess::damageTakes(layer);
    // Whole device pixels, in one set of boxes that do not overlap.
    const CGPoint origin = layer.bounds().origin;
    cairo_region_t* region = cairo_region_create();
    for (const CGRect& r : damage) {
        // Two pixels more on every side: antialiasing and the snapping of shadows reach past
        // the geometry that the damage follows.
        auto px = [&](double v, double pad, double limit) {
            return std::clamp(v * scale + pad, 0.0, limit);
        };
        double x0 = std::floor(px(r.origin.x - origin.x, -2, s.pw));
        double y0 = std::floor(px(r.origin.y - origin.y, -2, s.ph));
        double x1 = std::ceil(px(r.origin.x + r.size.width - origin.x, 2, s.pw));
        double y1 = std::ceil(px(r.origin.y + r.size.height - origin.y, 2, s.ph));
        if (!(x1 > x0 && y1 > y0)) continue;
        cairo_rectangle_int_t box{static_cast<int>(x0), static_cast<int>(y0),
                                  static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
        cairo_region_union_rectangle(region, &box);
    }
    std::vector<Box> boxes;
    for (int i = 0, n = cairo_region_num_rectangles(region); i < n; ++i) {
        cairo_rectangle_int_t box;
        cairo_region_get_rectangle(region, i, &box);
        boxes.push_back(Box{double(box.x), double(box.y), double(box.x + box.width),
                            double(box.y + box.height)});
        result.drawnRects.push_back(CGRectMake(box.x, box.y, box.width, box.height));
    }
    cairo_region_destroy(region);
    if (boxes.empty()) return result; // nothing changed

    CARenderResult drawn = drawTree(state_->shadows, layer, s, scale, background_,
                                    frame.pixels.data(), &boxes, &state_->kept);
    if (!drawn) {
        frame.width = frame.height = frame.stride = 0;
        frame.pixels.clear();
        last.valid = false;
        result.drawnRects.clear();
        static_cast<CARenderResult&>(result) = drawn;
    }
    return result;
}

double CADamageRenderResult::drawnPixels() const {
    double pixels = 0;
    for (const CGRect& r : drawnRects)
        pixels += r.size.width * r.size.height;
    return pixels;
}

CARenderResult CARenderer::renderToPNG(const CALayer& layer, CGSize size, const std::string& path) {
    CGImage image;
    CARenderResult result = render(layer, size, image);
    state_->last.valid = false; // a frame no one keeps
    if (!result) return result;
    CGImagePNGResult written = CGImageWritePNG(image, path);
    if (!written) return {CARenderStatus::fileError, written.message};
    return {};
}

CARenderResult CARenderer::renderToPNG(const UIView& view, const std::string& path) {
    return renderToPNG(view.layer(), view.bounds().size, path);
}

void CARenderer::setShadowCacheLimits(std::size_t maximumBytes, std::size_t maximumEntries) {
    state_->shadows.cache().setLimits(maximumBytes, maximumEntries);
}

std::size_t CARenderer::shadowCacheBytes() const {
    return state_->shadows.cache().bytes();
}

std::size_t CARenderer::shadowCacheEntries() const {
    return state_->shadows.cache().entries();
}

void CARenderer::purgeShadowCache() {
    state_->shadows.cache().purge();
}

std::uint64_t CARenderer::shadowBlurCount() const {
    return state_->shadows.blurCount();
}

std::uint64_t CARenderer::shadowCacheHitCount() const {
    return state_->shadows.hitCount();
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
