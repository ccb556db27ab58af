#pragma once

#include "PelmoraDesignSystem/progress/PelmoraLinearDatePickerDataSource.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/collection/UICollectionView.h"
#include "platform/uikit/view/UIView.h"

#include <memory>
#include <optional>

/// What a `PelmoraLinearDatePicker` tells about the user's taps. The picker holds its
/// delegate weakly.
class PELMORA_EXPORT PelmoraLinearDatePickerDelegate {
public:
    /// The user tapped the tile of `date` (a date of the picker's list, at its time of day).
    virtual void datePickerDidSelect(const NSDate& date) = 0;

protected:
    ~PelmoraLinearDatePickerDelegate() = default;
};

/// A horizontally scrolling strip of day tiles from `startDate` to `endDate`, one tile per
/// day, that lets the user pick one weekday. Each tile shows the abbreviated month, the
/// two-digit day of the month and the weekday name in Indonesian over a dot, green for a
/// weekday and red for Saturday and Sunday. Weekend tiles take no taps; a tap on another tile
/// selects it (it turns green, the previous one turns grey again) and tells the delegate.
///
///     auto picker = UIView::makeWithFrame<PelmoraLinearDatePicker>(CGRectMake(0, 0, 390, 100));
///     picker->setDelegate(host);
///     picker->setSelectedDate(NSDate::date());
///
/// By default the strip runs from the moment the picker is made to seven days later: today and
/// the next seven days. Tiles are as high as the picker and 0.54 of that wide, 10 apart. Days
/// are counted in the current calendar and the default time zone, at the time of day of
/// `startDate`. Built by its initialisers, and set up again by `awakeFromNib` and
/// `prepareForInterfaceBuilder`.
class PELMORA_EXPORT PelmoraLinearDatePicker : public UIView {
    NS_OBJECT(PelmoraLinearDatePicker, UIView)
public:
    /// The defaults (now, and now plus seven days), then the strip.
    void initWithFrame(CGRect frame) override;
    void initWithCoder(NSCoder& coder) override;
    /// Set the strip up again (the base class's hooks are not called).
    void awakeFromNib() override;
    void prepareForInterfaceBuilder() override;

    /// Setting either end lists the days again and reloads the strip (the selection goes with
    /// the tiles whose positions remain).
    const NSDate& startDate() const { return startDate_; }
    void setStartDate(const NSDate& date);
    const NSDate& endDate() const { return endDate_; }
    void setEndDate(const NSDate& date);

    template <class T> void setDelegate(const std::shared_ptr<T>& delegate) {
        delegate_ = std::shared_ptr<PelmoraLinearDatePickerDelegate>(delegate, delegate.get());
    }
    void setDelegate(std::nullptr_t) { delegate_.reset(); }
    std::shared_ptr<PelmoraLinearDatePickerDelegate> delegate() const { return delegate_.lock(); }

    /// Selects the first tile of the same day as `date` (as the user's locale writes the day in
    /// its short date style, in the default time zone; times of day are ignored) and scrolls it
    /// to the middle, animated. A day that is not listed changes nothing. The delegate is not
    /// told.
    void setSelectedDate(const NSDate& date);

    // The parts, made on first use.
    /// Horizontal flow layout at its defaults; indicators hidden; clear.
    const std::shared_ptr<UICollectionView>& collectionView();
    /// Owned by the picker.
    const std::shared_ptr<PelmoraLinearDatePickerDataSource>& dataSource();

protected:
    PelmoraLinearDatePicker() = default;

private:
    void setDefaults();
    void setupView();
    void reloadDays();
    std::optional<NSInteger> getSelectedDateIndex(const NSDate& date) const;

    NSDate startDate_;
    NSDate endDate_;
    std::weak_ptr<PelmoraLinearDatePickerDelegate> delegate_;
    std::shared_ptr<UICollectionView> collectionView_;
    std::shared_ptr<PelmoraLinearDatePickerDataSource> dataSource_;
    bool decoding_ = false;
    bool pinned_ = false;
};
