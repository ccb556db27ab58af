#pragma once

#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/controls/UIButton.h"
#include "platform/uikit/controls/UIPickerView.h"
#include "platform/uikit/view/UIView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/// The dropdown's picker panel: a clear view over the whole screen holding a white container
/// (200 high) with a header of "Cancel" and "Choose" and a one-column wheel of the items.
/// The container starts just below the screen's bottom edge; the trigger (`DropdownView`)
/// puts the panel in the key window and slides the container up, and `hide()` slides it down
/// again and takes the panel out of the window.
///
/// Internal to the dropdown. Its geometry comes from the main screen's bounds of the moment
/// it is made and does not follow later changes of the screen.
class PELMORA_EXPORT DropdownItemView : public UIView,
                                        public UIPickerViewDataSource,
                                        public UIPickerViewDelegate {
    NS_OBJECT(DropdownItemView, UIView)
public:
    /// The height of the white part; open, it sits this far above the screen's bottom edge.
    static constexpr CGFloat containerHeight = 200;

    /// The panel for `items`, its wheel on the first item equal to `selectedItem` (an absent
    /// one is looked up as ""), or on the first row when none is.
    static std::shared_ptr<DropdownItemView> create(std::vector<std::string> items,
                                                    std::optional<std::string> selectedItem);
    /// The index of the first item equal to `selectedItem` (an absent one counts as ""), else
    /// 0: the row a panel opens on, and the trigger's index for a selection.
    static NSInteger rowOf(const std::vector<std::string>& items,
                           const std::optional<std::string>& selectedItem);

    /// The initialiser: captures the screen, covers it, then lays out the panel and loads the
    /// wheel.
    void initWithItems(std::vector<std::string> items, std::optional<std::string> selectedItem);
    /// A panel has no frame of its own choosing: the generic factories give an empty panel
    /// over the screen, whatever frame they pass.
    void initWithFrame(CGRect frame) override;
    /// An empty panel over the screen (the view's decoded attributes aside).
    void initWithCoder(NSCoder& coder) override;

    /// Called with the item and its row when the user chooses.
    std::function<void(const std::string& item, NSInteger row)> onItemSelectedAction;

    const std::vector<std::string>& items() const { return items_; }
    const std::optional<std::string>& selectedItem() const { return selectedItem_; }
    /// The main screen's bounds when the panel was made.
    CGRect screenSize() const { return screenSize_; }

    // The parts, made on first use.
    /// At (0, screen height) and 200 high, white, placed by frame.
    const UIViewRef& containerView();
    /// neutrals10, 40 high across the top of the container.
    const UIViewRef& headerView();
    const std::shared_ptr<UIButton>& cancelButton();
    const std::shared_ptr<UIButton>& chooseButton();
    const std::shared_ptr<UIPickerView>& pickerView();

    /// "cancelButtonTapped:": closes the panel.
    void cancelButtonTapped(std::shared_ptr<NSObject> sender);
    /// "chooseButtonTapped:": with no items nothing happens and the panel stays; otherwise the
    /// wheel's row goes to `onItemSelectedAction` and the panel closes.
    void chooseButtonTapped(std::shared_ptr<NSObject> sender);
    /// Clears the backdrop and slides the container below the screen in 0.3 s, then leaves
    /// the window.
    void hide();

    // The wheel's data source and delegate: one component, a row per item titled by it.
    NSInteger numberOfComponentsInPickerView(UIPickerView& pickerView) override;
    NSInteger pickerViewNumberOfRowsInComponent(UIPickerView& pickerView,
                                                NSInteger component) override;
    std::optional<std::string> pickerViewTitleForRow(UIPickerView& pickerView, NSInteger row,
                                                     NSInteger component) override;

protected:
    DropdownItemView() = default;

private:
    void setupLayout();
    void setupPickerView();
    std::shared_ptr<UIButton> makeHeaderButton(const char* title, const char* action);

    // The data source and delegate by name, as the toolkit's selectors.
    NSInteger numberOfComponentsValue(std::shared_ptr<UIPickerView> pickerView);
    NSInteger numberOfRowsValue(std::shared_ptr<UIPickerView> pickerView, NSInteger component);
    std::optional<std::string> titleValue(std::shared_ptr<UIPickerView> pickerView, NSInteger row,
                                          NSInteger component);

    std::vector<std::string> items_;
    std::optional<std::string> selectedItem_;
    CGRect screenSize_;
    UIViewRef containerView_;
    UIViewRef headerView_;
    std::shared_ptr<UIButton> cancelButton_;
    std::shared_ptr<UIButton> chooseButton_;
    std::shared_ptr<UIPickerView> pickerView_;
    bool decoding_ = false;
};
