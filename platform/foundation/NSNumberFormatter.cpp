#include "platform/foundation/NSNumberFormatter.h"

#include "platform/foundation/ICUBuffer.h"

#include <algorithm>
#include <climits>
#include <unicode/unum.h>
#include <vector>

NS_DEFINE_CLASS(NSNumberFormatter, nullptr)

namespace pelmora::detail {

struct NumberFormatHandle {
    UNumberFormat* format = nullptr;
    ~NumberFormatHandle() {
        if (format) unum_close(format);
    }
};

namespace {

UNumberFormatStyle icuStyle(NSNumberFormatterStyle style) {
    switch (style) {
    case NSNumberFormatterStyle::none:
    case NSNumberFormatterStyle::decimal:
        return UNUM_DECIMAL;
    case NSNumberFormatterStyle::currency:
        return UNUM_CURRENCY;
    case NSNumberFormatterStyle::percent:
        return UNUM_PERCENT;
    case NSNumberFormatterStyle::scientific:
        return UNUM_SCIENTIFIC;
    case NSNumberFormatterStyle::spellOut:
        return UNUM_SPELLOUT;
    }
    return UNUM_IGNORE;
}

// An optional sign, digits, and optionally a full stop and more digits. ICU itself would also
// take exponents, "inf" and "nan", which are not amounts written out.
bool isPlainDecimal(std::string_view text) {
    std::size_t at = 0;
    const auto digits = [&] {
        const std::size_t from = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9')
            ++at;
        return at > from;
    };
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    if (!digits()) return false;
    if (at == text.size()) return true;
    if (text[at++] != '.') return false;
    return digits() && at == text.size();
}

} // namespace
} // namespace pelmora::detail

using pelmora::detail::NumberFormatHandle;

void NSNumberFormatter::init() {
    super::init();
    locale_ = NSLocale::currentLocale();
}

void NSNumberFormatter::setNumberStyle(NSNumberFormatterStyle style) {
    style_ = style;
    format_.reset();
}

void NSNumberFormatter::setLocale(NSLocaleRef locale) {
    locale_ = locale ? std::move(locale) : NSLocale::currentLocale();
    format_.reset();
}

NumberFormatHandle* NSNumberFormatter::format() const {
    if (format_) return format_->format ? format_.get() : nullptr;
    format_ = std::make_shared<NumberFormatHandle>();
    const UNumberFormatStyle style = pelmora::detail::icuStyle(style_);
    if (style == UNUM_IGNORE) return nullptr;
    const std::string identifier = locale_ ? locale_->localeIdentifier() : std::string();
    auto open = [style](const std::string& locale) -> UNumberFormat* {
        UErrorCode status = U_ZERO_ERROR;
        UNumberFormat* opened = unum_open(style, nullptr, 0, locale.c_str(), nullptr, &status);
        if (U_FAILURE(status)) {
            if (opened) unum_close(opened);
            return nullptr;
        }
        return opened;
    };
    // A keyword ICU cannot honour (an unknown numbering system) is ignored, as the platform
    // ignores it, rather than leaving the locale without a formatter.
    UNumberFormat* opened = open(identifier);
    if (!opened) {
        if (std::size_t at = identifier.find('@'); at != std::string::npos)
            opened = open(identifier.substr(0, at));
    }
    if (!opened) return nullptr;
    if (style_ == NSNumberFormatterStyle::none) {
        // The plain style writes whole numbers without grouping.
        unum_setAttribute(opened, UNUM_GROUPING_USED, 0);
        unum_setAttribute(opened, UNUM_MAX_FRACTION_DIGITS, 0);
    }
    unum_setAttribute(opened, UNUM_ROUNDING_MODE, UNUM_ROUND_HALFEVEN);
    format_->format = opened;
    return format_.get();
}

std::optional<std::string> NSNumberFormatter::stringFromNumber(double number) const {
    NumberFormatHandle* handle = format();
    if (!handle) return std::nullopt;
    auto text =
        pelmora::detail::fillUTF16([&](char16_t* out, int32_t capacity, UErrorCode* status) {
            return unum_formatDouble(handle->format, number, out, capacity, nullptr, status);
        });
    if (!text) return std::nullopt;
    return NSStringFromUTF16(*text);
}

std::optional<std::string>
NSNumberFormatter::stringFromDecimalString(std::string_view decimal) const {
    if (!pelmora::detail::isPlainDecimal(decimal)) return std::nullopt;
    if (decimal.size() > static_cast<std::size_t>(INT32_MAX / 4)) return std::nullopt;
    NumberFormatHandle* handle = format();
    if (!handle) return std::nullopt;
    const auto length = static_cast<int32_t>(decimal.size());
    // Grouping adds at most one separator per digit, a sign and its marks a few units more: a
    // buffer of that size is formatted into once.
    auto text = pelmora::detail::fillUTF16(
        [&](char16_t* out, int32_t capacity, UErrorCode* status) {
            return unum_formatDecimal(handle->format, decimal.data(), length, out, capacity,
                                      nullptr, status);
        },
        2 * decimal.size() + 16);
    if (!text) return std::nullopt;
    return NSStringFromUTF16(*text);
}

std::string NSNumberFormatter::symbol(int which) const {
    NumberFormatHandle* handle = format();
    if (!handle) return {};
    auto text =
        pelmora::detail::fillUTF16([&](char16_t* out, int32_t capacity, UErrorCode* status) {
            return unum_getSymbol(handle->format, static_cast<UNumberFormatSymbol>(which), out,
                                  capacity, status);
        });
    return text ? NSStringFromUTF16(*text) : std::string();
}

std::string NSNumberFormatter::groupingSeparator() const {
    return symbol(UNUM_GROUPING_SEPARATOR_SYMBOL);
}

std::string NSNumberFormatter::decimalSeparator() const {
    return symbol(UNUM_DECIMAL_SEPARATOR_SYMBOL);
}

std::string NSNumberFormatter::minusSign() const {
    return symbol(UNUM_MINUS_SIGN_SYMBOL);
}
