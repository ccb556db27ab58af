#pragma once

#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSObject.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSTimeZone.h"
#include "platform/foundation/PelmoraExport.h"

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

/// Calendar units, with the platform's raw values; combine them with `|`.
enum class NSCalendarUnit : NSUInteger {
    era = 1u << 1,
    year = 1u << 2,
    month = 1u << 3,
    day = 1u << 4,
    hour = 1u << 5,
    minute = 1u << 6,
    second = 1u << 7,
    weekday = 1u << 9,
    weekOfYear = 1u << 13,
};
constexpr NSCalendarUnit operator|(NSCalendarUnit a, NSCalendarUnit b) {
    return static_cast<NSCalendarUnit>(static_cast<NSUInteger>(a) | static_cast<NSUInteger>(b));
}
constexpr bool hasUnit(NSCalendarUnit set, NSCalendarUnit unit) {
    return (static_cast<NSUInteger>(set) & static_cast<NSUInteger>(unit)) != 0;
}

/// Options of calendar arithmetic. Without `wrapComponents` a sum carries into the larger
/// units (31 January + 1 day is 1 February); with it the unit wraps and the others stay.
enum class NSCalendarOptions : NSUInteger { none = 0, wrapComponents = 1u << 0 };

/// A field that a set of components leaves out.
inline constexpr NSInteger NSDateComponentUndefined = std::numeric_limits<NSInteger>::max();

/// Calendar fields of a date, each `NSDateComponentUndefined` unless given. Weekdays count
/// 1 = Sunday to 7 = Saturday in the Gregorian calendar.
struct PELMORA_EXPORT NSDateComponents {
    NSInteger era = NSDateComponentUndefined;
    NSInteger year = NSDateComponentUndefined;
    NSInteger month = NSDateComponentUndefined;
    NSInteger day = NSDateComponentUndefined;
    NSInteger hour = NSDateComponentUndefined;
    NSInteger minute = NSDateComponentUndefined;
    NSInteger second = NSDateComponentUndefined;
    NSInteger weekday = NSDateComponentUndefined;
    NSInteger weekOfYear = NSDateComponentUndefined;

    /// The field of one unit (a single unit, not a combination); undefined for others.
    NSInteger valueForComponent(NSCalendarUnit unit) const;
    void setValueForComponent(NSInteger value, NSCalendarUnit unit);

    friend bool operator==(const NSDateComponents&, const NSDateComponents&) = default;
};

inline constexpr std::string_view NSCalendarIdentifierGregorian = "gregorian";

class NSCalendar;
using NSCalendarRef = std::shared_ptr<NSCalendar>;

namespace pelmora::detail {
struct CalendarHandle;
}

/// A calendar in a locale and a time zone, on ICU's calendars.
///
/// Arithmetic in days and larger units keeps the wall-clock time, also across a
/// daylight-saving change (09:00 plus one day is 09:00 the next day, 23 or 25 hours later);
/// adding hours or smaller units adds elapsed time. Methods that can fail (an instant outside
/// ICU's range, a NaN, a value too large) give nothing rather than a wrong date.
class PELMORA_EXPORT NSCalendar : public NSObject {
    NS_OBJECT(NSCalendar, NSObject)
public:
    /// The user's calendar: Gregorian, in the current locale and the default time zone at the
    /// time of the call.
    static NSCalendarRef currentCalendar();
    /// A calendar of that ICU type ("gregorian", "buddhist", "japanese", "islamic", ...), in
    /// the current locale and the default time zone; null for a type ICU does not know.
    static NSCalendarRef calendarWithIdentifier(std::string_view identifier);

    const std::string& calendarIdentifier() const { return identifier_; }
    NSLocaleRef locale() const { return locale_; }
    /// Null means the current locale at the time of the call.
    void setLocale(NSLocaleRef locale);
    NSTimeZoneRef timeZone() const { return timeZone_; }
    /// Null means the default time zone at the time of the call.
    void setTimeZone(NSTimeZoneRef timeZone);
    /// The locale's first day of the week (1 = Sunday).
    NSInteger firstWeekday() const;

    /// One field of a date; `NSDateComponentUndefined` when it cannot be had.
    NSInteger component(NSCalendarUnit unit, const NSDate& date) const;
    NSDateComponents components(NSCalendarUnit units, const NSDate& date) const;

    /// The date `value` units later (or earlier, when negative).
    std::optional<NSDate>
    dateByAddingUnit(NSCalendarUnit unit, NSInteger value, const NSDate& date,
                     NSCalendarOptions options = NSCalendarOptions::none) const;
    /// Adds every defined field, largest unit first.
    std::optional<NSDate> dateByAddingComponents(const NSDateComponents& components,
                                                 const NSDate& date) const;
    /// The instant of the fields in this calendar's zone; missing date fields count as 1,
    /// missing time fields as 0; values past their range carry over (month 13 is January of
    /// the next year). A wall-clock time skipped by a daylight-saving change reads with the
    /// offset before the change (02:30 on the day clocks jump from 02:00 gives 03:30).
    std::optional<NSDate> dateFromComponents(const NSDateComponents& components) const;

    /// The first instant of the date's day in this calendar's zone (01:00 where midnight is
    /// skipped by a daylight-saving change).
    NSDate startOfDayForDate(const NSDate& date) const;
    bool isDateInSameDayAsDate(const NSDate& a, const NSDate& b) const;
    bool isDateInToday(const NSDate& date) const;
    /// Weekend as the locale keeps it (Saturday and Sunday in most).
    bool isDateInWeekend(const NSDate& date) const;

    bool isEqual(const NSObject& other) const override;
    std::string description() const override;

private:
    pelmora::detail::CalendarHandle* handle() const;

    std::string identifier_;
    NSLocaleRef locale_;
    NSTimeZoneRef timeZone_;
    // Opened on first use, dropped when the locale or zone changes.
    mutable std::shared_ptr<pelmora::detail::CalendarHandle> handle_;
};
