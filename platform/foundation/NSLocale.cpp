#include "platform/foundation/NSLocale.h"

#include "platform/foundation/ICUBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <unicode/uloc.h>
#include <vector>

NS_DEFINE_CLASS(NSLocale, nullptr)

namespace {

// Runs an ICU identifier function that fills a char buffer.
template <class F> std::string fillIdentifier(F&& fill) {
    return pelmora::detail::fillICUBuffer<char>(std::forward<F>(fill), ULOC_FULLNAME_CAPACITY + 1)
        .value_or(std::string());
}

// "de_DE.UTF-8@euro" -> "de_DE"; "C" and "POSIX" are the platform's POSIX locale.
std::string identifierFromEnvironment() {
    for (const char* name : {"LC_ALL", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        std::string id(value);
        id = id.substr(0, id.find_first_of(".@"));
        if (id.empty() || id == "C" || id == "POSIX") return "en_US_POSIX";
        return id;
    }
    return "en_US_POSIX";
}

std::optional<std::string>& currentOverride() {
    static std::optional<std::string> identifier;
    return identifier;
}

} // namespace

std::string NSLocale::canonicalLocaleIdentifierFromString(std::string_view identifier) {
    // ICU reads C strings: anything after an embedded NUL is not part of the name.
    std::string input(identifier.substr(0, identifier.find('\0')));
    if (input.empty()) return {};
    if (input.find('-') != std::string::npos) {
        std::string fromTag = fillIdentifier([&](char* out, int32_t capacity, UErrorCode* status) {
            int32_t parsed = 0;
            return uloc_forLanguageTag(input.c_str(), out, capacity, &parsed, status);
        });
        if (!fromTag.empty()) input = fromTag;
    }
    std::string canonical = fillIdentifier([&](char* out, int32_t capacity, UErrorCode* status) {
        return uloc_canonicalize(input.c_str(), out, capacity, status);
    });
    return canonical.empty() ? input : canonical;
}

NSLocaleRef NSLocale::localeWithLocaleIdentifier(std::string_view identifier) {
    auto locale = NSObject::alloc<NSLocale>();
    locale->identifier_ = canonicalLocaleIdentifierFromString(identifier);
    return locale;
}

NSLocaleRef NSLocale::currentLocale() {
    const auto& chosen = currentOverride();
    return localeWithLocaleIdentifier(chosen ? *chosen : identifierFromEnvironment());
}

void NSLocale::setCurrentLocaleIdentifier(std::string_view identifier) {
    if (identifier.empty()) {
        currentOverride().reset();
    } else {
        currentOverride() = std::string(identifier);
    }
}

bool NSLocale::isEqual(const NSObject& other) const {
    const auto* locale = dynamic_cast<const NSLocale*>(&other);
    return locale && locale->identifier_ == identifier_;
}

std::string NSLocale::description() const {
    return "<NSLocale " + identifier_ + ">";
}
