#include "PelmoraDesignSystem/foundations/LayerShadow.h"

#include "platform/uikit/drawing/UIBezierPath.h"

void applyShadow(CALayer& layer, const UIColorRef& color, float alpha, CGFloat pointX,
                 CGFloat pointY, CGFloat blur, CGFloat spread) {
    layer.setMasksToBounds(false);
    layer.setShadowColor(color ? std::optional(color->CGColor()) : std::nullopt);
    layer.setShadowOpacity(alpha);
    layer.setShadowOffset({pointX, pointY});
    layer.setShadowRadius(blur * 0.5); // a designer's blur is twice the layer's radius
    if (spread == 0) {
        layer.setShadowPath(std::nullopt);
    } else {
        CGRect rect = CGRectInset(layer.bounds(), -spread, -spread);
        layer.setShadowPath(UIBezierPath::bezierPathWithRect(rect)->CGPath());
    }
}

void applyStandardShadow(CALayer& layer) {
    applyShadow(layer, UIColor::blackColor(), 0.2f, 0, 2, 8, 0);
}
