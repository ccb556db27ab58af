#include "platform/uikit/layout/UILayoutGuide.h"
#include "platform/uikit/layout/UIStackView.h"
#include "platform/uikit/view/UIView.h"
#include "platform/uikit/view/UIWindow.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

/// A view with a settable intrinsic size, like a label with fixed text.
class SizedView : public UIView {
    NS_OBJECT(SizedView, UIView)
public:
    static std::shared_ptr<SizedView> make(CGFloat w, CGFloat h) {
        auto v = makeWithFrame<SizedView>();
        v->size = {w, h};
        v->setTranslatesAutoresizingMaskIntoConstraints(false);
        return v;
    }
    CGSize intrinsicContentSize() const override { return size; }
    void setSize(CGSize s) {
        size = s;
        invalidateIntrinsicContentSize();
    }
    CGSize size;
};

/// A view whose height follows its width, like wrapping text of 1 000 square points.
class WrappingView : public UIView {
    NS_OBJECT(WrappingView, UIView)
public:
    CGSize intrinsicContentSize() const override { return {UIViewNoIntrinsicMetric, 10}; }
    bool intrinsicHeightDependsOnWidth() const override { return true; }
    CGSize intrinsicContentSizeForWidth(CGFloat width) const override {
        return {UIViewNoIntrinsicMetric, width > 0 ? std::ceil(1000 / width) * 10 : 10};
    }
};

/// A view whose layoutSubviews keeps changing a constraint, as a careless component might.
class RestlessView : public UIView {
    NS_OBJECT(RestlessView, UIView)
public:
    void layoutSubviews() override {
        ++layouts;
        if (constraint) constraint->setConstant(constraint->constant() + 1);
    }
    NSLayoutConstraintRef constraint;
    int layouts = 0;
};

UIViewRef container(CGFloat w, CGFloat h) {
    return UIView::makeWithFrame(CGRectMake(0, 0, w, h));
}

UIViewRef constrained() {
    auto v = UIView::makeWithFrame();
    v->setTranslatesAutoresizingMaskIntoConstraints(false);
    return v;
}

void pinEdges(UIView& view, UIView& to, CGFloat inset = 0) {
    NSLayoutConstraint::activateConstraints({
        view.leadingAnchor().constraintEqualToAnchor(to.leadingAnchor(), inset),
        view.trailingAnchor().constraintEqualToAnchor(to.trailingAnchor(), -inset),
        view.topAnchor().constraintEqualToAnchor(to.topAnchor(), inset),
        view.bottomAnchor().constraintEqualToAnchor(to.bottomAnchor(), -inset),
    });
}

} // namespace

NS_DEFINE_CLASS(SizedView, nullptr)
NS_DEFINE_CLASS(WrappingView, nullptr)
NS_DEFINE_CLASS(RestlessView, nullptr)

TEST(Layout, AnchorsPlaceViewsInsideAFramePlacedParent) {
    auto root = container(300, 200);
    auto child = constrained();
    root->addSubview(child);
    NSLayoutConstraint::activateConstraints({
        child->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor(), 16),
        child->trailingAnchor().constraintEqualToAnchor(root->trailingAnchor(), -16),
        child->topAnchor().constraintEqualToAnchor(root->topAnchor(), 10),
        child->heightAnchor().constraintEqualToConstant(40),
    });
    root->layoutIfNeeded();
    EXPECT_EQ(child->frame(), CGRectMake(16, 10, 268, 40));

    // The frame-placed parent keeps its frame; its constrained child follows it.
    root->setFrame(CGRectMake(50, 50, 200, 100));
    root->layoutIfNeeded();
    EXPECT_EQ(root->frame(), CGRectMake(50, 50, 200, 100));
    EXPECT_EQ(child->frame(), CGRectMake(16, 10, 168, 40));
}

TEST(Layout, ConstantsChangeInPlaceAndMultipliersScale) {
    auto root = container(400, 400);
    auto a = constrained(), b = constrained();
    root->addSubview(a);
    root->addSubview(b);
    auto left = a->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor(), 10);
    NSLayoutConstraint::activateConstraints({
        left,
        a->topAnchor().constraintEqualToAnchor(root->topAnchor()),
        a->widthAnchor().constraintEqualToAnchor(root->widthAnchor(), 0.25),
        a->heightAnchor().constraintEqualToConstant(20),
        b->leadingAnchor().constraintEqualToAnchor(a->trailingAnchor(), 8),
        b->centerYAnchor().constraintEqualToAnchor(a->centerYAnchor()),
        b->widthAnchor().constraintEqualToAnchor(a->widthAnchor(), 2, -10),
        b->heightAnchor().constraintEqualToAnchor(a->heightAnchor(), 0.5),
    });
    root->layoutIfNeeded();
    EXPECT_EQ(a->frame(), CGRectMake(10, 0, 100, 20));
    EXPECT_EQ(b->frame(), CGRectMake(118, 5, 190, 10));
    left->setConstant(30);
    root->layoutIfNeeded();
    EXPECT_EQ(b->frame().origin.x, 138);
    left->setActive(false);
    EXPECT_FALSE(left->isActive());
    left->setPriority(500); // priorities may change while inactive
    left->setActive(true);
    root->layoutIfNeeded();
    EXPECT_EQ(a->frame().origin.x, 30);
}

TEST(Layout, HuggingAndCompressionDecideWhoStretchesAndWhoYields) {
    struct Case {
        const char* name;
        CGFloat width;
        UILayoutPriority huggingA, huggingB, resistA, resistB;
        CGFloat expectA, expectB;
    };
    const Case cases[] = {
        {"higher hugging keeps its size", 300, 251, 250, 750, 750, 80, 220},
        {"the other way round", 300, 250, 251, 750, 750, 220, 80},
        {"lower resistance yields", 100, 250, 250, 751, 750, 80, 20},
        {"required resistance never yields", 100, 250, 250, 1000, 999, 80, 20},
    };
    for (const auto& c : cases) {
        auto root = container(c.width, 50);
        auto a = SizedView::make(80, 20), b = SizedView::make(80, 20);
        root->addSubview(a);
        root->addSubview(b);
        a->setContentHuggingPriority(c.huggingA, UILayoutConstraintAxis::horizontal);
        b->setContentHuggingPriority(c.huggingB, UILayoutConstraintAxis::horizontal);
        a->setContentCompressionResistancePriority(c.resistA, UILayoutConstraintAxis::horizontal);
        b->setContentCompressionResistancePriority(c.resistB, UILayoutConstraintAxis::horizontal);
        NSLayoutConstraint::activateConstraints({
            a->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor()),
            b->leadingAnchor().constraintEqualToAnchor(a->trailingAnchor()),
            b->trailingAnchor().constraintEqualToAnchor(root->trailingAnchor()),
            a->topAnchor().constraintEqualToAnchor(root->topAnchor()),
            b->topAnchor().constraintEqualToAnchor(root->topAnchor()),
        });
        root->layoutIfNeeded();
        EXPECT_EQ(a->frame().size.width, c.expectA) << c.name;
        EXPECT_EQ(b->frame().size.width, c.expectB) << c.name;
        EXPECT_EQ(a->frame().size.height, 20) << c.name; // intrinsic height applies
    }
}

TEST(Layout, IntrinsicSizeChangesAreFollowed) {
    auto root = container(300, 100);
    auto a = SizedView::make(50, 20);
    root->addSubview(a);
    a->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor())->setActive(true);
    a->topAnchor().constraintEqualToAnchor(root->topAnchor())->setActive(true);
    root->layoutIfNeeded();
    EXPECT_EQ(a->frame().size, CGSizeMake(50, 20));
    a->setSize({70, 30});
    root->layoutIfNeeded();
    EXPECT_EQ(a->frame().size, CGSizeMake(70, 30));
}

TEST(Layout, WrappingHeightFollowsTheWidthInTheSamePass) {
    auto root = container(300, 600);
    auto text = UIView::makeWithFrame<WrappingView>();
    text->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(text);
    auto width = text->widthAnchor().constraintEqualToConstant(100);
    NSLayoutConstraint::activateConstraints({
        width,
        text->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor()),
        text->topAnchor().constraintEqualToAnchor(root->topAnchor()),
    });
    root->layoutIfNeeded();
    EXPECT_EQ(text->frame().size, CGSizeMake(100, 100));
    width->setConstant(200);
    root->layoutIfNeeded();
    EXPECT_EQ(text->frame().size, CGSizeMake(200, 50));
}

TEST(Layout, ConflictingRequiredConstraintsBreakOneAndGoOn) {
    auto root = container(300, 100);
    auto v = constrained();
    root->addSubview(v);
    auto first = v->widthAnchor().constraintEqualToConstant(100);
    auto second = v->widthAnchor().constraintEqualToConstant(200);
    NSLayoutConstraint::activateConstraints({
        first,
        second,
        v->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor()),
        v->topAnchor().constraintEqualToAnchor(root->topAnchor()),
        v->heightAnchor().constraintEqualToConstant(10),
    });
    root->layoutIfNeeded();
    EXPECT_FALSE(first->isBroken());
    EXPECT_TRUE(second->isBroken()); // the newcomer is set aside, deterministically
    EXPECT_EQ(v->frame().size.width, 100);
    first->setActive(false); // the broken one is tried again once it can hold
    root->layoutIfNeeded();
    EXPECT_EQ(v->frame().size.width, 200);
}

TEST(Layout, RemovingAViewRemovesTheConstraintsThatTieItToTheTree) {
    auto root = container(300, 100);
    auto v = constrained(), inner = constrained();
    root->addSubview(v);
    v->addSubview(inner);
    auto outer = v->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor(), 5);
    auto own = v->widthAnchor().constraintEqualToConstant(50);
    auto internal = inner->leadingAnchor().constraintEqualToAnchor(v->leadingAnchor());
    NSLayoutConstraint::activateConstraints({outer, own, internal});
    v->removeFromSuperview();
    EXPECT_FALSE(outer->isActive());
    EXPECT_TRUE(own->isActive());
    EXPECT_TRUE(internal->isActive());
    EXPECT_EQ(outer->firstItem(), v.get());
}

TEST(Layout, SafeAreaGuideFollowsTheWindowInsets) {
    auto window = UIWindow::makeOnMainScreen();
    auto content = constrained();
    window->addSubview(content);
    pinEdges(*content, *window);
    auto header = constrained();
    content->addSubview(header);
    NSLayoutConstraint::activateConstraints({
        header->topAnchor().constraintEqualToAnchor(content->safeAreaLayoutGuide().topAnchor()),
        header->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor()),
        header->trailingAnchor().constraintEqualToAnchor(content->trailingAnchor()),
        header->bottomAnchor().constraintEqualToAnchor(
            content->safeAreaLayoutGuide().bottomAnchor()),
    });
    window->layoutIfNeeded();
    EXPECT_EQ(content->frame(), window->bounds());
    EXPECT_EQ(header->frame(), CGRectMake(0, 47, 390, 844 - 47 - 34));
}

TEST(Layout, ALayoutSubviewsThatAlwaysChangesSomethingDoesNotLoopForever) {
    auto root = UIView::makeWithFrame<RestlessView>(CGRectMake(0, 0, 100, 100));
    auto child = constrained();
    root->addSubview(child);
    root->constraint = child->widthAnchor().constraintEqualToConstant(10);
    root->constraint->setActive(true);
    root->setNeedsLayout();
    root->layoutIfNeeded(); // returns
    EXPECT_GT(root->layouts, 0);
    EXPECT_LT(root->layouts, 20);
}

TEST(Layout, FittingSizeOfASubtree) {
    auto box = constrained();
    auto a = SizedView::make(120, 30), b = SizedView::make(80, 20);
    box->addSubview(a);
    box->addSubview(b);
    NSLayoutConstraint::activateConstraints({
        a->topAnchor().constraintEqualToAnchor(box->topAnchor(), 10),
        b->topAnchor().constraintEqualToAnchor(a->bottomAnchor(), 4),
        b->bottomAnchor().constraintEqualToAnchor(box->bottomAnchor(), -10),
        a->leadingAnchor().constraintEqualToAnchor(box->leadingAnchor()),
        b->leadingAnchor().constraintEqualToAnchor(box->leadingAnchor()),
        a->trailingAnchor().constraintLessThanOrEqualToAnchor(box->trailingAnchor()),
        b->trailingAnchor().constraintLessThanOrEqualToAnchor(box->trailingAnchor()),
    });
    // Constraints outside the subtree do not leak into its fitting size.
    auto root = container(390, 800);
    root->addSubview(box);
    pinEdges(*box, *root);
    EXPECT_EQ(box->systemLayoutSizeFittingSize(UILayoutFittingCompressedSize), CGSizeMake(120, 74));
}

// A view sized by its content measures what the live layout makes of it, guides included.
TEST(Layout, FittingSizeAgreesWithTheLiveLayout) {
    struct Case {
        const char* name;
        CGSize intrinsic;
        bool safeArea; // else the margins guide
        UIEdgeInsets margins;
        CGSize expected;
    };
    const UIEdgeInsets margins = UIEdgeInsetsMake(4, 6, 8, 10);
    const Case cases[] = {
        // At the top of the window the view's own safe area starts 47 down.
        {"safe area", {100, 30}, true, margins, {100, 77}},
        {"margins", {100, 30}, false, margins, {116, 42}},
        {"margins not finite", {100, 30}, false, UIEdgeInsetsMake(NAN, 4, INFINITY, 4), {108, 30}},
        {"a negative intrinsic size",
         {-20, -10},
         false,
         UIEdgeInsetsMake(16, 16, 16, 16),
         {32, 32}},
    };
    for (const Case& c : cases) {
        auto window = UIWindow::makeOnMainScreen();
        auto box = constrained();
        window->addSubview(box);
        box->leadingAnchor().constraintEqualToAnchor(window->leadingAnchor())->setActive(true);
        box->topAnchor().constraintEqualToAnchor(window->topAnchor())->setActive(true);
        box->setLayoutMargins(c.margins);
        auto content = SizedView::make(c.intrinsic.width, c.intrinsic.height);
        box->addSubview(content);
        UILayoutGuide& guide = c.safeArea ? box->safeAreaLayoutGuide() : box->layoutMarginsGuide();
        using A = NSLayoutAttribute;
        for (A edge : {A::leading, A::trailing, A::top, A::bottom}) {
            // The safe area's bottom follows the view's own: the view goes to it instead.
            NSObject* to = c.safeArea && edge == A::bottom ? static_cast<NSObject*>(box.get())
                                                           : static_cast<NSObject*>(&guide);
            NSLayoutConstraint::constraintWithItem(content.get(), edge, NSLayoutRelation::equal, to,
                                                   edge, 1, 0)
                ->setActive(true);
        }
        window->layoutIfNeeded();
        EXPECT_EQ(box->frame().size, c.expected) << c.name;
        EXPECT_EQ(box->systemLayoutSizeFittingSize(UILayoutFittingCompressedSize), c.expected)
            << c.name;
    }
}

// Stack views.

namespace {

struct StackFixture {
    std::shared_ptr<UIStackView> stack;
    std::vector<std::shared_ptr<SizedView>> views;
    UIViewRef root;

    StackFixture(UILayoutConstraintAxis axis, std::vector<CGSize> sizes, CGSize bounds) {
        root = container(500, 500);
        stack = UIStackView::makeWithArrangedSubviews({});
        stack->setTranslatesAutoresizingMaskIntoConstraints(false);
        stack->setAxis(axis);
        for (CGSize s : sizes) {
            views.push_back(SizedView::make(s.width, s.height));
            stack->addArrangedSubview(views.back());
        }
        root->addSubview(stack);
        stack->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor())->setActive(true);
        stack->topAnchor().constraintEqualToAnchor(root->topAnchor())->setActive(true);
        if (bounds.width > 0)
            stack->widthAnchor().constraintEqualToConstant(bounds.width)->setActive(true);
        if (bounds.height > 0)
            stack->heightAnchor().constraintEqualToConstant(bounds.height)->setActive(true);
    }
    CGRect frame(std::size_t i) {
        root->layoutIfNeeded();
        return views[i]->frame();
    }
};

} // namespace

TEST(StackView, DistributionsAlongTheAxis) {
    using D = UIStackViewDistribution;
    struct Case {
        D distribution;
        CGFloat spacing;
        CGFloat x[3], w[3];
    };
    // Three views 40, 60 and 100 wide in a 300-point row.
    const Case cases[] = {
        {D::fill, 10, {0, 50, 120}, {40, 60, 180}}, // the last gives way
        {D::fillEqually, 10, {0, 103.333333, 206.666667}, {93.333333, 93.333333, 93.333333}},
        {D::fillProportionally, 0, {0, 60, 150}, {60, 90, 150}},
        {D::equalSpacing, 10, {0, 90, 200}, {40, 60, 100}},
        {D::equalCentering, 0, {0, 105, 200}, {40, 60, 100}},
    };
    for (const auto& c : cases) {
        StackFixture f(UILayoutConstraintAxis::horizontal, {{40, 20}, {60, 20}, {100, 20}},
                       {300, 0});
        f.stack->setDistribution(c.distribution);
        f.stack->setSpacing(c.spacing);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(f.frame(i).origin.x, c.x[i], 0.34) << int(c.distribution) << " view " << i;
            EXPECT_NEAR(f.frame(i).size.width, c.w[i], 0.34)
                << int(c.distribution) << " view " << i;
        }
    }
}

TEST(StackView, ProportionalColumnSizesAViewWithoutIntrinsicLengthByItsContent) {
    // A column sized by its content: two sized views and a nested row of buttons (a stack
    // has no intrinsic length of its own).
    StackFixture f(UILayoutConstraintAxis::vertical, {{100, 20}, {100, 40}}, {0, 0});
    f.stack->setDistribution(UIStackViewDistribution::fillProportionally);
    auto row = UIStackView::makeWithArrangedSubviews({SizedView::make(60, 48)});
    f.stack->addArrangedSubview(row);
    f.root->layoutIfNeeded();
    EXPECT_EQ(f.frame(0).size.height, 20);
    EXPECT_EQ(f.frame(1).size.height, 40);
    EXPECT_EQ(row->frame().size.height, 48); // not squeezed to a share of nothing
    EXPECT_EQ(f.stack->frame().size.height, 108);
}

TEST(StackView, AlignmentsAcrossTheAxis) {
    using A = UIStackViewAlignment;
    const std::tuple<A, CGFloat, CGFloat> cases[] = {
        {A::fill, 0, 100},
        {A::leading, 0, 20},
        {A::center, 40, 20},
        {A::trailing, 80, 20},
    };
    for (auto [alignment, y, h] : cases) {
        StackFixture f(UILayoutConstraintAxis::horizontal, {{40, 20}, {60, 50}}, {300, 100});
        f.stack->setAlignment(alignment);
        EXPECT_EQ(f.frame(0).origin.y, y) << int(alignment);
        EXPECT_EQ(f.frame(0).size.height, h) << int(alignment);
    }
}

TEST(StackView, IntrinsicSizeFollowsContentAndHiddenViewsCollapse) {
    StackFixture f(UILayoutConstraintAxis::vertical, {{100, 20}, {60, 30}, {80, 40}}, {0, 0});
    f.stack->setSpacing(8);
    f.stack->setAlignment(UIStackViewAlignment::leading);
    f.root->layoutIfNeeded();
    EXPECT_EQ(f.stack->frame().size, CGSizeMake(100, 20 + 8 + 30 + 8 + 40));
    f.views[1]->setHidden(true);
    f.root->layoutIfNeeded();
    EXPECT_EQ(f.stack->frame().size, CGSizeMake(100, 20 + 8 + 40));
    EXPECT_EQ(f.views[2]->frame().origin.y, 28);
    EXPECT_EQ(f.views[1]->frame().size.height, 0);
    f.views[1]->setHidden(false);
    f.root->layoutIfNeeded();
    EXPECT_EQ(f.views[2]->frame().origin.y, 66);
}

TEST(StackView, CustomSpacingAfterAViewReplacesTheSpacingUntilItLeaves) {
    StackFixture f(UILayoutConstraintAxis::vertical, {{100, 20}, {60, 30}, {80, 40}}, {0, 0});
    f.stack->setSpacing(8);
    EXPECT_EQ(f.stack->customSpacingAfterView(*f.views[0]), UIStackView::spacingUseDefault);
    f.stack->setCustomSpacing(20, *f.views[0]);
    f.root->layoutIfNeeded();
    EXPECT_EQ(f.views[1]->frame().origin.y, 20 + 20);
    EXPECT_EQ(f.views[2]->frame().origin.y, 20 + 20 + 30 + 8);
    // A hidden view's own gap goes with it; the next visible view follows the previous one's.
    f.views[0]->setHidden(true);
    f.root->layoutIfNeeded();
    EXPECT_EQ(f.views[2]->frame().origin.y, 30 + 8);
    f.views[0]->setHidden(false);
    f.stack->setCustomSpacing(UIStackView::spacingUseDefault, *f.views[0]);
    f.root->layoutIfNeeded();
    EXPECT_EQ(f.views[1]->frame().origin.y, 20 + 8);
    // Forgotten when the view leaves the arrangement; a view not arranged here is ignored.
    f.stack->setCustomSpacing(20, *f.views[0]);
    f.stack->removeArrangedSubview(f.views[0].get());
    f.stack->addArrangedSubview(f.views[0]);
    EXPECT_EQ(f.stack->customSpacingAfterView(*f.views[0]), UIStackView::spacingUseDefault);
    auto stranger = UIView::makeWithFrame({{0, 0}, {10, 10}});
    f.stack->setCustomSpacing(5, *stranger);
    EXPECT_EQ(f.stack->customSpacingAfterView(*stranger), UIStackView::spacingUseDefault);
}

TEST(StackView, NestedStacksAndArrangementChanges) {
    auto root = container(390, 844);
    auto outer = UIStackView::makeWithArrangedSubviews({});
    outer->setAxis(UILayoutConstraintAxis::vertical);
    outer->setSpacing(16);
    outer->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(outer);
    pinEdges(*outer, *root);
    std::vector<std::shared_ptr<UIStackView>> rows;
    for (int r = 0; r < 3; ++r) {
        auto row = UIStackView::makeWithArrangedSubviews(
            {SizedView::make(50, 20), SizedView::make(50, 44)});
        row->setSpacing(8);
        row->setAlignment(UIStackViewAlignment::center);
        rows.push_back(row);
        outer->addArrangedSubview(row);
    }
    outer->setDistribution(UIStackViewDistribution::equalSpacing);
    root->layoutIfNeeded();
    EXPECT_EQ(rows[0]->frame().size.height, 44);
    EXPECT_EQ(rows[0]->arrangedSubviews()[0]->frame().origin.y, 12);
    EXPECT_EQ(rows[2]->frame().origin.y, 844 - 44);

    // Taking a view out of the arrangement keeps it as a subview; removing it from the tree
    // takes it out of the arrangement too.
    UIViewRef moved = rows[1]->arrangedSubviews()[0];
    rows[1]->removeArrangedSubview(moved.get());
    EXPECT_EQ(moved->superview(), rows[1].get());
    EXPECT_EQ(rows[1]->arrangedSubviews().size(), 1u);
    rows[2]->arrangedSubviews()[0]->removeFromSuperview();
    EXPECT_EQ(rows[2]->arrangedSubviews().size(), 1u);
    rows[0]->insertArrangedSubview(SizedView::make(10, 10), 0);
    root->layoutIfNeeded();
    EXPECT_EQ(rows[0]->arrangedSubviews()[1]->frame().origin.x, 18);
}

TEST(Layout, HandingAPinnedViewToTheEngineReleasesItsFrameAtOnce) {
    auto root = container(300, 300);
    auto v = UIView::makeWithFrame(CGRectMake(10, 10, 50, 50));
    root->addSubview(v);
    v->widthAnchor().constraintEqualToConstant(50)->setActive(true); // pins v to its frame
    root->layoutIfNeeded();
    v->setTranslatesAutoresizingMaskIntoConstraints(false);
    auto left = v->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor(), 100);
    NSLayoutConstraint::activateConstraints(
        {left, v->topAnchor().constraintEqualToAnchor(root->topAnchor()),
         v->heightAnchor().constraintEqualToConstant(20)});
    root->layoutIfNeeded();
    EXPECT_FALSE(left->isBroken());
    EXPECT_EQ(v->frame(), CGRectMake(100, 0, 50, 20));
}

TEST(Layout, RemovingAViewLeavesConstraintsOfOtherViewsAlone) {
    auto root = container(390, 844);
    auto a = constrained();
    root->addSubview(a);
    auto b = UIView::makeWithFrame(CGRectMake(0, 0, 10, 10));
    root->addSubview(b);
    auto height = a->heightAnchor().constraintEqualToConstant(48);
    auto width = a->widthAnchor().constraintEqualToAnchor(root->widthAnchor(), 0.5);
    NSLayoutConstraint::activateConstraints({height, width});
    root->layoutIfNeeded();
    b->removeFromSuperview(); // nothing ties b to a
    EXPECT_TRUE(height->isActive());
    EXPECT_TRUE(width->isActive());
    root->layoutIfNeeded();
    EXPECT_EQ(a->frame().size, CGSizeMake(195, 48));
}

// Positions are measured in the bounds of the items' nearest common ancestor, so multipliers
// other than 1 give the same result wherever that ancestor sits in the window.
TEST(Layout, MultipliersOnPositionsMeasureInTheCommonAncestor) {
    using A = NSLayoutAttribute;
    struct Case {
        const char* name;
        A attribute;
        bool toSuperview; // else to a sibling placed at (40, 60, 100, 50)
        bool margins;     // to the superview's margins guide (8 on every side)
        CGFloat multiplier, constant;
        CGFloat expected; // the attribute's value in the superview's bounds
    };
    const Case cases[] = {
        {"centre x to the superview's", A::centerX, true, false, 0.5, 0, 50},
        {"top to the superview's bottom", A::top, true, false, 0.25, 10, 60},
        {"leading to a sibling's", A::leading, false, false, 2, 5, 85},
        {"centre y to a sibling's", A::centerY, false, false, 1.5, -20, 107.5},
        {"leading to the margins", A::leading, true, true, 3, 0, 24},
    };
    for (const auto& c : cases) {
        for (CGPoint place : {CGPointMake(0, 0), CGPointMake(120, 300)}) {
            auto window = container(390, 844);
            auto parent = UIView::makeWithFrame(CGRectMake(place.x, place.y, 200, 200));
            window->addSubview(parent);
            auto sibling = UIView::makeWithFrame(CGRectMake(40, 60, 100, 50));
            parent->addSubview(sibling);
            auto v = constrained();
            parent->addSubview(v);
            A second = c.toSuperview && c.attribute == A::top ? A::bottom : c.attribute;
            NSObject* to = c.margins       ? static_cast<NSObject*>(&parent->layoutMarginsGuide())
                           : c.toSuperview ? static_cast<NSObject*>(parent.get())
                                           : static_cast<NSObject*>(sibling.get());
            auto tie = NSLayoutConstraint::constraintWithItem(v.get(), c.attribute,
                                                              NSLayoutRelation::equal, to, second,
                                                              c.multiplier, c.constant);
            NSLayoutConstraint::activateConstraints({
                tie,
                v->widthAnchor().constraintEqualToConstant(20),
                v->heightAnchor().constraintEqualToConstant(20),
                v->leadingAnchor().constraintGreaterThanOrEqualToAnchor(parent->leadingAnchor(),
                                                                        -1000),
                v->topAnchor().constraintGreaterThanOrEqualToAnchor(parent->topAnchor(), -1000),
            });
            window->layoutIfNeeded();
            CGRect f = v->frame();
            CGFloat actual = c.attribute == A::centerX   ? CGRectGetMidX(f)
                             : c.attribute == A::centerY ? CGRectGetMidY(f)
                             : c.attribute == A::top     ? CGRectGetMinY(f)
                                                         : CGRectGetMinX(f);
            EXPECT_NEAR(actual, c.expected, 0.34) << c.name << " at " << place;
            EXPECT_FALSE(tie->isBroken()) << c.name << " at " << place;
        }
    }
}

TEST(Layout, AMultiplierFollowsItsAncestorWhenTheTreeChanges) {
    auto window = container(390, 844);
    auto near = UIView::makeWithFrame(CGRectMake(0, 0, 200, 200));
    auto far = UIView::makeWithFrame(CGRectMake(100, 400, 200, 200));
    window->addSubview(near);
    window->addSubview(far);
    auto holder = UIView::makeWithFrame(CGRectMake(0, 0, 200, 200));
    auto v = constrained();
    holder->addSubview(v);
    NSLayoutConstraint::activateConstraints({
        NSLayoutConstraint::constraintWithItem(v.get(), NSLayoutAttribute::centerX,
                                               NSLayoutRelation::equal, holder.get(),
                                               NSLayoutAttribute::centerX, 0.5, 0),
        v->widthAnchor().constraintEqualToConstant(10),
    });
    for (auto& parent : {near, far}) {
        parent->addSubview(holder);
        window->layoutIfNeeded();
        EXPECT_EQ(CGRectGetMidX(v->frame()), 50) << parent->frame();
    }
}

TEST(StackView, HiddenViewsTakeNoRoomAcrossANestedStack) {
    auto root = container(390, 844);
    auto outer = UIStackView::makeWithArrangedSubviews({});
    outer->setAxis(UILayoutConstraintAxis::vertical);
    outer->setAlignment(UIStackViewAlignment::leading);
    outer->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(outer);
    outer->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor())->setActive(true);
    outer->topAnchor().constraintEqualToAnchor(root->topAnchor())->setActive(true);
    auto shown = SizedView::make(70, 20.5), hidden = SizedView::make(40, 70);
    auto inner = UIStackView::makeWithArrangedSubviews({shown, hidden});
    hidden->setHidden(true);
    auto sibling = SizedView::make(100, 30);
    outer->addArrangedSubview(inner);
    outer->addArrangedSubview(sibling);
    using A = UIStackViewAlignment;
    for (A alignment : {A::fill, A::leading, A::center, A::trailing}) {
        inner->setAlignment(alignment);
        root->layoutIfNeeded();
        EXPECT_NEAR(inner->frame().size.height, 20.5, 0.34) << int(alignment);
        EXPECT_EQ(inner->frame().size.width, 70) << int(alignment);
        EXPECT_NEAR(sibling->frame().size.height, 30, 1e-9) << int(alignment);
        EXPECT_EQ(inner->systemLayoutSizeFittingSize(CGSizeZero), CGSizeMake(70, 20.5))
            << int(alignment);
    }
    hidden->setHidden(false);
    root->layoutIfNeeded();
    EXPECT_EQ(inner->frame().size.height, 70);
    EXPECT_EQ(inner->frame().size.width, 110);
}

// Frames and constants beyond what the solver takes are held to its range, not refused: the
// view still lands far out, and the rest of the screen keeps its layout.
TEST(Layout, NumbersBeyondTheSolversRangeAreHeldToIt) {
    auto root = container(390, 844);
    auto far = UIView::makeWithFrame(CGRectMake(1e20, 0, 10, 10));
    root->addSubview(far);
    auto follower = constrained();
    root->addSubview(follower);
    auto card = constrained();
    root->addSubview(card);
    NSLayoutConstraint::activateConstraints({
        follower->leadingAnchor().constraintEqualToAnchor(far->trailingAnchor(), 8),
        follower->topAnchor().constraintEqualToAnchor(root->topAnchor()),
        follower->widthAnchor().constraintEqualToConstant(1e300),
        follower->heightAnchor().constraintEqualToAnchor(root->heightAnchor(), 1e30),
        card->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor(), 16),
        card->topAnchor().constraintEqualToAnchor(root->topAnchor(), 16),
        card->widthAnchor().constraintEqualToConstant(100),
        card->heightAnchor().constraintEqualToConstant(48),
    });
    root->layoutIfNeeded();
    EXPECT_EQ(card->frame(), CGRectMake(16, 16, 100, 48));
    const CGRect f = follower->frame();
    EXPECT_GE(f.origin.x, 1e14);
    EXPECT_EQ(f.size.width, 1e15);
    EXPECT_TRUE(std::isfinite(f.size.height));
    EXPECT_GT(f.size.height, 1e9);
}
