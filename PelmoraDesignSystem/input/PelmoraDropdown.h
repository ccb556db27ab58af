#pragma once

#include "PelmoraDesignSystem/input/BaseFieldView.h"
#include "PelmoraDesignSystem/input/DropdownView.h"
#include "platform/foundation/PelmoraExport.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class PelmoraDropdown;

/// What a `PelmoraDropdown` tells its host.
class PELMORA_EXPORT PelmoraDropdownDelegate {
public:
    /// The user chose an item with "Choose"; `text` and `selectedIndex` already read the new
    /// choice. Not called for choices the host makes in code.
    virtual void dropdownItemChanged(PelmoraDropdown& dropdown) = 0;

protected:
    ~PelmoraDropdownDelegate() = default;
};

/// The library's single-choice form field: the field frame (title, helper and error line)
/// around a bordered trigger that shows the chosen item, or the placeholder in grey, beside a
/// chevron. A tap on the trigger slides a panel up from the bottom of the screen over a dimmed
/// backdrop, with "Cancel", "Choose" and a wheel of the items; "Choose" takes the wheel's row,
/// shows it in the trigger and tells the delegate.
///
/// Built by `awakeFromNib`. A host that makes it in code sets `title`, `helperText` and
/// `placeholder` first (the trigger copies the placeholder when it is made, which any use of
/// `items`, `text`, `selectedIndex`, `isEnabled` or the error line also does), then wakes it
/// and fills it:
///
///     auto dropdown = UIView::makeWithFrame<PelmoraDropdown>();
///     dropdown->setTitle("Pekerjaan");
///     dropdown->setPlaceholder("Pilih pekerjaan");
///     dropdown->awakeFromNib();
///     dropdown->setItems({"Karyawan swasta", "Wiraswasta"});
///
/// A disabled dropdown shows a grey trigger and does not open its panel. With no key window
/// a tap shows nothing and changes nothing.
///
/// Interface-file attributes: "title", "helperText", "placeholder", "text" (strings),
/// "isEnabled" (Boolean, selector `setIsEnabled:`). The items are set in code.
class PELMORA_EXPORT PelmoraDropdown : public BaseFieldView {
    NS_OBJECT(PelmoraDropdown, BaseFieldView)
public:
    /// No items, enabled, no delegate, then the frame's initial values; nothing built.
    void initWithFrame(CGRect frame) override;
    void initWithCoder(NSCoder& coder) override;

    /// The frame's column, then the title label, the trigger (48 high) and the helper label
    /// in it, and the trigger's choices routed to the delegate. Runs once.
    void setupView() override;

    const std::vector<std::string>& items() const { return items_; }
    /// Stores the items and gives the trigger a new panel for them, its wheel on the current
    /// `text` (or on the first row). The trigger's label does not change.
    void setItems(std::vector<std::string> items);

    /// The chosen item; "" when it equals the placeholder (two absent values are equal), so:
    /// nothing chosen and a placeholder gives none, nothing chosen and no placeholder "".
    std::optional<std::string> text() const override;
    /// Chooses `text` in code: the trigger shows it (an absent or empty one shows the
    /// placeholder), the index becomes its position among the items (0 when it is not there)
    /// and the panel is made again on it. No delegate call.
    void setText(std::optional<std::string> text) override;

    /// The trigger's index of the choice. Assigning stores it only: label and wheel stay.
    NSInteger selectedIndex() const;
    void setSelectedIndex(NSInteger index);

    bool isEnabled() const { return isEnabled_; }
    /// Stores the flag and gives the trigger its background: neutrals00 enabled, neutrals20
    /// disabled. Until the first assignment the trigger keeps the toolkit's default.
    void setIsEnabled(bool enabled);

    /// Held weakly.
    void setDelegate(const std::shared_ptr<PelmoraDropdownDelegate>& delegate) {
        delegate_ = delegate;
    }
    std::shared_ptr<PelmoraDropdownDelegate> delegate() const { return delegate_.lock(); }

    /// The helper line shows the message in red50 and the trigger's border turns red50.
    void showError(const std::string& errorMessage) override;
    /// The frame's hide, then the trigger's border back to neutrals60.
    void hideError() override;

    /// The current frame width by 84.
    CGSize intrinsicContentSize() const override;

    /// The trigger, made on first use with the placeholder of that moment. Internal: hosts
    /// use the settings above.
    const std::shared_ptr<DropdownView>& dropdownView() const;

private:
    void setDefaults();
    void reportChange();

    std::vector<std::string> items_;
    bool isEnabled_ = true;
    std::weak_ptr<PelmoraDropdownDelegate> delegate_;
    mutable std::shared_ptr<DropdownView> dropdownView_;
};
