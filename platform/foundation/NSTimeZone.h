#pragma once

#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSObject.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/PelmoraExport.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class NSTimeZone;
using NSTimeZoneRef = std::shared_ptr<NSTimeZone>;

/// A time zone, named by its IANA name ("Europe/Berlin", "Asia/Jakarta") or by a fixed offset
/// from GMT ("GMT+07:00"). Offsets and daylight-saving rules come from ICU's own zone data, so
/// they are the same on every machine whatever the system's zoneinfo holds.
class PELMORA_EXPORT NSTimeZone : public NSObject {
    NS_OBJECT(NSTimeZone, NSObject)
public:
    /// The zone of that name, or null when ICU knows no such zone.
    static NSTimeZoneRef timeZoneWithName(std::string_view name);
    /// A zone with a fixed offset (no daylight saving), named "GMT+hh:mm"; null beyond ±18 h.
    static NSTimeZoneRef timeZoneForSecondsFromGMT(NSInteger seconds);

    /// The machine's zone: TZ (a leading ":" dropped), else the zone /etc/localtime links to,
    /// else /etc/timezone, else GMT. Read once.
    static NSTimeZoneRef systemTimeZone();
    /// The zone calendars and formatters start with: the system zone unless replaced.
    static NSTimeZoneRef defaultTimeZone();
    /// Replaces the default zone for the whole process; null goes back to the system zone.
    static void setDefaultTimeZone(NSTimeZoneRef zone);
    /// The default zone as it is at the time of the call.
    static NSTimeZoneRef localTimeZone() { return defaultTimeZone(); }

    const std::string& name() const { return name_; }

    /// The offset from GMT at an instant (daylight saving included); 0 for an instant ICU
    /// cannot place.
    NSInteger secondsFromGMTForDate(const NSDate& date) const;
    NSInteger secondsFromGMT() const { return secondsFromGMTForDate(NSDate::date()); }
    bool isDaylightSavingTimeForDate(const NSDate& date) const;
    /// The first change of offset strictly after `date`, or none when the zone has no more.
    std::optional<NSDate> nextDaylightSavingTimeTransitionAfterDate(const NSDate& date) const;
    /// The short name at an instant in English ("CET", "EDT", "GMT+7").
    std::string abbreviationForDate(const NSDate& date) const;

    bool isEqual(const NSObject& other) const override;
    std::string description() const override;

private:
    std::string name_;
};
