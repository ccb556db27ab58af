#include "platform/uikit/collection/UICollectionViewCell.h"

NS_DEFINE_CLASS(UICollectionViewCell, [](NSClass& c) {
    c.property("selected", &UICollectionViewCell::setSelected, &UICollectionViewCell::isSelected)
        .property("highlighted", &UICollectionViewCell::setHighlighted,
                  &UICollectionViewCell::isHighlighted)
        .method("isSelected", &UICollectionViewCell::isSelected)
        .method("isHighlighted", &UICollectionViewCell::isHighlighted);
})

namespace {

constexpr unsigned kFillsSuperview =
    UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight;

void fill(UIView& view, CGRect bounds) {
    view.setFrame({{0, 0}, bounds.size});
    view.setAutoresizingMask(kFillsSuperview);
}

} // namespace

void UICollectionViewCell::initWithFrame(CGRect frame) {
    super::initWithFrame(frame);
    buildContentView();
}

void UICollectionViewCell::initWithCoder(NSCoder& coder) {
    super::initWithCoder(coder);
    buildContentView();
}

void UICollectionViewCell::buildContentView() {
    if (contentView_) return;
    contentView_ = UIView::makeWithFrame();
    fill(*contentView_, bounds());
    addSubview(contentView_);
}

void UICollectionViewCell::setBackgroundView(UIViewRef view) {
    if (view == backgroundView_) return;
    if (backgroundView_ && backgroundView_->superview() == this)
        backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    if (!backgroundView_) return;
    fill(*backgroundView_, bounds());
    insertSubviewAtIndex(backgroundView_, 0);
}

void UICollectionViewCell::setSelectedBackgroundView(UIViewRef view) {
    if (view == selectedBackgroundView_) return;
    if (selectedBackgroundView_ && selectedBackgroundView_->superview() == this)
        selectedBackgroundView_->removeFromSuperview();
    selectedBackgroundView_ = std::move(view);
    if (!selectedBackgroundView_) return;
    fill(*selectedBackgroundView_, bounds());
    // Above the background view, below the content.
    if (backgroundView_ && backgroundView_->superview() == this)
        insertSubviewAboveSubview(selectedBackgroundView_, backgroundView_.get());
    else
        insertSubviewAtIndex(selectedBackgroundView_, 0);
    updateSelectedBackground();
}

void UICollectionViewCell::setSelected(bool selected) {
    selected_ = selected;
    updateSelectedBackground();
}

void UICollectionViewCell::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    updateSelectedBackground();
}

void UICollectionViewCell::updateSelectedBackground() {
    if (selectedBackgroundView_) selectedBackgroundView_->setHidden(!(selected_ || highlighted_));
}

void UICollectionViewCell::prepareForReuse() {
    super::prepareForReuse();
    if (highlighted_) setHighlighted(false);
}

void UICollectionViewCell::layoutSubviews() {
    super::layoutSubviews();
    // The cell's own views always fill it, whatever was done to their frames.
    const CGRect full{{0, 0}, bounds().size};
    for (const UIViewRef& view : {backgroundView_, selectedBackgroundView_, contentView_})
        if (view && view->superview() == this && view->frame() != full) view->setFrame(full);
}
