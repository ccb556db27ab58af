#include "PelmoraDesignSystem/input/InputRules.h"

#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "platform/foundation/NSNumberFormatter.h"

#include <cstdlib>
#include <locale.h>
#include <optional>

namespace {

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    if (from.empty() || from == to) return;
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// strtod's own syntax, but in the C locale whatever the process locale is, and only when the
// whole string is a number: no leading white space, nothing left over.
std::optional<double> readNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    const auto first = static_cast<unsigned char>(text.front());
    if (first == 0 || (first >= 9 && first <= 13) || first == ' ') return std::nullopt;
    locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    if (!c) return std::nullopt;
    char* end = nullptr;
    const double value = strtod_l(text.c_str(), &end, c);
    freelocale(c);
    // An embedded NUL stops strtod early, so such text does not read either.
    if (end != text.c_str() + text.size()) return std::nullopt;
    return value;
}

// The formatter's symbols that strtod cannot read, put back into the form it can. In the
// locales that group with commas or full stops and write ASCII digits and "-", this changes
// nothing: commas keep failing to read, full stops are already gone.
void readLocaleSymbolsBack(std::string& text, const NSNumberFormatter& formatter) {
    replaceAll(text, formatter.minusSign(), "-");
    for (const std::string& separator :
         {formatter.groupingSeparator(), formatter.decimalSeparator()}) {
        if (separator != "," && separator != ".") replaceAll(text, separator, "");
    }
    for (int digit = 0; digit <= 9; ++digit) {
        const std::string ascii(1, char('0' + digit));
        if (auto written = formatter.stringFromNumber(digit)) replaceAll(text, *written, ascii);
    }
}

// Only called with a positive limit.
bool withinLimit(std::u16string_view text, std::int64_t maxLength) {
    return NSStringComposedCharacterCount(text) <= static_cast<std::uint64_t>(maxLength);
}

} // namespace

bool InputRules::acceptsSingleLineEdit(std::string_view text, NSRange range,
                                       std::string_view replacement, std::int64_t maxLength) {
    const auto proposed = NSStringByReplacingCharactersInRange(NSStringToUTF16(text), range,
                                                               NSStringToUTF16(replacement));
    if (!proposed) return false;
    return maxLength <= 0 || withinLimit(*proposed, maxLength);
}

std::string InputRules::regroupCurrency(std::string_view text, const NSLocaleRef& locale) {
    if (text.empty()) return {};
    std::string amount(text);
    replaceAll(amount, ".", "");

    auto formatter = NSNumberFormatter::create();
    formatter->setLocale(locale);
    formatter->setNumberStyle(NSNumberFormatterStyle::decimal);
    readLocaleSymbolsBack(amount, *formatter);

    auto formatted = formatter->stringFromNumber(readNumber(amount).value_or(0));
    // ICU formats every double in the decimal style; should it ever fail, keep the user's text.
    if (!formatted) return std::string(text);
    replaceAll(*formatted, ",", ".");
    return *formatted;
}

MultilineTextUpdate InputRules::assignMultilineText(std::string_view text, bool showingPlaceholder,
                                                    std::string_view placeholder) {
    MultilineTextUpdate update;
    update.text = text;
    if (text.empty() && !placeholder.empty()) {
        update.text = placeholder;
        update.color = MultilineTextColor::placeholder;
        update.caretToStart = true;
    } else if (showingPlaceholder) {
        // Real content, or, without a placeholder, an empty field that is content too.
        update.color = MultilineTextColor::typing;
    }
    return update;
}

MultilineEditDecision InputRules::decideMultilineEdit(std::string_view text, NSRange range,
                                                      std::string_view replacement,
                                                      bool placeholderShown,
                                                      std::string_view placeholder,
                                                      std::int64_t maxLength) {
    const std::u16string inserted = NSStringToUTF16(replacement);
    const auto proposed =
        NSStringByReplacingCharactersInRange(NSStringToUTF16(text), range, inserted);
    MultilineEditDecision decision;
    if (!proposed) return decision;

    if (proposed->empty()) {
        decision.action = MultilineEditDecision::Action::replace;
        decision.update = assignMultilineText("", placeholderShown, placeholder);
        return decision;
    }
    if (placeholderShown) {
        if (inserted.empty()) return decision;
        if (maxLength >= 1 && !withinLimit(inserted, maxLength)) return decision;
        decision.action = MultilineEditDecision::Action::replace;
        decision.update.text = NSStringFromUTF16(inserted);
        decision.update.color = MultilineTextColor::typing;
        decision.reportedText = decision.update.text;
        return decision;
    }
    if (maxLength < 1 || withinLimit(*proposed, maxLength)) {
        decision.action = MultilineEditDecision::Action::accept;
    }
    return decision;
}

std::string InputRules::counterText(std::string_view text, std::int64_t maxLength) {
    return std::to_string(NSStringComposedCharacterCount(text)) + "/" + std::to_string(maxLength);
}

UIColorRef InputRules::placeholderTextColor() {
    return PelmoraColors::text50();
}

UIColorRef InputRules::typingTextColor() {
    return PelmoraColors::text100();
}

UIColorRef InputRules::textColor(MultilineTextColor color) {
    switch (color) {
    case MultilineTextColor::placeholder:
        return placeholderTextColor();
    case MultilineTextColor::typing:
        return typingTextColor();
    case MultilineTextColor::unchanged:
        break;
    }
    return nullptr;
}
