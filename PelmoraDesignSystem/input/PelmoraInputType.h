#pragma once

#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/text/UIKeyboardType.h"

#include <optional>
#include <string_view>

/// The kind of input a text field expects. It only chooses the on-screen keyboard (and, for
/// `currency`, the regrouping of the amount after each edit); no kind filters characters.
enum class PelmoraInputType { text, number, phone, email, currency };

/// The raw string of a case: "text", "number", "phone", "email", "currency".
PELMORA_EXPORT std::string_view rawValue(PelmoraInputType type);

/// The case whose raw string is exactly `raw` (case-sensitive); nothing for any other string.
PELMORA_EXPORT std::optional<PelmoraInputType> PelmoraInputTypeFromRawValue(std::string_view raw);

/// The keyboard the case asks for.
PELMORA_EXPORT UIKeyboardType keyboardType(PelmoraInputType type);

/// The case an `inputType` attribute string selects: "number", "phone", "email" and "currency"
/// select their case, every other string (letter case differing, empty, unknown) selects `text`.
PELMORA_EXPORT PelmoraInputType PelmoraInputTypeFromAttribute(std::string_view attribute);
