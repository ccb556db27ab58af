#include "platform/uikit/collection/UICollectionReusableView.h"

NS_DEFINE_CLASS(UICollectionReusableView, [](NSClass& c) {
    c.method("prepareForReuse", &UICollectionReusableView::prepareForReuse);
})

void UICollectionReusableView::applyLayoutAttributes(
    const UICollectionViewLayoutAttributes& attributes) {
    // Centre and bounds rather than the frame, so that a transform of the view's own stays.
    const CGRect b = bounds();
    if (b.size != attributes.size()) setBounds({b.origin, attributes.size()});
    if (center() != attributes.center()) setCenter(attributes.center());
    if (alpha() != attributes.alpha()) setAlpha(attributes.alpha());
    if (isHidden() != attributes.isHidden()) setHidden(attributes.isHidden());
    layer().setZPosition(static_cast<CGFloat>(attributes.zIndex()));
}
