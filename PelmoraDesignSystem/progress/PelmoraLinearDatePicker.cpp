#include "PelmoraDesignSystem/progress/PelmoraLinearDatePicker.h"

#include "PelmoraDesignSystem/progress/DateExtensions.h"
#include "PelmoraDesignSystem/progress/PelmoraLinearDatePickerCell.h"
#include "platform/foundation/NSCalendar.h"
#include "platform/foundation/NSDateFormatter.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSTimeZone.h"
#include "platform/uikit/collection/UICollectionViewFlowLayout.h"
#include "platform/uikit/layout/NSLayoutConstraint.h"

NS_DEFINE_CLASS(PelmoraLinearDatePicker, nullptr)

namespace {

constexpr NSInteger kDefaultDays = 7;

} // namespace

// Creation.

void PelmoraLinearDatePicker::setDefaults() {
    startDate_ = NSDate::date();
    // Read a moment after the start, so never earlier than start plus seven days.
    endDate_ = NSCalendar::currentCalendar()
                   ->dateByAddingUnit(NSCalendarUnit::day, kDefaultDays, NSDate::date())
                   .value_or(startDate_);
}

void PelmoraLinearDatePicker::initWithFrame(CGRect frame) {
    if (!decoding_) setDefaults();
    super::initWithFrame(frame);
    // The view's coder initialiser starts with the frame initialiser; the coder path sets up
    // once the view's own attributes are decoded.
    if (!decoding_) setupView();
}

void PelmoraLinearDatePicker::initWithCoder(NSCoder& coder) {
    setDefaults();
    decoding_ = true;
    super::initWithCoder(coder);
    decoding_ = false;
    setupView();
}

void PelmoraLinearDatePicker::awakeFromNib() {
    setupView();
}

void PelmoraLinearDatePicker::prepareForInterfaceBuilder() {
    setupView();
}

void PelmoraLinearDatePicker::setupView() {
    dataSource()->caller = weakSelf<PelmoraLinearDatePicker>();
    collectionView()->setDelegate(dataSource());
    collectionView()->setDataSource(dataSource());
    addSubview(collectionView());
    // Pinned once: running the set-up again keeps the same four constraints.
    if (!pinned_) {
        pinned_ = true;
        const auto& strip = collectionView();
        NSLayoutConstraint::activateConstraints({
            strip->topAnchor().constraintEqualToAnchor(topAnchor()),
            strip->bottomAnchor().constraintEqualToAnchor(bottomAnchor()),
            strip->leadingAnchor().constraintEqualToAnchor(leadingAnchor()),
            strip->trailingAnchor().constraintEqualToAnchor(trailingAnchor()),
        });
    }
    reloadDays();
}

const std::shared_ptr<UICollectionView>& PelmoraLinearDatePicker::collectionView() {
    if (!collectionView_) {
        auto layout = UICollectionViewFlowLayout::layout();
        layout->setScrollDirection(UICollectionViewScrollDirection::horizontal);
        collectionView_ = UICollectionView::makeWithFrame(frame(), layout);
        collectionView_->setShowsHorizontalScrollIndicator(false);
        collectionView_->setShowsVerticalScrollIndicator(false);
        collectionView_->setBackgroundColor(UIColor::clearColor());
        collectionView_->setTranslatesAutoresizingMaskIntoConstraints(false);
        collectionView_->registerClassForCellWithReuseIdentifier<PelmoraLinearDatePickerCell>(
            PelmoraLinearDatePickerDataSource::cellIdentifier);
    }
    return collectionView_;
}

const std::shared_ptr<PelmoraLinearDatePickerDataSource>& PelmoraLinearDatePicker::dataSource() {
    if (!dataSource_) dataSource_ = PelmoraLinearDatePickerDataSource::create();
    return dataSource_;
}

// The range.

void PelmoraLinearDatePicker::setStartDate(const NSDate& date) {
    startDate_ = date;
    reloadDays();
}

void PelmoraLinearDatePicker::setEndDate(const NSDate& date) {
    endDate_ = date;
    reloadDays();
}

void PelmoraLinearDatePicker::reloadDays() {
    dataSource()->items = dates(startDate_, endDate_);
    collectionView()->reloadData();
}

// Selection.

std::optional<NSInteger> PelmoraLinearDatePicker::getSelectedDateIndex(const NSDate& date) const {
    if (!dataSource_) return std::nullopt;
    const auto formatter = NSDateFormatter::create();
    formatter->setLocale(NSLocale::currentLocale());
    formatter->setTimeZone(NSTimeZone::defaultTimeZone());
    formatter->setDateStyle(NSDateFormatterStyle::shortStyle);
    formatter->setTimeStyle(NSDateFormatterStyle::noStyle);
    const std::string target = formatter->stringFromDate(date);
    const auto& items = dataSource_->items;
    for (std::size_t index = 0; index < items.size(); ++index)
        if (formatter->stringFromDate(items[index]) == target) return static_cast<NSInteger>(index);
    return std::nullopt;
}

void PelmoraLinearDatePicker::setSelectedDate(const NSDate& date) {
    const auto index = getSelectedDateIndex(date);
    if (!index) return;
    const NSIndexPath indexPath(*index, 0);
    collectionView()->selectItemAtIndexPath(indexPath, true,
                                            UICollectionViewScrollPositionCenteredHorizontally);
    collectionView()->scrollToItemAtIndexPath(
        indexPath, UICollectionViewScrollPositionCenteredHorizontally, true);
}
