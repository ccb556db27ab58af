#include "PelmoraDesignSystem/navigation/PelmoraTopBar.h"

#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraTypography.h"
#include "PelmoraDesignSystem/foundations/UIPelmoraBaseView.h"
#include "platform/uikit/controls/UIImageView.h"
#include "platform/uikit/drawing/UIGraphicsImageRenderer.h"
#include "platform/uikit/events/UIPanGestureRecognizer.h"
#include "platform/uikit/text/NSAttributedStringUIKit.h"
#include "platform/uikit/view/UIScreen.h"

NS_DEFINE_CLASS(PelmoraTopBar, nullptr)

namespace {

constexpr CGFloat kBackArrowInset = 4;
constexpr CGSize kLogoSize{129, 36};

} // namespace

void PelmoraTopBar::initWithRootViewController(const UIViewControllerRef& root) {
    initialising_ = true;
    super::initWithRootViewController(root);
    initialising_ = false;
    setUp();
}

void PelmoraTopBar::initWithCoder(NSCoder& coder) {
    initialising_ = true;
    super::initWithCoder(coder);
    initialising_ = false;
    setUp();
}

void PelmoraTopBar::initWithNibName(const std::optional<std::string>& nibName,
                                    const NSBundleRef& bundle) {
    if (initialising_) return super::initWithNibName(nibName, bundle);
    unavailableInitializer("PelmoraDesignSystem.PelmoraTopBar", "init(nibName:bundle:)");
}

void PelmoraTopBar::awakeFromNib() {
    super::awakeFromNib();
    setUp();
}

void PelmoraTopBar::setUp() {
    setupBackButton();
    setupTitle();
    changeStyle(Style::defaultStyle);
    if (UIDevice::currentDevice()->isOperatingSystemAtLeastVersion(15)) {
        auto appearance = UINavigationBarAppearance::make();
        appearance->configureWithOpaqueBackground();
        UINavigationBar::appearance().standardAppearance = appearance;
        UINavigationBar::appearance().scrollEdgeAppearance = appearance;
    }
}

void PelmoraTopBar::setupBackButton() {
    const UINavigationBarRef& bar = navigationBar();
    UIImageRef arrow = UIImage::imageNamed("ic_back", UIPelmoraBaseView::bundle());
    UIImageRef padded;
    if (arrow) {
        // Four points of empty space on the arrow's left.
        CGSize size = arrow->size();
        UIGraphicsImageRenderer renderer({size.width + kBackArrowInset, size.height},
                                         {.scale = arrow->scale()});
        padded = renderer.imageWithActions([&arrow](UIGraphicsImageRendererContext& context) {
            context.drawImage(arrow, {kBackArrowInset, 0});
        });
        if (padded) padded = padded->imageWithRenderingMode(UIImageRenderingMode::alwaysTemplate);
    }
    bar->setBackIndicatorImage(padded);
    bar->setBackIndicatorTransitionMaskImage(padded);
}

void PelmoraTopBar::setupTitle() {
    navigationBar()->setTitleTextAttributes(
        {{NSFontAttributeName, font(PelmoraTypography::medium16)},
         {NSForegroundColorAttributeName, PelmoraColors::text100()}});
}

void PelmoraTopBar::changeStyle(Style style) {
    const UINavigationBarRef& bar = navigationBar();
    bool regular = style == Style::regular;
    bar->setBarTintColor(regular ? PelmoraColors::blue50() : PelmoraColors::neutrals20());
    bar->setTintColor(regular ? UIColor::whiteColor() : PelmoraColors::blue50());
    NSAttributes attributes = bar->titleTextAttributes();
    attributes[NSForegroundColorAttributeName] =
        KeyValue(regular ? UIColor::whiteColor() : PelmoraColors::text100());
    bar->setTitleTextAttributes(std::move(attributes));
}

void PelmoraTopBar::pushViewController(const UIViewControllerRef& controller, bool animated) {
    super::pushViewController(controller, animated);
    if (UINavigationItem* top = navigationBar()->topItem())
        top->setBackBarButtonItem(
            UIBarButtonItem::makeWithTitle("", UIBarButtonItemStyle::plain, self(), std::nullopt));
}

void PelmoraTopBar::showImage() {
    UIViewController* top = topViewController();
    if (!top) return;
    auto logo =
        UIImageView::makeWithImage(UIImage::imageNamed("ic_pelmora", UIPelmoraBaseView::bundle()));
    logo->setFrame({{0, 0}, kLogoSize});
    const auto& item = top->navigationItem();
    item->setTitleView(logo);
    item->setHidesBackButton(true, false);
}

void PelmoraTopBar::hideBackButton() {
    if (UIViewController* top = topViewController())
        top->navigationItem()->setHidesBackButton(true, true);
}

void PelmoraTopBar::addAction(UIImageRef image, const std::shared_ptr<NSObject>& target,
                              std::string selector) {
    addBarButtonItem(UIBarButtonItem::makeWithImage(std::move(image), UIBarButtonItemStyle::plain,
                                                    target, std::move(selector)));
}

void PelmoraTopBar::addAction(std::string title, const std::shared_ptr<NSObject>& target,
                              std::string selector) {
    addBarButtonItem(UIBarButtonItem::makeWithTitle(std::move(title), UIBarButtonItemStyle::plain,
                                                    target, std::move(selector)));
}

void PelmoraTopBar::addBarButtonItem(const UIBarButtonItemRef& item) {
    UIViewController* top = topViewController();
    if (!top || !item) return;
    const auto& navigationItem = top->navigationItem();
    if (navigationItem->rightBarButtonItem()) {
        auto items = navigationItem->rightBarButtonItems();
        items.push_back(item);
        navigationItem->setRightBarButtonItems(std::move(items));
    } else {
        navigationItem->setRightBarButtonItems({item});
    }
}

bool PelmoraTopBar::navigationBarShouldPopItem(UINavigationBar& bar, UINavigationItem& item) {
    if (onBackTapped_ && !onBackTapped_()) return false;
    return super::navigationBarShouldPopItem(bar, item);
}

bool PelmoraTopBar::gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) {
    if (!super::gestureRecognizerShouldBegin(recognizer)) return false;
    if (&recognizer == interactivePopGestureRecognizer().get() && onBackTapped_)
        return onBackTapped_();
    return true;
}
