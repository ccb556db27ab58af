#pragma once

#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/drawing/UIImage.h"
#include "platform/uikit/view/UIView.h"

#include <string>
#include <utility>

class TabContainer;

/// One tab of a `PelmoraTab`: its title, an optional icon (drawn in the tab's colour), the view
/// shown as its page, and whether it starts selected.
///
/// A value: the tab component keeps copies of the items it is given, so changing an item after
/// handing it over changes nothing on screen. The page view itself is shared, not copied.
class PELMORA_EXPORT TabItem {
public:
    TabItem(std::string title, UIImageRef icon, UIViewRef view, bool isSelected)
        : title_(std::move(title))
        , icon_(std::move(icon))
        , view_(std::move(view))
        , isSelected_(isSelected) {}

    // Read by the tab component's strips; hosts build items and hand them over.
    const std::string& title() const { return title_; }
    /// None for a text-only tab.
    const UIImageRef& icon() const { return icon_; }
    /// The page content; a missing view gives an empty page.
    const UIViewRef& view() const { return view_; }
    bool isSelected() const { return isSelected_; }

private:
    // Only the header strip moves the selection, in its own copy of the items.
    friend class TabContainer;

    std::string title_;
    UIImageRef icon_;
    UIViewRef view_;
    bool isSelected_;
};
