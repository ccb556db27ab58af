#pragma once

#include "platform/foundation/KeyValue.h"
#include "platform/foundation/NSObject.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/PelmoraExport.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class NSAttributedString;
class NSMutableAttributedString;
using NSAttributedStringRef = std::shared_ptr<NSAttributedString>;
using NSMutableAttributedStringRef = std::shared_ptr<NSMutableAttributedString>;

/// Attribute name to value. The names the view toolkit reads are in
/// platform/uikit/text/NSAttributedStringUIKit.h.
using NSAttributes = std::map<std::string, KeyValue, std::less<>>;

/// Value equality for attribute values: numbers by value (an integer equals the same
/// floating-point number), strings by content, objects by `isEqual`, empty values with each
/// other. Values of any other type never compare equal, since their type cannot be told.
PELMORA_EXPORT bool NSAttributeValuesEqual(const KeyValue& a, const KeyValue& b);
PELMORA_EXPORT bool NSAttributesEqual(const NSAttributes& a, const NSAttributes& b);

/// Text with attributes on stretches of it. The text is UTF-8 (ill-formed bytes are read as
/// U+FFFD); lengths, indexes and ranges count UTF-16 code units, as on the platform. Every
/// character has exactly one set of attributes, and neighbouring runs always differ, so two
/// strings that look the same compare equal.
///
/// Out-of-range input never fails: a query past the end answers with nothing, an attribute
/// range is cut to the text, and a text edit whose range lies outside the text or splits a
/// surrogate pair leaves the string as it is.
class PELMORA_EXPORT NSAttributedString : public NSObject {
    NS_OBJECT(NSAttributedString, NSObject)
public:
    static NSAttributedStringRef create(std::string text = {}, NSAttributes attributes = {});

    /// The initialiser: `text` with `attributes` on all of it.
    void initWithString(std::string text, NSAttributes attributes = {});
    void initWithAttributedString(const NSAttributedString& other);

    const std::string& string() const { return text_; }
    /// Length in UTF-16 code units.
    NSUInteger length() const { return length_; }

    /// The attributes of the character at `index` (nothing past the end); `effectiveRange`
    /// receives the whole run they cover ({NSNotFound, 0} past the end).
    NSAttributes attributesAtIndex(NSUInteger index, NSRange* effectiveRange = nullptr) const;
    /// One attribute at `index` (an empty value when absent); `effectiveRange` receives the
    /// range around `index` over which that attribute keeps this value.
    KeyValue attributeAtIndex(std::string_view name, NSUInteger index,
                              NSRange* effectiveRange = nullptr) const;

    /// Calls `body` for each run inside `range` (cut to it), in order, until it sets `stop`.
    void enumerateAttributesInRange(
        NSRange range,
        const std::function<void(const NSAttributes&, NSRange, bool& stop)>& body) const;

    /// A run: a length in UTF-16 units and its attributes.
    struct Run {
        NSUInteger length = 0;
        NSAttributes attributes;
    };
    /// Every run, in order; together they cover the text exactly (none for an empty text).
    const std::vector<Run>& runs() const { return runs_; }

    /// The part in `range` with its attributes; null when the range is not valid for a cut
    /// (outside the text, or through a surrogate pair).
    NSAttributedStringRef attributedSubstringFromRange(NSRange range) const;

    bool isEqualToAttributedString(const NSAttributedString& other) const;
    bool isEqual(const NSObject& other) const override;
    std::string description() const override;

    NSAttributedStringRef copy() const;
    NSMutableAttributedStringRef mutableCopy() const;

protected:
    /// Splits the run around `index` so that a run starts there; returns that run's position
    /// (runs_.size() at the end of the text).
    std::size_t splitAt(NSUInteger index);
    /// Merges neighbours with equal attributes and drops empty runs.
    void coalesce();
    /// The range cut to the text.
    NSRange clamped(NSRange range) const;
    void assign(std::string text, std::vector<Run> runs);

    std::string text_;
    NSUInteger length_ = 0;
    std::vector<Run> runs_;
};

/// An attributed string that can change.
class PELMORA_EXPORT NSMutableAttributedString : public NSAttributedString {
    NS_OBJECT(NSMutableAttributedString, NSAttributedString)
public:
    static NSMutableAttributedStringRef create(std::string text = {}, NSAttributes attributes = {});

    /// Sets one attribute over the range, keeping the others.
    void addAttribute(const std::string& name, const KeyValue& value, NSRange range);
    void addAttributes(const NSAttributes& attributes, NSRange range);
    /// Replaces every attribute over the range.
    void setAttributes(const NSAttributes& attributes, NSRange range);
    void removeAttribute(std::string_view name, NSRange range);

    void appendAttributedString(const NSAttributedString& other);
    void insertAttributedString(const NSAttributedString& other, NSUInteger location);
    /// Replaces the characters in `range` with `text`, which takes the attributes of the first
    /// replaced character (for an empty range: of the character before it, else after it).
    void replaceCharactersInRange(NSRange range, std::string_view text);
    void replaceCharactersInRange(NSRange range, const NSAttributedString& other);
    void deleteCharactersInRange(NSRange range);
    void setAttributedString(const NSAttributedString& other);

private:
    bool replace(NSRange range, std::string text, std::vector<Run> runs);
};
