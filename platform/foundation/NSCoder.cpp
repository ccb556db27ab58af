#include "platform/foundation/NSCoder.h"

NS_DEFINE_CLASS(NSCoder, nullptr)

std::shared_ptr<NSCoder> NSCoder::coderWithValues(std::map<std::string, KeyValue> values) {
    auto coder = NSObject::make<NSCoder>();
    coder->values_ = std::move(values);
    return coder;
}

KeyValue NSCoder::decodeObjectForKey(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? KeyValue() : it->second;
}
