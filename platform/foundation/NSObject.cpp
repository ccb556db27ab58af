#include "platform/foundation/NSObject.h"

#include "platform/foundation/LiveObjects.h"
#include "platform/foundation/PelmoraDiagnostics.h"
#include "platform/foundation/PelmoraFatal.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <mutex>
#include <set>
#include <sstream>
#include <unordered_set>

namespace {

std::map<std::string, std::unique_ptr<NSClass>, std::less<>>& classTable() {
    static std::map<std::string, std::unique_ptr<NSClass>, std::less<>> table;
    return table;
}

std::string imagePathOf(const void* address) {
    Dl_info info{};
    if (address && dladdr(address, &info) && info.dli_fname) return info.dli_fname;
    return {};
}

// "setFooBar:" -> "fooBar"; anything else -> empty.
std::string keyOfSetter(std::string_view selector) {
    if (selector.size() < 5 || selector.substr(0, 3) != "set" || selector.back() != ':') return {};
    std::string key(selector.substr(3, selector.size() - 4));
    if (key.empty() || !std::isupper(static_cast<unsigned char>(key[0]))) return {};
    key[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(key[0])));
    return key;
}

// A key the class does not have, reported once per class and key: the same mistake tends to
// come back (an attribute of every cell of a list, an animated key path at every frame).
void reportUnknownKey(const NSClass& cls, std::string_view key) {
    // Never destroyed: objects in static storage may set keys while the process ends.
    static auto* mutex = new std::mutex;
    static auto* reported = new std::set<std::pair<const NSClass*, std::string>>;
    {
        std::lock_guard<std::mutex> lock(*mutex);
        if (!reported->emplace(&cls, std::string(key)).second) return;
    }
    pelmora::detail::report(cls.name() + " has no key \"" + std::string(key) + '"');
}

} // namespace

NSClass::NSClass(std::string name, const NSClass* superclass, Factory factory, const void* address)
    : name_(std::move(name))
    , superclass_(superclass)
    , factory_(factory)
    , imagePath_(imagePathOf(address)) {}

bool NSClass::isSubclassOfClass(const NSClass& other) const {
    for (const NSClass* c = this; c; c = c->superclass_)
        if (c == &other) return true;
    return false;
}

const NSClass::Method* NSClass::methodForSelector(std::string_view selector) const {
    for (const NSClass* c = this; c; c = c->superclass_)
        if (auto it = c->methods_.find(selector); it != c->methods_.end()) return &it->second;
    return nullptr;
}

const NSClass::Setter* NSClass::setterForKey(std::string_view key) const {
    for (const NSClass* c = this; c; c = c->superclass_)
        if (auto it = c->setters_.find(key); it != c->setters_.end()) return &it->second;
    return nullptr;
}

const NSClass::Getter* NSClass::getterForKey(std::string_view key) const {
    for (const NSClass* c = this; c; c = c->superclass_)
        if (auto it = c->getters_.find(key); it != c->getters_.end()) return &it->second;
    return nullptr;
}

NSClass& NSClassRegistry::define(std::string name, const NSClass* superclass,
                                 NSClass::Factory factory, const void* address,
                                 const std::function<void(NSClass&)>& setup) {
    auto& table = classTable();
    // A second definition under the same name (two copies of a library loaded at once) keeps
    // the first: names must stay unambiguous for layout files.
    auto [it, inserted] = table.try_emplace(name, nullptr);
    auto cls = std::make_unique<NSClass>(name, superclass, factory, address);
    if (setup) setup(*cls);
    if (inserted) {
        it->second = std::move(cls);
        return *it->second;
    }
    // Keep the duplicate alive for its own code, but not findable by name.
    static std::vector<std::unique_ptr<NSClass>> shadowed;
    shadowed.push_back(std::move(cls));
    return *shadowed.back();
}

const NSClass* NSClassFromString(std::string_view name) {
    auto& table = classTable();
    auto it = table.find(name);
    return it == table.end() ? nullptr : it->second.get();
}

const NSClass& NSObject::staticClass() {
    static NSClass& cls = NSClassRegistry::define(
        "NSObject", nullptr, nullptr, reinterpret_cast<const void*>(&NSObject::staticClass));
    return cls;
}
[[maybe_unused]] static const NSClass& nsRegisteredNSObject = NSObject::staticClass();

bool NSObject::respondsToSelector(std::string_view selector) const {
    const NSClass& cls = nsClass();
    if (cls.methodForSelector(selector)) return true;
    if (auto key = keyOfSetter(selector); !key.empty() && cls.setterForKey(key)) return true;
    return cls.getterForKey(selector) != nullptr;
}

KeyValue NSObject::performSelector(std::string_view selector, const std::vector<KeyValue>& args) {
    const NSClass& cls = nsClass();
    if (auto method = cls.methodForSelector(selector)) return (*method)(*this, args);
    if (auto key = keyOfSetter(selector); !key.empty()) {
        if (auto setter = cls.setterForKey(key))
            (*setter)(*this, args.empty() ? KeyValue() : args.front());
        return {};
    }
    if (auto getter = cls.getterForKey(selector)) return (*getter)(*this);
    return {};
}

bool NSObject::setValueForKey(std::string_view key, const KeyValue& value) {
    auto setter = nsClass().setterForKey(key);
    if (!setter) {
        reportUnknownKey(nsClass(), key);
        return false;
    }
    return (*setter)(*this, value);
}

KeyValue NSObject::valueForKey(std::string_view key) const {
    auto getter = nsClass().getterForKey(key);
    return getter ? (*getter)(*this) : KeyValue();
}

std::string NSObject::description() const {
    std::ostringstream out;
    out << '<' << className() << ": " << static_cast<const void*>(this) << '>';
    return out.str();
}

std::atomic<std::ptrdiff_t> NSObject::liveObjects_{0};
std::atomic<bool> NSObject::tracking_{false};

namespace {
// The objects made while tracking is on, by address. Never destroyed: objects in static storage
// outlive any table that is.
struct LiveObjectTable {
    std::mutex mutex;
    std::unordered_set<const NSObject*> objects;
};
LiveObjectTable& liveObjectTable() {
    static auto* table = new LiveObjectTable;
    return *table;
}
} // namespace

void NSObject::track() noexcept {
    auto& table = liveObjectTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    try {
        table.objects.insert(this);
    } catch (...) {
        // Out of memory: the object goes unreported, the count stays right.
    }
}

void NSObject::untrack() noexcept {
    auto& table = liveObjectTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.objects.erase(this);
}

void pelmora::detail::setLiveObjectTracking(bool on) {
    NSObject::tracking_.store(on, std::memory_order_relaxed);
    if (!on) {
        auto& table = liveObjectTable();
        std::lock_guard<std::mutex> lock(table.mutex);
        table.objects.clear();
    }
}

std::map<std::string, std::size_t> pelmora::detail::liveObjectsByClass() {
    auto& table = liveObjectTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    std::map<std::string, std::size_t> counts;
    for (const NSObject* object : table.objects)
        ++counts[object->className()];
    return counts;
}

namespace {
std::atomic<pelmora::detail::FatalErrorHandler> fatalErrorHandler{nullptr};
} // namespace

pelmora::detail::FatalErrorHandler
pelmora::detail::setFatalErrorHandler(FatalErrorHandler handler) {
    return fatalErrorHandler.exchange(handler);
}

void fatalError(std::string_view message) {
    std::fprintf(stderr, "Fatal error: %.*s\n", static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
    if (auto handler = fatalErrorHandler.load()) handler(message);
    std::abort();
}
