/*
 * Checks the rules behind the text inputs: keyboard kinds, field states, single-line edit
 * acceptance, currency regrouping, multi-line placeholders and the counter. The rules are free of
 * views, so two small structs stand in for the fields and keep the text between calls. Both ask
 * the rule first, change their text only if the edit is allowed, and then feed the result into the
 * next edit. Ranges count UTF-16 units, while length limits count characters as a reader sees
 * them. Tests that change the C locale or the current locale affect the whole process, so the
 * order of steps inside them matters.
 */
#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/input/InputRules.h"
#include "PelmoraDesignSystem/input/PelmoraInputType.h"
#include "PelmoraDesignSystem/input/TextFieldState.h"

#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

const std::string kFlag = "\xF0\x9F\x87\xAE\xF0\x9F\x87\xA9"; // 2 code points, 4 units
// Three emoji of two UTF-16 units each and two joiners of one make 8 units, yet the length rules
// count one character.
const std::string kFamily =
    "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"; // 5 code points

NSLocaleRef locale(const char* identifier) {
    return NSLocale::localeWithLocaleIdentifier(identifier);
}

// An empty range at the end of the text, measured in UTF-16 units as NSRange requires: for the
// flag above it starts at 4, although the string holds 8 bytes.
NSRange endOf(const std::string& text) {
    return {NSStringLength(text), 0};
}

// A currency field as the single-line field drives it: the length rule before the edit, the
// regrouping after an accepted one.
struct CurrencyField {
    // The starting text is stored as given, without regrouping. A test relies on this to begin
    // with a bare "-", which regrouping would turn into "0". A limit of 0 means no limit.
    explicit CurrencyField(NSLocaleRef locale, std::int64_t maxLength = 0, std::string text = "")
        : locale(std::move(locale))
        , maxLength(maxLength)
        , text(std::move(text)) {}

    NSLocaleRef locale;
    std::int64_t maxLength;
    std::string text;

    // Returns false and leaves the text untouched when the rule refuses. The limit is checked on
    // the text before regrouping, so separators added afterwards can take the field past it.
    bool edit(NSRange range, const std::string& replacement) {
        if (!InputRules::acceptsSingleLineEdit(text, range, replacement, maxLength)) return false;
        // The dereference relies on the check above, which has already refused ranges that do not
        // fit the text or that split a surrogate pair.
        text = InputRules::regroupCurrency(
            *NSStringByReplacingCharactersInRange(text, range, replacement), locale);
        return true;
    }
    bool type(const std::string& key) { return edit(endOf(text), key); }
    // Needs a non-empty text, because the unsigned length would wrap around at 0. It removes one
    // UTF-16 unit, which is a whole digit in the digit sets tested here.
    bool backspace() {
        const NSUInteger length = NSStringLength(text);
        return edit({length - 1, 1}, "");
    }
};

} // namespace

// Input kinds

TEST(PelmoraInputType, RawValuesAndKeyboards) {
    // The last column pins the numeric value of each keyboard type as well as its name. Number and
    // currency share the number pad, so the keyboard alone does not tell the kinds apart.
    const std::tuple<PelmoraInputType, const char*, UIKeyboardType, long> table[] = {
        {PelmoraInputType::text, "text", UIKeyboardType::defaultType, 0},
        {PelmoraInputType::number, "number", UIKeyboardType::numberPad, 4},
        {PelmoraInputType::phone, "phone", UIKeyboardType::phonePad, 5},
        {PelmoraInputType::email, "email", UIKeyboardType::emailAddress, 7},
        {PelmoraInputType::currency, "currency", UIKeyboardType::numberPad, 4},
    };
    for (const auto& [type, raw, keyboard, value] : table) {
        EXPECT_EQ(rawValue(type), raw);
        EXPECT_EQ(PelmoraInputTypeFromRawValue(raw), type);
        EXPECT_EQ(PelmoraInputTypeFromAttribute(raw), type);
        EXPECT_EQ(keyboardType(type), keyboard);
        EXPECT_EQ(static_cast<long>(keyboardType(type)), value);
    }
}

TEST(PelmoraInputType, ExactParsingAndLenientAttribute) {
    // Wrong case, stray spaces, an empty string and an unknown word are all refused: parsing
    // neither trims nor folds case.
    for (const char* raw : {"Currency", "EMAIL", "", " text", "number ", "decimal"}) {
        EXPECT_EQ(PelmoraInputTypeFromRawValue(raw), std::nullopt) << raw;
        // The attribute falls back to text, which reads back as "text".
        EXPECT_EQ(rawValue(PelmoraInputTypeFromAttribute(raw)), "text") << raw;
    }
    // The explicit length of 7 keeps the NUL and the x in the view. Parsing that stopped at the
    // NUL would see "email" and accept it.
    EXPECT_EQ(PelmoraInputTypeFromRawValue(std::string_view("email\0x", 7)), std::nullopt);
}

// Field states

TEST(TextFieldState, TransitionTable) {
    using S = TextFieldState;
    using E = TextFieldEvent;
    // Rows: event; columns: from idle, focused, error.
    const std::tuple<E, S, S, S> table[] = {
        {E::editingBegan, S::focused, S::focused, S::error},
        {E::editingEnded, S::idle, S::idle, S::error},
        {E::errorShown, S::error, S::error, S::error},
        {E::errorHidden, S::idle, S::idle, S::idle},
    };
    // Focus events never leave the error state; only hiding the error does, and that leads to idle
    // even if the field still has focus.
    for (const auto& [event, fromIdle, fromFocused, fromError] : table) {
        EXPECT_EQ(TextFieldStateAfter(S::idle, event), fromIdle);
        EXPECT_EQ(TextFieldStateAfter(S::focused, event), fromFocused);
        EXPECT_EQ(TextFieldStateAfter(S::error, event), fromError);
    }
}

TEST(TextFieldState, BordersFollowTheStateThroughFocusAndErrors) {
    // A field in error that gains and loses focus keeps red; hiding the error while focused
    // shows the idle border until focus is next gained.
    auto state = TextFieldState::idle;
    std::vector<UIColorRef> borders;
    for (auto event : {TextFieldEvent::errorShown, TextFieldEvent::editingBegan,
                       TextFieldEvent::editingEnded, TextFieldEvent::editingBegan,
                       TextFieldEvent::errorHidden, TextFieldEvent::editingBegan}) {
        // The states run error, error, error, error, idle, focused, which gives four red borders,
        // then the idle gray, then blue.
        state = TextFieldStateAfter(state, event);
        borders.push_back(TextFieldBorderColor(state));
    }
    const std::vector<UIColorRef> expected = {PelmoraColors::red50(),      PelmoraColors::red50(),
                                              PelmoraColors::red50(),      PelmoraColors::red50(),
                                              PelmoraColors::neutrals60(), PelmoraColors::blue50()};
    // Stops the test on a mismatch, since the loop below indexes both vectors by the size of one.
    ASSERT_EQ(borders.size(), expected.size());
    for (std::size_t i = 0; i < borders.size(); ++i) {
        EXPECT_TRUE(UIColorEqual(borders[i], expected[i])) << i;
    }
    EXPECT_TRUE(UIColorEqual(TextFieldBackgroundColor(true), PelmoraColors::neutrals00()));
    EXPECT_TRUE(UIColorEqual(TextFieldBackgroundColor(false), PelmoraColors::neutrals20()));
}

// Rule 1: single-line edit acceptance

TEST(InputRules, SingleLineEditAcceptance) {
    // The range is in UTF-16 units and the limit in visible characters. The limit applies to the
    // text as it would be after the edit, and zero or less switches it off.
    struct Case {
        std::string text;
        NSRange range;
        std::string replacement;
        std::int64_t maxLength;
        bool accepted;
    };
    // Replacing the c of "abc" keeps the length at 3 and passes a limit of 3, while appending
    // makes 4 and fails. In "a" plus the flag, the a is unit 0 and the indicators are units 1-2
    // and 3-4, so a range that starts or ends at 2 cuts a pair in half. Such edits are refused
    // even without a limit.
    const Case table[] = {
        {"abc", {3, 0}, "d", 3, false},
        {"abc", {2, 1}, "d", 3, true},
        {"abc", {3, 0}, "d", 0, true},
        {"abc", {3, 0}, "defghij", -1, true},
        {"abc", {0, 3}, "", 3, true},
        {"ab", {2, 0}, kFlag, 3, true},   // a flag is one character
        {"ab", {2, 0}, kFamily, 3, true}, // so is a family
        {"ab", {2, 0}, kFlag + kFlag, 3, false},
        {"abc", {3, 0}, "\xCC\x81", 3, true}, // a combining mark joins the c
        {"1.234", {5, 0}, "5", 4, false},     // group separators count
        {"123", {3, 0}, "4", 4, true},
        // Edits that cannot be applied, with and without a limit.
        {"abc", {4, 0}, "d", 0, false},
        {"abc", {2, 5}, "", 0, false},
        {"abc", {NSNotFound, 0}, "d", 10, false},
        {"a" + kFlag, {2, 0}, "x", 0, false}, // inside the first indicator's surrogate pair
        {"a" + kFlag, {1, 1}, "", 0, false},  // half of a surrogate pair
        {"a" + kFlag, {1, 2}, "", 0, true},   // one whole indicator
    };
    for (const auto& c : table) {
        EXPECT_EQ(InputRules::acceptsSingleLineEdit(c.text, c.range, c.replacement, c.maxLength),
                  c.accepted)
            << c.text << " [" << c.range.location << "," << c.range.length << "] '" << c.replacement
            << "' max " << c.maxLength;
    }
}

// Rule 2: currency regrouping

TEST(InputRules, CurrencyReadsASignedAmountOrGivesZero) {
    // Dots are dropped wherever they stand, so "12.5" reads as 125 and "-.1.234" as -1234. What
    // remains must be at most one leading sign and then digits; anything else gives "0", except
    // that empty text stays empty. The string with a NUL is built with its length so that the 3
    // survives, and its literal is split so that the 3 is not read as part of the octal escape.
    const std::pair<std::string, std::string> table[] = {
        {"", ""},
        {"1234567", "1.234.567"},
        {"1.234.567", "1.234.567"},
        {"12.5", "125"},
        {"abc", "0"},
        {"12abc", "0"},
        {"Rp 1000", "0"},
        {"1,234", "0"},
        {"-1234", "-1.234"},
        {"+1234", "1.234"},
        {"-.1.234", "-1.234"},
        {"-", "0"},
        {"--1", "0"},
        {"+-1", "0"},
        {"1-", "0"},
        {"1-2", "0"},
        {" 12", "0"},
        {"\t12", "0"},
        {"12 ", "0"},
        {"...", "0"},
        {"007", "7"},
        {"-007", "-7"},
        {"\uFF11\uFF12", "0"}, // digits, but not this locale's
        {std::string("12\0"
                     "3",
                     4),
         "0"},
        {"\xF0\x9F", "0"},
    };
    for (const auto& [typed, shown] : table) {
        // PrintToString escapes tabs, NULs and broken bytes, which would be unreadable if streamed
        // directly.
        EXPECT_EQ(InputRules::regroupCurrency(typed, locale("en_US")), shown)
            << ::testing::PrintToString(typed);
    }
}

TEST(InputRules, CurrencyIgnoresTheProcessLocale) {
    // The C library reads numbers by the process locale; the rule must not. A locale whose
    // decimal separator is a comma is compiled for this test when none is installed.
    const std::string dir = std::string(PELMORA_TEST_OUTPUT_DIR) + "/locales";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        ::setenv("LOCPATH", dir.c_str(), 1);
        const std::string compile = "mkdir -p '" + dir + "' && localedef -i de_DE -f UTF-8 '" +
                                    dir + "/de_DE.UTF-8' >/dev/null 2>&1";
        // Tries once more before compiling, because LOCPATH now points at the folder where an
        // earlier run may have left the locale. localedef runs only if that fails too.
        if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && std::system(compile.c_str()) != 0) {
            GTEST_SKIP() << "no de_DE locale, and localedef could not make one in " << dir;
        }
    }
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE locale available";
    // Guards the premise of the test: if the C library still read "1,5" as 1, the checks below
    // would pass without proving anything.
    ASSERT_EQ(std::strtod("1,5", nullptr), 1.5); // the C library now reads commas
    EXPECT_EQ(InputRules::regroupCurrency("1234567", locale("en_US")), "1.234.567");
    EXPECT_EQ(InputRules::regroupCurrency("12,5", locale("en_US")), "0");
    EXPECT_EQ(InputRules::regroupCurrency("-1234", locale("de_DE")), "-1.234");
    // The locale belongs to the process, so it is put back for the tests that run after this one.
    std::setlocale(LC_NUMERIC, "C");
}

TEST(InputRules, CurrencyNeverChangesTheAmountByItself) {
    struct Case {
        const char* locale;
        std::string typed;
        std::string shown;
    };
    // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold, so a detour
    // through floating point would change its last digit. The 18 Devanagari digits are grouped
    // from the right as one group of three, seven pairs and a single leading digit.
    const Case table[] = {
        // Number syntax that is not an amount written out.
        {"en_US", "1e3", "0"},
        {"en_US", "1E3", "0"},
        {"en_US", "0x10", "0"},
        {"en_US", "inf", "0"},
        {"en_US", "-infinity", "0"},
        {"en_US", "nan", "0"},
        {"en_US", "NAN(1)", "0"},
        // More digits than a double holds, every one kept.
        {"en_US", "1234567890123456789012345", "1.234.567.890.123.456.789.012.345"},
        {"en_US", "9007199254740993", "9.007.199.254.740.993"},
        {"id_ID", "-99999999999999999999", "-99.999.999.999.999.999.999"},
        // Typed spaces where the locale groups with a narrow or a no-break space.
        {"fr_FR", "1 234", "1\u202F234"},
        {"fr_FR", "1\u00A0234", "1\u202F234"},
        {"fr_FR", "-1 234 567", "-1\u202F234\u202F567"},
        {"pl_PL", "12 345", "12\u00A0345"},
        // The locale's own digits, beyond a double's precision.
        {"ar_EG",
         "\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668\u0669\u0660"
         "\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668\u0669\u0660",
         "\u0661\u0662\u066C\u0663\u0664\u0665\u066C\u0666\u0667\u0668\u066C\u0669\u0660"
         "\u0661\u066C\u0662\u0663\u0664\u066C\u0665\u0666\u0667\u066C\u0668\u0669\u0660"},
        {"hi-IN-u-nu-deva",
         "\u0967\u0968\u0969\u096A\u096B\u096C\u096D\u096E\u096F"
         "\u0966\u0967\u0968\u0969\u096A\u096B\u096C\u096D\u096E",
         "\u0967.\u0968\u0969.\u096A\u096B.\u096C\u096D.\u096E\u096F.\u0966\u0967."
         "\u0968\u0969.\u096A\u096B.\u096C\u096D\u096E"},
    };
    for (const auto& c : table) {
        const std::string shown = InputRules::regroupCurrency(c.typed, locale(c.locale));
        EXPECT_EQ(shown, c.shown) << c.locale << " " << c.typed;
        // Regrouping must accept its own output and leave it alone, because the field passes
        // already grouped text back in at every keystroke.
        EXPECT_EQ(InputRules::regroupCurrency(shown, locale(c.locale)), shown) << c.locale;
    }
}

TEST(InputRules, CurrencyRegroupsAHugePasteDigitForDigit) {
    const std::size_t count = 100000;
    std::string digits;
    // The digits cycle through 1 to 9. With no zero at the front nothing is dropped as a leading
    // zero, and a lost or moved digit breaks the pattern.
    for (std::size_t i = 0; i < count; ++i)
        digits += char('1' + i % 9);
    const std::string shown = InputRules::regroupCurrency(digits, locale("en_US"));
    // 100000 = 1 + 3 * 33333: a lone leading digit, then groups of three.
    ASSERT_EQ(shown.size(), count + count / 3);
    std::string ungrouped;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        // After the lone first digit the dots stand at 1, 5, 9 and so on, every fourth position
        // from 1.
        if (i % 4 == 1) {
            ASSERT_EQ(shown[i], '.') << i;
        } else {
            ungrouped += shown[i];
        }
    }
    EXPECT_EQ(ungrouped, digits);
    EXPECT_EQ(InputRules::regroupCurrency(shown, locale("en_US")), shown);
    // Neither input holds a digit, so both read as no amount, however long they are.
    EXPECT_EQ(InputRules::regroupCurrency(std::string(count, '.'), locale("en_US")), "0");
    EXPECT_EQ(InputRules::regroupCurrency(std::string(count, '-'), locale("en_US")), "0");
}

TEST(InputRules, CurrencyTypingOneKeyAtATime) {
    for (const char* identifier : {"en_US", "id_ID"}) {
        CurrencyField field{locale(identifier)};
        std::vector<std::string> shown;
        for (const char* key : {"1", "2", "3", "4"}) {
            // Each key is appended to the text as shown, not to the raw digits, so "123" plus "4"
            // goes through the rule as "1234" and comes back as "1.234".
            EXPECT_TRUE(field.type(key));
            shown.push_back(field.text);
        }
        EXPECT_EQ(shown, (std::vector<std::string>{"1", "12", "123", "1.234"})) << identifier;
        // Deleting only the separator: the four digits are regrouped at once.
        EXPECT_TRUE(field.edit({1, 1}, ""));
        EXPECT_EQ(field.text, "1.234");
        // Clearing leaves the field empty, not "0".
        EXPECT_TRUE(field.edit({0, 5}, ""));
        EXPECT_EQ(field.text, "");
        // Pasted in one piece into the emptied field: letters count as unreadable input, not as
        // empty text, so "0" appears.
        EXPECT_TRUE(field.type("abc"));
        EXPECT_EQ(field.text, "0");
    }
}

TEST(InputRules, CurrencyWithMaxLengthCountsTheSeparators) {
    CurrencyField field{locale("id_ID"), 4, "123"};
    // "1234" has 4 characters and passes, then regrouping makes it 5. The next key would give
    // "1.2345", which has 6 characters and is refused.
    EXPECT_TRUE(field.type("4"));
    EXPECT_EQ(field.text, "1.234");
    EXPECT_FALSE(field.type("5"));
    EXPECT_EQ(field.text, "1.234");
}

TEST(InputRules, CurrencyGroupsAsTheLocaleDoes) {
    struct Case {
        const char* locale;
        const char* typed;
        const char* shown;
    };
    // The typed digits are ASCII in every row; the output takes the digits, sign and group sizes
    // of the locale. Indian grouping keeps the last three digits together and pairs the rest, so
    // 1234567 becomes 12.34.567. Swedish writes U+2212 for the minus, and Persian puts a direction
    // mark before it, so text read back in may start with more than a plain hyphen.
    const Case table[] = {
        {"en_US", "1234567", "1.234.567"},
        {"id_ID", "1234567", "1.234.567"},
        {"de_DE", "1234567", "1.234.567"},
        {"en_IN", "1234567", "12.34.567"},
        {"hi_IN", "1234567", "12.34.567"},
        {"es_ES", "12345", "12.345"},
        {"fr_FR", "1234567", "1\u202F234\u202F567"},
        {"de_CH", "1234567", "1\u2019234\u2019567"},
        {"sv_SE", "-1234", "\u22121\u00A0234"},
        {"ar_EG", "1234567", "\u0661\u066C\u0662\u0663\u0664\u066C\u0665\u0666\u0667"},
        {"hi-IN-u-nu-deva", "1234567", "\u0967\u0968.\u0969\u096A.\u096B\u096C\u096D"},
        {"fa_IR", "-1234", "\u200E\u2212\u06F1\u066C\u06F2\u06F3\u06F4"},
    };
    for (const auto& c : table) {
        EXPECT_EQ(InputRules::regroupCurrency(c.typed, locale(c.locale)), c.shown) << c.locale;
    }
}

TEST(InputRules, CurrencyStaysAnAmountOnTheNextKeystrokeInEveryLocale) {
    // Whatever a locale writes, typing or deleting a digit must give what the digits typed
    // without separators give: the amount never collapses to "0".
    for (const char* identifier :
         {"en_US", "id_ID", "de_DE", "en_IN", "hi_IN", "fr_FR", "de_CH", "it_CH", "sv_SE", "pl_PL",
          "ru_RU", "he_IL", "ar_EG", "fa_IR", "ps_AF", "bn_BD", "hi-IN-u-nu-deva",
          "th-TH-u-nu-thai", "my_MM"}) {
        // The field starts with only the sign in it. The first key makes "-1", so the bare sign
        // itself never passes through regrouping.
        for (const std::string sign : {"", "-"}) {
            CurrencyField field{locale(identifier), 0, sign};
            std::string digits = sign;
            for (char key : std::string("1234567")) {
                digits += key;
                EXPECT_TRUE(field.type(std::string(1, key)));
                // Two routes must agree: the field regroups its own earlier output plus one key,
                // while the expected value regroups the plain digits from scratch.
                EXPECT_EQ(field.text, InputRules::regroupCurrency(digits, field.locale))
                    << identifier << " after typing " << digits;
                EXPECT_EQ(InputRules::regroupCurrency(field.text, field.locale), field.text)
                    << identifier << ": regrouping again changes " << field.text;
            }
            // Stops with one digit left. Deleting that too would leave empty text or a bare sign,
            // which follow other rules.
            while (digits.size() > sign.size() + 1) {
                digits.pop_back();
                EXPECT_TRUE(field.backspace());
                EXPECT_EQ(field.text, InputRules::regroupCurrency(digits, field.locale))
                    << identifier << " after deleting down to " << digits;
            }
        }
    }
}

TEST(InputRules, CurrencyUsesTheCurrentLocaleByDefault) {
    // The default locale is looked up at the time of the call, so the switch to en_US below
    // changes the very next result for the same input.
    NSLocale::setCurrentLocaleIdentifier("fr_FR");
    EXPECT_EQ(InputRules::regroupCurrency("1234"), "1\u202F234");
    NSLocale::setCurrentLocaleIdentifier("en_US");
    EXPECT_EQ(InputRules::regroupCurrency("1234"), "1.234");
    NSLocale::setCurrentLocaleIdentifier("");
}

// Rule 3: multi-line placeholder display

TEST(InputRules, MultilinePlaceholderDisplay) {
    using C = MultilineTextColor;
    struct Case {
        std::string text;
        bool showing;
        std::string placeholder;
        MultilineTextUpdate expected;
    };
    // An expected update holds the text to show, the color to apply and whether the caret moves to
    // the start. Empty text brings in the placeholder if there is one. Real text turns the color
    // to typing only when it takes over from a placeholder, and otherwise leaves the color alone.
    const Case table[] = {
        {"", false, "Tulis pesan", {"Tulis pesan", C::placeholder, true}},
        {"", true, "Tulis pesan", {"Tulis pesan", C::placeholder, true}},
        {"halo", true, "Tulis pesan", {"halo", C::typing, false}},
        {"halo", false, "Tulis pesan", {"halo", C::unchanged, false}},
        // Without a placeholder an empty field is empty content.
        {"", false, "", {"", C::unchanged, false}},
        {"", true, "", {"", C::typing, false}},
        {"halo", true, "", {"halo", C::typing, false}},
    };
    for (const auto& c : table) {
        EXPECT_EQ(InputRules::assignMultilineText(c.text, c.showing, c.placeholder), c.expected)
            << "'" << c.text << "' showing " << c.showing << " placeholder '" << c.placeholder
            << "'";
    }
    EXPECT_TRUE(UIColorEqual(InputRules::textColor(C::placeholder), PelmoraColors::text50()));
    EXPECT_TRUE(UIColorEqual(InputRules::textColor(C::typing), PelmoraColors::text100()));
}

TEST(InputRules, MultilineWithoutPlaceholderComesToRest) {
    for (const std::string text : {"", "halo"}) {
        for (bool showing : {false, true}) {
            // With the placeholder flag set, this first call may still switch the color to typing.
            // The second call starts from the resulting flag and must find nothing left to change.
            const auto first = InputRules::assignMultilineText(text, showing, "");
            const auto again =
                InputRules::assignMultilineText(first.text, first.showsPlaceholder(showing), "");
            EXPECT_EQ(again.text, first.text);
            EXPECT_EQ(again.color, MultilineTextColor::unchanged);
            EXPECT_FALSE(again.caretToStart);
            EXPECT_FALSE(first.showsPlaceholder(showing));
        }
    }
}

// Rule 4: multi-line edit decision

namespace {

// A multi-line inner field applying the rules, as the text area would.
struct MultilineField {
    // The field starts out empty with no placeholder showing, even when one is given; the
    // placeholder appears only after an empty assignment or an edit that empties the text.
    MultilineField(std::string placeholder, std::int64_t maxLength)
        : placeholder(std::move(placeholder))
        , maxLength(maxLength) {}

    std::string placeholder;
    std::int64_t maxLength;
    std::string text;
    bool showingPlaceholder = false;
    std::vector<std::string> reports;

    // Assigning from code adds nothing to the reports; only edits do.
    void assign(const std::string& value) {
        apply(InputRules::assignMultilineText(value, showingPlaceholder, placeholder));
    }
    // An accepted edit is carried out here as the toolkit would do it. For a replacement the rule
    // supplies the text, and the reported text can differ from the shown one: deleting everything
    // shows the placeholder but reports "". A refusal changes and reports nothing.
    MultilineEditDecision::Action edit(NSRange range, const std::string& replacement) {
        const auto decision = InputRules::decideMultilineEdit(
            text, range, replacement, showingPlaceholder, placeholder, maxLength);
        if (decision.action == MultilineEditDecision::Action::accept) {
            text = *NSStringByReplacingCharactersInRange(text, range, replacement);
            reports.push_back(text); // the toolkit's own change report
        } else if (decision.action == MultilineEditDecision::Action::replace) {
            apply(decision.update);
            reports.push_back(decision.reportedText);
        }
        return decision.action;
    }
    void apply(const MultilineTextUpdate& update) {
        // The new flag is worked out from the old one, since an update whose color is unchanged
        // does not say by itself whether the placeholder is showing.
        showingPlaceholder = update.showsPlaceholder(showingPlaceholder);
        text = update.text;
    }
};

using Action = MultilineEditDecision::Action;

} // namespace

TEST(InputRules, MultilineTypingOverThePlaceholderAndDeletingBack) {
    MultilineField field{"Tulis", 10};
    field.assign("");
    EXPECT_EQ(field.text, "Tulis");
    EXPECT_TRUE(field.showingPlaceholder);

    // Asks the rule directly, so that the color, caret and reported text can be checked; the field
    // above keeps only the text and the flag.
    const auto typed = InputRules::decideMultilineEdit("Tulis", {0, 0}, "a", true, "Tulis", 10);
    EXPECT_EQ(typed.action, Action::replace);
    EXPECT_EQ(typed.update, (MultilineTextUpdate{"a", MultilineTextColor::typing, false}));
    EXPECT_EQ(typed.reportedText, "a");

    EXPECT_EQ(field.edit({0, 0}, "a"), Action::replace);
    EXPECT_EQ(field.text, "a");
    EXPECT_FALSE(field.showingPlaceholder);
    EXPECT_EQ(field.edit({1, 0}, "b"), Action::accept);
    // Removing both letters empties the text, so the decision is to replace it with the
    // placeholder instead of letting the deletion go through.
    EXPECT_EQ(field.edit({0, 2}, ""), Action::replace);
    EXPECT_EQ(field.text, "Tulis");
    EXPECT_TRUE(field.showingPlaceholder);
    // The placeholder never appears among the reports: listeners see "" at the moment "Tulis"
    // comes back on screen.
    EXPECT_EQ(field.reports, (std::vector<std::string>{"a", "ab", ""}));

    const auto emptied = InputRules::decideMultilineEdit("a", {0, 1}, "", false, "Tulis", 10);
    EXPECT_EQ(emptied.update,
              (MultilineTextUpdate{"Tulis", MultilineTextColor::placeholder, true}));
}

TEST(InputRules, MultilineEditDecisions) {
    struct Case {
        std::string text;
        NSRange range;
        std::string replacement;
        bool placeholderShown;
        std::int64_t maxLength;
        Action action;
    };
    const std::string ten = "abcdefghij";
    // A limit of 10 refuses an eleventh letter but lets one be swapped, and nine letters plus a
    // family make exactly 10. Over the placeholder its five letters do not count, so ten typed
    // letters fit. Deleting there is refused unless the range covers the whole placeholder, as {0,
    // 5} does for "Tulis". A range beyond the text is refused even when a replacement would ignore
    // it.
    const Case table[] = {
        {ten, {10, 0}, "k", false, 10, Action::refuse},
        {ten, {9, 1}, "k", false, 10, Action::accept},
        {ten, {10, 0}, "k", false, 0, Action::accept},
        {ten, {10, 0}, "k", false, -5, Action::accept},
        {"abcdefghi", {9, 0}, kFamily, false, 10, Action::accept},
        // Over the placeholder: the replacement alone is measured.
        {"Tulis", {0, 0}, ten, true, 10, Action::replace},
        {"Tulis", {0, 0}, ten + "k", true, 10, Action::refuse},
        {"Tulis", {0, 0}, ten + "k", true, 0, Action::replace},
        {"Tulis", {3, 0}, "x", true, 10, Action::replace}, // whatever the range was
        // Nothing of the placeholder can be deleted; deleting all of it shows it again.
        {"Tulis", {0, 0}, "", true, 10, Action::refuse},
        {"Tulis", {3, 2}, "", true, 10, Action::refuse},
        {"Tulis", {0, 5}, "", true, 10, Action::replace},
        // Edits that cannot be applied.
        {"abc", {4, 0}, "d", false, 0, Action::refuse},
        {"a" + kFlag, {2, 0}, "x", false, 0, Action::refuse},
        {"Tulis", {9, 0}, "x", true, 0, Action::refuse},
    };
    for (const auto& c : table) {
        EXPECT_EQ(InputRules::decideMultilineEdit(c.text, c.range, c.replacement,
                                                  c.placeholderShown, "Tulis", c.maxLength)
                      .action,
                  c.action)
            << c.text << " [" << c.range.location << "," << c.range.length << "] '" << c.replacement
            << "' shown " << c.placeholderShown << " max " << c.maxLength;
    }
}

TEST(InputRules, MultilineWithoutPlaceholderDeletesToEmptyContent) {
    MultilineField field{"", 0};
    field.assign("");
    EXPECT_EQ(field.text, "");
    EXPECT_FALSE(field.showingPlaceholder);
    // With no placeholder on screen the first letter is an ordinary edit and is accepted, whereas
    // over a placeholder it would be a replacement.
    EXPECT_EQ(field.edit({0, 0}, "a"), Action::accept);
    // Emptying the field is still a replacement, but one whose text is empty, so the flag stays
    // off and "" is reported once.
    EXPECT_EQ(field.edit({0, 1}, ""), Action::replace);
    EXPECT_EQ(field.text, "");
    EXPECT_FALSE(field.showingPlaceholder);
    EXPECT_EQ(field.reports, (std::vector<std::string>{"a", ""}));
    // The field is at rest: assigning what it shows changes nothing.
    const auto again = InputRules::assignMultilineText(field.text, field.showingPlaceholder, "");
    EXPECT_EQ(again, (MultilineTextUpdate{"", MultilineTextColor::unchanged, false}));
}

// Rule 5: the counter

TEST(InputRules, CounterText) {
    // The count uses visible characters, so a family and a flag make 2 although they take 12
    // UTF-16 units. The limit is printed as given, even when zero or negative and therefore not
    // enforced on edits.
    const std::tuple<std::string, std::int64_t, const char*> table[] = {
        {"halo", 200, "4/200"},        {"", 200, "0/200"}, {"hello", 0, "5/0"},
        {kFamily + kFlag, 10, "2/10"}, {"ab", -3, "2/-3"}, {"", 0, "0/0"},
    };
    for (const auto& [text, maxLength, counter] : table) {
        EXPECT_EQ(InputRules::counterText(text, maxLength), counter);
    }
}
