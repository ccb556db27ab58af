#pragma once

#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/drawing/UIImage.h"
#include "platform/uikit/view/UIView.h"

/// Shows an image in its layer, placed by the content mode; template images are drawn in the
/// tint colour. Its intrinsic size is the image's size.
class PELMORA_EXPORT UIImageView : public UIView {
    NS_OBJECT(UIImageView, UIView)
public:
    static std::shared_ptr<UIImageView> makeWithImage(UIImageRef image);

    void initWithFrame(CGRect frame) override;

    const UIImageRef& image() const { return image_; }
    void setImage(UIImageRef image);
    void setContentMode(UIViewContentMode mode) override;
    void tintColorDidChange() override;
    CGSize intrinsicContentSize() const override;

private:
    void updateContents();

    UIImageRef image_;
};
