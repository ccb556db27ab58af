#pragma once

#include "platform/foundation/PelmoraExport.h"
#include "platform/graphics/CGColor.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/graphics/FontRegistry.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

typedef struct _cairo cairo_t;

namespace pelmora::detail {

/// The longest length the text system works with, in points: a room at least this wide or
/// tall is no limit, and a spacing or line height beyond it is set at it.
inline constexpr double kMaxTextExtent = 1e6;
/// The largest line-height multiple that applies.
inline constexpr double kMaxLineHeightMultiple = 100;

enum class TextAlignment { left, center, right, justified, natural };
enum class TextLineBreak { wordWrap, charWrap, clip, truncateHead, truncateTail, truncateMiddle };

/// How a paragraph is set. A paragraph takes the settings of its first character's run.
/// Lengths that are negative or not finite read as 0; lengths are at most kMaxTextExtent and
/// the multiple at most kMaxLineHeightMultiple.
struct PELMORA_INTERNAL TextParagraphSettings {
    TextAlignment alignment = TextAlignment::natural;
    TextLineBreak lineBreak = TextLineBreak::wordWrap;
    double lineSpacing = 0;        // added between two lines
    double paragraphSpacing = 0;   // added after a paragraph's last line, when another follows
    double lineHeightMultiple = 0; // 0: the font's own line height
    double minimumLineHeight = 0;  // 0: no minimum
    double maximumLineHeight = 0;  // 0: no maximum
    friend bool operator==(const TextParagraphSettings&, const TextParagraphSettings&) = default;
};

/// The look of a stretch of text. A null face means the system font's regular face.
struct PELMORA_INTERNAL TextStyle {
    FontFaceRef face;
    double size = 12;
    CGColor color{0, 0, 0, 1};
    double kern = 0;   // extra advance after each character, in points
    int underline = 0; // 0 none, 1 single, 2 thick (drawn single), 9 double
    bool strikethrough = false;
    TextParagraphSettings paragraph;
};

/// `length` bytes of the text, in order; runs that fall short of the text's end leave the rest
/// in the last run's style.
struct PELMORA_INTERNAL TextRun {
    std::size_t length = 0;
    TextStyle style;
};

struct PELMORA_INTERNAL TextContent {
    std::string text; // UTF-8; invalid bytes show as U+FFFD, NULs are dropped
    std::vector<TextRun> runs;
};

/// The room text may take. A width or height that is zero, negative, infinite or NaN is
/// unlimited; `numberOfLines` 0 is unlimited. `lineBreak`, when set, replaces every
/// paragraph's own line-break mode.
struct PELMORA_INTERNAL TextLimits {
    CGSize size{0, 0};
    int numberOfLines = 0;
    std::optional<TextLineBreak> lineBreak;
    /// When lines are cut off, end the last one with an ellipsis even if its paragraph wraps.
    bool truncateLastLine = false;
};

/// One laid-out line, in points from the layout's top-left corner.
struct PELMORA_INTERNAL TextLineMetrics {
    double top = 0;
    double height = 0;
    double baseline = 0; // from the layout's top
    double width = 0;
};

/// Text broken into lines, shaped and measured with Pango on the process's private font
/// configuration: hinting off and unhinted metrics, so sizes are the same on every machine and
/// at every scale. Lines stack at the fonts' own line heights (ascender - descender + line
/// gap), plus line spacing between lines. Lines never break inside a character cluster (a space
/// and the marks on it stay together). When the limits cut text off, the last line that
/// fits takes the rest of the text on one line, truncated or clipped as its mode says; the
/// wrapping modes simply drop the lines that do not fit.
///
/// Paragraphs of any length keep all their text: one too long for a single Pango layout is laid
/// out in chunks, with the same line breaks for ordinary text. A wrapped paragraph of 32 KB or
/// more is measured once on one line and broken here by Pango's rules (Pango would shape each
/// line again as it broke it), except where those need more than the measures (right to left,
/// tabs, letter spacing, justification, a word wider than the line); each such line is shaped
/// once more only when it is first drawn, and drawing skips lines outside the clip. Unwrapped,
/// a paragraph's line is drawn from several pieces; a truncated line sees only as much of the
/// rest as it can show, and an ellipsis where the rest was cut.
class PELMORA_INTERNAL TextLayout {
public:
    TextLayout(const TextContent& content, const TextLimits& limits);
    ~TextLayout();
    TextLayout(TextLayout&&) noexcept;
    TextLayout& operator=(TextLayout&&) noexcept;

    /// The text's size in points: the widest line by the lines' heights and spacings. Raw;
    /// ceilSize gives whole points.
    CGSize size() const;
    std::size_t lineCount() const;
    const std::vector<TextLineMetrics>& lines() const;
    /// True when text was left out: lines dropped or a line truncated.
    bool isTruncated() const;
    /// Baseline of the first and last lines from the top (0 without lines).
    double firstBaseline() const;
    double lastBaseline() const;

    // Positions, for editing. Offsets are UTF-16 code units of the content's text (one past
    // the end reads as the end); points are in the rectangle `draw` is given at the origin, as
    // wide as the width limit or, when the width is unlimited, as the text. An empty text has
    // one empty line, in its style, for its caret.
    /// The caret before the offset: where it stands across, its line's top and height, width 0.
    CGRect caretRect(std::size_t offset) const;
    /// The character boundary nearest the point, on the line at its height (the first line
    /// above the text, the last below). A wrapped line keeps its caret before its last
    /// character, as its end is where the next line starts.
    std::size_t offsetForPoint(CGPoint point) const;
    /// One rectangle per line the range touches, from the range's start to its end there,
    /// reaching the right edge where the range goes on past the line's end.
    std::vector<CGRect> selectionRects(std::size_t location, std::size_t length) const;
    /// The line holding the offset; a place where a line wraps belongs to the next line.
    std::size_t lineIndexForOffset(std::size_t offset) const;
    /// A line's first offset and the offset past its last character, its line break left out
    /// (the end of the text for a line past the last).
    std::pair<std::size_t, std::size_t> lineRange(std::size_t line) const;

    /// Draws the lines from the rectangle's top, each aligned within the rectangle's width.
    /// Clipped lines are cut at the rectangle's sides; nothing else is clipped.
    void draw(cairo_t* cr, CGRect rect) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

/// The size rounded up to whole points, as labels report their intrinsic size.
inline CGSize ceilSize(CGSize size) {
    return {std::ceil(size.width), std::ceil(size.height)};
}

/// The PostScript name of the face the text system sets `sample` in for a family request at a
/// weight and slant: what a font description naming that family really gets.
PELMORA_INTERNAL std::string faceUsedForText(std::string_view family, int weight, bool italic,
                                             std::string_view sample = "Hamburgefonstiv");

} // namespace pelmora::detail
