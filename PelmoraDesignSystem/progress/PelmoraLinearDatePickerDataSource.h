#pragma once

#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSObject.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/collection/UICollectionView.h"
#include "platform/uikit/collection/UICollectionViewFlowLayout.h"

#include <memory>
#include <string>
#include <vector>

class PelmoraLinearDatePicker;

/// Feeds a `PelmoraLinearDatePicker`'s collection view: one section of `items`, each shown by
/// a `PelmoraLinearDatePickerCell`; sizes every tile from the collection view's height
/// (0.54 of it wide); and passes the date of a tapped tile on to the picker's delegate.
///
/// Internal to the picker, which owns it; `caller` points back without owning it.
class PELMORA_EXPORT PelmoraLinearDatePickerDataSource : public NSObject,
                                                         public UICollectionViewDataSource,
                                                         public UICollectionViewDelegateFlowLayout {
    NS_OBJECT(PelmoraLinearDatePickerDataSource, NSObject)
public:
    static inline const std::string cellIdentifier = "PelmoraLinearDatePickerCell";

    static std::shared_ptr<PelmoraLinearDatePickerDataSource> create() {
        return make<PelmoraLinearDatePickerDataSource>();
    }

    /// The listed days, empty until the picker fills it.
    std::vector<NSDate> items;
    /// The picker this data source serves.
    std::weak_ptr<PelmoraLinearDatePicker> caller;

    NSInteger numberOfSectionsInCollectionView(UICollectionView& collectionView) override;
    NSInteger collectionViewNumberOfItemsInSection(UICollectionView& collectionView,
                                                   NSInteger section) override;
    std::shared_ptr<UICollectionViewCell>
    collectionViewCellForItemAtIndexPath(UICollectionView& collectionView,
                                         const NSIndexPath& indexPath) override;
    std::optional<CGSize>
    collectionViewLayoutSizeForItemAtIndexPath(UICollectionView& collectionView,
                                               UICollectionViewLayout& layout,
                                               const NSIndexPath& indexPath) override;
    void collectionViewDidSelectItemAtIndexPath(UICollectionView& collectionView,
                                                const NSIndexPath& indexPath) override;

protected:
    PelmoraLinearDatePickerDataSource() = default;
};
