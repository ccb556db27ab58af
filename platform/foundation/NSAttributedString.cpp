#include "platform/foundation/NSAttributedString.h"

#include <algorithm>
#include <sstream>
#include <utility>

NS_DEFINE_CLASS(NSAttributedString, [](NSClass& c) {
    c.method("string", &NSAttributedString::string).method("length", &NSAttributedString::length);
})
NS_DEFINE_CLASS(NSMutableAttributedString, nullptr)

namespace {

std::string wellFormed(std::string_view text) {
    return NSStringFromUTF16(NSStringToUTF16(text));
}

std::string describeValue(const KeyValue& value) {
    if (value.empty()) return "nil";
    if (auto number = value.as<double>()) {
        std::ostringstream out;
        out << *number;
        return out.str();
    }
    if (auto text = value.as<std::string>()) return '"' + *text + '"';
    if (auto object = value.as<std::shared_ptr<NSObject>>())
        return *object ? (*object)->description() : "nil";
    return "<value>";
}

} // namespace

bool NSAttributeValuesEqual(const KeyValue& a, const KeyValue& b) {
    if (a.empty() || b.empty()) return a.empty() && b.empty();
    if (auto x = a.as<double>()) {
        auto y = b.as<double>();
        return y && *x == *y;
    }
    if (auto x = a.as<std::string>()) {
        auto y = b.as<std::string>();
        return y && *x == *y;
    }
    auto x = a.as<std::shared_ptr<NSObject>>();
    auto y = b.as<std::shared_ptr<NSObject>>();
    if (!x || !y) return false;
    if (!*x || !*y) return !*x && !*y;
    return *x == *y || (*x)->isEqual(**y);
}

bool NSAttributesEqual(const NSAttributes& a, const NSAttributes& b) {
    if (a.size() != b.size()) return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
        if (i->first != j->first || !NSAttributeValuesEqual(i->second, j->second)) return false;
    }
    return true;
}

NSAttributedStringRef NSAttributedString::create(std::string text, NSAttributes attributes) {
    auto string = NSObject::alloc<NSAttributedString>();
    string->initWithString(std::move(text), std::move(attributes));
    return string;
}

void NSAttributedString::initWithString(std::string text, NSAttributes attributes) {
    text_ = wellFormed(text);
    length_ = NSStringLength(text_);
    runs_.clear();
    if (length_ > 0) runs_.push_back({length_, std::move(attributes)});
}

void NSAttributedString::initWithAttributedString(const NSAttributedString& other) {
    assign(other.text_, other.runs_);
}

void NSAttributedString::assign(std::string text, std::vector<Run> runs) {
    text_ = std::move(text);
    length_ = NSStringLength(text_);
    runs_ = std::move(runs);
    coalesce();
}

NSAttributes NSAttributedString::attributesAtIndex(NSUInteger index,
                                                   NSRange* effectiveRange) const {
    NSUInteger start = 0;
    for (const Run& run : runs_) {
        if (index < start + run.length) {
            if (effectiveRange) *effectiveRange = {start, run.length};
            return run.attributes;
        }
        start += run.length;
    }
    if (effectiveRange) *effectiveRange = {NSNotFound, 0};
    return {};
}

KeyValue NSAttributedString::attributeAtIndex(std::string_view name, NSUInteger index,
                                              NSRange* effectiveRange) const {
    auto valueIn = [&](const Run& run) {
        auto found = run.attributes.find(name);
        return found == run.attributes.end() ? KeyValue() : found->second;
    };
    NSUInteger start = 0;
    for (std::size_t i = 0; i < runs_.size(); ++i) {
        if (index >= start + runs_[i].length) {
            start += runs_[i].length;
            continue;
        }
        KeyValue value = valueIn(runs_[i]);
        if (effectiveRange) {
            NSUInteger from = start, to = start + runs_[i].length;
            for (std::size_t j = i; j > 0 && NSAttributeValuesEqual(valueIn(runs_[j - 1]), value);
                 --j)
                from -= runs_[j - 1].length;
            for (std::size_t j = i + 1;
                 j < runs_.size() && NSAttributeValuesEqual(valueIn(runs_[j]), value); ++j)
                to += runs_[j].length;
            *effectiveRange = {from, to - from};
        }
        return value;
    }
    if (effectiveRange) *effectiveRange = {NSNotFound, 0};
    return {};
}

void NSAttributedString::enumerateAttributesInRange(
    NSRange range,
    const std::function<void(const NSAttributes&, NSRange, bool& stop)>& body) const {
    range = clamped(range);
    if (range.length == 0 || !body) return;
    const NSUInteger end = range.location + range.length;
    NSUInteger start = 0;
    bool stop = false;
    for (const Run& run : runs_) {
        NSUInteger runEnd = start + run.length;
        NSUInteger from = std::max(start, range.location), to = std::min(runEnd, end);
        if (from < to) {
            body(run.attributes, {from, to - from}, stop);
            if (stop) return;
        }
        if (runEnd >= end) return;
        start = runEnd;
    }
}

NSAttributedStringRef NSAttributedString::attributedSubstringFromRange(NSRange range) const {
    auto text = NSStringSubstringWithRange(text_, range);
    if (!text) return nullptr;
    std::vector<Run> runs;
    enumerateAttributesInRange(range, [&](const NSAttributes& attributes, NSRange part, bool&) {
        runs.push_back({part.length, attributes});
    });
    auto result = NSObject::alloc<NSAttributedString>();
    result->assign(std::move(*text), std::move(runs));
    return result;
}

bool NSAttributedString::isEqualToAttributedString(const NSAttributedString& other) const {
    if (this == &other) return true;
    if (text_ != other.text_ || runs_.size() != other.runs_.size()) return false;
    for (std::size_t i = 0; i < runs_.size(); ++i) {
        if (runs_[i].length != other.runs_[i].length ||
            !NSAttributesEqual(runs_[i].attributes, other.runs_[i].attributes))
            return false;
    }
    return true;
}

bool NSAttributedString::isEqual(const NSObject& other) const {
    auto string = dynamic_cast<const NSAttributedString*>(&other);
    return string && isEqualToAttributedString(*string);
}

std::string NSAttributedString::description() const {
    std::string out;
    NSUInteger start = 0;
    for (const Run& run : runs_) {
        std::size_t from = NSStringUTF8OffsetForUTF16Offset(text_, start);
        std::size_t to = NSStringUTF8OffsetForUTF16Offset(text_, start + run.length);
        out += text_.substr(from, to - from);
        out += "{";
        for (const auto& [name, value] : run.attributes)
            out += name + " = " + describeValue(value) + "; ";
        out += "}";
        start += run.length;
    }
    return out;
}

NSAttributedStringRef NSAttributedString::copy() const {
    auto result = NSObject::alloc<NSAttributedString>();
    result->initWithAttributedString(*this);
    return result;
}

NSMutableAttributedStringRef NSAttributedString::mutableCopy() const {
    auto result = NSObject::alloc<NSMutableAttributedString>();
    result->initWithAttributedString(*this);
    return result;
}

std::size_t NSAttributedString::splitAt(NSUInteger index) {
    NSUInteger start = 0;
    for (std::size_t i = 0; i < runs_.size(); ++i) {
        if (index == start) return i;
        if (index < start + runs_[i].length) {
            Run tail{start + runs_[i].length - index, runs_[i].attributes};
            runs_[i].length = index - start;
            runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(tail));
            return i + 1;
        }
        start += runs_[i].length;
    }
    return runs_.size();
}

void NSAttributedString::coalesce() {
    std::vector<Run> merged;
    for (Run& run : runs_) {
        if (run.length == 0) continue;
        if (!merged.empty() && NSAttributesEqual(merged.back().attributes, run.attributes)) {
            merged.back().length += run.length;
        } else {
            merged.push_back(std::move(run));
        }
    }
    runs_ = std::move(merged);
}

NSRange NSAttributedString::clamped(NSRange range) const {
    NSUInteger from = std::min(range.location, length_);
    NSUInteger to = std::min(NSMaxRange(range), length_);
    return {from, to - from};
}

NSMutableAttributedStringRef NSMutableAttributedString::create(std::string text,
                                                               NSAttributes attributes) {
    auto string = NSObject::alloc<NSMutableAttributedString>();
    string->initWithString(std::move(text), std::move(attributes));
    return string;
}

void NSMutableAttributedString::addAttribute(const std::string& name, const KeyValue& value,
                                             NSRange range) {
    addAttributes(NSAttributes{{name, value}}, range);
}

void NSMutableAttributedString::addAttributes(const NSAttributes& attributes, NSRange range) {
    range = clamped(range);
    if (range.length == 0) return;
    std::size_t first = splitAt(range.location);
    std::size_t last = splitAt(range.location + range.length);
    for (std::size_t i = first; i < last; ++i) {
        for (const auto& [name, value] : attributes)
            runs_[i].attributes[name] = value;
    }
    coalesce();
}

void NSMutableAttributedString::setAttributes(const NSAttributes& attributes, NSRange range) {
    range = clamped(range);
    if (range.length == 0) return;
    std::size_t first = splitAt(range.location);
    std::size_t last = splitAt(range.location + range.length);
    for (std::size_t i = first; i < last; ++i)
        runs_[i].attributes = attributes;
    coalesce();
}

void NSMutableAttributedString::removeAttribute(std::string_view name, NSRange range) {
    range = clamped(range);
    if (range.length == 0) return;
    std::size_t first = splitAt(range.location);
    std::size_t last = splitAt(range.location + range.length);
    for (std::size_t i = first; i < last; ++i) {
        auto found = runs_[i].attributes.find(name);
        if (found != runs_[i].attributes.end()) runs_[i].attributes.erase(found);
    }
    coalesce();
}

bool NSMutableAttributedString::replace(NSRange range, std::string text, std::vector<Run> runs) {
    if (!NSStringIsValidRange(text_, range)) return false;
    const std::size_t from = NSStringUTF8OffsetForUTF16Offset(text_, range.location);
    const std::size_t to = NSStringUTF8OffsetForUTF16Offset(text_, range.location + range.length);
    std::vector<Run> combined;
    NSUInteger start = 0;
    const NSUInteger end = range.location + range.length;
    auto keep = [&](NSUInteger lo, NSUInteger hi) {
        start = 0;
        for (const Run& run : runs_) {
            NSUInteger a = std::max(start, lo), b = std::min(start + run.length, hi);
            if (a < b) combined.push_back({b - a, run.attributes});
            start += run.length;
        }
    };
    keep(0, range.location);
    for (Run& run : runs)
        combined.push_back(std::move(run));
    keep(end, length_);
    std::string result = text_.substr(0, from);
    result += text;
    result += text_.substr(to);
    assign(std::move(result), std::move(combined));
    return true;
}

void NSMutableAttributedString::replaceCharactersInRange(NSRange range, std::string_view text) {
    if (!NSStringIsValidRange(text_, range)) return;
    std::string inserted = wellFormed(text);
    NSAttributes attributes;
    if (range.length > 0)
        attributes = attributesAtIndex(range.location);
    else if (range.location > 0)
        attributes = attributesAtIndex(range.location - 1);
    else if (length_ > 0)
        attributes = attributesAtIndex(0);
    std::vector<Run> runs;
    if (NSUInteger units = NSStringLength(inserted)) runs.push_back({units, std::move(attributes)});
    replace(range, std::move(inserted), std::move(runs));
}

void NSMutableAttributedString::replaceCharactersInRange(NSRange range,
                                                         const NSAttributedString& other) {
    replace(range, other.string(), other.runs());
}

void NSMutableAttributedString::insertAttributedString(const NSAttributedString& other,
                                                       NSUInteger location) {
    replace({location, 0}, other.string(), other.runs());
}

void NSMutableAttributedString::appendAttributedString(const NSAttributedString& other) {
    replace({length_, 0}, other.string(), other.runs());
}

void NSMutableAttributedString::deleteCharactersInRange(NSRange range) {
    replace(range, {}, {});
}

void NSMutableAttributedString::setAttributedString(const NSAttributedString& other) {
    if (&other != this) assign(other.string(), other.runs());
}
