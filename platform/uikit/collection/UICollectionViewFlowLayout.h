#pragma once

#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/collection/UICollectionView.h"
#include "platform/uikit/collection/UICollectionViewLayout.h"
#include "platform/uikit/view/UIGeometry.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

/// The axis a collection view scrolls along.
enum class UICollectionViewScrollDirection : long {
    vertical = 0,
    horizontal = 1,
};

/// What a flow layout measures its section insets from.
enum class UICollectionViewFlowLayoutSectionInsetReference : long {
    /// From the edges of the content, inside the collection view's adjusted content inset.
    fromContentInset = 0,
    /// From the collection view's safe area (where it goes beyond the content inset).
    fromSafeArea = 1,
    /// From the collection view's layout margins (where they go beyond the content inset).
    fromLayoutMargins = 2,
};

class UICollectionViewFlowLayout;

/// Per-item and per-section measures for a flow layout, asked of the collection view's
/// delegate when it adopts this class (the layout finds it by `dynamic_cast`). Every method
/// answers nothing by default, and the layout then uses its own property.
class PELMORA_EXPORT UICollectionViewDelegateFlowLayout : public UICollectionViewDelegate {
public:
    virtual std::optional<CGSize>
    collectionViewLayoutSizeForItemAtIndexPath(UICollectionView& /*collectionView*/,
                                               UICollectionViewLayout& /*layout*/,
                                               const NSIndexPath& /*indexPath*/) {
        return std::nullopt;
    }
    virtual std::optional<UIEdgeInsets>
    collectionViewLayoutInsetForSectionAtIndex(UICollectionView& /*collectionView*/,
                                               UICollectionViewLayout& /*layout*/,
                                               NSInteger /*section*/) {
        return std::nullopt;
    }
    virtual std::optional<CGFloat>
    collectionViewLayoutMinimumLineSpacingForSectionAtIndex(UICollectionView& /*collectionView*/,
                                                            UICollectionViewLayout& /*layout*/,
                                                            NSInteger /*section*/) {
        return std::nullopt;
    }
    virtual std::optional<CGFloat> collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(
        UICollectionView& /*collectionView*/, UICollectionViewLayout& /*layout*/,
        NSInteger /*section*/) {
        return std::nullopt;
    }
    virtual std::optional<CGSize>
    collectionViewLayoutReferenceSizeForHeaderInSection(UICollectionView& /*collectionView*/,
                                                        UICollectionViewLayout& /*layout*/,
                                                        NSInteger /*section*/) {
        return std::nullopt;
    }
    virtual std::optional<CGSize>
    collectionViewLayoutReferenceSizeForFooterInSection(UICollectionView& /*collectionView*/,
                                                        UICollectionViewLayout& /*layout*/,
                                                        NSInteger /*section*/) {
        return std::nullopt;
    }

protected:
    ~UICollectionViewDelegateFlowLayout() = default;
};

/// Places items one after another in lines across the scroll axis, wrapping a line when the
/// next item does not fit between the section insets.
///
/// - Vertical: lines run left to right and stack downwards, `minimumLineSpacing` apart. A
///   line with several items spreads them so the first touches the left inset and the last
///   the right one, with equal gaps (never below `minimumInteritemSpacing`); a line with a
///   single item centres it. Items of different heights are centred on their line. An item
///   wider than the room between the insets takes a line of its own at the left inset.
/// - Horizontal: the same turned a quarter: columns fill top to bottom and advance to the
///   right.
/// - Sections follow each other along the scroll axis: header, the section's inset and lines,
///   footer. Headers and footers take their reference size's height (vertical) or width
///   (horizontal), across the whole width (height); a zero reference size places none.
/// - Every measure may come per section or per item from the collection view's delegate when
///   it adopts `UICollectionViewDelegateFlowLayout`. Negative or non-finite measures count as
///   0.
/// - `prepareLayout` breaks every line once (linear in the number of items); a query of a rect
///   then finds its first line by binary search and costs what the rect holds. The records it
///   hands out are its own cached ones, made the first time they are asked for: change only
///   copies.
/// - Changing a property invalidates the layout; so does a change of the collection view's
///   size.
class PELMORA_EXPORT UICollectionViewFlowLayout : public UICollectionViewLayout {
    NS_OBJECT(UICollectionViewFlowLayout, UICollectionViewLayout)
public:
    static constexpr CGSize defaultItemSize{50, 50};
    static constexpr CGFloat defaultSpacing = 10;

    static std::shared_ptr<UICollectionViewFlowLayout> layout() {
        return NSObject::make<UICollectionViewFlowLayout>();
    }

    CGSize itemSize() const { return itemSize_; }
    void setItemSize(CGSize size);
    CGFloat minimumLineSpacing() const { return lineSpacing_; }
    void setMinimumLineSpacing(CGFloat spacing);
    CGFloat minimumInteritemSpacing() const { return interitemSpacing_; }
    void setMinimumInteritemSpacing(CGFloat spacing);
    UIEdgeInsets sectionInset() const { return sectionInset_; }
    void setSectionInset(UIEdgeInsets inset);
    UICollectionViewFlowLayoutSectionInsetReference sectionInsetReference() const {
        return insetReference_;
    }
    void setSectionInsetReference(UICollectionViewFlowLayoutSectionInsetReference reference);
    UICollectionViewScrollDirection scrollDirection() const { return direction_; }
    void setScrollDirection(UICollectionViewScrollDirection direction);
    CGSize headerReferenceSize() const { return headerSize_; }
    void setHeaderReferenceSize(CGSize size);
    CGSize footerReferenceSize() const { return footerSize_; }
    void setFooterReferenceSize(CGSize size);

    void prepareLayout() override;
    CGSize collectionViewContentSize() const override;
    std::vector<UICollectionViewLayoutAttributesRef>
    layoutAttributesForElementsInRect(CGRect rect) const override;
    UICollectionViewLayoutAttributesRef
    layoutAttributesForItemAtIndexPath(const NSIndexPath& indexPath) const override;
    UICollectionViewLayoutAttributesRef
    layoutAttributesForSupplementaryViewOfKind(const std::string& kind,
                                               const NSIndexPath& indexPath) const override;
    void invalidateLayout() override;
    /// True when the size changes (scrolling alone keeps the lines).
    bool shouldInvalidateLayoutForBoundsChange(CGRect newBounds) const override;

protected:
    UICollectionViewFlowLayout() = default;

private:
    // One line of a section: its items [first, end) and its extent along the scroll axis.
    struct Line {
        NSInteger section = 0;
        NSInteger first = 0, end = 0;
        CGFloat start = 0, stop = 0;
    };
    struct Section {
        std::vector<CGRect> frames;
        CGRect header{}, footer{};
        CGFloat start = 0, stop = 0;            // along the scroll axis, header to footer
        std::size_t firstLine = 0, endLine = 0; // its lines in `lines_`
        // Records handed out so far, made on first request.
        mutable std::vector<UICollectionViewLayoutAttributesRef> records;
        mutable UICollectionViewLayoutAttributesRef headerRecord, footerRecord;
    };

    void layOutSection(NSInteger section, NSInteger count, CGFloat& position, CGFloat crossLength,
                       UIEdgeInsets referenceInset);
    UICollectionViewLayoutAttributesRef cellRecord(NSInteger section, NSInteger item) const;
    UICollectionViewLayoutAttributesRef supplementaryRecord(NSInteger section, bool header) const;

    CGSize itemSize_ = defaultItemSize;
    CGFloat lineSpacing_ = defaultSpacing;
    CGFloat interitemSpacing_ = defaultSpacing;
    UIEdgeInsets sectionInset_;
    UICollectionViewFlowLayoutSectionInsetReference insetReference_ =
        UICollectionViewFlowLayoutSectionInsetReference::fromContentInset;
    UICollectionViewScrollDirection direction_ = UICollectionViewScrollDirection::vertical;
    CGSize headerSize_;
    CGSize footerSize_;

    // Prepared state.
    std::vector<Section> sections_;
    std::vector<Line> lines_; // every section's lines, in order along the scroll axis
    CGSize contentSize_;
    CGSize preparedSize_; // the collection view's bounds size the records were made for
};
