// The single-line text field as a user and a host meet it: focus by tap, typing, deleting,
// pasting, selecting, the delegate's questions, the editing events, secure entry, side views,
// its rectangles, scrolling, and what it draws.
#include "platform/foundation/NSCoder.h"
#include "platform/render/CARenderer.h"
#include "platform/uikit/text/NSAttributedStringUIKit.h"
#include "platform/uikit/text/UIPasteboard.h"
#include "platform/uikit/text/UITextField.h"
#include "platform/uikit/view/UIWindow.h"
#include "support/EventDriver.h"
#include "support/Snapshot.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using pelmora::test::WindowTest;

// Answers and remembers every question of the field.
struct RecordingDelegate : UITextFieldDelegate {
    struct Change {
        NSRange range;
        std::string replacement;
        bool operator==(const Change&) const = default;
    };
    std::vector<Change> changes;
    std::vector<std::string> calls;
    bool allowBegin = true, allowEnd = true, allowReturn = true, allowClear = true;
    std::string refuse; // a replacement holding this is refused

    bool textFieldShouldBeginEditing(UITextField&) override {
        calls.push_back("shouldBegin");
        return allowBegin;
    }
    void textFieldDidBeginEditing(UITextField&) override { calls.push_back("didBegin"); }
    bool textFieldShouldEndEditing(UITextField&) override {
        calls.push_back("shouldEnd");
        return allowEnd;
    }
    void textFieldDidEndEditing(UITextField&) override { calls.push_back("didEnd"); }
    bool textFieldShouldChangeCharactersInRange(UITextField&, NSRange range,
                                                const std::string& replacement) override {
        changes.push_back({range, replacement});
        return refuse.empty() || replacement.find(refuse) == std::string::npos;
    }
    bool textFieldShouldReturn(UITextField&) override {
        calls.push_back("shouldReturn");
        return allowReturn;
    }
    bool textFieldShouldClear(UITextField&) override {
        calls.push_back("shouldClear");
        return allowClear;
    }
};

// Moves its text 50 points in from the left and 10 from the right, editing or not.
class InsetTextField : public UITextField {
    NS_OBJECT(InsetTextField, UITextField)
public:
    CGRect textRectForBounds(CGRect b) const override {
        return {{b.origin.x + 50, b.origin.y}, {b.size.width - 60, b.size.height}};
    }
    CGRect editingRectForBounds(CGRect b) const override { return textRectForBounds(b); }
    // The placeholder goes further in still.
    CGRect placeholderRectForBounds(CGRect b) const override {
        return {{b.origin.x + 100, b.origin.y}, {b.size.width - 100, b.size.height}};
    }
};

} // namespace

NS_DEFINE_CLASS(InsetTextField, nullptr)

namespace {

class TextFieldTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        field = add<UITextField>({{20, 100}, {200, 40}});
        delegate = std::make_shared<RecordingDelegate>();
        field->setDelegate(delegate);
    }

    template <class T> std::shared_ptr<T> add(CGRect frame) {
        auto view = UIView::makeWithFrame<T>(frame);
        window->addSubview(view);
        if constexpr (std::is_base_of_v<UITextField, T>) watch(*view);
        window->layoutIfNeeded();
        return view;
    }

    // Records the editing events a field sends, by name.
    void watch(UITextField& f) {
        const std::pair<UIControlEvents, const char*> names[] = {
            {UIControlEventEditingDidBegin, "begin"},
            {UIControlEventEditingChanged, "changed"},
            {UIControlEventEditingDidEnd, "end"},
            {UIControlEventEditingDidEndOnExit, "exit"},
        };
        for (auto [event, name] : names)
            f.addAction([this, name = std::string(name)](UIControl&) { events.push_back(name); },
                        event);
    }

    CGPoint inWindow(const UIView& view, CGPoint point) const {
        return view.convertPointToView(point, window.get());
    }

    static CGImage render(const UIView& view, CGFloat scale = 1) {
        auto renderer = CARenderer::renderer();
        renderer->setScale(scale);
        CGImage image;
        EXPECT_TRUE(renderer->render(view, image).ok());
        return image;
    }

    std::shared_ptr<UITextField> field;
    std::shared_ptr<RecordingDelegate> delegate;
    std::vector<std::string> events;
};

using Changes = std::vector<RecordingDelegate::Change>;
using Strings = std::vector<std::string>;

// Whether any pixel in the rectangle (pixels) passes the test.
template <class Test> bool anyPixel(const CGImage& image, CGRect rect, Test test) {
    for (int y = static_cast<int>(rect.origin.y); y < static_cast<int>(CGRectGetMaxY(rect)); ++y)
        for (int x = static_cast<int>(rect.origin.x); x < static_cast<int>(CGRectGetMaxX(rect));
             ++x)
            if (x >= 0 && y >= 0 && x < image.width && y < image.height &&
                test(CGImageGetPixel(image, x, y)))
                return true;
    return false;
}

int red(std::uint32_t p) {
    return (p >> 16) & 0xFF;
}
int green(std::uint32_t p) {
    return (p >> 8) & 0xFF;
}
int blue(std::uint32_t p) {
    return p & 0xFF;
}
bool inked(std::uint32_t p) {
    return red(p) < 250 || green(p) < 250 || blue(p) < 250;
}

TEST_F(TextFieldTest, TapFocusesAndTheUsersEditsAreAskedAndReported) {
    EXPECT_EQ(field->text(), "");
    EXPECT_FALSE(field->hasText());
    field->setText("code"); // from code: nothing asked, nothing sent
    field->setText(std::nullopt);
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(events.empty());

    driver.tap(*field);
    ASSERT_TRUE(field->isEditing());
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(events, Strings({"begin"}));
    EXPECT_EQ(delegate->calls, Strings({"shouldBegin", "didBegin"}));

    EXPECT_TRUE(driver.type("héj"));
    EXPECT_TRUE(driver.deleteBackward());
    EXPECT_EQ(field->text(), "hé");
    EXPECT_EQ(delegate->changes,
              Changes({{{0, 0}, "h"}, {{1, 0}, "é"}, {{2, 0}, "j"}, {{2, 1}, ""}}));
    EXPECT_EQ(events, Strings({"begin", "changed", "changed", "changed", "changed"}));

    // Delete at the start changes nothing and asks nothing.
    field->setSelectedRange({0, 0});
    delegate->changes.clear();
    driver.deleteBackward();
    EXPECT_TRUE(delegate->changes.empty());

    events.clear();
    field->setText("from code");
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(field->resignFirstResponder());
    EXPECT_EQ(events, Strings({"end"}));
    EXPECT_EQ(delegate->calls.back(), "didEnd");
}

TEST_F(TextFieldTest, ARefusedEditChangesNothingAndSendsNothing) {
    delegate->refuse = "x";
    driver.tap(*field);
    driver.type("axb");
    EXPECT_EQ(field->text(), "ab");
    EXPECT_EQ(std::count(events.begin(), events.end(), "changed"), 2);
    driver.paste("1x2");
    EXPECT_EQ(field->text(), "ab");
    EXPECT_EQ(delegate->changes.back(), (RecordingDelegate::Change{{2, 0}, "1x2"}));
}

TEST_F(TextFieldTest, RangesCountUTF16UnitsAndDeleteTakesWholeCharacters) {
    driver.tap(*field);
    driver.type("a");
    driver.paste("😀");        // a surrogate pair
    driver.paste("👍🏽"); // with a skin tone: 4 units, one character
    driver.paste("🇮🇩");       // a flag: 4 units, one character
    EXPECT_EQ(field->selectedRange(), NSMakeRange(11, 0));
    delegate->changes.clear();
    driver.deleteBackward(3);
    EXPECT_EQ(delegate->changes, Changes({{{7, 4}, ""}, {{3, 4}, ""}, {{1, 2}, ""}}));
    EXPECT_EQ(field->text(), "a");

    // A caret placed inside a cluster goes to its edge; a selection replaced is one edit.
    field->setText("x👍🏽y");
    field->setSelectedRange({2, 0});
    EXPECT_TRUE(field->selectedRange().location == 1 || field->selectedRange().location == 5);
    field->setSelectedRange({1, 4});
    delegate->changes.clear();
    driver.type("z");
    EXPECT_EQ(delegate->changes, Changes({{{1, 4}, "z"}}));
    EXPECT_EQ(field->text(), "xzy");
}

TEST_F(TextFieldTest, CaretKeysSelectionAndClipboard) {
    field->setText("hello big world");
    driver.tap(*field);
    struct Step {
        UITextLayoutDirection direction;
        bool extending;
        UITextGranularity granularity;
        NSRange expected;
    };
    using D = UITextLayoutDirection;
    using G = UITextGranularity;
    const Step steps[] = {
        {D::left, false, G::document, {0, 0}},
        {D::right, false, G::word, {5, 0}},
        {D::right, true, G::word, {5, 4}},
        {D::right, false, G::character, {9, 0}}, // collapses to the right end
        {D::left, true, G::character, {8, 1}},
        {D::down, false, G::character, {15, 0}}, // one line: down goes to its end
        {D::up, false, G::character, {0, 0}},
        {D::right, false, G::line, {15, 0}},
        {D::left, true, G::line, {0, 15}},
    };
    for (const Step& s : steps) {
        EXPECT_TRUE(driver.moveCaret(s.direction, s.extending, s.granularity));
        EXPECT_EQ(field->selectedRange(), s.expected)
            << static_cast<long>(s.direction) << " by " << static_cast<long>(s.granularity);
    }

    auto pasteboard = UIPasteboard::generalPasteboard();
    pasteboard->setString("old");
    field->setSelectedRange({6, 3});
    EXPECT_TRUE(driver.copy());
    EXPECT_EQ(pasteboard->string(), "big");
    events.clear();
    pasteboard->setString("old");
    EXPECT_TRUE(driver.cut());
    EXPECT_EQ(pasteboard->string(), "big");
    EXPECT_EQ(field->text(), "hello  world");
    EXPECT_EQ(events, Strings({"changed"}));
    EXPECT_EQ(field->copySelection(), std::nullopt); // nothing selected
    EXPECT_TRUE(driver.pasteFromPasteboard());
    EXPECT_EQ(field->text(), "hello big world");

    EXPECT_TRUE(driver.selectAll());
    EXPECT_EQ(field->selectedRange(), NSMakeRange(0, 15));
    delegate->changes.clear();
    driver.type("new");
    EXPECT_EQ(field->text(), "new");
    EXPECT_EQ(delegate->changes.front(), (RecordingDelegate::Change{{0, 15}, "n"}));
}

TEST_F(TextFieldTest, TapsPlaceTheCaretAndADragSelects) {
    field->setText("hello world");
    driver.tapAt(inWindow(*field, {1, 20}));
    ASSERT_TRUE(field->isEditing());
    EXPECT_EQ(field->selectedRange(), NSMakeRange(0, 0));

    // Every caret position comes back from its own rectangle.
    for (NSUInteger i = 0; i <= 11; ++i) {
        CGRect caret = field->caretRectForPosition(i);
        EXPECT_EQ(caret.size.width, 2);
        EXPECT_EQ(field->closestPositionToPoint({CGRectGetMidX(caret), 20}), i);
    }
    CGPoint afterHello = {CGRectGetMidX(field->caretRectForPosition(5)), 20};
    driver.advance(1); // not a second tap of the first
    driver.tapAt(inWindow(*field, afterHello));
    EXPECT_EQ(field->selectedRange(), NSMakeRange(5, 0));

    CGPoint afterWorld = {CGRectGetMidX(field->caretRectForPosition(11)) + 30, 20};
    driver.advance(1);
    driver.dragFrom(inWindow(*field, {CGRectGetMidX(field->caretRectForPosition(6)), 20}),
                    {afterWorld.x - CGRectGetMidX(field->caretRectForPosition(6)), 0});
    EXPECT_EQ(field->selectedRange(), NSMakeRange(6, 5));

    driver.advance(1);
    driver.tapAt(inWindow(*field, {CGRectGetMidX(field->caretRectForPosition(2)), 20}), 2);
    EXPECT_EQ(field->selectedRange(), NSMakeRange(0, 5)); // a double tap takes the word
}

TEST_F(TextFieldTest, LongTextScrollsToKeepTheCaretInside) {
    driver.tap(*field);
    std::string longText;
    for (int i = 0; i < 12; ++i)
        longText += "word" + std::to_string(i) + "\n";
    driver.paste(longText);
    EXPECT_EQ(field->text().find('\n'), std::string::npos); // line breaks become spaces
    EXPECT_EQ(field->text().size(), longText.size());
    EXPECT_GT(field->horizontalScrollOffset(), 0);
    CGRect room = field->editingRectForBounds(field->bounds());
    CGRect caret = field->caretRectForPosition(field->selectedRange().location);
    EXPECT_LE(CGRectGetMaxX(caret), CGRectGetMaxX(room) + 1);
    EXPECT_GE(caret.origin.x, room.origin.x - 1);

    driver.moveCaret(UITextLayoutDirection::left, false, UITextGranularity::document);
    EXPECT_EQ(field->horizontalScrollOffset(), 0);
    caret = field->caretRectForPosition(0);
    EXPECT_GE(caret.origin.x, room.origin.x - 1);
    driver.moveCaret(UITextLayoutDirection::right, false, UITextGranularity::document);
    EXPECT_GT(field->horizontalScrollOffset(), 0);

    // Not editing, the field shows the start.
    field->resignFirstResponder();
    EXPECT_EQ(field->horizontalScrollOffset(), 0);
}

TEST_F(TextFieldTest, ReturnKeyEndsEditingWhenTheDelegateAgrees) {
    driver.tap(*field);
    driver.type("ab");
    delegate->allowReturn = false;
    events.clear();
    driver.pressReturn();
    EXPECT_TRUE(field->isEditing());
    EXPECT_TRUE(events.empty());

    delegate->allowReturn = true;
    driver.pressReturn();
    EXPECT_EQ(field->text(), "ab"); // the return is never text
    EXPECT_FALSE(field->isEditing());
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(events, Strings({"exit", "end"}));
}

TEST_F(TextFieldTest, FocusRules) {
    // The delegate may refuse to begin, and to end unless ending is forced.
    delegate->allowBegin = false;
    driver.tap(*field);
    EXPECT_FALSE(field->isEditing());
    delegate->allowBegin = true;
    driver.tap(*field);
    ASSERT_TRUE(field->isEditing());
    delegate->allowEnd = false;
    EXPECT_FALSE(field->resignFirstResponder());
    EXPECT_FALSE(window->endEditing(false));
    EXPECT_TRUE(field->isEditing());
    EXPECT_TRUE(window->endEditing(true));
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(events, Strings({"begin", "end"}));

    // Another field's tap takes focus; the first is asked to end.
    delegate->allowEnd = true;
    auto other = add<UITextField>({{20, 200}, {200, 40}});
    driver.tap(*field);
    driver.tap(*other);
    EXPECT_FALSE(field->isEditing());
    EXPECT_TRUE(other->isEditing());

    // Leaving the window ends editing without asking.
    delegate->allowEnd = false;
    driver.tap(*field);
    ASSERT_TRUE(field->isEditing());
    field->removeFromSuperview();
    EXPECT_FALSE(field->isEditing());
    EXPECT_FALSE(field->isFirstResponder());

    // A disabled field ends editing and refuses focus.
    other->becomeFirstResponder();
    ASSERT_TRUE(other->isEditing());
    other->setEnabled(false);
    EXPECT_FALSE(other->isEditing());
    EXPECT_FALSE(other->canBecomeFirstResponder());
    driver.tap(*other);
    EXPECT_FALSE(other->isEditing());
}

TEST_F(TextFieldTest, SecureEntryHidesKeepsAndClearsWhenEditingBeginsAgain) {
    field->setSecureTextEntry(true);
    driver.tap(*field);
    driver.type("pa");
    driver.paste("👍🏽s");
    EXPECT_EQ(field->text(), "pa👍🏽s");
    auto pasteboard = UIPasteboard::generalPasteboard();
    pasteboard->setString("clip");
    driver.selectAll();
    driver.copy();
    driver.cut();
    EXPECT_EQ(pasteboard->string(), "clip");
    EXPECT_EQ(field->copySelection(), std::nullopt);
    EXPECT_EQ(field->text(), "pa👍🏽s");

    // One bullet per character: drawn as a plain field showing four bullets.
    field->resignFirstResponder();
    auto plain = add<UITextField>({{20, 200}, {200, 40}});
    plain->setText("••••");
    auto difference = pelmora::test::compareImages(render(*field), render(*plain));
    EXPECT_TRUE(difference.sameSize);
    EXPECT_EQ(difference.differing, 0);

    // Editing again: the first edit replaces everything.
    driver.tap(*field);
    delegate->changes.clear();
    driver.type("n");
    EXPECT_EQ(field->text(), "n");
    EXPECT_EQ(delegate->changes.front(), (RecordingDelegate::Change{{0, 7}, "n"}));
    driver.type("ew");
    EXPECT_EQ(field->text(), "new");
    field->resignFirstResponder();
    driver.tap(*field);
    driver.deleteBackward();
    EXPECT_EQ(field->text(), "");
}

TEST_F(TextFieldTest, SecureEntryOfALongPasteKeepsOneBulletPerCharacter) {
    // 10 000 characters of 1, 4, 2, 4 and 1 UTF-16 units.
    const std::string pieces[] = {"a", "👍🏽", "e\u0301", "🇮🇩", "ж"};
    std::string text, bullets;
    std::vector<NSUInteger> starts; // where each character begins
    NSUInteger length = 0;
    for (int i = 0; i < 10000; ++i) {
        const std::string& piece = pieces[i % 5];
        starts.push_back(length);
        length += NSStringLength(piece);
        text += piece;
        bullets += "•";
    }
    starts.push_back(length);

    field->setSecureTextEntry(true);
    driver.tap(*field);
    driver.paste(text);
    ASSERT_TRUE(field->text() == text); // not printed when it fails: 40 000 bytes
    EXPECT_EQ(field->selectedRange(), NSMakeRange(length, 0));
    CGRect room = field->editingRectForBounds(field->bounds());
    CGRect caret = field->caretRectForPosition(length);
    EXPECT_LE(CGRectGetMaxX(caret), CGRectGetMaxX(room) + 1);
    EXPECT_GE(caret.origin.x, room.origin.x - 1);

    // Caret keys and delete go by whole characters.
    for (int i = 0; i < 7; ++i)
        driver.moveCaret(UITextLayoutDirection::left);
    EXPECT_EQ(field->selectedRange(), NSMakeRange(starts[9993], 0));
    delegate->changes.clear();
    driver.deleteBackward();
    EXPECT_EQ(delegate->changes, Changes({{{starts[9992], 2}, ""}})); // e and its accent
    driver.paste(pieces[2]);
    EXPECT_TRUE(field->text() == text);

    // Laid out in full, the field shows as many bullets as there are characters, each caret
    // position of the text standing where it does among the bullets.
    field->resignFirstResponder();
    auto plain = add<UITextField>({{20, 200}, {200, 40}});
    plain->setText(bullets);
    EXPECT_EQ(field->intrinsicContentSize(), plain->intrinsicContentSize());
    const CGRect wide{{0, 100}, {plain->intrinsicContentSize().width + 10, 40}};
    field->setFrame(wide);
    plain->setFrame(wide);
    for (NSUInteger i : {0u, 1u, 2u, 3u, 4u, 5u, 4999u, 9998u, 9999u, 10000u}) {
        const CGRect shown = plain->caretRectForPosition(i);
        EXPECT_EQ(field->caretRectForPosition(starts[i]), shown) << i;
        EXPECT_EQ(field->closestPositionToPoint({CGRectGetMidX(shown), 20}), starts[i]) << i;
    }
    // Inside a character is before it.
    EXPECT_EQ(field->caretRectForPosition(starts[1] + 2), plain->caretRectForPosition(1));
}

TEST_F(TextFieldTest, ClearsOnBeginEditingAsksTheDelegate) {
    field->setText("old");
    field->setClearsOnBeginEditing(true);
    delegate->allowClear = false;
    driver.tap(*field);
    EXPECT_EQ(field->text(), "old");
    field->resignFirstResponder();
    delegate->allowClear = true;
    driver.tap(*field);
    EXPECT_EQ(field->text(), "");
}

TEST_F(TextFieldTest, RectOverridesMoveTextCaretAndTaps) {
    auto inset = add<InsetTextField>({{20, 200}, {200, 40}});
    inset->setPlaceholder("Nama");
    CGImage image = render(*inset);
    EXPECT_FALSE(anyPixel(image, {{0, 0}, {100, 40}}, inked));
    EXPECT_TRUE(anyPixel(image, {{100, 0}, {40, 40}}, inked));
    inset->setText("iii");
    image = render(*inset);
    EXPECT_FALSE(anyPixel(image, {{0, 0}, {50, 40}}, inked));
    EXPECT_TRUE(anyPixel(image, {{50, 0}, {30, 40}}, inked));

    driver.tapAt(inWindow(*inset, {5, 20})); // left of the text rectangle: its start
    ASSERT_TRUE(inset->isEditing());
    EXPECT_EQ(inset->selectedRange(), NSMakeRange(0, 0));
    EXPECT_NEAR(inset->caretRectForPosition(0).origin.x, 50, 0.01);
    driver.tapAt(inWindow(*inset, {180, 20}));
    EXPECT_EQ(inset->selectedRange(), NSMakeRange(3, 0));

    // Long text scrolls inside the overridden rectangle, and is clipped to it.
    inset->setText(std::string(80, 'm'));
    CGRect caret = inset->caretRectForPosition(80);
    EXPECT_LE(CGRectGetMaxX(caret), 191);
    image = render(*inset);
    EXPECT_FALSE(anyPixel(image, {{0, 0}, {49, 40}}, inked));
    EXPECT_FALSE(anyPixel(image, {{191, 0}, {9, 40}}, inked));
}

TEST_F(TextFieldTest, SideViewsFollowTheirModesAndLayOut) {
    auto left = UIView::makeWithFrame<UIView>({{0, 0}, {30, 20}});
    // A right view sized by its own constraints, with a subview placed inside by them.
    auto right = UIView::makeWithFrame<UIView>();
    right->setTranslatesAutoresizingMaskIntoConstraints(false);
    right->widthAnchor().constraintEqualToConstant(40)->setActive(true);
    right->heightAnchor().constraintEqualToConstant(24)->setActive(true);
    auto icon = UIView::makeWithFrame<UIView>();
    icon->setTranslatesAutoresizingMaskIntoConstraints(false);
    right->addSubview(icon);
    icon->leadingAnchor().constraintEqualToAnchor(right->leadingAnchor(), 8)->setActive(true);
    icon->trailingAnchor().constraintEqualToAnchor(right->trailingAnchor(), -8)->setActive(true);
    icon->topAnchor().constraintEqualToAnchor(right->topAnchor())->setActive(true);
    icon->bottomAnchor().constraintEqualToAnchor(right->bottomAnchor())->setActive(true);

    field->setLeftView(left);
    field->setLeftViewMode(UITextFieldViewMode::always);
    field->setRightView(right);
    field->setRightViewMode(UITextFieldViewMode::whileEditing);
    window->layoutIfNeeded();
    EXPECT_EQ(left->superview(), field.get());
    EXPECT_EQ(left->frame(), CGRectMake(0, 10, 30, 20));
    EXPECT_TRUE(right->isHidden());
    EXPECT_EQ(field->textRectForBounds(field->bounds()), CGRectMake(30, 0, 170, 40));

    driver.tap(*field);
    window->layoutIfNeeded();
    EXPECT_FALSE(right->isHidden());
    EXPECT_EQ(right->frame(), CGRectMake(160, 8, 40, 24));
    EXPECT_EQ(icon->frame(), CGRectMake(8, 0, 24, 24));
    EXPECT_EQ(field->editingRectForBounds(field->bounds()), CGRectMake(30, 0, 130, 40));

    field->setLeftView(nullptr);
    EXPECT_EQ(left->superview(), nullptr);
}

TEST_F(TextFieldTest, IntrinsicSizeFollowsTextPlaceholderAndFont) {
    CGSize empty = field->intrinsicContentSize();
    EXPECT_EQ(empty.height, std::ceil(UIFont::systemFontOfSize(17)->lineHeight()));
    field->setPlaceholder("Nama");
    CGSize withPlaceholder = field->intrinsicContentSize();
    EXPECT_GT(withPlaceholder.width, empty.width);
    field->setText("Nama lengkap");
    CGSize withText = field->intrinsicContentSize();
    EXPECT_GT(withText.width, withPlaceholder.width);
    EXPECT_EQ(field->sizeThatFits({1, 1}), withText);
    field->setFont(UIFont::systemFontOfSize(34));
    EXPECT_GT(field->intrinsicContentSize().height, withText.height * 1.5);
}

TEST_F(TextFieldTest, PropertiesAreReachableByName) {
    EXPECT_TRUE(field->setValueForKey("text", std::string("abc")));
    EXPECT_TRUE(field->setValueForKey("placeholder", std::string("Email")));
    EXPECT_TRUE(field->setValueForKey("secureTextEntry", true));
    EXPECT_TRUE(field->setValueForKey("keyboardType", 7));
    EXPECT_TRUE(field->setValueForKey("returnKeyType", 9));
    EXPECT_TRUE(field->setValueForKey("textAlignment", 1));
    EXPECT_TRUE(field->setValueForKey("font", UIFont::systemFontOfSize(12)));
    EXPECT_EQ(field->text(), "abc");
    EXPECT_EQ(field->placeholder(), "Email");
    EXPECT_TRUE(field->isSecureTextEntry());
    EXPECT_EQ(field->keyboardType(), UIKeyboardType::emailAddress);
    EXPECT_EQ(field->returnKeyType(), UIReturnKeyType::done);
    EXPECT_EQ(field->textAlignment(), NSTextAlignment::center);
    EXPECT_EQ(field->font()->pointSize(), 12);
    EXPECT_EQ(field->valueForKey("text").as<std::string>(), "abc");
    EXPECT_TRUE(field->respondsToSelector("setSecureTextEntry:"));
    EXPECT_NE(NSClassFromString("UITextField"), nullptr);

    auto coder = NSCoder::coderWithValues({{"text", std::string("coded")},
                                           {"placeholder", std::string("hint")},
                                           {"keyboardType", 4L}});
    auto decoded = UIView::makeWithCoder<UITextField>(*coder);
    EXPECT_EQ(decoded->text(), "coded");
    EXPECT_EQ(decoded->placeholder(), "hint");
    EXPECT_EQ(decoded->keyboardType(), UIKeyboardType::numberPad);
}

TEST_F(TextFieldTest, CaretBlinksOnTheClockAndOnlyWhileEditing) {
    auto renderer = CARenderer::renderer();
    renderer->setScale(1);
    CGImage frame;
    ASSERT_TRUE(renderer->render(*window, frame).ok());
    driver.tap(*field);
    driver.type("a");
    renderer->renderDamage(*window, frame);

    // Each half second the caret turns; only its place is redrawn.
    CGRect caret = field->convertRectToView(field->caretRectForPosition(1), window.get());
    for (int i = 0; i < 3; ++i) {
        driver.advance(0.5);
        auto damage = renderer->renderDamage(*window, frame);
        ASSERT_FALSE(damage.drawnRects.empty()) << i;
        for (CGRect r : damage.drawnRects)
            EXPECT_TRUE(CGRectContainsRect(CGRectInset(caret, -4, -4), r)) << r;
    }
    // A keystroke shows the caret at once.
    driver.type("b");
    EXPECT_FALSE(renderer->renderDamage(*window, frame).drawnRects.empty());

    field->resignFirstResponder();
    renderer->renderDamage(*window, frame);
    driver.advance(3);
    EXPECT_TRUE(renderer->renderDamage(*window, frame).drawnRects.empty());
}

TEST_F(TextFieldTest, DrawsPlaceholderGreyCaretAndSelectionInTheTint) {
    field->setPlaceholder("Nama lengkap");
    CGImage image = render(*field, 2);
    // The placeholder's grey (#3C3C43 at 0.3 over white) and nothing darker.
    EXPECT_TRUE(anyPixel(image, {{0, 0}, {400, 80}}, [](std::uint32_t p) {
        return red(p) < 205 && red(p) > 190 && blue(p) >= red(p);
    }));
    EXPECT_FALSE(
        anyPixel(image, {{0, 0}, {400, 80}}, [](std::uint32_t p) { return red(p) < 180; }));

    // Editing an empty field: the caret in the tint colour at the start.
    driver.tap(*field);
    image = render(*field, 2);
    CGRect caret = field->caretRectForPosition(0);
    auto tinted = [](std::uint32_t p) { return blue(p) > 200 && red(p) < 60; };
    EXPECT_EQ(caret.origin.x, 0);
    EXPECT_TRUE(anyPixel(image, {{0, CGRectGetMidY(caret) * 2}, {4, 1}}, tinted));
    // Half a second later it is gone.
    driver.advance(0.5);
    image = render(*field, 2);
    EXPECT_FALSE(anyPixel(image, {{0, 0}, {400, 80}}, tinted));

    // A selection is a pale tint behind the text, without a caret.
    driver.type("abc");
    field->selectAll();
    image = render(*field, 2);
    EXPECT_TRUE(anyPixel(image, {{0, 0}, {400, 80}}, [](std::uint32_t p) {
        return blue(p) > 240 && red(p) > 150 && red(p) < 230;
    }));
}

TEST_F(TextFieldTest, AttributedTextAndPlaceholderKeepTheirAttributes) {
    auto isRed = [](std::uint32_t p) { return red(p) > 200 && green(p) < 80 && blue(p) < 80; };
    // An attributed placeholder keeps its colour; the field's font fills in.
    field->setAttributedPlaceholder(NSAttributedString::create(
        "Cari", {{NSForegroundColorAttributeName, UIColor::colorWithRed(1, 0, 0, 1)}}));
    EXPECT_TRUE(anyPixel(render(*field), {{0, 0}, {200, 40}}, isRed));
    EXPECT_EQ(field->placeholder(), "Cari");

    // Attributed text keeps its attributes through the user's edits.
    auto redColor = UIColor::colorWithRed(1, 0, 0, 1);
    field->setAttributedText(
        NSAttributedString::create("ab", {{NSForegroundColorAttributeName, redColor}}));
    driver.tap(*field);
    driver.type("c");
    auto text = field->attributedText();
    EXPECT_EQ(text->string(), "abc");
    auto color = text->attributeAtIndex(NSForegroundColorAttributeName, 2).as<UIColorRef>();
    ASSERT_TRUE(color && *color);
    EXPECT_TRUE((*color)->isEqual(*redColor));
    // Line breaks show as spaces, each run keeping its attributes.
    auto runs = [&](const std::string& between) {
        auto text = NSMutableAttributedString::create("ab" + between + "cd");
        text->addAttribute(NSForegroundColorAttributeName, redColor, {1, 4});
        return text;
    };
    auto spaced = add<UITextField>({{20, 200}, {200, 40}});
    spaced->setAttributedText(runs("  "));
    field->resignFirstResponder();
    field->setAttributedText(runs("\r\u2028"));
    auto difference = pelmora::test::compareImages(render(*field), render(*spaced));
    EXPECT_TRUE(difference.sameSize);
    EXPECT_EQ(difference.differing, 0);
    EXPECT_TRUE(anyPixel(render(*field), {{0, 0}, {200, 40}}, isRed));
    // Plain text reads back with the field's font and colour.
    field->setText("plain");
    auto font = field->attributedText()->attributeAtIndex(NSFontAttributeName, 0).as<UIFontRef>();
    ASSERT_TRUE(font && *font);
    EXPECT_EQ((*font)->pointSize(), 17);
}

TEST_F(TextFieldTest, Snapshot) {
    auto page = add<UIView>({{0, 300}, {240, 100}});
    page->setBackgroundColor(UIColor::whiteColor());
    auto placeholder = UIView::makeWithFrame<UITextField>({{10, 5}, {220, 40}});
    placeholder->setPlaceholder("Nama lengkap");
    auto secure = UIView::makeWithFrame<UITextField>({{10, 55}, {220, 40}});
    secure->setSecureTextEntry(true);
    secure->setText("rahasia");
    page->addSubview(placeholder);
    page->addSubview(secure);
    secure->becomeFirstResponder();
    EXPECT_TRUE(
        pelmora::test::matchesSnapshot(*page, {240, 100}, "TextField", "placeholderAndSecure"));
}

} // namespace
