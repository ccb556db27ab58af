#pragma once

#include "platform/foundation/PelmoraExport.h"

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

class NSObject;

/// A typed value travelling through the runtime by name: an interface-builder attribute, the
/// argument of a selector, the result of a getter. Numbers convert among themselves the way a
/// layout file's attributes do (an integer attribute may set a floating-point property, a
/// number may set a Boolean); objects convert to any class they are an instance of; every other
/// type must match exactly.
class PELMORA_EXPORT KeyValue {
public:
    KeyValue() = default;

    template <class T>
    requires(!std::is_same_v<std::decay_t<T>, KeyValue>)
        KeyValue(T value) { // NOLINT(google-explicit-constructor): values convert as literals do
        using V = std::decay_t<T>;
        if constexpr (std::is_same_v<V, bool>) {
            value_ = value;
        } else if constexpr (std::is_integral_v<V>) {
            value_ = static_cast<std::int64_t>(value);
        } else if constexpr (std::is_floating_point_v<V>) {
            value_ = static_cast<double>(value);
        } else if constexpr (std::is_same_v<V, const char*> || std::is_same_v<V, char*>) {
            value_ = std::string(value);
        } else if constexpr (IsObjectPtr<V>::value) {
            value_ = std::shared_ptr<NSObject>(
                std::const_pointer_cast<std::remove_const_t<typename V::element_type>>(value));
        } else {
            value_ = std::move(value);
        }
    }

    bool empty() const { return !value_.has_value(); }

    /// The value as a T, or nothing when it is not one (and cannot be converted to one).
    template <class T> std::optional<T> as() const {
        using V = std::decay_t<T>;
        if constexpr (std::is_same_v<V, KeyValue>) {
            return *this;
        } else if constexpr (std::is_arithmetic_v<V>) {
            if (auto p = std::any_cast<bool>(&value_)) return static_cast<V>(*p);
            if (auto p = std::any_cast<std::int64_t>(&value_)) return static_cast<V>(*p);
            if (auto p = std::any_cast<double>(&value_)) {
                if constexpr (std::is_same_v<V, bool>) return *p != 0.0;
                return static_cast<V>(*p);
            }
            return std::nullopt;
        } else if constexpr (IsObjectPtr<V>::value) {
            if (!value_.has_value()) return V{}; // nil converts to any object type
            auto p = std::any_cast<std::shared_ptr<NSObject>>(&value_);
            if (!p) return std::nullopt;
            if (!*p) return V{};
            auto cast = std::dynamic_pointer_cast<typename V::element_type>(*p);
            if (!cast) return std::nullopt;
            return cast;
        } else if constexpr (IsOptional<V>::value) {
            // An optional property takes its value type (a layout file's string sets an
            // optional text) and nil as none.
            if (!value_.has_value()) return V{};
            if (auto p = std::any_cast<V>(&value_)) return *p;
            if (auto inner = as<typename V::value_type>()) return V(std::move(*inner));
            return std::nullopt;
        } else {
            if (auto p = std::any_cast<V>(&value_)) return *p;
            return std::nullopt;
        }
    }

private:
    template <class T> struct IsOptional : std::false_type {};
    template <class T> struct IsOptional<std::optional<T>> : std::true_type {};
    template <class T> struct IsObjectPtr : std::false_type {};
    template <class T>
    struct IsObjectPtr<std::shared_ptr<T>> : std::is_base_of<NSObject, std::remove_const_t<T>> {};

    std::any value_;
};
