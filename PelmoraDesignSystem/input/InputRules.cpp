#include "PelmoraDesignSystem/input/InputRules.h"

#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "platform/foundation/NSNumberFormatter.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

namespace {

// How the user may write an amount in a locale: each piece of text the formatter writes or the
// user types, with what it stands for.
struct AmountSymbols {
    enum class Kind { digit, separator, minus, plus };
    struct Symbol {
        std::string text;
        Kind kind;
        char digit = 0;
    };
    // Longest first, so that a minus sign with a direction mark in front is taken whole.
    std::vector<Symbol> symbols;

    explicit AmountSymbols(const NSNumberFormatter& formatter) {
        for (char digit = '0'; digit <= '9'; ++digit) {
            symbols.push_back({std::string(1, digit), Kind::digit, digit});
            if (auto written = formatter.stringFromNumber(digit - '0');
                written && !written->empty() && *written != std::string(1, digit)) {
                symbols.push_back({*written, Kind::digit, digit});
            }
        }
        // Full stops are dropped wherever they are. Commas are not: "1,234" is no amount where
        // commas group, nor "12,5" where they mark the fraction.
        addSeparator(".");
        for (const std::string& separator :
             {formatter.groupingSeparator(), formatter.decimalSeparator()}) {
            if (separator == ",") continue;
            addSeparator(separator);
            // Keyboards type a plain space where the locale groups with a narrow or no-break one.
            if (isSpace(separator)) {
                for (const char* space : kSpaces)
                    addSeparator(space);
            }
        }
        symbols.push_back({"-", Kind::minus});
        if (const std::string minus = formatter.minusSign(); !minus.empty() && minus != "-") {
            symbols.push_back({minus, Kind::minus});
        }
        symbols.push_back({"+", Kind::plus});
        std::stable_sort(symbols.begin(), symbols.end(), [](const Symbol& a, const Symbol& b) {
            return a.text.size() > b.text.size();
        });
    }

    const Symbol* at(std::string_view text) const {
        for (const Symbol& symbol : symbols) {
            if (text.starts_with(symbol.text)) return &symbol;
        }
        return nullptr;
    }

private:
    static constexpr const char* kSpaces[] = {" ", "\u00A0", "\u202F"};

    static bool isSpace(std::string_view separator) {
        return std::any_of(std::begin(kSpaces), std::end(kSpaces),
                           [&](const char* space) { return separator == space; });
    }
    void addSeparator(std::string separator) {
        if (!separator.empty()) symbols.push_back({std::move(separator), Kind::separator});
    }
};

// The amount in the text as ASCII decimal digits with an optional leading "-", or nothing when
// the text holds anything but the locale's digits and separators and one sign before the first
// digit. Separators may stand anywhere, as they do in half-typed or half-deleted text.
std::optional<std::string> readAmount(std::string_view text, const AmountSymbols& symbols) {
    std::string amount;
    bool signSeen = false;
    bool digitSeen = false;
    while (!text.empty()) {
        const AmountSymbols::Symbol* symbol = symbols.at(text);
        if (!symbol) return std::nullopt;
        text.remove_prefix(symbol->text.size());
        switch (symbol->kind) {
        case AmountSymbols::Kind::digit:
            amount += symbol->digit;
            digitSeen = true;
            break;
        case AmountSymbols::Kind::separator:
            break;
        case AmountSymbols::Kind::minus:
        case AmountSymbols::Kind::plus:
            if (signSeen || digitSeen) return std::nullopt;
            signSeen = true;
            if (symbol->kind == AmountSymbols::Kind::minus) amount += '-';
            break;
        }
    }
    if (!digitSeen) return std::nullopt;
    return amount;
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
    auto formatter = NSNumberFormatter::create();
    formatter->setLocale(locale);
    formatter->setNumberStyle(NSNumberFormatterStyle::decimal);

    // The amount stays a string of digits all the way, so none is lost however many there are.
    const std::string amount = readAmount(text, AmountSymbols(*formatter)).value_or("0");
    auto formatted = formatter->stringFromDecimalString(amount);
    // ICU formats every plain decimal in the decimal style; should it ever fail, keep the
    // user's text.
    if (!formatted) return std::string(text);
    std::replace(formatted->begin(), formatted->end(), ',', '.');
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
