// What text editing stands on: user-perceived characters and words, caret and selection
// geometry of laid-out text, the editing model, the pasteboard and the keyboard's way to the
// first responder.
#include "platform/desktop/UIDesktopWindow.h"
#include "platform/foundation/NSAttributedString.h"
#include "platform/foundation/NSString.h"
#include "platform/uikit/drawing/UIColor.h"
#include "platform/uikit/text/NSAttributedStringUIKit.h"
#include "platform/uikit/text/NSParagraphStyle.h"
#include "platform/uikit/text/TextEditing.h"
#include "platform/uikit/text/UIFont.h"
#include "platform/uikit/text/UIPasteboard.h"
#include "platform/uikit/text/UITextLayout.h"
#include "support/EventDriver.h"
#include "support/FreshProcess.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using pelmora::detail::LineGeometry;
using pelmora::detail::TextEditing;

const std::string kFlags = "\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA";    // two flags, 4 units each
const std::string kFamily = "\U0001F468\u200D\U0001F469\u200D\U0001F467"; // 8 units, one character
const std::string kThumb = "\U0001F44D\U0001F3FD";                        // skin tone, 4 units

// Every character boundary of the text, from 0 to its length.
std::vector<NSUInteger> boundaries(const std::string& text) {
    std::vector<NSUInteger> found{0};
    const NSUInteger length = NSStringLength(text);
    while (found.back() < length)
        found.push_back(NSStringNextComposedCharacterBoundary(text, found.back()));
    return found;
}

// ---- Characters and words ----

TEST(TextSegmentation, CharactersAreWhatAPersonSeesAsOne) {
    const struct {
        const char* what;
        std::string text;
        std::vector<NSUInteger> boundaries;
    } cases[] = {
        {"flags", kFlags, {0, 4, 8}},
        {"a family", "a" + kFamily + "b", {0, 1, 9, 10}},
        {"a skin tone", kThumb + "x", {0, 4, 5}},
        {"combining marks", "e\u0301\u0323a", {0, 3, 4}},
        {"CJK", "日本語", {0, 1, 2, 3}},
        {"surrogate pairs", "a\U0001F600b", {0, 1, 3, 4}},
        {"Hangul jamo", "\u1100\u1161\u11A8!", {0, 3, 4}},
        {"ill-formed bytes",
         "a\xff\xfe"
         "b",
         {0, 1, 2, 3, 4}},
        {"empty", "", {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(boundaries(c.text), c.boundaries);
        EXPECT_EQ(NSStringComposedCharacterBoundaries(c.text), c.boundaries); // all in one pass
        EXPECT_EQ(NSStringComposedCharacterCount(c.text), c.boundaries.size() - 1);
        // Every offset inside a character belongs to it, and steps out of it both ways.
        for (std::size_t k = 0; k + 1 < c.boundaries.size(); ++k) {
            const NSUInteger start = c.boundaries[k], end = c.boundaries[k + 1];
            for (NSUInteger i = start; i < end; ++i) {
                EXPECT_EQ(NSStringRangeOfComposedCharacterSequenceAtIndex(c.text, i),
                          NSMakeRange(start, end - start))
                    << i;
                EXPECT_EQ(NSStringNextComposedCharacterBoundary(c.text, i), end) << i;
                if (i > start) {
                    EXPECT_EQ(NSStringPreviousComposedCharacterBoundary(c.text, i), start) << i;
                }
            }
            EXPECT_EQ(NSStringPreviousComposedCharacterBoundary(c.text, end), start);
        }
        // The ends, and offsets past the end.
        const NSUInteger length = c.boundaries.back();
        EXPECT_EQ(NSStringPreviousComposedCharacterBoundary(c.text, 0), 0u);
        EXPECT_EQ(NSStringNextComposedCharacterBoundary(c.text, length), length);
        EXPECT_EQ(NSStringNextComposedCharacterBoundary(c.text, length + 7), length);
        EXPECT_EQ(NSStringRangeOfComposedCharacterSequenceAtIndex(c.text, length + 7),
                  NSMakeRange(length, 0));
        if (length > 0) {
            EXPECT_EQ(NSStringPreviousComposedCharacterBoundary(c.text, length + 7),
                      c.boundaries[c.boundaries.size() - 2]);
        }
    }
}

TEST(TextSegmentation, WordMovesSkipSpacesAndPunctuation) {
    //                       0    5 7    12 15   20
    const std::string text = "Hello, world  can't stop.";
    const struct {
        NSUInteger from, previousStart, nextEnd;
    } cases[] = {
        {0, 0, 5},    {3, 0, 5},    {5, 0, 12},   {6, 0, 12},   {7, 0, 12},
        {9, 7, 12},   {12, 7, 19},  {13, 7, 19},  {14, 7, 19},  {16, 14, 19},
        {19, 14, 24}, {20, 14, 24}, {24, 20, 25}, {25, 20, 25}, {99, 20, 25},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NSStringPreviousWordStart(text, c.from), c.previousStart) << c.from;
        EXPECT_EQ(NSStringNextWordEnd(text, c.from), c.nextEnd) << c.from;
    }
    // Ideographs and emoji are words too; a flag is not cut in half.
    const std::string mixed = "日本語のテキスト " + kFlags;
    EXPECT_EQ(NSStringNextWordEnd(mixed, 0), 3u);
    EXPECT_EQ(NSStringPreviousWordStart(mixed, 8), 4u);
    EXPECT_EQ(NSStringNextWordEnd(mixed, 8), 13u);
    EXPECT_EQ(NSStringPreviousWordStart(mixed, 11), 9u); // inside the first flag
    EXPECT_EQ(NSStringNextWordEnd("", 0), 0u);
    EXPECT_EQ(NSStringPreviousWordStart("   ", 3), 0u);
    EXPECT_EQ(NSStringNextWordEnd(" ,; ", 0), 4u);
}

TEST(TextSegmentation, TheWordAtAnOffset) {
    const std::string text = "Hello, world  foo";
    const struct {
        NSUInteger at;
        NSRange word;
    } cases[] = {
        {0, {0, 5}},   {2, {0, 5}},   {5, {0, 5}},                 // just after a word: that word
        {6, {6, 1}},   {7, {7, 5}},   {12, {7, 5}}, {13, {12, 2}}, // a run of spaces
        {17, {14, 3}}, {40, {14, 3}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NSStringWordRangeAtIndex(text, c.at), c.word) << c.at;
    EXPECT_EQ(NSStringWordRangeAtIndex("", 3), NSMakeRange(0, 0));
    EXPECT_EQ(NSStringWordRangeAtIndex("a" + kThumb, 2), NSMakeRange(1, 4));
}

// ---- Caret and selection geometry ----

NSAttributedStringRef styled(const std::string& text,
                             NSTextAlignment alignment = NSTextAlignment::natural,
                             CGFloat size = 17) {
    auto style = NSMutableParagraphStyle::create();
    style->setAlignment(alignment);
    return NSAttributedString::create(text, {{NSFontAttributeName, UIFont::systemFontOfSize(size)},
                                             {NSParagraphStyleAttributeName, style}});
}

CGPoint middleOf(CGRect caret) {
    return {caret.origin.x, caret.origin.y + caret.size.height / 2};
}

TEST(TextGeometry, EveryCaretPositionIsFoundAgainAtItsPlace) {
    const std::string texts[] = {
        "Plain words that wrap onto more lines than one in a narrow room",
        "a" + kThumb + "b" + kFlags + " é\u0301 日本語",
        "Lines\nwith breaks\n\nand an empty one\n",
    };
    for (const std::string& text : texts) {
        for (NSTextAlignment alignment :
             {NSTextAlignment::left, NSTextAlignment::center, NSTextAlignment::right}) {
            SCOPED_TRACE(text + " aligned " + std::to_string(static_cast<int>(alignment)));
            UITextLayout layout(*styled(text, alignment), {120, 0});
            NSInteger line = 0;
            CGFloat lastX = -1;
            for (NSUInteger offset : boundaries(text)) {
                const CGRect caret = layout.caretRectForOffset(offset);
                EXPECT_EQ(layout.offsetForPoint(middleOf(caret)), offset) << offset;
                EXPECT_GT(caret.size.height, 0);
                EXPECT_GE(caret.origin.x, -0.01);
                EXPECT_LE(caret.origin.x, 120.01);
                // Left to right within a line; lines in order down the text.
                const NSInteger at = layout.lineIndexForOffset(offset);
                if (at == line) {
                    EXPECT_GE(caret.origin.x, lastX) << offset;
                }
                EXPECT_GE(at, line);
                EXPECT_DOUBLE_EQ(caret.origin.y, layout.lines()[at].top);
                line = at;
                lastX = caret.origin.x;
            }
            EXPECT_EQ(line + 1, layout.lineCount());
        }
    }
}

TEST(TextGeometry, AlignmentPlacesTheCaretWhereTheTextIsDrawn) {
    const CGFloat width = 200;
    const CGFloat textWidth = UITextLayout(*styled("Hi"), {0, 0}).size().width;
    const struct {
        NSTextAlignment alignment;
        CGFloat start;
    } cases[] = {
        {NSTextAlignment::left, 0},
        {NSTextAlignment::center, (width - textWidth) / 2},
        {NSTextAlignment::right, width - textWidth},
    };
    for (const auto& c : cases) {
        auto style = NSMutableParagraphStyle::create();
        style->setAlignment(c.alignment);
        auto red = NSAttributedString::create(
            "Hi", {{NSFontAttributeName, UIFont::systemFontOfSize(30)},
                   {NSParagraphStyleAttributeName, style},
                   {NSForegroundColorAttributeName, UIColor::colorWithRed(1, 0, 0, 1)}});
        UITextLayout layout(*red, {width, 0});
        const CGFloat start = layout.caretRectForOffset(0).origin.x;
        const CGFloat end = layout.caretRectForOffset(2).origin.x;
        EXPECT_NEAR(end - start, layout.size().width, 0.01);
        // The ink lies between the two carets.
        cairo_surface_t* surface =
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width), 50);
        cairo_t* cr = cairo_create(surface);
        layout.draw(cr, {{0, 0}, {width, 50}});
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        int left = -1, right = -1;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < static_cast<int>(width); ++x)
                if (reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] >> 24) {
                    if (left < 0 || x < left) left = x;
                    right = std::max(right, x);
                }
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        ASSERT_GE(left, 0);
        EXPECT_GE(left, start - 1);
        EXPECT_LE(right, end + 1);
        EXPECT_LT(left, start + 6);
        EXPECT_GT(right, end - 6);
        // And a caret between the carets of the text's own width.
        UITextLayout own(*styled("Hi", c.alignment), {width, 0});
        EXPECT_NEAR(own.caretRectForOffset(0).origin.x, c.start, 0.01);
    }
}

TEST(TextGeometry, LinesBreaksAndPointsOutsideTheText) {
    //                                0  3  6
    UITextLayout layout(*styled("ab\ncd\n"), {200, 0});
    ASSERT_EQ(layout.lineCount(), 3);
    const auto lines = layout.lines();
    const struct {
        NSUInteger offset;
        NSInteger line;
    } places[] = {{0, 0}, {2, 0}, {3, 1}, {5, 1}, {6, 2}, {60, 2}};
    for (const auto& p : places)
        EXPECT_EQ(layout.lineIndexForOffset(p.offset), p.line) << p.offset;
    EXPECT_EQ(layout.rangeOfLine(0), NSMakeRange(0, 2));
    EXPECT_EQ(layout.rangeOfLine(1), NSMakeRange(3, 2));
    EXPECT_EQ(layout.rangeOfLine(2), NSMakeRange(6, 0));
    EXPECT_EQ(layout.rangeOfLine(3), NSMakeRange(6, 0));
    EXPECT_EQ(layout.rangeOfLine(-1), NSMakeRange(0, 0));
    // The empty last line has a caret of its own.
    const CGRect last = layout.caretRectForOffset(6);
    EXPECT_EQ(last.origin.x, 0);
    EXPECT_DOUBLE_EQ(last.origin.y, lines[2].top);
    EXPECT_DOUBLE_EQ(last.size.height, lines[2].height);

    // Above the text is its first line, below it the last; beside a line, its ends.
    EXPECT_EQ(layout.offsetForPoint({150, -40}), 2u);
    EXPECT_EQ(layout.offsetForPoint({-30, lines[1].top + 1}), 3u);
    EXPECT_EQ(layout.offsetForPoint({150, lines[1].top + 1}), 5u);
    EXPECT_EQ(layout.offsetForPoint({150, 1e6}), 6u);
    EXPECT_EQ(layout.offsetForPoint({NAN, INFINITY}), 6u);

    // A selection over a break reaches the right edge on its line.
    const auto rects = layout.selectionRectsForRange(NSMakeRange(1, 3));
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_DOUBLE_EQ(rects[0].origin.x, layout.caretRectForOffset(1).origin.x);
    EXPECT_DOUBLE_EQ(CGRectGetMaxX(rects[0]), 200);
    EXPECT_DOUBLE_EQ(rects[0].origin.y, lines[0].top);
    EXPECT_DOUBLE_EQ(rects[1].origin.x, 0);
    EXPECT_DOUBLE_EQ(CGRectGetMaxX(rects[1]), layout.caretRectForOffset(4).origin.x);
    EXPECT_DOUBLE_EQ(rects[1].size.height, lines[1].height);
    EXPECT_TRUE(layout.selectionRectsForRange(NSMakeRange(2, 0)).empty());
    // To the end: the final break shows on its line, the empty line after it has nothing.
    const auto toEnd = layout.selectionRectsForRange(NSMakeRange(4, NSNotFound));
    ASSERT_EQ(toEnd.size(), 1u);
    EXPECT_DOUBLE_EQ(CGRectGetMaxX(toEnd[0]), 200);
}

TEST(TextGeometry, AWrappedLineKeepsItsCaretOnItself) {
    auto text = styled("hello world");
    const CGFloat hello = UITextLayout(*styled("hello "), {0, 0}).size().width;
    UITextLayout layout(*text, {hello + 2, 0});
    ASSERT_EQ(layout.lineCount(), 2);
    EXPECT_EQ(layout.rangeOfLine(0), NSMakeRange(0, 6));
    EXPECT_EQ(layout.rangeOfLine(1), NSMakeRange(6, 5));
    // The place where it wraps is the next line's start.
    EXPECT_EQ(layout.lineIndexForOffset(6), 1);
    EXPECT_EQ(layout.caretRectForOffset(6).origin.x, 0);
    const CGFloat middle = layout.lines()[0].height / 2;
    EXPECT_EQ(layout.offsetForPoint({hello + 50, middle}), 5u);
    // A selection that goes on past the wrap takes the rest of the line.
    const auto rects = layout.selectionRectsForRange(NSMakeRange(3, 5));
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_DOUBLE_EQ(CGRectGetMaxX(rects[0]), hello + 2);
}

TEST(TextGeometry, EmptyTextHasACaretOfTheFontsLineHeight) {
    // An empty string keeps no attributes: the defaults set its line.
    UITextDefaults defaults;
    defaults.font = UIFont::systemFontOfSize(20);
    for (NSTextAlignment alignment :
         {NSTextAlignment::left, NSTextAlignment::center, NSTextAlignment::right}) {
        defaults.alignment = alignment;
        UITextLayout layout(*NSAttributedString::create(""), {100, 0}, 0, defaults);
        EXPECT_EQ(layout.lineCount(), 0);
        EXPECT_EQ(layout.size().height, 0);
        const CGRect caret = layout.caretRectForOffset(0);
        EXPECT_NEAR(caret.size.height, defaults.font->lineHeight(), 0.01);
        EXPECT_EQ(caret.origin.y, 0);
        EXPECT_EQ(caret.origin.x, alignment == NSTextAlignment::left     ? 0
                                  : alignment == NSTextAlignment::center ? 50
                                                                         : 100);
        EXPECT_EQ(layout.offsetForPoint({70, 5}), 0u);
        EXPECT_EQ(layout.lineIndexForOffset(4), 0);
        EXPECT_EQ(layout.rangeOfLine(0), NSMakeRange(0, 0));
        EXPECT_TRUE(layout.selectionRectsForRange(NSMakeRange(0, 3)).empty());
    }
}

TEST(TextGeometry, OffsetsCountTheTextAsGiven) {
    // A NUL is not drawn but keeps its offset; ill-formed bytes are one unit each.
    UITextLayout nul(*styled(std::string("a\0b", 3)), {0, 0});
    EXPECT_EQ(nul.offsetForPoint({500, 5}), 3u);
    EXPECT_EQ(nul.rangeOfLine(0), NSMakeRange(0, 3));
    EXPECT_DOUBLE_EQ(nul.caretRectForOffset(3).origin.x, nul.size().width);
    EXPECT_DOUBLE_EQ(nul.caretRectForOffset(1).origin.x, nul.caretRectForOffset(2).origin.x);
    UITextLayout bad(*styled("a\xff"
                             "b"),
                     {0, 0});
    EXPECT_EQ(bad.offsetForPoint({500, 5}), 3u);
    // A long unwrapped paragraph is laid out in pieces; positions run through all of them.
    std::string longText;
    for (int i = 0; i < 9000; ++i)
        longText += "word ";
    UITextLayout wide(*styled(longText, NSTextAlignment::natural, 12), {0, 0});
    ASSERT_EQ(wide.lineCount(), 1);
    for (NSUInteger offset : {NSUInteger(0), NSUInteger(20000), NSUInteger(44999)}) {
        const CGRect caret = wide.caretRectForOffset(offset);
        EXPECT_EQ(wide.offsetForPoint(middleOf(caret)), offset);
    }
    EXPECT_GT(wide.caretRectForOffset(44999).origin.x, wide.caretRectForOffset(20000).origin.x);
}

TEST(TextGeometry, UnusualLayoutsGivePositionsInsideTheText) {
    std::string huge; // wrapped lines broken from measures, made only when asked for
    for (int i = 0; i < 8000; ++i)
        huge += "lend ";
    const struct {
        const char* what;
        std::string text;
        CGSize limit;
        NSInteger lines;
        std::optional<NSLineBreakMode> mode;
        bool roundTrip;
    } cases[] = {
        {"right to left", "שלום עולם مرحبا بالعالم", {80, 0}, 0, {}, false},
        {"mixed directions", "pay שלום 12 now", {0, 0}, 0, {}, false},
        {"a word wider than its line", "Supercalifragilistic", {30, 0}, 0, {}, false},
        {"truncated",
         "The quick brown fox jumps over the lazy dog",
         {90, 0},
         1,
         NSLineBreakMode::byTruncatingTail,
         false},
        {"clipped to two lines",
         "one\ntwo\nthree\nfour",
         {0, 0},
         2,
         NSLineBreakMode::byClipping,
         false},
        {"a huge wrapped paragraph", huge, {300, 0}, 0, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UITextLayout layout(*styled(c.text), c.limit, c.lines, {}, c.mode);
        const NSUInteger length = NSStringLength(c.text);
        const CGSize size = layout.size();
        for (CGFloat y : {-5.0, size.height / 3, size.height / 2, size.height + 5}) {
            for (CGFloat x : {-5.0, 10.0, size.width / 2, size.width + 5}) {
                const NSUInteger offset = layout.offsetForPoint({x, y});
                EXPECT_LE(offset, length);
                const CGRect caret = layout.caretRectForOffset(offset);
                EXPECT_TRUE(std::isfinite(caret.origin.x) && std::isfinite(caret.origin.y));
                if (c.roundTrip) {
                    EXPECT_EQ(layout.offsetForPoint(middleOf(caret)), offset);
                }
            }
        }
        for (const CGRect& rect : layout.selectionRectsForRange(NSMakeRange(2, length)))
            EXPECT_TRUE(std::isfinite(rect.origin.x) && rect.size.width >= 0);
        EXPECT_LT(layout.lineIndexForOffset(length), std::max<NSInteger>(1, layout.lineCount()));
    }
}

// ---- The editing model ----

// Lines of five units each, with the same column up and down.
LineGeometry fiveWide(NSUInteger length) {
    LineGeometry lines;
    lines.lineRangeAt = [length](NSUInteger offset) {
        const NSUInteger start = std::min(offset, length) / 5 * 5;
        return NSMakeRange(start, std::min<NSUInteger>(5, length - start));
    };
    lines.offsetOnAdjacentLine = [length](NSUInteger offset, int by) -> NSUInteger {
        if (by < 0) return offset < 5 ? 0 : offset - 5;
        return offset + 5 > length ? length : offset + 5;
    };
    return lines;
}

TEST(TextEditingModel, CharacterMovesStepOverWholeCharacters) {
    TextEditing model;
    model.setText("a" + kThumb + "b" + kFlags);
    EXPECT_EQ(model.length(), 14u);
    EXPECT_EQ(model.selection(), NSMakeRange(14, 0));
    const LineGeometry none;
    std::vector<NSUInteger> stops;
    model.moveTo(0, false);
    for (int i = 0; i < 6; ++i) {
        model.move(UITextLayoutDirection::right, UITextGranularity::character, false, none);
        stops.push_back(model.selection().location);
    }
    EXPECT_EQ(stops, (std::vector<NSUInteger>{1, 5, 6, 10, 14, 14}));
    stops.clear();
    for (int i = 0; i < 6; ++i) {
        model.move(UITextLayoutDirection::left, UITextGranularity::character, false, none);
        stops.push_back(model.selection().location);
    }
    EXPECT_EQ(stops, (std::vector<NSUInteger>{10, 6, 5, 1, 0, 0}));
    // Offsets inside a character go to its start.
    EXPECT_TRUE(model.moveTo(3, false));
    EXPECT_EQ(model.selection(), NSMakeRange(1, 0));
    EXPECT_FALSE(model.moveTo(2, false));
    model.moveTo(99, false);
    EXPECT_EQ(model.selection(), NSMakeRange(14, 0));
}

TEST(TextEditingModel, ExtendingMovesTheActiveEndAcrossTheAnchor) {
    TextEditing model;
    model.setText("abc" + kFamily);
    const LineGeometry none;
    model.moveTo(2, false);
    model.move(UITextLayoutDirection::right, UITextGranularity::character, true, none);
    model.move(UITextLayoutDirection::right, UITextGranularity::character, true, none);
    EXPECT_EQ(model.selection(), NSMakeRange(2, 9));
    EXPECT_EQ(model.anchor(), 2u);
    EXPECT_EQ(model.activeEnd(), 11u);
    EXPECT_EQ(model.selectedText(), "c" + kFamily);
    for (int i = 0; i < 4; ++i)
        model.move(UITextLayoutDirection::left, UITextGranularity::character, true, none);
    EXPECT_EQ(model.selection(), NSMakeRange(0, 2));
    EXPECT_EQ(model.activeEnd(), 0u);
    EXPECT_EQ(model.anchor(), 2u);
    // Without extending, a left or right move collapses the selection to that end.
    model.move(UITextLayoutDirection::right, UITextGranularity::character, false, none);
    EXPECT_EQ(model.selection(), NSMakeRange(2, 0));
    model.select(NSMakeRange(1, 2));
    model.move(UITextLayoutDirection::left, UITextGranularity::character, false, none);
    EXPECT_EQ(model.selection(), NSMakeRange(1, 0));
    EXPECT_EQ(model.selectedText(), std::nullopt);
}

TEST(TextEditingModel, SelectionsAreClampedAndWidenedToWholeCharacters) {
    TextEditing model;
    model.setText("a" + kThumb + "b");
    const struct {
        NSRange asked, got;
    } cases[] = {
        {{2, 1}, {1, 4}},  {{0, 2}, {0, 5}},  {{3, 0}, {1, 0}},          {{5, 0}, {5, 0}},
        {{4, 99}, {1, 5}}, {{99, 5}, {6, 0}}, {{0, NSNotFound}, {0, 6}},
    };
    for (const auto& c : cases) {
        model.select(c.asked);
        EXPECT_EQ(model.selection(), c.got) << c.asked.location << "+" << c.asked.length;
        EXPECT_EQ(model.anchor(), c.got.location);
    }
    model.select(NSMakeRange(1, 4));
    EXPECT_FALSE(model.select(NSMakeRange(2, 2)));
    EXPECT_TRUE(model.select(NSMakeRange(0, 0)));
}

TEST(TextEditingModel, WordLineAndDocumentMoves) {
    TextEditing model;
    model.setText("Hello, world  foo");
    const LineGeometry none;
    auto from = [&](NSUInteger offset, UITextLayoutDirection direction, UITextGranularity by,
                    const LineGeometry& lines) {
        model.moveTo(offset, false);
        return model.offsetForMove(direction, by, false, lines);
    };
    using D = UITextLayoutDirection;
    using G = UITextGranularity;
    EXPECT_EQ(from(17, D::left, G::word, none), 14u);
    EXPECT_EQ(from(14, D::left, G::word, none), 7u);
    EXPECT_EQ(from(5, D::right, G::word, none), 12u);
    EXPECT_EQ(from(9, D::left, G::document, none), 0u);
    EXPECT_EQ(from(9, D::right, G::document, none), 17u);
    const LineGeometry lines = fiveWide(model.length());
    EXPECT_EQ(from(7, D::left, G::line, lines), 5u);
    EXPECT_EQ(from(7, D::right, G::line, lines), 10u);
    EXPECT_EQ(from(7, D::up, G::character, lines), 2u);
    EXPECT_EQ(from(7, D::down, G::character, lines), 12u);
    EXPECT_EQ(from(15, D::down, G::character, lines), 17u);
    EXPECT_EQ(from(3, D::up, G::character, lines), 0u);
    // Without a layout, up and down go to the ends and lines are the text's own.
    EXPECT_EQ(from(7, D::up, G::character, none), 0u);
    EXPECT_EQ(from(7, D::down, G::character, none), 17u);
    model.setText("ab\ncd\nef");
    EXPECT_EQ(from(4, D::right, G::line, none), 5u);
    EXPECT_EQ(from(4, D::left, G::line, none), 3u);
    // A selection moved by word or line without extending goes from its end in that direction.
    model.setText("one two three");
    model.select(NSMakeRange(4, 3));
    EXPECT_EQ(model.offsetForMove(D::right, G::word, false, none), 13u);
    EXPECT_EQ(model.offsetForMove(D::left, G::word, false, none), 0u);
    EXPECT_TRUE(model.move(D::right, G::word, true, none));
    EXPECT_EQ(model.selection(), NSMakeRange(4, 9));
}

TEST(TextEditingModel, DeleteBackwardTakesTheSelectionOrOneCharacter) {
    TextEditing model;
    const std::string text = "x" + kFamily + kFlags + "e\u0301";
    model.setText(text);
    std::vector<std::string> removed;
    while (auto range = model.rangeForDeleteBackward()) {
        removed.push_back(*NSStringSubstringWithRange(model.text(), *range));
        ASSERT_TRUE(model.replace(*range, ""));
    }
    EXPECT_EQ(removed, (std::vector<std::string>{"e\u0301", "\U0001F1E9\U0001F1EA",
                                                 "\U0001F1EB\U0001F1F7", kFamily, "x"}));
    EXPECT_EQ(model.text(), "");
    model.setText("abcdef");
    model.select(NSMakeRange(1, 3));
    EXPECT_EQ(model.rangeForDeleteBackward(), NSMakeRange(1, 3));
    model.moveTo(0, false);
    EXPECT_EQ(model.rangeForDeleteBackward(), std::nullopt);
}

TEST(TextEditingModel, ReplacePutsTheCaretAfterTheInsertion) {
    TextEditing model;
    model.setText("a" + kThumb + "b");
    EXPECT_TRUE(model.replace(NSMakeRange(1, 4), "xy"));
    EXPECT_EQ(model.text(), "axyb");
    EXPECT_EQ(model.selection(), NSMakeRange(3, 0));
    EXPECT_EQ(model.anchor(), 3u);
    EXPECT_TRUE(model.replace(NSMakeRange(4, 0), kFlags));
    EXPECT_EQ(model.selection(), NSMakeRange(12, 0));
    // A range that would cut a character in half, or leaves the text, changes nothing.
    const std::string before = model.text();
    EXPECT_FALSE(model.replace(NSMakeRange(5, 1), ""));
    EXPECT_FALSE(model.replace(NSMakeRange(13, 0), "z"));
    EXPECT_FALSE(model.replace(NSMakeRange(NSNotFound, NSNotFound), "z"));
    EXPECT_EQ(model.text(), before);
    EXPECT_EQ(model.selection(), NSMakeRange(12, 0));
    // An insertion that joins the character after it leaves the caret after the whole.
    model.setText("\u0301");
    EXPECT_TRUE(model.replace(NSMakeRange(0, 0), "e"));
    EXPECT_EQ(model.selection(), NSMakeRange(2, 0));
    // And the word around an offset, for a double tap.
    model.setText("pay the loan");
    EXPECT_EQ(model.wordRangeAt(5), NSMakeRange(4, 3));
}

// ---- The pasteboard ----

TEST(Pasteboard, KeepsTextOrGoesThroughTheSystemClipboard) {
    auto pasteboard = UIPasteboard::generalPasteboard();
    EXPECT_EQ(pasteboard, UIPasteboard::generalPasteboard());
    pasteboard->setString("local");
    EXPECT_EQ(pasteboard->string(), "local");
    EXPECT_TRUE(pasteboard->hasStrings());

    std::optional<std::string> system = "from elsewhere";
    std::vector<std::string> written;
    pasteboard->setSystemClipboard({[&] { return system; },
                                    [&](const std::string& text) {
                                        written.push_back(text);
                                        system = text;
                                    }});
    EXPECT_EQ(pasteboard->string(), "from elsewhere");
    pasteboard->setString("copied " + kFlags);
    EXPECT_EQ(written, (std::vector<std::string>{"copied " + kFlags}));
    EXPECT_EQ(pasteboard->string(), "copied " + kFlags);
    system.reset();
    EXPECT_FALSE(pasteboard->hasStrings());

    // Disconnected, it has what was last given to it.
    pasteboard->setSystemClipboard({});
    EXPECT_EQ(pasteboard->string(), "copied " + kFlags);
    pasteboard->setString(std::nullopt);
    EXPECT_FALSE(pasteboard->hasStrings());
}

// ---- The keyboard's way to the first responder ----

// A key input that notes every call it gets.
class RecordingKeyInput : public UIView, public UIKeyInput {
    NS_OBJECT(RecordingKeyInput, UIView)
public:
    bool canBecomeFirstResponder() const override { return true; }
    bool hasText() const override { return false; }
    void insertText(const std::string& text) override { calls.push_back("insert " + text); }
    void deleteBackward() override { calls.push_back("delete"); }
    void paste(const std::string& text) override { calls.push_back("paste " + text); }
    std::optional<std::string> copySelection() const override { return selection; }
    std::optional<std::string> cutSelection() override {
        calls.push_back("cut");
        return selection;
    }
    void moveInsertionPoint(UITextLayoutDirection direction, bool extending,
                            UITextGranularity granularity) override {
        calls.push_back("move " + std::to_string(static_cast<long>(direction)) +
                        (extending ? "+" : "") + " by " +
                        std::to_string(static_cast<long>(granularity)));
    }
    void selectAll() override { calls.push_back("selectAll"); }

    std::vector<std::string> calls;
    std::optional<std::string> selection;
};

using Calls = std::vector<std::string>;

} // namespace

NS_DEFINE_CLASS(RecordingKeyInput, nullptr)

namespace {

class KeyboardRouting : public pelmora::test::WindowTest {
protected:
    void TearDown() override {
        UIPasteboard::generalPasteboard()->setString(std::nullopt);
        WindowTest::TearDown();
    }
};

TEST_F(KeyboardRouting, KeysGoToTheKeyInputThatIsFirstResponder) {
    auto input = UIView::makeWithFrame<RecordingKeyInput>({{0, 0}, {100, 30}});
    window->addSubview(input);
    auto pasteboard = UIPasteboard::generalPasteboard();
    pasteboard->setString("kept");
    // Nothing takes the keys while no key input has focus.
    EXPECT_FALSE(driver.type("a"));
    EXPECT_FALSE(driver.pressReturn());
    EXPECT_FALSE(driver.moveCaret(UITextLayoutDirection::left));
    EXPECT_FALSE(driver.selectAll());
    EXPECT_FALSE(driver.copy());
    EXPECT_FALSE(driver.cut());
    EXPECT_FALSE(driver.pasteFromPasteboard());
    EXPECT_FALSE(driver.deleteBackward());
    EXPECT_TRUE(input->calls.empty());

    ASSERT_TRUE(input->becomeFirstResponder());
    // One insertion per user-perceived character.
    EXPECT_TRUE(driver.type("a" + kFlags + "e\u0301" + kFamily));
    EXPECT_TRUE(driver.pressReturn());
    EXPECT_TRUE(driver.moveCaret(UITextLayoutDirection::left, true, UITextGranularity::word));
    EXPECT_TRUE(driver.moveCaret(UITextLayoutDirection::down));
    EXPECT_TRUE(UIApplication::sharedApplication()->handleMoveInsertionPoint(
        UITextLayoutDirection::right, true));
    EXPECT_TRUE(driver.selectAll());
    EXPECT_TRUE(driver.deleteBackward());
    EXPECT_EQ(input->calls,
              (Calls{"insert a", "insert \U0001F1EB\U0001F1F7", "insert \U0001F1E9\U0001F1EA",
                     "insert e\u0301", "insert " + kFamily, "insert \n", "move 3+ by 1",
                     "move 5 by 0", "move 2+ by 0", "selectAll", "delete"}));

    // Copy and cut give the pasteboard the selection, when there is one.
    input->calls.clear();
    EXPECT_TRUE(driver.copy());
    EXPECT_TRUE(driver.cut());
    EXPECT_EQ(pasteboard->string(), "kept");
    input->selection = "copied";
    EXPECT_TRUE(driver.copy());
    EXPECT_EQ(pasteboard->string(), "copied");
    input->selection = "cut out";
    EXPECT_TRUE(driver.cut());
    EXPECT_EQ(pasteboard->string(), "cut out");
    EXPECT_TRUE(driver.pasteFromPasteboard());
    pasteboard->setString(std::nullopt);
    EXPECT_TRUE(driver.pasteFromPasteboard()); // nothing to paste
    EXPECT_TRUE(driver.paste("given"));
    EXPECT_EQ(input->calls, (Calls{"cut", "cut", "paste cut out", "paste given"}));
}

TEST(KeyboardRoutingDeathTest, TheDesktopWindowSendsEditingKeysToATextInputFirst) {
    // SDL's dummy display needs no screen; the window runs in a process of its own, since it
    // switches the clock to real time.
    pelmora::test::expectInFreshProcess([] {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        std::ostringstream failures;
        auto window = UIView::makeWithFrame<UIWindow>({{0, 0}, {60, 40}});
        auto input = UIView::makeWithFrame<RecordingKeyInput>({{0, 0}, {60, 20}});
        window->addSubview(input);
        window->makeKeyAndVisible();
        auto pasteboard = UIPasteboard::generalPasteboard();
        pasteboard->setString("before the window");
        auto desktop = std::make_unique<UIDesktopWindow>();
        UIDesktopWindow::Options options;
        options.hidden = true;
        options.scale = 1;
        std::string error;
        if (!desktop->open(window, options, &error)) return "cannot open: " + error;
        Calls hostKeys;
        desktop->onKey = [&](const std::string& key) {
            hostKeys.push_back(key);
            return true;
        };
        auto expect = [&](const char* when, const Calls& got, const Calls& wanted) {
            if (got == wanted) return;
            failures << when << ":";
            for (const std::string& call : got)
                failures << " [" << call << "]";
            failures << "\n";
        };
        using Key = UIDesktopWindow::KeyModifier;

        // No text input has focus: the host has every key.
        desktop->pushKey("Right");
        desktop->pushKey("PageDown");
        desktop->pushKey("Backspace");
        desktop->runOnce();
        expect("unfocused, the host", hostKeys, {"Right", "PageDown", "Backspace"});
        expect("unfocused, the input", input->calls, {});

        hostKeys.clear();
        if (!input->becomeFirstResponder()) return std::string("no focus");
        desktop->pushText("a" + kFlags);
        desktop->pushKey("Return");
        desktop->pushKey("Keypad Enter");
        desktop->pushKey("Left", Key::shift | Key::alt);
        desktop->pushKey("Right", Key::control);
        desktop->pushKey("Right", Key::command);
        desktop->pushKey("Up", Key::shift);
        desktop->pushKey("Down");
        desktop->pushKey("Home", Key::control);
        desktop->pushKey("End", Key::shift);
        desktop->pushKey("Backspace");
        desktop->pushKey("A", Key::control);
        desktop->pushKey("PageDown");
        desktop->runOnce();
        expect("focused, the input", input->calls,
               {"insert a" + kFlags, "insert \n", "insert \n", "move 3+ by 1", "move 2 by 1",
                "move 2 by 4", "move 4+ by 0", "move 5 by 0", "move 3 by 5", "move 2+ by 4",
                "delete", "selectAll"});
        expect("focused, the host", hostKeys, {"PageDown"});

        // The clipboard keys go through the pasteboard, which reads and writes the desktop's
        // clipboard (empty under the dummy display, whatever the process set before).
        if (pasteboard->string()) failures << "the pasteboard is not the desktop's\n";
        input->calls.clear();
        input->selection = "copied";
        desktop->pushKey("C", Key::control);
        desktop->runOnce();
        if (pasteboard->string() != "copied") failures << "nothing copied\n";
        pasteboard->setString("from elsewhere");
        desktop->pushKey("V", Key::command);
        desktop->pushKey("X", Key::control);
        desktop->runOnce();
        expect("clipboard keys", input->calls, {"paste from elsewhere", "cut"});
        // A long text arrives whole, in pieces that keep its characters.
        input->calls.clear();
        const std::string longText = "Transfer " + kFamily + " to savings " + kFlags + kThumb;
        desktop->pushText(longText);
        desktop->runOnce();
        std::string arrived;
        for (const std::string& call : input->calls)
            arrived += call.substr(std::string("insert ").size());
        if (arrived != longText || input->calls.size() < 2)
            failures << "long text arrived as " << input->calls.size() << " pieces: " << arrived
                     << "\n";
        // Closed, the pasteboard keeps its own text again.
        desktop.reset();
        pasteboard->setString("after the window");
        if (pasteboard->string() != "after the window") failures << "still connected\n";
        return failures.str();
    });
}

} // namespace
