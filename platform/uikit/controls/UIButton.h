#pragma once

#include "platform/foundation/NSAttributedString.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/controls/UIControl.h"
#include "platform/uikit/controls/UIImageView.h"
#include "platform/uikit/drawing/UIImage.h"
#include "platform/uikit/text/UILabel.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

/// The kinds of button, as the platform numbers them.
enum class UIButtonType : long {
    custom = 0,
    system = 1,
    detailDisclosure = 2,
    infoLight = 3,
    infoDark = 4,
    contactAdd = 5,
    close = 7,
};

/// A control with a title and an image, each settable per control state.
///
/// Per-state values (title, attributed title, title colour, image) fall back to the normal
/// state's when the current state has none of its own; an attributed title wins over a plain
/// one. The title label and the image view are made on first use and placed by frame in
/// `layoutSubviews`:
///
/// - The content rectangle is the bounds less `contentEdgeInsets`. Image and title sit side by
///   side in it, the image first unless the semantic content attribute is force right-to-left.
/// - Each is then placed in the content rectangle less its own edge insets, by the content
///   alignment: centred content moves by half the difference of the two insets of an axis,
///   left (top) aligned content by the left (top) inset, right (bottom) aligned content by the
///   right (bottom) inset. Fill gives the title all the room the image leaves. Leading and
///   trailing follow the semantic content attribute.
/// - An image view that has been handed to constraints (its autoresizing-mask translation
///   turned off) is left to the layout engine; the title is still placed as if the image stood
///   beside it. Width and height constraints to constants on the image view size it.
///
/// The intrinsic size is the image and the title side by side plus `contentEdgeInsets`; the
/// title and image insets move the content but do not change it.
///
/// Looks by type:
/// - custom: the title is white unless a title colour is set; while highlighted the image is
///   darkened (`adjustsImageWhenHighlighted`).
/// - system: the title is in the tint colour unless a title colour is set (a mid grey when
///   disabled), images in automatic rendering mode are drawn as templates in the tint colour,
///   and while highlighted the title (and, with `adjustsImageWhenHighlighted`, the image) fade
///   to a fifth of their opacity. A title colour set for the highlighted state itself is shown
///   as it is.
/// - both: while disabled the image is drawn lighter, at `kDisabledImageAlpha` of its opacity
///   (`adjustsImageWhenDisabled`).
///
/// Neither adjustment touches an image set for the state itself (a highlighted or disabled
/// image of its own is shown as it is).
///
/// The title label starts in the system font at 15 points, one line, truncating in the middle.
class PELMORA_EXPORT UIButton : public UIControl {
    NS_OBJECT(UIButton, UIControl)
public:
    /// The type factory: a button of class T and the given type, initialised with
    /// `initWithFrame` (so a subclass's frame initialiser runs).
    template <class T = UIButton> static std::shared_ptr<T> buttonWithType(UIButtonType type) {
        auto button = NSObject::alloc<T>();
        button->buttonType_ = type;
        button->initWithFrame(CGRectZero);
        return button;
    }

    /// A custom button.
    void initWithFrame(CGRect frame) override;
    /// Decodes "buttonType" (integer), "title" and "titleColor" (normal state) besides the view's
    /// own attributes.
    void initWithCoder(NSCoder& coder) override;

    UIButtonType buttonType() const { return buttonType_; }

    // Per-state content. A null value removes the state's own value.
    virtual void setTitle(std::optional<std::string> title, unsigned long state);
    void setTitleColor(UIColorRef color, unsigned long state);
    void setImage(UIImageRef image, unsigned long state);
    void setAttributedTitle(NSAttributedStringRef title, unsigned long state);
    /// The state's own value, else the normal state's.
    std::optional<std::string> titleForState(unsigned long state) const;
    UIColorRef titleColorForState(unsigned long state) const;
    UIImageRef imageForState(unsigned long state) const;
    NSAttributedStringRef attributedTitleForState(unsigned long state) const;
    /// The values for the current state.
    std::optional<std::string> currentTitle() const { return titleForState(state()); }
    /// The colour the title is drawn in now (before a highlight fade).
    UIColorRef currentTitleColor() const;
    UIImageRef currentImage() const { return imageForState(state()); }
    NSAttributedStringRef currentAttributedTitle() const {
        return attributedTitleForState(state());
    }

    /// Made on first use.
    const std::shared_ptr<UILabel>& titleLabel();
    const std::shared_ptr<UIImageView>& imageView();

    // Insets.
    UIEdgeInsets contentEdgeInsets() const { return contentEdgeInsets_; }
    void setContentEdgeInsets(UIEdgeInsets insets);
    UIEdgeInsets titleEdgeInsets() const { return titleEdgeInsets_; }
    void setTitleEdgeInsets(UIEdgeInsets insets);
    UIEdgeInsets imageEdgeInsets() const { return imageEdgeInsets_; }
    void setImageEdgeInsets(UIEdgeInsets insets);

    bool adjustsImageWhenHighlighted() const { return adjustsImageWhenHighlighted_; }
    void setAdjustsImageWhenHighlighted(bool adjusts);
    bool adjustsImageWhenDisabled() const { return adjustsImageWhenDisabled_; }
    void setAdjustsImageWhenDisabled(bool adjusts);
    /// How much of its opacity a disabled button's image keeps.
    static constexpr CGFloat kDisabledImageAlpha = 0.4;

    // Geometry, overridable as on the platform.
    virtual CGRect contentRectForBounds(CGRect bounds) const;
    virtual CGRect titleRectForContentRect(CGRect contentRect) const;
    virtual CGRect imageRectForContentRect(CGRect contentRect) const;

    CGSize intrinsicContentSize() const override;
    /// The content's size; a wrapping title wraps at the width given (when it is positive).
    CGSize sizeThatFits(CGSize size) const override;
    void layoutSubviews() override;

    // State changes update what is shown.
    void setEnabled(bool enabled) override;
    void setSelected(bool selected) override;
    void setHighlighted(bool highlighted) override;
    void setSemanticContentAttribute(UISemanticContentAttribute attribute) override;
    void setContentHorizontalAlignment(UIControlContentHorizontalAlignment alignment) override;
    void setContentVerticalAlignment(UIControlContentVerticalAlignment alignment) override;
    void tintColorDidChange() override;

protected:
    UIButton() = default;

    /// Puts the current state's title, colours and image into the label and the image view.
    void updateContent();
    /// The title label if it has been made; asking never makes it (unlike `titleLabel()`).
    const UILabel* existingTitleLabel() const { return titleLabel_.get(); }

private:
    struct StateContent {
        std::optional<std::string> title;
        UIColorRef titleColor;
        UIImageRef image;
        NSAttributedStringRef attributedTitle;
    };
    /// The state's own entry, if it has one.
    const StateContent* own(unsigned long state) const;

    bool isRightToLeft() const;
    UIControlContentHorizontalAlignment resolvedHorizontalAlignment() const;
    /// The size the image takes: its own, or what constraints to constants on the view say.
    CGSize imageSize() const;
    /// The title's size when it may take at most `room`.
    CGSize titleSize(CGSize room) const;
    CGSize contentSize(CGFloat wrapWidth) const;
    void placeInContent(CGRect content, CGRect& imageRect, CGRect& titleRect) const;
    UIImageRef displayedImage(const UIImageRef& source);

    UIButtonType buttonType_ = UIButtonType::custom;
    std::map<unsigned long, StateContent> content_;
    std::shared_ptr<UILabel> titleLabel_;
    std::shared_ptr<UIImageView> imageView_;
    UIEdgeInsets contentEdgeInsets_;
    UIEdgeInsets titleEdgeInsets_;
    UIEdgeInsets imageEdgeInsets_;
    bool adjustsImageWhenHighlighted_ = true;
    bool adjustsImageWhenDisabled_ = true;
    CGSize laidOutContentSize_{-1, -1}; // the content size the last layout saw

    // Derived images, kept so that the image view keeps the same object while nothing changes.
    UIImageRef templateSource_, templateImage_;
    UIImageRef darkSource_, darkImage_;
    UIColorRef darkTint_;
};

namespace pelmora::detail {
/// The image darkened as a pressed button shows it; a template image is first filled with
/// `tint`. The result is an original-mode image.
PELMORA_EXPORT UIImageRef darkenedImage(const UIImage& image, const UIColorRef& tint);
} // namespace pelmora::detail
