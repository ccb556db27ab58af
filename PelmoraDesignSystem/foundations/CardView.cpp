#include "PelmoraDesignSystem/foundations/CardView.h"

NS_DEFINE_CLASS(CardView, [](NSClass& c) {
    c.property("shadowOpacity", &CardView::setShadowOpacity, &CardView::shadowOpacity)
        .property("shadowColor", &CardView::setShadowColor, &CardView::shadowColor)
        .property("shadowOffset", &CardView::setShadowOffset, &CardView::shadowOffset)
        .property("shadowRadius", &CardView::setShadowRadius, &CardView::shadowRadius)
        .property("cornerRadius", &CardView::setCornerRadius, &CardView::cornerRadius);
})

void CardView::setDefaults() {
    shadowOpacity_ = 0.3f;
    shadowColor_ = UIColor::colorWithRed(0, 125 / 255.0, 188 / 255.0, 1); // #007DBC
    shadowOffset_ = {0, 0};
    shadowRadius_ = 4;
    cornerRadius_ = 4;
}

void CardView::initWithFrame(CGRect frame) {
    setDefaults();
    super::initWithFrame(frame);
    setupView();
}

void CardView::initWithCoder(NSCoder& coder) {
    setDefaults();
    super::initWithCoder(coder);
    setupView();
}

void CardView::prepareForInterfaceBuilder() {
    super::prepareForInterfaceBuilder();
    setupView();
}

void CardView::setupView() {
    layer().setShadowOpacity(shadowOpacity_);
    layer().setShadowColor(shadowColor_ ? std::optional(shadowColor_->CGColor()) : std::nullopt);
    layer().setShadowOffset(shadowOffset_);
    layer().setShadowRadius(shadowRadius_);
    layer().setCornerRadius(cornerRadius_);
    updateConstraints();
    layoutIfNeeded();
}

void CardView::setShadowOpacity(float opacity) {
    shadowOpacity_ = opacity;
    layer().setShadowOpacity(opacity);
}

void CardView::setShadowColor(UIColorRef color) {
    shadowColor_ = std::move(color);
    layer().setShadowColor(shadowColor_ ? std::optional(shadowColor_->CGColor()) : std::nullopt);
}

void CardView::setShadowOffset(CGSize offset) {
    shadowOffset_ = offset;
    layer().setShadowOffset(offset);
}

void CardView::setShadowRadius(CGFloat radius) {
    shadowRadius_ = radius;
    layer().setShadowRadius(radius);
}

void CardView::setCornerRadius(CGFloat radius) {
    cornerRadius_ = radius;
    layer().setCornerRadius(radius);
}
