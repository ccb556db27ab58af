#pragma once

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/graphics/CGImage.h"
#include "platform/uikit/drawing/UIColor.h"

enum class UIImageRenderingMode { automatic = 0, alwaysOriginal = 1, alwaysTemplate = 2 };

class UIImage;
using UIImageRef = std::shared_ptr<UIImage>;

/// A bitmap with a scale: its size is in points (pixels ÷ scale). Immutable; the rendering
/// mode variants share the pixels.
class PELMORA_EXPORT UIImage : public NSObject {
    NS_OBJECT(UIImage, NSObject)
public:
    /// The PNG resource `name` in the bundle (the main bundle when null) at the best scale
    /// present for the main screen: "name@3x.png", "name@2x.png" or "name.png". Null when
    /// there is none or it cannot be read.
    static UIImageRef imageNamed(std::string_view name, const NSBundleRef& bundle = nullptr);
    static UIImageRef imageWithContentsOfFile(const std::string& path, CGFloat scale = 1);
    static UIImageRef imageWithCGImage(CGImageRef image, CGFloat scale = 1,
                                       UIImageRenderingMode mode = UIImageRenderingMode::automatic);

    CGSize size() const;
    CGFloat scale() const { return scale_; }
    const CGImageRef& CGImage() const { return image_; }
    UIImageRenderingMode renderingMode() const { return mode_; }
    UIImageRef imageWithRenderingMode(UIImageRenderingMode mode) const;

    bool isEqual(const NSObject& other) const override;

private:
    CGImageRef image_;
    CGFloat scale_ = 1;
    UIImageRenderingMode mode_ = UIImageRenderingMode::automatic;
};
