#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSNumberFormatter.h"
#include "platform/foundation/NSString.h"
#include "platform/graphics/TextEngine.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <limits>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const kGraphemeBreakTest = "/usr/share/unicode/auxiliary/GraphemeBreakTest.txt";
const char* const kEmojiTest = "/usr/share/unicode/emoji/emoji-test.txt";

// Code points go in as they are, lone surrogates included, so the data file's own strings are
// what the iterator sees.
void appendCodePoint(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out += char16_t(cp);
    } else {
        cp -= 0x10000;
        out += char16_t(0xD800 + (cp >> 10));
        out += char16_t(0xDC00 + (cp & 0x3FF));
    }
}

std::u16string fromHex(std::istringstream& words) {
    std::u16string text;
    std::string word;
    while (words >> word)
        appendCodePoint(text, char32_t(std::stoul(word, nullptr, 16)));
    return text;
}

} // namespace

TEST(TextUnits, GraphemeClustersMatchUnicodeBreakTest) {
    std::ifstream file(kGraphemeBreakTest);
    if (!file) GTEST_SKIP() << kGraphemeBreakTest << " is missing (Debian package unicode-data)";
    const std::string breakMark = "\xC3\xB7"; // ÷
    const std::string joinMark = "\xC3\x97";  // ×
    int lines = 0, passed = 0;
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::u16string text;
        std::size_t breaks = 0;
        bool hasSurrogate = false;
        for (std::string word; words >> word;) {
            if (word == breakMark) {
                ++breaks;
            } else if (word != joinMark) {
                const auto cp = char32_t(std::stoul(word, nullptr, 16));
                hasSurrogate |= cp >= 0xD800 && cp <= 0xDFFF;
                appendCodePoint(text, cp);
            }
        }
        if (breaks == 0) continue; // blank or comment line
        ++lines;
        const NSUInteger expected = breaks - 1; // a break before the first and after the last
        const NSUInteger counted = NSStringComposedCharacterCount(text);
        // Through UTF-8 too, as the rest of the platform holds text.
        const NSUInteger countedUTF8 =
            hasSurrogate ? counted : NSStringComposedCharacterCount(NSStringFromUTF16(text));
        if (counted == expected && countedUTF8 == expected) {
            ++passed;
        } else {
            ADD_FAILURE() << "line " << number << ": " << line << " expected " << expected
                          << ", counted " << counted << " (UTF-8: " << countedUTF8 << ")";
        }
    }
    EXPECT_GT(lines, 500);
    std::cout << passed << " of " << lines << " GraphemeBreakTest lines agree\n";
}

TEST(TextUnits, EveryFullyQualifiedEmojiIsOneCharacter) {
    std::ifstream file(kEmojiTest);
    if (!file) GTEST_SKIP() << kEmojiTest << " is missing (Debian package unicode-data)";
    int sequences = 0;
    std::string line;
    std::string all;
    for (int number = 1; std::getline(file, line); ++number) {
        const auto semicolon = line.find(';');
        if (line.empty() || line[0] == '#' || semicolon == std::string::npos) continue;
        if (line.find("fully-qualified", semicolon) == std::string::npos) continue;
        std::istringstream words(line.substr(0, semicolon));
        const std::string emoji = NSStringFromUTF16(fromHex(words));
        ++sequences;
        EXPECT_EQ(NSStringComposedCharacterCount(emoji), 1u) << "line " << number << ": " << line;
        all += emoji;
    }
    EXPECT_GT(sequences, 3000);
    std::cout << sequences << " fully-qualified emoji sequences counted\n";
    // Side by side they stay apart: flags do not pair across neighbours, ZWJ does not reach.
    EXPECT_EQ(NSStringComposedCharacterCount(all), NSUInteger(sequences));
}

TEST(TextUnits, ComposedCharacterCounts) {
    const std::pair<std::string, NSUInteger> table[] = {
        {"", 0},
        {"abc", 3},
        {"e\xCC\x81", 1},                                        // e + combining acute
        {"\r\n", 1},                                             // CR LF stays together
        {"\xF0\x9F\x87\xAE\xF0\x9F\x87\xA9", 1},                 // flag ID
        {"\xF0\x9F\x87\xAE\xF0\x9F\x87\xA9\xF0\x9F\x87\xAE", 2}, // a flag and a lone indicator
        {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", 1},                 // thumbs up, medium skin tone
        {"\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", 1}, // family
        {"\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8", 1}, // Hangul L V T
        {"\xE0\xA4\xA8\xE0\xA4\xBF", 1},             // Devanagari ni
        {"\xF0\x9F\x98", 1},                         // truncated: one U+FFFD
        {std::string("a\0b", 3), 3},
    };
    for (const auto& [text, expected] : table) {
        EXPECT_EQ(NSStringComposedCharacterCount(text), expected) << ::testing::PrintToString(text);
    }
}

// One reading of ill-formed UTF-8 for the whole platform: each maximal subpart (the longest
// prefix that could still have begun a well-formed sequence) is one U+FFFD, and a byte that can
// begin nothing is one U+FFFD of its own.
using Reading = std::pair<std::string, std::u16string>;
const Reading kIllFormedUTF8[] = {
    {"\xC3", u"\uFFFD"},                               // cut before its continuation
    {"\xE2\x82", u"\uFFFD"},                           // truncated 3-byte
    {"\xF0\x9F\x98", u"\uFFFD"},                       // truncated 4-byte: one replacement
    {"\xF0\x9F\x98z", u"\uFFFDz"},                     // ... and the next character survives
    {"\xF0\x9F\xC3\xA9", u"\uFFFD\u00E9"},             // ... even when it is not ASCII
    {"\xE2\x82\xF0\x9F\x98", u"\uFFFD\uFFFD"},         // two truncated sequences in a row
    {"\x80\xBF", u"\uFFFD\uFFFD"},                     // stray continuations
    {"\xC0\xAF", u"\uFFFD\uFFFD"},                     // overlong "/"
    {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},           // overlong, three bytes
    {"\xF0\x80\x80\xAF", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // overlong, four bytes
    {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},           // an encoded surrogate
    {"\xED\xBF", u"\uFFFD\uFFFD"},                     // ... even cut short
    {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // above U+10FFFF
    {"\xF5\xFF\xFE", u"\uFFFD\uFFFD\uFFFD"},
};

TEST(TextUnits, UTF8ToUTF16ReplacesIllFormedBytesByMaximalSubparts) {
    const Reading wellFormed[] = {
        {"", u""},
        {"a\xC3\xA9\xE2\x82\xAC", u"a\u00E9\u20AC"},
        {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"}, // U+10FFFF itself
        {"\xEF\xBF\xBD", u"\uFFFD"},           // a real U+FFFD
    };
    for (std::span<const Reading> table :
         {std::span<const Reading>(wellFormed), std::span<const Reading>(kIllFormedUTF8)}) {
        for (const auto& [utf8, utf16] : table) {
            EXPECT_EQ(NSStringToUTF16(utf8), utf16) << ::testing::PrintToString(utf8);
            EXPECT_EQ(NSStringLength(utf8), utf16.size()) << ::testing::PrintToString(utf8);
        }
    }
}

TEST(TextUnits, TextIsSetWithTheSameReplacementsAsItIsCounted) {
    // Text handed to the text system as raw bytes measures as its well-formed reading does.
    auto width = [](const std::string& text) {
        pelmora::detail::TextContent content;
        content.text = "a" + text + "b";
        content.runs.push_back({content.text.size(), {}});
        return pelmora::detail::TextLayout(content, {}).size().width;
    };
    for (const auto& [utf8, utf16] : kIllFormedUTF8) {
        EXPECT_DOUBLE_EQ(width(utf8), width(NSStringFromUTF16(utf16)))
            << ::testing::PrintToString(utf8);
    }
}

TEST(TextUnits, UTF16ToUTF8ReplacesUnpairedSurrogates) {
    const std::pair<std::u16string, std::string> table[] = {
        {u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
        {u"\xD83D", "\xEF\xBF\xBD"},                   // high at the end
        {u"\xDE00x", "\xEF\xBF\xBDx"},                 // low alone
        {u"\xDE00\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD"}, // a pair in the wrong order
        {u"\xD83D\xD83D\xDE00", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
    };
    for (const auto& [utf16, utf8] : table) {
        EXPECT_EQ(NSStringFromUTF16(utf16), utf8);
    }
    // Whatever comes in, what goes out reads back unchanged: it is well-formed.
    for (const auto& [utf16, utf8] : table) {
        EXPECT_EQ(NSStringFromUTF16(NSStringToUTF16(utf8)), utf8);
    }
}

TEST(TextUnits, ReplacingRefusesRangesOutsideTheTextOrInsideASurrogatePair) {
    const std::string text = "a\xF0\x9F\x98\x80"
                             "b"; // a, two units of the emoji, b: 4 units
    struct Case {
        NSRange range;
        std::optional<std::string> expected;
    };
    const Case table[] = {
        {{0, 1},
         "x\xF0\x9F\x98\x80"
         "b"},
        {{1, 2}, "axb"},
        {{4, 0},
         "a\xF0\x9F\x98\x80"
         "bx"},
        {{0, 4}, "x"},
        {{2, 0}, std::nullopt}, // between the halves
        {{1, 1}, std::nullopt}, // ends between the halves
        {{2, 2}, std::nullopt}, // starts between the halves
        {{5, 0}, std::nullopt}, // past the end
        {{3, 2}, std::nullopt}, // runs past the end
        {{NSNotFound, 0}, std::nullopt},
        {{1, std::numeric_limits<NSUInteger>::max()}, std::nullopt}, // would wrap around
    };
    for (const auto& [range, expected] : table) {
        EXPECT_EQ(NSStringByReplacingCharactersInRange(text, range, "x"), expected)
            << range.location << "," << range.length;
        EXPECT_EQ(NSStringIsValidRange(text, range), expected.has_value());
    }
    EXPECT_EQ(NSStringSubstringWithRange(text, {1, 2}), "\xF0\x9F\x98\x80");
    EXPECT_EQ(NSStringSubstringWithRange(text, {1, 1}), std::nullopt);
    EXPECT_EQ(NSStringSubstringWithRange(text, {4, 0}), "");
    // An ill-formed replacement goes in as U+FFFD, never as raw bytes.
    EXPECT_EQ(NSStringByReplacingCharactersInRange("ab", {1, 0}, "\xF0\x9F"), "a\xEF\xBF\xBD"
                                                                              "b");
    EXPECT_EQ(NSMaxRange({1, std::numeric_limits<NSUInteger>::max()}),
              std::numeric_limits<NSUInteger>::max());
}

TEST(TextUnits, OffsetsBetweenUTF8AndUTF16) {
    const std::string text = "a\xF0\x9F\x98\x80\xC3\xA9"; // a (1 byte), emoji (4), é (2)
    const std::pair<NSUInteger, std::size_t> toUTF8[] = {{0, 0}, {1, 1}, {2, 1},
                                                         {3, 5}, {4, 7}, {9, 7}};
    for (const auto& [utf16, utf8] : toUTF8) {
        EXPECT_EQ(NSStringUTF8OffsetForUTF16Offset(text, utf16), utf8) << utf16;
    }
    const std::pair<std::size_t, NSUInteger> toUTF16[] = {{0, 0}, {1, 1}, {3, 1}, {5, 3},
                                                          {6, 3}, {7, 4}, {99, 4}};
    for (const auto& [utf8, utf16] : toUTF16) {
        EXPECT_EQ(NSStringUTF16OffsetForUTF8Offset(text, utf8), utf16) << utf8;
    }
}

TEST(NSLocale, IdentifiersAreCanonical) {
    const std::pair<const char*, const char*> table[] = {
        {"id_ID", "id_ID"},
        {"en_US_POSIX", "en_US_POSIX"},
        {"hi-IN-u-nu-deva", "hi_IN@numbers=deva"},
        {"de-CH", "de_CH"},
        {"", ""},
    };
    for (const auto& [given, canonical] : table) {
        EXPECT_EQ(NSLocale::localeWithLocaleIdentifier(given)->localeIdentifier(), canonical);
    }
    EXPECT_TRUE(NSLocale::localeWithLocaleIdentifier("fr_FR")->isEqual(
        *NSLocale::localeWithLocaleIdentifier("fr-FR")));
}

TEST(NSLocale, CurrentLocaleComesFromTheEnvironmentUntilSet) {
    // One process per test, so the environment can be changed here.
    ::setenv("LC_ALL", "", 1);
    ::setenv("LANG", "de_DE.UTF-8@euro", 1);
    EXPECT_EQ(NSLocale::currentLocale()->localeIdentifier(), "de_DE");
    ::setenv("LC_ALL", "fr_FR.UTF-8", 1);
    EXPECT_EQ(NSLocale::currentLocale()->localeIdentifier(), "fr_FR");
    ::setenv("LC_ALL", "C", 1);
    EXPECT_EQ(NSLocale::currentLocale()->localeIdentifier(), "en_US_POSIX");
    ::unsetenv("LC_ALL");
    ::unsetenv("LANG");
    EXPECT_EQ(NSLocale::currentLocale()->localeIdentifier(), "en_US_POSIX");

    NSLocale::setCurrentLocaleIdentifier("id_ID");
    EXPECT_EQ(NSLocale::currentLocale()->localeIdentifier(), "id_ID");
    EXPECT_EQ(NSNumberFormatter::create()->locale()->localeIdentifier(), "id_ID");
    NSLocale::setCurrentLocaleIdentifier("");
    EXPECT_EQ(NSLocale::currentLocale()->localeIdentifier(), "en_US_POSIX");
}

TEST(NSNumberFormatter, DecimalStyleFollowsTheLocale) {
    struct Case {
        const char* locale;
        double number;
        const char* text;
        const char* grouping;
        const char* decimal;
    };
    const Case table[] = {
        {"en_US", 1234567.25, "1,234,567.25", ",", "."},
        {"id_ID", 1234567.25, "1.234.567,25", ".", ","},
        {"de_DE", -1234.5, "-1.234,5", ".", ","},
        {"fr_FR", 1234567, "1\u202F234\u202F567", "\u202F", ","},
        {"de_CH", 1234567, "1\u2019234\u2019567", "\u2019", "."},
        {"en_IN", 1234567, "12,34,567", ",", "."},
        {"hi_IN@numbers=deva", 1234567, "\u0967\u0968,\u0969\u096A,\u096B\u096C\u096D", ",", "."},
        {"ar_EG", 1234, "\u0661\u066C\u0662\u0663\u0664", "\u066C", "\u066B"},
        {"en_US", 0.12345, "0.123", ",", "."}, // at most three fraction digits
        {"en_US", 0.0625, "0.062", ",", "."},  // rounding half to even
        // A numbering system ICU does not know is ignored, not the end of formatting.
        {"en@numbers=x", 1234.5, "1,234.5", ",", "."},
    };
    for (const auto& c : table) {
        auto formatter = NSNumberFormatter::create();
        formatter->setLocale(NSLocale::localeWithLocaleIdentifier(c.locale));
        formatter->setNumberStyle(NSNumberFormatterStyle::decimal);
        EXPECT_EQ(formatter->stringFromNumber(c.number), c.text) << c.locale;
        EXPECT_EQ(formatter->groupingSeparator(), c.grouping) << c.locale;
        EXPECT_EQ(formatter->decimalSeparator(), c.decimal) << c.locale;
    }
}

TEST(NSNumberFormatter, DecimalStringsKeepEveryDigit) {
    auto formatter = NSNumberFormatter::create();
    formatter->setLocale(NSLocale::localeWithLocaleIdentifier("en_US"));
    formatter->setNumberStyle(NSNumberFormatterStyle::decimal);
    const std::pair<const char*, std::optional<std::string>> table[] = {
        {"1234567890123456789012345", "1,234,567,890,123,456,789,012,345"},
        {"-9007199254740993.25", "-9,007,199,254,740,993.25"},
        {"+5", "5"},
        {"007", "7"},
        {"0.0625", "0.062"}, // the decimal style's rounding still applies
        {"12.3456", "12.346"},
        // Only plain decimals: nothing ICU would read in some other way.
        {"", std::nullopt},
        {"-", std::nullopt},
        {"1e3", std::nullopt},
        {"0x10", std::nullopt},
        {"inf", std::nullopt},
        {"NaN", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1.", std::nullopt},
        {".5", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1,234", std::nullopt},
        {"\u0661\u0662", std::nullopt},
    };
    for (const auto& [decimal, text] : table) {
        EXPECT_EQ(formatter->stringFromDecimalString(decimal), text) << decimal;
    }
    EXPECT_EQ(formatter->stringFromDecimalString(std::string_view("12\0"
                                                                  "3",
                                                                  4)),
              std::nullopt);

    formatter->setLocale(NSLocale::localeWithLocaleIdentifier("ar_EG"));
    EXPECT_EQ(formatter->stringFromDecimalString("1234"), "\u0661\u066C\u0662\u0663\u0664");
    formatter->setNumberStyle(NSNumberFormatterStyle::none);
    formatter->setLocale(NSLocale::localeWithLocaleIdentifier("en_US"));
    EXPECT_EQ(formatter->stringFromDecimalString("123456789012345678901.5"),
              "123456789012345678902");
    formatter->setNumberStyle(static_cast<NSNumberFormatterStyle>(99));
    EXPECT_EQ(formatter->stringFromDecimalString("1"), std::nullopt);
}

TEST(NSNumberFormatter, PlainStyleWritesWholeNumbersWithoutGrouping) {
    auto formatter = NSNumberFormatter::create();
    formatter->setLocale(NSLocale::localeWithLocaleIdentifier("en_US"));
    EXPECT_EQ(formatter->numberStyle(), NSNumberFormatterStyle::none);
    EXPECT_EQ(formatter->stringFromNumber(1234567.6), "1234568");
    // Changing the style after a first use takes effect.
    formatter->setNumberStyle(NSNumberFormatterStyle::decimal);
    EXPECT_EQ(formatter->stringFromNumber(1234567.6), "1,234,567.6");
    EXPECT_EQ(static_cast<NSUInteger>(NSNumberFormatterStyle::decimal), 1u);
    // A style from outside the enumeration formats nothing rather than something arbitrary.
    formatter->setNumberStyle(static_cast<NSNumberFormatterStyle>(99));
    EXPECT_EQ(formatter->stringFromNumber(1), std::nullopt);
    EXPECT_EQ(formatter->groupingSeparator(), "");
}
