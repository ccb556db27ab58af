#include "PelmoraDesignSystem/overlays/PelmoraFullDialog.h"

#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "PelmoraDesignSystem/foundations/UIPelmoraBaseView.h"
#include "platform/uikit/drawing/UIImage.h"
#include "platform/uikit/layout/UILayoutGuide.h"
#include "platform/uikit/view/UIScreen.h"

NS_DEFINE_CLASS(PelmoraFullDialog, [](NSClass& c) {
    c.property("dismissOnTapOutside", &PelmoraFullDialog::setDismissOnTapOutside,
               &PelmoraFullDialog::dismissOnTapOutside)
        .method("closeButtonTapped:", &PelmoraFullDialog::closeButtonTapped)
        .method("leftActionButtonTapped:", &PelmoraFullDialog::leftActionButtonTapped)
        .method("rightActionButtonTapped:", &PelmoraFullDialog::rightActionButtonTapped);
})

namespace {

constexpr CGFloat kTextInset = 16;
constexpr CGFloat kCloseButtonSide = 24;
// Systems before this one have no safe areas: the page keeps fixed margins instead.
constexpr int kFirstSafeAreaVersion = 11;
constexpr CGFloat kHeaderTopInSafeArea = 16;
constexpr CGFloat kHeaderTopWithoutSafeArea = 32;
constexpr CGFloat kButtonsInset = 8;

const char* const kDismissSelector = "dismissViewControllerAnimated:completion:";

} // namespace

// Creation.

std::shared_ptr<PelmoraFullDialog> PelmoraFullDialog::create(std::optional<std::string> title) {
    auto dialog = NSObject::alloc<PelmoraFullDialog>();
    dialog->initWithTitle(std::move(title));
    return dialog;
}

void PelmoraFullDialog::setDefaults() {
    dismissOnTapOutside_ = true;
    onLeftButtonTapped_ = nullptr;
    onRightButtonTapped_ = nullptr;
    onCloseButtonTapped_ = nullptr;
}

void PelmoraFullDialog::initWithTitle(std::optional<std::string> title) {
    setDefaults();
    super::initWithNibName(std::nullopt, nullptr);
    setModalPresentationStyle(UIModalPresentationStyle::fullScreen);
    setModalTransitionStyle(UIModalTransitionStyle::coverVertical);
    setTitle(std::move(title));
}

void PelmoraFullDialog::initWithCoder(NSCoder& coder) {
    setDefaults();
    // The toolkit's coder initialiser goes through the designated one.
    initialising_ = true;
    super::initWithCoder(coder);
    initialising_ = false;
}

void PelmoraFullDialog::initWithNibName(const std::optional<std::string>& nibName,
                                        const NSBundleRef& bundle) {
    if (initialising_) return super::initWithNibName(nibName, bundle);
    unavailableInitializer("PelmoraDesignSystem.PelmoraFullDialog", "init(nibName:bundle:)");
}

// The parts.

const std::shared_ptr<UIButton>& PelmoraFullDialog::closeButton() {
    if (!closeButton_) {
        closeButton_ = UIButton::buttonWithType(UIButtonType::custom);
        // A custom button draws the icon as it is; a missing icon leaves the 24 × 24 square.
        closeButton_->setImage(UIImage::imageNamed("ic_close", UIPelmoraBaseView::bundle()),
                               UIControlStateNormal);
        closeButton_->setTranslatesAutoresizingMaskIntoConstraints(false);
        NSLayoutConstraint::activateConstraints({
            closeButton_->widthAnchor().constraintEqualToConstant(kCloseButtonSide),
            closeButton_->heightAnchor().constraintEqualToConstant(kCloseButtonSide),
        });
        closeButton_->addTarget(self(), "closeButtonTapped:", UIControlEventTouchUpInside);
    }
    return closeButton_;
}

const std::shared_ptr<UILabel>& PelmoraFullDialog::titleLabel() {
    if (!titleLabel_) {
        titleLabel_ = UIView::makeWithFrame<UILabel>();
        titleLabel_->setText(title());
        titleLabel_->setFont(PelmoraFonts::bold(20));
        titleLabel_->setTextColor(PelmoraColors::text100());
        titleLabel_->setNumberOfLines(1);
        titleLabel_->setTextAlignment(NSTextAlignment::left);
        titleLabel_->setTranslatesAutoresizingMaskIntoConstraints(false);
    }
    return titleLabel_;
}

const std::shared_ptr<UIStackView>& PelmoraFullDialog::headerContainer() {
    if (!headerContainer_) {
        headerContainer_ = UIStackView::makeWithArrangedSubviews({closeButton(), titleLabel()});
        headerContainer_->setAxis(UILayoutConstraintAxis::horizontal);
        headerContainer_->setDistribution(UIStackViewDistribution::fill);
        headerContainer_->setAlignment(UIStackViewAlignment::fill);
        headerContainer_->setSpacing(8);
        headerContainer_->setTranslatesAutoresizingMaskIntoConstraints(false);
    }
    return headerContainer_;
}

const UIViewRef& PelmoraFullDialog::separatorView() {
    if (!separatorView_) {
        separatorView_ = UIView::makeWithFrame();
        separatorView_->setBackgroundColor(PelmoraColors::neutrals40());
        separatorView_->setTranslatesAutoresizingMaskIntoConstraints(false);
        separatorView_->heightAnchor().constraintEqualToConstant(1)->setActive(true);
    }
    return separatorView_;
}

const std::shared_ptr<UILabel>& PelmoraFullDialog::contentLabel() {
    if (!contentLabel_) {
        contentLabel_ = UIView::makeWithFrame<UILabel>();
        contentLabel_->setFont(PelmoraFonts::regular(14));
        contentLabel_->setTextColor(PelmoraColors::text80());
        contentLabel_->setTextAlignment(NSTextAlignment::left);
        contentLabel_->setNumberOfLines(0);
        contentLabel_->setTranslatesAutoresizingMaskIntoConstraints(false);
    }
    return contentLabel_;
}

const std::shared_ptr<UIStackView>& PelmoraFullDialog::headerStackView() {
    if (!headerStackView_) {
        headerStackView_ = UIStackView::makeWithArrangedSubviews({});
        headerStackView_->setAxis(UILayoutConstraintAxis::vertical);
        headerStackView_->setDistribution(UIStackViewDistribution::fill);
        headerStackView_->setAlignment(UIStackViewAlignment::center);
        headerStackView_->setSpacing(16);
        headerStackView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    }
    return headerStackView_;
}

const std::shared_ptr<UIStackView>& PelmoraFullDialog::actionStackView() {
    if (!actionStackView_) {
        actionStackView_ = UIStackView::makeWithArrangedSubviews({});
        actionStackView_->setAxis(UILayoutConstraintAxis::horizontal);
        actionStackView_->setDistribution(UIStackViewDistribution::fill);
        actionStackView_->setSpacing(8);
        actionStackView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    }
    return actionStackView_;
}

const UIViewRef& PelmoraFullDialog::emptyView() {
    if (!emptyView_) {
        emptyView_ = UIView::makeWithFrame();
        emptyView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    }
    return emptyView_;
}

namespace {

std::shared_ptr<PelmoraButton> makeActionButton(const std::shared_ptr<NSObject>& target,
                                                const char* action) {
    auto button = UIButton::buttonWithType<PelmoraButton>(UIButtonType::system);
    // Through the properties, so that the button restyles at once.
    button->setSize(PelmoraButton::ButtonSize::medium);
    button->setStyle(PelmoraButton::ButtonStyle::naked);
    button->setTitle(std::string(), UIControlStateNormal);
    button->setTranslatesAutoresizingMaskIntoConstraints(false);
    button->addTarget(target, action, UIControlEventTouchUpInside);
    return button;
}

} // namespace

const std::shared_ptr<PelmoraButton>& PelmoraFullDialog::leftActionButton() {
    if (!leftActionButton_) leftActionButton_ = makeActionButton(self(), "leftActionButtonTapped:");
    return leftActionButton_;
}

const std::shared_ptr<PelmoraButton>& PelmoraFullDialog::rightActionButton() {
    if (!rightActionButton_)
        rightActionButton_ = makeActionButton(self(), "rightActionButtonTapped:");
    return rightActionButton_;
}

// The view tree.

void PelmoraFullDialog::setupView() {
    UIView& root = *view();
    root.setBackgroundColor(PelmoraColors::neutrals00());
    const bool hasSafeArea =
        UIDevice::currentDevice()->isOperatingSystemAtLeastVersion(kFirstSafeAreaVersion);

    const auto& header = headerStackView();
    root.addSubview(header);
    NSLayoutConstraint::activateConstraints({
        header->leadingAnchor().constraintEqualToAnchor(root.leadingAnchor()),
        header->trailingAnchor().constraintEqualToAnchor(root.trailingAnchor()),
        hasSafeArea ? header->topAnchor().constraintEqualToAnchor(
                          root.safeAreaLayoutGuide().topAnchor(), kHeaderTopInSafeArea)
                    : header->topAnchor().constraintEqualToAnchor(root.topAnchor(),
                                                                  kHeaderTopWithoutSafeArea),
    });
    header->addArrangedSubview(headerContainer());
    header->addArrangedSubview(separatorView());
    header->addArrangedSubview(contentLabel());
    NSLayoutConstraint::activateConstraints({
        headerContainer()->leadingAnchor().constraintEqualToAnchor(header->leadingAnchor(),
                                                                   kTextInset),
        headerContainer()->trailingAnchor().constraintEqualToAnchor(header->trailingAnchor(),
                                                                    -kTextInset),
        separatorView()->leadingAnchor().constraintEqualToAnchor(header->leadingAnchor()),
        separatorView()->trailingAnchor().constraintEqualToAnchor(header->trailingAnchor()),
        contentLabel()->leadingAnchor().constraintEqualToAnchor(header->leadingAnchor(),
                                                                kTextInset),
        contentLabel()->trailingAnchor().constraintEqualToAnchor(header->trailingAnchor(),
                                                                 -kTextInset),
    });

    const auto& actions = actionStackView();
    root.addSubview(actions);
    NSLayoutConstraint::activateConstraints({
        actions->leadingAnchor().constraintEqualToAnchor(root.leadingAnchor()),
        actions->trailingAnchor().constraintEqualToAnchor(root.trailingAnchor(), -kButtonsInset),
        hasSafeArea
            ? actions->bottomAnchor().constraintEqualToAnchor(
                  root.safeAreaLayoutGuide().bottomAnchor(), -kButtonsInset)
            : actions->bottomAnchor().constraintEqualToAnchor(root.bottomAnchor(), -kButtonsInset),
    });
    actions->addArrangedSubview(emptyView());
    actions->addArrangedSubview(leftActionButton());
    actions->addArrangedSubview(rightActionButton());

    root.layoutIfNeeded();
}

void PelmoraFullDialog::viewDidLoad() {
    super::viewDidLoad();
    setupView();
}

// Filling.

void PelmoraFullDialog::setContent(const std::string& text) {
    contentLabel()->setText(text);
}

void PelmoraFullDialog::setContent(const NSMutableAttributedStringRef& attributedText) {
    contentLabel()->setAttributedText(attributedText);
}

void PelmoraFullDialog::addLeftButton(const std::string& title, std::function<void()> action) {
    leftActionButton()->setTitle(title, UIControlStateNormal);
    onLeftButtonTapped_ = std::move(action);
}

void PelmoraFullDialog::addRightButton(const std::string& title, std::function<void()> action) {
    rightActionButton()->setTitle(title, UIControlStateNormal);
    onRightButtonTapped_ = std::move(action);
}

void PelmoraFullDialog::setCloseAction(std::function<void()> action) {
    onCloseButtonTapped_ = std::move(action);
}

// Taps.

void PelmoraFullDialog::dismissThen(const std::function<void()>& completion) {
    // The closure is copied into the request: replacing it later does not change a dismissal
    // that is already on its way.
    performSelector(kDismissSelector, {true, completion ? KeyValue(completion) : KeyValue()});
}

void PelmoraFullDialog::closeButtonTapped(std::shared_ptr<UIButton> /*sender*/) {
    dismissThen(onCloseButtonTapped_);
}

void PelmoraFullDialog::leftActionButtonTapped(std::shared_ptr<UIButton> /*sender*/) {
    dismissThen(onLeftButtonTapped_);
}

void PelmoraFullDialog::rightActionButtonTapped(std::shared_ptr<UIButton> /*sender*/) {
    dismissThen(onRightButtonTapped_);
}
