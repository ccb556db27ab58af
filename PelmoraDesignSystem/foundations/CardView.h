#pragma once

#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/view/UIView.h"

/// A plain container with rounded corners and a shadow. Each property mirrors one property of
/// the view's layer and is copied to it as soon as it is set.
///
/// Defaults: shadow opacity 0.3, shadow colour #007DBC (red 0, green 125, blue 188, alpha 1),
/// shadow offset (0, 0), shadow radius 4, corner radius 4. The default shadow colour is not a
/// palette token (no token is #007DBC; blue50 is #0079FF): set `shadowColor` to a token, or to
/// black for the standard shadow's grey, when a screen needs it. The card paints no background
/// of its own and leaves masking to bounds and the shadow path alone.
///
/// Built by both initialisers (in code `UIView::makeWithFrame<CardView>(frame)`); from an
/// interface file its attributes ("shadowOpacity", "shadowColor", "shadowOffset",
/// "shadowRadius", "cornerRadius") arrive through the setters after the defaults.
class PELMORA_EXPORT CardView : public UIView {
    NS_OBJECT(CardView, UIView)
public:
    void initWithFrame(CGRect frame) override;
    void initWithCoder(NSCoder& coder) override;
    void prepareForInterfaceBuilder() override;

    /// 0.3 by default.
    float shadowOpacity() const { return shadowOpacity_; }
    void setShadowOpacity(float opacity);
    /// #007DBC by default (not a palette token).
    UIColorRef shadowColor() const { return shadowColor_; }
    void setShadowColor(UIColorRef color);
    /// (0, 0) by default.
    CGSize shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(CGSize offset);
    /// 4 points by default (the layer's radius: the blur's standard deviation).
    CGFloat shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(CGFloat radius);
    /// 4 points by default.
    CGFloat cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(CGFloat radius);

private:
    void setDefaults();
    void setupView();

    float shadowOpacity_ = 0.3f;
    UIColorRef shadowColor_;
    CGSize shadowOffset_{0, 0};
    CGFloat shadowRadius_ = 4;
    CGFloat cornerRadius_ = 4;
};
