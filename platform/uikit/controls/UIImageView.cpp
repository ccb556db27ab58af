#include "platform/uikit/controls/UIImageView.h"

NS_DEFINE_CLASS(UIImageView, [](NSClass& c) {
    c.property("image", &UIImageView::setImage, &UIImageView::image);
})

namespace {
CALayerContentsGravity gravityFor(UIViewContentMode mode) {
    switch (mode) {
    case UIViewContentMode::scaleToFill:
    case UIViewContentMode::redraw:
        return CALayerContentsGravity::resize;
    case UIViewContentMode::scaleAspectFit:
        return CALayerContentsGravity::resizeAspect;
    case UIViewContentMode::scaleAspectFill:
        return CALayerContentsGravity::resizeAspectFill;
    case UIViewContentMode::center:
        return CALayerContentsGravity::center;
    case UIViewContentMode::top:
        return CALayerContentsGravity::top;
    case UIViewContentMode::bottom:
        return CALayerContentsGravity::bottom;
    case UIViewContentMode::left:
        return CALayerContentsGravity::left;
    case UIViewContentMode::right:
        return CALayerContentsGravity::right;
    case UIViewContentMode::topLeft:
        return CALayerContentsGravity::topLeft;
    case UIViewContentMode::topRight:
        return CALayerContentsGravity::topRight;
    case UIViewContentMode::bottomLeft:
        return CALayerContentsGravity::bottomLeft;
    case UIViewContentMode::bottomRight:
        return CALayerContentsGravity::bottomRight;
    }
    return CALayerContentsGravity::resize;
}
} // namespace

std::shared_ptr<UIImageView> UIImageView::makeWithImage(UIImageRef image) {
    auto view = makeWithFrame<UIImageView>();
    view->setImage(image);
    if (image) view->setFrame({CGPointZero, image->size()});
    return view;
}

void UIImageView::initWithFrame(CGRect frame) {
    super::initWithFrame(frame);
    setUserInteractionEnabled(false);
    updateContents();
}

void UIImageView::setImage(UIImageRef image) {
    if (image == image_) return;
    image_ = std::move(image);
    updateContents();
    invalidateIntrinsicContentSize();
}

void UIImageView::setContentMode(UIViewContentMode mode) {
    super::setContentMode(mode);
    updateContents();
}

void UIImageView::tintColorDidChange() {
    updateContents();
}

void UIImageView::updateContents() {
    CALayer& l = layer();
    l.setContents(image_ ? image_->CGImage() : nullptr);
    l.setContentsScale(image_ ? image_->scale() : 1);
    l.setContentsGravity(gravityFor(contentMode()));
    bool isTemplate = image_ && image_->renderingMode() == UIImageRenderingMode::alwaysTemplate;
    l.setContentsTint(isTemplate ? std::optional(tintColor()->CGColor()) : std::nullopt);
}

CGSize UIImageView::intrinsicContentSize() const {
    if (!image_) return {UIViewNoIntrinsicMetric, UIViewNoIntrinsicMetric};
    return image_->size();
}
