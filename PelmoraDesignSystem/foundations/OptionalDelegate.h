#pragma once

#include "platform/foundation/KeyValue.h"
#include "platform/foundation/NSObject.h"

#include <cstddef>
#include <memory>
#include <string_view>
#include <type_traits>

/// A component's delegate whose every requirement is optional, held weakly: a C++ object that
/// overrides `Protocol`'s methods, an `NSObject` that registers the requirements' selectors with
/// its class, or both. Telling it asks `respondsToSelector:` first and, when the object answers,
/// calls the registered method through the message dispatch (with the component as argument);
/// otherwise it calls the C++ override.
template <class Protocol> class OptionalDelegate {
public:
    template <class T> void set(const std::shared_ptr<T>& delegate) {
        reset();
        if constexpr (std::is_base_of_v<Protocol, T>)
            protocol_ = std::shared_ptr<Protocol>(delegate, delegate.get());
        if constexpr (std::is_base_of_v<NSObject, T>)
            object_ = std::shared_ptr<NSObject>(delegate, delegate.get());
    }
    void reset() {
        protocol_.reset();
        object_.reset();
    }
    std::shared_ptr<Protocol> protocol() const { return protocol_.lock(); }
    std::shared_ptr<NSObject> object() const { return object_.lock(); }

    /// Tells the delegate, if it is alive, with `sender` held for the call: the delegate may
    /// take the component off the screen and drop the host's last reference to it.
    template <class Sender>
    void tell(std::string_view selector, void (Protocol::*call)(Sender&),
              const std::shared_ptr<Sender>& sender) const {
        auto delegate = protocol_.lock();
        auto object = object_.lock();
        if (!object && delegate) {
            if (auto* cast = dynamic_cast<NSObject*>(delegate.get()))
                object = std::shared_ptr<NSObject>(delegate, cast);
        }
        if ((!delegate && !object) || !sender) return;
        if (object && object->respondsToSelector(selector)) {
            object->performSelector(selector, {KeyValue(sender)});
        } else if (delegate) {
            ((*delegate).*call)(*sender);
        }
    }

private:
    std::weak_ptr<Protocol> protocol_;
    std::weak_ptr<NSObject> object_;
};
