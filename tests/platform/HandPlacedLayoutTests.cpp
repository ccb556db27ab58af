// Views sized by their constraints but put in place by their superview's layoutSubviews (a text
// field's side views): later layout passes, of the same tree or of a tree the view's root joins,
// must leave them where the superview put them.
#include "platform/uikit/layout/NSLayoutConstraint.h"
#include "platform/uikit/text/UITextField.h"
#include "platform/uikit/view/UIView.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

UIViewRef sized(CGFloat width, CGFloat height) {
    auto view = UIView::makeWithFrame();
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    view->widthAnchor().constraintEqualToConstant(width)->setActive(true);
    view->heightAnchor().constraintEqualToConstant(height)->setActive(true);
    return view;
}

// A root placed away from the origin holding a 200 × 40 field with a side view on each end, the
// right one with an icon pinned inside it, and an unrelated view.
struct FieldInARoot {
    UIViewRef root = UIView::makeWithFrame({{10, 30}, {300, 100}});
    std::shared_ptr<UITextField> field = UIView::makeWithFrame<UITextField>();
    UIViewRef left = sized(30, 24);
    UIViewRef right = sized(40, 24);
    UIViewRef icon = UIView::makeWithFrame();
    UIViewRef other = sized(10, 10);
    NSLayoutConstraintRef fieldLeading, otherTop;

    FieldInARoot() {
        field->setTranslatesAutoresizingMaskIntoConstraints(false);
        root->addSubview(field);
        root->addSubview(other);
        icon->setTranslatesAutoresizingMaskIntoConstraints(false);
        right->addSubview(icon);
        fieldLeading = field->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor(), 16);
        otherTop = other->topAnchor().constraintEqualToAnchor(root->topAnchor());
        NSLayoutConstraint::activateConstraints({
            fieldLeading,
            field->topAnchor().constraintEqualToAnchor(root->topAnchor(), 20),
            field->widthAnchor().constraintEqualToConstant(200),
            field->heightAnchor().constraintEqualToConstant(40),
            otherTop,
            other->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor()),
            icon->leadingAnchor().constraintEqualToAnchor(right->leadingAnchor(), 8),
            icon->trailingAnchor().constraintEqualToAnchor(right->trailingAnchor(), -8),
            icon->topAnchor().constraintEqualToAnchor(right->topAnchor()),
            icon->bottomAnchor().constraintEqualToAnchor(right->bottomAnchor()),
        });
        field->setLeftView(left);
        field->setLeftViewMode(UITextFieldViewMode::always);
        field->setRightView(right);
        field->setRightViewMode(UITextFieldViewMode::always);
    }

    void expectSideViewsInPlace() const {
        EXPECT_EQ(left->frame(), CGRectMake(0, 8, 30, 24));
        EXPECT_EQ(right->frame(), CGRectMake(160, 8, 40, 24));
        EXPECT_EQ(icon->frame(), CGRectMake(8, 0, 24, 24));
    }
};

TEST(HandPlacedLayout, SideViewsKeepTheirPlaceThroughLaterPasses) {
    struct Case {
        std::string name;
        // Changes something after the first pass and lays out the tree that holds the field.
        std::function<void(FieldInARoot&)> then;
        CGRect fieldFrame;
    };
    const Case cases[] = {
        {"a constraint elsewhere in the tree changes",
         [](FieldInARoot& t) {
             t.otherTop->setConstant(5);
             t.root->layoutIfNeeded();
         },
         CGRectMake(16, 20, 200, 40)},
        {"the field moves without changing size",
         [](FieldInARoot& t) {
             t.fieldLeading->setConstant(40);
             t.root->layoutIfNeeded();
         },
         CGRectMake(40, 20, 200, 40)},
        {"the root joins a tree at the origin",
         [](FieldInARoot& t) {
             auto canvas = UIView::makeWithFrame({{0, 0}, {390, 200}});
             canvas->addSubview(t.root);
             canvas->layoutIfNeeded();
         },
         CGRectMake(16, 20, 200, 40)},
        {"the root joins a tree placed away from the origin",
         [](FieldInARoot& t) {
             auto canvas = UIView::makeWithFrame({{5, 7}, {390, 200}});
             canvas->addSubview(t.root);
             canvas->layoutIfNeeded();
         },
         CGRectMake(16, 20, 200, 40)},
        {"the root joins a tree and leaves it again",
         [](FieldInARoot& t) {
             auto canvas = UIView::makeWithFrame({{5, 7}, {390, 200}});
             canvas->addSubview(t.root);
             canvas->layoutIfNeeded();
             t.root->removeFromSuperview();
             t.otherTop->setConstant(5);
             t.root->layoutIfNeeded();
         },
         CGRectMake(16, 20, 200, 40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FieldInARoot t;
        t.root->layoutIfNeeded();
        t.expectSideViewsInPlace();
        c.then(t);
        EXPECT_EQ(t.field->frame(), c.fieldFrame);
        t.expectSideViewsInPlace();
    }
}

TEST(HandPlacedLayout, TheEngineStillPlacesViewsItsConstraintsMove) {
    auto root = UIView::makeWithFrame({{0, 0}, {300, 100}});
    auto view = sized(20, 20);
    root->addSubview(view);
    auto leading = view->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor(), 10);
    leading->setActive(true);
    view->topAnchor().constraintEqualToAnchor(root->topAnchor(), 10)->setActive(true);
    root->layoutIfNeeded();
    ASSERT_EQ(view->frame(), CGRectMake(10, 10, 20, 20));

    // Moved by hand, then its constraint moves: the constraint wins.
    view->setFrame({{70, 70}, {5, 5}});
    leading->setConstant(30);
    root->layoutIfNeeded();
    EXPECT_EQ(view->frame(), CGRectMake(30, 10, 20, 20));

    // Placed by its frame for a while and moved there, then handed back: the constraints place
    // it again even though their solution did not move.
    view->setTranslatesAutoresizingMaskIntoConstraints(true);
    view->setFrame({{70, 70}, {20, 20}});
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->layoutIfNeeded();
    EXPECT_EQ(view->frame(), CGRectMake(30, 10, 20, 20));
}

} // namespace
