#include "PelmoraDesignSystem/controls/SelectionControl.h"
#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "PelmoraDesignSystem/foundations/UIPelmoraBaseView.h"
#include "platform/uikit/text/NSAttributedStringUIKit.h"
#include "support/EventDriver.h"

#include <gtest/gtest.h>
#include <limits>

using pelmora::test::WindowTest;

namespace {

// Notes the control's state each time touch-up-inside arrives.
class SelectionTarget : public NSObject {
    NS_OBJECT(SelectionTarget, NSObject)
public:
    void changed(std::shared_ptr<SelectionControl> sender) {
        if (sender) seen.push_back(sender->isSelected());
    }
    std::vector<bool> seen;
};

bool showsIcon(SelectionControl& control, const char* name) {
    UIImageRef shown = control.imageView()->image();
    UIImageRef expected = UIImage::imageNamed(name, UIPelmoraBaseView::bundle());
    return shown && expected && shown->size() == expected->size() &&
           shown->CGImage()->pixels == expected->CGImage()->pixels;
}

const std::string kShortTitle = "Saya setuju";
const std::string kLongTitle = "Saya menyetujui syarat dan ketentuan pinjaman serta kebijakan "
                               "privasi yang berlaku untuk akun saya";

class SelectionControlTest : public WindowTest {
protected:
    // Laid out by constraints at a fixed width, as in a host's form.
    template <class T> std::shared_ptr<T> placed(const std::string& title, CGFloat width = 358) {
        auto control = T::create();
        control->setTitle(title, UIControlStateNormal);
        control->setTranslatesAutoresizingMaskIntoConstraints(false);
        window->addSubview(control);
        widthConstraint = control->widthAnchor().constraintEqualToConstant(width);
        NSLayoutConstraint::activateConstraints({
            control->leadingAnchor().constraintEqualToAnchor(window->leadingAnchor(), 16),
            control->topAnchor().constraintEqualToAnchor(window->topAnchor(),
                                                         100 + 80 * placedCount++),
            widthConstraint,
        });
        window->layoutIfNeeded();
        return control;
    }
    CGFloat neededHeight(SelectionControl& control, CGFloat width) {
        return control.titleLabel()
            ->sizeThatFits({width - 32, std::numeric_limits<CGFloat>::max()})
            .height;
    }
    NSLayoutConstraintRef widthConstraint;
    int placedCount = 0;
};

} // namespace

NS_DEFINE_CLASS(SelectionTarget,
                [](NSClass& c) { c.method("changed:", &SelectionTarget::changed); })

TEST_F(SelectionControlTest, ATapFlipsTheCheckboxBeforeItsTargetsHear) {
    auto box = placed<PelmoraCheckbox>(kShortTitle);
    auto target = NSObject::make<SelectionTarget>();
    box->addTarget(target, "changed:", UIControlEventTouchUpInside);
    EXPECT_EQ(box->buttonType(), UIButtonType::custom);
    EXPECT_TRUE(showsIcon(*box, "ic_checkbox_unselected"));

    driver.tap(*box);
    EXPECT_TRUE(box->isSelected());
    EXPECT_TRUE(showsIcon(*box, "ic_checkbox_selected"));
    driver.tap(*box);
    EXPECT_FALSE(box->isSelected());
    EXPECT_TRUE(showsIcon(*box, "ic_checkbox_unselected"));
    EXPECT_EQ(target->seen, (std::vector<bool>{true, false}));

    // Setting the state in code swaps the icon and sends nothing.
    box->setSelected(true);
    EXPECT_TRUE(showsIcon(*box, "ic_checkbox_selected"));
    EXPECT_EQ(target->seen.size(), 2u);
}

TEST_F(SelectionControlTest, RadioButtonsKnowNoGroup) {
    auto first = placed<PelmoraRadioButton>("Bulanan");
    auto second = placed<PelmoraRadioButton>("Mingguan");
    EXPECT_TRUE(showsIcon(*first, "ic_radio_unselected"));
    driver.tap(*first);
    driver.tap(*second);
    EXPECT_TRUE(first->isSelected());
    EXPECT_TRUE(second->isSelected());
    EXPECT_TRUE(showsIcon(*first, "ic_radio_selected"));
    driver.tap(*first); // toggles like a checkbox
    EXPECT_FALSE(first->isSelected());
}

TEST_F(SelectionControlTest, TouchesThatDoNotEndChangeNothingAndADisabledControlStaysPut) {
    auto box = placed<PelmoraCheckbox>(kShortTitle);
    driver.touchDown(driver.centerOf(*box));
    driver.touchCancel();
    EXPECT_FALSE(box->isSelected());

    box->setEnabled(false);
    driver.tap(*box);
    EXPECT_FALSE(box->isSelected());
}

TEST_F(SelectionControlTest, TheHeightFollowsTheWrappedTitle) {
    auto one = placed<PelmoraCheckbox>(kShortTitle);
    EXPECT_EQ(one->frame().size.height, 24);
    EXPECT_EQ(one->contentVerticalAlignment(), UIControlContentVerticalAlignment::center);
    CGRect title = one->titleLabel()->frame();
    EXPECT_EQ(one->imageView()->frame(), (CGRect{{0, 0}, {24, 24}}));
    for (auto& c : one->imageView()->constraints())
        EXPECT_FALSE(c->isBroken());
    EXPECT_EQ(title.origin.x, 32); // 8 after the icon
    EXPECT_NEAR(CGRectGetMidY(title), 12, 0.34);

    auto three = placed<PelmoraCheckbox>(kLongTitle);
    CGFloat height = three->frame().size.height;
    EXPECT_EQ(height, neededHeight(*three, 358));
    EXPECT_GT(height, 2.5 * one->titleLabel()->frame().size.height);
    EXPECT_EQ(three->contentVerticalAlignment(), UIControlContentVerticalAlignment::top);
    EXPECT_EQ(three->imageView()->frame().origin.y, 0);
    EXPECT_EQ(three->titleLabel()->frame().origin.y, 0);
    EXPECT_LE(three->titleLabel()->frame().size.width, 358 - 32);

    // Narrower, the title takes more lines and the control grows.
    widthConstraint->setConstant(200);
    window->layoutIfNeeded();
    EXPECT_EQ(three->frame().size.height, neededHeight(*three, 200));
    EXPECT_GT(three->frame().size.height, height);

    // Wide enough for one line, it is back to the icon's height and centred on it.
    widthConstraint->setConstant(2000);
    window->layoutIfNeeded();
    EXPECT_EQ(three->frame().size.height, 24);
    EXPECT_EQ(three->contentVerticalAlignment(), UIControlContentVerticalAlignment::center);
    EXPECT_NEAR(CGRectGetMidY(three->titleLabel()->frame()), 12, 0.34);
}

TEST(SelectionControl, AskingForTheIntrinsicSizeChangesNothing) {
    // An untitled control made with a frame has no title label, and measuring makes none.
    auto bare = UIView::makeWithFrame<PelmoraCheckbox>({{0, 0}, {200, 24}});
    std::size_t subviews = bare->subviews().size();
    EXPECT_EQ(bare->intrinsicContentSize().height, 24);
    EXPECT_EQ(bare->subviews().size(), subviews);

    // A wrapping title is measured without moving the content; a control placed by frame
    // keeps its alignment through layout too.
    auto box = PelmoraCheckbox::create();
    box->setTitle(kLongTitle, UIControlStateNormal);
    box->setFrame({{0, 0}, {200, 24}});
    EXPECT_GT(box->intrinsicContentSize().height, 24);
    EXPECT_EQ(box->contentVerticalAlignment(), UIControlContentVerticalAlignment::center);
    box->layoutIfNeeded();
    EXPECT_EQ(box->contentVerticalAlignment(), UIControlContentVerticalAlignment::center);
}

TEST(SelectionControl, TheSetUpStepAppliesTheLook) {
    auto box = PelmoraCheckbox::create();
    UILabel& label = *box->titleLabel();
    EXPECT_TRUE(UIFontEqual(label.font(), PelmoraFonts::regular(16)));
    EXPECT_TRUE(
        UIColorEqual(box->titleColorForState(UIControlStateNormal), PelmoraColors::text80()));
    EXPECT_EQ(box->contentHorizontalAlignment(), UIControlContentHorizontalAlignment::left);
    EXPECT_EQ(label.numberOfLines(), 0);
    EXPECT_EQ(label.lineBreakMode(), NSLineBreakMode::byWordWrapping);
    EXPECT_EQ(box->imageEdgeInsets(), (UIEdgeInsets{0, -4, 0, 4}));
    EXPECT_EQ(box->titleEdgeInsets(), (UIEdgeInsets{0, 4, 0, -4}));
    EXPECT_EQ(box->contentEdgeInsets(), (UIEdgeInsets{0, 4, 0, 4}));
    int sizeConstraints = 0;
    for (auto& c : box->imageView()->constraints())
        if (c->firstItem() == box->imageView().get() && !c->secondItem() && c->constant() == 24)
            ++sizeConstraints;
    EXPECT_EQ(sizeConstraints, 2);
}

TEST(SelectionControl, TheTitleKeepsItsLineSpacing) {
    // No title at set-up: an empty attributed title with the spacing for the normal state.
    auto box = PelmoraCheckbox::create();
    ASSERT_NE(box->attributedTitleForState(UIControlStateNormal), nullptr);
    EXPECT_EQ(box->attributedTitleForState(UIControlStateNormal)->string(), "");

    // A title set later shows, with the spacing carried over.
    box->setTitle(kShortTitle, UIControlStateNormal);
    EXPECT_EQ(box->titleLabel()->text(), kShortTitle);
    auto style = box->titleLabel()
                     ->attributedText()
                     ->attributeAtIndex(NSParagraphStyleAttributeName, 0)
                     .as<NSParagraphStyleRef>();
    ASSERT_TRUE(style && *style);
    EXPECT_EQ((*style)->lineSpacing(), 4);

    // A host's own attributed title is the host's: a plain title leaves it in place.
    auto bold =
        NSAttributedString::create("Tebal", {{NSFontAttributeName, PelmoraFonts::bold(16)}});
    box->setAttributedTitle(bold, UIControlStateNormal);
    box->setTitle("Biasa", UIControlStateNormal);
    EXPECT_EQ(box->titleLabel()->text(), "Tebal");

    // A title label that already has text when the control wakes is left as it is.
    auto coder = NSCoder::coderWithValues({{"title", std::string("Dari berkas")}});
    auto decoded = UIView::makeWithCoder<PelmoraCheckbox>(*coder);
    EXPECT_EQ(decoded->imageForState(UIControlStateNormal), nullptr); // nothing built yet
    decoded->awakeFromNib();
    EXPECT_EQ(decoded->attributedTitleForState(UIControlStateNormal), nullptr);
    EXPECT_EQ(decoded->titleLabel()->text(), "Dari berkas");
    EXPECT_TRUE(showsIcon(*decoded, "ic_checkbox_unselected"));
}

TEST(SelectionControl, TheFrameInitialiserBuildsNothingButTheIconStillFollowsTheState) {
    auto box = UIView::makeWithFrame<PelmoraCheckbox>({{0, 0}, {200, 24}});
    EXPECT_EQ(box->imageForState(UIControlStateNormal), nullptr);
    EXPECT_EQ(box->titleColorForState(UIControlStateNormal), nullptr);
    EXPECT_EQ(box->contentHorizontalAlignment(), UIControlContentHorizontalAlignment::center);
    EXPECT_EQ(box->contentEdgeInsets(), UIEdgeInsetsZero);
    box->setSelected(true);
    EXPECT_TRUE(showsIcon(*box, "ic_checkbox_selected"));
}

TEST(SelectionControl, TheBaseClassHasEmptyIcons) {
    auto control = NSObject::make<SelectionControl>();
    ASSERT_NE(control->selectedIcon(), nullptr);
    EXPECT_EQ(control->selectedIcon()->size(), CGSizeZero);
    EXPECT_EQ(control->unselectedIcon()->size(), CGSizeZero);
    EXPECT_EQ(control->intrinsicContentSize().height, 24);
}
