#include "PelmoraDesignSystem/progress/DateExtensions.h"

#include "platform/foundation/NSCalendar.h"

std::vector<NSDate> dates(const NSDate& from, const NSDate& to) {
    std::vector<NSDate> result;
    const auto calendar = NSCalendar::currentCalendar();
    NSDate current = from;
    // "Not later than" rather than "not earlier": an end that is NaN lists nothing.
    while (current <= to && result.size() < maximumListedDays) {
        result.push_back(current);
        const auto next = calendar->dateByAddingUnit(NSCalendarUnit::day, 1, current);
        // A calendar that cannot go on, or does not move forward, ends the list.
        if (!next || !(current < *next)) break;
        current = *next;
    }
    return result;
}

bool isWeekend(const NSDate& date) {
    const auto calendar = NSCalendar::calendarWithIdentifier(NSCalendarIdentifierGregorian);
    if (!calendar) return false;
    const NSInteger weekday = calendar->component(NSCalendarUnit::weekday, date);
    return weekday == 1 || weekday == 7;
}
