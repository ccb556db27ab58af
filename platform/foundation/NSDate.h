#pragma once

#include "platform/foundation/PelmoraExport.h"

#include <compare>
#include <optional>
#include <ostream>
#include <string>

using NSTimeInterval = double;

/// An instant: seconds since the reference date, 1 January 2001 00:00:00 UTC, as the platform
/// counts them. It carries no time zone and no calendar; those belong to `NSCalendar`,
/// `NSTimeZone` and `NSDateFormatter`.
///
/// A value: dates copy, compare by instant and order. Intervals that are NaN or infinite are
/// kept as given; calendars and formatters then give nothing for them.
class PELMORA_EXPORT NSDate {
public:
    /// The reference date itself.
    constexpr NSDate() = default;

    /// Seconds between 1 January 1970 and the reference date.
    static constexpr NSTimeInterval timeIntervalBetween1970AndReferenceDate = 978307200.0;

    /// Now: the system's wall clock, or the instant pinned with setNowForTesting.
    static NSDate date();
    static NSDate dateWithTimeIntervalSinceNow(NSTimeInterval seconds);
    static NSDate dateWithTimeIntervalSince1970(NSTimeInterval seconds);
    static constexpr NSDate dateWithTimeIntervalSinceReferenceDate(NSTimeInterval seconds) {
        return NSDate(seconds);
    }

    /// Pins what `date()` returns for the whole process (tests, the catalogue's pictures);
    /// nothing goes back to the system clock. The pinned instant does not move on its own.
    static void setNowForTesting(std::optional<NSDate> now);
    static std::optional<NSDate> nowForTesting();

    constexpr NSTimeInterval timeIntervalSinceReferenceDate() const { return seconds_; }
    constexpr NSTimeInterval timeIntervalSince1970() const {
        return seconds_ + timeIntervalBetween1970AndReferenceDate;
    }
    constexpr NSTimeInterval timeIntervalSinceDate(const NSDate& other) const {
        return seconds_ - other.seconds_;
    }
    NSTimeInterval timeIntervalSinceNow() const;
    constexpr NSDate dateByAddingTimeInterval(NSTimeInterval seconds) const {
        return NSDate(seconds_ + seconds);
    }

    /// Less than zero when this date is earlier than `other`, zero when equal, greater when
    /// later (the platform's ordered ascending, same and descending).
    constexpr int compare(const NSDate& other) const {
        return seconds_ < other.seconds_ ? -1 : (seconds_ > other.seconds_ ? 1 : 0);
    }
    constexpr bool isEqualToDate(const NSDate& other) const { return seconds_ == other.seconds_; }
    constexpr NSDate earlierDate(const NSDate& other) const {
        return other.seconds_ < seconds_ ? other : *this;
    }
    constexpr NSDate laterDate(const NSDate& other) const {
        return other.seconds_ > seconds_ ? other : *this;
    }

    friend constexpr bool operator==(const NSDate& a, const NSDate& b) {
        return a.seconds_ == b.seconds_;
    }
    friend constexpr std::partial_ordering operator<=>(const NSDate& a, const NSDate& b) {
        return a.seconds_ <=> b.seconds_;
    }

    /// "2026-08-05 02:00:00 +0000": the instant in UTC, as the platform prints a date.
    std::string description() const;

private:
    constexpr explicit NSDate(NSTimeInterval seconds)
        : seconds_(seconds) {}
    NSTimeInterval seconds_ = 0;
};

PELMORA_EXPORT std::ostream& operator<<(std::ostream& out, const NSDate& date);
