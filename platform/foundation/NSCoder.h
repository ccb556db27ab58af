#pragma once

#include "platform/foundation/NSObject.h"
#include "platform/foundation/PelmoraExport.h"

#include <map>
#include <string>

/// The archive an object is decoded from: the attributes an interface file stored for it, by
/// key. Views read their own keys in their coder initialiser; attributes meant for key paths
/// arrive afterwards through the setters.
class PELMORA_EXPORT NSCoder : public NSObject {
    NS_OBJECT(NSCoder, NSObject)
public:
    static std::shared_ptr<NSCoder> coderWithValues(std::map<std::string, KeyValue> values);

    bool containsValueForKey(const std::string& key) const { return values_.count(key) != 0; }
    KeyValue decodeObjectForKey(const std::string& key) const;
    template <class T> std::optional<T> decode(const std::string& key) const {
        return decodeObjectForKey(key).as<T>();
    }
    void encodeObject(const std::string& key, KeyValue value) { values_[key] = std::move(value); }

private:
    std::map<std::string, KeyValue> values_;
};
