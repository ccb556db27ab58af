#include "platform/uikit/collection/UICollectionViewLayout.h"

#include "platform/uikit/collection/UICollectionView.h"

NS_DEFINE_CLASS(UICollectionViewLayout, [](NSClass& c) {
    c.method("invalidateLayout", &UICollectionViewLayout::invalidateLayout)
        .method("prepareLayout", &UICollectionViewLayout::prepareLayout);
})

std::vector<UICollectionViewLayoutAttributesRef>
UICollectionViewLayout::layoutAttributesForElementsInRect(CGRect) const {
    return {};
}

UICollectionViewLayoutAttributesRef
UICollectionViewLayout::layoutAttributesForItemAtIndexPath(const NSIndexPath&) const {
    return nullptr;
}

UICollectionViewLayoutAttributesRef
UICollectionViewLayout::layoutAttributesForSupplementaryViewOfKind(const std::string&,
                                                                   const NSIndexPath&) const {
    return nullptr;
}

void UICollectionViewLayout::invalidateLayout() {
    needsPrepare_ = true;
    if (collectionView_) collectionView_->setNeedsLayout();
}
