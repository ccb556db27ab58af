#pragma once

#include "platform/foundation/NSAttributedString.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/graphics/CGContext.h"
#include "platform/uikit/drawing/UIColor.h"
#include "platform/uikit/text/NSAttributedStringUIKit.h"
#include "platform/uikit/text/NSParagraphStyle.h"
#include "platform/uikit/text/UIFont.h"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace pelmora::detail {
class TextLayout;
}

/// What text without a font, colour or paragraph style attribute is set in: a label passes its
/// own font, colour, alignment and line-break mode here.
struct PELMORA_EXPORT UITextDefaults {
    UIFontRef font;       // null: the system font at 12 points
    UIColorRef textColor; // null: black
    NSTextAlignment alignment = NSTextAlignment::natural;
    NSLineBreakMode lineBreakMode = NSLineBreakMode::byWordWrapping;
};

/// One laid-out line, in points from the layout's top-left corner.
struct PELMORA_EXPORT UITextLine {
    CGFloat top = 0;
    CGFloat height = 0;
    CGFloat baseline = 0; // from the layout's top
    CGFloat width = 0;
};

/// An attributed string laid out in a limited room, ready to report its size and to draw.
///
/// The room: a width (wrapping) and a height; either is unlimited when 0, negative or not
/// finite. `numberOfLines` 0 is unlimited. When text is cut off, the last line that fits
/// holds the rest of the text truncated (or clipped) as its line-break mode says; wrapping
/// modes drop the remaining lines. `lineBreakMode`, when given, replaces every paragraph's own.
/// Sizes are raw points; a label's intrinsic size is each of them rounded up to a whole point.
class PELMORA_EXPORT UITextLayout {
public:
    UITextLayout(const NSAttributedString& text, CGSize limit, NSInteger numberOfLines = 0,
                 const UITextDefaults& defaults = {},
                 std::optional<NSLineBreakMode> lineBreakMode = std::nullopt,
                 bool truncateLastLine = false);

    ~UITextLayout();
    UITextLayout(UITextLayout&&) noexcept;
    UITextLayout& operator=(UITextLayout&&) noexcept;

    CGSize size() const;
    NSInteger lineCount() const;
    std::vector<UITextLine> lines() const;
    bool isTruncated() const;
    /// Baselines of the first and last lines, from the top.
    CGFloat firstBaseline() const;
    CGFloat lastBaseline() const;

    // Positions, in the layout's coordinates (as `draw` places the text in a rectangle at the
    // origin as wide as the width limit, or as the text when the width is unlimited). Offsets
    // are UTF-16 code units of the layout's text.
    /// The caret before the offset: x where it stands, the top and height of its line, width 0.
    CGRect caretRectForOffset(NSUInteger offset) const;
    /// The offset nearest to the point (a character boundary); points above the first line go
    /// to its line, below the last to the last line.
    NSUInteger offsetForPoint(CGPoint point) const;
    /// One rectangle per line the range touches, each from the range's start to its end on
    /// that line (a line break inside the range extends its line to the right edge).
    std::vector<CGRect> selectionRectsForRange(NSRange range) const;
    /// The line holding the offset (0-based) and the range of a line's characters without its
    /// line break.
    NSInteger lineIndexForOffset(NSUInteger offset) const;
    NSRange rangeOfLine(NSInteger line) const;

    /// Draws from the rectangle's top, each line aligned within the rectangle's width.
    void draw(CGContextRef context, CGRect rect) const;

    static CGSize measure(const NSAttributedString& text, CGSize limit, NSInteger numberOfLines,
                          std::optional<NSLineBreakMode> lineBreakMode = std::nullopt);
    /// Lays the text out in the rectangle's size and draws it there.
    static void draw(CGContextRef context, const NSAttributedString& text, CGRect rect,
                     NSInteger numberOfLines = 0,
                     std::optional<NSLineBreakMode> lineBreakMode = std::nullopt);

private:
    std::unique_ptr<pelmora::detail::TextLayout> layout_;
};

/// Options of the bounding-rectangle measurement, as the platform numbers them.
enum NSStringDrawingOptions : unsigned {
    NSStringDrawingUsesLineFragmentOrigin = 1u << 0,
    NSStringDrawingUsesFontLeading = 1u << 1,
    NSStringDrawingTruncatesLastVisibleLine = 1u << 5,
};

/// The size of the text on its own lines (it breaks only at line breaks); raw points.
PELMORA_EXPORT CGSize NSStringSizeWithAttributes(std::string_view text,
                                                 const NSAttributes& attributes);
PELMORA_EXPORT CGSize NSAttributedStringSize(const NSAttributedString& text);

/// The rectangle the text takes when set in `size`. With UsesLineFragmentOrigin the text
/// wraps at the width and the rectangle starts at the top-left; without it the text is one
/// line and the rectangle is relative to that line's baseline. The height limit counts only
/// with TruncatesLastVisibleLine, which then ends the last line that fits with an ellipsis.
PELMORA_EXPORT CGRect NSStringBoundingRectWithSize(std::string_view text, CGSize size,
                                                   unsigned options,
                                                   const NSAttributes& attributes);
PELMORA_EXPORT CGRect NSAttributedStringBoundingRectWithSize(const NSAttributedString& text,
                                                             CGSize size, unsigned options);

/// Draws the text wrapped in the rectangle, cut off at its height.
PELMORA_EXPORT void NSStringDrawInRect(CGContextRef context, std::string_view text, CGRect rect,
                                       const NSAttributes& attributes);
/// Draws the text on its own lines with the first line's top-left corner at `point`.
PELMORA_EXPORT void NSStringDrawAtPoint(CGContextRef context, std::string_view text, CGPoint point,
                                        const NSAttributes& attributes);
PELMORA_EXPORT void NSAttributedStringDrawInRect(CGContextRef context,
                                                 const NSAttributedString& text, CGRect rect);
