// Random sequences of tree and constraint changes, as a careless host might make them: the
// engine must never crash, hang or leave a frame that is not a finite number.
#include "platform/uikit/UIStackView.h"
#include "platform/uikit/UIWindow.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace {

bool finiteFrames(const UIView& view) {
    CGRect f = view.frame();
    if (!std::isfinite(f.origin.x) || !std::isfinite(f.origin.y) || !std::isfinite(f.size.width) ||
        !std::isfinite(f.size.height))
        return false;
    for (auto& subview : view.subviews())
        if (!finiteFrames(*subview)) return false;
    return true;
}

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
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 rng(seed);
        auto window = UIWindow::makeOnMainScreen();
        std::vector<UIViewRef> views{window};
        std::vector<NSLayoutConstraintRef> constraints;
        std::uniform_int_distribution<int> op(0, 11);
        for (int step = 0; step < 200; ++step) {
            auto any = [&]() -> UIViewRef& {
                return views[std::uniform_int_distribution<std::size_t>(0, views.size() - 1)(rng)];
            };
            switch (op(rng)) {
            case 0:
            case 1: {
                UIViewRef view = op(rng) % 3 == 0 ? UIStackView::makeWithArrangedSubviews({})
                                                  : UIView::makeWithFrame({{0, 0}, {10, 10}});
                view->setTranslatesAutoresizingMaskIntoConstraints(op(rng) % 2 == 0);
                any()->addSubview(view);
                views.push_back(view);
                break;
            }
            case 2:
            case 3:
            case 4: {
                auto c = randomConstraint(rng, *any(), *any());
                c->setPriority(op(rng) % 2 ? 1000 : 250 + op(rng));
                c->setActive(true);
                constraints.push_back(c);
                break;
            }
            case 5:
                if (!constraints.empty())
                    constraints[rng() % constraints.size()]->setConstant(rng() % 300);
                break;
            case 6:
                if (!constraints.empty()) constraints[rng() % constraints.size()]->setActive(false);
                break;
            case 7:
                if (views.size() > 1) views[1 + rng() % (views.size() - 1)]->removeFromSuperview();
                break;
            case 8:
                if (views.size() > 1) views.erase(views.begin() + 1 + rng() % (views.size() - 1));
                break;
            case 9:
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
                window->layoutIfNeeded();
                break;
            }
        }
        window->layoutIfNeeded();
        EXPECT_TRUE(finiteFrames(*window)) << "seed " << seed;
    }
}
