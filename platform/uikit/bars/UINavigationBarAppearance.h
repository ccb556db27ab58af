#pragma once

#include "platform/foundation/NSAttributedString.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/drawing/UIColor.h"

#include <memory>

class UINavigationBarAppearance;
using UINavigationBarAppearanceRef = std::shared_ptr<UINavigationBarAppearance>;

/// A navigation bar's look as one value: its background, the hairline under it and its title's
/// attributes. Bars copy nothing: changing an installed appearance changes the bars that use it
/// the next time they lay out.
///
/// The three configurations: default (a translucent light background with the hairline, what a
/// fresh appearance has), opaque (the light background in full, with the hairline) and
/// transparent (no background, no hairline). A background colour, when set, is painted over the
/// configured background; a shadow colour of none hides the hairline.
class PELMORA_EXPORT UINavigationBarAppearance : public NSObject {
    NS_OBJECT(UINavigationBarAppearance, NSObject)
public:
    enum class Background { defaultBackground, opaque, transparent };

    static UINavigationBarAppearanceRef make() {
        return NSObject::make<UINavigationBarAppearance>();
    }
    void init() override;

    void configureWithDefaultBackground();
    void configureWithOpaqueBackground();
    void configureWithTransparentBackground();
    Background background() const { return background_; }

    const UIColorRef& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(UIColorRef color) { backgroundColor_ = std::move(color); }
    const UIColorRef& shadowColor() const { return shadowColor_; }
    void setShadowColor(UIColorRef color) { shadowColor_ = std::move(color); }
    const NSAttributes& titleTextAttributes() const { return titleAttributes_; }
    void setTitleTextAttributes(NSAttributes attributes) {
        titleAttributes_ = std::move(attributes);
    }

    /// A separate appearance with the same settings.
    UINavigationBarAppearanceRef copy() const;

protected:
    UINavigationBarAppearance() = default;

private:
    Background background_ = Background::defaultBackground;
    UIColorRef backgroundColor_;
    UIColorRef shadowColor_;
    NSAttributes titleAttributes_;
};
