#include "platform/uikit/bars/UITabBar.h"

#include "platform/uikit/controls/UIControl.h"
#include "platform/uikit/controls/UIImageView.h"
#include "platform/uikit/text/NSAttributedStringUIKit.h"
#include "platform/uikit/text/UIFont.h"
#include "platform/uikit/text/UILabel.h"
#include "platform/uikit/view/UIScreen.h"

#include <algorithm>
#include <cmath>

namespace {

// The platform's look of a bar with nothing set.
UIColorRef defaultBarColor() {
    return UIColor::colorWithRed(247 / 255.0, 247 / 255.0, 247 / 255.0, 1);
}
UIColorRef defaultUnselectedTint() {
    return UIColor::colorWithWhite(0.6, 1);
}
// How much of a translucent bar's colour covers what lies behind it.
constexpr CGFloat kTranslucentCover = 0.92;
constexpr CGFloat kDefaultTitleSize = 10;
// Where an item's icon is centred and where its title starts, from the top of the bar.
constexpr CGFloat kIconCenterY = 18;
constexpr CGFloat kTitleTop = 34;
constexpr CGFloat kDisabledAlpha = 0.4;
constexpr CGFloat kBadgeHeight = 18;

CGFloat snapToPixel(CGFloat value) {
    CGFloat scale = UIScreen::mainScreen()->scale();
    return std::round(value * scale) / scale;
}

} // namespace

/// One item's view on the bar: the icon above the title, and the badge.
class UITabBarButton : public UIControl {
    NS_OBJECT(UITabBarButton, UIControl)
public:
    void initWithFrame(CGRect frame) override {
        super::initWithFrame(frame);
        imageView_ = UIView::makeWithFrame<UIImageView>();
        imageView_->setContentMode(UIViewContentMode::center);
        addSubview(imageView_);
        titleLabel_ = UIView::makeWithFrame<UILabel>();
        titleLabel_->setTextAlignment(NSTextAlignment::center);
        titleLabel_->setUserInteractionEnabled(false);
        addSubview(titleLabel_);
        badge_ = UIView::makeWithFrame<UILabel>();
        badge_->setTextAlignment(NSTextAlignment::center);
        badge_->setBackgroundColor(UIColor::colorWithRed(1, 59 / 255.0, 48 / 255.0, 1));
        badge_->setTextColor(UIColor::whiteColor());
        badge_->setFont(UIFont::systemFontOfSize(13));
        badge_->layer().setCornerRadius(kBadgeHeight / 2);
        badge_->setClipsToBounds(true);
        badge_->setUserInteractionEnabled(false);
        badge_->setHidden(true);
        addSubview(badge_);
    }

    void configure(const UITabBarItem& item, bool selected, const UIColorRef& selectedColor,
                   const UIColorRef& unselectedColor) {
        setEnabled(item.isEnabled());
        const UIColorRef& color = selected ? selectedColor : unselectedColor;

        UIImageRef image = selected && item.selectedImage() ? item.selectedImage() : item.image();
        if (image && image->renderingMode() == UIImageRenderingMode::automatic)
            image = image->imageWithRenderingMode(UIImageRenderingMode::alwaysTemplate);
        imageView_->setImage(image);
        imageView_->setTintColor(color);

        // The bar's default, then the normal state's attributes, then the state's own.
        NSAttributes attributes{{NSFontAttributeName, UIFont::systemFontOfSize(kDefaultTitleSize)},
                                {NSForegroundColorAttributeName, color}};
        auto apply = [&attributes](const NSAttributes& overrides) {
            for (const auto& [name, value] : overrides)
                attributes[name] = value;
        };
        apply(item.titleTextAttributesForState(UIControlStateNormal));
        if (!item.isEnabled()) {
            apply(item.titleTextAttributesForState(UIControlStateDisabled));
        } else if (selected) {
            apply(item.titleTextAttributesForState(UIControlStateSelected));
        }
        const auto& title = item.title();
        titleLabel_->setAttributedText(
            title && !title->empty() ? NSAttributedString::create(*title, attributes) : nullptr);
        titleAdjustment_ = item.titlePositionAdjustment();

        const auto& badge = item.badgeValue();
        badge_->setHidden(!badge.has_value());
        badge_->setText(badge);

        CGFloat alpha = item.isEnabled() ? 1 : kDisabledAlpha;
        imageView_->setAlpha(alpha);
        titleLabel_->setAlpha(alpha);
        setNeedsLayout();
    }

    void layoutSubviews() override {
        CGRect b = bounds();
        CGFloat midX = CGRectGetMidX(b);
        CGSize imageSize = imageView_->image() ? imageView_->image()->size() : CGSize{0, 0};
        imageView_->setFrame({{snapToPixel(midX - imageSize.width / 2),
                               snapToPixel(kIconCenterY - imageSize.height / 2)},
                              imageSize});
        CGSize titleSize = titleLabel_->sizeThatFits({b.size.width, UITabBar::barHeight});
        titleSize.width = std::min(titleSize.width, b.size.width);
        titleLabel_->setFrame(
            {{snapToPixel(midX - titleSize.width / 2 + titleAdjustment_.horizontal),
              snapToPixel(kTitleTop + titleAdjustment_.vertical)},
             titleSize});
        if (!badge_->isHidden()) {
            CGSize text = badge_->sizeThatFits({b.size.width, kBadgeHeight});
            CGFloat width = std::max(kBadgeHeight, std::ceil(text.width) + 10);
            CGFloat left = imageSize.width > 0 ? midX + imageSize.width / 2 - 6 : midX + 6;
            CGFloat top = imageSize.height > 0 ? kIconCenterY - imageSize.height / 2 - 4 : 2;
            badge_->setFrame({{snapToPixel(left), snapToPixel(top)}, {width, kBadgeHeight}});
        }
    }

    UIImageView& imageView() { return *imageView_; }

protected:
    UITabBarButton() = default;

private:
    std::shared_ptr<UIImageView> imageView_;
    std::shared_ptr<UILabel> titleLabel_;
    std::shared_ptr<UILabel> badge_;
    UIOffset titleAdjustment_;
};

NS_DEFINE_CLASS(UITabBarButton, nullptr)

NS_DEFINE_CLASS(UITabBar, [](NSClass& c) {
    c.property("translucent", &UITabBar::setTranslucent, &UITabBar::isTranslucent);
    c.property("barTintColor", &UITabBar::setBarTintColor, &UITabBar::barTintColor);
    c.property("unselectedItemTintColor", &UITabBar::setUnselectedItemTintColor,
               &UITabBar::unselectedItemTintColor);
})

void UITabBar::initWithFrame(CGRect frame) {
    super::initWithFrame(frame);
    background_ = UIView::makeWithFrame(bounds());
    background_->setUserInteractionEnabled(false);
    addSubview(background_);
    hairline_ = UIView::makeWithFrame();
    hairline_->setUserInteractionEnabled(false);
    hairline_->setBackgroundColor(UIColor::colorWithWhite(0, 0.3));
    addSubview(hairline_);
    updateBackground();
}

void UITabBar::initWithCoder(NSCoder& coder) {
    super::initWithCoder(coder);
    if (auto translucent = coder.decode<bool>("translucent")) setTranslucent(*translucent);
    if (auto color = coder.decode<UIColorRef>("barTintColor")) setBarTintColor(*color);
}

UITabBar::~UITabBar() {
    forgetItems();
}

void UITabBar::forgetItems() {
    for (const auto& item : items_)
        item->removeAppearanceObserver(this);
}

void UITabBar::setItems(std::vector<UITabBarItemRef> items, bool /*animated*/) {
    std::vector<UITabBarItemRef> kept;
    for (auto& item : items)
        if (item && std::find(kept.begin(), kept.end(), item) == kept.end())
            kept.push_back(std::move(item));
    forgetItems();
    items_ = std::move(kept);
    std::weak_ptr<UITabBar> weak = weakSelf<UITabBar>();
    for (const auto& item : items_)
        item->addAppearanceObserver(this, [weak] {
            if (auto bar = weak.lock()) bar->refreshButtons();
        });
    if (selected_ && std::find(items_.begin(), items_.end(), selected_) == items_.end())
        selected_ = nullptr;
    rebuildButtons();
}

void UITabBar::setSelectedItem(const UITabBarItemRef& item) {
    bool onBar = item && std::find(items_.begin(), items_.end(), item) != items_.end();
    UITabBarItemRef next = onBar ? item : nullptr;
    if (next == selected_) return;
    selected_ = std::move(next);
    refreshButtons();
}

void UITabBar::setTranslucent(bool translucent) {
    translucent_ = translucent;
    updateBackground();
}

void UITabBar::setBarTintColor(UIColorRef color) {
    barTintColor_ = std::move(color);
    updateBackground();
}

void UITabBar::setUnselectedItemTintColor(UIColorRef color) {
    unselectedTint_ = std::move(color);
    refreshButtons();
}

CGSize UITabBar::sizeThatFits(CGSize size) const {
    return {size.width, barHeight + safeAreaInsets().bottom};
}

CGSize UITabBar::intrinsicContentSize() const {
    return {UIViewNoIntrinsicMetric, barHeight + safeAreaInsets().bottom};
}

void UITabBar::tintColorDidChange() {
    refreshButtons();
}

void UITabBar::updateBackground() {
    if (!background_) return;
    UIColorRef color = barTintColor_ ? barTintColor_ : defaultBarColor();
    if (translucent_) {
        ::CGColor c = color->CGColor();
        color = color->colorWithAlphaComponent(c.alpha * kTranslucentCover);
    }
    background_->setBackgroundColor(color);
}

void UITabBar::rebuildButtons() {
    for (auto& button : buttons_)
        button->removeFromSuperview();
    buttons_.clear();
    std::weak_ptr<UITabBar> weak = weakSelf<UITabBar>();
    for (const auto& item : items_) {
        auto button = UIView::makeWithFrame<UITabBarButton>();
        std::weak_ptr<UITabBarItem> weakItem = item;
        button->addAction(
            [weak, weakItem](UIControl&) {
                auto bar = weak.lock();
                auto tapped = weakItem.lock();
                if (bar && tapped) bar->itemTapped(tapped);
            },
            UIControlEventTouchUpInside);
        addSubview(button);
        buttons_.push_back(std::move(button));
    }
    refreshButtons();
    setNeedsLayout();
}

void UITabBar::refreshButtons() {
    UIColorRef selectedColor = tintColor();
    UIColorRef unselectedColor = unselectedTint_ ? unselectedTint_ : defaultUnselectedTint();
    for (std::size_t i = 0; i < buttons_.size() && i < items_.size(); ++i)
        buttons_[i]->configure(*items_[i], items_[i] == selected_, selectedColor, unselectedColor);
}

void UITabBar::layoutSubviews() {
    CGRect b = bounds();
    background_->setFrame(b);
    CGFloat hairline = 1 / UIScreen::mainScreen()->scale();
    hairline_->setFrame({{0, 0}, {b.size.width, hairline}});
    UIEdgeInsets safe = safeAreaInsets();
    CGFloat left = safe.left;
    CGFloat width = std::max<CGFloat>(0, b.size.width - safe.left - safe.right);
    if (buttons_.empty()) return;
    CGFloat each = width / static_cast<CGFloat>(buttons_.size());
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        CGFloat x0 = snapToPixel(left + each * static_cast<CGFloat>(i));
        CGFloat x1 = snapToPixel(left + each * static_cast<CGFloat>(i + 1));
        buttons_[i]->setFrame({{x0, 0}, {x1 - x0, std::min(barHeight, b.size.height)}});
    }
}

void UITabBar::itemTapped(const UITabBarItemRef& item) {
    // The delegate may drop the bar or its items: keep both until the tap is handled.
    auto keep = self<UITabBar>();
    UITabBarItemRef tapped = item;
    if (std::find(items_.begin(), items_.end(), tapped) == items_.end() || !tapped->isEnabled())
        return;
    if (tapHandler_) {
        auto handler = tapHandler_;
        handler(tapped);
        return;
    }
    setSelectedItem(tapped);
    if (auto delegate = delegate_.lock()) delegate->tabBarDidSelectItem(*this, *tapped);
}
