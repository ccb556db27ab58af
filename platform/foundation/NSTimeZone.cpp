#include "platform/foundation/NSTimeZone.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unicode/ucal.h>
#include <unicode/udat.h>

NS_DEFINE_CLASS(NSTimeZone, nullptr)

namespace {

// ICU's canonical form of a zone name, or nothing when it is neither a zone of its data nor a
// custom "GMT+h[:mm]" offset.
std::optional<std::u16string> canonicalZone(std::string_view name) {
    const std::u16string id = NSStringToUTF16(name);
    if (id.empty()) return std::nullopt;
    std::u16string canonical(64, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    UBool isSystem = false;
    const int32_t length =
        ucal_getCanonicalTimeZoneID(id.data(), static_cast<int32_t>(id.size()), canonical.data(),
                                    static_cast<int32_t>(canonical.size()), &isSystem, &status);
    if (U_FAILURE(status) || length <= 0 || length > static_cast<int32_t>(canonical.size()))
        return std::nullopt;
    canonical.resize(static_cast<std::size_t>(length));
    return canonical;
}

// A Gregorian calendar in the zone, set to the instant; null when either cannot be had.
struct Calendar {
    UCalendar* calendar = nullptr;
    Calendar(const std::string& zone, const NSDate& date) {
        const double millis = date.timeIntervalSince1970() * 1000.0;
        if (!std::isfinite(millis)) return;
        const std::u16string id = NSStringToUTF16(zone);
        UErrorCode status = U_ZERO_ERROR;
        calendar = ucal_open(id.data(), static_cast<int32_t>(id.size()), "en_US_POSIX",
                             UCAL_GREGORIAN, &status);
        if (U_SUCCESS(status)) ucal_setMillis(calendar, millis, &status);
        if (U_FAILURE(status) && calendar) {
            ucal_close(calendar);
            calendar = nullptr;
        }
    }
    ~Calendar() {
        if (calendar) ucal_close(calendar);
    }
    Calendar(const Calendar&) = delete;
    Calendar& operator=(const Calendar&) = delete;
    int32_t get(UCalendarDateFields field) const {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t value = calendar ? ucal_get(calendar, field, &status) : 0;
        return U_SUCCESS(status) ? value : 0;
    }
};

std::string systemZoneName() {
    const auto known = [](std::string name) -> std::string {
        while (!name.empty() && (name.back() == '\n' || name.back() == ' '))
            name.pop_back();
        return !name.empty() && canonicalZone(name) ? name : std::string();
    };
    if (const char* tz = std::getenv("TZ"); tz && *tz) {
        const std::string name = known(tz[0] == ':' ? tz + 1 : tz);
        if (!name.empty()) return name;
    }
    std::error_code error;
    const auto target = std::filesystem::read_symlink("/etc/localtime", error).string();
    if (!error) {
        if (auto at = target.find("zoneinfo/"); at != std::string::npos) {
            const std::string name = known(target.substr(at + 9));
            if (!name.empty()) return name;
        }
    }
    std::ifstream file("/etc/timezone");
    std::string line;
    if (std::getline(file, line)) {
        const std::string name = known(line);
        if (!name.empty()) return name;
    }
    return "GMT";
}

NSTimeZoneRef& defaultOverride() {
    static NSTimeZoneRef zone;
    return zone;
}

} // namespace

NSTimeZoneRef NSTimeZone::timeZoneWithName(std::string_view name) {
    // ICU reads C strings: anything after an embedded NUL is not part of the name.
    name = name.substr(0, name.find('\0'));
    if (!canonicalZone(name)) return nullptr;
    auto zone = NSObject::alloc<NSTimeZone>();
    zone->name_ = std::string(name);
    return zone;
}

NSTimeZoneRef NSTimeZone::timeZoneForSecondsFromGMT(NSInteger seconds) {
    if (seconds < -18 * 3600 || seconds > 18 * 3600) return nullptr;
    const NSInteger magnitude = seconds < 0 ? -seconds : seconds;
    char name[32];
    std::snprintf(name, sizeof name, "GMT%c%02d:%02d", seconds < 0 ? '-' : '+',
                  static_cast<int>(magnitude / 3600), static_cast<int>(magnitude / 60 % 60));
    return timeZoneWithName(name);
}

NSTimeZoneRef NSTimeZone::systemTimeZone() {
    static const std::string name = systemZoneName();
    auto zone = timeZoneWithName(name);
    return zone ? zone : timeZoneWithName("GMT");
}

NSTimeZoneRef NSTimeZone::defaultTimeZone() {
    if (const auto& chosen = defaultOverride()) return chosen;
    return systemTimeZone();
}

void NSTimeZone::setDefaultTimeZone(NSTimeZoneRef zone) {
    defaultOverride() = std::move(zone);
}

NSInteger NSTimeZone::secondsFromGMTForDate(const NSDate& date) const {
    const Calendar calendar(name_, date);
    return (calendar.get(UCAL_ZONE_OFFSET) + calendar.get(UCAL_DST_OFFSET)) / 1000;
}

bool NSTimeZone::isDaylightSavingTimeForDate(const NSDate& date) const {
    return Calendar(name_, date).get(UCAL_DST_OFFSET) != 0;
}

std::optional<NSDate>
NSTimeZone::nextDaylightSavingTimeTransitionAfterDate(const NSDate& date) const {
    const Calendar calendar(name_, date);
    if (!calendar.calendar) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    UDate transition = 0;
    if (!ucal_getTimeZoneTransitionDate(calendar.calendar, UCAL_TZ_TRANSITION_NEXT, &transition,
                                        &status) ||
        U_FAILURE(status))
        return std::nullopt;
    return NSDate::dateWithTimeIntervalSince1970(transition / 1000.0);
}

std::string NSTimeZone::abbreviationForDate(const NSDate& date) const {
    const double millis = date.timeIntervalSince1970() * 1000.0;
    if (!std::isfinite(millis)) return {};
    const std::u16string id = NSStringToUTF16(name_);
    const std::u16string pattern = u"z";
    UErrorCode status = U_ZERO_ERROR;
    UDateFormat* format =
        udat_open(UDAT_PATTERN, UDAT_PATTERN, "en_US", id.data(), static_cast<int32_t>(id.size()),
                  pattern.data(), static_cast<int32_t>(pattern.size()), &status);
    std::u16string text(32, u'\0');
    int32_t length = 0;
    if (U_SUCCESS(status))
        length = udat_format(format, millis, text.data(), static_cast<int32_t>(text.size()),
                             nullptr, &status);
    if (format) udat_close(format);
    if (U_FAILURE(status) || length <= 0 || length > static_cast<int32_t>(text.size())) return {};
    text.resize(static_cast<std::size_t>(length));
    return NSStringFromUTF16(text);
}

bool NSTimeZone::isEqual(const NSObject& other) const {
    const auto* zone = dynamic_cast<const NSTimeZone*>(&other);
    return zone && zone->name_ == name_;
}

std::string NSTimeZone::description() const {
    return "<NSTimeZone " + name_ + ">";
}
