#include "PelmoraDesignSystem/cards/PelmoraCard.h"

#include "PelmoraDesignSystem/foundations/LayerShadow.h"
#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "platform/uikit/events/UITapGestureRecognizer.h"

NS_DEFINE_CLASS(PelmoraCard, [](NSClass& c) {
    c.property("title", &PelmoraCard::setTitle, &PelmoraCard::titleValue)
        .property("secondaryText", &PelmoraCard::setSecondaryText, &PelmoraCard::secondaryTextValue)
        .property("content", &PelmoraCard::setContent, &PelmoraCard::contentValue)
        .property("image", &PelmoraCard::setImage, &PelmoraCard::image)
        .property("primaryButtonTitle", &PelmoraCard::setPrimaryButtonTitle,
                  &PelmoraCard::primaryButtonTitleValue)
        .property("secondaryButtonTitle", &PelmoraCard::setSecondaryButtonTitle,
                  &PelmoraCard::secondaryButtonTitleValue)
        .property("type", &PelmoraCard::setType, &PelmoraCard::type)
        .method("primaryButtonTapped:", &PelmoraCard::primaryButtonTapped)
        .method("secondaryButtonTapped:", &PelmoraCard::secondaryButtonTapped)
        .method("cardImageTapped:", &PelmoraCard::cardImageTapped);
})

namespace {

constexpr CGFloat kInset = 16;
constexpr CGFloat kBodyGap = 16;
constexpr CGFloat kButtonGap = 24;
constexpr CGFloat kButtonSpacing = 8;
constexpr CGFloat kTitleSize = 20;
constexpr CGFloat kTextSize = 14;
// The artwork of a picture card: 180 high on a 296-wide content area (a 328-point card).
constexpr CGFloat kPictureWidth = 296;
constexpr CGFloat kPictureHeight = 180;

KeyValue optionalValue(const std::optional<std::string>& value) {
    return value ? KeyValue(*value) : KeyValue();
}

} // namespace

// Raw values.

std::optional<PelmoraCard::CardType> PelmoraCard::CardTypeFromRawValue(std::string_view raw) {
    for (CardType type : {CardType::singleAction, CardType::doubleAction, CardType::withImage})
        if (raw == rawValue(type)) return type;
    return std::nullopt;
}

PelmoraCard::CardType PelmoraCard::CardTypeFromValue(std::string_view value) {
    return CardTypeFromRawValue(value).value_or(CardType::singleAction);
}

std::string_view rawValue(PelmoraCard::CardType type) {
    switch (type) {
    case PelmoraCard::CardType::singleAction:
        return "singleAction";
    case PelmoraCard::CardType::doubleAction:
        return "doubleAction";
    case PelmoraCard::CardType::withImage:
        return "withImage";
    }
    return "";
}

// Settings by name.

KeyValue PelmoraCard::titleValue() const {
    return optionalValue(title_);
}

KeyValue PelmoraCard::secondaryTextValue() const {
    return optionalValue(secondaryText_);
}

KeyValue PelmoraCard::contentValue() const {
    return optionalValue(content_);
}

KeyValue PelmoraCard::primaryButtonTitleValue() const {
    return optionalValue(primaryButtonTitle_);
}

KeyValue PelmoraCard::secondaryButtonTitleValue() const {
    return optionalValue(secondaryButtonTitle_);
}

// Creation.

void PelmoraCard::setDefaults() {
    title_.reset();
    secondaryText_.reset();
    content_.reset();
    image_ = nullptr;
    primaryButtonTitle_.reset();
    secondaryButtonTitle_.reset();
    type_ = "singleAction";
    delegate_.reset();
}

void PelmoraCard::initWithFrame(CGRect frame) {
    setDefaults();
    super::initWithFrame(frame);
}

void PelmoraCard::initWithCoder(NSCoder& coder) {
    setDefaults();
    super::initWithCoder(coder);
}

void PelmoraCard::awakeFromNib() {
    setupView();
}

void PelmoraCard::prepareForInterfaceBuilder() {
    setupView();
}

// Texts and picture: shown at once.

void PelmoraCard::setTitle(std::optional<std::string> title) {
    title_ = std::move(title);
    titleLabel()->setText(title_);
}

void PelmoraCard::setSecondaryText(std::optional<std::string> secondaryText) {
    secondaryText_ = std::move(secondaryText);
    secondaryTextLabel()->setText(secondaryText_);
}

void PelmoraCard::setContent(std::optional<std::string> content) {
    content_ = std::move(content);
    contentLabel()->setText(content_);
}

void PelmoraCard::setImage(UIImageRef image) {
    image_ = std::move(image);
    cardImageView()->setImage(image_);
}

// The subviews.

const std::shared_ptr<UIView>& PelmoraCard::containerView() {
    if (!containerView_) {
        containerView_ = UIView::makeWithFrame();
        containerView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    }
    return containerView_;
}

const std::shared_ptr<UILabel>& PelmoraCard::titleLabel() {
    if (!titleLabel_) {
        titleLabel_ = UIView::makeWithFrame<UILabel>();
        titleLabel_->setTranslatesAutoresizingMaskIntoConstraints(false);
        titleLabel_->setFont(UIFont::boldSystemFontOfSize(kTitleSize));
        titleLabel_->setTextColor(PelmoraColors::neutrals100());
        titleLabel_->setNumberOfLines(1);
        titleLabel_->setText(title_);
    }
    return titleLabel_;
}

const std::shared_ptr<UILabel>& PelmoraCard::secondaryTextLabel() {
    if (!secondaryTextLabel_) {
        secondaryTextLabel_ = UIView::makeWithFrame<UILabel>();
        secondaryTextLabel_->setTranslatesAutoresizingMaskIntoConstraints(false);
        secondaryTextLabel_->setFont(PelmoraFonts::regular(kTextSize));
        secondaryTextLabel_->setTextColor(PelmoraColors::text80());
        secondaryTextLabel_->setNumberOfLines(1);
        secondaryTextLabel_->setText(secondaryText_);
    }
    return secondaryTextLabel_;
}

const std::shared_ptr<UILabel>& PelmoraCard::contentLabel() {
    if (!contentLabel_) {
        contentLabel_ = UIView::makeWithFrame<UILabel>();
        contentLabel_->setTranslatesAutoresizingMaskIntoConstraints(false);
        contentLabel_->setFont(PelmoraFonts::regular(kTextSize));
        contentLabel_->setTextColor(PelmoraColors::text80());
        contentLabel_->setNumberOfLines(0);
        contentLabel_->setText(content_);
    }
    return contentLabel_;
}

const std::shared_ptr<UIImageView>& PelmoraCard::cardImageView() {
    if (!cardImageView_) {
        cardImageView_ = UIView::makeWithFrame<UIImageView>();
        cardImageView_->setTranslatesAutoresizingMaskIntoConstraints(false);
        cardImageView_->setImage(image_);
    }
    return cardImageView_;
}

const std::shared_ptr<UIStackView>& PelmoraCard::actionContainer() {
    if (!actionContainer_) {
        actionContainer_ = UIView::makeWithFrame<UIStackView>();
        actionContainer_->setTranslatesAutoresizingMaskIntoConstraints(false);
        actionContainer_->setAxis(UILayoutConstraintAxis::horizontal);
        actionContainer_->setSpacing(kButtonSpacing);
        actionContainer_->setDistribution(UIStackViewDistribution::fillProportionally);
    }
    return actionContainer_;
}

const std::shared_ptr<PelmoraButton>& PelmoraCard::primaryButton() {
    if (!primaryButton_)
        primaryButton_ = makeButton(PelmoraButton::ButtonStyle::filled, primaryButtonTitle_,
                                    "primaryButtonTapped:");
    return primaryButton_;
}

const std::shared_ptr<PelmoraButton>& PelmoraCard::secondaryButton() {
    if (!secondaryButton_)
        secondaryButton_ = makeButton(PelmoraButton::ButtonStyle::unfilled, secondaryButtonTitle_,
                                      "secondaryButtonTapped:");
    return secondaryButton_;
}

std::shared_ptr<PelmoraButton> PelmoraCard::makeButton(PelmoraButton::ButtonStyle style,
                                                       const std::optional<std::string>& title,
                                                       const char* action) {
    auto button = PelmoraButton::create(UIButtonType::system);
    button->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The two-button row and the picture card take the small size; only the exact raw
    // strings count, as for the layout.
    const auto type = CardTypeFromRawValue(type_);
    const bool small = type == CardType::doubleAction || type == CardType::withImage;
    button->setSize(small ? PelmoraButton::ButtonSize::small : PelmoraButton::ButtonSize::medium);
    button->setStyle(style);
    if (title) button->setTitle(*title, UIControlStateNormal);
    button->addTarget(self(), action, UIControlEventTouchUpInside);
    return button;
}

// Set-up.

void PelmoraCard::setupView() {
    // The type and the button titles are read once; a second wake (design time after
    // decoding) would only stack a second set of constraints on the first.
    if (isBuilt_) return;
    isBuilt_ = true;

    setBackgroundColor(PelmoraColors::neutrals00());
    applyStandardShadow(layer());

    UIView& area = *containerView();
    addSubview(containerView());
    NSLayoutConstraint::activateConstraints({
        area.leadingAnchor().constraintEqualToAnchor(leadingAnchor(), kInset),
        area.topAnchor().constraintEqualToAnchor(topAnchor(), kInset),
        area.trailingAnchor().constraintEqualToAnchor(trailingAnchor(), -kInset),
        area.bottomAnchor().constraintEqualToAnchor(bottomAnchor(), -kInset),
    });

    UILabel& title = *titleLabel();
    area.addSubview(titleLabel());
    auto titleTop = title.topAnchor().constraintEqualToAnchor(area.topAnchor());
    NSLayoutConstraint::activateConstraints({
        titleTop,
        title.leadingAnchor().constraintEqualToAnchor(area.leadingAnchor()),
        title.trailingAnchor().constraintEqualToAnchor(area.trailingAnchor()),
    });

    UILabel& secondary = *secondaryTextLabel();
    area.addSubview(secondaryTextLabel());
    NSLayoutConstraint::activateConstraints({
        secondary.leadingAnchor().constraintEqualToAnchor(area.leadingAnchor()),
        secondary.topAnchor().constraintEqualToAnchor(title.bottomAnchor()),
        secondary.trailingAnchor().constraintEqualToAnchor(area.trailingAnchor()),
    });

    UILabel& body = *contentLabel();
    area.addSubview(contentLabel());
    NSLayoutConstraint::activateConstraints({
        body.leadingAnchor().constraintEqualToAnchor(area.leadingAnchor()),
        body.topAnchor().constraintEqualToAnchor(secondary.bottomAnchor(), kBodyGap),
        body.trailingAnchor().constraintEqualToAnchor(area.trailingAnchor()),
    });

    switch (CardTypeFromValue(type_)) {
    case CardType::doubleAction: {
        // No trailing pin: the row is as wide as its buttons, at the leading edge.
        UIStackView& row = *actionContainer();
        area.addSubview(actionContainer());
        NSLayoutConstraint::activateConstraints({
            row.leadingAnchor().constraintEqualToAnchor(area.leadingAnchor()),
            row.topAnchor().constraintEqualToAnchor(body.bottomAnchor(), kButtonGap),
            row.bottomAnchor().constraintEqualToAnchor(area.bottomAnchor()),
        });
        row.addArrangedSubview(secondaryButton());
        row.addArrangedSubview(primaryButton());
        break;
    }
    case CardType::withImage: {
        titleTop->setActive(false);
        UIImageView& picture = *cardImageView();
        area.addSubview(cardImageView());
        // The picture spans the content area, like the texts under it. Its height comes from
        // the card's width now; a card that has none yet keeps the artwork's aspect instead,
        // rather than a picture of no height.
        const CGFloat cardWidth = frame().size.width;
        auto height = cardWidth > 0 ? picture.heightAnchor().constraintEqualToConstant(
                                          cardWidth / kPictureWidth * kPictureHeight)
                                    : picture.heightAnchor().constraintEqualToAnchor(
                                          picture.widthAnchor(), kPictureHeight / kPictureWidth);
        NSLayoutConstraint::activateConstraints({
            picture.topAnchor().constraintEqualToAnchor(area.topAnchor()),
            picture.leadingAnchor().constraintEqualToAnchor(area.leadingAnchor()),
            picture.trailingAnchor().constraintEqualToAnchor(area.trailingAnchor()),
            height,
            title.topAnchor().constraintEqualToAnchor(picture.bottomAnchor(), kBodyGap),
            body.bottomAnchor().constraintEqualToAnchor(area.bottomAnchor()),
        });
        picture.setUserInteractionEnabled(true);
        // The tap on the picture is also a tap on the card: the card, a control, still ends
        // its touch-up-inside for targets the host gave it.
        auto tap =
            UIGestureRecognizer::makeWithTarget<UITapGestureRecognizer>(self(), "cardImageTapped:");
        tap->setCancelsTouchesInView(false);
        picture.addGestureRecognizer(tap);
        break;
    }
    case CardType::singleAction: {
        PelmoraButton& button = *primaryButton();
        area.addSubview(primaryButton());
        NSLayoutConstraint::activateConstraints({
            button.leadingAnchor().constraintEqualToAnchor(area.leadingAnchor()),
            button.topAnchor().constraintEqualToAnchor(body.bottomAnchor(), kButtonGap),
            button.trailingAnchor().constraintEqualToAnchor(area.trailingAnchor()),
            button.bottomAnchor().constraintEqualToAnchor(area.bottomAnchor()),
        });
        break;
    }
    }
    layoutIfNeeded();
}

// Taps.

void PelmoraCard::primaryButtonTapped(std::shared_ptr<NSObject> /*sender*/) {
    tellDelegate("primaryActionTappedWithCard:", &PelmoraCardDelegate::primaryActionTapped);
}

void PelmoraCard::secondaryButtonTapped(std::shared_ptr<NSObject> /*sender*/) {
    tellDelegate("secondaryActionTappedWithCard:", &PelmoraCardDelegate::secondaryActionTapped);
}

void PelmoraCard::cardImageTapped(std::shared_ptr<UIGestureRecognizer> /*sender*/) {
    tellDelegate("imageTappedWithCard:", &PelmoraCardDelegate::imageTapped);
}

void PelmoraCard::tellDelegate(std::string_view selector,
                               void (PelmoraCardDelegate::*call)(PelmoraCard&)) {
    delegate_.tell(selector, call, self<PelmoraCard>());
}
