/*
 * Holds a path with its fill and stroke settings, and reports the area they paint. Each setter
 * normalises its value where needed, returns early if nothing changed, then stores it inside a
 * Change scope and bumps the display generation. The painted area feeds damage tracking, while
 * copyPresentationStateTo carries the same settings into the copy that shows animated values.
 */
#include "platform/quartz/CAShapeLayer.h"

#include <algorithm>
#include <cmath>

NS_DEFINE_CLASS(CAShapeLayer, [](NSClass& c) {
    c.property("strokeStart", &CAShapeLayer::setStrokeStart, &CAShapeLayer::strokeStart)
        .property("strokeEnd", &CAShapeLayer::setStrokeEnd, &CAShapeLayer::strokeEnd)
        .property("lineWidth", &CAShapeLayer::setLineWidth, &CAShapeLayer::lineWidth)
        .property("fillColor", &CAShapeLayer::setFillColor, &CAShapeLayer::fillColor)
        .property("strokeColor", &CAShapeLayer::setStrokeColor, &CAShapeLayer::strokeColor);
})

namespace {
// NaN needs its own test because clamp would let it through; infinities end at 0 or 1.
CGFloat unit(CGFloat v, CGFloat fallback) {
    return std::isnan(v) ? fallback : std::clamp(v, 0.0, 1.0);
}
} // namespace

std::shared_ptr<CAShapeLayer> CAShapeLayer::layer() {
    return NSObject::make<CAShapeLayer>();
}

// Order matters here: the delegate is told while the old path is still readable, and the Change
// must exist before the assignment so that it damages the old area, then the new one when it
// leaves scope.
void CAShapeLayer::setPath(std::optional<CGPath> path) {
    if (path == path_) return;
    willChange("path");
    Change change(*this);
    path_ = std::move(path);
    changed();
}

void CAShapeLayer::setFillColor(std::optional<CGColor> color) {
    if (color == fillColor_) return;
    willChange("fillColor");
    Change change(*this);
    fillColor_ = color;
    changed();
}

void CAShapeLayer::setStrokeColor(std::optional<CGColor> color) {
    if (color == strokeColor_) return;
    willChange("strokeColor");
    Change change(*this);
    strokeColor_ = color;
    changed();
}

void CAShapeLayer::setLineWidth(CGFloat width) {
    // NaN and both infinities become 0, as do negative widths, so the padding in paintedRect stays
    // finite for ordinary widths.
    width = std::isfinite(width) ? std::max(0.0, width) : 0;
    if (width == lineWidth_) return;
    willChange("lineWidth");
    Change change(*this);
    lineWidth_ = width;
    changed();
}

// Cap, join, fill rule and dash pattern skip willChange, so the delegate hears nothing of them;
// they still damage and redraw.
void CAShapeLayer::setLineCap(CAShapeLayerLineCap cap) {
    if (cap == lineCap_) return;
    Change change(*this);
    lineCap_ = cap;
    changed();
}

void CAShapeLayer::setLineJoin(CAShapeLayerLineJoin join) {
    if (join == lineJoin_) return;
    Change change(*this);
    lineJoin_ = join;
    changed();
}

void CAShapeLayer::setFillRule(CAShapeLayerFillRule rule) {
    if (rule == fillRule_) return;
    Change change(*this);
    fillRule_ = rule;
    changed();
}

void CAShapeLayer::setStrokeStart(CGFloat value) {
    value = unit(value, 0);
    if (value == strokeStart_) return;
    willChange("strokeStart");
    Change change(*this);
    strokeStart_ = value;
    changed();
}

void CAShapeLayer::setStrokeEnd(CGFloat value) {
    // NaN falls back to 1 here but to 0 for the start, so bad input leaves that end of the path
    // untrimmed.
    value = unit(value, 1);
    if (value == strokeEnd_) return;
    willChange("strokeEnd");
    Change change(*this);
    strokeEnd_ = value;
    changed();
}

void CAShapeLayer::setLineDashPattern(std::vector<CGFloat> pattern) {
    if (pattern == lineDashPattern_) return;
    Change change(*this);
    lineDashPattern_ = std::move(pattern);
    changed();
}

// Deliberately generous: colours, dashes and the stroke's start and end are ignored. A width of 4
// pads the box by 21 with miter joins (5 * 4 + 1) and by 5 with others.
CGRect CAShapeLayer::paintedRect() const {
    CGRect painted = CALayer::paintedRect();
    // A path with points that are not finite is not drawn.
    if (!path_ || path_->isEmpty() || !pelmora::detail::pathPointsFinite(*path_)) return painted;
    // The stroke's reach: half the width, or a miter of up to five widths (limit 10).
    const double pad = (lineJoin_ == CAShapeLayerLineJoin::miter ? 5 : 1) * lineWidth_ + 1;
    return CGRectUnion(painted, CGRectInset(path_->boundingBox(), -pad, -pad));
}

void CAShapeLayer::copyPresentationStateTo(CALayer& copy) const {
    CALayer::copyPresentationStateTo(copy);
    auto* shape = dynamic_cast<CAShapeLayer*>(&copy);
    if (!shape) return;
    // Fields are assigned directly, so the copy sends no delegate calls and marks no damage. A
    // property added to this class must be added here too, or copies show its default.
    shape->path_ = path_;
    shape->fillColor_ = fillColor_;
    shape->strokeColor_ = strokeColor_;
    shape->lineWidth_ = lineWidth_;
    shape->lineCap_ = lineCap_;
    shape->lineJoin_ = lineJoin_;
    shape->fillRule_ = fillRule_;
    shape->strokeStart_ = strokeStart_;
    shape->strokeEnd_ = strokeEnd_;
    shape->lineDashPattern_ = lineDashPattern_;
}
