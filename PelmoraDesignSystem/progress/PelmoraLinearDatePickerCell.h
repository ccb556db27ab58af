#pragma once

#include "platform/foundation/NSDate.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/collection/UICollectionViewCell.h"
#include "platform/uikit/layout/UIStackView.h"
#include "platform/uikit/text/UILabel.h"
#include "platform/uikit/view/UIView.h"

#include <array>
#include <memory>
#include <string>

/// One day of a `PelmoraLinearDatePicker`: a tile (corner radius 8) showing, top to bottom,
/// the abbreviated month (regular 14), the two-digit day of the month (bold 24), the weekday
/// name (regular 14), all white and in Indonesian, and a 10 × 10 dot, green for a weekday and
/// red for a weekend day. The tile is grey (text80) and turns green (green50) when selected.
///
/// Internal to the picker, which dequeues it under "PelmoraLinearDatePickerCell" and fills it
/// with `displayData`. The tile is built by the frame initialiser; the coder initialiser
/// builds nothing.
class PELMORA_EXPORT PelmoraLinearDatePickerCell : public UICollectionViewCell {
    NS_OBJECT(PelmoraLinearDatePickerCell, UICollectionViewCell)
public:
    void initWithFrame(CGRect frame) override;
    void initWithCoder(NSCoder& coder) override;

    /// Stores the state, then colours the tile for it.
    void setSelected(bool selected) override;

    /// Shows the day: its names and dot, and whether the tile takes taps (a weekend day does
    /// not; a weekday does again when a reused tile showed a weekend day before).
    void displayData(const NSDate& date);

    /// The date the tile shows: the moment the tile was made until `displayData` sets it.
    const NSDate& selectedDate() const { return selectedDate_; }

    // The parts, made on first use.
    const UIViewRef& containerView();
    const std::shared_ptr<UIStackView>& contentStackView();
    const std::shared_ptr<UILabel>& monthLabel();
    const std::shared_ptr<UILabel>& dayOfMonthLabel();
    const std::shared_ptr<UILabel>& dayLabel();
    const UIViewRef& bulletView();

protected:
    PelmoraLinearDatePickerCell() = default;

private:
    void setupView();
    /// Weekday name, two-digit day of the month and abbreviated month, in Indonesian.
    std::array<std::string, 3> getFormattedDateArray(const NSDate& date) const;

    NSDate selectedDate_;
    bool decoding_ = false;
    UIViewRef containerView_;
    std::shared_ptr<UIStackView> contentStackView_;
    std::shared_ptr<UILabel> monthLabel_;
    std::shared_ptr<UILabel> dayOfMonthLabel_;
    std::shared_ptr<UILabel> dayLabel_;
    UIViewRef bulletView_;
};
