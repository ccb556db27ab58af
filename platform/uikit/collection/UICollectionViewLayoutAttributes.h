#pragma once

#include "platform/foundation/NSIndexPath.h"
#include "platform/foundation/NSObject.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/graphics/CGGeometry.h"

#include <memory>
#include <string>

/// What kind of element a layout record places.
enum class UICollectionElementCategory : long {
    cell = 0,
    supplementaryView = 1,
    decorationView = 2,
};

/// The kinds of supplementary view a flow layout places: a header above (or, scrolling
/// horizontally, before) each section and a footer after it.
inline constexpr const char* UICollectionElementKindSectionHeader =
    "UICollectionElementKindSectionHeader";
inline constexpr const char* UICollectionElementKindSectionFooter =
    "UICollectionElementKindSectionFooter";

class UICollectionViewLayoutAttributes;
using UICollectionViewLayoutAttributesRef = std::shared_ptr<UICollectionViewLayoutAttributes>;

/// Where a layout puts one element of a collection view (a cell, a supplementary or a
/// decoration view) and how it shows it.
///
/// Layouts keep their records and hand them out; whoever wants to change one works on a
/// `copy()`, so that the layout's own records stay as computed. The frame is stored as a
/// centre and a size, as on the platform: setting the frame sets both.
class PELMORA_EXPORT UICollectionViewLayoutAttributes : public NSObject {
    NS_OBJECT(UICollectionViewLayoutAttributes, NSObject)
public:
    static UICollectionViewLayoutAttributesRef
    layoutAttributesForCellWithIndexPath(const NSIndexPath& indexPath);
    static UICollectionViewLayoutAttributesRef
    layoutAttributesForSupplementaryViewOfKind(const std::string& kind,
                                               const NSIndexPath& indexPath);
    static UICollectionViewLayoutAttributesRef
    layoutAttributesForDecorationViewOfKind(const std::string& kind, const NSIndexPath& indexPath);

    /// A new record of the same class with the same values. Subclasses with fields of their own
    /// override `copyValuesFrom` to carry them.
    UICollectionViewLayoutAttributesRef copy() const;

    CGRect frame() const;
    /// A non-finite or negative-sized frame is standardised and non-finite parts taken as 0.
    void setFrame(CGRect frame);
    CGPoint center() const { return center_; }
    void setCenter(CGPoint center);
    CGSize size() const { return size_; }
    void setSize(CGSize size);
    /// The element's own bounds: origin zero, the record's size.
    CGRect bounds() const { return {{0, 0}, size_}; }
    void setBounds(CGRect bounds) { setSize(bounds.size); }

    const NSIndexPath& indexPath() const { return indexPath_; }
    void setIndexPath(const NSIndexPath& indexPath) { indexPath_ = indexPath; }
    UICollectionElementCategory representedElementCategory() const { return category_; }
    /// The supplementary or decoration kind; empty for cells.
    const std::string& representedElementKind() const { return kind_; }

    NSInteger zIndex() const { return zIndex_; }
    void setZIndex(NSInteger zIndex) { zIndex_ = zIndex; }
    CGFloat alpha() const { return alpha_; }
    void setAlpha(CGFloat alpha) { alpha_ = alpha; }
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }

    /// Equal when another record of the same class holds the same values.
    bool isEqual(const NSObject& other) const override;
    std::string description() const override;

protected:
    UICollectionViewLayoutAttributes() = default;
    /// Takes over every value of `other`; subclasses call the base first.
    virtual void copyValuesFrom(const UICollectionViewLayoutAttributes& other);

private:
    static UICollectionViewLayoutAttributesRef make(UICollectionElementCategory category,
                                                    std::string kind, const NSIndexPath& indexPath);

    CGPoint center_;
    CGSize size_;
    NSIndexPath indexPath_;
    UICollectionElementCategory category_ = UICollectionElementCategory::cell;
    std::string kind_;
    NSInteger zIndex_ = 0;
    CGFloat alpha_ = 1;
    bool hidden_ = false;
};
