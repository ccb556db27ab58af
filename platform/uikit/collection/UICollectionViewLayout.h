#pragma once

#include "platform/foundation/NSCoder.h"
#include "platform/foundation/NSObject.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/uikit/collection/UICollectionViewLayoutAttributes.h"

#include <memory>
#include <string>
#include <vector>

class UICollectionView;
class UICollectionViewLayout;
using UICollectionViewLayoutRef = std::shared_ptr<UICollectionViewLayout>;

/// Decides where a collection view's elements go. The base places nothing; subclasses (the
/// flow layout) compute their records in `prepareLayout` and answer queries from them.
///
/// The collection view that shows the layout owns it and calls `prepareLayout` before it
/// next lays out whenever the layout was invalidated (on creation, on `invalidateLayout`, on
/// `reloadData`, and on a bounds change the layout asks to be invalidated for). Queries are
/// answered from the prepared records; asking for elements of a rect should cost what the rect
/// holds.
class PELMORA_EXPORT UICollectionViewLayout : public NSObject {
    NS_OBJECT(UICollectionViewLayout, NSObject)
public:
    /// Layouts are made from code; decoding one from an interface file gives the plain layout.
    virtual void initWithCoder(NSCoder& /*coder*/) { init(); }

    /// The collection view showing the layout (not owned), or null.
    UICollectionView* collectionView() const { return collectionView_; }

    /// Computes the layout's records; subclasses call the base first.
    virtual void prepareLayout() { needsPrepare_ = false; }
    /// The size of everything the layout places, with its insets.
    virtual CGSize collectionViewContentSize() const { return CGSizeZero; }
    /// The records of every element whose frame meets `rect`, in index order (cells, then a
    /// section's supplementary views in the order the layout keeps them).
    virtual std::vector<UICollectionViewLayoutAttributesRef>
    layoutAttributesForElementsInRect(CGRect rect) const;
    /// The record of one cell; null when there is no such item.
    virtual UICollectionViewLayoutAttributesRef
    layoutAttributesForItemAtIndexPath(const NSIndexPath& indexPath) const;
    /// The record of one supplementary view; null when the layout places none there.
    virtual UICollectionViewLayoutAttributesRef
    layoutAttributesForSupplementaryViewOfKind(const std::string& kind,
                                               const NSIndexPath& indexPath) const;

    /// Marks the records stale: the collection view prepares the layout again before its next
    /// layout pass.
    virtual void invalidateLayout();
    /// Asked when the collection view's bounds change; true invalidates the layout. The base
    /// says no.
    virtual bool shouldInvalidateLayoutForBoundsChange(CGRect /*newBounds*/) const { return false; }

    /// Whether `prepareLayout` is due.
    bool needsPrepare() const { return needsPrepare_; }

protected:
    UICollectionViewLayout() = default;

private:
    friend class UICollectionView;
    UICollectionView* collectionView_ = nullptr;
    bool needsPrepare_ = true;
};
