#include "PelmoraDesignSystem/controls/PelmoraChips.h"

#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "platform/foundation/NSString.h"
#include "platform/uikit/layout/NSLayoutConstraint.h"
#include "platform/uikit/text/NSAttributedStringUIKit.h"
#include "platform/uikit/text/UITextLayout.h"

#include <algorithm>

NS_DEFINE_CLASS(ChipsItemCell, [](NSClass&) {})

NS_DEFINE_CLASS(PelmoraChips, [](NSClass& c) {
    c.property("allowsMultipleSelection", &PelmoraChips::setAllowsMultipleSelection,
               &PelmoraChips::allowsMultipleSelection);
})

namespace {

constexpr CGFloat kChipHeight = 34;
constexpr CGFloat kChipPadding = 34;
constexpr CGFloat kSpacing = 8;

UIFontRef chipFont() {
    return PelmoraFonts::bold(12);
}

} // namespace

// ---- ChipsItemCell ------------------------------------------------------------------------

void ChipsItemCell::initWithFrame(CGRect frame) {
    UICollectionViewCell::initWithFrame(frame);
    setUpViews();
}

void ChipsItemCell::initWithCoder(NSCoder& coder) {
    UICollectionViewCell::initWithCoder(coder);
    setUpViews();
}

void ChipsItemCell::setUpViews() {
    UIView& content = contentView();
    const UIViewRef& pill = container();
    content.addSubview(pill);
    NSLayoutConstraint::activateConstraints({
        pill->leadingAnchor().constraintEqualToAnchor(content.leadingAnchor()),
        pill->trailingAnchor().constraintEqualToAnchor(content.trailingAnchor()),
        pill->topAnchor().constraintEqualToAnchor(content.topAnchor()),
        pill->bottomAnchor().constraintEqualToAnchor(content.bottomAnchor()),
        pill->heightAnchor().constraintEqualToConstant(36),
    });
    const auto& label = itemLabel();
    pill->addSubview(label);
    NSLayoutConstraint::activateConstraints({
        label->leadingAnchor().constraintEqualToAnchor(pill->leadingAnchor(), 16),
        label->trailingAnchor().constraintEqualToAnchor(pill->trailingAnchor(), -16),
        label->topAnchor().constraintEqualToAnchor(pill->topAnchor()),
        label->bottomAnchor().constraintEqualToAnchor(pill->bottomAnchor()),
    });
}

const UIViewRef& ChipsItemCell::container() {
    if (!container_) {
        container_ = UIView::makeWithFrame();
        container_->setTranslatesAutoresizingMaskIntoConstraints(false);
        container_->layer().setBorderColor(PelmoraColors::primaryColor()->CGColor());
        container_->layer().setBorderWidth(1);
        container_->layer().setCornerRadius(18);
        container_->setBackgroundColor(UIColor::clearColor());
    }
    return container_;
}

const std::shared_ptr<UILabel>& ChipsItemCell::itemLabel() {
    if (!itemLabel_) {
        itemLabel_ = UIView::makeWithFrame<UILabel>();
        itemLabel_->setTranslatesAutoresizingMaskIntoConstraints(false);
        itemLabel_->setTextAlignment(NSTextAlignment::center);
        itemLabel_->setTextColor(PelmoraColors::primaryColor());
        itemLabel_->setFont(chipFont());
    }
    return itemLabel_;
}

void ChipsItemCell::setSelected(bool selected) {
    UICollectionViewCell::setSelected(selected);
    if (selected)
        selectItem();
    else
        deselectItem();
}

void ChipsItemCell::selectItem() {
    container()->setBackgroundColor(PelmoraColors::primaryColor());
    itemLabel()->setTextColor(PelmoraColors::text00());
}

void ChipsItemCell::deselectItem() {
    container()->setBackgroundColor(UIColor::clearColor());
    itemLabel()->setTextColor(PelmoraColors::primaryColor());
}

// ---- PelmoraChips -------------------------------------------------------------------------

void PelmoraChips::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setupCollectionView();
}

void PelmoraChips::initWithCoder(NSCoder& coder) {
    UIView::initWithCoder(coder);
    setupCollectionView();
}

void PelmoraChips::awakeFromNib() {
    UIView::awakeFromNib();
    setupCollectionView();
}

void PelmoraChips::prepareForInterfaceBuilder() {
    UIView::prepareForInterfaceBuilder();
    items_ = {{"Item 1", false}, {"Item 2", false}, {"Item 3", false}, {"Item 4", false}};
    flowLayout()->setItemSize(calculateItemSize());
    collectionView()->reloadData();
    invalidateIntrinsicContentSize();
    setupCollectionView();
}

void PelmoraChips::setupCollectionView() {
    const auto& collection = collectionView();
    addSubview(collection);
    NSLayoutConstraint::activateConstraints({
        collection->leadingAnchor().constraintEqualToAnchor(leadingAnchor()),
        collection->topAnchor().constraintEqualToAnchor(topAnchor()),
        collection->trailingAnchor().constraintEqualToAnchor(trailingAnchor()),
        collection->bottomAnchor().constraintEqualToAnchor(bottomAnchor()),
    });
    collection->registerClassForCellWithReuseIdentifier<ChipsItemCell>(ChipsItemCell::identifier);
    auto self = this->self<PelmoraChips>();
    collection->setDataSource(self);
    collection->setDelegate(self);
}

const std::shared_ptr<AlignFlowLayout>& PelmoraChips::flowLayout() {
    if (!flowLayout_)
        flowLayout_ =
            AlignFlowLayout::make(calculateItemSize(), kSpacing, kSpacing, UIEdgeInsetsZero);
    return flowLayout_;
}

const std::shared_ptr<UICollectionView>& PelmoraChips::collectionView() {
    if (!collectionView_) {
        collectionView_ = UICollectionView::makeWithFrame(frame(), flowLayout());
        collectionView_->setBackgroundColor(UIColor::clearColor());
        collectionView_->setAllowsMultipleSelection(true);
        collectionView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    }
    return collectionView_;
}

CGSize PelmoraChips::calculateItemSize() const {
    // The name with the most user-perceived characters is measured, the first of equals.
    std::vector<const ChipsItem*> sorted;
    for (const auto& item : items_)
        sorted.push_back(&item);
    std::stable_sort(sorted.begin(), sorted.end(), [](const ChipsItem* a, const ChipsItem* b) {
        return NSStringComposedCharacterCount(std::string_view(a->name)) >
               NSStringComposedCharacterCount(std::string_view(b->name));
    });
    std::string longest = sorted.empty() ? std::string() : sorted.front()->name;
    CGFloat width = NSStringSizeWithAttributes(longest, {{NSFontAttributeName, chipFont()}}).width;
    return {width + kChipPadding, kChipHeight};
}

void PelmoraChips::setItems(std::vector<ChipsItem> items) {
    items_ = std::move(items);
    flowLayout()->setItemSize(calculateItemSize());
    collectionView()->reloadData();
    invalidateIntrinsicContentSize();
}

bool PelmoraChips::allowsMultipleSelection() const {
    return collectionView_ && collectionView_->allowsMultipleSelection();
}

void PelmoraChips::setAllowsMultipleSelection(bool allows) {
    collectionView()->setAllowsMultipleSelection(allows);
}

CGSize PelmoraChips::intrinsicContentSize() const {
    if (!collectionView_) return {frame().size.width, 0};
    collectionView_->layoutIfNeeded();
    return {frame().size.width, collectionView_->contentSize().height};
}

void PelmoraChips::layoutSubviews() {
    UIView::layoutSubviews();
    invalidateIntrinsicContentSize();
}

NSInteger PelmoraChips::collectionViewNumberOfItemsInSection(UICollectionView&, NSInteger) {
    return static_cast<NSInteger>(items_.size());
}

std::shared_ptr<UICollectionViewCell>
PelmoraChips::collectionViewCellForItemAtIndexPath(UICollectionView& collection,
                                                   const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<ChipsItemCell>(
        collection.dequeueReusableCellWithReuseIdentifier(ChipsItemCell::identifier, indexPath));
    if (!cell) return UIView::makeWithFrame<UICollectionViewCell>();
    // The list may have been assigned shorter since the last reload: such a chip shows no name.
    std::size_t row = static_cast<std::size_t>(indexPath.item());
    cell->itemLabel()->setText(row < items_.size() ? items_[row].name : std::string());
    return cell;
}

void PelmoraChips::collectionViewDidSelectItemAtIndexPath(UICollectionView&,
                                                          const NSIndexPath& indexPath) {
    select(indexPath, true);
}

void PelmoraChips::collectionViewDidDeselectItemAtIndexPath(UICollectionView&,
                                                            const NSIndexPath& indexPath) {
    select(indexPath, false);
}

void PelmoraChips::select(const NSIndexPath& indexPath, bool selected) {
    if (indexPath.item() < 0 || static_cast<std::size_t>(indexPath.item()) >= items_.size()) return;
    ChipsItem& item = items_[static_cast<std::size_t>(indexPath.item())];
    item.isSelected = selected;
    ChipsItem reported = item; // the delegate may replace the list while it is told
    if (auto delegate = delegate_.lock()) {
        if (selected)
            delegate->chipDidSelect(reported);
        else
            delegate->chipDidDeselect(reported);
    }
}
