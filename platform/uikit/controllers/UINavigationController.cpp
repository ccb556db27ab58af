#include "platform/uikit/controllers/UINavigationController.h"

#include "platform/uikit/events/UIPanGestureRecognizer.h"
#include "platform/uikit/events/UITouch.h"
#include "platform/uikit/view/UIScreen.h"
#include "platform/uikit/view/UIViewAnimation.h"

#include <algorithm>
#include <cmath>

NS_DEFINE_CLASS(UINavigationController, [](NSClass& c) {
    c.method("handleBackSwipe:", &UINavigationController::handleBackSwipe);
})

namespace {

constexpr CGFloat kParallax = 1.0 / 3; // how far the lower view moves, as a share of the width
constexpr CGFloat kShadeAlpha = 0.1;
constexpr CGFloat kFlickSpeed = 500;

// A controller that holds this one cannot go on its stack (its view would hold itself).
bool isAncestor(const UIViewController& of, const UIViewController* c) {
    for (const UIViewController* p = &of; p; p = p->parentViewController())
        if (p == c) return true;
    return false;
}

bool contains(const std::vector<UIViewControllerRef>& stack, const UIViewController* c) {
    return std::any_of(stack.begin(), stack.end(), [c](const auto& e) { return e.get() == c; });
}

} // namespace

struct UINavigationController::Transition {
    UIViewControllerRef from; // the top before
    UIViewControllerRef to;   // the top after
    std::vector<UIViewControllerRef> stack;
    std::vector<UIViewControllerRef> added;
    std::vector<UIViewControllerRef> removed;
    bool forward = true;
    bool onScreen = false;
    UIViewRef shade;
};

UINavigationController* UIViewController::navigationController() const {
    for (UIViewController* c = parentViewController(); c; c = c->parentViewController())
        if (auto* navigation = dynamic_cast<UINavigationController*>(c)) return navigation;
    return nullptr;
}

void UINavigationController::initWithRootViewController(const UIViewControllerRef& root) {
    initWithNibName(std::nullopt, nullptr);
    // Through the push, as the platform does, so that a subclass's override sees the root too.
    if (root) pushViewController(root, false);
}

UINavigationController::~UINavigationController() = default;

const UINavigationBarRef& UINavigationController::navigationBar() {
    if (!bar_) {
        bar_ = UIView::makeWithFrame<UINavigationBar>();
        bar_->setDelegate(self<UINavigationController>());
        syncBarItems(false);
    }
    return bar_;
}

const std::shared_ptr<UIPanGestureRecognizer>&
UINavigationController::interactivePopGestureRecognizer() {
    if (!backSwipe_) {
        backSwipe_ =
            UIGestureRecognizer::makeWithTarget<UIPanGestureRecognizer>(self(), "handleBackSwipe:");
        backSwipe_->setDelegate(self<UINavigationController>());
        backSwipe_->setMaximumNumberOfTouches(1);
    }
    return backSwipe_;
}

void UINavigationController::loadView() {
    auto root = UIView::makeWithFrame();
    root->setFrame(UIScreen::mainScreen()->bounds());
    root->setBackgroundColor(UIColor::whiteColor());
    root->setClipsToBounds(true);
    root->addSubview(navigationBar());
    root->addGestureRecognizer(interactivePopGestureRecognizer());
    setView(root);
    if (!stack_.empty()) {
        const UIViewRef& top = stack_.back()->view();
        top->setFrame(contentFrame());
        root->insertSubviewBelowSubview(top, bar_.get());
    }
}

CGRect UINavigationController::contentFrame() {
    UIView* root = viewIfLoaded();
    if (!root) return CGRectZero;
    CGRect b = root->bounds();
    CGFloat top = barHidden_ ? 0 : root->safeAreaInsets().top + UINavigationBar::barHeight;
    top = std::min(top, b.size.height);
    return {{0, top}, {b.size.width, b.size.height - top}};
}

void UINavigationController::viewDidLayoutSubviews() {
    super::viewDidLayoutSubviews();
    UIView* root = viewIfLoaded();
    if (!root || !bar_) return;
    CGFloat safeTop = root->safeAreaInsets().top;
    bar_->setFrame({{0, safeTop}, {root->bounds().size.width, UINavigationBar::barHeight}});
    bar_->setBackgroundExtension(safeTop);
    bar_->setHidden(barHidden_);
    if (!transitioning_ && !stack_.empty() && stack_.back()->isViewLoaded())
        stack_.back()->viewIfLoaded()->setFrame(contentFrame());
}

UIViewController* UINavigationController::topViewController() const {
    return stack_.empty() ? nullptr : stack_.back().get();
}

UIViewController* UINavigationController::visibleViewController() const {
    if (auto* top = topViewController())
        if (auto* presented = top->presentedViewController()) return presented;
    return topViewController();
}

void UINavigationController::setNavigationBarHidden(bool hidden, bool /*animated*/) {
    if (barHidden_ == hidden) return;
    barHidden_ = hidden;
    if (UIView* root = viewIfLoaded()) {
        root->setNeedsLayout();
        root->layoutIfNeeded();
    }
}

void UINavigationController::syncBarItems(bool animated) {
    if (!bar_) return;
    std::vector<UINavigationItemRef> items;
    for (auto& controller : stack_)
        items.push_back(controller->navigationItem());
    bar_->setItems(std::move(items), animated);
}

bool UINavigationController::isOnScreen() {
    UIView* root = viewIfLoaded();
    return root && root->window();
}

void UINavigationController::runWhenIdle(std::function<void()> work) {
    waiting_.push_back(std::move(work));
}

void UINavigationController::setViewControllers(std::vector<UIViewControllerRef> controllers,
                                                bool animated) {
    std::vector<UIViewControllerRef> stack;
    for (auto& c : controllers)
        if (c && !isAncestor(*this, c.get()) && !contains(stack, c.get())) stack.push_back(c);
    change(std::move(stack), animated);
}

void UINavigationController::pushViewController(const UIViewControllerRef& controller,
                                                bool animated) {
    if (!controller || isAncestor(*this, controller.get())) return;
    if (transitioning_) {
        runWhenIdle([weak = weakSelf<UINavigationController>(), controller, animated] {
            if (auto self = weak.lock()) self->pushViewController(controller, animated);
        });
        return;
    }
    if (contains(stack_, controller.get())) return;
    auto stack = stack_;
    stack.push_back(controller);
    change(std::move(stack), animated);
}

UIViewControllerRef UINavigationController::popViewControllerAnimated(bool animated) {
    if (transitioning_ || stack_.size() < 2) return nullptr;
    auto top = stack_.back();
    auto stack = stack_;
    stack.pop_back();
    change(std::move(stack), animated);
    return top;
}

std::vector<UIViewControllerRef>
UINavigationController::popToViewControllerAnimated(const UIViewControllerRef& controller,
                                                    bool animated) {
    if (transitioning_ || !controller) return {};
    auto at = std::find(stack_.begin(), stack_.end(), controller);
    if (at == stack_.end() || at + 1 == stack_.end()) return {};
    std::vector<UIViewControllerRef> popped(at + 1, stack_.end());
    change(std::vector<UIViewControllerRef>(stack_.begin(), at + 1), animated);
    return popped;
}

std::vector<UIViewControllerRef>
UINavigationController::popToRootViewControllerAnimated(bool animated) {
    if (stack_.empty()) return {};
    return popToViewControllerAnimated(stack_.front(), animated);
}

void UINavigationController::change(std::vector<UIViewControllerRef> stack, bool animated) {
    if (transitioning_) {
        runWhenIdle([weak = weakSelf<UINavigationController>(), stack, animated] {
            if (auto self = weak.lock()) self->change(stack, animated);
        });
        return;
    }
    auto keep = self<UINavigationController>();
    auto t = std::make_shared<Transition>();
    t->from = stack_.empty() ? nullptr : stack_.back();
    t->to = stack.empty() ? nullptr : stack.back();
    t->forward = !t->to || !contains(stack_, t->to.get());
    t->stack = stack;
    for (auto& c : stack)
        if (!contains(stack_, c.get())) t->added.push_back(c);
    for (auto& c : stack_)
        if (!contains(stack, c.get())) t->removed.push_back(c);
    t->onScreen = isOnScreen();

    for (auto& c : t->added)
        addChildViewController(c);
    for (auto& c : t->removed)
        c->willMoveToParentViewController(nullptr);
    stack_ = std::move(stack);
    bool animate = animated && t->onScreen && t->from && t->to && t->from != t->to;
    syncBarItems(animate);

    UIView* root = viewIfLoaded();
    if (!root || t->from == t->to) {
        finish(t, true);
        return;
    }
    if (t->to) {
        const UIViewRef& incoming = t->to->view();
        if (t->onScreen) t->to->beginAppearanceTransition(true, animate);
        if (t->from && t->onScreen) t->from->beginAppearanceTransition(false, animate);
        root->insertSubviewBelowSubview(incoming, bar_.get());
        if (t->from && t->from->isViewLoaded() && !t->forward)
            root->insertSubviewBelowSubview(incoming, t->from->viewIfLoaded());
        incoming->setFrame(contentFrame());
    } else if (t->from && t->onScreen) {
        t->from->beginAppearanceTransition(false, false);
    }
    if (!animate) {
        finish(t, true);
        return;
    }

    transitioning_ = true;
    CGRect frame = contentFrame();
    CGFloat width = frame.size.width;
    UIView* incoming = t->to->viewIfLoaded();
    UIView* outgoing = t->from->viewIfLoaded();
    t->shade = UIView::makeWithFrame();
    t->shade->setBackgroundColor(UIColor::blackColor());
    t->shade->setUserInteractionEnabled(false);
    UIView* lower = t->forward ? outgoing : incoming;
    root->insertSubviewAboveSubview(t->shade, lower);
    t->shade->setFrame(frame);
    t->shade->setAlpha(t->forward ? 0 : kShadeAlpha);
    if (t->forward) {
        incoming->setFrame(CGRectOffset(frame, width, 0));
    } else {
        incoming->setFrame(CGRectOffset(frame, -width * kParallax, 0));
        t->shade->setFrame(incoming->frame());
    }
    UIView::animateWithDuration(
        transitionDuration, 0, UIViewAnimationOptionCurveEaseInOut,
        [t, frame, width, incoming, outgoing] {
            incoming->setFrame(frame);
            outgoing->setFrame(CGRectOffset(frame, t->forward ? -width * kParallax : width, 0));
            t->shade->setAlpha(t->forward ? kShadeAlpha : 0);
            t->shade->setFrame(t->forward ? outgoing->frame() : frame);
        },
        [weak = weakSelf<UINavigationController>(), t](bool) {
            if (auto self = weak.lock()) self->finish(t, true);
        });
}

void UINavigationController::finish(const std::shared_ptr<Transition>& t, bool completed) {
    auto keep = self<UINavigationController>();
    if (t->shade) t->shade->removeFromSuperview();
    const UIViewControllerRef& gone = completed ? t->from : t->to;
    const UIViewControllerRef& shown = completed ? t->to : t->from;
    if (gone && gone != shown && gone->isViewLoaded() &&
        gone->viewIfLoaded()->superview() == viewIfLoaded())
        gone->viewIfLoaded()->removeFromSuperview();
    if (shown && shown->isViewLoaded()) shown->viewIfLoaded()->setFrame(contentFrame());
    if (completed) {
        for (auto& c : t->removed)
            c->removeFromParentViewController();
        for (auto& c : t->added)
            c->didMoveToParentViewController(this);
    }
    if (t->onScreen) {
        if (gone && gone != shown) gone->endAppearanceTransition();
        if (shown && gone != shown) shown->endAppearanceTransition();
    }
    transitioning_ = false;
    swipe_ = nullptr;
    if (!waiting_.empty()) {
        auto next = std::move(waiting_.front());
        waiting_.erase(waiting_.begin());
        next();
        // Whatever is still waiting after an unanimated change runs now too.
        while (!transitioning_ && !waiting_.empty()) {
            auto more = std::move(waiting_.front());
            waiting_.erase(waiting_.begin());
            more();
        }
    }
}

bool UINavigationController::navigationBarShouldPopItem(UINavigationBar& /*bar*/,
                                                        UINavigationItem& item) {
    // The bar's items mirror the stack: the pop happens here, never in the bar.
    if (!stack_.empty() && stack_.back()->navigationItem().get() == &item)
        popViewControllerAnimated(true);
    return false;
}

bool UINavigationController::gestureRecognizerShouldReceiveTouch(UIGestureRecognizer& recognizer,
                                                                 UITouch& touch) {
    if (&recognizer != backSwipe_.get()) return true;
    UIView* root = viewIfLoaded();
    return root && touch.locationInView(root).x <= backSwipeEdgeWidth;
}

bool UINavigationController::gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) {
    if (&recognizer != backSwipe_.get()) return true;
    if (transitioning_ || stack_.size() < 2 || !isOnScreen()) return false;
    CGPoint moved = backSwipe_->translationInView(viewIfLoaded());
    return moved.x > 0 && std::abs(moved.x) >= std::abs(moved.y);
}

void UINavigationController::handleBackSwipe(std::shared_ptr<UIPanGestureRecognizer> recognizer) {
    UIView* root = viewIfLoaded();
    if (!recognizer || !root) return;
    auto keep = self<UINavigationController>();
    CGRect frame = contentFrame();
    CGFloat width = std::max<CGFloat>(1, frame.size.width);
    auto state = recognizer->state();

    if (state == UIGestureRecognizerState::began) {
        if (transitioning_ || stack_.size() < 2) return;
        auto t = std::make_shared<Transition>();
        t->from = stack_.back();
        t->to = stack_[stack_.size() - 2];
        t->forward = false;
        t->stack = std::vector<UIViewControllerRef>(stack_.begin(), stack_.end() - 1);
        t->removed = {t->from};
        t->onScreen = true;
        transitioning_ = true;
        swipe_ = t;
        const UIViewRef& incoming = t->to->view();
        t->to->beginAppearanceTransition(true, true);
        t->from->beginAppearanceTransition(false, true);
        root->insertSubviewBelowSubview(incoming, t->from->view().get());
        t->shade = UIView::makeWithFrame();
        t->shade->setBackgroundColor(UIColor::blackColor());
        t->shade->setUserInteractionEnabled(false);
        root->insertSubviewAboveSubview(t->shade, incoming.get());
    }
    auto t = swipe_;
    if (!t) return;
    UIView* incoming = t->to->viewIfLoaded();
    UIView* outgoing = t->from->viewIfLoaded();
    auto place = [frame, width, incoming, outgoing, t](CGFloat progress) {
        outgoing->setFrame(CGRectOffset(frame, width * progress, 0));
        incoming->setFrame(CGRectOffset(frame, -width * kParallax * (1 - progress), 0));
        t->shade->setFrame(incoming->frame());
        t->shade->setAlpha(kShadeAlpha * (1 - progress));
    };
    CGFloat progress = std::clamp(recognizer->translationInView(root).x / width, 0.0, 1.0);
    if (state == UIGestureRecognizerState::began || state == UIGestureRecognizerState::changed) {
        place(progress);
        return;
    }
    if (state != UIGestureRecognizerState::ended && state != UIGestureRecognizerState::cancelled &&
        state != UIGestureRecognizerState::failed)
        return;
    CGFloat speed = recognizer->velocityInView(root).x;
    bool complete = state == UIGestureRecognizerState::ended &&
                    (speed > kFlickSpeed || (progress > 0.5 && speed > -kFlickSpeed));
    if (!complete) {
        // The top controller stays: it appears again and the one below goes away.
        t->from->beginAppearanceTransition(true, true);
        t->to->beginAppearanceTransition(false, true);
    }
    double duration = transitionDuration * (complete ? 1 - progress : progress);
    UIView::animateWithDuration(
        std::max(duration, 0.05), 0, UIViewAnimationOptionCurveEaseOut,
        [place, complete] { place(complete ? 1 : 0); },
        [weak = weakSelf<UINavigationController>(), t, complete](bool) {
            auto self = weak.lock();
            if (!self) return;
            if (complete) {
                t->from->willMoveToParentViewController(nullptr);
                self->stack_ = t->stack;
                self->syncBarItems(false);
                self->finish(t, true);
            } else {
                // Undo the swap of roles: the top view stays, the lower one leaves.
                std::swap(t->from, t->to);
                t->removed.clear();
                self->finish(t, true);
            }
        });
}
