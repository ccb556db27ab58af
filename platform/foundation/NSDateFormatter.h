#pragma once

#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSObject.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSTimeZone.h"
#include "platform/foundation/PelmoraExport.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

/// Date and time styles, with the platform's raw values.
enum class NSDateFormatterStyle : NSUInteger {
    noStyle = 0,
    shortStyle = 1,
    mediumStyle = 2,
    longStyle = 3,
    fullStyle = 4,
};

namespace pelmora::detail {
struct DateFormatHandle;
}

/// Writes and reads dates as text for a locale and a time zone, with ICU.
///
/// A formatter writes either by styles (`dateStyle`, `timeStyle`: the locale's own patterns,
/// "8/5/26" for a short date in en_US, "05/08/26" in id_ID) or by an explicit ICU pattern
/// (`dateFormat`: "EEEE-dd-MMM", "yyyy-MM-dd HH:mm"), whichever was set last. A new formatter
/// has both styles `noStyle` and no pattern, and writes empty text; it takes the current
/// locale and the default time zone at the time it is made. Month and weekday names are the
/// locale's, in the locale's own calendar.
class PELMORA_EXPORT NSDateFormatter : public NSObject {
    NS_OBJECT(NSDateFormatter, NSObject)
public:
    static std::shared_ptr<NSDateFormatter> create() { return make<NSDateFormatter>(); }
    void init() override;

    NSLocaleRef locale() const { return locale_; }
    /// Null means the current locale at the time of the call.
    void setLocale(NSLocaleRef locale);
    NSTimeZoneRef timeZone() const { return timeZone_; }
    /// Null means the default time zone at the time of the call.
    void setTimeZone(NSTimeZoneRef timeZone);

    NSDateFormatterStyle dateStyle() const { return dateStyle_; }
    void setDateStyle(NSDateFormatterStyle style);
    NSDateFormatterStyle timeStyle() const { return timeStyle_; }
    void setTimeStyle(NSDateFormatterStyle style);

    /// The pattern in use: the one set, or the one the styles give in this locale.
    std::string dateFormat() const;
    void setDateFormat(std::string_view pattern);

    /// The date as text; empty for an instant ICU cannot place (NaN, infinite, out of range).
    std::string stringFromDate(const NSDate& date) const;
    /// The date the whole text writes, read strictly; none when any of it does not fit.
    /// Fields the pattern leaves out take ICU's defaults (1 January 1970, midnight).
    std::optional<NSDate> dateFromString(std::string_view text) const;

private:
    pelmora::detail::DateFormatHandle* format() const;

    NSLocaleRef locale_;
    NSTimeZoneRef timeZone_;
    NSDateFormatterStyle dateStyle_ = NSDateFormatterStyle::noStyle;
    NSDateFormatterStyle timeStyle_ = NSDateFormatterStyle::noStyle;
    bool usesPattern_ = false;
    std::string pattern_;
    // Opened on first use, dropped when a setting changes.
    mutable std::shared_ptr<pelmora::detail::DateFormatHandle> format_;
};
