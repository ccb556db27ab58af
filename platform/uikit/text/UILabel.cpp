#include "platform/uikit/text/UILabel.h"

#include "platform/graphics/TextEngine.h"
#include "platform/uikit/text/UITextLayout.h"

#include <cairo.h>
#include <cmath>

NS_DEFINE_CLASS(UILabel, [](NSClass& c) {
    c.property("text", &UILabel::setText, &UILabel::text)
        .property("numberOfLines", &UILabel::setNumberOfLines, &UILabel::numberOfLines)
        .property("font", &UILabel::setFont, &UILabel::font)
        .property("textColor", &UILabel::setTextColor, &UILabel::textColor)
        .property("enabled", &UILabel::setEnabled, &UILabel::isEnabled);
})

void UILabel::initWithFrame(CGRect frame) {
    font_ = UIFont::systemFontOfSize(17);
    textColor_ = UIColor::blackColor();
    super::initWithFrame(frame);
    setUserInteractionEnabled(false);
}

void UILabel::initWithCoder(NSCoder& coder) {
    font_ = UIFont::systemFontOfSize(17);
    textColor_ = UIColor::blackColor();
    super::initWithCoder(coder);
    setUserInteractionEnabled(false);
    if (auto text = coder.decode<std::string>("text")) setText(*text);
    if (auto lines = coder.decode<long>("numberOfLines")) setNumberOfLines(*lines);
}

std::optional<std::string> UILabel::text() const {
    if (!attributedText_) return std::nullopt;
    return attributedText_->string();
}

void UILabel::setText(std::optional<std::string> text) {
    attributedText_ = text ? NSAttributedString::create(std::move(*text)) : nullptr;
    textDidChange();
}

void UILabel::setAttributedText(NSAttributedStringRef text) {
    attributedText_ = text ? text->copy() : nullptr;
    textDidChange();
}

void UILabel::setFont(UIFontRef font) {
    font_ = font ? std::move(font) : UIFont::systemFontOfSize(17);
    textDidChange();
}

void UILabel::setTextColor(UIColorRef color) {
    textColor_ = color ? std::move(color) : UIColor::blackColor();
    appearanceDidChange();
}

void UILabel::setTextAlignment(NSTextAlignment alignment) {
    alignment_ = alignment;
    appearanceDidChange();
}

void UILabel::setNumberOfLines(long lines) {
    numberOfLines_ = lines < 0 ? 0 : lines;
    textDidChange();
}

void UILabel::setLineBreakMode(NSLineBreakMode mode) {
    lineBreakMode_ = mode;
    textDidChange();
}

void UILabel::setPreferredMaxLayoutWidth(CGFloat width) {
    preferredMaxLayoutWidth_ = std::isfinite(width) && width > 0 ? width : 0;
    textDidChange();
}

void UILabel::setEnabled(bool enabled) {
    enabled_ = enabled;
    appearanceDidChange();
}

void UILabel::appearanceDidChange() {
    drawn_.reset();
    layer().setNeedsDisplay();
}

void UILabel::textDidChange() {
    naturalSize_.reset();
    appearanceDidChange();
    invalidateIntrinsicContentSize();
}

CGSize UILabel::measure(CGFloat width, CGFloat height, long lines) const {
    if (!attributedText_ || attributedText_->length() == 0) return CGSizeZero;
    UITextDefaults defaults{font_, textColor_, alignment_, lineBreakMode_};
    UITextLayout layout(*attributedText_, {width, height}, lines, defaults, lineBreakMode_);
    return pelmora::detail::ceilSize(layout.size());
}

CGSize UILabel::intrinsicContentSize() const {
    // Without text a label takes no room, as on the platform.
    if (!naturalSize_) {
        CGFloat width = numberOfLines_ != 1 ? preferredMaxLayoutWidth_ : 0;
        naturalSize_ = measure(width, 0, numberOfLines_);
    }
    return *naturalSize_;
}

bool UILabel::intrinsicHeightDependsOnWidth() const {
    return numberOfLines_ != 1 && preferredMaxLayoutWidth_ == 0;
}

CGSize UILabel::intrinsicContentSizeForWidth(CGFloat width) const {
    CGSize natural = intrinsicContentSize();
    if (!intrinsicHeightDependsOnWidth() || width <= 0) return natural;
    CGSize wrapped = measure(width, 0, numberOfLines_);
    return {natural.width, wrapped.height};
}

CGSize UILabel::sizeThatFits(CGSize size) const {
    CGFloat width = numberOfLines_ != 1 ? size.width : 0;
    return measure(width, 0, numberOfLines_);
}

CGRect UILabel::textRectForBounds(CGRect bounds, long numberOfLines) const {
    CGSize size = measure(bounds.size.width, bounds.size.height, numberOfLines);
    CGFloat height = std::min(size.height, bounds.size.height);
    return {{bounds.origin.x, bounds.origin.y + (bounds.size.height - height) / 2},
            {bounds.size.width, height}};
}

bool UILabel::hasCustomDrawing() const {
    return attributedText_ && attributedText_->length() > 0;
}

void UILabel::drawContent(CGContextRef cr, CGRect bounds) {
    if (!hasCustomDrawing() || !cr) return;
    // Laid out once per text, look and size, not once per frame.
    if (!drawn_ || drawnSize_ != bounds.size) {
        UIColorRef color =
            enabled_ ? textColor_ : textColor_->colorWithAlphaComponent(0.5 * textColor_->alpha());
        UITextDefaults defaults{font_, color, alignment_, lineBreakMode_};
        drawn_.emplace(*attributedText_, bounds.size, numberOfLines_, defaults, lineBreakMode_);
        drawnSize_ = bounds.size;
    }
    const UITextLayout& layout = *drawn_;
    CGFloat height = std::min<CGFloat>(layout.size().height, bounds.size.height);
    // Text sits vertically centred in a taller label.
    CGRect rect{
        {bounds.origin.x, bounds.origin.y + std::max(0.0, (bounds.size.height - height) / 2)},
        {bounds.size.width, bounds.size.height}};
    layout.draw(cr, rect);
}
