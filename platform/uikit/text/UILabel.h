#pragma once

#include "platform/foundation/NSAttributedString.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/text/NSParagraphStyle.h"
#include "platform/uikit/text/UIFont.h"
#include "platform/uikit/text/UITextLayout.h"
#include "platform/uikit/view/UIView.h"

#include <optional>

/// Shows text: plain with the label's font, colour and alignment, or attributed. One line with
/// the tail truncated by default; with more lines it wraps to the width layout gives it.
class PELMORA_EXPORT UILabel : public UIView {
    NS_OBJECT(UILabel, UIView)
public:
    void initWithFrame(CGRect frame) override;
    void initWithCoder(NSCoder& coder) override;

    /// The text, or nothing when the label has none.
    std::optional<std::string> text() const;
    void setText(std::optional<std::string> text);
    const NSAttributedStringRef& attributedText() const { return attributedText_; }
    void setAttributedText(NSAttributedStringRef text);

    const UIFontRef& font() const { return font_; }
    void setFont(UIFontRef font);
    const UIColorRef& textColor() const { return textColor_; }
    void setTextColor(UIColorRef color);
    NSTextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(NSTextAlignment alignment);
    long numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(long lines);
    NSLineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(NSLineBreakMode mode);
    CGFloat preferredMaxLayoutWidth() const { return preferredMaxLayoutWidth_; }
    void setPreferredMaxLayoutWidth(CGFloat width);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);

    CGSize intrinsicContentSize() const override;
    bool intrinsicHeightDependsOnWidth() const override;
    CGSize intrinsicContentSizeForWidth(CGFloat width) const override;
    CGSize sizeThatFits(CGSize size) const override;
    /// The rectangle the text takes inside `bounds`, vertically centred.
    CGRect textRectForBounds(CGRect bounds, long numberOfLines) const;

protected:
    void drawContent(CGContextRef context, CGRect bounds) override;
    bool hasCustomDrawing() const override;
    /// Text and layout changed: redraw, and tell layout.
    void textDidChange();
    /// Only the look changed (colour, alignment, enabled): redraw.
    void appearanceDidChange();

private:
    CGSize measure(CGFloat width, CGFloat height, long lines) const;

    NSAttributedStringRef attributedText_;
    UIFontRef font_;
    UIColorRef textColor_;
    NSTextAlignment alignment_ = NSTextAlignment::natural;
    long numberOfLines_ = 1;
    NSLineBreakMode lineBreakMode_ = NSLineBreakMode::byTruncatingTail;
    CGFloat preferredMaxLayoutWidth_ = 0;
    bool enabled_ = true;
    mutable std::optional<CGSize> naturalSize_; // the intrinsic size of the current text
    std::optional<UITextLayout> drawn_;         // the layout last drawn, at drawnSize_
    CGSize drawnSize_;
};
