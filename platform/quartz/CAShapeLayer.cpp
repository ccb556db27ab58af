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
CGFloat unit(CGFloat v, CGFloat fallback) {
    return std::isnan(v) ? fallback : std::clamp(v, 0.0, 1.0);
}
} // namespace

std::shared_ptr<CAShapeLayer> CAShapeLayer::layer() {
    return NSObject::make<CAShapeLayer>();
}

void CAShapeLayer::setPath(std::optional<CGPath> path) {
    willChange("path");
    path_ = std::move(path);
    changed();
}

void CAShapeLayer::setFillColor(std::optional<CGColor> color) {
    willChange("fillColor");
    fillColor_ = color;
    changed();
}

void CAShapeLayer::setStrokeColor(std::optional<CGColor> color) {
    willChange("strokeColor");
    strokeColor_ = color;
    changed();
}

void CAShapeLayer::setLineWidth(CGFloat width) {
    willChange("lineWidth");
    lineWidth_ = std::isfinite(width) ? std::max(0.0, width) : 0;
    changed();
}

void CAShapeLayer::setLineCap(CAShapeLayerLineCap cap) {
    lineCap_ = cap;
    changed();
}

void CAShapeLayer::setLineJoin(CAShapeLayerLineJoin join) {
    lineJoin_ = join;
    changed();
}

void CAShapeLayer::setFillRule(CAShapeLayerFillRule rule) {
    fillRule_ = rule;
    changed();
}

void CAShapeLayer::setStrokeStart(CGFloat value) {
    willChange("strokeStart");
    strokeStart_ = unit(value, 0);
    changed();
}

void CAShapeLayer::setStrokeEnd(CGFloat value) {
    willChange("strokeEnd");
    strokeEnd_ = unit(value, 1);
    changed();
}

void CAShapeLayer::setLineDashPattern(std::vector<CGFloat> pattern) {
    lineDashPattern_ = std::move(pattern);
    changed();
}

void CAShapeLayer::copyPresentationStateTo(CALayer& copy) const {
    CALayer::copyPresentationStateTo(copy);
    auto* shape = dynamic_cast<CAShapeLayer*>(&copy);
    if (!shape) return;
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
