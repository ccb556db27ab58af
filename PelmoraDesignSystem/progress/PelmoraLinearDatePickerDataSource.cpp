#include "PelmoraDesignSystem/progress/PelmoraLinearDatePickerDataSource.h"

#include "PelmoraDesignSystem/progress/PelmoraLinearDatePicker.h"
#include "PelmoraDesignSystem/progress/PelmoraLinearDatePickerCell.h"

NS_DEFINE_CLASS(PelmoraLinearDatePickerDataSource, nullptr)

namespace {

// Tiles are a little over half as wide as they are high.
constexpr CGFloat kWidthShare = 0.46;

} // namespace

NSInteger PelmoraLinearDatePickerDataSource::numberOfSectionsInCollectionView(UICollectionView&) {
    return 1;
}

NSInteger PelmoraLinearDatePickerDataSource::collectionViewNumberOfItemsInSection(UICollectionView&,
                                                                                  NSInteger) {
    return static_cast<NSInteger>(items.size());
}

std::shared_ptr<UICollectionViewCell>
PelmoraLinearDatePickerDataSource::collectionViewCellForItemAtIndexPath(
    UICollectionView& collectionView, const NSIndexPath& indexPath) {
    auto cell = collectionView.dequeueReusableCellWithReuseIdentifier(cellIdentifier, indexPath);
    auto* tile = dynamic_cast<PelmoraLinearDatePickerCell*>(cell.get());
    const auto row = indexPath.row();
    if (!tile || row < 0 || row >= static_cast<NSInteger>(items.size()))
        return UIView::makeWithFrame<UICollectionViewCell>();
    tile->displayData(items[static_cast<std::size_t>(row)]);
    return cell;
}

std::optional<CGSize> PelmoraLinearDatePickerDataSource::collectionViewLayoutSizeForItemAtIndexPath(
    UICollectionView& collectionView, UICollectionViewLayout&, const NSIndexPath&) {
    const CGFloat height = collectionView.frame().size.height;
    return CGSizeMake(height - kWidthShare * height, height);
}

void PelmoraLinearDatePickerDataSource::collectionViewDidSelectItemAtIndexPath(
    UICollectionView& collectionView, const NSIndexPath& indexPath) {
    const auto cell = collectionView.cellForItemAtIndexPath(indexPath);
    const auto* tile = dynamic_cast<const PelmoraLinearDatePickerCell*>(cell.get());
    const auto picker = caller.lock();
    if (!tile || !picker) return;
    if (const auto delegate = picker->delegate())
        delegate->datePickerDidSelect(tile->selectedDate());
}
