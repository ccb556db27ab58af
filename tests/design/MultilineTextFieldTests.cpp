#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraTypography.h"
#include "PelmoraDesignSystem/input/PelmoraMultilineTextField.h"
#include "support/EventDriver.h"

#include <gtest/gtest.h>

using pelmora::test::WindowTest;

namespace {

// What the host was told, with the field's text and counter at each report.
class Spy : public PelmoraMultilineTextFieldDelegate {
public:
    void multilineTextFieldDidChange(PelmoraMultilineTextField& field) override {
        reports.push_back(field.text().value_or("<none>") + " " +
                          field.counterLabel()->text().value_or(""));
    }
    std::vector<std::string> reports;
};

bool hasBorder(const UIView& view, const UIColorRef& color) {
    auto border = view.layer().borderColor();
    return border && UIColorEqual(UIColor::colorWithCGColor(*border), color);
}

class PelmoraMultilineTextFieldTest : public WindowTest {
protected:
    std::shared_ptr<PelmoraMultilineTextField>
    made(const std::function<void(PelmoraMultilineTextField&)>& settings = nullptr) {
        auto field = UIView::makeWithFrame<PelmoraMultilineTextField>();
        if (settings) settings(*field);
        field->awakeFromNib();
        field->setTranslatesAutoresizingMaskIntoConstraints(false);
        window->addSubview(field);
        NSLayoutConstraint::activateConstraints({
            field->leadingAnchor().constraintEqualToAnchor(window->leadingAnchor(), 16),
            field->trailingAnchor().constraintEqualToAnchor(window->trailingAnchor(), -16),
            field->topAnchor().constraintEqualToAnchor(window->topAnchor(), 100),
        });
        window->layoutIfNeeded();
        field->setDelegate(spy);
        return field;
    }
    static std::function<void(PelmoraMultilineTextField&)> withPlaceholder(std::int64_t limit) {
        return [limit](PelmoraMultilineTextField& f) {
            f.setTitle("Alamat");
            f.setPlaceholder("Tulis alamat");
            f.setMaxLength(limit);
        };
    }
    void tapArea(PelmoraMultilineTextField& field) {
        driver.tap(*field.multilineTextField());
        window->layoutIfNeeded();
    }
    static UIKeyInput& keys() {
        auto* input = dynamic_cast<UIKeyInput*>(UIResponder::currentFirstResponder());
        EXPECT_NE(input, nullptr);
        static struct : UIKeyInput {
            bool hasText() const override { return false; }
            void insertText(const std::string&) override {}
            void deleteBackward() override {}
        } none;
        return input ? *input : none;
    }

    std::shared_ptr<Spy> spy = std::make_shared<Spy>();
};

} // namespace

TEST_F(PelmoraMultilineTextFieldTest, BuildsTitleAreaAndHelperRowWithThePlaceholderShown) {
    auto field = made(withPlaceholder(200));
    MultilineTextField& area = *field->multilineTextField();
    const std::vector<UIViewRef> column = {field->titleLabel(), field->multilineTextField(),
                                           field->helperContainer()};
    const std::vector<UIViewRef> row = {field->helperLabel(), field->counterLabel()};
    EXPECT_EQ(field->container()->arrangedSubviews(), column);
    EXPECT_EQ(field->helperContainer()->arrangedSubviews(), row);
    EXPECT_EQ(field->helperContainer()->axis(), UILayoutConstraintAxis::horizontal);
    EXPECT_EQ(area.frame().size.height, 96);
    EXPECT_EQ(field->intrinsicContentSize(), (CGSize{390 - 32, 136}));

    EXPECT_EQ(area.text(), "Tulis alamat");
    EXPECT_TRUE(UIColorEqual(area.textColor(), PelmoraColors::text50()));
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(area.selectedRange(), (NSRange{0, 0}));
    EXPECT_EQ(area.maxLength(), 200);

    UILabel& counter = *field->counterLabel();
    EXPECT_EQ(counter.text(), "0/200");
    EXPECT_TRUE(UIFontEqual(counter.font(), font(PelmoraTypography::caption12)));
    EXPECT_TRUE(UIColorEqual(counter.textColor(), PelmoraColors::text80()));
    EXPECT_EQ(counter.textAlignment(), NSTextAlignment::right);
    EXPECT_EQ(CGRectGetMaxX(counter.frame()), field->helperContainer()->bounds().size.width);

    EXPECT_TRUE(hasBorder(area, PelmoraColors::neutrals60()));
    EXPECT_EQ(area.layer().borderWidth(), 1);
    EXPECT_EQ(area.layer().cornerRadius(), 4);
    EXPECT_EQ(area.textContainerInset(), (UIEdgeInsets{12, 12, 12, 12}));
    EXPECT_TRUE(UIFontEqual(area.font(), font(PelmoraTypography::regular16)));
    EXPECT_EQ(area.delegate().get(), static_cast<UITextViewDelegate*>(&area));
}

TEST_F(PelmoraMultilineTextFieldTest, TypingReplacesThePlaceholderAndDeletingShowsItAgain) {
    auto field = made(withPlaceholder(100));
    MultilineTextField& area = *field->multilineTextField();
    tapArea(*field);
    EXPECT_TRUE(hasBorder(area, PelmoraColors::blue50()));
    EXPECT_EQ(area.selectedRange(), (NSRange{0, 0}));

    driver.type("a");
    EXPECT_EQ(area.text(), "a");
    EXPECT_TRUE(UIColorEqual(area.textColor(), PelmoraColors::text100()));
    driver.type("b");
    driver.deleteBackward(2);
    EXPECT_EQ(spy->reports, (std::vector<std::string>{"a 1/100", "ab 2/100", "a 1/100", " 0/100"}));
    EXPECT_EQ(area.text(), "Tulis alamat");
    EXPECT_TRUE(UIColorEqual(area.textColor(), PelmoraColors::text50()));
    EXPECT_EQ(area.selectedRange(), (NSRange{0, 0}));
    EXPECT_EQ(field->text(), "");

    // The placeholder is not content: nothing of it can be deleted, selected or passed over.
    driver.deleteBackward();
    keys().selectAll();
    EXPECT_EQ(area.selectedRange(), (NSRange{0, 0}));
    keys().moveInsertionPoint(UITextLayoutDirection::right, true);
    EXPECT_EQ(area.selectedRange(), (NSRange{0, 0}));
    EXPECT_EQ(area.text(), "Tulis alamat");
    EXPECT_EQ(spy->reports.size(), 4u);

    window->endEditing(true);
    EXPECT_TRUE(hasBorder(area, PelmoraColors::neutrals60()));
}

TEST_F(PelmoraMultilineTextFieldTest, LengthLimitCountsWhatTheUserSeesAndRefusesLongPastesWhole) {
    auto field = made(withPlaceholder(3));
    MultilineTextField& area = *field->multilineTextField();
    tapArea(*field);
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
    driver.paste("abcd"); // longer than the limit even as the first insertion
    EXPECT_TRUE(area.isShowingPlaceholder());
    driver.type("a");
    driver.type(family);
    driver.type("\U0001D11E");
    EXPECT_EQ(area.text(), "a" + family + "\U0001D11E");
    EXPECT_EQ(field->counterLabel()->text(), "3/3");
    driver.type("b");
    driver.paste("xy");
    EXPECT_EQ(area.text(), "a" + family + "\U0001D11E");
    driver.deleteBackward();
    EXPECT_EQ(area.text(), "a" + family);
    keys().selectAll();
    driver.paste("xyz"); // select and replace, within the limit
    EXPECT_EQ(area.text(), "xyz");
    driver.type("\n");
    EXPECT_EQ(area.text(), "xyz");
    EXPECT_EQ(spy->reports.back(), "xyz 3/3");
}

TEST_F(PelmoraMultilineTextFieldTest, TextFromCodeUpdatesTheCounterWithoutAReport) {
    auto field = made(withPlaceholder(200));
    MultilineTextField& area = *field->multilineTextField();
    EXPECT_TRUE(field->setValueForKey("text", std::string("halo")));
    EXPECT_EQ(field->text(), "halo");
    EXPECT_TRUE(UIColorEqual(area.textColor(), PelmoraColors::text100()));
    EXPECT_EQ(field->counterLabel()->text(), "4/200");

    // Emptied from code: the placeholder again, and the counter keeps its last value.
    field->setText("");
    EXPECT_EQ(area.text(), "Tulis alamat");
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(field->counterLabel()->text(), "4/200");
    field->setText(std::nullopt);
    EXPECT_TRUE(area.isShowingPlaceholder());
    EXPECT_TRUE(spy->reports.empty());
}

TEST_F(PelmoraMultilineTextFieldTest, LimitChangedAfterBuildingChangesOnlyTheCounter) {
    auto field = made(withPlaceholder(5));
    field->setMaxLength(2);
    tapArea(*field);
    driver.type("abcdef");
    EXPECT_EQ(field->text(), "abcde");
    EXPECT_EQ(field->counterLabel()->text(), "5/2");
}

TEST_F(PelmoraMultilineTextFieldTest, ErrorHidesTheCounterAndOutlastsFocus) {
    auto field = made(withPlaceholder(10));
    MultilineTextField& area = *field->multilineTextField();
    field->showError("Wajib diisi");
    EXPECT_TRUE(field->counterLabel()->isHidden());
    EXPECT_EQ(field->helperLabel()->text(), "Wajib diisi");
    EXPECT_TRUE(UIColorEqual(field->helperLabel()->textColor(), PelmoraColors::red50()));
    EXPECT_TRUE(hasBorder(area, PelmoraColors::red50()));
    tapArea(*field);
    EXPECT_TRUE(hasBorder(area, PelmoraColors::red50()));
    window->endEditing(true);
    EXPECT_TRUE(hasBorder(area, PelmoraColors::red50()));

    field->hideError();
    EXPECT_FALSE(field->counterLabel()->isHidden());
    EXPECT_EQ(field->helperLabel()->text(), " ");
    EXPECT_TRUE(hasBorder(area, PelmoraColors::neutrals60()));
    EXPECT_EQ(area.textFieldState(), TextFieldState::idle);
}

TEST_F(PelmoraMultilineTextFieldTest, CounterCanBeLeftOutOfTheHelperRow) {
    auto field = made([](PelmoraMultilineTextField& f) {
        EXPECT_TRUE(f.setValueForKey("isCounterEnabled", false));
        f.setMaxLength(20);
    });
    EXPECT_EQ(field->counterLabel()->superview(), nullptr);
    field->showError("x");
    field->hideError();
    EXPECT_EQ(field->counterLabel()->superview(), nullptr);
    // Still kept current, should it be placed later.
    tapArea(*field);
    driver.type("hai");
    EXPECT_EQ(field->counterLabel()->text(), "3/20");
}

TEST_F(PelmoraMultilineTextFieldTest, InputTypeAndEnabledFlagReachTheArea) {
    auto field = made();
    MultilineTextField& area = *field->multilineTextField();
    struct Case {
        const char* set;
        const char* reads;
        UIKeyboardType keyboard;
    };
    const Case cases[] = {
        {"number", "number", UIKeyboardType::numberPad},
        {"email", "email", UIKeyboardType::emailAddress},
        {"Number", "text", UIKeyboardType::defaultType},
        {"anything", "text", UIKeyboardType::defaultType},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(field->setValueForKey("inputType", std::string(c.set)));
        EXPECT_EQ(field->inputType(), c.reads);
        EXPECT_EQ(area.keyboardType(), c.keyboard) << c.set;
    }

    EXPECT_TRUE(field->setValueForKey("isEnabled", false));
    EXPECT_FALSE(area.isEditable());
    EXPECT_TRUE(UIColorEqual(area.backgroundColor(), PelmoraColors::neutrals20()));
    tapArea(*field);
    EXPECT_FALSE(area.isFirstResponder());
    field->setIsEnabled(true);
    EXPECT_TRUE(field->isEnabled());
    EXPECT_TRUE(UIColorEqual(area.backgroundColor(), PelmoraColors::neutrals00()));
    EXPECT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(area.isFirstResponder());
    EXPECT_TRUE(field->resignFirstResponder());
}

TEST_F(PelmoraMultilineTextFieldTest, WithoutAPlaceholderAnEmptyAreaIsEmptyContent) {
    auto field = made([](PelmoraMultilineTextField& f) { f.setMaxLength(10); });
    MultilineTextField& area = *field->multilineTextField();
    EXPECT_EQ(area.text(), "");
    EXPECT_FALSE(area.isShowingPlaceholder());
    field->setText("");
    field->setText("");
    EXPECT_EQ(area.text(), "");
    EXPECT_TRUE(UIColorEqual(area.textColor(), PelmoraColors::text100()));

    tapArea(*field);
    driver.type("ab");
    driver.deleteBackward(2);
    EXPECT_EQ(spy->reports, (std::vector<std::string>{"a 1/10", "ab 2/10", "a 1/10", " 0/10"}));
    EXPECT_EQ(area.text(), "");
    EXPECT_FALSE(area.isShowingPlaceholder());
}

TEST_F(PelmoraMultilineTextFieldTest, PlaceholderIsTakenWhenTheAreaIsMade) {
    auto field = UIView::makeWithFrame<PelmoraMultilineTextField>();
    field->setMaxLength(7);
    EXPECT_EQ(field->text(), ""); // makes the area, before any placeholder
    field->setPlaceholder("late");
    field->awakeFromNib();
    EXPECT_EQ(field->multilineTextField()->text(), "");
    EXPECT_EQ(field->counterLabel()->text(), "0/7");
    EXPECT_EQ(field->container()->arrangedSubviews().size(), 3u);
    field->awakeFromNib(); // building again adds nothing
    EXPECT_EQ(field->container()->arrangedSubviews().size(), 3u);
    EXPECT_EQ(field->helperContainer()->arrangedSubviews().size(), 2u);
}
