#pragma once

#include "platform/foundation/PelmoraExport.h"
#include "platform/graphics/CGFont.h"

#include <memory>
#include <string>
#include <vector>

/// An error report: a domain, a code within it and a sentence for people.
struct PELMORA_EXPORT CFError {
    std::string domain;
    long code = 0;
    std::string description;
};
using CFErrorRef = std::shared_ptr<const CFError>;

inline constexpr const char* kCTFontManagerErrorDomain = "CTFontManagerErrorDomain";

/// The font manager's error codes, as the platform numbers them.
enum CTFontManagerError : long {
    kCTFontManagerErrorFileNotFound = 101,
    kCTFontManagerErrorInsufficientPermissions = 102,
    kCTFontManagerErrorUnrecognizedFormat = 103,
    kCTFontManagerErrorInvalidFontData = 104,
    kCTFontManagerErrorAlreadyRegistered = 105,
    kCTFontManagerErrorExceededResourceLimit = 106,
};

/// Makes the font available to the running process by its PostScript name, until the process
/// ends. False (with `*error` set, when given) when the font is null or a face of that name is
/// already known, the pinned system family included; a refusal changes nothing.
PELMORA_EXPORT bool CTFontManagerRegisterGraphicsFont(const CGFontRef& font, CFErrorRef* error);

/// The PostScript names of every face the process can use: the system family's, then the
/// registered ones in order of registration.
PELMORA_EXPORT std::vector<std::string> CTFontManagerCopyAvailablePostScriptNames();
