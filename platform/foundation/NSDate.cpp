#include "platform/foundation/NSDate.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

std::optional<NSDate>& pinnedNow() {
    static std::optional<NSDate> now;
    return now;
}

} // namespace

NSDate NSDate::date() {
    if (const auto& pinned = pinnedNow()) return *pinned;
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return dateWithTimeIntervalSince1970(std::chrono::duration<double>(sinceEpoch).count());
}

NSDate NSDate::dateWithTimeIntervalSinceNow(NSTimeInterval seconds) {
    return date().dateByAddingTimeInterval(seconds);
}

NSDate NSDate::dateWithTimeIntervalSince1970(NSTimeInterval seconds) {
    return NSDate(seconds - timeIntervalBetween1970AndReferenceDate);
}

void NSDate::setNowForTesting(std::optional<NSDate> now) {
    pinnedNow() = now;
}

std::optional<NSDate> NSDate::nowForTesting() {
    return pinnedNow();
}

NSTimeInterval NSDate::timeIntervalSinceNow() const {
    return timeIntervalSinceDate(date());
}

std::string NSDate::description() const {
    const double since1970 = std::floor(timeIntervalSince1970());
    // Outside what a 64-bit time_t and a four-digit-ish year can hold there is nothing to print.
    if (!std::isfinite(since1970) || std::fabs(since1970) > 1e15) return "<NSDate invalid>";
    const std::time_t seconds = static_cast<std::time_t>(since1970);
    std::tm utc{};
    if (!gmtime_r(&seconds, &utc)) return "<NSDate invalid>";
    char text[64];
    std::snprintf(text, sizeof text, "%04lld-%02d-%02d %02d:%02d:%02d +0000",
                  static_cast<long long>(utc.tm_year) + 1900, utc.tm_mon + 1, utc.tm_mday,
                  utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

std::ostream& operator<<(std::ostream& out, const NSDate& date) {
    return out << date.description();
}
