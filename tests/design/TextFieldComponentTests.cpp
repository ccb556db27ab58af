#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraTypography.h"
#include "PelmoraDesignSystem/foundations/UIPelmoraBaseView.h"
#include "PelmoraDesignSystem/input/PelmoraPasswordTextField.h"
#include "PelmoraDesignSystem/input/PelmoraTextField.h"
#include "platform/foundation/NSLocale.h"
#include "support/EventDriver.h"

#include <gtest/gtest.h>

using pelmora::test::WindowTest;

namespace {

// A host's delegate through the C++ protocol: what the field reported, and the field's text
// at the moment of each report.
class Spy : public PelmoraTextFieldDelegate {
public:
    void textFieldDidChange(PelmoraTextField& field) override {
        changes.push_back(field.text().value_or("<none>"));
    }
    void textFieldTapped(PelmoraTextField& /*field*/) override { ++taps; }
    std::vector<std::string> changes;
    int taps = 0;
};

// A host's delegate through the message dispatch that implements only the tap.
class TapOnly : public NSObject {
    NS_OBJECT(TapOnly, NSObject)
public:
    void tapped(std::shared_ptr<PelmoraTextField> field) {
        if (field) ++taps;
    }
    int taps = 0;
};

bool hasBorder(const UIView& view, const UIColorRef& color) {
    auto border = view.layer().borderColor();
    return border && UIColorEqual(UIColor::colorWithCGColor(*border), color);
}

UIImageRef bundleImage(const char* name) {
    return UIImage::imageNamed(name, UIPelmoraBaseView::bundle());
}

// Each look-up decodes the file afresh, so images compare by their pixels.
bool sameImage(const UIImageRef& a, const UIImageRef& b) {
    return a && b && a->CGImage() && b->CGImage() && a->size() == b->size() &&
           a->CGImage()->pixels == b->CGImage()->pixels;
}

class PelmoraTextFieldTest : public WindowTest {
protected:
    // Made in code as the field expects: settings, wake, then placed by constraints.
    template <class T = PelmoraTextField>
    std::shared_ptr<T>
    made(const std::type_identity_t<std::function<void(T&)>>& settings = nullptr) {
        auto field = UIView::makeWithFrame<T>();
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
    // A tap on the inner input, as a finger gives it.
    void tapInput(PelmoraTextField& field) {
        driver.tap(*field.textField());
        window->layoutIfNeeded();
    }
    // The first responder's keyboard, for the keys the driver does not press.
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

NS_DEFINE_CLASS(TapOnly,
                [](NSClass& c) { c.method("textFieldTappedWithTextField:", &TapOnly::tapped); })

// Building.

TEST_F(PelmoraTextFieldTest, BuildsTitleInputAndHelperAroundABorderedInput) {
    testing::internal::CaptureStderr();
    auto field = made([](PelmoraTextField& f) {
        f.setTitle("Nama");
        f.setHelperText("Sesuai KTP");
        f.setPlaceholder("Nama lengkap");
    });
    // The empty slots hold their 16 points without breaking a constraint.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    TextField& input = *field->textField();
    const std::vector<UIViewRef> column = {field->titleLabel(), field->textField(),
                                           field->helperLabel()};
    EXPECT_EQ(field->container()->arrangedSubviews(), column);
    EXPECT_EQ(input.frame().size.height, 48);
    EXPECT_EQ(input.frame().size.width, 390 - 32);
    EXPECT_EQ(field->intrinsicContentSize(), (CGSize{390 - 32, 84}));
    EXPECT_EQ(field->titleLabel()->text(), "Nama");
    EXPECT_EQ(input.placeholder(), "Nama lengkap");
    EXPECT_EQ(field->text(), "");

    EXPECT_TRUE(hasBorder(input, PelmoraColors::neutrals60()));
    EXPECT_EQ(input.layer().borderWidth(), 1);
    EXPECT_EQ(input.layer().cornerRadius(), 4);
    EXPECT_TRUE(UIFontEqual(input.font(), font(PelmoraTypography::regular16)));
    EXPECT_EQ(input.delegate().get(), static_cast<UITextFieldDelegate*>(&input));
    EXPECT_EQ(input.keyboardType(), UIKeyboardType::defaultType);
    EXPECT_EQ(input.backgroundColor(), nullptr); // the toolkit's until the flag is assigned

    // No prefix and no icon: the text lies 16 from each side.
    EXPECT_EQ(input.textInsets(), (UIEdgeInsets{0, 16, 0, 16}));
    const CGRect bounds = input.bounds();
    for (CGRect rect : {input.textRectForBounds(bounds), input.placeholderRectForBounds(bounds),
                        input.editingRectForBounds(bounds)})
        EXPECT_EQ(rect, CGRectMake(16, 0, bounds.size.width - 32, 48));
}

TEST_F(PelmoraTextFieldTest, SlotsWidenForTheirContentAndKeepIt) {
    auto field = made();
    TextField& input = *field->textField();
    auto image = bundleImage("ic_form_show");
    ASSERT_TRUE(image);

    field->setPrefix("Rp");
    window->layoutIfNeeded();
    const CGFloat label = input.prefixLabel()->frame().size.width;
    EXPECT_GT(label, 0);
    EXPECT_EQ(input.leftViewContainer()->frame().size.width, 16 + label + 8);
    EXPECT_EQ(input.textInsets().left, 16 + label + 8);
    EXPECT_EQ(input.textRectForBounds(input.bounds()).origin.x, 16 + label + 8);
    EXPECT_FALSE(input.leftViewWidthConstraint()->isActive());

    // Text, then image; an empty prefix later leaves "Rp" where it is.
    field->setPrefixIcon(image);
    field->setPrefix("");
    window->layoutIfNeeded();
    const std::vector<UIViewRef> left = {input.prefixLabel(), input.leftViewImageView()};
    EXPECT_EQ(input.leftViewStackView()->arrangedSubviews(), left);
    EXPECT_EQ(input.prefixLabel()->text(), "Rp");
    EXPECT_EQ(input.leftViewContainer()->frame().size.width, 16 + label + 24 + 8);

    // An icon alone: 8 + 24 + 8.
    EXPECT_EQ(input.rightViewContainer()->frame().size.width, 16);
    field->setIcon(image);
    window->layoutIfNeeded();
    EXPECT_EQ(input.rightViewContainer()->frame().size.width, 40);
    EXPECT_EQ(input.textInsets().right, 40);
    // The slots sit at the edges, centred on the 48-point input.
    EXPECT_EQ(input.leftViewContainer()->frame().origin, (CGPoint{0, 0}));
    EXPECT_EQ(input.rightViewContainer()->frame(),
              CGRectMake(input.bounds().size.width - 40, 0, 40, 48));
    UIImageView& iconView = *input.rightViewImageView();
    EXPECT_EQ(iconView.convertRectToView(iconView.bounds(), input.rightViewContainer().get()),
              CGRectMake(8, 12, 24, 24));
    field->setIcon(nullptr);
    window->layoutIfNeeded();
    EXPECT_EQ(input.rightViewContainer()->frame().size.width, 40);
    EXPECT_TRUE(sameImage(input.rightViewImageView()->image(), image));
}

// Typing.

TEST_F(PelmoraTextFieldTest, TypingReportsEachKeystrokeAndFocusColoursTheBorder) {
    auto field = made();
    TextField& input = *field->textField();
    tapInput(*field);
    EXPECT_TRUE(input.isFirstResponder());
    EXPECT_TRUE(hasBorder(input, PelmoraColors::blue50()));
    EXPECT_TRUE(driver.type("abc"));
    EXPECT_EQ(spy->changes, (std::vector<std::string>{"a", "ab", "abc"}));
    EXPECT_TRUE(driver.deleteBackward());
    EXPECT_EQ(field->text(), "ab");
    EXPECT_EQ(spy->changes.size(), 4u);

    window->endEditing(true);
    EXPECT_TRUE(hasBorder(input, PelmoraColors::neutrals60()));
    // Text from code: shown as it is, nothing reported.
    field->setText("from code");
    EXPECT_EQ(field->text(), "from code");
    EXPECT_EQ(spy->changes.size(), 4u);
}

TEST_F(PelmoraTextFieldTest, LengthLimitCountsWhatTheUserSees) {
    auto field = made([](PelmoraTextField& f) { f.setMaxLength(3); });
    tapInput(*field);
    const std::string flag = "\U0001F1EE\U0001F1E9";                         // 4 UTF-16 units
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467"; // 8 units
    struct Step {
        std::function<void()> act;
        std::string text;
    };
    const Step steps[] = {
        {[&] { driver.type("a"); }, "a"},
        {[&] { driver.type(flag); }, "a" + flag},
        {[&] { driver.type("\U0001D11E"); }, "a" + flag + "\U0001D11E"}, // a surrogate pair
        {[&] { driver.type("b"); }, "a" + flag + "\U0001D11E"},          // a fourth: refused
        {[&] { driver.deleteBackward(); }, "a" + flag},                  // the whole pair goes
        {[&] { driver.paste("xy"); }, "a" + flag},                       // refused whole
        {[&] { driver.paste(family); }, "a" + flag + family},
        {[&] { driver.deleteBackward(2); }, "a"},
        {[&] {
             keys().selectAll();
             driver.paste("xyz");
         },
         "xyz"}, // select and replace
        {[&] {
             keys().selectAll();
             driver.paste("wxyz");
         },
         "xyz"},
    };
    for (const auto& step : steps) {
        step.act();
        EXPECT_EQ(field->text(), step.text);
    }
    // No limit: anything goes.
    field->setMaxLength(0);
    keys().moveInsertionPoint(UITextLayoutDirection::right, false);
    driver.paste(std::string(200, '9'));
    EXPECT_EQ(field->text()->size(), 203u);
}

TEST_F(PelmoraTextFieldTest, CurrencyRegroupsAfterEveryKeystrokeBeforeTheReport) {
    for (const char* locale : {"en_US", "id_ID"}) {
        SCOPED_TRACE(locale);
        NSLocale::setCurrentLocaleIdentifier(locale);
        spy = std::make_shared<Spy>();
        auto field = made([](PelmoraTextField& f) { f.setInputType("currency"); });
        tapInput(*field);
        driver.type("1234567");
        EXPECT_EQ(spy->changes, (std::vector<std::string>{"1", "12", "123", "1.234", "12.345",
                                                          "123.456", "1.234.567"}));

        // Deleting only a separator: the digits are grouped again at once.
        keys().selectAll();
        driver.type("1234");
        for (int i = 0; i < 3; ++i)
            keys().moveInsertionPoint(UITextLayoutDirection::left, false);
        driver.deleteBackward();
        EXPECT_EQ(field->text(), "1.234");

        struct Case {
            std::string paste;
            std::string text;
        };
        const Case cases[] = {{"abc", "0"}, {"12.5", "125"}, {"-1234", "-1.234"}};
        for (const auto& c : cases) {
            keys().selectAll();
            driver.paste(c.paste);
            EXPECT_EQ(field->text(), c.text) << c.paste;
        }
        keys().selectAll();
        driver.deleteBackward();
        EXPECT_EQ(field->text(), ""); // cleared stays empty, not "0"

        // Text from code is neither regrouped nor reported.
        const auto reports = spy->changes.size();
        field->setText("1234567");
        EXPECT_EQ(field->text(), "1234567");
        EXPECT_EQ(spy->changes.size(), reports);
        field->removeFromSuperview();
    }
    NSLocale::setCurrentLocaleIdentifier("");
}

TEST_F(PelmoraTextFieldTest, CurrencyLimitCountsTheSeparators) {
    NSLocale::setCurrentLocaleIdentifier("id_ID");
    auto field = made([](PelmoraTextField& f) {
        f.setInputType("currency");
        f.setMaxLength(4);
    });
    tapInput(*field);
    driver.type("12345");
    EXPECT_EQ(field->text(), "1.234"); // '4' made 4 then 5 with the separator; '5' refused
    EXPECT_EQ(spy->changes.size(), 4u);
    NSLocale::setCurrentLocaleIdentifier("");
}

TEST_F(PelmoraTextFieldTest, InputTypeChoosesTheKeyboardAndReadsBackLeniently) {
    auto field = made();
    struct Case {
        const char* set;
        const char* reads;
        UIKeyboardType keyboard;
    };
    const Case cases[] = {
        {"email", "email", UIKeyboardType::emailAddress},
        {"number", "number", UIKeyboardType::numberPad},
        {"phone", "phone", UIKeyboardType::phonePad},
        {"currency", "currency", UIKeyboardType::numberPad},
        {"EMAIL", "text", UIKeyboardType::defaultType},
        {"Currency", "text", UIKeyboardType::defaultType},
        {"", "text", UIKeyboardType::defaultType},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(field->setValueForKey("inputType", std::string(c.set)));
        EXPECT_EQ(field->inputType(), c.reads) << c.set;
        EXPECT_EQ(field->valueForKey("inputType").as<std::string>(), c.reads);
        EXPECT_EQ(field->textField()->keyboardType(), c.keyboard) << c.set;
    }
}

// Tap mode.

TEST_F(PelmoraTextFieldTest, ClickableFieldReportsTapsAndNeverKeepsFocus) {
    auto field = made([](PelmoraTextField& f) { f.setMaxLength(2); });
    TextField& input = *field->textField();
    EXPECT_TRUE(field->setValueForKey("isClickable", true));
    EXPECT_TRUE(field->isClickable());
    tapInput(*field);
    EXPECT_EQ(spy->taps, 1);
    EXPECT_EQ(UIResponder::currentFirstResponder(), nullptr);
    EXPECT_TRUE(hasBorder(input, PelmoraColors::neutrals60()));
    EXPECT_FALSE(driver.type("a"));

    // A dispatch delegate that implements only the tap gets it, and nothing else breaks.
    auto tapOnly = NSObject::make<TapOnly>();
    field->setDelegate(tapOnly);
    tapInput(*field);
    EXPECT_EQ(tapOnly->taps, 1);

    // Back to an input: it focuses, shows focus and limits length again.
    field->setDelegate(spy);
    field->setIsClickable(false);
    tapInput(*field);
    EXPECT_TRUE(input.isFirstResponder());
    EXPECT_TRUE(hasBorder(input, PelmoraColors::blue50()));
    driver.type("abc");
    EXPECT_EQ(field->text(), "ab");
    EXPECT_EQ(spy->taps, 1);
    EXPECT_EQ(input.actionsForTarget(field.get(), UIControlEventEditingDidBegin).size(), 0u);
}

TEST_F(PelmoraTextFieldTest, DispatchDelegateWithoutTheEditMethodGetsNoEditReports) {
    auto field = made();
    auto tapOnly = NSObject::make<TapOnly>();
    field->setDelegate(tapOnly);
    tapInput(*field);
    EXPECT_TRUE(driver.type("ok"));
    EXPECT_EQ(field->text(), "ok");
    EXPECT_EQ(tapOnly->taps, 0);
    EXPECT_FALSE(tapOnly->respondsToSelector("textFieldDidChangeWithTextField:"));
}

// Errors and the enabled look.

TEST_F(PelmoraTextFieldTest, ErrorOutlastsFocusUntilHidden) {
    auto field = made([](PelmoraTextField& f) { f.setHelperText("Hint"); });
    TextField& input = *field->textField();
    tapInput(*field);
    driver.type("12");
    field->showError("Terlalu kecil");
    EXPECT_TRUE(hasBorder(input, PelmoraColors::red50()));
    EXPECT_EQ(field->helperLabel()->text(), "Terlalu kecil");
    EXPECT_TRUE(UIColorEqual(field->helperLabel()->textColor(), PelmoraColors::red50()));

    window->endEditing(true);
    EXPECT_TRUE(hasBorder(input, PelmoraColors::red50()));
    tapInput(*field);
    EXPECT_TRUE(hasBorder(input, PelmoraColors::red50()));
    EXPECT_EQ(input.textFieldState(), TextFieldState::error);

    // Hidden while focused: idle at once, focused again only with the next focus.
    field->hideError();
    EXPECT_TRUE(hasBorder(input, PelmoraColors::neutrals60()));
    EXPECT_EQ(input.textFieldState(), TextFieldState::idle);
    EXPECT_EQ(field->helperLabel()->text(), "Hint");
    EXPECT_TRUE(UIColorEqual(field->helperLabel()->textColor(), PelmoraColors::neutrals60()));
    window->endEditing(true);
    tapInput(*field);
    EXPECT_TRUE(hasBorder(input, PelmoraColors::blue50()));
}

TEST_F(PelmoraTextFieldTest, DisabledFieldLooksGreyAndTakesNoFocus) {
    auto field = made();
    TextField& input = *field->textField();
    EXPECT_TRUE(field->setValueForKey("isEnabled", false));
    EXPECT_FALSE(field->isEnabled());
    EXPECT_TRUE(UIColorEqual(input.backgroundColor(), PelmoraColors::neutrals20()));
    tapInput(*field);
    EXPECT_FALSE(input.isFirstResponder());
    EXPECT_FALSE(field->becomeFirstResponder());

    field->setIsEnabled(true);
    EXPECT_TRUE(UIColorEqual(input.backgroundColor(), PelmoraColors::neutrals00()));
    EXPECT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(input.isFirstResponder());
    EXPECT_TRUE(field->resignFirstResponder());
    EXPECT_FALSE(input.isFirstResponder());
}

// The interface-file path and lifetimes.

TEST_F(PelmoraTextFieldTest, AttributesByNameReachTheInput) {
    auto image = bundleImage("ic_form_show");
    auto coder = NSCoder::coderWithValues({});
    auto field = UIView::makeWithCoder<PelmoraTextField>(*coder);
    const std::pair<const char*, KeyValue> attributes[] = {
        {"title", std::string("Jumlah")},
        {"placeholder", std::string("0")},
        {"prefix", std::string("Rp")},
        {"prefixIcon", image},
        {"icon", image},
        {"maxLength", 12},
        {"inputType", std::string("number")},
        {"isEnabled", false},
        {"text", std::string("5")},
    };
    for (const auto& [key, value] : attributes)
        EXPECT_TRUE(field->setValueForKey(key, value)) << key;
    field->awakeFromNib();
    TextField& input = *field->textField();
    EXPECT_EQ(field->titleLabel()->text(), "Jumlah");
    EXPECT_EQ(input.placeholder(), "0");
    EXPECT_EQ(input.prefix(), "Rp");
    EXPECT_TRUE(sameImage(input.prefixIcon(), image));
    EXPECT_TRUE(sameImage(input.icon(), image));
    EXPECT_EQ(input.maxLength(), 12);
    EXPECT_EQ(input.inputType(), PelmoraInputType::number);
    EXPECT_FALSE(input.isEnabled());
    EXPECT_EQ(input.text(), "5");
    EXPECT_EQ(field->valueForKey("prefix").as<std::string>(), "Rp");
    EXPECT_EQ(field->valueForKey("maxLength").as<long>(), 12);
    for (const char* selector :
         {"setIsEnabled:", "setIsClickable:", "setPrefixIcon:", "setIcon:", "textDidBeginEditing:"})
        EXPECT_TRUE(field->respondsToSelector(selector)) << selector;
    EXPECT_TRUE(input.respondsToSelector("textChangedWithTextField:"));
}

TEST_F(PelmoraTextFieldTest, FieldRemovedByItsOwnDelegateDuringAReportIsSafe) {
    struct Remover : PelmoraTextFieldDelegate {
        void textFieldDidChange(PelmoraTextField& field) override { field.removeFromSuperview(); }
    };
    auto remover = std::make_shared<Remover>();
    std::weak_ptr<PelmoraTextField> weak;
    {
        auto field = made([](PelmoraTextField& f) { f.setInputType("currency"); });
        field->setDelegate(remover);
        weak = field;
        tapInput(*field);
    }
    EXPECT_TRUE(driver.type("1"));
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(driver.type("2"));
}

// Password field.

TEST_F(PelmoraTextFieldTest, PasswordEyeSwitchesBetweenMaskedAndPlain) {
    auto field = made<PelmoraPasswordTextField>();
    TextField& input = *field->textField();
    tapInput(*field);
    driver.type("rahasia");
    EXPECT_TRUE(field->isSecureTextEntry());
    EXPECT_TRUE(input.isSecureTextEntry());
    EXPECT_TRUE(sameImage(input.icon(), bundleImage("ic_form_show")));
    EXPECT_TRUE(input.rightViewImageView()->isUserInteractionEnabled());

    field->setIsSecureTextEntry(false);
    EXPECT_FALSE(input.isSecureTextEntry());
    EXPECT_TRUE(sameImage(input.icon(), bundleImage("ic_form_hide")));
    EXPECT_EQ(field->text(), "rahasia");

    window->endEditing(true);
    driver.tap(*input.rightViewImageView());
    EXPECT_FALSE(input.isFirstResponder()); // the eye takes the tap, not the input
    EXPECT_TRUE(field->isSecureTextEntry());
    EXPECT_TRUE(input.isSecureTextEntry());
    EXPECT_TRUE(sameImage(input.rightViewImageView()->image(), bundleImage("ic_form_show")));
    driver.tap(*input.rightViewImageView());
    EXPECT_FALSE(input.isSecureTextEntry());

    // A host icon replaces the eye until the flag is applied again.
    auto other = bundleImage("ic_close");
    field->setIcon(other);
    EXPECT_TRUE(sameImage(input.rightViewImageView()->image(), other));
    field->setIsSecureTextEntry(false);
    EXPECT_TRUE(sameImage(input.rightViewImageView()->image(), bundleImage("ic_form_hide")));
}

TEST_F(PelmoraTextFieldTest, PasswordBuiltFromALayoutStartsInItsFlagsStateAndBuildsOnce) {
    auto coder = NSCoder::coderWithValues({});
    auto field = UIView::makeWithCoder<PelmoraPasswordTextField>(*coder);
    EXPECT_TRUE(field->isSecureTextEntry());
    EXPECT_TRUE(field->setValueForKey("isSecureTextEntry", false));
    field->awakeFromNib();
    field->prepareForInterfaceBuilder(); // design time wakes it once more
    TextField& input = *field->textField();
    EXPECT_FALSE(input.isSecureTextEntry());
    EXPECT_TRUE(sameImage(input.icon(), bundleImage("ic_form_hide")));
    EXPECT_EQ(input.rightViewImageView()->gestureRecognizers().size(), 1u);
    EXPECT_EQ(field->container()->arrangedSubviews().size(), 3u);

    window->addSubview(field);
    field->setFrame({{16, 100}, {358, 84}});
    window->layoutIfNeeded();
    driver.tap(*input.rightViewImageView());
    EXPECT_TRUE(field->isSecureTextEntry()); // one tap, one switch
}
