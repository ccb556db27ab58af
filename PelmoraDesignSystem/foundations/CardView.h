#pragma once

#include "platform/uikit/view/UIView.h"

/// A plain container with rounded corners and a shadow. Each property mirrors one property of
/// the view's layer and is copied to it as soon as it is set.
class CardView : public UIView {
    NS_OBJECT(CardView, UIView)
public:
    void initWithFrame(CGRect frame) override;
    void initWithCoder(NSCoder& coder) override;
    void prepareForInterfaceBuilder() override;

    float shadowOpacity() const { return shadowOpacity_; }
    void setShadowOpacity(float opacity);
    UIColorRef shadowColor() const { return shadowColor_; }
    void setShadowColor(UIColorRef color);
    CGSize shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(CGSize offset);
    CGFloat shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(CGFloat radius);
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
