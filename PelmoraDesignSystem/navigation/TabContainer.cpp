#include "PelmoraDesignSystem/navigation/TabContainer.h"

#include "PelmoraDesignSystem/navigation/TabCell.h"

#include <algorithm>
#include <cmath>

NS_DEFINE_CLASS(TabContainer, [](NSClass& c) {
    c.method("collectionView:numberOfItemsInSection:", &TabContainer::numberOfItemsValue)
        .method("collectionView:cellForItemAtIndexPath:", &TabContainer::cellForItemValue)
        .method("collectionView:didSelectItemAtIndexPath:", &TabContainer::didSelectItemValue);
})

namespace {

constexpr CGFloat kIconTabHeight = 78;
constexpr CGFloat kTextTabHeight = 48;
const std::string kCellIdentifier = "TabCell";

} // namespace

// Creation.

void TabContainer::setDefaults() {
    items_.clear();
    delegate_.reset();
    tabCollectionView_.reset();
    layout_.reset();
}

void TabContainer::initWithFrame(CGRect frame) {
    setDefaults();
    super::initWithFrame(frame);
}

void TabContainer::initWithCoder(NSCoder& coder) {
    setDefaults();
    super::initWithCoder(coder);
}

// Size.

CGSize TabContainer::calculateItemSize() const {
    const bool withIcon =
        std::any_of(items_.begin(), items_.end(), [](const TabItem& item) { return item.icon(); });
    const CGFloat height = withIcon ? kIconTabHeight : kTextTabHeight;
    // Without items there is nothing to share the width between.
    if (items_.empty()) return {0, height};
    const CGFloat width = frame().size.width / static_cast<CGFloat>(items_.size());
    return {std::isfinite(width) && width > 0 ? width : 0, height};
}

CGSize TabContainer::intrinsicContentSize() const {
    return {frame().size.width, calculateItemSize().height};
}

// The refresh.

void TabContainer::setupCollectionView(bool reload) {
    if (!tabCollectionView_) {
        layout_ = UICollectionViewFlowLayout::layout();
        layout_->setScrollDirection(UICollectionViewScrollDirection::horizontal);
        layout_->setMinimumInteritemSpacing(0);
        layout_->setMinimumLineSpacing(0);
        tabCollectionView_ = UICollectionView::makeWithFrame(frame(), layout_);
        UICollectionView& strip = *tabCollectionView_;
        strip.setBackgroundColor(UIColor::whiteColor());
        strip.setAllowsMultipleSelection(false);
        strip.setTranslatesAutoresizingMaskIntoConstraints(false);
        strip.setDataSource(self<TabContainer>());
        strip.setDelegate(self<TabContainer>());
        addSubview(tabCollectionView_);
        NSLayoutConstraint::activateConstraints({
            strip.leadingAnchor().constraintEqualToAnchor(leadingAnchor()),
            strip.topAnchor().constraintEqualToAnchor(topAnchor()),
            strip.trailingAnchor().constraintEqualToAnchor(trailingAnchor()),
            strip.bottomAnchor().constraintEqualToAnchor(bottomAnchor()),
        });
        strip.registerClassForCellWithReuseIdentifier<TabCell>(kCellIdentifier);
        reload = true;
    }
    layout_->setItemSize(calculateItemSize());
    if (reload) tabCollectionView_->reloadData();
    // Icons change the strip's height; the header follows it.
    const CGFloat height = calculateItemSize().height;
    if (height != reportedHeight_) {
        reportedHeight_ = height;
        invalidateIntrinsicContentSize();
    }
}

void TabContainer::layoutSubviews() {
    super::layoutSubviews();
    setupCollectionView(false);
}

// Items and the selection.

void TabContainer::setItems(std::vector<TabItem> items) {
    items_ = std::move(items);
    setupCollectionView(true);
}

void TabContainer::selectPage(NSInteger selectedIndex) {
    for (std::size_t i = 0; i < items_.size(); ++i)
        items_[i].isSelected_ = static_cast<NSInteger>(i) == selectedIndex;
    setupCollectionView(true);
}

// The collection view's data source and delegate.

NSInteger TabContainer::collectionViewNumberOfItemsInSection(UICollectionView& /*collectionView*/,
                                                             NSInteger /*section*/) {
    return static_cast<NSInteger>(items_.size());
}

std::shared_ptr<UICollectionViewCell>
TabContainer::collectionViewCellForItemAtIndexPath(UICollectionView& collectionView,
                                                   const NSIndexPath& indexPath) {
    auto cell = collectionView.dequeueReusableCellWithReuseIdentifier(kCellIdentifier, indexPath);
    auto tab = std::dynamic_pointer_cast<TabCell>(cell);
    const NSInteger row = indexPath.row();
    // Counts are kept between reloads; a row the items no longer have shows an empty cell.
    if (!tab || row < 0 || row >= static_cast<NSInteger>(items_.size()))
        return UIView::makeWithFrame<UICollectionViewCell>();
    tab->updateData(items_[static_cast<std::size_t>(row)]);
    return tab;
}

void TabContainer::collectionViewDidSelectItemAtIndexPath(UICollectionView& /*collectionView*/,
                                                          const NSIndexPath& indexPath) {
    const NSInteger row = indexPath.row();
    // The delegate scrolls the pages, and may drop the last reference to the tabs.
    auto keep = self<TabContainer>();
    selectPage(row);
    if (auto delegate = delegate_.lock()) delegate->tabDidSelect(row);
}

NSInteger TabContainer::numberOfItemsValue(std::shared_ptr<UICollectionView> collectionView,
                                           NSInteger section) {
    if (!collectionView) return 0;
    return collectionViewNumberOfItemsInSection(*collectionView, section);
}

std::shared_ptr<UICollectionViewCell>
TabContainer::cellForItemValue(std::shared_ptr<UICollectionView> collectionView,
                               NSIndexPath indexPath) {
    if (!collectionView) return nullptr;
    return collectionViewCellForItemAtIndexPath(*collectionView, indexPath);
}

void TabContainer::didSelectItemValue(std::shared_ptr<UICollectionView> collectionView,
                                      NSIndexPath indexPath) {
    if (collectionView) collectionViewDidSelectItemAtIndexPath(*collectionView, indexPath);
}
