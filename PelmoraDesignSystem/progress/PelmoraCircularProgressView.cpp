#include "PelmoraDesignSystem/progress/PelmoraCircularProgressView.h"

#include "platform/quartz/CAAnimation.h"
#include "platform/uikit/drawing/UIBezierPath.h"
#include "platform/uikit/drawing/UIColor.h"

#include <numbers>

NS_DEFINE_CLASS(PelmoraCircularProgressView, [](NSClass& c) {
    c.property("percentageValue", &PelmoraCircularProgressView::setPercentageValue,
               &PelmoraCircularProgressView::percentageValue)
        .property("lineWidth", &PelmoraCircularProgressView::setLineWidth,
                  &PelmoraCircularProgressView::lineWidth)
        .property("animationDuration", &PelmoraCircularProgressView::setAnimationDuration,
                  &PelmoraCircularProgressView::animationDuration);
})

namespace {

// The ring's own two colours (not palette tokens), as single-precision components.
::CGColor trackColor() {
    return UIColor::colorWithRed(0.8862266f, 0.9513096f, 0.99927694f, 1)->CGColor();
}

::CGColor arcColor() {
    return UIColor::colorWithRed(0.014893868f, 0.47269565f, 0.9986569f, 1)->CGColor();
}

} // namespace

// Creation.

void PelmoraCircularProgressView::setDefaults() {
    percentageValue_ = 0;
    lineWidth_ = 8;
    animationDuration_ = 0;
    circleLayer_ = CAShapeLayer::layer();
    progressLayer_ = CAShapeLayer::layer();
}

void PelmoraCircularProgressView::initWithFrame(CGRect frame) {
    setDefaults();
    super::initWithFrame(frame);
    createCircularPath();
}

void PelmoraCircularProgressView::initWithCoder(NSCoder& coder) {
    setDefaults();
    super::initWithCoder(coder);
    createCircularPath();
}

// The base class's hooks are deliberately not called: the ring is all this view draws.
void PelmoraCircularProgressView::awakeFromNib() {
    createCircularPath();
}

void PelmoraCircularProgressView::prepareForInterfaceBuilder() {
    createCircularPath();
}

// The ring.

void PelmoraCircularProgressView::createCircularPath() {
    const CGRect box = frame();
    // The width alone sets the radius, also for a view that is not square; a frame narrower
    // than the line gives a radius of zero or below, which goes to the path as it is.
    const CGPoint centre{box.size.width / 2, box.size.height / 2};
    const CGFloat radius = box.size.width / 2 - lineWidth_ / 2;
    const CGFloat top = -std::numbers::pi / 2;
    const ::CGPath ring =
        UIBezierPath::bezierPathWithArcCenter(centre, radius, top, 3 * std::numbers::pi / 2, true)
            ->CGPath();

    circleLayer_->setPath(ring);
    circleLayer_->setFillColor(UIColor::clearColor()->CGColor());
    circleLayer_->setLineCap(CAShapeLayerLineCap::round);
    circleLayer_->setLineWidth(lineWidth_);
    circleLayer_->setStrokeColor(trackColor());

    progressLayer_->setPath(ring);
    progressLayer_->setFillColor(UIColor::clearColor()->CGColor());
    progressLayer_->setLineCap(CAShapeLayerLineCap::square);
    progressLayer_->setLineWidth(lineWidth_);
    progressLayer_->setStrokeEnd(0);
    progressLayer_->setStrokeColor(arcColor());

    // Again on a rebuild: the same two layers move back on top, track below arc.
    layer().addSublayer(circleLayer_);
    layer().addSublayer(progressLayer_);
}

// Progress.

void PelmoraCircularProgressView::progressAnimation(CGFloat percentage) {
    auto animation = CABasicAnimation::animationWithKeyPath("strokeEnd");
    animation->setDuration(animationDuration_);
    // No start value: it runs from what the arc shows when it is added.
    animation->setToValue(percentage);
    animation->setFillMode(kCAFillModeForwards);
    animation->setRemovedOnCompletion(false);
    progressLayer_->addAnimation(animation, animationKey);
}
