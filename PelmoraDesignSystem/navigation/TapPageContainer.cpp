#include "PelmoraDesignSystem/navigation/TapPageContainer.h"

#include <cmath>
#include <limits>

NS_DEFINE_CLASS(TapPageContainer, [](NSClass& c) {
    c.method("collectionView:numberOfItemsInSection:", &TapPageContainer::numberOfItemsValue)
        .method("collectionView:cellForItemAtIndexPath:", &TapPageContainer::cellForItemValue)
        .method("scrollViewDidScroll:", &TapPageContainer::didScrollValue);
})

namespace {

const std::string kCellIdentifier = "UICollectionViewCell";

// Whether the view is one the cell brings itself rather than a page placed in it.
bool isCellsOwn(const UICollectionViewCell& cell, const UIView* view) {
    return view == cell.contentViewRef().get() || view == cell.backgroundView().get() ||
           view == cell.selectedBackgroundView().get();
}

} // namespace

// Creation.

void TapPageContainer::setDefaults() {
    items_.clear();
    delegate_.reset();
}

void TapPageContainer::initWithFrame(CGRect frame) {
    super::initWithFrame(frame);
    // The view's coder initialiser starts with the frame initialiser; the coder path sets the
    // strip up once its own attributes are decoded.
    if (decoding_) return;
    setDefaults();
    setupCollectionView(false);
}

void TapPageContainer::initWithCoder(NSCoder& coder) {
    decoding_ = true;
    super::initWithCoder(coder);
    decoding_ = false;
    setDefaults();
    setupCollectionView(false);
}

// The refresh.

void TapPageContainer::setupCollectionView(bool reload) {
    const CGSize size = frame().size;
    if (!pageCollectionView_) {
        layout_ = UICollectionViewFlowLayout::layout();
        layout_->setScrollDirection(UICollectionViewScrollDirection::horizontal);
        layout_->setMinimumInteritemSpacing(0);
        layout_->setMinimumLineSpacing(0);
        layout_->setItemSize(size);
        pageCollectionView_ = UICollectionView::makeWithFrame(frame(), layout_);
        UICollectionView& strip = *pageCollectionView_;
        strip.setPagingEnabled(true);
        strip.setShowsHorizontalScrollIndicator(false);
        strip.setDataSource(self<TapPageContainer>());
        strip.setDelegate(self<TapPageContainer>());
        strip.setTranslatesAutoresizingMaskIntoConstraints(false);
        addSubview(pageCollectionView_);
        NSLayoutConstraint::activateConstraints({
            strip.leadingAnchor().constraintEqualToAnchor(leadingAnchor()),
            strip.topAnchor().constraintEqualToAnchor(topAnchor()),
            strip.trailingAnchor().constraintEqualToAnchor(trailingAnchor()),
            strip.bottomAnchor().constraintEqualToAnchor(bottomAnchor()),
        });
        strip.registerClassForCellWithReuseIdentifier<UICollectionViewCell>(kCellIdentifier);
        return;
    }
    layout_->setItemSize(size);
    if (reload) pageCollectionView_->reloadData();
}

void TapPageContainer::layoutSubviews() {
    setupCollectionView(false);
}

void TapPageContainer::setItems(std::vector<TabItem> items) {
    items_ = std::move(items);
    setupCollectionView(true);
}

// The collection view's data source and delegate.

NSInteger
TapPageContainer::collectionViewNumberOfItemsInSection(UICollectionView& /*collectionView*/,
                                                       NSInteger /*section*/) {
    return static_cast<NSInteger>(items_.size());
}

std::shared_ptr<UICollectionViewCell>
TapPageContainer::collectionViewCellForItemAtIndexPath(UICollectionView& collectionView,
                                                       const NSIndexPath& indexPath) {
    auto cell = collectionView.dequeueReusableCellWithReuseIdentifier(kCellIdentifier, indexPath);
    const NSInteger row = indexPath.row();
    if (row < 0 || row >= static_cast<NSInteger>(items_.size())) return cell;
    const UIViewRef& page = items_[static_cast<std::size_t>(row)].view();
    // A reused cell still holds the page it showed before: it goes, so that only this item's
    // page shows (a page without a background would otherwise show through another).
    for (const UIViewRef& placed : std::vector<UIViewRef>(cell->subviews()))
        if (placed != page && !isCellsOwn(*cell, placed.get())) placed->removeFromSuperview();
    // A page still in this cell keeps its place and its pins.
    if (!page || page->superview() == cell.get()) return cell;
    page->setTranslatesAutoresizingMaskIntoConstraints(false);
    cell->addSubview(page);
    NSLayoutConstraint::activateConstraints({
        page->leadingAnchor().constraintEqualToAnchor(cell->leadingAnchor()),
        page->topAnchor().constraintEqualToAnchor(cell->topAnchor()),
        page->trailingAnchor().constraintEqualToAnchor(cell->trailingAnchor()),
        page->bottomAnchor().constraintEqualToAnchor(cell->bottomAnchor()),
    });
    return cell;
}

void TapPageContainer::scrollViewDidScroll(UIScrollView& scrollView) {
    const CGFloat page = scrollView.contentOffset().x / frame().size.width;
    // Between pages, and with no width to divide by, there is no page to report; neither is
    // there past what an index can count.
    if (!std::isfinite(page) || page != std::floor(page)) return;
    constexpr auto limit = static_cast<CGFloat>(std::numeric_limits<NSInteger>::max());
    if (std::fabs(page) >= limit) return;
    auto delegate = delegate_.lock();
    if (!delegate) return;
    // The delegate's selection reloads the header, which may drop the last reference to us.
    auto keep = self<TapPageContainer>();
    delegate->pageDidChange(static_cast<NSInteger>(page));
}

NSInteger TapPageContainer::numberOfItemsValue(std::shared_ptr<UICollectionView> collectionView,
                                               NSInteger section) {
    if (!collectionView) return 0;
    return collectionViewNumberOfItemsInSection(*collectionView, section);
}

std::shared_ptr<UICollectionViewCell>
TapPageContainer::cellForItemValue(std::shared_ptr<UICollectionView> collectionView,
                                   NSIndexPath indexPath) {
    if (!collectionView) return nullptr;
    return collectionViewCellForItemAtIndexPath(*collectionView, indexPath);
}

void TapPageContainer::didScrollValue(std::shared_ptr<UIScrollView> scrollView) {
    if (scrollView) scrollViewDidScroll(*scrollView);
}
