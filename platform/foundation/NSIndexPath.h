#pragma once

#include "platform/foundation/NSString.h"
#include "platform/foundation/PelmoraExport.h"

#include <compare>
#include <cstddef>
#include <functional>
#include <ostream>
#include <string>

/// The place of an item in a sectioned list: a section and an item (a row) within it.
///
/// A value: index paths compare by section, then by item, and hash, so they serve as keys of
/// ordered and unordered containers alike. The platform's index paths can be longer; the
/// collections here only ever use two indexes.
class PELMORA_EXPORT NSIndexPath {
public:
    constexpr NSIndexPath() = default;
    constexpr NSIndexPath(NSInteger item, NSInteger section)
        : item_(item)
        , section_(section) {}

    static constexpr NSIndexPath indexPathForItemInSection(NSInteger item, NSInteger section) {
        return {item, section};
    }
    static constexpr NSIndexPath indexPathForRowInSection(NSInteger row, NSInteger section) {
        return {row, section};
    }

    constexpr NSInteger section() const { return section_; }
    constexpr NSInteger item() const { return item_; }
    /// The item, under the name lists use.
    constexpr NSInteger row() const { return item_; }

    /// Before, equal to or after: by section first, then by item.
    constexpr std::strong_ordering compare(const NSIndexPath& other) const {
        return *this <=> other;
    }
    friend constexpr bool operator==(const NSIndexPath& a, const NSIndexPath& b) {
        return a.section_ == b.section_ && a.item_ == b.item_;
    }
    friend constexpr std::strong_ordering operator<=>(const NSIndexPath& a, const NSIndexPath& b) {
        if (auto bySection = a.section_ <=> b.section_; bySection != 0) return bySection;
        return a.item_ <=> b.item_;
    }

    /// "{section, item}", as the platform prints an index path's indexes.
    std::string description() const;

private:
    NSInteger item_ = 0;
    NSInteger section_ = 0;
};

PELMORA_EXPORT std::ostream& operator<<(std::ostream& out, const NSIndexPath& indexPath);

template <> struct std::hash<NSIndexPath> {
    std::size_t operator()(const NSIndexPath& indexPath) const noexcept {
        const auto section = static_cast<std::size_t>(indexPath.section());
        const auto item = static_cast<std::size_t>(indexPath.item());
        return section * 0x9E3779B97F4A7C15ull ^ (item + 0x7F4A7C15ull + (section << 6));
    }
};
