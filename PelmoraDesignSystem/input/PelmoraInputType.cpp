#include "PelmoraDesignSystem/input/PelmoraInputType.h"

#include <array>

namespace {

constexpr std::array<std::string_view, 5> kRawValues = {"text", "number", "phone", "email",
                                                        "currency"};

// Indexed by the case's position, as the cases are declared.
constexpr std::array<UIKeyboardType, 5> kKeyboards = {
    UIKeyboardType::defaultType, UIKeyboardType::numberPad, UIKeyboardType::phonePad,
    UIKeyboardType::emailAddress, UIKeyboardType::numberPad};

std::size_t indexOf(PelmoraInputType type) {
    const auto index = static_cast<std::size_t>(type);
    // A value cast in from outside the five cases reads as `text`.
    return index < kRawValues.size() ? index : 0;
}

} // namespace

std::string_view rawValue(PelmoraInputType type) {
    return kRawValues[indexOf(type)];
}

std::optional<PelmoraInputType> PelmoraInputTypeFromRawValue(std::string_view raw) {
    for (std::size_t i = 0; i < kRawValues.size(); ++i) {
        if (kRawValues[i] == raw) return static_cast<PelmoraInputType>(i);
    }
    return std::nullopt;
}

UIKeyboardType keyboardType(PelmoraInputType type) {
    return kKeyboards[indexOf(type)];
}

PelmoraInputType PelmoraInputTypeFromAttribute(std::string_view attribute) {
    return PelmoraInputTypeFromRawValue(attribute).value_or(PelmoraInputType::text);
}
