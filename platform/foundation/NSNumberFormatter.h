#pragma once

#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/PelmoraExport.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

/// Number styles, with the platform's raw values.
enum class NSNumberFormatterStyle : NSUInteger {
    none = 0,
    decimal = 1,
    currency = 2,
    percent = 3,
    scientific = 4,
    spellOut = 5,
};

namespace pelmora::detail {
struct NumberFormatHandle;
}

/// Formats numbers for a locale with ICU.
///
/// A new formatter has the style `none` (whole numbers, no grouping) and the current locale
/// at the time it is made. The decimal style groups digits and keeps at most three fraction
/// digits, rounding half to even, as the platform's does; the other settings are the locale's.
class PELMORA_EXPORT NSNumberFormatter : public NSObject {
    NS_OBJECT(NSNumberFormatter, NSObject)
public:
    static std::shared_ptr<NSNumberFormatter> create() { return make<NSNumberFormatter>(); }
    void init() override;

    NSNumberFormatterStyle numberStyle() const { return style_; }
    void setNumberStyle(NSNumberFormatterStyle style);

    NSLocaleRef locale() const { return locale_; }
    /// A null locale means the current locale at the time of the call.
    void setLocale(NSLocaleRef locale);

    /// The number as text, or nothing when ICU cannot format it (an unknown style).
    std::optional<std::string> stringFromNumber(double number) const;

    /// A number written as ASCII decimal text, formatted without passing through a double, so
    /// every digit is kept however many there are: an optional "+" or "-", one or more digits,
    /// then optionally "." and one or more fraction digits ("-1234567890123456789.5").
    /// Nothing for any other text (exponents, "inf", "nan", spaces included) or a style ICU
    /// cannot format.
    std::optional<std::string> stringFromDecimalString(std::string_view decimal) const;

    /// The symbols this formatter writes (empty when unavailable).
    std::string groupingSeparator() const;
    std::string decimalSeparator() const;
    std::string minusSign() const;

private:
    pelmora::detail::NumberFormatHandle* format() const;
    std::string symbol(int which) const;

    NSNumberFormatterStyle style_ = NSNumberFormatterStyle::none;
    NSLocaleRef locale_;
    // Opened on first use, dropped when the style or locale changes. Shared only so the
    // handle's type can stay out of this header.
    mutable std::shared_ptr<pelmora::detail::NumberFormatHandle> format_;
};
