// Attributed text with hostile attributes, laid out and measured the ways the toolkit offers:
// the text layout itself, a label's fitting sizes, the bounding-rectangle measurements, and
// now and then a label drawn into a small bitmap.
//
// The text mixes scripts, combining marks, emoji sequences, bidirectional controls, line and
// paragraph separators, NULs and ill-formed bytes (at most 4 KB, so each run stays fast, but
// now and then repeated to 36 KB).
// Attributes land on random ranges, in and out of bounds: fonts of any size (0, negative,
// huge, NaN), colours with components out of range, kerning, underlines, and paragraph styles
// with spacings and line heights from 1e308 to NaN; some carry a value of the wrong type.
//
// Invariant: every size measured is a finite number, at least 0, and every line's metrics are
// finite.
#include "FuzzInput.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "platform/render/CARenderer.h"
#include "platform/uikit/text/NSAttributedStringUIKit.h"
#include "platform/uikit/text/NSParagraphStyle.h"
#include "platform/uikit/text/UILabel.h"
#include "platform/uikit/text/UITextLayout.h"

#include <cmath>
#include <limits>
#include <string>

namespace {

using pelmora::fuzz::ByteReader;

constexpr std::string_view kTarget = "text_layout";
constexpr std::size_t kMaxText = 4096;
constexpr std::size_t kLongText = 36 * 1024;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

const char* const kFragments[] = {
    "Hello",
    " ",
    "world",
    "\n",
    "\r\n",
    "\r",
    "\t",
    "\xE2\x80\xA8", // line separator
    "\xE2\x80\xA9", // paragraph separator
    "Pneumonoultramicroscopicsilicovolcanoconiosis",
    "Rp 1.234.567",
    "a-b/c",
    "a\xCC\x81\xCC\x82\xCC\x83\xCC\xA3",                                        // stacked marks
    "\xCC\xB6\xCC\xB6\xCC\xB6\xCC\xB6\xCC\xB6\xCC\xB6",                         // marks, no base
    "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", // family
    "\xF0\x9F\x87\xAE\xF0\x9F\x87\xA9",                                         // flag
    "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD",                                         // skin tone
    "1\xEF\xB8\x8F\xE2\x83\xA3",                                                // keycap
    "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7",                                 // Arabic
    "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D",                                         // Hebrew
    "\xE2\x80\xAE",                                                             // RLO
    "\xE2\x81\xA7",                                                             // LRI
    "\xE2\x81\xA9",                                                             // PDI
    "\xE2\x80\x8F",                                                             // RLM
    "\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA\xE0\xB8\x94\xE0\xB8\xB5", // Thai
    "\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87", // Devanagari
    "\xE6\xBC\xA2\xE5\xAD\x97\xE3\x81\x8B\xE3\x81\xAA",                         // CJK, kana
    "\xE2\x80\x8D",                                                             // ZWJ
    "\xE2\x80\x8B",                                                             // ZWSP
    "\xC2\xAD",                                                                 // soft hyphen
    "\xEF\xBB\xBF",                                                             // BOM
    "\xEF\xBF\xBD",                                                             // U+FFFD
    "\xEF\xB8\x8F",                                                             // VS16
    "\xFF",                                                                     // ill-formed:
    "\xED\xA0\x80",                                                             // a surrogate
    "\x80",                                                                     // a lone trail
    "\xF0\x9F\x91",                                                             // cut short
    "\xC0\xAF",                                                                 // overlong
    "\0"};

const double kLengths[] = {0,      -0.0,   -1,   0.5, 1,    4,     12,    17,
                           24,     100,    1000, 1e6, 1e15, 1e154, 1e300, 1e308,
                           -1e308, 5e-324, 1e-9, -17, 390,  kNaN,  kInf,  -kInf};
const double kComponents[] = {0, 0.5, 1, -1, 2, 1e308, kNaN, kInf};
constexpr NSInteger kMostLines = std::numeric_limits<NSInteger>::max();
const NSInteger kLineCounts[] = {0, 1, 2, 3, 7, -1, kMostLines, -kMostLines - 1};
const long kUnderlines[] = {NSUnderlineStyleNone,
                            NSUnderlineStyleSingle,
                            NSUnderlineStyleThick,
                            NSUnderlineStyleDouble,
                            -1,
                            0x7fffffff,
                            0x209};
const std::string* const kAttributeNames[] = {
    &NSFontAttributeName, &NSForegroundColorAttributeName, &NSParagraphStyleAttributeName,
    &NSKernAttributeName, &NSUnderlineStyleAttributeName,  &NSStrikethroughStyleAttributeName};

double length(ByteReader& in) {
    std::uint8_t mode = in.byte();
    if (mode < 0xF0) return kLengths[mode % std::size(kLengths)];
    return in.rawDouble();
}

std::string text(ByteReader& in) {
    std::string result;
    for (int pieces = in.byte() % 32; pieces > 0 && result.size() < kMaxText; --pieces) {
        std::uint8_t mode = in.byte();
        if (mode < 0xD0) {
            const char* piece = kFragments[mode % std::size(kFragments)];
            result += *piece ? std::string(piece) : std::string(1, '\0');
        } else if (mode < 0xF0) {
            // Long runs: lines that must wrap or truncate, clusters that never end.
            const char* piece = kFragments[in.byte() % std::size(kFragments)];
            std::string one = *piece ? std::string(piece) : std::string(1, '\0');
            for (int n = 1 + in.byte() % 16; n > 0; --n)
                result += one;
        } else {
            result += in.bytes(16);
        }
    }
    if (result.size() > kMaxText) result.resize(kMaxText);
    // Now and then the whole text again and again, past the length from which wrapped
    // paragraphs are broken from their measures rather than by Pango.
    if (!result.empty() && in.byte() == 0xA5) {
        const std::string once = result;
        while (result.size() < kLongText)
            result += once;
    }
    return result;
}

NSRange range(ByteReader& in, NSUInteger textLength) {
    auto position = [&]() -> NSUInteger {
        std::uint16_t value = in.u16();
        if (value < 0xF800) return value % (textLength + 4); // inside, or just past the end
        return value & 1 ? std::numeric_limits<NSUInteger>::max() : NSNotFound;
    };
    NSRange r;
    r.location = position();
    r.length = in.flag() ? textLength : position();
    return r;
}

UIFontRef font(ByteReader& in) {
    double size = length(in);
    switch (in.byte() % 8) {
    case 0:
        return PelmoraFonts::regular(size);
    case 1:
        return PelmoraFonts::bold(size);
    case 2:
        return PelmoraFonts::medium(size);
    case 3:
        return PelmoraFonts::regularItalic(size);
    case 4:
        return UIFont::systemFontOfSize(size, kComponents[in.byte() % std::size(kComponents)]);
    case 5:
        return UIFont::boldSystemFontOfSize(size);
    case 6:
        return UIFont::italicSystemFontOfSize(size);
    default:
        return UIFont::fontWithName(in.flag() ? "Roboto-Regular" : "NoSuchFace", size);
    }
}

UIColorRef color(ByteReader& in) {
    auto component = [&] { return kComponents[in.byte() % std::size(kComponents)]; };
    double r = component(), g = component(), b = component(), a = component();
    return UIColor::colorWithRed(r, g, b, a);
}

NSParagraphStyleRef paragraphStyle(ByteReader& in) {
    auto style = NSMutableParagraphStyle::create();
    std::uint8_t fields = in.byte();
    if (fields & 0x01) style->setLineSpacing(length(in));
    if (fields & 0x02) style->setParagraphSpacing(length(in));
    if (fields & 0x04) style->setMinimumLineHeight(length(in));
    if (fields & 0x08) style->setMaximumLineHeight(length(in));
    if (fields & 0x10) style->setLineHeightMultiple(length(in));
    if (fields & 0x20) style->setAlignment(static_cast<NSTextAlignment>(in.byte() % 7 - 1));
    if (fields & 0x40) style->setLineBreakMode(static_cast<NSLineBreakMode>(in.byte() % 8 - 1));
    return style;
}

// A value of the wrong type for whichever attribute it lands on.
KeyValue strayValue(ByteReader& in) {
    switch (in.byte() % 5) {
    case 0:
        return KeyValue(std::string("Helvetica"));
    case 1:
        return KeyValue(length(in));
    case 2:
        return KeyValue(UIColor::blackColor());
    case 3:
        return KeyValue(UIFontRef());
    default:
        return KeyValue();
    }
}

// Each choice is read into its own variable first: the order in which a call's arguments are
// evaluated is unspecified, and the bytes must decode the same way with every compiler.
void edit(ByteReader& in, NSMutableAttributedString& string) {
    const int kind = in.byte() % 9;
    if (kind >= 7) {
        const NSRange r = range(in, string.length());
        const std::string inserted = text(in);
        pelmora::fuzz::trace(std::string(kind == 7 ? "replace " : "insert at ") +
                             std::to_string(r.location) + "+" + std::to_string(r.length));
        if (kind == 7)
            string.replaceCharactersInRange(r, inserted);
        else
            string.insertAttributedString(*NSAttributedString::create(inserted), r.location);
        return;
    }
    std::string name;
    KeyValue value;
    switch (kind) {
    case 0:
        name = NSFontAttributeName;
        value = font(in);
        break;
    case 1:
        name = NSForegroundColorAttributeName;
        value = color(in);
        break;
    case 2:
        name = NSKernAttributeName;
        value = length(in);
        break;
    case 3:
        name = NSParagraphStyleAttributeName;
        value = paragraphStyle(in);
        break;
    case 4:
        name = in.flag() ? NSUnderlineStyleAttributeName : NSStrikethroughStyleAttributeName;
        value = kUnderlines[in.byte() % std::size(kUnderlines)];
        break;
    default:
        name = *kAttributeNames[in.byte() % std::size(kAttributeNames)];
        if (kind == 6) value = strayValue(in);
        break;
    }
    const NSRange r = range(in, string.length());
    pelmora::fuzz::trace((kind == 5 ? "remove " : "set ") + name + " over " +
                         std::to_string(r.location) + "+" + std::to_string(r.length));
    if (kind == 5)
        string.removeAttribute(name, r);
    else
        string.addAttribute(name, value, r);
}

std::string show(CGSize size) {
    return std::to_string(size.width) + " x " + std::to_string(size.height);
}

void checkSize(CGSize size, const char* what) {
    pelmora::fuzz::trace(std::string(what) + ": " + show(size));
    if (!std::isfinite(size.width) || !std::isfinite(size.height) || size.width < 0 ||
        size.height < 0)
        pelmora::fuzz::fail(kTarget, std::string(what) + " measured " + show(size));
}

void checkLayout(const UITextLayout& layout) {
    checkSize(layout.size(), "the text layout");
    for (const auto& line : layout.lines())
        if (!std::isfinite(line.top) || !std::isfinite(line.height) ||
            !std::isfinite(line.baseline) || !std::isfinite(line.width) || line.height < 0 ||
            line.width < 0)
            pelmora::fuzz::fail(kTarget, "a line measured top " + std::to_string(line.top) +
                                             ", height " + std::to_string(line.height) +
                                             ", baseline " + std::to_string(line.baseline) +
                                             ", width " + std::to_string(line.width));
    if (!std::isfinite(layout.firstBaseline()) || !std::isfinite(layout.lastBaseline()))
        pelmora::fuzz::fail(kTarget, "baselines " + std::to_string(layout.firstBaseline()) +
                                         " and " + std::to_string(layout.lastBaseline()));
}

NSLineBreakMode lineBreakMode(ByteReader& in) {
    return static_cast<NSLineBreakMode>(in.byte() % 6);
}

void measureWithTextLayout(ByteReader& in, const NSAttributedString& string) {
    CGSize limit{length(in), length(in)};
    NSInteger lines = kLineCounts[in.byte() % std::size(kLineCounts)];
    UITextDefaults defaults;
    if (in.flag()) defaults.font = font(in);
    if (in.flag()) defaults.textColor = color(in);
    defaults.alignment = static_cast<NSTextAlignment>(in.byte() % 5);
    defaults.lineBreakMode = lineBreakMode(in);
    std::optional<NSLineBreakMode> mode;
    if (in.flag()) mode = lineBreakMode(in);
    const bool truncateLastLine = in.flag();
    pelmora::fuzz::trace("UITextLayout in " + show(limit) + ", " + std::to_string(lines) +
                         " lines, alignment " + std::to_string(long(defaults.alignment)) +
                         ", line break " + std::to_string(long(defaults.lineBreakMode)) +
                         (mode ? " replaced by " + std::to_string(long(*mode)) : "") +
                         (truncateLastLine ? ", truncating the last line" : ""));
    UITextLayout layout(string, limit, lines, defaults, mode, truncateLastLine);
    pelmora::fuzz::trace("  size " + show(layout.size()) + ", " +
                         std::to_string(layout.lineCount()) + " lines");
    checkLayout(layout);
    checkSize(UITextLayout::measure(string, limit, lines, mode), "UITextLayout::measure");
}

std::shared_ptr<UILabel> label(ByteReader& in, const NSAttributedString& string) {
    auto label = UIView::makeWithFrame<UILabel>();
    if (in.flag()) label->setFont(font(in));
    label->setAttributedText(string.copy());
    label->setNumberOfLines(static_cast<long>(kLineCounts[in.byte() % std::size(kLineCounts)]));
    label->setLineBreakMode(lineBreakMode(in));
    label->setTextAlignment(static_cast<NSTextAlignment>(in.byte() % 5));
    if (in.flag()) label->setPreferredMaxLayoutWidth(length(in));
    pelmora::fuzz::trace("label: font " + label->font()->description() + ", " +
                         std::to_string(label->numberOfLines()) + " lines, line break " +
                         std::to_string(long(label->lineBreakMode())) + ", preferred width " +
                         std::to_string(label->preferredMaxLayoutWidth()));
    return label;
}

void measureWithLabel(ByteReader& in, const NSAttributedString& string) {
    auto view = label(in, string);
    checkSize(view->intrinsicContentSize(), "intrinsicContentSize");
    checkSize(view->sizeThatFits({length(in), length(in)}), "sizeThatFits");
    checkSize(view->intrinsicContentSizeForWidth(length(in)), "intrinsicContentSizeForWidth");
    CGRect bounds{{0, 0}, {double(in.byte()), double(in.byte())}};
    CGRect rect = view->textRectForBounds(bounds, static_cast<long>(in.byte() % 4));
    checkSize(rect.size, "textRectForBounds");
    if (!std::isfinite(rect.origin.x) || !std::isfinite(rect.origin.y))
        pelmora::fuzz::fail(kTarget, "textRectForBounds placed the text at " +
                                         std::to_string(rect.origin.x) + ", " +
                                         std::to_string(rect.origin.y));
}

void measureBoundingRects(ByteReader& in, const NSAttributedString& string) {
    const unsigned options =
        in.byte() & (NSStringDrawingUsesLineFragmentOrigin | NSStringDrawingUsesFontLeading |
                     NSStringDrawingTruncatesLastVisibleLine);
    CGSize room{length(in), length(in)};
    pelmora::fuzz::trace("bounding rectangles in " + show(room) + ", options " +
                         std::to_string(options));
    CGRect rect = NSAttributedStringBoundingRectWithSize(string, room, options);
    checkSize(rect.size, "NSAttributedStringBoundingRectWithSize");
    if (!std::isfinite(rect.origin.x) || !std::isfinite(rect.origin.y))
        pelmora::fuzz::fail(kTarget, "a bounding rectangle at " + std::to_string(rect.origin.x) +
                                         ", " + std::to_string(rect.origin.y));
    checkSize(NSAttributedStringSize(string), "NSAttributedStringSize");
    NSAttributes attributes = string.length() ? string.attributesAtIndex(0) : NSAttributes{};
    checkSize(NSStringSizeWithAttributes(string.string(), attributes),
              "NSStringSizeWithAttributes");
    checkSize(NSStringBoundingRectWithSize(string.string(), room, options, attributes).size,
              "NSStringBoundingRectWithSize");
}

// A small bitmap, so drawing stays cheap: at most 96 × 48 points at 1× or 2×.
void draw(ByteReader& in, const NSAttributedString& string) {
    auto view = label(in, string);
    CGSize size{double(1 + in.byte() % 96), double(1 + in.byte() % 48)};
    pelmora::fuzz::trace("drawn in " + show(size));
    view->setFrame({{0, 0}, size});
    view->layoutIfNeeded();
    checkSize(view->intrinsicContentSize(), "intrinsicContentSize");
    auto renderer = CARenderer::renderer();
    renderer->setScale(in.flag() ? 2 : 1);
    CGImage image;
    renderer->render(*view, size, image);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = (PelmoraFonts::registerPelmoraFont(), true);
    (void)registered;

    ByteReader in(data, size);
    const std::uint8_t mode = in.byte();
    auto string = NSMutableAttributedString::create(text(in));
    for (int edits = in.byte() % 10; edits > 0 && string->string().size() <= 2 * kMaxText; --edits)
        edit(in, *string);

    pelmora::fuzz::trace("text: " + string->description());
    switch (mode % 8) {
    case 0:
        draw(in, *string);
        break;
    case 1:
    case 2:
    case 3:
        measureWithLabel(in, *string);
        break;
    case 4:
    case 5:
        measureBoundingRects(in, *string);
        break;
    default:
        measureWithTextLayout(in, *string);
        break;
    }
    return 0;
}
