#include "platform/uikit/controllers/UIViewController.h"

#include "platform/uikit/nib/NibDecoder.h"
#include "platform/uikit/view/UIScreen.h"
#include "platform/uikit/view/UIViewAnimation.h"
#include "platform/uikit/view/UIWindow.h"

#include <algorithm>
#include <sstream>

NS_DEFINE_CLASS(UIViewController, [](NSClass& c) {
    c.property("modalPresentationStyle", &UIViewController::setModalPresentationStyleValue,
               &UIViewController::modalPresentationStyleValue)
        .property("modalTransitionStyle", &UIViewController::setModalTransitionStyleValue,
                  &UIViewController::modalTransitionStyleValue)
        .method("presentViewController:animated:completion:",
                &UIViewController::presentFromDispatch)
        .method("dismissViewControllerAnimated:completion:", &UIViewController::dismissFromDispatch)
        .method("viewDidLoad", &UIViewController::viewDidLoad)
        .method("loadViewIfNeeded", &UIViewController::loadViewIfNeeded)
        // The outlet a nib connects to its File's Owner.
        .property("view", &UIViewController::setView)
        .property("title", &UIViewController::setTitle, &UIViewController::title);
})

namespace {

constexpr double kTransitionDuration = 0.3;
constexpr double kSheetTopGap = 10;

} // namespace

struct UIViewController::Presentation {
    enum class Kind { fullScreen, over, sheet };
    std::weak_ptr<UIViewController> presenter;
    std::weak_ptr<UIViewController> presented;
    UIViewRef container;
    Kind kind = Kind::fullScreen;
    UIModalTransitionStyle transition = UIModalTransitionStyle::coverVertical;
    // Where the presenter's view was before a full-screen presentation took it off screen.
    std::weak_ptr<UIView> presenterSuperview;
    std::size_t presenterIndex = 0;
    // A dismissal asked for while the presentation was still coming on screen.
    std::function<void()> afterPresentation;
};

void UIViewController::initWithNibName(const std::optional<std::string>& nibName,
                                       const NSBundleRef& bundle) {
    nibName_ = nibName;
    nibBundle_ = bundle;
}

void UIViewController::initWithCoder(NSCoder& coder) {
    // The base's own set-up: a subclass that does not offer the nib initialiser overrides it
    // to stop, and its coder initialiser must still work.
    UIViewController::initWithNibName(std::nullopt, nullptr);
    if (auto title = coder.decode<std::string>("title")) title_ = *title;
    if (auto style = coder.decode<long>("modalPresentationStyle"))
        setModalPresentationStyleValue(*style);
    if (auto style = coder.decode<long>("modalTransitionStyle"))
        setModalTransitionStyleValue(*style);
}

UIViewController::~UIViewController() {
    if (view_ && view_->viewController_ == this) view_->viewController_ = nullptr;
}

const UIViewRef& UIViewController::view() {
    if (!view_ && !loadingView_) {
        auto keep = self<UIViewController>();
        loadingView_ = true;
        loadView();
        loadingView_ = false;
        if (!view_) UIViewController::loadView(); // an override that made no view
        viewDidLoad();
    }
    return view_;
}

void UIViewController::setView(UIViewRef view) {
    if (view == view_) return;
    if (view_ && view_->viewController_ == this) view_->viewController_ = nullptr;
    view_ = std::move(view);
    if (!view_) return;
    // A view serves one controller; the previous one loses it.
    if (UIViewController* old = view_->viewController_; old && old != this) old->view_ = nullptr;
    view_->viewController_ = this;
}

void UIViewController::installView(UIViewRef view) {
    setView(std::move(view));
}

void UIViewController::loadView() {
    if (nibView_) {
        installView(std::move(nibView_));
        return;
    }
    if (pelmora::detail::loadControllerNib(*this)) return;
    installView(UIView::makeWithFrame(UIScreen::mainScreen()->bounds()));
}

void UIViewController::setModalPresentationStyleValue(long value) {
    switch (value) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case -1:
    case -2:
        presentationStyle_ = static_cast<UIModalPresentationStyle>(value);
        break;
    default:
        break; // not a style: unchanged
    }
}

void UIViewController::setModalTransitionStyleValue(long value) {
    if (value >= 0 && value <= 3) transitionStyle_ = static_cast<UIModalTransitionStyle>(value);
}

void UIViewController::presentFromDispatch(UIViewControllerRef controller, bool animated,
                                           KeyValue completion) {
    presentViewController(controller, animated,
                          completion.as<std::function<void()>>().value_or(nullptr));
}

void UIViewController::dismissFromDispatch(bool animated, KeyValue completion) {
    dismissViewControllerAnimated(animated,
                                  completion.as<std::function<void()>>().value_or(nullptr));
}

// Appearance.

void UIViewController::beginAppearanceTransition(bool isAppearing, bool animated) {
    auto keep = self<UIViewController>();
    if (isAppearing) {
        if (appearance_ == Appearance::appeared || appearance_ == Appearance::appearing) return;
        appearance_ = Appearance::appearing;
        appearanceAnimated_ = animated;
        viewWillAppear(animated);
    } else {
        if (appearance_ == Appearance::disappeared || appearance_ == Appearance::disappearing)
            return;
        appearance_ = Appearance::disappearing;
        appearanceAnimated_ = animated;
        viewWillDisappear(animated);
    }
    // Children whose views are shown inside this one go along.
    for (auto& child : std::vector(children_))
        if (child->isViewLoaded() && view_ && child->view_->isDescendantOfView(view_.get()))
            child->beginAppearanceTransition(isAppearing, animated);
}

void UIViewController::endAppearanceTransition() {
    auto keep = self<UIViewController>();
    if (appearance_ == Appearance::appearing) {
        appearance_ = Appearance::appeared;
        viewDidAppear(appearanceAnimated_);
    } else if (appearance_ == Appearance::disappearing) {
        appearance_ = Appearance::disappeared;
        viewDidDisappear(appearanceAnimated_);
    } else {
        return;
    }
    for (auto& child : std::vector(children_))
        child->endAppearanceTransition();
}

// Presentation.

UIViewController* UIViewController::rootAncestor() {
    UIViewController* c = this;
    while (auto parent = c->parent_.lock())
        c = parent.get();
    return c;
}

UIViewController* UIViewController::presentingViewController() const {
    if (auto presenter = presenting_.lock()) return presenter.get();
    if (auto parent = parent_.lock()) return parent->presentingViewController();
    return nullptr;
}

void UIViewController::presentViewController(const UIViewControllerRef& controller, bool animated,
                                             std::function<void()> completion) {
    if (!controller || controller.get() == this) return;
    auto presenter = rootAncestor()->self<UIViewController>();
    if (presenter->presented_ || controller->presentation_ || !controller->parent_.expired())
        return;
    // Nothing already in this chain of presentations can be presented again.
    for (UIViewController* c = presenter.get(); c; c = c->presentingViewController())
        if (c == controller.get()) return;
    UIView* presenterView = presenter->viewIfLoaded();
    UIWindow* window = presenterView ? presenterView->window() : nullptr;
    if (!window) return;
    auto keepWindow = window->self<UIWindow>();
    UIViewControllerRef presented = controller;

    auto p = std::make_shared<Presentation>();
    p->presenter = presenter;
    p->presented = presented;
    p->transition = presented->transitionStyle_;
    switch (presented->presentationStyle_) {
    case UIModalPresentationStyle::fullScreen:
    case UIModalPresentationStyle::currentContext:
        p->kind = Presentation::Kind::fullScreen;
        break;
    case UIModalPresentationStyle::overFullScreen:
    case UIModalPresentationStyle::overCurrentContext:
    case UIModalPresentationStyle::custom:
    case UIModalPresentationStyle::none:
        p->kind = Presentation::Kind::over;
        break;
    default:
        p->kind = Presentation::Kind::sheet;
        break;
    }

    const UIViewRef& view = presented->view();
    CGRect bounds = window->bounds();
    p->container = UIView::makeWithFrame(bounds);
    p->container->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                      UIViewAutoresizingFlexibleHeight);
    if (p->kind == Presentation::Kind::sheet) {
        CGFloat top = window->safeAreaInsets().top + kSheetTopGap;
        view->setFrame({{0, top}, {bounds.size.width, std::max(0.0, bounds.size.height - top)}});
    } else {
        view->setFrame({CGPointZero, bounds.size});
    }
    // The presented view follows its container when the window changes size (a rotation).
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    window->addSubview(p->container);
    p->container->addSubview(view);

    presenter->presented_ = presented;
    presented->presenting_ = presenter;
    presented->presentation_ = p;
    presented->beingPresented_ = true;
    presented->beginAppearanceTransition(true, animated);
    if (p->kind == Presentation::Kind::fullScreen)
        presenter->beginAppearanceTransition(false, animated);
    // Lay the presented view out before it shows, as the platform does.
    p->container->layoutIfNeeded();

    if (!animated) {
        presenter->finishPresentation(p, false, std::move(completion));
        return;
    }
    UIViewRef container = p->container;
    if (p->transition == UIModalTransitionStyle::coverVertical) {
        UIView::performWithoutAnimation([&] {
            container->setTransform(CGAffineTransformMakeTranslation(0, bounds.size.height));
        });
        UIView::animateWithDuration(
            kTransitionDuration,
            [container] { container->setTransform(CGAffineTransformIdentity); },
            [presenter, p, completion](bool) {
                presenter->finishPresentation(p, true, completion);
            });
    } else {
        UIView::performWithoutAnimation([&] { container->setAlpha(0); });
        UIView::animateWithDuration(
            kTransitionDuration, [container] { container->setAlpha(1); },
            [presenter, p, completion](bool) {
                presenter->finishPresentation(p, true, completion);
            });
    }
}

void UIViewController::finishPresentation(const std::shared_ptr<Presentation>& p, bool animated,
                                          std::function<void()> completion) {
    auto keep = self<UIViewController>();
    UIViewControllerRef presented = p->presented.lock();
    if (!presented || presented->presentation_ != p) return;
    if (p->kind == Presentation::Kind::fullScreen) {
        // The presenter's view leaves the window under a full-screen presentation.
        if (UIView* mine = viewIfLoaded(); mine && mine->superview()) {
            UIView* parent = mine->superview();
            const auto& siblings = parent->subviews();
            auto at = std::find(siblings.begin(), siblings.end(), view_);
            p->presenterIndex = static_cast<std::size_t>(at - siblings.begin());
            p->presenterSuperview = parent->weakSelf<UIView>();
            mine->removeFromSuperview();
        }
        endAppearanceTransition();
    }
    presented->beingPresented_ = false;
    presented->endAppearanceTransition();
    if (completion) completion();
    if (auto after = std::move(p->afterPresentation)) {
        p->afterPresentation = nullptr;
        after();
    }
    (void)animated;
}

void UIViewController::dismissViewControllerAnimated(bool animated,
                                                     std::function<void()> completion) {
    auto keep = self<UIViewController>();
    if (presented_) {
        // Dismissing what this controller presented goes through the presented controller's
        // own dismissal, so that an override there sees it; a stack above it goes at once.
        UIViewControllerRef top = presented_;
        if (!top->presented_) {
            top->dismissViewControllerAnimated(animated, std::move(completion));
        } else {
            performDismissal(animated, std::move(completion));
        }
        return;
    }
    if (auto presenter = presenting_.lock()) {
        presenter->performDismissal(animated, std::move(completion));
        return;
    }
    if (auto parent = parent_.lock())
        parent->dismissViewControllerAnimated(animated, std::move(completion));
}

void UIViewController::performDismissal(bool animated, std::function<void()> completion) {
    auto keep = self<UIViewController>();
    UIViewControllerRef presented = presented_;
    if (!presented) return;
    std::shared_ptr<Presentation> p = presented->presentation_;
    if (!p || presented->beingDismissed_) return;
    if (presented->beingPresented_) {
        std::weak_ptr<UIViewController> weak = keep;
        p->afterPresentation = [weak, animated, completion] {
            if (auto self = weak.lock()) self->performDismissal(animated, completion);
        };
        return;
    }
    // Whatever the presented controller presents goes first, at once.
    if (presented->presented_) presented->performDismissal(false, nullptr);
    presented->beingDismissed_ = true;
    presented->beginAppearanceTransition(false, animated);
    if (p->kind == Presentation::Kind::fullScreen) {
        // The presenter's view comes back underneath before the transition.
        if (view_ && !view_->superview()) {
            if (auto parent = p->presenterSuperview.lock()) {
                parent->insertSubviewAtIndex(view_, p->presenterIndex);
            } else if (UIWindow* window = p->container->window()) {
                window->insertSubviewBelowSubview(view_, p->container.get());
            }
        }
        beginAppearanceTransition(true, animated);
    }
    if (!animated || !p->container->window()) {
        finishDismissal(p, false, std::move(completion));
        return;
    }
    UIViewRef container = p->container;
    CGFloat height = container->bounds().size.height;
    auto done = [keep, p, completion](bool) { keep->finishDismissal(p, true, completion); };
    if (p->transition == UIModalTransitionStyle::coverVertical) {
        UIView::animateWithDuration(
            kTransitionDuration,
            [container, height] {
                container->setTransform(CGAffineTransformMakeTranslation(0, height));
            },
            done);
    } else {
        UIView::animateWithDuration(
            kTransitionDuration, [container] { container->setAlpha(0); }, done);
    }
}

void UIViewController::finishDismissal(const std::shared_ptr<Presentation>& p, bool animated,
                                       std::function<void()> completion) {
    auto keep = self<UIViewController>();
    UIViewControllerRef presented = p->presented.lock();
    if (!presented || presented->presentation_ != p) return;
    if (presented->view_ && presented->view_->superview() == p->container.get())
        presented->view_->removeFromSuperview();
    p->container->removeFromSuperview();
    presented->endAppearanceTransition();
    if (p->kind == Presentation::Kind::fullScreen) endAppearanceTransition();
    if (presented_ == presented) presented_ = nullptr;
    presented->presenting_.reset();
    presented->presentation_ = nullptr;
    presented->beingDismissed_ = false;
    (void)animated;
    if (completion) completion();
}

// Containment.

UIViewController* UIViewController::parentViewController() const {
    return parent_.lock().get();
}

void UIViewController::addChildViewController(const UIViewControllerRef& child) {
    if (!child || child.get() == this) return;
    for (UIViewController* c = this; c; c = c->parentViewController())
        if (c == child.get()) return; // no cycles
    if (child->parentViewController() == this) return;
    auto keep = child;
    if (child->parentViewController()) child->removeFromParentViewController();
    child->willMoveToParentViewController(this);
    children_.push_back(child);
    child->parent_ = self<UIViewController>();
}

void UIViewController::removeFromParentViewController() {
    auto parent = parent_.lock();
    if (!parent) return;
    auto keep = self<UIViewController>();
    auto& siblings = parent->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), keep), siblings.end());
    parent_.reset();
    didMoveToParentViewController(nullptr);
}

UIResponder* UIViewController::nextResponder() const {
    if (auto presenter = presenting_.lock()) return presenter.get();
    if (view_ && view_->superview()) return view_->superview();
    return parent_.lock().get();
}

std::string UIViewController::description() const {
    std::ostringstream out;
    out << '<' << className() << ": " << static_cast<const void*>(this);
    if (title_) out << " \"" << *title_ << '"';
    out << '>';
    return out.str();
}
