#include "PelmoraDesignSystem/overlays/BottomSheetView.h"

#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "PelmoraDesignSystem/overlays/PelmoraBottomSheet.h"
#include "platform/uikit/drawing/UIBezierPath.h"

#include <cstdio>
#include <cstdlib>

NS_DEFINE_CLASS(BottomSheetView, nullptr)

namespace {

// The handle's bars occupy the top 18 points: 8, a bar of 4, 2, a bar of 4.
constexpr CGFloat kHandleTop = 8;
constexpr CGFloat kBarGap = 2;
constexpr CGFloat kBarHeight = 4;
constexpr CGFloat kBarWidth = 39;
constexpr CGFloat kTitleGap = 16;
constexpr CGFloat kNoTitleGap = 8;
constexpr CGFloat kMargin = 16;

} // namespace

std::shared_ptr<BottomSheetView>
BottomSheetView::create(UIViewControllerRef viewController,
                        const std::shared_ptr<PelmoraBottomSheet>& bottomSheet) {
    auto view = NSObject::alloc<BottomSheetView>();
    view->initWithViewController(std::move(viewController), bottomSheet);
    return view;
}

UIViewRef BottomSheetView::makeBar() {
    auto bar = UIView::makeWithFrame();
    bar->setTranslatesAutoresizingMaskIntoConstraints(false);
    bar->setBackgroundColor(PelmoraColors::neutrals40());
    bar->layer().setCornerRadius(4);
    NSLayoutConstraint::activateConstraints({
        bar->heightAnchor().constraintEqualToConstant(kBarHeight),
        bar->widthAnchor().constraintEqualToConstant(kBarWidth),
    });
    return bar;
}

void BottomSheetView::initWithViewController(
    UIViewControllerRef viewController, const std::shared_ptr<PelmoraBottomSheet>& bottomSheet) {
    bottomSheet_ = bottomSheet;
    viewController_ = std::move(viewController);
    line1_ = makeBar();
    line2_ = makeBar();

    titleContainer_ = UIStackView::makeWithArrangedSubviews({});
    titleContainer_->setTranslatesAutoresizingMaskIntoConstraints(false);
    titleContainer_->setAxis(UILayoutConstraintAxis::vertical);
    titleContainer_->setSpacing(16);
    titleContainer_->setDistribution(UIStackViewDistribution::fill);

    titleLabel_ = UIView::makeWithFrame<UILabel>();
    titleLabel_->setTranslatesAutoresizingMaskIntoConstraints(false);
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setFont(PelmoraFonts::bold(20));
    titleLabel_->setTextColor(PelmoraColors::text100());

    // The base's designated initialiser, not this class's refusal of it.
    building_ = true;
    UIView::initWithFrame(CGRectZero);
    building_ = false;
    buildTree();
}

void BottomSheetView::initWithFrame(CGRect frame) {
    if (building_) return super::initWithFrame(frame);
    unavailableInitializer("PelmoraDesignSystem.BottomSheetView", "init(frame:)");
}

void BottomSheetView::initWithCoder(NSCoder& /*coder*/) {
    fatalError("init(coder:) has not been implemented: file BottomSheetView");
}

void BottomSheetView::buildTree() {
    setClipsToBounds(true);
    layer().setBackgroundColor(PelmoraColors::neutrals00()->CGColor());

    UIView& bar1 = *line1_;
    UIView& bar2 = *line2_;
    addSubview(line1_);
    addSubview(line2_);
    NSLayoutConstraint::activateConstraints({
        bar1.topAnchor().constraintEqualToAnchor(topAnchor(), kHandleTop),
        bar1.centerXAnchor().constraintEqualToAnchor(centerXAnchor()),
        bar2.topAnchor().constraintEqualToAnchor(bar1.bottomAnchor(), kBarGap),
        bar2.centerXAnchor().constraintEqualToAnchor(centerXAnchor()),
    });

    UIStackView& container = *titleContainer_;
    addSubview(titleContainer_);
    titleContainerTopAnchor_ =
        container.topAnchor().constraintEqualToAnchor(bar2.bottomAnchor(), kTitleGap);
    NSLayoutConstraint::activateConstraints({
        container.leadingAnchor().constraintEqualToAnchor(leadingAnchor(), kMargin),
        container.trailingAnchor().constraintEqualToAnchor(trailingAnchor(), -kMargin),
        titleContainerTopAnchor_,
    });
    container.addArrangedSubview(titleLabel_);

    // A plain subview: the content stays the host's controller, not a child of the sheet.
    const UIViewRef& content = viewController_->view();
    content->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(content);
    NSLayoutConstraint::activateConstraints({
        content->leadingAnchor().constraintEqualToAnchor(leadingAnchor()),
        content->topAnchor().constraintEqualToAnchor(container.bottomAnchor()),
        content->trailingAnchor().constraintEqualToAnchor(trailingAnchor()),
        content->bottomAnchor().constraintEqualToAnchor(bottomAnchor()),
    });
}

void BottomSheetView::setTitle(const std::string& title) {
    titleLabel_->setText(title);
    const bool hasTitle = !title.empty();
    titleContainer_->setHidden(!hasTitle);
    titleContainerTopAnchor_->setConstant(hasTitle ? kTitleGap : kNoTitleGap);
}

void BottomSheetView::roundCorners(unsigned corners, CGFloat radius) {
    auto path = UIBezierPath::bezierPathWithRoundedRect(bounds(), corners, {radius, radius});
    maskLayer_ = CAShapeLayer::layer();
    maskLayer_->setPath(path->CGPath());
    layer().setMask(maskLayer_);
}
