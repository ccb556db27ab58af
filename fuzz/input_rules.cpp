// The text-input rules on hostile text: random UTF-8 (well- and ill-formed), UTF-16 ranges in
// and out of bounds, length limits of any sign and size, and locales from the regions the app
// ships to, with unknown and garbage identifiers among them.
//
// Beyond not crashing:
//  - an edit whose range does not fit the text is refused by every rule, and a valid edit
//    without a positive limit is accepted;
//  - the currency regrouping writes only digits, the locale's separators and its minus sign
//    (commas turned into full stops), and regrouping its own result changes nothing, since the
//    field regroups again after every keystroke;
//  - the multi-line placeholder rule comes to rest after one application when there is no
//    placeholder, and the counter reads "<length>/<limit>";
//  - input types read back the raw strings that chose them, and an error state survives focus.
#include "FuzzInput.h"
#include "PelmoraDesignSystem/input/InputRules.h"
#include "PelmoraDesignSystem/input/PelmoraInputType.h"
#include "PelmoraDesignSystem/input/TextFieldState.h"
#include "platform/foundation/NSNumberFormatter.h"

#include <cstdio>
#include <limits>
#include <map>
#include <set>
#include <string>

namespace {

using pelmora::fuzz::ByteReader;

constexpr std::string_view kTarget = "input_rules";

// Pieces that amounts, their separators and hostile text are made of: ASCII first, then
// the symbols other locales write and text that is not well-formed.
const char* const kFragments[] = {
    "0",
    "1",
    "2",
    "3",
    "4",
    "5",
    "6",
    "7",
    "8",
    "9",
    "00",
    "123",
    "1234567",
    ".",
    ",",
    "-",
    "+",
    "e",
    "E",
    "e5",
    "e-3",
    " ",
    "\t",
    "\n",
    "Rp",
    "Rp ",
    "abc",
    "inf",
    "nan",
    "0x1p4",
    "\xC2\xA0",     // no-break space
    "\xE2\x80\xAF", // narrow no-break space (French grouping)
    "'",            // apostrophe (Swiss grouping)
    "\xE2\x80\x99", // right single quotation mark
    "\xD9\xAC",     // Arabic thousands separator
    "\xD9\xAB",     // Arabic decimal separator
    "\xD9\xA0",     // Arabic-Indic zero
    "\xD9\xA1",     // Arabic-Indic one
    "\xD9\xA9",     // Arabic-Indic nine
    "\xE0\xA5\xA6", // Devanagari zero
    "\xE0\xA5\xAF", // Devanagari nine
    "\xEF\xBC\x91", // fullwidth one
    "\xEF\xBC\x8C", // fullwidth comma
    "\xE2\x88\x92", // minus sign
    "\xE2\x80\x8E", // LRM
    "\xE2\x80\x8F", // RLM
    "\xD8\x9C",     // ALM
    "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", // family
    "\xF0\x9F\x87\xAE\xF0\x9F\x87\xA9",                                         // flag
    "e\xCC\x81",    // e with a combining acute
    "\xCC\x81",     // a combining acute alone
    "\xED\xA0\x80", // ill-formed: a surrogate
    "\xFF",         // ill-formed: not UTF-8
    "\xC0\x80",     // ill-formed: overlong NUL
    "\xF0\x9F",     // ill-formed: cut short
    "\x80",         // ill-formed: a lone trail byte
    "\0"};          // NUL

const char* const kLocales[] = {"en_US",           "de_DE",       "fr_FR", "ar_EG",
                                "hi_IN",           "ja_JP",       "",      "id_ID",
                                "de_CH",           "sv_SE",       "fa_IR", "hi_IN@numbers=deva",
                                "ar-EG-u-nu-latn", "en_US_POSIX", "xx_YY", "@@@",
                                "de__DE",          "\xFF\xFE",    "root",  "_"};

constexpr std::int64_t kMostChars = std::numeric_limits<std::int64_t>::max();
const std::int64_t kLimits[] = {-1,         0, 1, 2, 3, 4, 5, 10, 200, kMostChars, -kMostChars - 1,
                                -kMostChars};

std::string text(ByteReader& in) {
    std::string result;
    int pieces = in.byte() % 12;
    for (int i = 0; i < pieces; ++i) {
        std::uint8_t mode = in.byte();
        if (mode < 0xE0) {
            const char* piece = kFragments[mode % std::size(kFragments)];
            result += *piece ? std::string(piece) : std::string(1, '\0');
        } else {
            result += in.bytes(8);
        }
    }
    return result;
}

NSUInteger position(ByteReader& in, NSUInteger textLength) {
    std::uint8_t mode = in.byte();
    if (mode < 0xF0) return mode % (textLength + 3); // mostly inside, sometimes just past
    switch (mode % 4) {
    case 0:
        return NSNotFound;
    case 1:
        return std::numeric_limits<NSUInteger>::max();
    case 2:
        return std::numeric_limits<NSUInteger>::max() - 1;
    default:
        return in.u64();
    }
}

NSRange range(ByteReader& in, std::string_view text) {
    NSUInteger length = NSStringLength(text);
    NSRange r;
    r.location = position(in, length);
    r.length = position(in, length);
    return r;
}

std::int64_t limit(ByteReader& in) {
    std::uint8_t mode = in.byte();
    if (mode < 0xF0) return kLimits[mode % std::size(kLimits)];
    return static_cast<std::int64_t>(in.u64());
}

std::string localeIdentifier(ByteReader& in) {
    std::uint8_t mode = in.byte();
    if (mode < 0xF0) return kLocales[mode % std::size(kLocales)];
    return in.bytes(12);
}

// ---- Currency ----------------------------------------------------------------------------

void addCodePoints(std::set<char32_t>& into, std::string_view utf8) {
    std::u16string units = NSStringToUTF16(utf8);
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size()) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        into.insert(c);
    }
}

// What the regrouped text may hold for the locale: ASCII and the locale's own digits, its
// grouping and decimal separators and minus sign, and the full stop commas become.
std::set<char32_t> currencyAlphabet(const NSLocaleRef& locale) {
    auto formatter = NSNumberFormatter::create();
    formatter->setLocale(locale);
    formatter->setNumberStyle(NSNumberFormatterStyle::decimal);
    std::set<char32_t> allowed{U'.'};
    for (char c = '0'; c <= '9'; ++c)
        allowed.insert(char32_t(c));
    for (int digit = 0; digit <= 9; ++digit)
        if (auto written = formatter->stringFromNumber(digit)) addCodePoints(allowed, *written);
    addCodePoints(allowed, formatter->groupingSeparator());
    addCodePoints(allowed, formatter->decimalSeparator());
    addCodePoints(allowed, formatter->minusSign());
    allowed.erase(U',');
    return allowed;
}

const std::set<char32_t>& cachedAlphabet(const NSLocaleRef& locale) {
    static std::map<std::string, std::set<char32_t>> cache;
    const std::string& id = locale->localeIdentifier();
    auto it = cache.find(id);
    if (it != cache.end()) return it->second;
    if (cache.size() > 256) cache.clear(); // random identifiers must not grow it forever
    return cache.emplace(id, currencyAlphabet(locale)).first->second;
}

std::string escaped(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += char(c);
        } else {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
            out += buffer;
        }
    }
    return "\"" + out + "\"";
}

void checkCurrency(const std::string& amount, const NSLocaleRef& locale,
                   const NSLocaleRef& alphabetLocale) {
    const std::string once = InputRules::regroupCurrency(amount, locale);
    const std::string where = " (text " + escaped(amount) + ", locale " +
                              escaped(alphabetLocale->localeIdentifier()) + ")";
    if (amount.empty() != once.empty())
        pelmora::fuzz::fail(kTarget, "regrouped to " + escaped(once) + where);
    std::set<char32_t> written;
    addCodePoints(written, once);
    const std::set<char32_t>& allowed = cachedAlphabet(alphabetLocale);
    for (char32_t c : written)
        if (!allowed.count(c)) {
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "U+%04X", unsigned(c));
            pelmora::fuzz::fail(kTarget, "regrouped to " + escaped(once) + ", which holds " +
                                             buffer + where);
        }
    const std::string twice = InputRules::regroupCurrency(once, locale);
    if (twice != once)
        pelmora::fuzz::fail(kTarget, "regrouped to " + escaped(once) + ", then to " +
                                         escaped(twice) + where);
}

// ---- Edits -------------------------------------------------------------------------------

void checkEdits(ByteReader& in) {
    const std::string current = text(in);
    const NSRange r = range(in, current);
    const std::string replacement = text(in);
    const std::int64_t maxLength = limit(in);
    const std::string placeholder = in.flag() ? text(in) : std::string();
    const bool placeholderShown = in.flag();
    const bool valid = NSStringIsValidRange(current, r);
    const std::string where = " (text " + escaped(current) + ", range " +
                              std::to_string(r.location) + "+" + std::to_string(r.length) +
                              ", replacement " + escaped(replacement) + ", limit " +
                              std::to_string(maxLength) + ")";

    const bool accepted = InputRules::acceptsSingleLineEdit(current, r, replacement, maxLength);
    if (!valid && accepted) pelmora::fuzz::fail(kTarget, "single-line edit accepted" + where);
    if (valid && maxLength <= 0 && !accepted)
        pelmora::fuzz::fail(kTarget, "single-line edit refused without a limit" + where);

    const MultilineEditDecision decision = InputRules::decideMultilineEdit(
        current, r, replacement, placeholderShown, placeholder, maxLength);
    if (!valid && decision.action != MultilineEditDecision::Action::refuse)
        pelmora::fuzz::fail(kTarget, "multi-line edit not refused" + where);

    // Without a placeholder the display rule is at rest after one application.
    const MultilineTextUpdate first =
        InputRules::assignMultilineText(current, placeholderShown, std::string_view());
    const bool showing = first.showsPlaceholder(placeholderShown);
    const MultilineTextUpdate second =
        InputRules::assignMultilineText(first.text, showing, std::string_view());
    if (second.text != first.text || second.showsPlaceholder(showing) != showing)
        pelmora::fuzz::fail(kTarget, "placeholder rule not at rest" + where);
    InputRules::assignMultilineText(current, placeholderShown, placeholder);

    const std::string counter = InputRules::counterText(current, maxLength);
    const std::string expectedTail = "/" + std::to_string(maxLength);
    const std::size_t slash = counter.find('/');
    if (slash == 0 || slash == std::string::npos || counter.substr(slash) != expectedTail ||
        counter.find_first_not_of("0123456789") != slash)
        pelmora::fuzz::fail(kTarget, "counter reads " + escaped(counter) + where);
}

// ---- Input types and field states ----------------------------------------------------

void checkTypes(ByteReader& in) {
    const std::string raw = text(in);
    if (auto type = PelmoraInputTypeFromRawValue(raw); type && rawValue(*type) != raw)
        pelmora::fuzz::fail(kTarget, escaped(raw) + " read back as " + escaped(rawValue(*type)));
    const PelmoraInputType chosen = PelmoraInputTypeFromAttribute(raw);
    const bool named = raw == "number" || raw == "phone" || raw == "email" || raw == "currency";
    if (rawValue(chosen) != (named ? std::string_view(raw) : std::string_view("text")))
        pelmora::fuzz::fail(kTarget,
                            "attribute " + escaped(raw) + " chose " + escaped(rawValue(chosen)));
    keyboardType(chosen);

    TextFieldState state = TextFieldState::idle;
    for (int i = in.byte() % 8; i > 0; --i) {
        const auto event = static_cast<TextFieldEvent>(in.byte() % 4);
        const TextFieldState next = TextFieldStateAfter(state, event);
        const bool keepsError =
            state == TextFieldState::error &&
            (event == TextFieldEvent::editingBegan || event == TextFieldEvent::editingEnded);
        if ((keepsError && next != TextFieldState::error) ||
            (event == TextFieldEvent::errorHidden && next != TextFieldState::idle))
            pelmora::fuzz::fail(kTarget, "field state went astray");
        if (!TextFieldBorderColor(next))
            pelmora::fuzz::fail(kTarget, "a field state without a border colour");
        state = next;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ByteReader in(data, size);

    // The current locale is process-wide: every input sets its own, so each run stands alone.
    const std::string currentId = localeIdentifier(in);
    NSLocale::setCurrentLocaleIdentifier(currentId);

    const std::string amount = text(in);
    if (in.flag()) {
        checkCurrency(amount, nullptr, NSLocale::currentLocale());
    } else {
        static std::map<std::string, NSLocaleRef> locales;
        const std::string id = localeIdentifier(in);
        if (locales.size() > 256) locales.clear(); // random identifiers must not grow it forever
        NSLocaleRef& locale = locales[id];
        if (!locale) locale = NSLocale::localeWithLocaleIdentifier(id);
        checkCurrency(amount, locale, locale);
    }
    checkEdits(in);
    checkTypes(in);
    return 0;
}
