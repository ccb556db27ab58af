#include "platform/foundation/NSDateFormatter.h"

#include "platform/foundation/ICUBuffer.h"

#include <algorithm>
#include <cmath>
#include <unicode/udat.h>
#include <utility>

NS_DEFINE_CLASS(NSDateFormatter, nullptr)

namespace pelmora::detail {

struct DateFormatHandle {
    UDateFormat* format = nullptr;
    ~DateFormatHandle() {
        if (format) udat_close(format);
    }
};

namespace {

UDateFormatStyle icuStyle(NSDateFormatterStyle style) {
    switch (style) {
    case NSDateFormatterStyle::noStyle:
        return UDAT_NONE;
    case NSDateFormatterStyle::shortStyle:
        return UDAT_SHORT;
    case NSDateFormatterStyle::mediumStyle:
        return UDAT_MEDIUM;
    case NSDateFormatterStyle::longStyle:
        return UDAT_LONG;
    case NSDateFormatterStyle::fullStyle:
        return UDAT_FULL;
    }
    return UDAT_NONE;
}

} // namespace
} // namespace pelmora::detail

using pelmora::detail::DateFormatHandle;

void NSDateFormatter::init() {
    super::init();
    locale_ = NSLocale::currentLocale();
    timeZone_ = NSTimeZone::defaultTimeZone();
}

void NSDateFormatter::setLocale(NSLocaleRef locale) {
    locale_ = locale ? std::move(locale) : NSLocale::currentLocale();
    format_.reset();
}

void NSDateFormatter::setTimeZone(NSTimeZoneRef timeZone) {
    timeZone_ = timeZone ? std::move(timeZone) : NSTimeZone::defaultTimeZone();
    format_.reset();
}

void NSDateFormatter::setDateStyle(NSDateFormatterStyle style) {
    dateStyle_ = style;
    usesPattern_ = false;
    format_.reset();
}

void NSDateFormatter::setTimeStyle(NSDateFormatterStyle style) {
    timeStyle_ = style;
    usesPattern_ = false;
    format_.reset();
}

void NSDateFormatter::setDateFormat(std::string_view pattern) {
    pattern_ = std::string(pattern);
    usesPattern_ = true;
    format_.reset();
}

DateFormatHandle* NSDateFormatter::format() const {
    if (format_) return format_->format ? format_.get() : nullptr;
    format_ = std::make_shared<DateFormatHandle>();
    const bool styled = !usesPattern_;
    if (styled ? dateStyle_ == NSDateFormatterStyle::noStyle &&
                     timeStyle_ == NSDateFormatterStyle::noStyle
               : pattern_.empty())
        return nullptr;
    const std::string locale = locale_ ? locale_->localeIdentifier() : std::string();
    const std::u16string zone = NSStringToUTF16(timeZone_ ? timeZone_->name() : "GMT");
    const std::u16string pattern = NSStringToUTF16(pattern_);
    UErrorCode status = U_ZERO_ERROR;
    UDateFormat* opened =
        styled ? udat_open(pelmora::detail::icuStyle(timeStyle_),
                           pelmora::detail::icuStyle(dateStyle_), locale.c_str(), zone.data(),
                           static_cast<int32_t>(zone.size()), nullptr, 0, &status)
               : udat_open(UDAT_PATTERN, UDAT_PATTERN, locale.c_str(), zone.data(),
                           static_cast<int32_t>(zone.size()), pattern.data(),
                           static_cast<int32_t>(pattern.size()), &status);
    if (U_FAILURE(status)) {
        if (opened) udat_close(opened);
        return nullptr;
    }
    udat_setLenient(opened, false);
    format_->format = opened;
    return format_.get();
}

std::string NSDateFormatter::dateFormat() const {
    if (usesPattern_) return pattern_;
    auto* handle = format();
    if (!handle) return {};
    const auto pattern =
        pelmora::detail::fillUTF16([&](UChar* out, int32_t capacity, UErrorCode* status) {
            return udat_toPattern(handle->format, false, out, capacity, status);
        });
    return pattern ? NSStringFromUTF16(*pattern) : std::string();
}

std::string NSDateFormatter::stringFromDate(const NSDate& date) const {
    const double millis = date.timeIntervalSince1970() * 1000.0;
    auto* handle = std::isfinite(millis) ? format() : nullptr;
    if (!handle) return {};
    const auto text =
        pelmora::detail::fillUTF16([&](UChar* out, int32_t capacity, UErrorCode* status) {
            return udat_format(handle->format, millis, out, capacity, nullptr, status);
        });
    return text ? NSStringFromUTF16(*text) : std::string();
}

std::optional<NSDate> NSDateFormatter::dateFromString(std::string_view text) const {
    auto* handle = format();
    const std::u16string input = NSStringToUTF16(text);
    if (!handle || input.empty() || input.size() > INT32_MAX) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    int32_t position = 0;
    const UDate millis = udat_parse(handle->format, input.data(),
                                    static_cast<int32_t>(input.size()), &position, &status);
    if (U_FAILURE(status) || position != static_cast<int32_t>(input.size()) ||
        !std::isfinite(millis))
        return std::nullopt;
    return NSDate::dateWithTimeIntervalSince1970(millis / 1000.0);
}
