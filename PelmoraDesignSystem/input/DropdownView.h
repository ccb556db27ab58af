#pragma once

#include "PelmoraDesignSystem/input/DropdownItemView.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/controls/UIImageView.h"
#include "platform/uikit/events/UITapGestureRecognizer.h"
#include "platform/uikit/text/UILabel.h"
#include "platform/uikit/view/UIView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class PelmoraDropdown;

/// The dropdown's trigger: a bordered box showing the chosen item (or a grey placeholder)
/// with a chevron on the right. A tap puts its panel (`DropdownItemView`) in the key window
/// and slides it up; a choice made there comes back through `onItemChanged`.
///
/// Internal to the dropdown, which sets it up; built by its initialisers.
class PELMORA_EXPORT DropdownView : public UIView {
    NS_OBJECT(DropdownView, UIView)
    friend class PelmoraDropdown;

public:
    /// No placeholder, no selection, index 0, enabled; then the border, the label and the
    /// chevron, the tap recognizer, and the placeholder look.
    void initWithFrame(CGRect frame) override;
    void initWithCoder(NSCoder& coder) override;

    /// The label's text while nothing is selected. Read by the placeholder step only.
    const std::optional<std::string>& placeholder() const { return placeholder_; }
    void setPlaceholder(std::optional<std::string> placeholder) {
        placeholder_ = std::move(placeholder);
    }
    /// The chosen item. Assigning it changes nothing on screen until the placeholder step.
    const std::optional<std::string>& selectedItem() const { return selectedItem_; }
    void setSelectedItem(std::optional<std::string> item) { selectedItem_ = std::move(item); }
    /// The chosen item's index among the items; stored only.
    NSInteger selectedIndex() const { return selectedIndex_; }
    void setSelectedIndex(NSInteger index) { selectedIndex_ = index; }
    /// The dropdown's enabled flag; a disabled trigger does not open its panel.
    bool isEnabled() const { return isEnabled_; }
    void setIsEnabled(bool enabled) { isEnabled_ = enabled; }

    /// Called after the user chose an item (the selection is stored first).
    std::function<void()> onItemChanged;

    // The parts, made on first use.
    /// regular16, placed by constraints.
    const std::shared_ptr<UILabel>& textLabel();
    /// "ic_dropdown", 24 × 24, placed by constraints.
    const std::shared_ptr<UIImageView>& dropdownImageView();
    /// The panel: at first empty, then the one the last `updateItems` made.
    const std::shared_ptr<DropdownItemView>& dropdownItemView();
    const std::shared_ptr<UITapGestureRecognizer>& tapGesture() const { return tapGesture_; }

    /// Looks up `selectedItem` among `items` for `selectedIndex` (0 when it is not there; an
    /// absent item is looked up as ""), and replaces the panel with a new one for them. A
    /// panel on screen stays there until it is closed. The label does not change.
    void updateItems(const std::vector<std::string>& items,
                     const std::optional<std::string>& selectedItem);

protected:
    DropdownView() = default;

private:
    void setDefaults();
    void build();
    void setupLayout();
    /// The placeholder step: the selection in text100 when there is a non-empty one, else the
    /// placeholder (or nothing) in text50.
    void setupPlaceholder();
    /// The tap action ("showItemsWithSender:"): opens the panel in the key window.
    void showItems(std::shared_ptr<UITapGestureRecognizer> sender);
    /// Stores a choice made in the panel and reports it.
    void itemSelected(const std::string& item, NSInteger row);

    std::optional<std::string> placeholder_;
    std::optional<std::string> selectedItem_;
    NSInteger selectedIndex_ = 0;
    bool isEnabled_ = true;
    std::shared_ptr<UILabel> textLabel_;
    std::shared_ptr<UIImageView> dropdownImageView_;
    std::shared_ptr<DropdownItemView> dropdownItemView_;
    std::shared_ptr<UITapGestureRecognizer> tapGesture_;
    bool decoding_ = false;
};
