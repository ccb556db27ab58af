#pragma once

#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/bars/UITabBarItem.h"
#include "platform/uikit/text/UIFont.h"

#include <memory>

/// A tab bar item whose title grows from 10 to 12 points and moves down a little while its tab
/// is the selected one. Give one to each view controller of a `PelmoraBottomBarController`,
/// which keeps `isSelected` in step with the user's taps.
///
/// The look goes into the item's normal-state title text attributes (the font only: the bar's
/// colours stay in charge of the title colour) and its title position adjustment:
///
/// | `isSelected` | title font                 | title position adjustment |
/// |--------------|----------------------------|---------------------------|
/// | true         | `selectedFont`, regular 12 | (0, −1.5)                 |
/// | false        | `normalFont`, regular 10   | (0, −3)                   |
///
/// A new item applies no look: it keeps the toolkit's default title attributes and position
/// until `isSelected` is first set.
class PELMORA_EXPORT PelmoraBottomBarItem : public UITabBarItem {
    NS_OBJECT(PelmoraBottomBarItem, UITabBarItem)
public:
    /// The no-argument initialiser; set the title and images afterwards. The toolkit's
    /// `UITabBarItem::create<PelmoraBottomBarItem>(title, image, ...)` works as well.
    static std::shared_ptr<PelmoraBottomBarItem> create();

    /// `isSelected` false and the two fonts, then the toolkit's initialiser.
    void init() override;
    /// The same, then the toolkit's decoding of the item.
    void initWithCoder(NSCoder& coder) override;

    bool isSelected() const { return isSelected_; }
    /// Stores the value and applies its look; "setIsSelected:" by name.
    void setIsSelected(bool isSelected);

    /// Regular face at 12 points (the `caption12` text style).
    const UIFontRef& selectedFont() const { return selectedFont_; }
    /// Regular face at 10 points.
    const UIFontRef& normalFont() const { return normalFont_; }

    /// Sets the title font for `isSelectedItem`, and the title position for the stored
    /// `isSelected`.
    void changeStyle(bool isSelectedItem);

protected:
    PelmoraBottomBarItem() = default;

private:
    void setUpFonts();

    bool isSelected_ = false;
    UIFontRef selectedFont_;
    UIFontRef normalFont_;
};
