#pragma once

#include "platform/foundation/NSAttributedString.h"
#include "platform/graphics/TextEngine.h"
#include "platform/uikit/drawing/UIColor.h"
#include "platform/uikit/text/NSAttributedStringUIKit.h"
#include "platform/uikit/text/NSParagraphStyle.h"
#include "platform/uikit/text/UIFont.h"

#include <optional>
#include <string_view>
#include <vector>

/// What text without a font, colour or paragraph style attribute is set in: a label passes its
/// own font, colour, alignment and line-break mode here.
struct UITextDefaults {
    UIFontRef font;       // null: the system font at 12 points
    UIColorRef textColor; // null: black
    NSTextAlignment alignment = NSTextAlignment::natural;
    NSLineBreakMode lineBreakMode = NSLineBreakMode::byWordWrapping;
};

/// An attributed string laid out in a limited room, ready to report its size and to draw.
///
/// The room: a width (wrapping) and a height; either is unlimited when 0, negative or not
/// finite. `numberOfLines` 0 is unlimited. When text is cut off, the last line that fits
/// holds the rest of the text truncated (or clipped) as its line-break mode says; wrapping
/// modes drop the remaining lines. `lineBreakMode`, when given, replaces every paragraph's own.
/// Sizes are raw points; a label's intrinsic size is `pelmora::detail::ceilSize` of them.
class UITextLayout {
public:
    UITextLayout(const NSAttributedString& text, CGSize limit, NSInteger numberOfLines = 0,
                 const UITextDefaults& defaults = {},
                 std::optional<NSLineBreakMode> lineBreakMode = std::nullopt,
                 bool truncateLastLine = false);

    CGSize size() const { return layout_.size(); }
    NSInteger lineCount() const { return static_cast<NSInteger>(layout_.lineCount()); }
    const std::vector<pelmora::detail::TextLineMetrics>& lines() const { return layout_.lines(); }
    bool isTruncated() const { return layout_.isTruncated(); }
    /// Baselines of the first and last lines, from the top.
    CGFloat firstBaseline() const { return layout_.firstBaseline(); }
    CGFloat lastBaseline() const { return layout_.lastBaseline(); }

    /// Draws from the rectangle's top, each line aligned within the rectangle's width.
    void draw(cairo_t* cr, CGRect rect) const { layout_.draw(cr, rect); }

    static CGSize measure(const NSAttributedString& text, CGSize limit, NSInteger numberOfLines,
                          std::optional<NSLineBreakMode> lineBreakMode = std::nullopt);
    /// Lays the text out in the rectangle's size and draws it there.
    static void draw(cairo_t* cr, const NSAttributedString& text, CGRect rect,
                     NSInteger numberOfLines = 0,
                     std::optional<NSLineBreakMode> lineBreakMode = std::nullopt);

    /// The text system's form of an attributed string.
    static pelmora::detail::TextContent content(const NSAttributedString& text,
                                                const UITextDefaults& defaults = {});

private:
    pelmora::detail::TextLayout layout_;
};

pelmora::detail::TextLineBreak UITextLineBreak(NSLineBreakMode mode);
pelmora::detail::TextAlignment UITextAlignment(NSTextAlignment alignment);

/// Options of the bounding-rectangle measurement, as the platform numbers them.
enum NSStringDrawingOptions : unsigned {
    NSStringDrawingUsesLineFragmentOrigin = 1u << 0,
    NSStringDrawingUsesFontLeading = 1u << 1,
    NSStringDrawingTruncatesLastVisibleLine = 1u << 5,
};

/// The size of the text on its own lines (it breaks only at line breaks); raw points.
CGSize NSStringSizeWithAttributes(std::string_view text, const NSAttributes& attributes);
CGSize NSAttributedStringSize(const NSAttributedString& text);

/// The rectangle the text takes when set in `size`. With UsesLineFragmentOrigin the text
/// wraps at the width and the rectangle starts at the top-left; without it the text is one
/// line and the rectangle is relative to that line's baseline. The height limit counts only
/// with TruncatesLastVisibleLine, which then ends the last line that fits with an ellipsis.
CGRect NSStringBoundingRectWithSize(std::string_view text, CGSize size, unsigned options,
                                    const NSAttributes& attributes);
CGRect NSAttributedStringBoundingRectWithSize(const NSAttributedString& text, CGSize size,
                                              unsigned options);

/// Draws the text wrapped in the rectangle, cut off at its height.
void NSStringDrawInRect(cairo_t* cr, std::string_view text, CGRect rect,
                        const NSAttributes& attributes);
/// Draws the text on its own lines with the first line's top-left corner at `point`.
void NSStringDrawAtPoint(cairo_t* cr, std::string_view text, CGPoint point,
                         const NSAttributes& attributes);
void NSAttributedStringDrawInRect(cairo_t* cr, const NSAttributedString& text, CGRect rect);
