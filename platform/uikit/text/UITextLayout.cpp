#include "platform/uikit/text/UITextLayout.h"

#include "platform/graphics/TextEngine.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace pelmora::detail;

TextLineBreak lineBreakOf(NSLineBreakMode mode) {
    switch (mode) {
    case NSLineBreakMode::byCharWrapping:
        return TextLineBreak::charWrap;
    case NSLineBreakMode::byClipping:
        return TextLineBreak::clip;
    case NSLineBreakMode::byTruncatingHead:
        return TextLineBreak::truncateHead;
    case NSLineBreakMode::byTruncatingTail:
        return TextLineBreak::truncateTail;
    case NSLineBreakMode::byTruncatingMiddle:
        return TextLineBreak::truncateMiddle;
    default:
        return TextLineBreak::wordWrap;
    }
}

TextAlignment alignmentOf(NSTextAlignment alignment) {
    switch (alignment) {
    case NSTextAlignment::left:
        return TextAlignment::left;
    case NSTextAlignment::center:
        return TextAlignment::center;
    case NSTextAlignment::right:
        return TextAlignment::right;
    case NSTextAlignment::justified:
        return TextAlignment::justified;
    default:
        return TextAlignment::natural;
    }
}

template <class T>
std::shared_ptr<T> objectAttribute(const NSAttributes& attributes, const std::string& name) {
    auto found = attributes.find(name);
    if (found == attributes.end()) return nullptr;
    auto value = found->second.as<std::shared_ptr<T>>();
    return value ? *value : nullptr;
}

double numberAttribute(const NSAttributes& attributes, const std::string& name) {
    auto found = attributes.find(name);
    if (found == attributes.end()) return 0;
    auto value = found->second.as<double>();
    return value && std::isfinite(*value) ? *value : 0;
}

long styleAttribute(const NSAttributes& attributes, const std::string& name) {
    double value = numberAttribute(attributes, name);
    return std::fabs(value) < 1e9 ? static_cast<long>(value) : 0;
}

TextParagraphSettings settingsOf(const NSParagraphStyle& style) {
    TextParagraphSettings settings;
    settings.alignment = alignmentOf(style.alignment());
    settings.lineBreak = lineBreakOf(style.lineBreakMode());
    settings.lineSpacing = style.lineSpacing();
    settings.paragraphSpacing = style.paragraphSpacing();
    settings.lineHeightMultiple = style.lineHeightMultiple();
    settings.minimumLineHeight = style.minimumLineHeight();
    settings.maximumLineHeight = style.maximumLineHeight();
    return settings;
}

TextLimits limitsFor(CGSize limit, NSInteger numberOfLines,
                     std::optional<NSLineBreakMode> lineBreakMode, bool truncateLastLine) {
    TextLimits limits;
    limits.size = limit;
    limits.numberOfLines =
        numberOfLines > 0 && numberOfLines < 1'000'000 ? static_cast<int>(numberOfLines) : 0;
    if (lineBreakMode) limits.lineBreak = lineBreakOf(*lineBreakMode);
    limits.truncateLastLine = truncateLastLine;
    return limits;
}

NSAttributedStringRef plain(std::string_view text, const NSAttributes& attributes) {
    return NSAttributedString::create(std::string(text), attributes);
}

TextContent contentOf(const NSAttributedString& text, const UITextDefaults& defaults) {
    TextContent content;
    content.text = text.string();
    const UIFontRef defaultFont = defaults.font ? defaults.font : UIFont::systemFontOfSize(12);
    const CGColor defaultColor = defaults.textColor ? defaults.textColor->CGColor() : CGColor{};
    TextParagraphSettings defaultParagraph;
    defaultParagraph.alignment = alignmentOf(defaults.alignment);
    defaultParagraph.lineBreak = lineBreakOf(defaults.lineBreakMode);
    auto runOf = [&](const NSAttributes& attributes, std::size_t length) {
        TextRun textRun;
        textRun.length = length;
        UIFontRef font = objectAttribute<UIFont>(attributes, NSFontAttributeName);
        if (!font) font = defaultFont;
        textRun.style.face = font->face();
        textRun.style.size = font->pointSize();
        UIColorRef color = objectAttribute<UIColor>(attributes, NSForegroundColorAttributeName);
        textRun.style.color = color ? color->CGColor() : defaultColor;
        NSParagraphStyleRef paragraph =
            objectAttribute<NSParagraphStyle>(attributes, NSParagraphStyleAttributeName);
        textRun.style.paragraph = paragraph ? settingsOf(*paragraph) : defaultParagraph;
        textRun.style.kern = numberAttribute(attributes, NSKernAttributeName);
        textRun.style.underline =
            static_cast<int>(styleAttribute(attributes, NSUnderlineStyleAttributeName) & 0xFF);
        textRun.style.strikethrough =
            styleAttribute(attributes, NSStrikethroughStyleAttributeName) != 0;
        return textRun;
    };

    // One pass from UTF-16 run lengths to byte lengths (the text is well-formed UTF-8); a run
    // that ends inside a surrogate pair keeps the whole character.
    const std::string& bytes = content.text;
    std::size_t byte = 0;
    NSUInteger unit = 0;
    NSUInteger end = 0;
    for (const auto& run : text.runs()) {
        end += run.length;
        const std::size_t start = byte;
        while (byte < bytes.size() && unit < end) {
            const auto lead = static_cast<unsigned char>(bytes[byte]);
            const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            unit += length == 4 ? 2 : 1;
            byte = std::min(bytes.size(), byte + length);
        }
        content.runs.push_back(runOf(run.attributes, byte - start));
    }
    // An empty text has no runs: it takes the defaults, which set its caret's line.
    if (content.runs.empty()) content.runs.push_back(runOf({}, 0));
    return content;
}

} // namespace

UITextLayout::UITextLayout(const NSAttributedString& text, CGSize limit, NSInteger numberOfLines,
                           const UITextDefaults& defaults,
                           std::optional<NSLineBreakMode> lineBreakMode, bool truncateLastLine)
    : layout_(std::make_unique<TextLayout>(
          contentOf(text, defaults),
          limitsFor(limit, numberOfLines, lineBreakMode, truncateLastLine))) {}

UITextLayout::~UITextLayout() = default;
UITextLayout::UITextLayout(UITextLayout&&) noexcept = default;
UITextLayout& UITextLayout::operator=(UITextLayout&&) noexcept = default;

CGSize UITextLayout::size() const {
    return layout_->size();
}
NSInteger UITextLayout::lineCount() const {
    return static_cast<NSInteger>(layout_->lineCount());
}
bool UITextLayout::isTruncated() const {
    return layout_->isTruncated();
}
CGFloat UITextLayout::firstBaseline() const {
    return layout_->firstBaseline();
}
CGFloat UITextLayout::lastBaseline() const {
    return layout_->lastBaseline();
}
void UITextLayout::draw(CGContextRef context, CGRect rect) const {
    layout_->draw(context, rect);
}

CGRect UITextLayout::caretRectForOffset(NSUInteger offset) const {
    return layout_->caretRect(offset);
}

NSUInteger UITextLayout::offsetForPoint(CGPoint point) const {
    return layout_->offsetForPoint(point);
}

std::vector<CGRect> UITextLayout::selectionRectsForRange(NSRange range) const {
    return layout_->selectionRects(range.location, range.length);
}

NSInteger UITextLayout::lineIndexForOffset(NSUInteger offset) const {
    return static_cast<NSInteger>(layout_->lineIndexForOffset(offset));
}

NSRange UITextLayout::rangeOfLine(NSInteger line) const {
    const auto [start, end] = layout_->lineRange(line < 0 ? 0 : static_cast<std::size_t>(line));
    if (line < 0) return {start, 0};
    return {start, end - start};
}

std::vector<UITextLine> UITextLayout::lines() const {
    std::vector<UITextLine> lines;
    lines.reserve(layout_->lines().size());
    for (const TextLineMetrics& line : layout_->lines())
        lines.push_back({line.top, line.height, line.baseline, line.width});
    return lines;
}

CGSize UITextLayout::measure(const NSAttributedString& text, CGSize limit, NSInteger numberOfLines,
                             std::optional<NSLineBreakMode> lineBreakMode) {
    return UITextLayout(text, limit, numberOfLines, {}, lineBreakMode).size();
}

void UITextLayout::draw(CGContextRef cr, const NSAttributedString& text, CGRect rect,
                        NSInteger numberOfLines, std::optional<NSLineBreakMode> lineBreakMode) {
    UITextLayout(text, CGRectStandardize(rect).size, numberOfLines, {}, lineBreakMode)
        .draw(cr, rect);
}

CGSize NSAttributedStringSize(const NSAttributedString& text) {
    // Unlimited room: the text breaks only where it has line breaks.
    return UITextLayout(text, {0, 0}).size();
}

CGSize NSStringSizeWithAttributes(std::string_view text, const NSAttributes& attributes) {
    return NSAttributedStringSize(*plain(text, attributes));
}

CGRect NSAttributedStringBoundingRectWithSize(const NSAttributedString& text, CGSize size,
                                              unsigned options) {
    if (!(options & NSStringDrawingUsesLineFragmentOrigin)) {
        UITextLayout layout(text, {size.width, 0}, 1);
        return {{0, -layout.firstBaseline()}, layout.size()};
    }
    const bool truncate = (options & NSStringDrawingTruncatesLastVisibleLine) != 0;
    UITextLayout layout(text, {size.width, truncate ? size.height : 0}, 0, {}, std::nullopt,
                        truncate);
    return {{0, 0}, layout.size()};
}

CGRect NSStringBoundingRectWithSize(std::string_view text, CGSize size, unsigned options,
                                    const NSAttributes& attributes) {
    return NSAttributedStringBoundingRectWithSize(*plain(text, attributes), size, options);
}

void NSAttributedStringDrawInRect(CGContextRef cr, const NSAttributedString& text, CGRect rect) {
    UITextLayout::draw(cr, text, rect);
}

void NSStringDrawInRect(CGContextRef cr, std::string_view text, CGRect rect,
                        const NSAttributes& attributes) {
    NSAttributedStringDrawInRect(cr, *plain(text, attributes), rect);
}

void NSStringDrawAtPoint(CGContextRef cr, std::string_view text, CGPoint point,
                         const NSAttributes& attributes) {
    UITextLayout layout(*plain(text, attributes), {0, 0});
    layout.draw(cr, {point, layout.size()});
}
