#include "platform/uikit/drawing/UIImage.h"

#include "platform/graphics/CGImagePNG.h"
#include "platform/uikit/view/UIScreen.h"

#include <cmath>

NS_DEFINE_CLASS(UIImage, nullptr)

namespace {

CGImageRef loadPNG(const std::string& path) {
    auto image = std::make_shared<::CGImage>();
    if (!CGImageReadPNG(path, *image)) return nullptr;
    return image;
}

} // namespace

UIImageRef UIImage::imageWithCGImage(CGImageRef image, CGFloat scale, UIImageRenderingMode mode) {
    if (!image || image->width <= 0 || image->height <= 0) return nullptr;
    auto result = NSObject::make<UIImage>();
    result->image_ = std::move(image);
    result->scale_ = scale > 0 && std::isfinite(scale) ? scale : 1;
    result->mode_ = mode;
    return result;
}

UIImageRef UIImage::imageWithContentsOfFile(const std::string& path, CGFloat scale) {
    return imageWithCGImage(loadPNG(path), scale);
}

UIImageRef UIImage::imageNamed(std::string_view name, const NSBundleRef& bundle) {
    NSBundleRef in = bundle ? bundle : NSBundle::mainBundle();
    if (!in) return nullptr;
    std::string base(name);
    if (base.size() > 4 && base.compare(base.size() - 4, 4, ".png") == 0)
        base.resize(base.size() - 4);
    // Best first: the screen's own scale, then sharper, then coarser.
    int screen = static_cast<int>(std::lround(UIScreen::mainScreen()->scale()));
    std::vector<int> order{screen};
    for (int s = screen + 1; s <= 3; ++s)
        order.push_back(s);
    for (int s = screen - 1; s >= 1; --s)
        order.push_back(s);
    for (int s : order) {
        std::string file = s == 1 ? base : base + "@" + std::to_string(s) + "x";
        if (auto path = in->pathForResource(file, "png")) {
            if (auto image = imageWithContentsOfFile(*path, s)) return image;
        }
    }
    return nullptr;
}

CGSize UIImage::size() const {
    if (!image_) return CGSizeZero;
    return {image_->width / scale_, image_->height / scale_};
}

UIImageRef UIImage::imageWithRenderingMode(UIImageRenderingMode mode) const {
    return imageWithCGImage(image_, scale_, mode);
}

bool UIImage::isEqual(const NSObject& other) const {
    auto image = dynamic_cast<const UIImage*>(&other);
    return image && image->image_ == image_ && image->scale_ == scale_ && image->mode_ == mode_;
}
