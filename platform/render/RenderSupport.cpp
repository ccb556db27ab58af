#include "platform/render/RenderSupport.h"

#include <cmath>

namespace pelmora::detail {

Box Box::roundedOut() const {
    return {std::floor(x0), std::floor(y0), std::ceil(x1), std::ceil(y1)};
}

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
    c.alpha *= unit(alpha);
    c = deviceColor(c);
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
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

} // namespace pelmora::detail
