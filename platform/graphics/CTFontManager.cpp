#include "platform/graphics/CTFontManager.h"

#include "platform/graphics/FontRegistry.h"

namespace {

CFErrorRef makeError(long code, std::string description) {
    return std::make_shared<const CFError>(
        CFError{kCTFontManagerErrorDomain, code, std::move(description)});
}

} // namespace

bool CTFontManagerRegisterGraphicsFont(const CGFontRef& font, CFErrorRef* error) {
    using pelmora::detail::FontRegistrationResult;
    if (error) *error = nullptr;
    if (!font) {
        if (error) *error = makeError(kCTFontManagerErrorInvalidFontData, "no font was given");
        return false;
    }
    std::string message;
    switch (pelmora::detail::FontRegistry::shared().registerFont(*font, &message)) {
    case FontRegistrationResult::registered:
        return true;
    case FontRegistrationResult::alreadyRegistered:
        if (error) *error = makeError(kCTFontManagerErrorAlreadyRegistered, message);
        return false;
    case FontRegistrationResult::invalidFont:
        if (error) *error = makeError(kCTFontManagerErrorInvalidFontData, message);
        return false;
    case FontRegistrationResult::notStored:
        if (error) *error = makeError(kCTFontManagerErrorExceededResourceLimit, message);
        return false;
    }
    return false;
}

std::vector<std::string> CTFontManagerCopyAvailablePostScriptNames() {
    std::vector<std::string> names;
    for (const auto& face : pelmora::detail::FontRegistry::shared().faces())
        names.push_back(face->info.postScriptName);
    return names;
}
