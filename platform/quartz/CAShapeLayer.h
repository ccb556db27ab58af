/*
 * Stores a path with its fill and stroke settings, which CARenderer reads from the layer's
 * presentation copy, or from the model when that copy is not a shape layer. The fill is painted
 * first and the stroke over it; both are skipped while the path is missing or empty.
 */
#pragma once

#include "platform/foundation/PelmoraExport.h"
#include "platform/quartz/CALayer.h"

enum class CAShapeLayerLineCap { butt, round, square };
enum class CAShapeLayerLineJoin { miter, round, bevel };
enum class CAShapeLayerFillRule { nonZero, evenOdd };

/// A layer that draws a path: filled, stroked, or both, with the stroke trimmed to
/// [strokeStart, strokeEnd] of its length (a progress ring animates strokeEnd).
class PELMORA_EXPORT CAShapeLayer : public CALayer {
    NS_OBJECT(CAShapeLayer, CALayer)
public:
    static std::shared_ptr<CAShapeLayer> layer();

    const std::optional<CGPath>& path() const { return path_; }
    void setPath(std::optional<CGPath> path);
    std::optional<CGColor> fillColor() const { return fillColor_; }
    void setFillColor(std::optional<CGColor> color);
    std::optional<CGColor> strokeColor() const { return strokeColor_; }
    void setStrokeColor(std::optional<CGColor> color);
    CGFloat lineWidth() const { return lineWidth_; }
    // Zero or less paints no stroke. With miter joins the renderer pads the path's box by five
    // widths plus one, so width 4 gives 21.
    void setLineWidth(CGFloat width);
    CAShapeLayerLineCap lineCap() const { return lineCap_; }
    void setLineCap(CAShapeLayerLineCap cap);
    CAShapeLayerLineJoin lineJoin() const { return lineJoin_; }
    void setLineJoin(CAShapeLayerLineJoin join);
    CAShapeLayerFillRule fillRule() const { return fillRule_; }
    void setFillRule(CAShapeLayerFillRule rule);
    CGFloat strokeStart() const { return strokeStart_; }
    // The stroke is drawn only while strokeStart is below strokeEnd: 0.5 to 0.5 paints nothing.
    void setStrokeStart(CGFloat value);
    CGFloat strokeEnd() const { return strokeEnd_; }
    void setStrokeEnd(CGFloat value);
    const std::vector<CGFloat>& lineDashPattern() const { return lineDashPattern_; }
    // Lengths are in the layer's coordinates, and an empty pattern strokes solid.
    void setLineDashPattern(std::vector<CGFloat> pattern);

protected:
    CAShapeLayer() = default;
    void copyPresentationStateTo(CALayer& copy) const override;
    CGRect paintedRect() const override;

private:
    std::optional<CGPath> path_;
    // With strokeColor_ empty, a layer given only a path is filled black and not stroked.
    std::optional<CGColor> fillColor_ = CGColor{0, 0, 0, 1};
    std::optional<CGColor> strokeColor_;
    CGFloat lineWidth_ = 1;
    CAShapeLayerLineCap lineCap_ = CAShapeLayerLineCap::butt;
    CAShapeLayerLineJoin lineJoin_ = CAShapeLayerLineJoin::miter;
    CAShapeLayerFillRule fillRule_ = CAShapeLayerFillRule::nonZero;
    CGFloat strokeStart_ = 0;
    CGFloat strokeEnd_ = 1;
    std::vector<CGFloat> lineDashPattern_;
};
