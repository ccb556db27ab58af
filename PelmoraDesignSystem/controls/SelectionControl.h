#pragma once

#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/controls/UIButton.h"

/// A 24 × 24 icon followed by a wrapping title; every ended touch flips the selected state and
/// the icon follows it. The checkbox and the radio button differ only in their icons; neither
/// knows of a group (keeping one radio button of a group selected is the host's business).
///
/// Built in code with the no-argument initialiser (`NSObject::make<PelmoraCheckbox>()`, or
/// `create()`), which makes a custom-type button and sets it up. The frame and coder
/// initialisers build nothing; a control decoded from an interface file is set up by
/// `awakeFromNib`. The host sets the title with the button's title operations and observes
/// changes with target-action (touch-up-inside already sees the new state).
class PELMORA_EXPORT SelectionControl : public UIButton {
    NS_OBJECT(SelectionControl, UIButton)
public:
    /// The custom button type, then the set-up step.
    void init() override;
    void awakeFromNib() override;
    void prepareForInterfaceBuilder() override;

    /// Looked up afresh on every read; none when the bundle lacks the image. The base class has
    /// empty images.
    virtual UIImageRef selectedIcon() const;
    virtual UIImageRef unselectedIcon() const;

    /// The toolkit stores the state, then the icon follows it (no control event).
    void setSelected(bool selected) override;
    /// A plain title for the normal state keeps the title's line spacing: while the normal
    /// attributed title is only the set-up's spacing, it is rebuilt around the new text.
    void setTitle(std::optional<std::string> title, unsigned long state) override;

    /// Flips the state, then lets the toolkit send the control events.
    void touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) override;

    /// The toolkit's width; the height the title needs at the frame width − 32, at least 24.
    CGSize intrinsicContentSize() const override;
    /// A control placed by constraints first aligns its content to that height: to the top
    /// when the title wraps, else centred on the icon. Then the toolkit lays out, and the
    /// height follows the wrapped title when the width changes.
    void layoutSubviews() override;

protected:
    SelectionControl() = default;

    /// An image of the library's resource bundle.
    static UIImageRef bundleImage(const char* name);

private:
    void setupView();
    void updateIcon();
    /// The height the title needs at the current frame width, at least the icon's.
    CGFloat titleHeight() const;

    CGFloat invalidatedForWidth_ = -1;
};

/// The checkbox: "ic_checkbox_selected" and "ic_checkbox_unselected".
class PELMORA_EXPORT PelmoraCheckbox : public SelectionControl {
    NS_OBJECT(PelmoraCheckbox, SelectionControl)
public:
    static std::shared_ptr<PelmoraCheckbox> create() { return NSObject::make<PelmoraCheckbox>(); }

    UIImageRef selectedIcon() const override;
    UIImageRef unselectedIcon() const override;

protected:
    PelmoraCheckbox() = default;
};

/// The radio button: "ic_radio_selected" and "ic_radio_unselected".
class PELMORA_EXPORT PelmoraRadioButton : public SelectionControl {
    NS_OBJECT(PelmoraRadioButton, SelectionControl)
public:
    static std::shared_ptr<PelmoraRadioButton> create() {
        return NSObject::make<PelmoraRadioButton>();
    }

    UIImageRef selectedIcon() const override;
    UIImageRef unselectedIcon() const override;

protected:
    PelmoraRadioButton() = default;
};
