// Random sequences of tree and constraint changes, as a careless host might make them: the
// engine must never crash, hang or leave a frame that is not a finite number.
#include "platform/uikit/layout/UILayoutGuide.h"
#include "platform/uikit/layout/UIStackView.h"
#include "platform/uikit/view/UIWindow.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

// Walks depth first and stops at the first NaN or infinite value. A hidden view is still checked,
// and so are its subviews.
bool finiteFrames(const UIView& view) {
    CGRect f = view.frame();
    if (!std::isfinite(f.origin.x) || !std::isfinite(f.origin.y) || !std::isfinite(f.size.width) ||
        !std::isfinite(f.size.height))
        return false;
    for (auto& subview : view.subviews())
        if (!finiteFrames(*subview)) return false;
    return true;
}

// The one distribution, 0 to 7, picks both the constant and the kind of constraint, so it must
// match the eight constants and the eight branches. The huge, NaN and infinite constants are
// deliberate input: the frames have to stay finite in spite of them. `a` and `b` may be the same
// view, or views with no common ancestor.
NSLayoutConstraintRef randomConstraint(std::mt19937& rng, UIView& a, UIView& b) {
    std::uniform_int_distribution<int> pick(0, 7);
    const CGFloat constants[] = {0, 8, -16, 1e9, -1e9, NAN, INFINITY, 44};
    CGFloat c = constants[pick(rng)];
    switch (pick(rng)) {
    case 0:
        return a.leadingAnchor().constraintEqualToAnchor(b.leadingAnchor(), c);
    case 1:
        return a.trailingAnchor().constraintLessThanOrEqualToAnchor(b.trailingAnchor(), c);
    case 2:
        return a.topAnchor().constraintGreaterThanOrEqualToAnchor(b.bottomAnchor(), c);
    case 3:
        return a.widthAnchor().constraintEqualToConstant(c);
    case 4:
        return a.heightAnchor().constraintEqualToAnchor(b.widthAnchor(), 0.5, c);
    case 5:
        return a.centerXAnchor().constraintEqualToAnchor(b.centerXAnchor(), c);
    case 6:
        return a.centerYAnchor().constraintEqualToAnchor(b.topAnchor(), c);
    default:
        return a.heightAnchor().constraintLessThanOrEqualToConstant(c);
    }
}

} // namespace

TEST(LayoutStress, RandomTreesAndConstraintsStayFinite) {
    // The seed fixes every draw of a run, so the seed printed on failure is enough to replay the
    // sequence.
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 rng(seed);
        auto window = UIWindow::makeOnMainScreen();
        // Index 0 is the window and stays there: the removing and erasing steps below start at
        // index 1.
        std::vector<UIViewRef> views{window};
        std::vector<NSLayoutConstraintRef> constraints;
        std::uniform_int_distribution<int> op(0, 11);
        for (int step = 0; step < 200; ++step) {
            // Any view still in the list, which includes the window and views that are detached
            // from it.
            auto any = [&]() -> UIViewRef& {
                return views[std::uniform_int_distribution<std::size_t>(0, views.size() - 1)(rng)];
            };
            switch (op(rng)) {
            case 0:
            case 1: {
                // `op` also serves as a general source of chance here: 0, 3, 6 and 9 out of 0 to
                // 11 give a stack view one time in three.
                UIViewRef view = op(rng) % 3 == 0 ? UIStackView::makeWithArrangedSubviews({})
                                                  : UIView::makeWithFrame({{0, 0}, {10, 10}});
                view->setTranslatesAutoresizingMaskIntoConstraints(op(rng) % 2 == 0);
                any()->addSubview(view);
                // Listed only after it has been added, so `any()` above cannot pick the new view
                // as its own parent.
                views.push_back(view);
                break;
            }
            case 2:
            case 3:
            case 4: {
                auto c = randomConstraint(rng, *any(), *any());
                // Half of the constraints are required; the others get 250 to 261, close enough
                // together that ties and near ties are common.
                c->setPriority(op(rng) % 2 ? 1000 : 250 + op(rng));
                c->setActive(true);
                constraints.push_back(c);
                break;
            }
            case 5:
                // The constraint may be inactive or may name detached views. The new constant, 0
                // to 299, also replaces a NaN or infinite one.
                if (!constraints.empty())
                    constraints[rng() % constraints.size()]->setConstant(rng() % 300);
                break;
            case 6:
                if (!constraints.empty()) constraints[rng() % constraints.size()]->setActive(false);
                break;
            case 7:
                // The size test keeps the modulo from dividing by zero. With 4 views the index is
                // 1 + (0 to 2), so the window is spared. The view stays in the list and can still
                // be a parent or a constraint's item while detached.
                if (views.size() > 1) views[1 + rng() % (views.size() - 1)]->removeFromSuperview();
                break;
            case 8:
                // Drops only the list's reference. If nothing else holds the view it is destroyed
                // here, while constraints that name it may remain in `constraints`.
                if (views.size() > 1) views.erase(views.begin() + 1 + rng() % (views.size() - 1));
                break;
            case 9:
                // Does nothing unless the drawn view is a stack. The child may be the stack itself
                // or one of its ancestors; only the window is kept out.
                if (auto stack = std::dynamic_pointer_cast<UIStackView>(any())) {
                    UIViewRef child = any();
                    if (child != window) stack->addArrangedSubview(child);
                    stack->setDistribution(static_cast<UIStackViewDistribution>(rng() % 5));
                }
                break;
            case 10:
                any()->setHidden(rng() % 2 == 0);
                break;
            default:
                // One step in twelve lays out, so several edits usually pile up before the engine
                // has to solve them.
                window->layoutIfNeeded();
                break;
            }
        }
        // Settles the edits made since the last random layout, so the check reads frames that
        // belong to the final tree.
        window->layoutIfNeeded();
        EXPECT_TRUE(finiteFrames(*window)) << "seed " << seed;
    }
}

// Random screens built as a host builds them (views placed by frame and by the engine,
// intrinsic sizes and priorities, stack views, anchors to views and guides, multipliers on
// positions and sizes) and edited (constants, priorities, deactivation, removal and re-adding,
// hiding, intrinsic sizes). After every edit every active required constraint must hold in the
// frames, measured as the platform measures it, unless the engine reports it broken.
namespace {

// A view whose intrinsic size the test can change at will. Until `setSize` is called it has no
// intrinsic size on either axis.
class StressBox : public UIView {
    NS_OBJECT(StressBox, UIView)
public:
    CGSize intrinsicContentSize() const override { return size; }
    // The size is stored before the invalidation, so a query that follows it reads the new value.
    void setSize(CGSize s) {
        size = s;
        invalidateIntrinsicContentSize();
    }
    CGSize size{UIViewNoIntrinsicMetric, UIViewNoIntrinsicMetric};
};

// The view that stands for a constraint item in the tree: the view itself, or the owner of a
// guide. A null item, or one of another kind, gives null.
UIView* viewOf(NSObject* item) {
    if (auto v = dynamic_cast<UIView*>(item)) return v;
    if (auto g = dynamic_cast<UILayoutGuide*>(item)) return g->owningView();
    return nullptr;
}

// Needs a non-null view. For a detached view this is the top of its own subtree, which is how
// `inWindow` tells it from a view on screen.
UIView* rootOf(UIView* v) {
    while (v->superview())
        v = v->superview();
    return v;
}

// The item's rectangle in its root's coordinates, from the frames the host sees.
CGRect rectInRoot(NSObject* item) {
    CGRect r;
    UIView* from;
    if (auto g = dynamic_cast<UILayoutGuide*>(item)) {
        r = g->layoutFrame();
        from = g->owningView();
    } else {
        // An item that is not a guide must be a view, since this cast is unchecked. Its rectangle
        // starts at zero because the loop below begins with the view itself and adds its frame's
        // origin.
        from = static_cast<UIView*>(item);
        r = {CGPointZero, from->bounds().size};
    }
    // Each pass moves the rectangle out one level. A guide at x 8 in a view at x 20, in a root at
    // x 100, ends at 128 when the bounds origins are zero. The root's own origin is included and
    // cancels out when `check` subtracts the reference.
    for (UIView* v = from; v; v = v->superview()) {
        CGRect f = v->frame();
        r.origin.x += f.origin.x - v->bounds().origin.x;
        r.origin.y += f.origin.y - v->bounds().origin.y;
    }
    return r;
}

// Positions are measured in the bounds of the two items' nearest common ancestor.
UIView* referenceOf(NSObject* first, NSObject* second) {
    UIView* a = viewOf(first);
    UIView* b = second ? viewOf(second) : nullptr;
    // A constraint with one item is measured in the superview of that item; the window has none,
    // so null is a normal answer.
    if (!b) return a ? a->superview() : nullptr;
    // Climbs from the first item, so the first ancestor that also holds `b` is the nearest one.
    // Null means the two are in separate trees.
    for (UIView* v = a; v; v = v->superview())
        if (b->isDescendantOfView(v)) return v;
    return nullptr;
}

// Leading equals left and trailing equals right, so this measures a left-to-right layout. An
// attribute not listed here reads as 0.
double attributeOf(const CGRect& r, NSLayoutAttribute a) {
    using A = NSLayoutAttribute;
    switch (a) {
    case A::left:
    case A::leading:
        return r.origin.x;
    case A::right:
    case A::trailing:
        return r.origin.x + r.size.width;
    case A::centerX:
        return r.origin.x + r.size.width / 2;
    case A::top:
        return r.origin.y;
    case A::bottom:
        return r.origin.y + r.size.height;
    case A::centerY:
        return r.origin.y + r.size.height / 2;
    case A::width:
        return r.size.width;
    case A::height:
        return r.size.height;
    default:
        return 0;
    }
}

// One screen driven by one seed. Call `step` to make an edit, then `check` to lay out and measure;
// since `check` also feeds the digest, the digest depends on how often it is called as well as on
// the edits.
class RandomScreen {
public:
    explicit RandomScreen(unsigned seed)
        : rng_(seed)
        , window_(UIWindow::makeOnMainScreen()) {
        views_.push_back(window_);
    }

    // The case counts are the weights: out of 14, four add a constraint and two add a view. Steps
    // that find nothing suitable simply do nothing, which is common early on.
    void step() {
        switch (pick(14)) {
        case 0:
        case 1:
        case 2:
        case 3:
            addConstraint();
            break;
        case 4:
        case 5:
            addView();
            break;
        case 6:
            if (auto c = anyConstraint()) c->setConstant(constant());
            break;
        case 7:
            if (auto c = anyConstraint()) c->setPriority(priority());
            break;
        case 8:
            // Switches on one time in three and off otherwise, so a deactivated constraint can
            // come back after its views have moved or left the tree.
            if (auto c = anyConstraint()) c->setActive(pick(3) == 0);
            break;
        case 9:
            if (views_.size() > 1) views_[1 + pick(views_.size() - 1)]->removeFromSuperview();
            break;
        case 10:
            if (views_.size() > 1) {
                UIViewRef view = views_[1 + pick(views_.size() - 1)];
                // Only a view without a superview is placed again, so this step never moves one
                // that already has a parent.
                if (!view->superview()) place(view);
            }
            break;
        case 11:
            if (views_.size() > 1) views_[1 + pick(views_.size() - 1)]->setHidden(pick(2) == 0);
            break;
        case 12:
            if (auto box = std::dynamic_pointer_cast<StressBox>(anyView()))
                box->setSize(intrinsic());
            break;
        default:
            // Erases only above eight entries, so at least eight remain. The view itself may live
            // on in the tree; the screen just stops choosing it.
            if (views_.size() > 8) views_.erase(views_.begin() + 1 + pick(views_.size() - 1));
            break;
        }
    }

    /// Lays out and checks every active required constraint of the window's tree; folds the
    /// frames into the digest.
    std::string check() {
        window_->layoutIfNeeded();
        std::string failures;
        for (auto& c : constraints_) {
            // Optional constraints may lawfully give way, and one the engine reports as broken is
            // excused; what is left has to hold.
            if (!c->isActive() || c->priority() < UILayoutPriorityRequired || c->isBroken())
                continue;
            NSObject* first = c->firstItem();
            NSObject* second = c->secondItem();
            // Laying out the window says nothing about the frames of a detached tree, so both
            // items must be under the window.
            if (!inWindow(first) || (second && !inWindow(second))) continue;
            // The choice of origin matters once a multiplier is not 1. Take x 150 and 100 in the
            // root with the ancestor at 50: measured there they are 100 and 50, and a multiplier
            // of 2 holds, while in root coordinates 150 against 200 would fail.
            UIView* reference = referenceOf(first, second);
            CGRect origin = reference ? rectInRoot(reference) : CGRectZero;
            // Frames are snapped to the screen's pixels (a third of a point per attribute), and
            // doubles keep about 16 digits of the largest coordinate involved.
            double magnitude = 0;
            // Besides reading the attribute, this raises `magnitude` to the largest coordinate
            // met, taken before the origin is subtracted. Both sides must therefore be evaluated
            // before the tolerance is computed.
            auto valueOf = [&](NSObject* item, NSLayoutAttribute a) {
                CGRect r = rectInRoot(item);
                for (double v : {r.origin.x, r.origin.y, r.size.width, r.size.height,
                                 origin.origin.x, origin.origin.y})
                    magnitude = std::max(magnitude, std::abs(v));
                r.origin.x -= origin.origin.x;
                r.origin.y -= origin.origin.y;
                return attributeOf(r, a);
            };
            double lhs = valueOf(first, c->firstAttribute());
            double rhs = c->constant();
            if (second) rhs += c->multiplier() * valueOf(second, c->secondAttribute());
            // One share of the error for the first item and the multiplier's share for the second,
            // whose error is scaled with it. With a multiplier of 1 and small coordinates that is
            // about 0.68 points; with 3 it is about 1.36.
            double tolerance =
                (1 + std::abs(c->multiplier())) * (0.34 + 1e-9 * magnitude) + 1e-9 * std::abs(rhs);
            // An inequality gets the tolerance only on the side where it could fail; an equality
            // gets it on both.
            bool holds = c->relation() == NSLayoutRelation::equal ? std::abs(lhs - rhs) <= tolerance
                         : c->relation() == NSLayoutRelation::lessThanOrEqual
                             ? lhs <= rhs + tolerance
                             : lhs >= rhs - tolerance;
            if (!holds)
                failures += c->description() + ": " + std::to_string(lhs) + " against " +
                            std::to_string(rhs) + "\n";
        }
        // Folded after every check, so two runs that differ at some step and later agree again
        // still end with different digests, barring a collision.
        fold(*window_);
        return failures;
    }

    std::uint64_t digest() const { return digest_; }

private:
    // Gives 0 to n - 1. `n` must not be zero, because n - 1 would wrap to the largest value;
    // callers test for empty lists first.
    std::size_t pick(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_);
    }
    // Each entry is equally likely, so a value repeated in the array is drawn more often.
    template <class T, std::size_t N> T oneOf(const T (&values)[N]) { return values[pick(N)]; }

    // Whole numbers from -120 to 120. The cast to int comes before the subtraction, since an
    // unsigned 0 - 120 would wrap to a huge number.
    CGFloat constant() { return static_cast<CGFloat>(static_cast<int>(pick(241)) - 120); }
    // Three of the nine entries are 1000, so about a third of the constraints start out required
    // and are measured by `check`.
    UILayoutPriority priority() {
        const UILayoutPriority values[] = {1000, 1000, 1000, 999, 750, 500, 251, 250, 50};
        return oneOf(values);
    }
    // One time in four there is no intrinsic size at all. Otherwise the height ends in .5, which
    // is one and a half pixels at three per point, so snapping has something to round.
    CGSize intrinsic() {
        if (pick(4) == 0) return {UIViewNoIntrinsicMetric, UIViewNoIntrinsicMetric};
        return {static_cast<CGFloat>(pick(160)), static_cast<CGFloat>(pick(90)) + 0.5};
    }

    bool inWindow(NSObject* item) const {
        UIView* v = item ? viewOf(item) : nullptr;
        return v && rootOf(v) == window_.get();
    }

    UIViewRef anyView() { return views_[pick(views_.size())]; }
    // Null while no constraint exists; callers test the result before using it.
    NSLayoutConstraintRef anyConstraint() {
        return constraints_.empty() ? nullptr : constraints_[pick(constraints_.size())];
    }
    // A view of the window's tree, most of the time.
    UIViewRef viewInTree() {
        std::vector<UIViewRef> inside;
        for (auto& v : views_)
            if (inWindow(v.get())) inside.push_back(v);
        // One draw in eight goes to all views, so detached trees gain subviews and constraints too
        // and can later be re-added with them.
        return pick(8) == 0 || inside.empty() ? anyView() : inside[pick(inside.size())];
    }

    void place(const UIViewRef& view) {
        UIViewRef parent = viewInTree();
        // Prevents a cycle. The parent can be the view itself or lie inside it when a detached
        // view is drawn. The view then stays unplaced until a later step picks it.
        if (parent->isDescendantOfView(view.get())) return;
        // Two times in three a stack arranges the new child; otherwise the child becomes a plain
        // subview that the stack does not arrange.
        if (auto stack = std::dynamic_pointer_cast<UIStackView>(parent); stack && pick(3) > 0)
            stack->addArrangedSubview(view);
        else
            parent->addSubview(view);
    }

    void addView() {
        UIViewRef view;
        switch (pick(4)) {
        case 0: {
            // Placed by its frame.
            view = UIView::makeWithFrame(
                CGRectMake(pick(200), pick(400), pick(150) + 1, pick(120) + 1));
            break;
        }
        case 1: {
            auto stack = UIStackView::makeWithArrangedSubviews({});
            // The casts rely on enum values running up from 0: two axes, five distributions, four
            // alignments. A value added to one of these enums is not drawn until its count here
            // grows. The spacing is 0, 8 or 16.
            stack->setAxis(static_cast<UILayoutConstraintAxis>(pick(2)));
            stack->setDistribution(static_cast<UIStackViewDistribution>(pick(5)));
            stack->setAlignment(static_cast<UIStackViewAlignment>(pick(4)));
            stack->setSpacing(static_cast<CGFloat>(pick(3) * 8));
            stack->setTranslatesAutoresizingMaskIntoConstraints(false);
            view = stack;
            break;
        }
        default: {
            auto box = UIView::makeWithFrame<StressBox>();
            box->setSize(intrinsic());
            box->setTranslatesAutoresizingMaskIntoConstraints(false);
            for (auto axis :
                 {UILayoutConstraintAxis::horizontal, UILayoutConstraintAxis::vertical}) {
                // Values one apart from the usual 250 and 750 decide which of two neighbours
                // stretches or shrinks, and 1000 makes the intrinsic size binding. Each axis draws
                // its own pair.
                const UILayoutPriority hugging[] = {250, 251, 750, 1000};
                const UILayoutPriority resistance[] = {750, 749, 250, 1000};
                box->setContentHuggingPriority(oneOf(hugging), axis);
                box->setContentCompressionResistancePriority(oneOf(resistance), axis);
            }
            view = box;
            break;
        }
        }
        // Listed before it is placed, so a view that `place` leaves out can still be found and
        // placed by a later step.
        views_.push_back(view);
        place(view);
    }

    // A view, its margins, or the window's safe area (a view's own safe area follows its
    // frame, so a size tied to it is a feedback loop no host builds on purpose).
    NSObject* itemNear(UIView& view) {
        switch (pick(6)) {
        case 0:
            return &window_->safeAreaLayoutGuide();
        case 1:
            return &view.layoutMarginsGuide();
        default:
            return &view;
        }
    }

    void addConstraint() {
        using A = NSLayoutAttribute;
        // The first item is most often a view the engine places.
        UIViewRef a = viewInTree();
        // Draws again at most three times while the view is placed by its frame, then takes the
        // last draw whatever it is.
        for (int tries = 0; tries < 3 && a->translatesAutoresizingMaskIntoConstraints(); ++tries)
            a = viewInTree();
        // One time in three the second item is the parent of `a`, the usual partner on a real
        // screen. Otherwise it is drawn freely and may be `a` itself.
        UIViewRef b = pick(3) == 0 && a->superview() ? a->superview()->selfRef() : viewInTree();
        // Positions are paired only within one axis, x with x and y with y. Sizes may cross, so a
        // width can follow a height.
        const A xs[] = {A::leading, A::trailing, A::centerX, A::left, A::right};
        const A ys[] = {A::top, A::bottom, A::centerY};
        const A sizes[] = {A::width, A::height};
        const CGFloat multipliers[] = {1, 1, 1, 0.5, 2, 0.25, 1.5, 3};
        const NSLayoutRelation relations[] = {NSLayoutRelation::equal,
                                              NSLayoutRelation::lessThanOrEqual,
                                              NSLayoutRelation::greaterThanOrEqual};
        NSLayoutConstraintRef c;
        switch (pick(5)) {
        case 0:
            c = NSLayoutConstraint::constraintWithItem(a.get(), oneOf(xs), oneOf(relations),
                                                       itemNear(*b), oneOf(xs), oneOf(multipliers),
                                                       constant());
            break;
        case 1:
            c = NSLayoutConstraint::constraintWithItem(a.get(), oneOf(ys), oneOf(relations),
                                                       itemNear(*b), oneOf(ys), oneOf(multipliers),
                                                       constant());
            break;
        case 2:
            c = NSLayoutConstraint::constraintWithItem(a.get(), oneOf(sizes), oneOf(relations),
                                                       nullptr, A::notAnAttribute, 1,
                                                       static_cast<CGFloat>(pick(300)));
            break;
        default:
            c = NSLayoutConstraint::constraintWithItem(a.get(), oneOf(sizes), oneOf(relations),
                                                       itemNear(*b), oneOf(sizes),
                                                       oneOf(multipliers), constant());
            break;
        }
        // Set before activation, so the engine does not first take the constraint on at its
        // default priority.
        c->setPriority(priority());
        c->setActive(true);
        constraints_.push_back(c);
    }

    // Parent first, then subviews in order, so a change in sibling order usually changes the
    // digest too. The raw bits are hashed, which makes even the smallest difference in a frame
    // count; the unsigned product wraps by definition.
    void fold(const UIView& view) {
        CGRect f = view.frame();
        for (double v : {f.origin.x, f.origin.y, f.size.width, f.size.height}) {
            std::uint64_t bits;
            std::memcpy(&bits, &v, sizeof bits);
            digest_ = (digest_ ^ bits) * 1099511628211ull;
        }
        for (auto& s : view.subviews())
            fold(*s);
    }

    std::mt19937 rng_;
    std::shared_ptr<UIWindow> window_;
    // Index 0 is the window. The other entries may be detached.
    std::vector<UIViewRef> views_;
    // Nothing is ever taken out: inactive constraints, and ones whose views have left the tree,
    // stay here to be edited or activated again, and `check` filters them.
    std::vector<NSLayoutConstraintRef> constraints_;
    std::uint64_t digest_ = 1469598103934665603ull;
};

// Runs the screens and answers their digest, with the first failures.
std::pair<std::uint64_t, std::string> runRandomScreens(unsigned seeds, int steps) {
    std::uint64_t digest = 0;
    std::string failures;
    for (unsigned seed = 1; seed <= seeds; ++seed) {
        RandomScreen screen(seed);
        for (int i = 0; i < steps; ++i) {
            screen.step();
            // The search below includes the space after the number, so a report for seed 20 is not
            // taken for one for seed 2. The 4000 character limit is tested before appending, so
            // the last report may run past it.
            std::string found = screen.check();
            // The first failing step of each screen, for the first few screens.
            if (!found.empty() && failures.size() < 4000 &&
                failures.find("seed " + std::to_string(seed) + " ") == std::string::npos)
                failures +=
                    "seed " + std::to_string(seed) + " step " + std::to_string(i) + ":\n" + found;
        }
        // Multiplying first makes the order of the screens count, not only their sum.
        digest = digest * 31 + screen.digest();
    }
    return {digest, failures};
}

} // namespace

NS_DEFINE_CLASS(StressBox, nullptr)

TEST(LayoutStress, RandomScreensKeepEveryRequiredConstraintAfterEveryEdit) {
    // 200 screens of 150 steps make 30000 layouts, each one checked. Comparing the text with an
    // empty string prints the failing constraints in the test's output.
    auto [digest, failures] = runRandomScreens(200, 150);
    EXPECT_EQ(failures, "");
}

TEST(LayoutStress, TheSameCallsGiveTheSameFramesInEveryProcess) {
    // A fresh process gets other addresses, so an order that hangs on them shows here.
    const std::string expected = "digest " + std::to_string(runRandomScreens(20, 120).first);
    // In this style the child runs the test program anew instead of continuing from a fork, which
    // is what gives it a fresh address space.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int run = 0; run < 2; ++run) {
        // The child must exit with code 0 and its stderr must contain the parent's digest line, so
        // the prefix and number format printed there have to stay in step with `expected`. Seeds
        // and step counts must match as well.
        EXPECT_EXIT(
            {
                std::fprintf(stderr, "digest %s\n",
                             std::to_string(runRandomScreens(20, 120).first).c_str());
                std::exit(0);
            },
            testing::ExitedWithCode(0), expected);
    }
}
