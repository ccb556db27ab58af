#pragma once

#include "platform/foundation/KeyValue.h"
#include "platform/foundation/PelmoraExport.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

class NSObject;

namespace pelmora::detail {
PELMORA_EXPORT void setLiveObjectTracking(bool on); // platform/foundation/LiveObjects.h
} // namespace pelmora::detail

/// Run-time description of a class: its name, its superclass, a factory, and the selectors
/// and key paths reachable by name. Lookups walk up to the superclass, so subclasses inherit
/// every table of their ancestors.
class PELMORA_EXPORT NSClass {
public:
    using Factory = std::shared_ptr<NSObject> (*)();
    using Method = std::function<KeyValue(NSObject&, const std::vector<KeyValue>&)>;
    using Setter = std::function<bool(NSObject&, const KeyValue&)>;
    using Getter = std::function<KeyValue(const NSObject&)>;

    NSClass(std::string name, const NSClass* superclass, Factory factory, const void* address);
    NSClass(const NSClass&) = delete;
    NSClass& operator=(const NSClass&) = delete;

    const std::string& name() const { return name_; }
    const NSClass* superclass() const { return superclass_; }
    bool isSubclassOfClass(const NSClass& other) const;

    /// Constructs an instance with its field defaults (the first of the two creation phases);
    /// the caller runs the initialiser. Null for abstract classes.
    std::shared_ptr<NSObject> alloc() const { return factory_ ? factory_() : nullptr; }

    /// Path of the shared object or executable whose code defines the class.
    const std::string& imagePath() const { return imagePath_; }

    const Method* methodForSelector(std::string_view selector) const;
    const Setter* setterForKey(std::string_view key) const;
    const Getter* getterForKey(std::string_view key) const;

    /// Registers a member function under a selector. Arguments arrive as KeyValues and are
    /// converted to the parameter types; surplus arguments are ignored (an action method
    /// without a sender parameter is fine), missing ones arrive empty.
    template <class C, class R, class... A>
    NSClass& method(std::string selector, R (C::*fn)(A...)) {
        methods_[std::move(selector)] = [fn](NSObject& self, const std::vector<KeyValue>& args) {
            return invoke<C, R, A...>(static_cast<C&>(self), fn, args,
                                      std::index_sequence_for<A...>{});
        };
        return *this;
    }
    template <class C, class R, class... A>
    NSClass& method(std::string selector, R (C::*fn)(A...) const) {
        methods_[std::move(selector)] = [fn](NSObject& self, const std::vector<KeyValue>& args) {
            return invoke<const C, R, A...>(static_cast<const C&>(self), fn, args,
                                            std::index_sequence_for<A...>{});
        };
        return *this;
    }

    /// Registers a key path with its setter (and getter). The setter selector "setKey:" and
    /// the getter selector "key" answer respondsToSelector.
    template <class C, class V, class G>
    NSClass& property(std::string key, void (C::*setter)(V), G (C::*getter)() const) {
        using Value = std::decay_t<V>;
        setters_[key] = [setter](NSObject& self, const KeyValue& value) {
            auto converted = value.as<Value>();
            if (!converted) return false;
            (static_cast<C&>(self).*setter)(std::move(*converted));
            return true;
        };
        if (getter) {
            getters_[key] = [getter](const NSObject& self) {
                return KeyValue((static_cast<const C&>(self).*getter)());
            };
        }
        return *this;
    }
    template <class C, class V> NSClass& property(std::string key, void (C::*setter)(V)) {
        return property<C, V, int>(std::move(key), setter, nullptr);
    }

    template <class T> static std::shared_ptr<NSObject> factoryFor();

private:
    template <class C, class R, class... A, class F, std::size_t... I>
    static KeyValue invoke(C& self, F fn, const std::vector<KeyValue>& args,
                           std::index_sequence<I...>) {
        std::tuple<std::optional<std::decay_t<A>>...> converted{
            (I < args.size() ? args[I].template as<std::decay_t<A>>()
                             : KeyValue().template as<std::decay_t<A>>())...};
        if (!(std::get<I>(converted).has_value() && ...)) return {};
        if constexpr (std::is_void_v<R>) {
            (self.*fn)(std::move(*std::get<I>(converted))...);
            return {};
        } else {
            return KeyValue((self.*fn)(std::move(*std::get<I>(converted))...));
        }
    }

    std::string name_;
    const NSClass* superclass_;
    Factory factory_;
    std::string imagePath_;
    std::map<std::string, Method, std::less<>> methods_;
    std::map<std::string, Setter, std::less<>> setters_;
    std::map<std::string, Getter, std::less<>> getters_;
};

/// The class registered under a name, or null.
PELMORA_EXPORT const NSClass* NSClassFromString(std::string_view name);

/// Base of every platform and design-system object.
///
/// Objects are reference counted (`std::shared_ptr`), and created in two phases as on the
/// platform: `alloc<T>()` constructs the object with its field defaults, then an initialiser
/// (`init`, `initWithFrame`, ...) runs on the live object, where virtual dispatch and
/// `weakSelf()` already work. Each class offers `create(...)` functions that do both.
class PELMORA_EXPORT NSObject : public std::enable_shared_from_this<NSObject> {
public:
    using super = NSObject; // NSObject is its own root
    static const NSClass& staticClass();
    virtual const NSClass& nsClass() const { return staticClass(); }

    virtual ~NSObject() {
        liveObjects_.fetch_sub(1, std::memory_order_relaxed);
        if (tracking_.load(std::memory_order_relaxed)) untrack();
    }
    NSObject(const NSObject&) = delete;
    NSObject& operator=(const NSObject&) = delete;

    /// First creation phase: construct with field defaults, nothing else. Works for classes
    /// whose constructors are protected.
    template <class T> static std::shared_ptr<T> alloc();
    /// Both phases with the plain initialiser.
    template <class T> static std::shared_ptr<T> make() {
        auto object = alloc<T>();
        object->init();
        return object;
    }

    /// The plain initialiser. Subclasses that override it call `super::init()` first.
    virtual void init() {}

    const std::string& className() const { return nsClass().name(); }
    bool isKindOfClass(const NSClass& cls) const { return nsClass().isSubclassOfClass(cls); }
    bool isMemberOfClass(const NSClass& cls) const { return &nsClass() == &cls; }

    /// True when the selector names a registered method or a key path's setter ("setKey:") or
    /// getter ("key").
    bool respondsToSelector(std::string_view selector) const;
    /// Calls the method registered under the selector (or a key path's setter or getter).
    /// Unknown selectors and arguments of the wrong type do nothing and give an empty value.
    KeyValue performSelector(std::string_view selector, const std::vector<KeyValue>& args = {});

    /// Sets a key path by name. False when the key is unknown or the value has the wrong type;
    /// the object is then unchanged. An unknown key is reported on standard error, once per
    /// class and key (`Pelmora: <Class> has no key "<key>"`).
    bool setValueForKey(std::string_view key, const KeyValue& value);
    KeyValue valueForKey(std::string_view key) const;

    virtual std::string description() const;
    virtual bool isEqual(const NSObject& other) const { return this == &other; }

    /// A strong or weak reference to this object as a T (a class it is an instance of).
    template <class T = NSObject> std::shared_ptr<T> self() {
        return std::static_pointer_cast<T>(shared_from_this());
    }
    template <class T = NSObject> std::shared_ptr<const T> self() const {
        return std::static_pointer_cast<const T>(shared_from_this());
    }
    template <class T = NSObject> std::weak_ptr<T> weakSelf() { return self<T>(); }

    /// How many objects of any class are alive in the process right now: counted from the
    /// start of construction to the end of destruction. For tests and diagnostics (a screen
    /// built and torn down leaves the count where it was).
    static std::ptrdiff_t liveObjectCount() { return liveObjects_.load(std::memory_order_relaxed); }

protected:
    // Inline and lock-free so that counting costs one relaxed increment per object; the
    // per-class registry is only walked while a diagnostic asks for it.
    NSObject() noexcept {
        liveObjects_.fetch_add(1, std::memory_order_relaxed);
        if (tracking_.load(std::memory_order_relaxed)) track();
    }

private:
    friend void pelmora::detail::setLiveObjectTracking(bool on);
    void track() noexcept;
    void untrack() noexcept;
    static std::atomic<std::ptrdiff_t> liveObjects_;
    static std::atomic<bool> tracking_;
};

/// Declares the run-time class of a subclass. Put it first in the class body:
///     class UIView : public UIResponder {
///         NS_OBJECT(UIView, UIResponder)
///     public: ...
#define NS_OBJECT(Self, Super)                                                                     \
public:                                                                                            \
    using super = Super;                                                                           \
    static const NSClass& staticClass();                                                           \
    const NSClass& nsClass() const override {                                                      \
        return staticClass();                                                                      \
    }                                                                                              \
                                                                                                   \
private:

/// Defines the run-time class in its source file; the block registers selectors and key paths:
///     NS_DEFINE_CLASS(UIView, [](NSClass& c) { c.property("alpha", &UIView::setAlpha); })
#define NS_DEFINE_CLASS(Self, ...)                                                                 \
    const NSClass& Self::staticClass() {                                                           \
        static NSClass& cls = NSClassRegistry::define(                                             \
            #Self, &Self::super::staticClass(), &NSClass::factoryFor<Self>,                        \
            reinterpret_cast<const void*>(&Self::staticClass), __VA_ARGS__);                       \
        return cls;                                                                                \
    }                                                                                              \
    [[maybe_unused]] static const NSClass& nsRegistered##Self = Self::staticClass();

/// The process-wide table of classes.
class PELMORA_EXPORT NSClassRegistry {
public:
    static NSClass& define(std::string name, const NSClass* superclass, NSClass::Factory factory,
                           const void* address,
                           const std::function<void(NSClass&)>& setup = nullptr);
};

namespace pelmora::detail {
template <class T> struct Allocated final : T { Allocated() = default; };
} // namespace pelmora::detail

template <class T> std::shared_ptr<T> NSObject::alloc() {
    return std::make_shared<pelmora::detail::Allocated<T>>();
}

template <class T> std::shared_ptr<NSObject> NSClass::factoryFor() {
    if constexpr (std::is_abstract_v<T>) {
        return nullptr;
    } else {
        return NSObject::alloc<T>();
    }
}

/// Stops the process with the platform's fatal-error report ("Fatal error: <message>").
[[noreturn]] PELMORA_EXPORT void fatalError(std::string_view message);
