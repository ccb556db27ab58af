// Attributed strings, and measuring and drawing text with them: wrapping, truncation, spacing
// and kern, alignment, and text that is unusual in any way.
#include "platform/foundation/NSAttributedString.h"
#include "platform/graphics/TextEngine.h"
#include "platform/render/CARenderer.h"
#include "platform/uikit/drawing/UIColor.h"
#include "platform/uikit/text/NSAttributedStringUIKit.h"
#include "platform/uikit/text/NSParagraphStyle.h"
#include "platform/uikit/text/UIFont.h"
#include "platform/uikit/text/UILabel.h"
#include "platform/uikit/text/UITextLayout.h"
#include "support/FreshProcess.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Serves both as a width, where it means no limit, and as a paragraph length, where it must read
// as unset.
constexpr double kInfinity = std::numeric_limits<double>::infinity();
// 59 ASCII characters, so bytes, UTF-16 units and letters count alike. At 14 points it wraps to
// five lines in 100 points, and several tests below have that 5 in their expected heights, so
// rewording it changes those numbers.
const std::string kLong = "The quick brown fox jumps over the lazy dog again and again";

// The font argument is written into the attributes last, so it replaces an NSFontAttributeName
// passed in more. Text that must have no font is therefore built with NSAttributedString::create
// directly.
NSAttributedStringRef styled(const std::string& text, UIFontRef font = UIFont::systemFontOfSize(14),
                             NSAttributes more = {}) {
    more[NSFontAttributeName] = font;
    return NSAttributedString::create(text, std::move(more));
}

// The callback runs before this returns and is not kept, so lambdas passed here may capture locals
// by reference.
NSMutableParagraphStyleRef paragraph(const std::function<void(NSMutableParagraphStyle&)>& set) {
    auto style = NSMutableParagraphStyle::create();
    set(*style);
    return style;
}

// Joins whole copies only, so a multi-byte character in the word is never cut. Callers that want a
// size in bytes divide it by word.size(), which rounds the total down to a whole number of words.
// A count of zero gives an empty string.
std::string repeated(const std::string& word, std::size_t count) {
    std::string text;
    text.reserve(word.size() * count);
    for (std::size_t i = 0; i < count; ++i)
        text += word;
    return text;
}

// False for NaN as well as for either infinity. A negative size still passes, so this alone does
// not show that a size is sensible.
bool isFinite(CGSize size) {
    return std::isfinite(size.width) && std::isfinite(size.height);
}

// ---- Attributed strings ----

TEST(AttributedString, CountsAndIndexesInUTF16Units) {
    // The emoji lies outside the 16-bit range and takes a surrogate pair: a is unit 0, the pair is
    // units 1 and 2, b is unit 3. That makes the length 4, although the text has three characters
    // and six UTF-8 bytes.
    auto text = NSMutableAttributedString::create("a😀b");
    EXPECT_EQ(text->length(), 4u);
    // The range covers exactly the pair, which splits the text into three runs: a, the emoji, and
    // b.
    text->addAttribute(NSKernAttributeName, 2, NSMakeRange(1, 2));
    ASSERT_EQ(text->runs().size(), 3u);
    NSRange range;
    // Index 2 is the second half of the pair, yet the range reported is the whole run from 1, not
    // one that starts at the index asked for.
    EXPECT_EQ(text->attributesAtIndex(2, &range).count(NSKernAttributeName), 1u);
    EXPECT_EQ(range, NSMakeRange(1, 2));
    EXPECT_TRUE(text->attributesAtIndex(3, &range).empty());
    EXPECT_EQ(range, NSMakeRange(3, 1));
    // Past the end: nothing, and no range.
    EXPECT_TRUE(text->attributesAtIndex(4, &range).empty());
    EXPECT_EQ(range.location, NSNotFound);
    EXPECT_TRUE(text->attributeAtIndex(NSKernAttributeName, 99).empty());
    // Ill-formed UTF-8 reads as one U+FFFD per bad sequence.
    EXPECT_EQ(NSAttributedString::create("x\xff"
                                         "y")
                  ->string(),
              "x\xEF\xBF\xBDy");
}

TEST(AttributedString, RunsMergeSoEqualLookingStringsAreEqual) {
    auto pieces = NSMutableAttributedString::create("Rp 1.000");
    // The ranges {0, 3} and {3, 5} touch and together cover the eight units. Equal attributes on
    // both sides of unit 3 must collapse into one run, or this string would differ from one styled
    // in a single call.
    pieces->addAttribute(NSFontAttributeName, UIFont::systemFontOfSize(14), NSMakeRange(0, 3));
    pieces->addAttribute(NSFontAttributeName, UIFont::systemFontOfSize(14), NSMakeRange(3, 5));
    // A different font object of the same name and size, and an integer for a double.
    auto whole = NSMutableAttributedString::create("Rp 1.000");
    whole->setAttributes({{NSFontAttributeName, UIFont::fontWithName("Roboto-Regular", 14)}},
                         NSMakeRange(0, 8));
    EXPECT_EQ(pieces->runs().size(), 1u);
    EXPECT_TRUE(pieces->isEqual(*whole));

    pieces->addAttribute(NSKernAttributeName, 1.0, NSMakeRange(0, 8));
    whole->addAttribute(NSKernAttributeName, 1, NSMakeRange(0, 8));
    EXPECT_TRUE(pieces->isEqual(*whole));
    // Changes the last unit alone, so whole now has two runs, {0, 7} and {7, 1}, under one font.
    // The range check below depends on this split.
    whole->addAttribute(NSKernAttributeName, 2, NSMakeRange(7, 1));
    EXPECT_FALSE(pieces->isEqual(*whole));
    EXPECT_FALSE(pieces->isEqual(*NSAttributedString::create("Rp 1.000")));

    NSRange range;
    // Asking for one attribute gives the range over which that attribute holds, not the run's:
    // unit 7 lies in the run {7, 1}, but its font reaches over {0, 8}.
    whole->attributeAtIndex(NSFontAttributeName, 7, &range);
    EXPECT_EQ(range, NSMakeRange(0, 8)); // the font spans both kern runs
    // A removal range past the end is cut to the text rather than ignored. Once the font is gone
    // too, the string must equal one that never had attributes, so no empty leftovers may count as
    // a difference.
    whole->removeAttribute(NSKernAttributeName, NSMakeRange(0, 100));
    whole->removeAttribute(NSFontAttributeName, NSMakeRange(0, 8));
    EXPECT_TRUE(whole->isEqual(*NSAttributedString::create("Rp 1.000")));
}

TEST(AttributedString, EditsKeepAttributesWhereThePlatformPutsThem) {
    auto red = UIColor::colorWithRed(1, 0, 0, 1);
    auto text = NSMutableAttributedString::create("Halo dunia");
    text->addAttribute(NSForegroundColorAttributeName, red, NSMakeRange(0, 4));

    // Four units become seven, so the red run grows from {0, 4} to {0, 7} and the rest of the text
    // moves along by three.
    text->replaceCharactersInRange(NSMakeRange(0, 4), "Selamat"); // takes the first replaced
    EXPECT_EQ(text->string(), "Selamat dunia");
    NSRange range;
    text->attributesAtIndex(0, &range);
    EXPECT_EQ(range, NSMakeRange(0, 7));
    // An empty range makes this an insertion, here at the border between red and plain text. The
    // new character takes its attributes from unit 6, which is red, not from unit 7.
    text->replaceCharactersInRange(NSMakeRange(7, 0), "!"); // takes the one before
    EXPECT_EQ(text->attributesAtIndex(7).count(NSForegroundColorAttributeName), 1u);

    // Before this the text has 8 + 6 = 14 units, afterwards 28. The two-unit emoji inserted next
    // gives the 30 checked below, and deleting {0, 2} takes out that whole pair again.
    text->appendAttributedString(*text); // appending itself works on a copy
    EXPECT_EQ(text->string(), "Selamat! duniaSelamat! dunia");
    text->insertAttributedString(*styled("💰"), 0);
    EXPECT_EQ(text->length(), 30u);
    text->deleteCharactersInRange(NSMakeRange(0, 2));
    EXPECT_EQ(text->string(), "Selamat! duniaSelamat! dunia");

    // The second copy starts at unit 14. Its eight units come back as one run, which shows that
    // the inserted exclamation mark merged with the red word and that appending kept the
    // attributes.
    auto substring = text->attributedSubstringFromRange(NSMakeRange(14, 8));
    ASSERT_TRUE(substring);
    EXPECT_EQ(substring->string(), "Selamat!");
    EXPECT_EQ(substring->runs().size(), 1u);

    // Edits that would cut a surrogate pair or leave the text change nothing.
    auto emoji = NSMutableAttributedString::create("a😀");
    // Here a is unit 0 and the emoji units 1 and 2, so the length is 3. {2, 1} starts inside the
    // pair, {1, 5} runs past the end, and 9 is beyond the end. Each edit is dropped whole; none is
    // trimmed to the part that would fit.
    emoji->replaceCharactersInRange(NSMakeRange(2, 1), "x");
    emoji->deleteCharactersInRange(NSMakeRange(1, 5));
    emoji->insertAttributedString(*styled("x"), 9);
    EXPECT_EQ(emoji->string(), "a😀");
    // {0, 2} would end between the halves of the pair, so the result is null rather than a string
    // with half a character.
    EXPECT_FALSE(emoji->attributedSubstringFromRange(NSMakeRange(0, 2)));
    // Attribute ranges are cut to the text; NSNotFound reaches nothing.
    emoji->addAttribute(NSKernAttributeName, 1, NSMakeRange(1, 50));
    // If this range reached the text, the kern of 3 would change or split the emoji's run. Two
    // runs, the last of two units, show that {1, 50} was cut to {1, 2} and this call did nothing.
    emoji->addAttribute(NSKernAttributeName, 3, NSMakeRange(NSNotFound, 1));
    EXPECT_EQ(emoji->runs().size(), 2u);
    EXPECT_EQ(emoji->runs().back().length, 2u);
}

// ---- Measuring ----

TEST(TextMeasure, IsTheSameOnEveryRunAndMachine) {
    // Unhinted Roboto advances summed by Pango; any machine with the pinned package gets these.
    CGSize size = NSStringSizeWithAttributes("Hello world",
                                             {{NSFontAttributeName, UIFont::systemFontOfSize(14)}});
    EXPECT_NEAR(size.width, 70.2256, 1e-3);
    EXPECT_DOUBLE_EQ(size.height, UIFont::systemFontOfSize(14)->lineHeight());
    const CGSize first = UITextLayout::measure(*styled(kLong), {100, 0}, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(UITextLayout::measure(*styled(kLong), {100, 0}, 0), first);
    // Each dimension is rounded up by itself, 70.2256 to 71 and 16.4 to 17, so that a view of
    // whole points is never smaller than its text.
    EXPECT_EQ(pelmora::detail::ceilSize({70.2256, 16.4}), CGSizeMake(71, 17));
}

TEST(TextMeasure, LongTextWrapsAtTheWidth) {
    const CGFloat lineHeight = UIFont::systemFontOfSize(14)->lineHeight();
    // A height of 0 sets no limit, and the line count left out here sets none either, so only the
    // width shapes this layout.
    UITextLayout layout(*styled(kLong), {100, 0});
    EXPECT_EQ(layout.lineCount(), 5);
    EXPECT_DOUBLE_EQ(layout.size().height, 5 * lineHeight);
    EXPECT_LE(layout.size().width, 100);
    for (const auto& line : layout.lines())
        EXPECT_LE(line.width, 100);
    EXPECT_FALSE(layout.isTruncated());
    // Unlimited width keeps it on one line; so does a limit that is no limit.
    for (CGFloat width : {0.0, -1.0, kInfinity, std::nan("")})
        EXPECT_EQ(UITextLayout(*styled(kLong), {width, 0}).lineCount(), 1) << width;
    // Character wrapping fills lines to the edge, so never takes more lines than words.
    UITextLayout chars(*styled(kLong), {100, 0}, 0, {}, NSLineBreakMode::byCharWrapping);
    EXPECT_LE(chars.lineCount(), layout.lineCount());
    for (const auto& line : chars.lines())
        EXPECT_LE(line.width, 100);
}

TEST(TextMeasure, TruncationKeepsTheLinesThatFitWithinTheWidth) {
    const CGFloat lineHeight = UIFont::systemFontOfSize(14)->lineHeight();
    for (NSLineBreakMode mode :
         {NSLineBreakMode::byTruncatingTail, NSLineBreakMode::byTruncatingHead,
          NSLineBreakMode::byTruncatingMiddle, NSLineBreakMode::byClipping,
          NSLineBreakMode::byWordWrapping, NSLineBreakMode::byCharWrapping}) {
        // Plain wrapping modes are in the list as well: with text left over after the last line
        // allowed, they too must report truncation.
        UITextLayout one(*styled(kLong), {100, 0}, 1, {}, mode);
        EXPECT_EQ(one.lineCount(), 1) << int(mode);
        EXPECT_DOUBLE_EQ(one.size().height, lineHeight) << int(mode);
        EXPECT_LE(one.size().width, 100) << int(mode);
        // A lower bound on the width, because a line cut down to almost nothing would satisfy the
        // upper bound as well.
        EXPECT_GT(one.size().width, 50) << int(mode);
        EXPECT_TRUE(one.isTruncated());

        UITextLayout two(*styled(kLong), {100, 0}, 2, {}, mode);
        EXPECT_EQ(two.lineCount(), 2) << int(mode);
        EXPECT_DOUBLE_EQ(two.size().height, 2 * lineHeight);
    }
    // The height limits the lines as the number of lines does.
    EXPECT_EQ(UITextLayout(*styled(kLong), {100, 2.5 * lineHeight}).lineCount(), 2);
    EXPECT_EQ(UITextLayout(*styled(kLong), {100, 1}).lineCount(), 1); // at least one line
    // A short text is not truncated by a mode that could.
    UITextLayout shortText(*styled("Ya"), {100, 0}, 1, {}, NSLineBreakMode::byTruncatingTail);
    EXPECT_FALSE(shortText.isTruncated());
    // A limit that is not reached must leave no trace in the size, so the limited layout equals an
    // unlimited measurement exactly.
    EXPECT_EQ(shortText.size(), UITextLayout::measure(*styled("Ya"), {0, 0}, 0));
}

TEST(TextMeasure, LineBreaksAndParagraphSettings) {
    UIFontRef font = UIFont::systemFontOfSize(14);
    const CGFloat lineHeight = font->lineHeight();
    // Empty text has no height at all, not that of one empty line. A trailing newline is
    // different: "a\n" below has a second, empty line that counts.
    EXPECT_EQ(UITextLayout::measure(*styled(""), {100, 0}, 0), CGSizeZero);
    // A carriage return with a line feed is one break, or the second text would be three lines
    // tall. The last text holds U+2029, the paragraph separator; its literal is split because b is
    // a hex digit and would be read as part of the escape.
    for (const char* text : {"a\nb", "a\r\nb", "a\rb",
                             "a\xE2\x80\xA9"
                             "b"})
        EXPECT_DOUBLE_EQ(UITextLayout::measure(*styled(text), {0, 0}, 0).height, 2 * lineHeight);
    EXPECT_DOUBLE_EQ(UITextLayout::measure(*styled("a\n"), {0, 0}, 0).height, 2 * lineHeight);

    auto spaced = paragraph([](NSMutableParagraphStyle& p) {
        p.setLineSpacing(4);
        p.setParagraphSpacing(10);
    });
    auto text = styled("one\ntwo\nthree", font, {{NSParagraphStyleAttributeName, spaced}});
    // Each newline ends a paragraph, so both gaps get line spacing and paragraph spacing: 2 * (4 +
    // 10) = 28 points on top of three lines.
    EXPECT_DOUBLE_EQ(UITextLayout::measure(*text, {0, 0}, 0).height, 3 * lineHeight + 2 * (4 + 10));
    // Spacing comes between lines, never after the last.
    auto wrapped = styled(kLong, font, {{NSParagraphStyleAttributeName, spaced}});
    // This is one paragraph wrapped to five lines, so its four gaps get the line spacing of 4
    // only, 16 points in all, and no paragraph spacing.
    EXPECT_DOUBLE_EQ(UITextLayout::measure(*wrapped, {100, 0}, 0).height, 5 * lineHeight + 4 * 4);

    auto tall = paragraph([](NSMutableParagraphStyle& p) { p.setMinimumLineHeight(30); });
    EXPECT_DOUBLE_EQ(
        UITextLayout::measure(*styled("x", font, {{NSParagraphStyleAttributeName, tall}}), {}, 0)
            .height,
        30);
    // The maximum applies after the multiple. Doubling the line of a 14-point font takes it over
    // 20 points, and the maximum brings it back to exactly 20.
    auto capped = paragraph([](NSMutableParagraphStyle& p) {
        p.setLineHeightMultiple(2);
        p.setMaximumLineHeight(20);
    });
    EXPECT_DOUBLE_EQ(
        UITextLayout::measure(*styled("x", font, {{NSParagraphStyleAttributeName, capped}}), {}, 0)
            .height,
        20);
    // Nonsense lengths read as none.
    auto nonsense = paragraph([](NSMutableParagraphStyle& p) {
        p.setLineSpacing(-5);
        p.setMinimumLineHeight(std::nan(""));
    });
    // The setter itself replaces the bad length, so reading it back gives 0 and the style equals
    // the default one. Styles that lay out alike thus also compare alike.
    EXPECT_EQ(nonsense->lineSpacing(), 0);
    EXPECT_TRUE(nonsense->isEqual(*NSParagraphStyle::defaultParagraphStyle()));
}

TEST(TextMeasure, KernAndMixedFontsChangeTheSize) {
    UIFontRef font = UIFont::systemFontOfSize(14);
    const CGFloat plain = UITextLayout::measure(*styled("Hello", font), {}, 0).width;
    const CGFloat kerned =
        UITextLayout::measure(*styled("Hello", font, {{NSKernAttributeName, 1.5}}), {}, 0).width;
    // 1.5 points between each of the five letters' advances.
    EXPECT_GE(kerned - plain, 4 * 1.5 - 1e-6);
    // The bounds are 6 and 7.5 points: five letters have four gaps, and the check accepts a kern
    // after the last letter as well as none. The 1e-6 allows for rounding in the sums.
    EXPECT_LE(kerned - plain, 5 * 1.5 + 1e-6);

    // A line is as tall as its tallest font, and the baseline sits below its ascender.
    auto mixed = NSMutableAttributedString::create("small BIG");
    // The six units of "small " include the space, and BIG is units 6 to 8, so two fonts share one
    // line.
    mixed->addAttribute(NSFontAttributeName, UIFont::systemFontOfSize(12), NSMakeRange(0, 6));
    mixed->addAttribute(NSFontAttributeName, UIFont::systemFontOfSize(24), NSMakeRange(6, 3));
    UITextLayout layout(*mixed, {}, 0);
    EXPECT_DOUBLE_EQ(layout.size().height, UIFont::systemFontOfSize(24)->lineHeight());
    EXPECT_DOUBLE_EQ(layout.firstBaseline(), UIFont::systemFontOfSize(24)->ascender());

    // Text without a font takes the caller's default.
    UITextDefaults defaults;
    defaults.font = UIFont::systemFontOfSize(30);
    EXPECT_DOUBLE_EQ(UITextLayout(*NSAttributedString::create("x"), {}, 0, defaults).size().height,
                     defaults.font->lineHeight());
}

TEST(TextMeasure, BoundingRectsAsThePlatformReportsThem) {
    const NSAttributes attributes{{NSFontAttributeName, UIFont::systemFontOfSize(14)}};
    const CGFloat lineHeight = UIFont::systemFontOfSize(14)->lineHeight();
    CGRect wrapped = NSStringBoundingRectWithSize(
        kLong, {100, 20}, NSStringDrawingUsesLineFragmentOrigin, attributes);
    EXPECT_EQ(wrapped.origin, CGPointZero);
    EXPECT_DOUBLE_EQ(wrapped.size.height, 5 * lineHeight); // the height does not cut
    // A height of 40 holds two whole lines at this size, and with the truncating option it does
    // limit the result, unlike the 20 above.
    CGRect cut = NSStringBoundingRectWithSize(kLong, {100, 40},
                                              NSStringDrawingUsesLineFragmentOrigin |
                                                  NSStringDrawingTruncatesLastVisibleLine,
                                              attributes);
    EXPECT_DOUBLE_EQ(cut.size.height, 2 * lineHeight);
    // Without the line fragment option the text is one unwrapped line, whatever the width, and the
    // rectangle is measured from the baseline. Its top is therefore above zero, at minus the
    // ascender.
    CGRect line = NSStringBoundingRectWithSize(kLong, {100, 0}, 0, attributes);
    EXPECT_DOUBLE_EQ(line.origin.y, -UIFont::systemFontOfSize(14)->ascender());
    EXPECT_DOUBLE_EQ(line.size.height, lineHeight);
}

TEST(TextMeasure, UnusualTextMeasuresAndDrawsWithoutFailing) {
    // The text with a NUL inside is given its length, 3 + 1 + 6 = 10, because a plain literal
    // would end at the NUL. The last text is only zero-width characters and a lone combining mark,
    // yet it is not empty and must still have a height.
    const std::string texts[] = {
        "Halo 👋🏽 dunia! 👨‍👩‍👧‍👦 🇮🇩",
        "Pinjaman Anda telah disetujui. Silakan cek rekening Anda dalam 1×24 jam.",
        "\xff\xfe\xfd broken \xc3",
        std::string("nul\0inside", 10),
        "\n\n\n",
        "مرحبا بالعالم",
        "日本語のテキスト",
        "\t\ttabs\tand\u00a0spaces   ",
        "Supercalifragilisticexpialidociousandmoreandmoreandmore",
        "\u200b\u200d\u0301\ufeff",
    };
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 200);
    cairo_t* cr = cairo_create(surface);
    for (const std::string& text : texts) {
        // 0 lays the text out without a width limit, while 1 is narrower than a visible letter and
        // forces breaks wherever they are possible.
        for (CGFloat width : {0.0, 1.0, 100.0}) {
            for (NSLineBreakMode mode :
                 {NSLineBreakMode::byWordWrapping, NSLineBreakMode::byTruncatingMiddle}) {
                UITextLayout layout(*styled(text), {width, 0}, 0, {}, mode);
                EXPECT_TRUE(std::isfinite(layout.size().width) && layout.size().width >= 0) << text;
                EXPECT_TRUE(std::isfinite(layout.size().height) && layout.size().height > 0)
                    << text;
                layout.draw(cr, {{10, 10}, {width, 180}});
            }
        }
    }
    // A cairo context keeps its first error and ignores the drawing after it, so one check at the
    // end covers all the layouts drawn above.
    EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
    // Drawing without a context must simply do nothing; reaching the next line is the test.
    UITextLayout(*styled("no target"), {}).draw(nullptr, {{0, 0}, {10, 10}});
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

TEST(TextMeasure, ClustersWithABreakInsideWrapInRoomsNarrowerThanThem) {
    // A space and the marks that extend it, or a letter and an emoji modifier, make one
    // cluster inside which Pango's rules still allow a line break. Wrapped in a room narrower
    // than the text before that break, Pango failed an assertion and aborted: checked in a
    // fresh process, so that an abort fails this test alone.
    pelmora::test::expectInFreshProcess([] {
        struct Case {
            const char* name;
            std::string text;
            CGFloat size, width;
        };
        // 140 letters after the awkward cluster, so that a good deal of text remains to be wrapped
        // once it has been passed.
        const std::string hellos = repeated("Hello", 28);
        const Case cases[] = {
            {"RLM, space, VS16", "\u200F \uFE0F" + hellos, 17, 1}, // as the fuzzer found it
            {"half a point wide", "\u200F \uFE0F" + hellos, 17, 0.5},
            {"two points wide", "\u200F \uFE0F" + hellos, 17, 2},
            {"a smaller font", "\u200F \uFE0F" + hellos, 12, 1},
            {"a larger font", "\u200F \uFE0F" + hellos, 40, 3},
            {"VS15", "\u200F \uFE0E" + hellos, 17, 2},
            {"a combining acute", "\u200F \u0301" + hellos, 17, 1.5},
            {"two combining marks", "\u200F \u0301\u0301Hello", 27, 3},
            {"ZWJ", "\u200F \u200D" + hellos, 12, 0.5},
            {"a modifier after a letter", "x\U0001F3FD\u200D\u0645", 12, 3},
            {"a modifier before RLM", "Hello\U0001F3FD\u200F)", 17, 9},
        };
        // Problems are collected here, each with its case's name, and handed back as the lambda's
        // result. The string stays empty when all checks hold, and one failed case does not stop
        // the others.
        std::string failures;
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 20, 60);
        cairo_t* cr = cairo_create(surface);
        auto renderer = CARenderer::renderer();
        for (const Case& c : cases) {
            std::fprintf(stderr, "laying out %s\n", c.name); // names the case should it abort
            auto check = [&](bool ok, const char* what) {
                if (!ok) failures += std::string(c.name) + ": " + what + "\n";
            };
            auto text = styled(c.text, UIFont::systemFontOfSize(c.size));
            const CGFloat lineHeight = UIFont::systemFontOfSize(c.size)->lineHeight();
            // Wrapped, every line is kept; truncated, two at most.
            UITextLayout wrapped(*text, {c.width, 0});
            check(wrapped.lineCount() > 1 && !wrapped.isTruncated(), "wrapped lines were lost");
            check(std::abs(wrapped.size().height - wrapped.lineCount() * lineHeight) < 1e-6,
                  "wrapped lines are not one line height each");
            UITextLayout cut(*text, {c.width, 0}, 2, {}, NSLineBreakMode::byTruncatingTail);
            // Lines and truncation must agree with each other: a text of five wrapped lines gives
            // two and counts as truncated, one of exactly two gives two and does not.
            check(cut.lineCount() == std::min<NSInteger>(2, wrapped.lineCount()) &&
                      cut.isTruncated() == (wrapped.lineCount() > 2),
                  "truncated to other lines than the wrapped text's first two");
            wrapped.draw(cr, {{0, 0}, {c.width, 60}});
            cut.draw(cr, {{0, 0}, {c.width, 60}});
            // A label of that width, measured and drawn as a screen would.
            auto label = UIView::makeWithFrame<UILabel>({{0, 0}, {c.width, 40}});
            label->setNumberOfLines(0);
            label->setAttributedText(text);
            // Measured before layoutIfNeeded and rendering, so the label has to work out its size
            // at this width before any layout pass has run.
            check(isFinite(label->intrinsicContentSizeForWidth(c.width)), "the label's size");
            label->layoutIfNeeded();
            CGImage image;
            // The image size is rounded up to whole points, so the label half a point wide still
            // gets an image one point wide.
            check(renderer->render(*label, {std::ceil(c.width), 40}, image).ok(),
                  "the label did not render");
        }
        if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) failures += "drawing failed\n";
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        return failures;
    });
}

// ---- Hostile settings and sizes ----

TEST(TextMeasure, ParagraphLengthsBeyondAnyScreenStayFinite) {
    using Setter = void (NSMutableParagraphStyle::*)(CGFloat);
    // Held as pointers to members so that one loop puts the same values through each setter.
    const std::pair<const char*, Setter> settings[] = {
        {"lineSpacing", &NSMutableParagraphStyle::setLineSpacing},
        {"paragraphSpacing", &NSMutableParagraphStyle::setParagraphSpacing},
        {"minimumLineHeight", &NSMutableParagraphStyle::setMinimumLineHeight},
        {"maximumLineHeight", &NSMutableParagraphStyle::setMaximumLineHeight},
        {"lineHeightMultiple", &NSMutableParagraphStyle::setLineHeightMultiple},
    };
    // The text has a paragraph break and, at 100 points, wrapped lines too. Line spacing and
    // paragraph spacing therefore both affect its height, and neither setter is tested on text
    // that would not show it.
    auto textWith = [](Setter set, CGFloat value) {
        auto style = paragraph([&](NSMutableParagraphStyle& p) { (p.*set)(value); });
        return styled("one\n" + kLong, UIFont::systemFontOfSize(14),
                      {{NSParagraphStyleAttributeName, style}});
    };
    auto heightWith = [&](Setter set, CGFloat value) {
        return UITextLayout::measure(*textWith(set, value), {100, 0}, 0).height;
    };
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 100);
    cairo_t* cr = cairo_create(surface);
    for (auto [name, set] : settings) {
        // A value of 0 is the unset state. The heights below must match it exactly, so a rejected
        // value may not leave even a small trace.
        const CGFloat plain = heightWith(set, 0);
        // Not a length: as if unset.
        for (CGFloat value : {-5.0, -1e308, -kInfinity, kInfinity, std::nan("")})
            EXPECT_EQ(heightWith(set, value), plain) << name << " " << value;
        // Far beyond any screen: set at a bound, as tall as any other length beyond it.
        auto text = textWith(set, 1e308);
        // The largest double is about 1.8e308, so adding just two gaps of 1e308 would give
        // infinity. Finite sizes here show that the lengths were bounded before being added up.
        UITextLayout layout(*text, {100, 0});
        EXPECT_TRUE(isFinite(layout.size())) << name;
        EXPECT_EQ(layout.size().height, heightWith(set, 1e12)) << name;
        EXPECT_TRUE(std::isfinite(layout.firstBaseline()) && std::isfinite(layout.lastBaseline()))
            << name;
        // One infinity or NaN among the three makes the sum infinite or NaN, so a single check
        // covers all of them.
        for (const auto& line : layout.lines())
            EXPECT_TRUE(std::isfinite(line.top + line.height + line.baseline)) << name;
        layout.draw(cr, {{0, 0}, {100, 100}});
        // Made without a frame, so the sizes asked for below come from the text and the width
        // passed in, not from the label's bounds.
        auto label = UIView::makeWithFrame<UILabel>();
        label->setNumberOfLines(0);
        label->setAttributedText(text);
        EXPECT_TRUE(isFinite(label->intrinsicContentSize())) << name;
        EXPECT_TRUE(isFinite(label->intrinsicContentSizeForWidth(100))) << name;
        EXPECT_TRUE(isFinite(label->sizeThatFits({100, 0}))) << name;
    }
    EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);

    // Settings handed to the text system directly are bounded the same way.
    pelmora::detail::TextContent content;
    content.text = "one\ntwo\nthree";
    pelmora::detail::TextRun run;
    // One run covers the whole text. Its length is taken from the string's size in bytes, not in
    // the UTF-16 units that attributed strings use.
    run.length = content.text.size();
    run.style.paragraph = {.lineSpacing = 1e308,
                           .paragraphSpacing = 1e308,
                           .lineHeightMultiple = 1e308,
                           .minimumLineHeight = 1e308};
    content.runs.push_back(run);
    pelmora::detail::TextLayout direct(content, {});
    EXPECT_TRUE(isFinite(direct.size()));
    EXPECT_TRUE(std::isfinite(direct.lastBaseline()));
}

TEST(TextMeasure, HugeParagraphsKeepAllTheirLines) {
    UIFontRef font = UIFont::systemFontOfSize(12);
    // How many words a line of 300 points holds, from short texts.
    std::size_t perLine = 1;
    while (UITextLayout(*styled(repeated("x ", perLine + 1), font), {300, 0}).lineCount() == 1)
        ++perLine;
    // Taken from a line that really wrapped, one word over the limit. The space at its end is then
    // treated as in the full lines of the huge text, whatever it counts for.
    const CGFloat fullWidth =
        UITextLayout(*styled(repeated("x ", perLine + 1), font), {300, 0}).lines().front().width;
    for (std::size_t bytes : {512 * 1024, 1024 * 1024}) {
        // Each "x " is two bytes, so 512 KB is 262,144 words and 1 MB is 524,288.
        const std::size_t words = bytes / 2;
        UITextLayout layout(*styled(repeated("x ", words), font), {300, 0});
        // Division rounded up. If a line held 20 words, 262,144 words would need 13,108 lines:
        // 13,107 full ones and one more for the rest.
        const std::size_t lines = (words + perLine - 1) / perLine;
        ASSERT_EQ(static_cast<std::size_t>(layout.lineCount()), lines) << bytes;
        EXPECT_DOUBLE_EQ(layout.size().height, static_cast<double>(lines) * font->lineHeight());
        EXPECT_DOUBLE_EQ(layout.lines()[lines / 2].width, fullWidth) << bytes;
        // The last line holds the words left over, the text's last word among them.
        const std::size_t left = words - (lines - 1) * perLine;
        EXPECT_DOUBLE_EQ(layout.lines().back().width,
                         UITextLayout(*styled(repeated("x ", left), font), {300, 0}).size().width);
        EXPECT_FALSE(layout.isTruncated());
    }
}

TEST(TextMeasure, AWordOfManyLinesBreaksInsideAsAShortOneDoes) {
    // Pango measured the rest of the layout again for every line it broke inside a word: 20 s
    // for 36 KB. Runs of 256 bytes or more are broken by the engine; a shorter word by Pango.
    UIFontRef font = UIFont::systemFontOfSize(12);
    // Divided by the five letters of the word these give 409 and 7,372 copies, or 2,045 and 36,860
    // bytes without a space, both far above the 256-byte limit.
    for (std::size_t bytes : {std::size_t{2 * 1024}, std::size_t{36 * 1024}}) {
        UITextLayout word(*styled(repeated("world", bytes / 5), font), {17, 0});
        // 50 * 5 = 250 bytes, just under the limit, so this word takes the other path and serves
        // as the reference. Raising the count above 51 would put both words on the same path.
        UITextLayout shortWord(*styled(repeated("world", 50), font), {17, 0});
        ASSERT_GT(shortWord.lineCount(), 10);
        ASSERT_GT(word.lineCount(), shortWord.lineCount());
        // Leaves out the short word's last line, which holds only what was left over. The
        // assertions above keep the indexes in range and make sure there are enough lines to
        // compare.
        for (NSInteger i = 0; i + 1 < shortWord.lineCount(); ++i)
            ASSERT_EQ(word.lines()[i].width, shortWord.lines()[i].width) << bytes << " line " << i;
    }
}

TEST(TextMeasure, LongParagraphsBreakAndDrawAsShortOnesDo) {
    // Paragraphs of 40 KB are measured once and broken by the engine itself; one of 16 KB
    // (with no run of 256 bytes between spaces) is broken by Pango. Their common start must
    // give the same lines, in width and in ink.
    struct Case {
        const char* what;
        std::string word;
        UIFontRef font;
        CGFloat width;
    };
    // The repeated word in the last case is 8 * 25 = 200 bytes plus a space. It is wider than the
    // room but under 256 bytes, so in the short text breaking inside it is still left to Pango.
    const Case cases[] = {
        {"one-letter words", "x ", UIFont::systemFontOfSize(12), 300},
        {"prose", "Dana cair dalam hitungan menit setelah pengajuan pinjaman Anda disetujui. ",
         UIFont::systemFontOfSize(12), 300},
        {"accents and emoji", "Caf\u00e9 d\u00e9j\u00e0 vu, na\u00efve fa\u00e7ade; \U0001F600 ",
         UIFont::systemFontOfSize(14), 250},
        {"no spaces", "\u65e5\u672c\u8a9e\u306e\u6587\u7ae0\u3002", UIFont::systemFontOfSize(12),
         200},
        {"runs of spaces", "a   b    c  ", UIFont::systemFontOfSize(12), 100},
        {"long words", "pinjamanpinjaman cair ", UIFont::boldSystemFontOfSize(20), 120},
        // Broken inside, each piece as wide as Pango shapes it alone.
        {"words wider than the room", repeated("pinjaman", 25) + " ", UIFont::systemFontOfSize(12),
         40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Whole words only, so both texts start alike and neither ends inside a character. For the
        // 201-byte word this gives 203 copies, 40,803 bytes, against 81 copies, 16,281 bytes, in
        // the short text.
        const std::string longText = repeated(c.word, 40 * 1024 / c.word.size());
        const std::string shortText = repeated(c.word, 16 * 1024 / c.word.size());
        UITextLayout longLayout(*styled(longText, c.font), {c.width, 0});
        UITextLayout shortLayout(*styled(shortText, c.font), {c.width, 0});
        ASSERT_GT(shortLayout.lineCount(), 10);
        ASSERT_GT(longLayout.lineCount(), shortLayout.lineCount());
        // All but the short text's last line, which may end early.
        for (NSInteger i = 0; i + 1 < shortLayout.lineCount(); ++i) {
            // Compared exactly, not nearly: a small difference in one line's width could move a
            // later break. Comparing the tops as well shows that line heights add up the same way
            // on both paths.
            ASSERT_EQ(longLayout.lines()[i].width, shortLayout.lines()[i].width) << "line " << i;
            ASSERT_EQ(longLayout.lines()[i].top, shortLayout.lines()[i].top) << "line " << i;
        }

        auto render = [&](const UITextLayout& layout) {
            cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 320, 200);
            cairo_t* cr = cairo_create(surface);
            // The negative origin puts the first 60 points of the layout above the surface, so row
            // 0 shows what lies 60 points down and drawing has to start in the middle of the text.
            layout.draw(cr, {{4, -60}, {c.width, layout.size().height}});
            cairo_destroy(cr);
            // Cairo may hold back drawing until the surface is flushed, so this must come before
            // the pixels are read directly.
            cairo_surface_flush(surface);
            const unsigned char* data = cairo_image_surface_get_data(surface);
            // The bytes belong to the surface, so they are copied out before it is destroyed.
            std::string pixels(reinterpret_cast<const char*>(data),
                               static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) *
                                   200);
            cairo_surface_destroy(surface);
            return pixels;
        };
        const std::string drawn = render(longLayout);
        // Two blank images would compare equal, so first make sure that something was drawn.
        EXPECT_NE(drawn.find_first_not_of('\0'), std::string::npos);
        // Compared inside EXPECT_TRUE, so that a failure does not print two images of 320 * 4 *
        // 200 = 256,000 bytes.
        EXPECT_TRUE(drawn == render(shortLayout));
    }
}

TEST(TextMeasure, AHugeParagraphOnOneLineIsAsWideAsItsWords) {
    // Short words in a small font, and fewer in a font so large that a few thousand bytes are
    // more than one Pango layout holds.
    for (auto [size, words] : {std::pair{12.0, std::size_t{256 * 1024}}, {4000.0, 2000}}) {
        UIFontRef font = UIFont::systemFontOfSize(size);
        // The width of one word with its space. It can be multiplied by the number of words
        // because no line wraps here and the space at the end of the text is counted too.
        const CGFloat word = UITextLayout(*styled("x ", font), {}).size().width;
        UITextLayout layout(*styled(repeated("x ", words), font), {});
        EXPECT_EQ(layout.lineCount(), 1) << size;
        EXPECT_DOUBLE_EQ(layout.size().width, static_cast<double>(words) * word) << size;
        EXPECT_DOUBLE_EQ(layout.size().height, font->lineHeight()) << size;
        // A label's single line: the same width, in whole points.
        auto label = UIView::makeWithFrame<UILabel>();
        label->setFont(font);
        label->setText(repeated("x ", words));
        EXPECT_EQ(label->intrinsicContentSize().width, std::ceil(layout.size().width)) << size;
    }
}

TEST(TextMeasure, LineSeparatorsEndLinesInAHugeUnwrappedParagraph) {
    // Words without spaces, so the only places to cut the paragraph are after its separators.
    UIFontRef font = UIFont::systemFontOfSize(12);
    // 997 letters and the three UTF-8 bytes of U+2028 make 1,000 bytes a line. 300 of those and a
    // last word without a separator give 300,997 bytes and the 301 lines expected below.
    const std::string word(997, 'x');
    UITextLayout layout(*styled(repeated(word + "\u2028", 300) + word, font), {});
    EXPECT_EQ(layout.lineCount(), 301);
    // All the lines hold the same word, so the widest is as wide as the word alone. A separator
    // that added width of its own would show here.
    EXPECT_DOUBLE_EQ(layout.size().width, UITextLayout(*styled(word, font), {}).size().width);
}

TEST(TextMeasure, LongParagraphsBreakWhereOneLayoutWould) {
    // Prose in two fonts, long enough to be laid out in pieces. A short first line ended by a
    // line separator shifts where the pieces meet; the lines after it must not change.
    auto prose = NSMutableAttributedString::create("");
    // Each piece is 59 + 2 = 61 units, so the loop stops after 656 pieces, at 40,016. Every third
    // piece ends in a full stop and every fifth is in the larger font, so the mix repeats only
    // after 15 pieces.
    for (int i = 0; prose->length() < 40000; ++i)
        prose->appendAttributedString(
            *styled(kLong + (i % 3 ? ", " : ". "), UIFont::systemFontOfSize(i % 5 ? 14 : 17)));
    for (NSLineBreakMode mode :
         {NSLineBreakMode::byWordWrapping, NSLineBreakMode::byCharWrapping}) {
        for (CGFloat width : {90.0, 300.0}) {
            UITextLayout reference(*prose, {width, 0}, 0, {}, mode);
            // Five units in front of the prose move everything after them while adding exactly one
            // line. Line i of the reference must therefore be line i + 1 here, with the same
            // width.
            auto shifted = NSMutableAttributedString::create("Halo\u2028");
            shifted->appendAttributedString(*prose);
            UITextLayout layout(*shifted, {width, 0}, 0, {}, mode);
            // Has to hold before the loop, which reads line i + 1 for each line of the reference.
            ASSERT_EQ(layout.lineCount(), reference.lineCount() + 1) << width;
            for (NSInteger i = 0; i < reference.lineCount(); ++i) {
                ASSERT_EQ(layout.lines()[i + 1].width, reference.lines()[i].width)
                    << "line " << i << " at " << width << ", mode " << int(mode);
            }
        }
    }
}

// ---- Drawing ----

class TextDrawing : public testing::Test {
protected:
    void SetUp() override {
        // A new image surface starts out fully transparent, so ink in a test's first drawing comes
        // from that test alone. The size 200 by 40 is repeated in ink() and in the pixel copies
        // below, and must be changed together with them.
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 40);
        cr = cairo_create(surface);
    }
    void TearDown() override {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    void clear() {
        cairo_save(cr);
        // The operator is changed between save and restore. Left in place, it would make the text
        // drawn next erase pixels instead of inking them.
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    // Leftmost and rightmost columns with ink, and whether all ink is pure red.
    struct Ink {
        // -1 means that no ink was found. allRed is then still true, so a test has to check left
        // before the colour says anything.
        int left = -1, right = -1;
        bool allRed = true;
    };
    // Scans the whole surface for pixels that are not fully transparent. The flush comes first
    // because the pixels are read straight from memory.
    Ink ink() {
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        // The length of a row in bytes as cairo laid it out, so y is multiplied by it while x
        // steps by four bytes a pixel.
        const int stride = cairo_image_surface_get_stride(surface);
        Ink found;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 200; ++x) {
                const auto pixel =
                    *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
                // The pixel is one 32-bit number with alpha on top, whatever the machine's byte
                // order. A half-covered pure red pixel reads 0x80800000: alpha 0x80, red 0x80, and
                // nothing in the low 16 bits.
                const std::uint32_t alpha = pixel >> 24;
                if (alpha == 0) continue;
                if (found.left < 0 || x < found.left) found.left = x;
                found.right = std::max(found.right, x);
                // Premultiplied: red equals alpha, green and blue are zero.
                if (((pixel >> 16) & 0xFF) != alpha || (pixel & 0xFFFF) != 0) found.allRed = false;
            }
        }
        return found;
    }
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
};

TEST_F(TextDrawing, InksInTheTextColourAlignedInTheRectangle) {
    const CGRect rect = {{20, 5}, {160, 30}};
    int lefts[3];
    const NSTextAlignment alignments[] = {NSTextAlignment::left, NSTextAlignment::center,
                                          NSTextAlignment::right};
    for (int i = 0; i < 3; ++i) {
        clear();
        auto style = paragraph([&](NSMutableParagraphStyle& p) { p.setAlignment(alignments[i]); });
        auto text = styled("Halo", UIFont::boldSystemFontOfSize(20),
                           {{NSForegroundColorAttributeName, UIColor::colorWithRed(1, 0, 0, 1)},
                            {NSParagraphStyleAttributeName, style}});
        // The natural width without a limit, used to work out where centred text should start.
        const CGFloat width = UITextLayout::measure(*text, {}, 0).width;
        UITextLayout::draw(cr, *text, rect);
        Ink found = ink();
        ASSERT_GE(found.left, 0) << "nothing drawn";
        EXPECT_TRUE(found.allRed);
        EXPECT_GE(found.left, 20);
        EXPECT_LE(found.right, 180);
        lefts[i] = found.left;
        if (i == 1) {
            // Half the free room lies on the left: text 40 points wide would start at 20 + (160 -
            // 40) / 2 = 80. The 3 points allow for the gap between a glyph's origin and its first
            // inked column.
            EXPECT_NEAR(found.left, 20 + (160 - width) / 2, 3);
        } else if (i == 2) {
            EXPECT_GE(found.right, 180 - 3);
        }
    }
    EXPECT_LT(lefts[0], lefts[1]);
    EXPECT_LT(lefts[1], lefts[2]);
}

TEST_F(TextDrawing, ATruncatedHugeTextShowsWhatAShortOneShows) {
    // The same start and end around a little or a great deal of text.
    auto text = [](std::size_t words) {
        // With 300 words this is 610 bytes, with 300,000 it is 600,010. Both are far too wide for
        // 180 points, so both are truncated and should show the same pixels.
        return styled("Awal " + repeated("x ", words) + "akhir", UIFont::systemFontOfSize(14));
    };
    const int stride = cairo_image_surface_get_stride(surface);
    for (NSLineBreakMode mode :
         {NSLineBreakMode::byTruncatingTail, NSLineBreakMode::byTruncatingHead,
          NSLineBreakMode::byTruncatingMiddle, NSLineBreakMode::byClipping}) {
        std::vector<unsigned char> pixels[2];
        for (int i = 0; i < 2; ++i) {
            clear();
            auto shown = text(i == 0 ? 300 : 300'000);
            UITextLayout::draw(cr, *shown, {{10, 5}, {180, 30}}, 1, mode);
            cairo_surface_flush(surface);
            const unsigned char* data = cairo_image_surface_get_data(surface);
            // Copied before the next round clears the surface, whose memory is used again for the
            // second text.
            pixels[i].assign(data, data + stride * 40);
            EXPECT_GE(ink().left, 0) << int(mode);
            // The same room and limit as the drawing above, laid out again because the static draw
            // does not report whether it truncated.
            UITextLayout layout(*shown, {180, 0}, 1, {}, mode);
            EXPECT_TRUE(layout.isTruncated());
            EXPECT_LE(layout.size().width, 180) << int(mode);
        }
        EXPECT_TRUE(pixels[0] == pixels[1]) << int(mode);
    }
}

TEST_F(TextDrawing, ClippedLinesStopAtTheRectangle) {
    auto text = styled(kLong, UIFont::systemFontOfSize(20));
    // The rectangle ends at 10 + 100 = 110, well inside the 200-point surface, so text that was
    // not clipped would show ink beyond it.
    UITextLayout::draw(cr, *text, {{10, 5}, {100, 30}}, 1, NSLineBreakMode::byClipping);
    Ink found = ink();
    ASSERT_GE(found.left, 0);
    EXPECT_LE(found.right, 110);
    EXPECT_GE(found.right, 100); // the clipped word runs up to the edge
}

} // namespace
