#include "PelmoraDesignSystem/progress/PelmoraLinearDatePickerCell.h"

#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "PelmoraDesignSystem/progress/DateExtensions.h"
#include "platform/foundation/NSDateFormatter.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSTimeZone.h"
#include "platform/uikit/layout/NSLayoutConstraint.h"

#include <string_view>

NS_DEFINE_CLASS(PelmoraLinearDatePickerCell, nullptr)

namespace {

constexpr CGFloat kCornerRadius = 8;
constexpr CGFloat kVerticalInset = 8;
constexpr CGFloat kSpacing = 4;
constexpr CGFloat kBulletSize = 10;
constexpr CGFloat kNameSize = 14;
constexpr CGFloat kDayOfMonthSize = 24;

UIColorRef rgb(CGFloat red, CGFloat green, CGFloat blue) {
    return UIColor::colorWithRed(red / 255, green / 255, blue / 255, 1);
}

// The dot's colours: green50 and red50 of the palette, fixed here.
struct DayBulletColor {
    static UIColorRef weekday() { return rgb(8, 184, 0); }
    static UIColorRef weekend() { return rgb(221, 23, 23); }
};

// The tile's colours: green50 and text80 of the palette, fixed here.
struct PelmoraLinearDatePickerStateColor {
    static UIColorRef selected() { return rgb(8, 184, 0); }
    static UIColorRef unelectedColor() { return rgb(109, 114, 120); }
};

std::shared_ptr<UILabel> makeLabel(UIFontRef font) {
    auto label = UIView::makeWithFrame<UILabel>();
    label->setFont(std::move(font));
    label->setTextColor(UIColor::whiteColor());
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    return label;
}

} // namespace

// Creation.

void PelmoraLinearDatePickerCell::initWithFrame(CGRect frame) {
    selectedDate_ = NSDate::date();
    super::initWithFrame(frame);
    // The view's coder initialiser starts with the frame initialiser; a decoded tile stays
    // unbuilt.
    if (!decoding_) setupView();
}

void PelmoraLinearDatePickerCell::initWithCoder(NSCoder& coder) {
    decoding_ = true;
    super::initWithCoder(coder);
    decoding_ = false;
}

void PelmoraLinearDatePickerCell::setupView() {
    setBackgroundColor(UIColor::clearColor());
    // The tile lies on the cell itself, above the (empty) content view.
    addSubview(containerView());
    containerView()->addSubview(contentStackView());
    // The weekday name goes on the cell first; joining the stack moves it there.
    addSubview(dayLabel());
    contentStackView()->addArrangedSubview(monthLabel());
    contentStackView()->addArrangedSubview(dayOfMonthLabel());
    contentStackView()->addArrangedSubview(dayLabel());
    contentStackView()->addArrangedSubview(bulletView());

    const auto& container = containerView();
    const auto& stack = contentStackView();
    NSLayoutConstraint::activateConstraints({
        container->topAnchor().constraintEqualToAnchor(topAnchor()),
        container->bottomAnchor().constraintEqualToAnchor(bottomAnchor()),
        container->leadingAnchor().constraintEqualToAnchor(leadingAnchor()),
        container->trailingAnchor().constraintEqualToAnchor(trailingAnchor()),
        stack->leadingAnchor().constraintEqualToAnchor(container->leadingAnchor()),
        stack->trailingAnchor().constraintEqualToAnchor(container->trailingAnchor()),
        stack->topAnchor().constraintEqualToAnchor(container->topAnchor(), kVerticalInset),
        stack->bottomAnchor().constraintEqualToAnchor(container->bottomAnchor(), -kVerticalInset),
        bulletView()->widthAnchor().constraintEqualToConstant(kBulletSize),
        bulletView()->heightAnchor().constraintEqualToConstant(kBulletSize),
    });
}

const UIViewRef& PelmoraLinearDatePickerCell::containerView() {
    if (!containerView_) {
        containerView_ = UIView::makeWithFrame();
        containerView_->setBackgroundColor(PelmoraLinearDatePickerStateColor::unelectedColor());
        containerView_->layer().setCornerRadius(kCornerRadius);
        containerView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    }
    return containerView_;
}

const std::shared_ptr<UIStackView>& PelmoraLinearDatePickerCell::contentStackView() {
    if (!contentStackView_) {
        contentStackView_ = UIStackView::makeWithArrangedSubviews({});
        contentStackView_->setAxis(UILayoutConstraintAxis::vertical);
        contentStackView_->setAlignment(UIStackViewAlignment::center);
        contentStackView_->setDistribution(UIStackViewDistribution::fillProportionally);
        contentStackView_->setSpacing(kSpacing);
        contentStackView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    }
    return contentStackView_;
}

const std::shared_ptr<UILabel>& PelmoraLinearDatePickerCell::monthLabel() {
    if (!monthLabel_) monthLabel_ = makeLabel(PelmoraFonts::regular(kNameSize));
    return monthLabel_;
}

const std::shared_ptr<UILabel>& PelmoraLinearDatePickerCell::dayOfMonthLabel() {
    if (!dayOfMonthLabel_) dayOfMonthLabel_ = makeLabel(PelmoraFonts::bold(kDayOfMonthSize));
    return dayOfMonthLabel_;
}

const std::shared_ptr<UILabel>& PelmoraLinearDatePickerCell::dayLabel() {
    if (!dayLabel_) dayLabel_ = makeLabel(PelmoraFonts::regular(kNameSize));
    return dayLabel_;
}

const UIViewRef& PelmoraLinearDatePickerCell::bulletView() {
    if (!bulletView_) {
        bulletView_ = UIView::makeWithFrame();
        bulletView_->setBackgroundColor(DayBulletColor::weekday());
        bulletView_->layer().setCornerRadius(kBulletSize / 2);
        bulletView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    }
    return bulletView_;
}

// State.

void PelmoraLinearDatePickerCell::setSelected(bool selected) {
    super::setSelected(selected);
    containerView()->setBackgroundColor(isSelected()
                                            ? PelmoraLinearDatePickerStateColor::selected()
                                            : PelmoraLinearDatePickerStateColor::unelectedColor());
}

void PelmoraLinearDatePickerCell::displayData(const NSDate& date) {
    selectedDate_ = date;
    const bool weekend = isWeekend(date);
    setUserInteractionEnabled(!weekend);
    bulletView()->setBackgroundColor(weekend ? DayBulletColor::weekend()
                                             : DayBulletColor::weekday());
    const auto parts = getFormattedDateArray(date);
    dayLabel()->setText(parts[0]);
    dayOfMonthLabel()->setText(parts[1]);
    monthLabel()->setText(parts[2]);
}

std::array<std::string, 3>
PelmoraLinearDatePickerCell::getFormattedDateArray(const NSDate& date) const {
    const auto formatter = NSDateFormatter::create();
    formatter->setLocale(NSLocale::localeWithLocaleIdentifier("id"));
    formatter->setDateFormat("EEEE-dd-MMM");
    formatter->setTimeZone(NSTimeZone::defaultTimeZone());
    const std::string text = formatter->stringFromDate(date);
    // The pattern gives three parts; a date the formatter cannot write leaves them empty.
    std::array<std::string, 3> parts;
    std::size_t part = 0;
    for (std::size_t at = 0; part < parts.size(); ++part) {
        const std::size_t dash = text.find('-', at);
        parts[part] = text.substr(at, dash == std::string::npos ? std::string::npos : dash - at);
        if (dash == std::string::npos) break;
        at = dash + 1;
    }
    return parts;
}
