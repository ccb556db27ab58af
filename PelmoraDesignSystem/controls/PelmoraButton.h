#pragma once

#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/controls/UIButton.h"

#include <optional>
#include <string>

/// The library's push button: one of three styles (filled, unfilled, naked) and three sizes
/// (small, medium, large), a grey look when disabled, and an optional icon beside the title or
/// pinned to the button's edge.
///
/// Built in code with `PelmoraButton::create()` (the system button type, as the library's own
/// components use it) or `UIView::makeWithFrame<PelmoraButton>()`; from an interface file with
/// `makeWithCoder`, then the attributes by name, then `awakeFromNib`. A button made with a frame
/// keeps the toolkit's own look until `style` or `size` is set.
///
/// Interface-file attributes: "style" and "size" (integers), "isIconSeparated" (Boolean),
/// "iconSide" (string), "isEnabled" (Boolean, selector `setIsEnabled:`).
class PELMORA_EXPORT PelmoraButton : public UIButton {
    NS_OBJECT(PelmoraButton, UIButton)
public:
    enum class ButtonStyle : long { filled = 0, unfilled = 1, naked = 2 };
    enum class ButtonSize : long { small = 0, medium = 1, large = 2 };

    /// `init(rawValue:)`: the case with that raw value, or nothing.
    static std::optional<ButtonStyle> ButtonStyleFromRawValue(long rawValue);
    static std::optional<ButtonSize> ButtonSizeFromRawValue(long rawValue);
    /// `init(value:)`: the case with that raw value, else filled (style) or medium (size).
    static ButtonStyle ButtonStyleFromValue(long value);
    static ButtonSize ButtonSizeFromValue(long value);

    /// A button of the toolkit's system type (or another), set up.
    static std::shared_ptr<PelmoraButton> create(UIButtonType type = UIButtonType::system);

    /// Defaults, the toolkit's initialisation, then the set-up step; no style or size applied.
    void initWithFrame(CGRect frame) override;
    /// Defaults and decoding; the attributes arrive through the setters, then `awakeFromNib`
    /// sets the button up.
    void initWithCoder(NSCoder& coder) override;
    void awakeFromNib() override;
    void prepareForInterfaceBuilder() override;

    /// The raw value of a ButtonStyle, stored as given (even out of range). Setting it paints
    /// the style (out-of-range values paint filled) and invalidates the intrinsic size.
    long style() const { return style_; }
    void setStyle(long style);
    /// Stores the style's raw value, paints it and invalidates the intrinsic size (what the
    /// raw setter does; a value outside the cases paints filled).
    void setStyle(ButtonStyle style);
    /// The raw value of a ButtonSize, stored as given. Setting it sets the title font
    /// (out-of-range values give medium's) and invalidates the intrinsic size.
    long size() const { return size_; }
    void setSize(long size);
    /// Stores the size's raw value, sets its title font and invalidates the intrinsic size
    /// (what the raw setter does; a value outside the cases gives medium's font).
    void setSize(ButtonSize size);

    /// Read once by the set-up step: later changes have no effect.
    bool isIconSeparated() const { return isIconSeparated_; }
    void setIsIconSeparated(bool separated) { isIconSeparated_ = separated; }
    /// "left" puts the icon on the left; any other string on the right. Read once, like
    /// `isIconSeparated`.
    const std::string& iconSide() const { return iconSide_; }
    void setIconSide(std::string side) { iconSide_ = std::move(side); }

    /// The toolkit stores the state first, then the look follows it.
    void setEnabled(bool enabled) override;

    /// The toolkit's intrinsic width + 32; the height of the size (48 for an unknown size).
    CGSize intrinsicContentSize() const override;

    /// Paints the given colours now (absent ones stay as they are). Not remembered: the next
    /// style or enabled change paints over them.
    void setCustomColor(std::optional<CGColor> border, UIColorRef backgroundColor,
                        UIColorRef titleColor, UIColorRef tintColor);

protected:
    PelmoraButton() = default;

private:
    void setDefaults();
    void setupView();
    /// Paints the look of the style (or the disabled look); stores nothing.
    void paintStyle(ButtonStyle style);
    /// Sets the title font of the size; stores nothing.
    void applySizeFont(ButtonSize size);
    void applyDisabledColors();

    long style_ = 0;
    long size_ = 1;
    bool isIconSeparated_ = false;
    std::string iconSide_ = "left";
    bool decoding_ = false;
};

PELMORA_EXPORT long rawValue(PelmoraButton::ButtonStyle style);
PELMORA_EXPORT long rawValue(PelmoraButton::ButtonSize size);
