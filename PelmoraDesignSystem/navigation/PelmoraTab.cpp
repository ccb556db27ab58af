#include "PelmoraDesignSystem/navigation/PelmoraTab.h"

NS_DEFINE_CLASS(PelmoraTab, nullptr)

// Creation.

void PelmoraTab::initWithFrame(CGRect frame) {
    super::initWithFrame(frame);
}

void PelmoraTab::initWithCoder(NSCoder& coder) {
    super::initWithCoder(coder);
}

const std::shared_ptr<TabContainer>& PelmoraTab::tabContainer() {
    if (!tabContainer_) {
        tabContainer_ = UIView::makeWithFrame<TabContainer>();
        tabContainer_->setTranslatesAutoresizingMaskIntoConstraints(false);
        tabContainer_->setDelegate(self<PelmoraTab>());
    }
    return tabContainer_;
}

const std::shared_ptr<TapPageContainer>& PelmoraTab::tapPageContainer() {
    if (!tapPageContainer_) {
        tapPageContainer_ = UIView::makeWithFrame<TapPageContainer>();
        tapPageContainer_->setTranslatesAutoresizingMaskIntoConstraints(false);
        tapPageContainer_->setDelegate(self<PelmoraTab>());
    }
    return tapPageContainer_;
}

// Set-up.

void PelmoraTab::awakeFromNib() {
    setupView();
}

void PelmoraTab::setupView() {
    // A second wake would pin the strips twice.
    if (built_) return;
    built_ = true;
    TabContainer& header = *tabContainer();
    addSubview(tabContainer());
    NSLayoutConstraint::activateConstraints({
        header.leadingAnchor().constraintEqualToAnchor(leadingAnchor()),
        header.topAnchor().constraintEqualToAnchor(topAnchor()),
        header.trailingAnchor().constraintEqualToAnchor(trailingAnchor()),
    });
    TapPageContainer& pages = *tapPageContainer();
    addSubview(tapPageContainer());
    NSLayoutConstraint::activateConstraints({
        pages.leadingAnchor().constraintEqualToAnchor(leadingAnchor()),
        pages.trailingAnchor().constraintEqualToAnchor(trailingAnchor()),
        pages.topAnchor().constraintEqualToAnchor(header.bottomAnchor()),
        pages.bottomAnchor().constraintEqualToAnchor(bottomAnchor()),
    });
}

// Items.

void PelmoraTab::setTabItem(std::vector<TabItem> items) {
    tabContainer()->setItems(items);
    tapPageContainer()->setItems(std::move(items));
}

// The strips in step.

void PelmoraTab::tabDidSelect(NSInteger index) {
    tapPageContainer()->pageCollectionView()->scrollToItemAtIndexPath(
        NSIndexPath::indexPathForItemInSection(index, 0),
        UICollectionViewScrollPositionCenteredHorizontally, true);
}

void PelmoraTab::pageDidChange(NSInteger index) {
    tabContainer()->selectPage(index);
}
