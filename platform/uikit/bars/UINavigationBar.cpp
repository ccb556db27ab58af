#include "platform/uikit/bars/UINavigationBar.h"

#include "platform/uikit/controls/UIButton.h"
#include "platform/uikit/drawing/UIGraphicsImageRenderer.h"
#include "platform/uikit/text/NSAttributedStringUIKit.h"
#include "platform/uikit/text/UIFont.h"
#include "platform/uikit/text/UILabel.h"
#include "platform/uikit/view/UIScreen.h"
#include "platform/uikit/view/UIViewAnimation.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>

NS_DEFINE_CLASS(UINavigationBar, [](NSClass& c) {
    c.property("barTintColor", &UINavigationBar::setBarTintColor, &UINavigationBar::barTintColor)
        .property("translucent", &UINavigationBar::setTranslucent, &UINavigationBar::isTranslucent)
        .method("backButtonTapped:", &UINavigationBar::backButtonTapped)
        .method("itemButtonTapped:", &UINavigationBar::itemButtonTapped);
})

namespace {

constexpr CGFloat kEdgeMargin = 8;
constexpr CGFloat kItemSpacing = 8;
constexpr CGFloat kBackTitleGap = 6;
constexpr CGFloat kItemFontSize = 17;
constexpr CGFloat kMinItemWidth = 30;
constexpr double kFadeDuration = 0.35;
constexpr double kBackFadeDuration = 0.2;

// The platform's back chevron, drawn once per screen scale.
UIImageRef defaultChevron() {
    static UIImageRef chevron;
    static CGFloat madeAt = 0;
    CGFloat scale = UIScreen::mainScreen()->scale();
    if (!chevron || madeAt != scale) {
        UIGraphicsImageRenderer renderer({13, 21});
        chevron = renderer.imageWithActions([](UIGraphicsImageRendererContext& context) {
            cairo_t* cr = context.CGContext();
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_set_line_width(cr, 3);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_move_to(cr, 11, 2);
            cairo_line_to(cr, 2.5, 10.5);
            cairo_line_to(cr, 11, 19);
            cairo_stroke(cr);
        });
        if (chevron)
            chevron = chevron->imageWithRenderingMode(UIImageRenderingMode::alwaysTemplate);
        madeAt = scale;
    }
    return chevron;
}

template <class T>
std::optional<T> attribute(const NSAttributes& attributes, const std::string& key) {
    auto found = attributes.find(key);
    if (found == attributes.end()) return std::nullopt;
    return found->second.template as<T>();
}

} // namespace

UINavigationBar::AppearanceProxy& UINavigationBar::appearance() {
    static AppearanceProxy proxy;
    return proxy;
}

void UINavigationBar::initWithFrame(CGRect frame) {
    super::initWithFrame(frame);
    build();
}

void UINavigationBar::initWithCoder(NSCoder& coder) {
    super::initWithCoder(coder);
    build();
}

UINavigationBar::~UINavigationBar() {
    for (auto& item : items_)
        item->removeChangeObserver(this);
    for (auto& button : observedButtons_)
        button->removeAppearanceObserver(this);
}

void UINavigationBar::build() {
    if (content_) return;
    background_ = UIView::makeWithFrame();
    background_->setUserInteractionEnabled(false);
    addSubview(background_);
    hairline_ = UIView::makeWithFrame();
    hairline_->setUserInteractionEnabled(false);
    addSubview(hairline_);
    content_ = UIView::makeWithFrame();
    addSubview(content_);
    paintBackground();
    reloadContent(false);
}

UINavigationItem* UINavigationBar::backItem() const {
    return items_.size() < 2 ? nullptr : items_[items_.size() - 2].get();
}

void UINavigationBar::observe(const UINavigationItemRef& item) {
    std::weak_ptr<UINavigationBar> weak = self<UINavigationBar>();
    UINavigationItem* raw = item.get();
    item->addChangeObserver(this, [weak, raw](bool animated) {
        if (auto bar = weak.lock()) bar->itemChanged(raw, animated);
    });
}

void UINavigationBar::forget(const UINavigationItemRef& item) {
    item->removeChangeObserver(this);
}

void UINavigationBar::setItems(std::vector<UINavigationItemRef> items, bool animated) {
    std::vector<UINavigationItemRef> kept;
    for (auto& item : items)
        if (item && std::find(kept.begin(), kept.end(), item) == kept.end()) kept.push_back(item);
    for (auto& item : items_)
        forget(item);
    items_ = std::move(kept);
    for (auto& item : items_)
        observe(item);
    reloadContent(animated);
}

void UINavigationBar::pushNavigationItem(UINavigationItemRef item, bool animated) {
    if (!item || std::find(items_.begin(), items_.end(), item) != items_.end()) return;
    auto items = items_;
    items.push_back(std::move(item));
    setItems(std::move(items), animated);
}

UINavigationItemRef UINavigationBar::popNavigationItemAnimated(bool animated) {
    if (items_.empty()) return nullptr;
    auto items = items_;
    auto top = items.back();
    items.pop_back();
    setItems(std::move(items), animated);
    return top;
}

void UINavigationBar::itemChanged(UINavigationItem* item, bool animated) {
    // Only the top item and the one below it (which names the back button) are shown.
    if (item != topItem() && item != backItem()) return;
    if (animated && item == topItem() && backButton_) {
        // A back button being hidden or shown fades; the rest follows at once.
        bool hide = item->hidesBackButton();
        auto button = backButton_;
        if (!hide) {
            reloadContent(false);
            if (backButton_) {
                backButton_->setAlpha(0);
                auto shown = backButton_;
                UIView::animateWithDuration(kBackFadeDuration, [shown] { shown->setAlpha(1); });
            }
            return;
        }
        UIView::animateWithDuration(
            kBackFadeDuration, [button] { button->setAlpha(0); },
            [weak = weakSelf<UINavigationBar>()](bool) {
                if (auto bar = weak.lock()) bar->reloadContent(false);
            });
        return;
    }
    reloadContent(false);
}

void UINavigationBar::setBarTintColor(UIColorRef color) {
    barTintColor_ = std::move(color);
    paintBackground();
}

void UINavigationBar::setTranslucent(bool translucent) {
    translucent_ = translucent;
    paintBackground();
}

void UINavigationBar::setTitleTextAttributes(NSAttributes attributes) {
    titleAttributes_ = std::move(attributes);
    reloadContent(false);
}

void UINavigationBar::setBackIndicatorImage(UIImageRef image) {
    backIndicator_ = std::move(image);
    reloadContent(false);
}

void UINavigationBar::setStandardAppearance(UINavigationBarAppearanceRef appearance) {
    standard_ = std::move(appearance);
    paintBackground();
    reloadContent(false);
}

void UINavigationBar::setScrollEdgeAppearance(UINavigationBarAppearanceRef appearance) {
    scrollEdge_ = std::move(appearance);
    paintBackground();
    reloadContent(false);
}

UINavigationBarAppearanceRef UINavigationBar::currentAppearance() const {
    UINavigationItem* top = topItem();
    const AppearanceProxy& proxy = appearance();
    for (const UINavigationBarAppearanceRef* candidate :
         {top ? &top->scrollEdgeAppearance() : nullptr, &scrollEdge_, &proxy.scrollEdgeAppearance,
          top ? &top->standardAppearance() : nullptr, &standard_, &proxy.standardAppearance})
        if (candidate && *candidate) return *candidate;
    return nullptr;
}

void UINavigationBar::setBackgroundExtension(CGFloat points) {
    points = std::isfinite(points) ? std::max<CGFloat>(0, points) : 0;
    if (points == extension_) return;
    extension_ = points;
    setNeedsLayout();
}

void UINavigationBar::paintBackground() {
    if (!background_) return;
    auto look = currentAppearance();
    UIColorRef fill;
    if (barTintColor_) {
        fill = barTintColor_;
    } else if (look && look->backgroundColor()) {
        fill = look->backgroundColor();
    } else if (look) {
        switch (look->background()) {
        case UINavigationBarAppearance::Background::opaque:
            fill = UIColor::whiteColor();
            break;
        case UINavigationBarAppearance::Background::transparent:
            fill = UIColor::clearColor();
            break;
        case UINavigationBarAppearance::Background::defaultBackground:
            fill = UIColor::colorWithWhite(0.97, 0.94);
            break;
        }
    } else {
        fill = translucent_ ? UIColor::colorWithWhite(0.97, 0.94) : UIColor::whiteColor();
    }
    background_->setBackgroundColor(fill);
    UIColorRef shadow = look ? look->shadowColor() : UIColor::colorWithWhite(0, 0.3);
    hairline_->setBackgroundColor(shadow);
    hairline_->setHidden(!shadow);
}

std::optional<std::string> UINavigationBar::backButtonTitle() const {
    UINavigationItem* below = backItem();
    UINavigationItem* top = topItem();
    if (!below || !top || top->hidesBackButton() || !top->leftBarButtonItems().empty())
        return std::nullopt;
    if (auto& back = below->backBarButtonItem(); back && back->title()) return back->title();
    if (below->backButtonTitle()) return below->backButtonTitle();
    if (below->title()) return below->title();
    return std::string("Back");
}

UIViewRef UINavigationBar::makeButton(const UIBarButtonItemRef& item) {
    std::weak_ptr<UINavigationBar> weak = self<UINavigationBar>();
    item->addAppearanceObserver(this, [weak] {
        if (auto bar = weak.lock()) bar->reloadContent(false);
    });
    observedButtons_.push_back(item);
    if (item->customView()) return item->customView();
    auto button = UIButton::buttonWithType(UIButtonType::system);
    if (item->image()) {
        UIImageRef image = item->image();
        if (image->renderingMode() == UIImageRenderingMode::automatic)
            image = image->imageWithRenderingMode(UIImageRenderingMode::alwaysTemplate);
        button->setImage(image, UIControlStateNormal);
    } else {
        button->setTitle(item->title(), UIControlStateNormal);
        NSAttributes attributes = item->titleTextAttributesForState(UIControlStateNormal);
        UIFontRef font = attribute<UIFontRef>(attributes, NSFontAttributeName)
                             .value_or(UIFont::systemFontOfSize(
                                 kItemFontSize, item->style() == UIBarButtonItemStyle::done
                                                    ? UIFontWeightSemibold
                                                    : UIFontWeightRegular));
        button->titleLabel()->setFont(font);
        if (auto color = attribute<UIColorRef>(attributes, NSForegroundColorAttributeName))
            button->setTitleColor(*color, UIControlStateNormal);
    }
    if (item->tintColor()) button->setTintColor(item->tintColor());
    button->setEnabled(item->isEnabled());
    button->addTarget(self(), "itemButtonTapped:", UIControlEventTouchUpInside);
    return button;
}

void UINavigationBar::reloadContent(bool animated) {
    if (!content_) return;
    for (auto& item : observedButtons_)
        item->removeAppearanceObserver(this);
    observedButtons_.clear();
    for (auto& view : std::vector(content_->subviews()))
        view->removeFromSuperview();
    backButton_ = nullptr;
    titleLabel_ = nullptr;
    titleView_ = nullptr;
    rightButtons_.clear();
    leftButtons_.clear();

    UINavigationItem* top = topItem();
    if (top) {
        if (auto title = backButtonTitle()) {
            auto button = UIButton::buttonWithType(UIButtonType::system);
            UIImageRef arrow = backIndicator_ ? backIndicator_ : defaultChevron();
            if (arrow && arrow->renderingMode() == UIImageRenderingMode::automatic)
                arrow = arrow->imageWithRenderingMode(UIImageRenderingMode::alwaysTemplate);
            button->setImage(arrow, UIControlStateNormal);
            if (!title->empty()) {
                button->setTitle(*title, UIControlStateNormal);
                button->titleLabel()->setFont(UIFont::systemFontOfSize(kItemFontSize));
                button->setTitleEdgeInsets({0, kBackTitleGap, 0, -kBackTitleGap});
            }
            button->setContentHorizontalAlignment(UIControlContentHorizontalAlignment::left);
            button->addTarget(self(), "backButtonTapped:", UIControlEventTouchUpInside);
            backButton_ = button;
            content_->addSubview(button);
        }
        for (auto& item : top->leftBarButtonItems()) {
            auto view = makeButton(item);
            leftButtons_.emplace_back(view, item);
            content_->addSubview(view);
        }
        for (auto& item : top->rightBarButtonItems()) {
            auto view = makeButton(item);
            rightButtons_.emplace_back(view, item);
            content_->addSubview(view);
        }
        if (top->titleView()) {
            titleView_ = top->titleView();
            content_->addSubview(titleView_);
        } else if (top->title()) {
            auto look = currentAppearance();
            NSAttributes attributes = look ? look->titleTextAttributes() : NSAttributes{};
            for (const auto& [key, value] : titleAttributes_)
                attributes[key] = value;
            auto label = UIView::makeWithFrame<UILabel>();
            label->setText(top->title());
            label->setFont(attribute<UIFontRef>(attributes, NSFontAttributeName)
                               .value_or(UIFont::systemFontOfSize(17, UIFontWeightSemibold)));
            label->setTextColor(attribute<UIColorRef>(attributes, NSForegroundColorAttributeName)
                                    .value_or(UIColor::blackColor()));
            label->setTextAlignment(NSTextAlignment::center);
            label->setLineBreakMode(NSLineBreakMode::byTruncatingTail);
            titleLabel_ = label;
            content_->addSubview(label);
        }
    }
    paintBackground();
    setNeedsLayout();
    if (animated) {
        layoutIfNeeded();
        content_->setAlpha(0);
        auto content = content_;
        UIView::animateWithDuration(kFadeDuration, [content] { content->setAlpha(1); });
    }
}

CGSize UINavigationBar::sizeThatFits(CGSize size) const {
    return {size.width, barHeight};
}

CGSize UINavigationBar::intrinsicContentSize() const {
    return {UIViewNoIntrinsicMetric, barHeight};
}

void UINavigationBar::layoutSubviews() {
    super::layoutSubviews();
    CGRect b = bounds();
    CGFloat scale = UIScreen::mainScreen()->scale();
    CGFloat hair = 1 / (scale > 0 ? scale : 1);
    background_->setFrame({{0, -extension_}, {b.size.width, b.size.height + extension_}});
    hairline_->setFrame({{0, b.size.height}, {b.size.width, hair}});
    content_->setFrame(b);
    CGFloat rowHeight = b.size.height;
    auto place = [rowHeight](UIView& view, CGFloat x, CGFloat width, bool fullHeight) {
        CGFloat height = fullHeight ? rowHeight : std::min(view.frame().size.height, rowHeight);
        view.setFrame({{x, std::round((rowHeight - height) / 2)}, {width, height}});
    };
    auto itemWidth = [](UIView& view, bool custom) {
        if (custom) return view.frame().size.width;
        return std::max(kMinItemWidth, std::ceil(view.intrinsicContentSize().width));
    };

    CGFloat left = kEdgeMargin;
    if (backButton_) {
        CGFloat width = std::ceil(backButton_->intrinsicContentSize().width);
        if (backButton_->titleForState(UIControlStateNormal)) width += kBackTitleGap;
        width = std::min(width, b.size.width / 2);
        place(*backButton_, left, width, true);
        left += width + kItemSpacing;
    }
    for (auto& [view, weak] : leftButtons_) {
        auto item = weak.lock();
        bool custom = item && item->customView() == view;
        CGFloat width = itemWidth(*view, custom);
        place(*view, left, width, !custom);
        left += width + kItemSpacing;
    }
    CGFloat right = b.size.width - kEdgeMargin;
    for (auto& [view, weak] : rightButtons_) {
        auto item = weak.lock();
        bool custom = item && item->customView() == view;
        CGFloat width = itemWidth(*view, custom);
        right -= width;
        place(*view, right, width, !custom);
        right -= kItemSpacing;
    }

    UIView* title = titleView_ ? titleView_.get() : titleLabel_.get();
    if (title) {
        CGSize size = titleView_ ? titleView_->frame().size : titleLabel_->intrinsicContentSize();
        CGFloat lo = backButton_ || !leftButtons_.empty() ? left : kEdgeMargin;
        CGFloat hi = rightButtons_.empty() ? b.size.width - kEdgeMargin : right;
        CGFloat width = std::min(std::ceil(size.width), std::max<CGFloat>(0, hi - lo));
        CGFloat x = std::round((b.size.width - width) / 2);
        x = std::clamp(x, lo, std::max(lo, hi - width));
        CGFloat height = std::min(std::ceil(size.height), rowHeight);
        title->setFrame({{x, std::round((rowHeight - height) / 2)}, {width, height}});
    }
}

void UINavigationBar::backButtonTapped(std::shared_ptr<UIButton> /*sender*/) {
    UINavigationItem* top = topItem();
    if (!top || !backItem()) return;
    auto keep = self<UINavigationBar>();
    auto item = items_.back();
    if (auto delegate = delegate_.lock()) {
        if (!delegate->navigationBarShouldPopItem(*this, *item)) return;
        popNavigationItemAnimated(true);
        delegate->navigationBarDidPopItem(*this, *item);
        return;
    }
    popNavigationItemAnimated(true);
}

void UINavigationBar::itemButtonTapped(std::shared_ptr<UIButton> sender) {
    for (auto* list : {&rightButtons_, &leftButtons_})
        for (auto& [view, weak] : *list)
            if (view.get() == sender.get())
                if (auto item = weak.lock()) {
                    item->performAction();
                    return;
                }
}
