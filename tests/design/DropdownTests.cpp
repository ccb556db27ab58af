#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraTypography.h"
#include "PelmoraDesignSystem/input/PelmoraDropdown.h"
#include "platform/uikit/view/UIScreen.h"
#include "support/EventDriver.h"

#include <gtest/gtest.h>

using pelmora::test::EventDriver;
using pelmora::test::WindowTest;

namespace {

// A host's delegate: what the dropdown read at each report, and an optional host reaction.
class Spy : public PelmoraDropdownDelegate {
public:
    struct Report {
        std::optional<std::string> text;
        NSInteger index;
    };
    void dropdownItemChanged(PelmoraDropdown& dropdown) override {
        reports.push_back({dropdown.text(), dropdown.selectedIndex()});
        if (react) react(dropdown);
    }
    std::vector<Report> reports;
    std::function<void(PelmoraDropdown&)> react;
};

const CGFloat kRow = UIPickerView::defaultRowHeight;

bool sameColor(const std::optional<CGColor>& color, const UIColorRef& expected) {
    return color && UIColorEqual(UIColor::colorWithCGColor(*color), expected);
}

// The frame as drawn now: the presentation's while an animation runs.
CGRect shownFrame(const UIView& view) {
    CALayerRef shown = view.layer().presentationLayer();
    return shown ? shown->frame() : view.frame();
}

CGFloat shownBackdropAlpha(const UIView& view) {
    CALayerRef shown = view.layer().presentationLayer();
    auto color = shown ? shown->backgroundColor() : view.layer().backgroundColor();
    return color ? color->alpha : 0;
}

class DropdownTest : public WindowTest {
protected:
    // Made in code as the field expects: settings, wake, then placed by constraints.
    std::shared_ptr<PelmoraDropdown>
    made(const std::function<void(PelmoraDropdown&)>& settings = nullptr) {
        auto dropdown = UIView::makeWithFrame<PelmoraDropdown>();
        if (settings) settings(*dropdown);
        dropdown->awakeFromNib();
        dropdown->setTranslatesAutoresizingMaskIntoConstraints(false);
        window->addSubview(dropdown);
        NSLayoutConstraint::activateConstraints({
            dropdown->leadingAnchor().constraintEqualToAnchor(window->leadingAnchor(), 16),
            dropdown->trailingAnchor().constraintEqualToAnchor(window->trailingAnchor(), -16),
            dropdown->topAnchor().constraintEqualToAnchor(window->topAnchor(), 100),
        });
        window->layoutIfNeeded();
        dropdown->setDelegate(spy);
        return dropdown;
    }
    static std::shared_ptr<DropdownItemView> panelOf(const PelmoraDropdown& dropdown) {
        return dropdown.dropdownView()->dropdownItemView();
    }
    // A finger on the trigger, then the whole slide up.
    std::shared_ptr<DropdownItemView> open(const PelmoraDropdown& dropdown) {
        driver.tap(*dropdown.dropdownView());
        auto panel = panelOf(dropdown);
        driver.advance(0.3);
        window->layoutIfNeeded();
        return panel;
    }
    // A slow drag of the wheel (no flick), left to come to rest.
    void turnWheel(DropdownItemView& panel, int rows) {
        driver.drag(*panel.pickerView(), {0, -kRow * rows}, 20, 1.0);
        driver.advance(1);
    }
    void tapButton(UIButton& button) {
        driver.tap(button);
        window->layoutIfNeeded();
    }
    bool isUp(DropdownItemView& panel) const {
        return panel.superview() == window.get() &&
               panel.containerView()->frame().origin.y ==
                   panel.screenSize().size.height - DropdownItemView::containerHeight;
    }
    std::shared_ptr<Spy> spy = std::make_shared<Spy>();
};

} // namespace

TEST_F(DropdownTest, BuildsTheColumnAroundABorderedTriggerWithAChevron) {
    auto dropdown = made([](PelmoraDropdown& d) { d.setTitle("Pekerjaan"); });
    DropdownView& trigger = *dropdown->dropdownView();
    const auto& column = dropdown->container()->arrangedSubviews();
    ASSERT_EQ(column.size(), 3u);
    EXPECT_EQ(column[0], dropdown->titleLabel());
    EXPECT_EQ(column[1].get(), &trigger);
    EXPECT_EQ(column[2], dropdown->helperLabel());
    EXPECT_EQ(dropdown->intrinsicContentSize(), (CGSize{358, 84}));

    EXPECT_EQ(trigger.frame().size, (CGSize{358, 48}));
    EXPECT_TRUE(sameColor(trigger.layer().borderColor(), PelmoraColors::neutrals60()));
    EXPECT_EQ(trigger.layer().borderWidth(), 1);
    EXPECT_EQ(trigger.layer().cornerRadius(), 4);
    // The toolkit's own background until the flag is first assigned.
    EXPECT_EQ(trigger.backgroundColor(), nullptr);
    EXPECT_EQ(trigger.tapGesture()->view(), &trigger);

    UIImageView& chevron = *trigger.dropdownImageView();
    ASSERT_NE(chevron.image(), nullptr);
    EXPECT_EQ(chevron.frame(), (CGRect{{358 - 8 - 24, 12}, {24, 24}}));
    UILabel& label = *trigger.textLabel();
    EXPECT_EQ(label.frame().origin.x, 16);
    EXPECT_EQ(CGRectGetMaxX(label.frame()), 358 - 8 - 24 - 8);
    EXPECT_EQ(CGRectGetMidY(label.frame()), 24);
    EXPECT_EQ(label.font()->pointSize(), font(PelmoraTypography::regular16)->pointSize());

    // A second wake adds nothing.
    dropdown->awakeFromNib();
    EXPECT_EQ(dropdown->container()->arrangedSubviews().size(), 3u);
}

TEST_F(DropdownTest, EnabledFlagAndErrorLineRepaintTheTrigger) {
    auto dropdown = made([](PelmoraDropdown& d) { d.setHelperText("Wajib diisi"); });
    DropdownView& trigger = *dropdown->dropdownView();
    for (bool enabled : {false, true, false}) {
        dropdown->setIsEnabled(enabled);
        EXPECT_EQ(trigger.isEnabled(), enabled);
        EXPECT_TRUE(UIColorEqual(trigger.backgroundColor(), enabled ? PelmoraColors::neutrals00()
                                                                    : PelmoraColors::neutrals20()));
    }
    EXPECT_TRUE(dropdown->setValueForKey("isEnabled", true));
    EXPECT_TRUE(dropdown->isEnabled());
    EXPECT_TRUE(dropdown->respondsToSelector("setIsEnabled:"));

    dropdown->showError("Pilih salah satu");
    EXPECT_EQ(dropdown->helperLabel()->text(), "Pilih salah satu");
    EXPECT_TRUE(UIColorEqual(dropdown->helperLabel()->textColor(), PelmoraColors::red50()));
    EXPECT_TRUE(sameColor(trigger.layer().borderColor(), PelmoraColors::red50()));
    dropdown->hideError();
    EXPECT_EQ(dropdown->helperLabel()->text(), "Wajib diisi");
    EXPECT_TRUE(UIColorEqual(dropdown->helperLabel()->textColor(), PelmoraColors::neutrals60()));
    EXPECT_TRUE(sameColor(trigger.layer().borderColor(), PelmoraColors::neutrals60()));
}

TEST_F(DropdownTest, TextReadsTheChoiceAgainstThePlaceholder) {
    using Text = std::optional<std::string>;
    struct Case {
        const char* name;
        Text placeholder;
        std::vector<std::string> items;
        std::optional<Text> assigned; // none: `text` is never written
        Text text;
        Text label;
        bool selectionLook;
        NSInteger index;
    };
    const std::vector<std::string> abc = {"A", "B", "C"};
    const Case cases[] = {
        {"placeholder, nothing chosen", "Pilih", abc, std::nullopt, std::nullopt, "Pilih", false,
         0},
        {"no placeholder, nothing chosen", std::nullopt, abc, std::nullopt, "", std::nullopt, false,
         0},
        {"an item", "Pilih", abc, Text("B"), "B", "B", true, 1},
        {"not among the items", "Pilih", abc, Text("Z"), "Z", "Z", true, 0},
        {"equal to the placeholder", "Pilih", {"A", "Pilih"}, Text("Pilih"), "", "Pilih", true, 1},
        {"an empty item", "Pilih", {"A", "", "C"}, Text(""), "", "Pilih", false, 1},
        {"cleared", "Pilih", abc, Text(std::nullopt), std::nullopt, "Pilih", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dropdown = made([&](PelmoraDropdown& d) { d.setPlaceholder(c.placeholder); });
        dropdown->setItems(c.items);
        if (c.assigned) dropdown->setText(*c.assigned);
        UILabel& label = *dropdown->dropdownView()->textLabel();
        EXPECT_EQ(dropdown->text(), c.text);
        EXPECT_EQ(dropdown->valueForKey("text").as<Text>(), std::optional<Text>(c.text));
        EXPECT_EQ(label.text(), c.label);
        EXPECT_TRUE(UIColorEqual(label.textColor(), c.selectionLook ? PelmoraColors::text100()
                                                                    : PelmoraColors::text50()));
        EXPECT_EQ(dropdown->selectedIndex(), c.index);
        EXPECT_EQ(panelOf(*dropdown)->pickerView()->selectedRowInComponent(0), c.index);
        EXPECT_TRUE(spy->reports.empty());
        dropdown->removeFromSuperview();
    }
}

TEST_F(DropdownTest, TheTriggerKeepsThePlaceholderOfTheMomentItWasMade) {
    // The items come first, so the trigger is made before the placeholder is set.
    auto dropdown = made([](PelmoraDropdown& d) {
        d.setItems({"A", "B"});
        d.setPlaceholder("Pilih");
    });
    EXPECT_EQ(dropdown->dropdownView()->textLabel()->text(), std::nullopt);
    EXPECT_EQ(dropdown->text(), std::nullopt); // nothing chosen against "Pilih"
    EXPECT_TRUE(dropdown->setValueForKey("text", std::string("B")));
    EXPECT_EQ(dropdown->dropdownView()->textLabel()->text(), "B");

    // Assigning the index moves neither the label nor the wheel.
    dropdown->setSelectedIndex(0);
    EXPECT_EQ(dropdown->selectedIndex(), 0);
    EXPECT_EQ(dropdown->dropdownView()->textLabel()->text(), "B");
    EXPECT_EQ(panelOf(*dropdown)->pickerView()->selectedRowInComponent(0), 1);
}

TEST_F(DropdownTest, ATapSlidesThePanelUpOverADimmedScreen) {
    // A smaller phone: the panel takes its geometry from the screen when it is made.
    UIScreen::mainScreen()->setBounds({{0, 0}, {320, 568}});
    window = UIWindow::makeOnMainScreen();
    window->makeKeyAndVisible();
    auto dropdown = made();
    dropdown->setItems({"Karyawan swasta", "Wiraswasta", "Pelajar"});
    auto panel = panelOf(*dropdown);
    EXPECT_EQ(panel->frame(), (CGRect{{0, 0}, {320, 568}}));
    EXPECT_EQ(panel->containerView()->frame(), (CGRect{{0, 568}, {320, 200}}));
    EXPECT_EQ(panel->superview(), nullptr);

    driver.tap(*dropdown->dropdownView());
    ASSERT_EQ(panel->superview(), window.get());
    EXPECT_EQ(window->subviews().back(), panel);
    driver.advance(0.15);
    EXPECT_GT(shownFrame(*panel->containerView()).origin.y, 368);
    EXPECT_LT(shownFrame(*panel->containerView()).origin.y, 568);
    EXPECT_GT(shownBackdropAlpha(*panel), 0);
    EXPECT_LT(shownBackdropAlpha(*panel), 0.39);
    driver.advance(0.15);
    window->layoutIfNeeded();
    EXPECT_EQ(shownFrame(*panel->containerView()), (CGRect{{0, 368}, {320, 200}}));
    auto backdrop = panel->layer().backgroundColor();
    ASSERT_TRUE(backdrop);
    EXPECT_EQ(*backdrop, (CGColor{0, 0, 0, static_cast<double>(0.39776862f)}));

    // Header of 40 with its buttons 16 in from the edges, then the 128-high wheel.
    EXPECT_EQ(panel->headerView()->frame(), (CGRect{{0, 0}, {320, 40}}));
    EXPECT_TRUE(UIColorEqual(panel->headerView()->backgroundColor(), PelmoraColors::neutrals10()));
    UIButton& cancel = *panel->cancelButton();
    UIButton& choose = *panel->chooseButton();
    EXPECT_EQ(cancel.frame().origin.x, 16);
    EXPECT_EQ(CGRectGetMaxX(choose.frame()), 320 - 16);
    EXPECT_EQ(cancel.frame().size.height, 24);
    EXPECT_EQ(CGRectGetMidY(choose.frame()), 20);
    EXPECT_EQ(cancel.currentTitle(), "Cancel");
    EXPECT_EQ(choose.currentTitle(), "Choose");
    EXPECT_EQ(choose.buttonType(), UIButtonType::system);
    EXPECT_TRUE(UIColorEqual(choose.currentTitleColor(), PelmoraColors::secondaryColor()));
    EXPECT_EQ(panel->pickerView()->frame(), (CGRect{{0, 56}, {320, 128}}));
    EXPECT_EQ(panel->pickerView()->numberOfRowsInComponent(0), 3);

    // A change of the screen later is not followed, not even by the next opening.
    UIScreen::mainScreen()->setBounds({{0, 0}, {390, 844}});
    tapButton(cancel);
    driver.advance(0.3);
    driver.tap(*dropdown->dropdownView());
    driver.advance(0.3);
    EXPECT_EQ(panel->containerView()->frame(), (CGRect{{0, 368}, {320, 200}}));
}

TEST_F(DropdownTest, ChooseStoresTheWheelsRowAndTellsTheDelegateOnce) {
    auto dropdown = made([](PelmoraDropdown& d) { d.setPlaceholder("Pilih"); });
    dropdown->setItems({"A", "B", "C"});
    auto panel = open(*dropdown);
    ASSERT_TRUE(isUp(*panel));
    turnWheel(*panel, 2);
    ASSERT_EQ(panel->pickerView()->selectedRowInComponent(0), 2);
    EXPECT_TRUE(spy->reports.empty());

    tapButton(*panel->chooseButton());
    ASSERT_EQ(spy->reports.size(), 1u);
    EXPECT_EQ(spy->reports[0].text, "C");
    EXPECT_EQ(spy->reports[0].index, 2);
    EXPECT_EQ(dropdown->text(), "C");
    UILabel& label = *dropdown->dropdownView()->textLabel();
    EXPECT_EQ(label.text(), "C");
    EXPECT_TRUE(UIColorEqual(label.textColor(), PelmoraColors::text100()));

    // The panel slides down and leaves the window when the slide ends.
    driver.advance(0.15);
    EXPECT_EQ(panel->superview(), window.get());
    EXPECT_GT(shownFrame(*panel->containerView()).origin.y, 644);
    driver.advance(0.15);
    EXPECT_EQ(panel->superview(), nullptr);
    EXPECT_EQ(panel->containerView()->frame().origin.y, 844);
    EXPECT_EQ(spy->reports.size(), 1u);
}

TEST_F(DropdownTest, CancelClosesWithoutAChoice) {
    auto dropdown = made();
    dropdown->setItems({"A", "B", "C"});
    dropdown->setText("A");
    auto panel = open(*dropdown);
    turnWheel(*panel, 1);
    tapButton(*panel->cancelButton());
    driver.advance(0.3);
    EXPECT_EQ(panel->superview(), nullptr);
    EXPECT_TRUE(spy->reports.empty());
    EXPECT_EQ(dropdown->text(), "A");
    EXPECT_EQ(dropdown->selectedIndex(), 0);
}

TEST_F(DropdownTest, ChooseWithoutItemsDoesNothingAndThePanelStays) {
    auto dropdown = made();
    auto panel = open(*dropdown);
    EXPECT_EQ(panel->pickerView()->numberOfRowsInComponent(0), 0);
    tapButton(*panel->chooseButton());
    driver.advance(0.3);
    EXPECT_TRUE(isUp(*panel));
    EXPECT_TRUE(spy->reports.empty());
    EXPECT_EQ(dropdown->text(), "");
    tapButton(*panel->cancelButton());
    driver.advance(0.3);
    EXPECT_EQ(panel->superview(), nullptr);
}

TEST_F(DropdownTest, EveryItemsOrTextAssignmentMakesANewPanel) {
    auto dropdown = made();
    const std::function<void(PelmoraDropdown&)> assignments[] = {
        [](PelmoraDropdown& d) {
            d.setItems({"A", "B"});
        },
        [](PelmoraDropdown& d) {
            d.setItems({"A", "B"});
        },
        [](PelmoraDropdown& d) { d.setText("B"); },
        [](PelmoraDropdown& d) { d.setValueForKey("text", std::string("A")); },
    };
    for (const auto& assign : assignments) {
        auto before = panelOf(*dropdown);
        assign(*dropdown);
        EXPECT_NE(panelOf(*dropdown), before);
    }

    // A panel replaced while it is shown stays until it is closed, and its choice still
    // reaches the dropdown.
    auto shown = open(*dropdown);
    dropdown->setItems({"X", "Y", "Z"});
    auto next = panelOf(*dropdown);
    EXPECT_TRUE(isUp(*shown));
    EXPECT_EQ(next->superview(), nullptr);
    turnWheel(*shown, 1);
    tapButton(*shown->chooseButton());
    driver.advance(0.3);
    EXPECT_EQ(shown->superview(), nullptr);
    ASSERT_EQ(spy->reports.size(), 1u);
    EXPECT_EQ(spy->reports[0].text, "B");

    // The next tap opens the new one.
    EXPECT_EQ(open(*dropdown), next);
    EXPECT_TRUE(isUp(*next));
    EXPECT_EQ(next->pickerView()->numberOfRowsInComponent(0), 3);
}

TEST_F(DropdownTest, ADisabledDropdownOrOneWithoutAKeyWindowStaysClosed) {
    struct Case {
        const char* name;
        bool enabled;
        bool keyWindow;
    };
    const Case cases[] = {{"disabled", false, true}, {"no key window", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dropdown = made([](PelmoraDropdown& d) { d.setPlaceholder("Pilih"); });
        dropdown->setItems({"A", "B"});
        dropdown->setIsEnabled(c.enabled);
        if (!c.keyWindow) window->resignKeyWindow();
        auto panel = panelOf(*dropdown);
        EventDriver(window.get()).tap(*dropdown->dropdownView());
        driver.advance(0.3);
        EXPECT_EQ(panel->superview(), nullptr);
        EXPECT_EQ(panel->containerView()->frame().origin.y, 844);
        EXPECT_EQ(window->subviews().back(), dropdown);
        EXPECT_EQ(dropdown->dropdownView()->textLabel()->text(), "Pilih");

        // Enabled again in a key window, the same panel opens from below the screen.
        dropdown->setIsEnabled(true);
        window->makeKeyWindow();
        EXPECT_EQ(open(*dropdown), panel);
        EXPECT_TRUE(isUp(*panel));
        tapButton(*panel->cancelButton());
        driver.advance(0.3);
        dropdown->removeFromSuperview();
    }
}

TEST_F(DropdownTest, OpeningAgainDuringTheSlideDownKeepsThePanel) {
    auto dropdown = made();
    dropdown->setItems({"A", "B"});
    auto panel = open(*dropdown);
    tapButton(*panel->cancelButton());
    driver.advance(0.1);
    // The panel takes no touches while it slides, so this finger reaches the trigger.
    driver.tap(*dropdown->dropdownView());
    driver.advance(0.5);
    EXPECT_TRUE(isUp(*panel));
}

TEST_F(DropdownTest, ThousandsOfItems) {
    std::vector<std::string> items;
    for (int i = 0; i < 5000; ++i)
        items.push_back("Item " + std::to_string(i));
    auto dropdown = made();
    dropdown->setItems(items);
    dropdown->setText("Item 4321");
    EXPECT_EQ(dropdown->selectedIndex(), 4321);
    auto panel = open(*dropdown);
    EXPECT_EQ(panel->pickerView()->numberOfRowsInComponent(0), 5000);
    turnWheel(*panel, 1);
    tapButton(*panel->chooseButton());
    ASSERT_EQ(spy->reports.size(), 1u);
    EXPECT_EQ(spy->reports[0].text, "Item 4322");
    EXPECT_EQ(spy->reports[0].index, 4322);
}

TEST_F(DropdownTest, HostWorkInsideTheDelegateCallIsSafe) {
    std::weak_ptr<PelmoraDropdown> weakDropdown;
    std::weak_ptr<DropdownItemView> weakPanel;
    {
        auto dropdown = made();
        dropdown->setItems({"A", "B"});
        auto panel = open(*dropdown);
        // The host reloads the items, then takes the dropdown off the screen and drops it.
        spy->react = [](PelmoraDropdown& d) {
            d.setItems({"C"});
            d.removeFromSuperview();
        };
        tapButton(*panel->chooseButton());
        EXPECT_EQ(spy->reports.size(), 1u);
        weakDropdown = dropdown;
        weakPanel = panel;
    }
    // The closing panel still plays out, then nothing is left.
    EXPECT_FALSE(weakDropdown.expired() && weakPanel.expired());
    driver.advance(0.3);
    EXPECT_TRUE(weakDropdown.expired());
    EXPECT_TRUE(weakPanel.expired());
    EXPECT_EQ(window->subviews().size(), 0u);
}

TEST_F(DropdownTest, AGoneDelegateIsNotCalled) {
    auto dropdown = made();
    dropdown->setItems({"A", "B"});
    spy.reset();
    auto panel = open(*dropdown);
    tapButton(*panel->chooseButton());
    EXPECT_EQ(dropdown->text(), "A");
    EXPECT_EQ(dropdown->delegate(), nullptr);
}
