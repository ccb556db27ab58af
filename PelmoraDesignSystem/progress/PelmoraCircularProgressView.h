#pragma once

#include "platform/foundation/PelmoraExport.h"
#include "platform/quartz/CAShapeLayer.h"
#include "platform/uikit/view/UIView.h"

#include <memory>

/// A progress ring: a light-blue track round the whole circle and, above it, a blue arc that
/// starts at 12 o'clock and runs clockwise over a fraction of the circle. It has no subviews;
/// it draws with two shape layers on its own layer.
///
/// The ring is built from the view's frame when the view is made, and again by `awakeFromNib`
/// (or `prepareForInterfaceBuilder`); layout passes do not rebuild it. The radius follows the
/// width alone: half the width less half the line width.
///
///     auto ring = UIView::makeWithFrame<PelmoraCircularProgressView>(CGRectMake(0, 0, 50, 50));
///     ring->progressAnimation(0.4);
///
/// Interface-file attributes: "percentageValue", "lineWidth", "animationDuration" (numbers).
class PELMORA_EXPORT PelmoraCircularProgressView : public UIView {
    NS_OBJECT(PelmoraCircularProgressView, UIView)
public:
    /// The defaults (line width 8, duration 0), then the ring from `frame`, with no arc.
    void initWithFrame(CGRect frame) override;
    void initWithCoder(NSCoder& coder) override;
    /// Build the ring again from the frame and line width of this moment.
    void awakeFromNib() override;
    void prepareForInterfaceBuilder() override;

    /// Animates the arc's end to `percentage` of the circle (0 empty, 1 the full ring) from
    /// what it shows now, over `animationDuration`. The value is passed on as given: above 1
    /// draws the full ring, below 0 nothing. The arc keeps the end value once the animation
    /// is over; the arc layer's own stroke end stays 0.
    void progressAnimation(CGFloat percentage);

    /// The key the arc's animation is added under; a new call replaces the previous one.
    static constexpr const char* animationKey = "progressAnim";

    // Plain stored values: setting one changes nothing on screen.
    /// For the host's own use; drawing never reads it.
    CGFloat percentageValue() const { return percentageValue_; }
    void setPercentageValue(CGFloat value) { percentageValue_ = value; }
    /// The stroke width of track and arc, read when the ring is built.
    CGFloat lineWidth() const { return lineWidth_; }
    void setLineWidth(CGFloat width) { lineWidth_ = width; }
    /// Seconds per progress animation. 0 (the default) is passed on as it is, and the
    /// animation layer then runs its own default of 0.25 s.
    double animationDuration() const { return animationDuration_; }
    void setAnimationDuration(double duration) { animationDuration_ = duration; }

    // The two layers, made with the view and kept while it lives.
    /// The track: round caps, stroke end 1, below the arc.
    const std::shared_ptr<CAShapeLayer>& circleLayer() const { return circleLayer_; }
    /// The arc: square caps, stroke end 0; what it shows lives in its animation.
    const std::shared_ptr<CAShapeLayer>& progressLayer() const { return progressLayer_; }

protected:
    PelmoraCircularProgressView() = default;

private:
    void setDefaults();
    /// The ring from the frame and line width of this moment; puts the two layers back on top.
    void createCircularPath();

    CGFloat percentageValue_ = 0;
    CGFloat lineWidth_ = 8;
    double animationDuration_ = 0;
    std::shared_ptr<CAShapeLayer> circleLayer_;
    std::shared_ptr<CAShapeLayer> progressLayer_;
};
