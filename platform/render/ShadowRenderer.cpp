#include "platform/render/ShadowRenderer.h"

#include "platform/render/CairoPath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

namespace pelmora::detail {
namespace {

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

// The shape a shadow takes: its path, the rounded rectangle of the background, the ring of the
// border, or the alpha of everything the layer draws.
enum class Kind { path, rounded, ring, content };

// Where and how one shadow is drawn, worked out before any pixel is touched.
struct Plan {
    Kind kind = Kind::path;
    cairo_matrix_t m;  // the layer's coordinates to device pixels
    cairo_matrix_t ms; // the same moved by the shadow offset, snapped to quarter pixels
    CGColor color;     // the shadow colour, its alpha cleaned
    double alpha = 0;  // the alpha the colour is drawn with
    double sigma = 0;  // of the blur, in device pixels
    double radius = 0; // how far a corner reaches along either side, at most half the longer
    CGRect shape;      // what is blurred: the source, or a shortened copy of it
    int cutW = 0;      // device pixels taken out of the copy's middle, across
    int cutH = 0;      // and down
    Box blurred;       // the blurred mask, device pixels
    Box part;          // the part of the whole mask drawn, device pixels
    bool stretched() const { return cutW > 0 || cutH > 0; }
};

std::optional<Plan> planShadow(cairo_t* cr, const ShadowCaster& caster, double alpha,
                               const Box& clip) {
    const CALayer& l = *caster.look;
    Plan p;
    p.color = clean(*l.shadowColor());
    p.alpha = p.color.alpha * unit(l.shadowOpacity()) * alpha;
    if (!(p.alpha > 0)) return std::nullopt;
    CGRect bounds = l.bounds();

    CGRect source;
    const auto& shadowPath = l.shadowPath();
    cairo_matrix_t& m = p.m;
    cairo_matrix_t& ms = p.ms;
    cairo_get_matrix(cr, &m);
    cairo_matrix_t offset;
    cairo_matrix_init_translate(&offset, l.shadowOffset().width, l.shadowOffset().height);
    cairo_matrix_multiply(&ms, &offset, &m);
    // A shadow moved by up to an eighth of a pixel looks the same; snapping to quarter pixels
    // lets shapes at different fractional positions share a mask.
    ms.x0 = std::floor(ms.x0) + std::round((ms.x0 - std::floor(ms.x0)) * 4) / 4;
    ms.y0 = std::floor(ms.y0) + std::round((ms.y0 - std::floor(ms.y0)) * 4) / 4;
    if (shadowPath && !shadowPath->isEmpty()) {
        if (!drawablePath(*shadowPath, ms)) return std::nullopt;
        p.kind = Kind::path;
        source = shadowPath->boundingBox();
    } else if (caster.background) {
        p.kind = Kind::rounded;
        source = bounds;
        p.alpha *= unit(l.backgroundColor()->alpha);
    } else if (caster.border) {
        p.kind = Kind::ring;
        source = bounds;
        p.alpha *= unit(l.borderColor()->alpha);
    } else if (caster.content && caster.paintBody) {
        p.kind = Kind::content;
        source = caster.contentExtent;
    } else {
        return std::nullopt;
    }

    double scale = std::sqrt(std::fabs(m.xx * m.yy - m.xy * m.yx));
    p.sigma = std::min(shadowSigmaForRadius(l.shadowRadius()) * scale, kMaximumBlurSigma);
    // How far the blur spreads: the three boxes' half widths, plus a pixel of antialiasing.
    auto boxes = boxBlurWidths(p.sigma);
    double margin = boxes[0] / 2 + boxes[1] / 2 + boxes[2] / 2 + 2;
    // Each side cuts the radius on its own axis (see `addRoundedRect`): the copy keeps the
    // corners' shape when it keeps the larger of the two.
    const double corner = std::isfinite(l.cornerRadius()) ? std::max(l.cornerRadius(), 0.0) : 0.0;
    p.radius =
        std::max(std::min(corner, bounds.size.width / 2), std::min(corner, bounds.size.height / 2));

    // A rounded rectangle's shadow is the same all along each straight edge. When the layer is
    // not rotated, a shortened copy of the shape is blurred and its middle row and column are
    // repeated over the rest: the blur costs the same for any size.
    p.shape = source;
    if ((p.kind == Kind::rounded || p.kind == Kind::ring) && ms.xy == 0 && ms.yx == 0 &&
        ms.xx > 0 && ms.yy > 0) {
        double needW = std::ceil(2 * (p.radius * ms.xx + margin)) + 3;
        double needH = std::ceil(2 * (p.radius * ms.yy + margin)) + 3;
        double fullW = bounds.size.width * ms.xx, fullH = bounds.size.height * ms.yy;
        if (fullW - needW >= 4) p.cutW = static_cast<int>(std::min(fullW - needW, 1e9));
        if (fullH - needH >= 4) p.cutH = static_cast<int>(std::min(fullH - needH, 1e9));
        p.shape.size.width -= p.cutW / ms.xx;
        p.shape.size.height -= p.cutH / ms.yy;
    }
    Box limit = clip;
    if (l.masksToBounds()) limit = limit.intersect(deviceBox(bounds, m));
    Box visibleMargin = limit.expanded(margin).roundedOut();
    // The blurred copy stands for the whole shadow, so it is not cut to the visible part; the
    // part drawn is.
    p.blurred = deviceBox(p.shape, ms).expanded(margin).roundedOut();
    if (!p.stretched()) p.blurred = p.blurred.intersect(visibleMargin);
    Box whole = p.blurred;
    whole.x1 += p.cutW;
    whole.y1 += p.cutH;
    p.part = whole.intersect(visibleMargin);
    if (p.blurred.empty() || p.part.empty() || p.blurred.width() > 32767 ||
        p.blurred.height() > 32767)
        return std::nullopt;
    return p;
}

// The keys of the blurred mask and, for a stretched shadow, of the part made from it. Masks are
// kept per shape, not per layer: equal cards share one. Only the fraction of the device
// translation matters (it shifts the antialiased edges); the whole part moves the mask.
std::pair<ShadowMaskCache::Key, ShadowMaskCache::Key> maskKeys(const Plan& p,
                                                               const ShadowCaster& caster) {
    const CALayer& l = *caster.look;
    const cairo_matrix_t& ms = p.ms;
    double fx = std::floor(ms.x0), fy = std::floor(ms.y0);
    ShadowMaskCache::Key key;
    key.values = {double(static_cast<int>(p.kind)),
                  ms.xx,
                  ms.yx,
                  ms.xy,
                  ms.yy,
                  ms.x0 - fx,
                  ms.y0 - fy,
                  p.blurred.x0 - fx,
                  p.blurred.y0 - fy,
                  p.blurred.width(),
                  p.blurred.height(),
                  p.sigma};
    switch (p.kind) {
    case Kind::path:
        for (const auto& e : l.shadowPath()->elements()) {
            key.values.push_back(double(static_cast<int>(e.type)));
            for (const CGPoint& point : e.points) {
                key.values.push_back(point.x);
                key.values.push_back(point.y);
            }
        }
        break;
    case Kind::ring:
        key.values.push_back(l.borderWidth());
        [[fallthrough]];
    case Kind::rounded:
        key.values.insert(key.values.end(),
                          {p.shape.origin.x, p.shape.origin.y, p.shape.size.width,
                           p.shape.size.height, l.cornerRadius(), double(l.maskedCorners())});
        break;
    case Kind::content:
        key.values.push_back(double(caster.contentSignature >> 32));
        key.values.push_back(double(caster.contentSignature & 0xFFFFFFFFu));
        key.owner = caster.model->weak_from_this();
        key.ownerAddress = caster.model;
        break;
    }
    ShadowMaskCache::Key partKey;
    if (p.stretched()) {
        partKey.values = key.values;
        const Box& part = p.part;
        partKey.values.insert(partKey.values.end(),
                              {-1.0, double(p.cutW), double(p.cutH), part.x0 - fx, part.y0 - fy,
                               part.width(), part.height()});
    }
    return {std::move(key), std::move(partKey)};
}

// Draws the shape opaque into a new A8 mask and blurs it; null when Cairo cannot make one.
cairo_surface_t* blurShape(const Plan& p, const ShadowCaster& caster) {
    const CALayer& l = *caster.look;
    int w = static_cast<int>(p.blurred.width()), h = static_cast<int>(p.blurred.height());
    cairo_surface_t* blur = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    if (cairo_surface_status(blur) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(blur);
        return nullptr;
    }
    cairo_t* mc = cairo_create(blur);
    configure(mc);
    cairo_matrix_t mm = p.ms;
    mm.x0 -= p.blurred.x0;
    mm.y0 -= p.blurred.y0;
    cairo_set_matrix(mc, &mm);
    Box local{0, 0, double(w), double(h)};
    cairo_set_source_rgba(mc, 0, 0, 0, 1);
    switch (p.kind) {
    case Kind::path:
        addPath(mc, *l.shadowPath());
        cairo_fill(mc);
        break;
    case Kind::rounded:
        addRoundedRect(mc, p.shape, l.cornerRadius(), l.maskedCorners(), local);
        cairo_fill(mc);
        break;
    case Kind::ring: {
        double bw = l.borderWidth();
        cairo_set_fill_rule(mc, CAIRO_FILL_RULE_EVEN_ODD);
        addRoundedRect(mc, p.shape, l.cornerRadius(), l.maskedCorners(), local);
        addRoundedRect(mc, CGRectInset(p.shape, bw, bw), std::max(0.0, l.cornerRadius() - bw),
                       l.maskedCorners(), local);
        cairo_fill(mc);
        break;
    }
    case Kind::content:
        // Cairo draws the first thing on a surface it knows to be clear by another route, which
        // rounds a faint edge apart: without this the mask would change with which sublayer
        // happens to be drawn first, far from any change.
        cairo_surface_mark_dirty(blur);
        caster.paintBody(mc, local);
        break;
    }
    cairo_destroy(mc);
    cairo_surface_flush(blur);
    blurAlpha(cairo_image_surface_get_data(blur), w, h, cairo_image_surface_get_stride(blur),
              p.sigma);
    cairo_surface_mark_dirty(blur);
    return blur;
}

// Paints the shadow colour through `mask` at the plan's part.
void composite(cairo_t* cr, const Plan& p, const CALayer& l, cairo_surface_t* mask, double alpha,
               const Box& clip) {
    CGRect bounds = l.bounds();
    const cairo_matrix_t& m = p.m;
    const Box& part = p.part;
    cairo_save(cr);
    if (l.masksToBounds()) {
        // Clipping to the bounds takes the shadow with it, as on the platform.
        addRoundedRect(cr, bounds, l.cornerRadius(), l.maskedCorners(), clip);
        cairo_clip(cr);
    }
    cairo_identity_matrix(cr);
    setColor(cr, CGColorCreateCopyWithAlpha(p.color, p.alpha), 1);
    // Under an opaque background most of a large shadow is hidden: draw only the band
    // around the hidden middle.
    Box hidden = deviceBox(bounds, m).expanded(-p.radius * std::max(m.xx, m.yy) - 1);
    hidden = Box{std::ceil(hidden.x0), std::ceil(hidden.y0), std::floor(hidden.x1),
                 std::floor(hidden.y1)}
                 .intersect(part);
    bool opaque = p.kind == Kind::rounded && alpha >= 1 && unit(l.backgroundColor()->alpha) >= 1 &&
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

} // namespace

void ShadowRenderer::draw(cairo_t* cr, const ShadowCaster& caster, double alpha, const Box& clip) {
    std::optional<Plan> plan = planShadow(cr, caster, alpha, clip);
    if (!plan) return;
    const Plan& p = *plan;
    auto [key, partKey] = maskKeys(p, caster);
    cairo_surface_t* mask = cache_.find(p.stretched() ? partKey : key);
    if (mask) {
        ++hits_;
    } else {
        cairo_surface_t* blur = cache_.find(key);
        if (blur) {
            ++hits_;
        } else {
            blur = blurShape(p, caster);
            if (!blur) return;
            blur = cache_.insert(key, blur);
            ++blurs_;
        }
        if (p.stretched()) {
            const cairo_matrix_t& ms = p.ms;
            double midX = ms.xx * (p.shape.origin.x + p.shape.size.width / 2) + ms.x0;
            double midY = ms.yy * (p.shape.origin.y + p.shape.size.height / 2) + ms.y0;
            int cx = static_cast<int>(std::floor(midX - p.blurred.x0));
            int cy = static_cast<int>(std::floor(midY - p.blurred.y0));
            mask = stretchMask(blur, p.blurred, cx, cy, p.cutW, p.cutH, p.part);
            if (!mask) return;
            mask = cache_.insert(std::move(partKey), mask);
        } else {
            mask = blur;
        }
    }
    composite(cr, p, *caster.look, mask, alpha, clip);
}

} // namespace pelmora::detail
