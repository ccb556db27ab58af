#pragma once

#include "platform/foundation/NSObject.h"
#include "platform/foundation/PelmoraExport.h"

#include <memory>
#include <string>
#include <string_view>

class NSLocale;
using NSLocaleRef = std::shared_ptr<NSLocale>;

/// A locale, named by an ICU locale identifier ("id_ID", "en_US", "hi_IN@numbers=deva").
///
/// Identifiers are canonicalised by ICU when a locale is made; BCP 47 tags ("hi-IN-u-nu-deva")
/// are accepted and turned into the underscore form ("hi_IN@numbers=deva"). Any string makes a
/// locale; what one that names nothing known formats like is ICU's choice (its fallback).
class PELMORA_EXPORT NSLocale : public NSObject {
    NS_OBJECT(NSLocale, NSObject)
public:
    static NSLocaleRef localeWithLocaleIdentifier(std::string_view identifier);

    /// The user's current locale. It starts from the environment (LC_ALL, else LANG, with any
    /// ".codeset" and "@modifier" dropped; "C", "POSIX" or nothing give "en_US_POSIX") and can
    /// be replaced for the whole process with setCurrentLocaleIdentifier.
    static NSLocaleRef currentLocale();
    /// Replaces the current locale; an empty identifier goes back to the environment's.
    static void setCurrentLocaleIdentifier(std::string_view identifier);

    /// The canonical form of an identifier, as localeWithLocaleIdentifier stores it.
    static std::string canonicalLocaleIdentifierFromString(std::string_view identifier);

    const std::string& localeIdentifier() const { return identifier_; }

    bool isEqual(const NSObject& other) const override;
    std::string description() const override;

private:
    std::string identifier_;
};
