#include "platform/uikit/controls/UIButton.h"
#include "platform/uikit/layout/NSLayoutConstraint.h"
#include "support/EventDriver.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

using pelmora::test::WindowTest;

namespace {

class Tappable : public NSObject {
    NS_OBJECT(Tappable, NSObject)
public:
    void tapped() { ++taps; }
    int taps = 0;
};

std::string address(const void* p) {
    std::ostringstream out;
    out << p;
    return out.str();
}

// Mistakes a host makes, each reported on standard error; what is printed is captured.
class Diagnostics : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        unsetenv("PELMORA_QUIET");
    }
    void TearDown() override {
        unsetenv("PELMORA_QUIET");
        WindowTest::TearDown();
    }

    static std::string printedBy(const std::function<void()>& steps) {
        testing::internal::CaptureStderr();
        steps();
        return testing::internal::GetCapturedStderr();
    }

    // A view of the window placed by constraints, 40 high; its width is the test's.
    std::shared_ptr<UIView> constrainedView() {
        auto v = UIView::makeWithFrame();
        v->setTranslatesAutoresizingMaskIntoConstraints(false);
        window->addSubview(v);
        NSLayoutConstraint::activateConstraints({
            v->leadingAnchor().constraintEqualToAnchor(window->leadingAnchor(), 16),
            v->topAnchor().constraintEqualToAnchor(window->topAnchor(), 100),
            v->heightAnchor().constraintEqualToConstant(40),
        });
        return v;
    }
};

} // namespace

NS_DEFINE_CLASS(Tappable, [](NSClass& c) { c.method("tapped", &Tappable::tapped); })

TEST_F(Diagnostics, ATargetWithoutTheSelectorIsNamedWithTheSelectorAndTheControl) {
    auto button = UIButton::buttonWithType(UIButtonType::custom);
    auto target = NSObject::make<Tappable>();
    EXPECT_EQ(printedBy([&] { button->addTarget(target, "taped", UIControlEventTouchUpInside); }),
              "Pelmora: Tappable does not respond to selector \"taped\" (addTarget on UIButton)\n");
    // The pair is kept all the same, as before.
    EXPECT_EQ(button->actionsForTarget(target.get(), UIControlEventTouchUpInside),
              (std::vector<std::string>{"taped"}));

    // A selector it has, a key path's setter, or the nil target (the responder chain
    // answers later): nothing to say.
    EXPECT_EQ(printedBy([&] {
                  button->addTarget(target, "tapped", UIControlEventTouchUpInside);
                  button->addTarget(button, "setEnabled:", UIControlEventTouchUpInside);
                  button->addTarget(nullptr, "anything:", UIControlEventTouchUpInside);
              }),
              "");
}

TEST_F(Diagnostics, AnUnknownKeyIsReportedOncePerClassAndKey) {
    auto view = UIView::makeWithFrame();
    auto button = UIButton::buttonWithType(UIButtonType::custom);
    std::string printed = printedBy([&] {
        EXPECT_FALSE(view->setValueForKey("alhpa", 0.5));
        EXPECT_FALSE(view->setValueForKey("alhpa", 0.5));   // the same mistake again
        EXPECT_FALSE(button->setValueForKey("alhpa", 0.5)); // another class
        EXPECT_FALSE(view->setValueForKey("hiden", true));
    });
    EXPECT_EQ(printed, "Pelmora: UIView has no key \"alhpa\"\n"
                       "Pelmora: UIButton has no key \"alhpa\"\n"
                       "Pelmora: UIView has no key \"hiden\"\n");
    EXPECT_EQ(view->alpha(), 1);

    // A known key, even with a value of the wrong type, is not this mistake.
    EXPECT_EQ(printedBy([&] {
                  EXPECT_TRUE(view->setValueForKey("alpha", 0.5));
                  EXPECT_FALSE(view->setValueForKey("alpha", std::string("half")));
              }),
              "");
}

TEST_F(Diagnostics, AConstraintSetAsideIsReportedOnceWithTheRequiredOnesOnItsItems) {
    auto v = constrainedView();
    auto narrow = v->widthAnchor().constraintEqualToConstant(100);
    auto wide = v->widthAnchor().constraintEqualToConstant(200);
    std::string printed = printedBy([&] {
        NSLayoutConstraint::activateConstraints({narrow, wide});
        window->layoutIfNeeded();
        window->layoutIfNeeded(); // still broken: not told again
    });
    ASSERT_TRUE(wide->isBroken());
    EXPECT_EQ(v->frame().size.width, 100); // behaviour unchanged
    std::string expected = "Pelmora: unable to satisfy constraints; breaking " +
                           wide->description() +
                           "\n  against the required constraints on the same items:";
    EXPECT_EQ(printed.rfind(expected, 0), 0u) << printed;
    // The other required constraints on the view, one to a line, in activation order.
    std::istringstream lines(printed.substr(expected.size()));
    std::vector<std::string> listed;
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) listed.push_back(line);
    ASSERT_EQ(listed.size(), 4u) << printed;
    EXPECT_NE(listed[0].find(".leading == UIWindow:"), std::string::npos) << listed[0];
    EXPECT_NE(listed[1].find(".top == UIWindow:"), std::string::npos) << listed[1];
    EXPECT_NE(listed[2].find(".height == 40 @1000"), std::string::npos) << listed[2];
    EXPECT_EQ(listed[3], "    " + narrow->description());

    // Holding again once the other goes, then set aside anew: told again.
    narrow->setActive(false);
    window->layoutIfNeeded();
    ASSERT_FALSE(wide->isBroken());
    printed = printedBy([&] {
        narrow->setActive(true);
        window->layoutIfNeeded();
    });
    ASSERT_TRUE(narrow->isBroken());
    EXPECT_EQ(printed.rfind("Pelmora: unable to satisfy constraints; breaking " +
                                narrow->description() + "\n",
                            0),
              0u)
        << printed;
}

TEST_F(Diagnostics, AConstraintAgainstAFrameNamesTheFrame) {
    auto v = UIView::makeWithFrame({{10, 20}, {30, 40}});
    window->addSubview(v);
    auto width = v->widthAnchor().constraintEqualToConstant(50);
    std::string printed = printedBy([&] {
        width->setActive(true);
        window->layoutIfNeeded();
    });
    EXPECT_EQ(printed, "Pelmora: unable to satisfy constraints; breaking " + width->description() +
                           "\n  against the required constraints on the same items:\n    UIView:" +
                           address(v.get()) +
                           " placed by its frame {{10, 20}, {30, 40}} "
                           "(translatesAutoresizingMaskIntoConstraints)\n");
    EXPECT_EQ(v->frame(), CGRectMake(10, 20, 30, 40));
}

TEST_F(Diagnostics, AConstraintDescribesItsItemsAttributesRelationMultiplierConstantPriority) {
    auto a = UIView::makeWithFrame(), b = UIView::makeWithFrame();
    auto toConstant = a->widthAnchor().constraintLessThanOrEqualToConstant(120.5);
    auto toAnchor =
        a->heightAnchor().constraintGreaterThanOrEqualToAnchor(b->widthAnchor(), 0.5, -8);
    toAnchor->setPriority(750);
    toAnchor->identifier = "ratio";
    auto position = a->leadingAnchor().constraintEqualToAnchor(b->trailingAnchor(), 16);
    std::string va = "UIView:" + address(a.get()), vb = "UIView:" + address(b.get());
    EXPECT_EQ(toConstant->description(), "<NSLayoutConstraint " + va + ".width <= 120.5 @1000>");
    EXPECT_EQ(toAnchor->description(), "<NSLayoutConstraint \"ratio\" " + va + ".height >= " + vb +
                                           ".width * 0.5 - 8 @750>");
    EXPECT_EQ(position->description(),
              "<NSLayoutConstraint " + va + ".leading == " + vb + ".trailing * 1 + 16 @1000>");
}

TEST_F(Diagnostics, PelmoraQuietSilencesEveryReport) {
    auto target = NSObject::make<Tappable>();
    auto run = [&](const char* key) {
        auto button = UIButton::buttonWithType(UIButtonType::custom);
        button->addTarget(target, "nope", UIControlEventTouchUpInside);
        button->setValueForKey(key, 1);
        auto v = constrainedView();
        NSLayoutConstraint::activateConstraints({v->widthAnchor().constraintEqualToConstant(1),
                                                 v->widthAnchor().constraintEqualToConstant(2)});
        window->layoutIfNeeded();
    };
    setenv("PELMORA_QUIET", "1", 1);
    EXPECT_EQ(printedBy([&] { run("quietKey"); }), "");
    // Read at each report: "0" (or nothing) lets them through again.
    setenv("PELMORA_QUIET", "0", 1);
    std::string printed = printedBy([&] { run("loudKey"); });
    EXPECT_NE(printed.find("does not respond to selector \"nope\""), std::string::npos) << printed;
    EXPECT_NE(printed.find("has no key \"loudKey\""), std::string::npos) << printed;
    EXPECT_NE(printed.find("unable to satisfy constraints"), std::string::npos) << printed;
}
