#include "platform/foundation/NSCalendar.h"

#include <array>
#include <cmath>
#include <unicode/ucal.h>
#include <unicode/uenum.h>
#include <unicode/uloc.h>
#include <utility>
#include <vector>

NS_DEFINE_CLASS(NSCalendar, nullptr)

namespace pelmora::detail {

struct CalendarHandle {
    UCalendar* calendar = nullptr;
    ~CalendarHandle() {
        if (calendar) ucal_close(calendar);
    }
};

namespace {

struct UnitField {
    NSCalendarUnit unit;
    UCalendarDateFields field;
    NSInteger NSDateComponents::*member;
    int32_t offset;   // platform value minus ICU value (months count from 1, ICU's from 0)
    int32_t fallback; // platform value when a date is built without it
};

// Largest unit first: the order in which components are added.
constexpr std::array<UnitField, 9> unitFields{{
    {NSCalendarUnit::era, UCAL_ERA, &NSDateComponents::era, 0, 1},
    {NSCalendarUnit::year, UCAL_YEAR, &NSDateComponents::year, 0, 1},
    {NSCalendarUnit::month, UCAL_MONTH, &NSDateComponents::month, 1, 1},
    {NSCalendarUnit::weekOfYear, UCAL_WEEK_OF_YEAR, &NSDateComponents::weekOfYear, 0, 0},
    {NSCalendarUnit::day, UCAL_DATE, &NSDateComponents::day, 0, 1},
    {NSCalendarUnit::weekday, UCAL_DAY_OF_WEEK, &NSDateComponents::weekday, 0, 0},
    {NSCalendarUnit::hour, UCAL_HOUR_OF_DAY, &NSDateComponents::hour, 0, 0},
    {NSCalendarUnit::minute, UCAL_MINUTE, &NSDateComponents::minute, 0, 0},
    {NSCalendarUnit::second, UCAL_SECOND, &NSDateComponents::second, 0, 0},
}};

const UnitField* fieldOf(NSCalendarUnit unit) {
    for (const auto& entry : unitFields)
        if (entry.unit == unit) return &entry;
    return nullptr;
}

std::optional<int32_t> narrow(NSInteger value) {
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(value);
}

std::string withCalendarKeyword(const std::string& locale, const std::string& identifier) {
    std::vector<char> buffer(locale.begin(), locale.end());
    buffer.resize(locale.size() + identifier.size() + 64, '\0');
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = uloc_setKeywordValue("calendar", identifier.c_str(), buffer.data(),
                                                static_cast<int32_t>(buffer.size()), &status);
    if (U_FAILURE(status) || length <= 0) return locale + "@calendar=" + identifier;
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

bool isKnownCalendarType(std::string_view identifier) {
    UErrorCode status = U_ZERO_ERROR;
    UEnumeration* types = ucal_getKeywordValuesForLocale("calendar", "", false, &status);
    bool found = false;
    if (U_SUCCESS(status)) {
        int32_t length = 0;
        while (const char* type = uenum_next(types, &length, &status)) {
            if (U_FAILURE(status)) break;
            if (identifier == std::string_view(type, static_cast<std::size_t>(length))) {
                found = true;
                break;
            }
        }
    }
    if (types) uenum_close(types);
    return found;
}

} // namespace
} // namespace pelmora::detail

using pelmora::detail::CalendarHandle;

NSInteger NSDateComponents::valueForComponent(NSCalendarUnit unit) const {
    const auto* entry = pelmora::detail::fieldOf(unit);
    return entry ? this->*(entry->member) : NSDateComponentUndefined;
}

void NSDateComponents::setValueForComponent(NSInteger value, NSCalendarUnit unit) {
    if (const auto* entry = pelmora::detail::fieldOf(unit)) this->*(entry->member) = value;
}

NSCalendarRef NSCalendar::currentCalendar() {
    return calendarWithIdentifier(NSCalendarIdentifierGregorian);
}

NSCalendarRef NSCalendar::calendarWithIdentifier(std::string_view identifier) {
    if (identifier.empty() || !pelmora::detail::isKnownCalendarType(identifier)) return nullptr;
    auto calendar = NSObject::alloc<NSCalendar>();
    calendar->identifier_ = std::string(identifier);
    calendar->locale_ = NSLocale::currentLocale();
    calendar->timeZone_ = NSTimeZone::defaultTimeZone();
    return calendar;
}

void NSCalendar::setLocale(NSLocaleRef locale) {
    locale_ = locale ? std::move(locale) : NSLocale::currentLocale();
    handle_.reset();
}

void NSCalendar::setTimeZone(NSTimeZoneRef timeZone) {
    timeZone_ = timeZone ? std::move(timeZone) : NSTimeZone::defaultTimeZone();
    handle_.reset();
}

CalendarHandle* NSCalendar::handle() const {
    if (handle_) return handle_->calendar ? handle_.get() : nullptr;
    handle_ = std::make_shared<CalendarHandle>();
    const std::u16string zone = NSStringToUTF16(timeZone_ ? timeZone_->name() : "GMT");
    const std::string locale = pelmora::detail::withCalendarKeyword(
        locale_ ? locale_->localeIdentifier() : std::string(), identifier_);
    UErrorCode status = U_ZERO_ERROR;
    UCalendar* opened = ucal_open(zone.data(), static_cast<int32_t>(zone.size()), locale.c_str(),
                                  UCAL_DEFAULT, &status);
    if (U_FAILURE(status)) {
        if (opened) ucal_close(opened);
        return nullptr;
    }
    handle_->calendar = opened;
    return handle_.get();
}

namespace {

// The span of instants ICU's calendars can hold (about 5.8 million years either side of
// 1970); a lenient calendar would silently pin anything beyond to these ends.
constexpr double minimumMillis = -184303902528000000.0;
constexpr double maximumMillis = 183882168921600000.0;

// The calendar set to the instant, or null when there is none or the instant is out of reach.
UCalendar* at(CalendarHandle* handle, const NSDate& date) {
    const double millis = date.timeIntervalSince1970() * 1000.0;
    if (!handle || !(millis >= minimumMillis && millis <= maximumMillis)) return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    ucal_setMillis(handle->calendar, millis, &status);
    return U_SUCCESS(status) ? handle->calendar : nullptr;
}

std::optional<NSDate> instant(UCalendar* calendar) {
    UErrorCode status = U_ZERO_ERROR;
    const UDate millis = ucal_getMillis(calendar, &status);
    if (U_FAILURE(status) || !(millis >= minimumMillis && millis <= maximumMillis))
        return std::nullopt;
    return NSDate::dateWithTimeIntervalSince1970(millis / 1000.0);
}

} // namespace

NSInteger NSCalendar::firstWeekday() const {
    auto* handle = this->handle();
    return handle ? ucal_getAttribute(handle->calendar, UCAL_FIRST_DAY_OF_WEEK) : 1;
}

NSInteger NSCalendar::component(NSCalendarUnit unit, const NSDate& date) const {
    const auto* entry = pelmora::detail::fieldOf(unit);
    UCalendar* calendar = entry ? at(handle(), date) : nullptr;
    if (!calendar) return NSDateComponentUndefined;
    UErrorCode status = U_ZERO_ERROR;
    const int32_t value = ucal_get(calendar, entry->field, &status);
    return U_SUCCESS(status) ? value + entry->offset : NSDateComponentUndefined;
}

NSDateComponents NSCalendar::components(NSCalendarUnit units, const NSDate& date) const {
    NSDateComponents result;
    for (const auto& entry : pelmora::detail::unitFields)
        if (hasUnit(units, entry.unit)) result.*(entry.member) = component(entry.unit, date);
    return result;
}

std::optional<NSDate> NSCalendar::dateByAddingUnit(NSCalendarUnit unit, NSInteger value,
                                                   const NSDate& date,
                                                   NSCalendarOptions options) const {
    const auto* entry = pelmora::detail::fieldOf(unit);
    const auto amount = pelmora::detail::narrow(value);
    UCalendar* calendar = entry && amount ? at(handle(), date) : nullptr;
    if (!calendar) return std::nullopt;
    // A weekday step is a day step.
    const UCalendarDateFields field = entry->field == UCAL_DAY_OF_WEEK ? UCAL_DATE : entry->field;
    UErrorCode status = U_ZERO_ERROR;
    if (options == NSCalendarOptions::wrapComponents) {
        ucal_roll(calendar, field, *amount, &status);
    } else {
        ucal_add(calendar, field, *amount, &status);
    }
    if (U_FAILURE(status)) return std::nullopt;
    return instant(calendar);
}

std::optional<NSDate> NSCalendar::dateByAddingComponents(const NSDateComponents& components,
                                                         const NSDate& date) const {
    std::optional<NSDate> result = date;
    for (const auto& entry : pelmora::detail::unitFields) {
        const NSInteger value = components.*(entry.member);
        if (value == NSDateComponentUndefined || value == 0 || entry.unit == NSCalendarUnit::era)
            continue;
        result = dateByAddingUnit(entry.unit, value, *result);
        if (!result) return std::nullopt;
    }
    return result;
}

std::optional<NSDate> NSCalendar::dateFromComponents(const NSDateComponents& components) const {
    auto* handle = this->handle();
    if (!handle) return std::nullopt;
    UCalendar* calendar = handle->calendar;
    ucal_clear(calendar);
    for (const auto& entry : pelmora::detail::unitFields) {
        if (entry.unit == NSCalendarUnit::weekday || entry.unit == NSCalendarUnit::weekOfYear)
            continue;
        const NSInteger given = components.*(entry.member);
        if (given == NSDateComponentUndefined && entry.unit == NSCalendarUnit::era) continue;
        const auto value =
            pelmora::detail::narrow(given == NSDateComponentUndefined ? entry.fallback : given);
        // Keep clear of the ends of ICU's int32 arithmetic when it subtracts the offset.
        if (!value || *value == INT32_MIN) return std::nullopt;
        ucal_set(calendar, entry.field, *value - entry.offset);
    }
    ucal_set(calendar, UCAL_MILLISECOND, 0);
    return instant(calendar);
}

NSDate NSCalendar::startOfDayForDate(const NSDate& date) const {
    UCalendar* calendar = at(handle(), date);
    if (!calendar) return date;
    for (const auto field : {UCAL_HOUR_OF_DAY, UCAL_MINUTE, UCAL_SECOND, UCAL_MILLISECOND})
        ucal_set(calendar, field, 0);
    // Where midnight does not exist the day starts at the first instant after the gap.
    ucal_setAttribute(calendar, UCAL_SKIPPED_WALL_TIME, UCAL_WALLTIME_NEXT_VALID);
    const auto start = instant(calendar);
    ucal_setAttribute(calendar, UCAL_SKIPPED_WALL_TIME, UCAL_WALLTIME_LAST);
    return start.value_or(date);
}

bool NSCalendar::isDateInSameDayAsDate(const NSDate& a, const NSDate& b) const {
    const auto units =
        NSCalendarUnit::era | NSCalendarUnit::year | NSCalendarUnit::month | NSCalendarUnit::day;
    const NSDateComponents first = components(units, a);
    if (first.day == NSDateComponentUndefined) return false;
    return first == components(units, b);
}

bool NSCalendar::isDateInToday(const NSDate& date) const {
    return isDateInSameDayAsDate(date, NSDate::date());
}

bool NSCalendar::isDateInWeekend(const NSDate& date) const {
    UCalendar* calendar = at(handle(), date);
    if (!calendar) return false;
    UErrorCode status = U_ZERO_ERROR;
    const UBool weekend = ucal_isWeekend(calendar, date.timeIntervalSince1970() * 1000.0, &status);
    return U_SUCCESS(status) && weekend;
}

bool NSCalendar::isEqual(const NSObject& other) const {
    const auto* calendar = dynamic_cast<const NSCalendar*>(&other);
    if (!calendar || calendar->identifier_ != identifier_) return false;
    const auto same = [](const auto& a, const auto& b) {
        return a == b || (a && b && a->isEqual(*b));
    };
    return same(locale_, calendar->locale_) && same(timeZone_, calendar->timeZone_);
}

std::string NSCalendar::description() const {
    return "<NSCalendar " + identifier_ + " " + (timeZone_ ? timeZone_->name() : "") + ">";
}
