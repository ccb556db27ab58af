#include "platform/render/CARenderer.h"

#include "platform/graphics/CGImagePNG.h"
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
        double reach = shadowReachForRadius(l.shadowRadius());
        shadow = CGRectInset(shadow, -reach, -reach);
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

void drawNode(ShadowRenderer& shadows, cairo_t* cr, const Node& node, const Box& clip);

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

void drawBody(ShadowRenderer& shadows, cairo_t* cr, const Node& node, double alpha,
              const Box& clip) {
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
            drawNode(shadows, cr, child, inner);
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
    caster.paintBody = [&shadows, &node](cairo_t* mask, const Box& maskClip) {
        drawBody(shadows, mask, node, 1, maskClip);
    };
    shadows.draw(cr, caster, alpha, clip);
}

void drawNode(ShadowRenderer& shadows, cairo_t* cr, const Node& node, const Box& clip) {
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
    if (node.shadow) drawShadow(shadows, cr, node, alpha, clip);
    drawBody(shadows, cr, node, alpha, clip);
    if (group) {
        if (node.mask) {
            // Popping a group restores the matrix of its push (the identity, here).
            cairo_pattern_t* content = cairo_pop_group(cr);
            cairo_push_group(cr);
            cairo_set_matrix(cr, &m);
            drawNode(shadows, cr, *node.mask, clip); // in the layer's coordinates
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
    ShadowRenderer shadows;
};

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
    // Read once: the main screen's scale when none was set, so a frame has one scale.
    const CGFloat scale = this->scale();
    if (!std::isfinite(scale) || scale <= 0 || scale > maximumScale) {
        std::ostringstream out;
        out << "scale " << scale << " is not in (0, " << maximumScale << "]";
        into.pixels.clear();
        return {CARenderStatus::invalidScale, out.str()};
    }
    double pw = std::ceil(size.width * scale - 1e-9), ph = std::ceil(size.height * scale - 1e-9);
    if (!std::isfinite(pw) || !std::isfinite(ph) || pw < 1 || ph < 1) {
        into.pixels.clear();
        return {CARenderStatus::emptySurface,
                "surface of " + describeSize(size) + " has no pixels"};
    }
    if (pw > maximumPixelSize || ph > maximumPixelSize) {
        std::ostringstream out;
        out << "surface of " << describeSize(size) << " at scale " << scale << " is " << pw << " × "
            << ph << " pixels, more than " << maximumPixelSize << " on a side";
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
    cairo_scale(cr, scale, scale);

    Node root;
    if (buildNode(layer, 0, true, root)) {
        drawNode(state_->shadows, cr, root, Box{0, 0, pw, ph});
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
