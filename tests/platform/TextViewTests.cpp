// The text view as a user and a host see it: focus by tap, typing and deleting through the
// application, the delegate's say over every user edit, scrolling that follows the caret, and
// where the text, the selection and the caret are drawn.
#include "platform/render/CARenderer.h"
#include "platform/uikit/text/UIPasteboard.h"
#include "platform/uikit/text/UITextView.h"
#include "support/EventDriver.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

using pelmora::test::WindowTest;

// Writes down what the view asks and tells, and answers as it is told to.
class Recorder : public UITextViewDelegate {
public:
    std::vector<std::string> log;
    bool allowBegin = true;
    bool allowEnd = true;
    std::function<bool(UITextView&, NSRange, const std::string&)> allowChange;

    bool textViewShouldBeginEditing(UITextView&) override {
        log.push_back("shouldBegin");
        return allowBegin;
    }
    void textViewDidBeginEditing(UITextView&) override { log.push_back("didBegin"); }
    bool textViewShouldEndEditing(UITextView&) override {
        log.push_back("shouldEnd");
        return allowEnd;
    }
    void textViewDidEndEditing(UITextView&) override { log.push_back("didEnd"); }
    bool textViewShouldChangeTextInRange(UITextView& view, NSRange range,
                                         const std::string& text) override {
        std::ostringstream entry;
        entry << "shouldChange " << range.location << "+" << range.length << " '" << text << "'";
        log.push_back(entry.str());
        return allowChange ? allowChange(view, range, text) : true;
    }
    void textViewDidChange(UITextView&) override { log.push_back("didChange"); }
    void textViewDidChangeSelection(UITextView&) override { log.push_back("selection"); }

    long count(const std::string& entry) const { return std::count(log.begin(), log.end(), entry); }
};

class TextViewTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        view = UIView::makeWithFrame<UITextView>({{20, 100}, {200, 120}});
        window->addSubview(view);
        recorder = std::make_shared<Recorder>();
        view->setDelegate(recorder);
    }
    void TearDown() override {
        view.reset();
        WindowTest::TearDown();
    }

    // A point of the view's bounds (content coordinates) in the window.
    CGPoint inWindow(CGPoint point) const { return view->convertPointToView(point, window.get()); }
    CGPoint caretCentre(NSUInteger offset) const {
        CGRect caret = view->caretRectForPosition(offset);
        return {caret.origin.x, CGRectGetMidY(caret)};
    }
    void focusWithText(const std::string& text) {
        view->setText(text);
        ASSERT_TRUE(view->becomeFirstResponder());
        recorder->log.clear();
    }
    bool caretIsVisible() const {
        CGRect caret = view->caretRectForPosition(view->selectedRange().location);
        CGRect b = view->bounds();
        return CGRectGetMinY(caret) >= CGRectGetMinY(b) - 0.01 &&
               CGRectGetMaxY(caret) <= CGRectGetMaxY(b) + 0.01;
    }

    std::shared_ptr<UITextView> view;
    std::shared_ptr<Recorder> recorder;
};

std::vector<std::string> entries(std::initializer_list<const char*> list) {
    return {list.begin(), list.end()};
}

// The box, in pixels, around the pixels of an image that pass a test; empty when none does.
struct Ink {
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    bool empty() const { return maxX < 0; }
};

Ink inkOf(const CGImage& image, const std::function<bool(int r, int g, int b)>& test) {
    Ink ink;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p =
                &image.pixels[static_cast<std::size_t>(y * image.stride + x * 4)];
            if (!test(p[2], p[1], p[0])) continue; // premultiplied BGRA in memory
            ink.minX = std::min(ink.minX, x);
            ink.minY = std::min(ink.minY, y);
            ink.maxX = std::max(ink.maxX, x);
            ink.maxY = std::max(ink.maxY, y);
        }
    }
    return ink;
}

bool dark(int r, int g, int b) {
    return r < 100 && g < 100 && b < 100;
}
// The caret: the tint colour, solid.
bool caretBlue(int r, int g, int b) {
    return b > 200 && r < 60 && g < 160;
}
// The selection: the tint colour at a low alpha over white.
bool paleBlue(int r, int g, int b) {
    return b > 240 && r > 150 && r < 235 && g > r;
}

CGImage render(const UIView& view) {
    auto renderer = CARenderer::renderer();
    renderer->setScale(2);
    CGImage image;
    renderer->render(view, image);
    return image;
}

} // namespace

TEST_F(TextViewTest, DefaultsAndPropertiesByKey) {
    EXPECT_EQ(view->text(), "");
    EXPECT_EQ(view->font()->pointSize(), 12);
    EXPECT_TRUE(view->textColor()->isEqual(*UIColor::blackColor()));
    EXPECT_EQ(view->textContainerInset(), UIEdgeInsetsMake(8, 0, 8, 0));
    EXPECT_EQ(view->lineFragmentPadding(), 5);
    EXPECT_TRUE(view->isEditable());
    EXPECT_TRUE(view->isSelectable());
    EXPECT_FALSE(view->isEditing());
    view->setText(std::nullopt);
    EXPECT_EQ(view->text(), "");

    EXPECT_TRUE(view->setValueForKey("text", std::string("halo")));
    EXPECT_EQ(view->text(), "halo");
    EXPECT_TRUE(view->setValueForKey("editable", false));
    EXPECT_FALSE(view->isEditable());
    EXPECT_EQ(view->valueForKey("selectable").as<bool>(), true);
    EXPECT_EQ(view->valueForKey("text").as<std::string>(), "halo");
}

TEST_F(TextViewTest, ATapBeginsEditingAndTypingAsksBeforeEveryCharacter) {
    driver.tap(*view);
    EXPECT_TRUE(view->isFirstResponder());
    EXPECT_TRUE(view->isEditing());
    EXPECT_EQ(recorder->log, entries({"shouldBegin", "didBegin"}));

    recorder->log.clear();
    ASSERT_TRUE(driver.type("hi"));
    ASSERT_TRUE(driver.pressReturn());
    EXPECT_EQ(view->text(), "hi\n");
    EXPECT_EQ(view->selectedRange(), NSMakeRange(3, 0));
    EXPECT_EQ(recorder->log, entries({"shouldChange 0+0 'h'", "selection", "didChange",
                                      "shouldChange 1+0 'i'", "selection", "didChange",
                                      "shouldChange 2+0 '\n'", "selection", "didChange"}));
    // The new line has its own caret position, below the first.
    EXPECT_GT(view->caretRectForPosition(3).origin.y, view->caretRectForPosition(2).origin.y);
}

TEST_F(TextViewTest, DeleteRemovesTheWholeCharacterBeforeTheCaret) {
    struct Case {
        const char* text;
        const char* left;
        NSRange asked;
    };
    const Case cases[] = {
        {"ab", "a", {1, 1}},
        {"a\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7\xE2\x80\x8D"
         "\xF0\x9F\x91\xA6",
         "a",
         {1, 11}}, // a family: four people joined
        {"\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA",
         "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7",
         {4, 4}},                                           // two flags: only the last goes
        {"x\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", "x", {1, 4}}, // thumbs up with a skin tone
        {"e\xCC\x81", "", {0, 2}},                          // e with a combining acute
    };
    for (const Case& c : cases) {
        focusWithText(c.text);
        ASSERT_TRUE(driver.deleteBackward());
        EXPECT_EQ(view->text(), c.left) << c.text;
        ASSERT_FALSE(recorder->log.empty());
        std::ostringstream asked;
        asked << "shouldChange " << c.asked.location << "+" << c.asked.length << " ''";
        EXPECT_EQ(recorder->log.front(), asked.str()) << c.text;
        EXPECT_EQ(view->selectedRange(), NSMakeRange(c.asked.location, 0)) << c.text;
    }
    // At the start there is nothing to delete and nothing to ask.
    focusWithText("");
    ASSERT_TRUE(driver.deleteBackward());
    EXPECT_TRUE(recorder->log.empty());
}

TEST_F(TextViewTest, PasteAndTypingReplaceTheSelection) {
    focusWithText("hello world");
    view->setSelectedRange({6, 5});
    recorder->log.clear();
    ASSERT_TRUE(driver.paste("there"));
    EXPECT_EQ(view->text(), "hello there");
    EXPECT_EQ(view->selectedRange(), NSMakeRange(11, 0));
    EXPECT_EQ(recorder->log.front(), "shouldChange 6+5 'there'");
    EXPECT_EQ(recorder->count("didChange"), 1);

    view->setSelectedRange({0, 5});
    ASSERT_TRUE(driver.type("J"));
    EXPECT_EQ(view->text(), "J there");
    // With a selection, delete removes the selection only.
    view->setSelectedRange({1, 6});
    ASSERT_TRUE(driver.deleteBackward());
    EXPECT_EQ(view->text(), "J");

    // Copy and cut go through the pasteboard; the cut removes the text as a user edit.
    auto pasteboard = UIPasteboard::generalPasteboard();
    view->setText("copy me");
    view->setSelectedRange({0, 4});
    ASSERT_TRUE(driver.copy());
    EXPECT_EQ(pasteboard->string(), "copy");
    view->setSelectedRange({5, 2});
    recorder->log.clear();
    ASSERT_TRUE(driver.cut());
    EXPECT_EQ(pasteboard->string(), "me");
    EXPECT_EQ(view->text(), "copy ");
    EXPECT_EQ(recorder->log.front(), "shouldChange 5+2 ''");
    EXPECT_EQ(view->copySelection(), std::nullopt); // nothing selected now
    view->setSelectedRange({0, 0});
    ASSERT_TRUE(driver.pasteFromPasteboard());
    EXPECT_EQ(view->text(), "mecopy ");
}

TEST_F(TextViewTest, ADelegateThatRefusesKeepsTheTextAsItWas) {
    focusWithText("abc");
    recorder->allowChange = [](UITextView&, NSRange, const std::string&) { return false; };
    ASSERT_TRUE(driver.type("x"));
    ASSERT_TRUE(driver.deleteBackward());
    ASSERT_TRUE(driver.paste("pasted"));
    view->setSelectedRange({0, 3});
    recorder->log.clear();
    UIPasteboard::generalPasteboard()->setString("before");
    driver.cut(); // refused whole: nothing reaches the pasteboard
    EXPECT_EQ(UIPasteboard::generalPasteboard()->string(), "before");
    EXPECT_EQ(view->text(), "abc");
    EXPECT_EQ(recorder->count("didChange"), 0);
    EXPECT_EQ(recorder->log, entries({"shouldChange 0+3 ''"}));

    // A delegate may put its own text in place while it refuses (a field that swaps a shown
    // placeholder for the first character typed): that text stays, caret at its end, and the
    // view reports no change of its own.
    recorder->allowChange = [](UITextView& v, NSRange, const std::string& typed) {
        v.setText("<" + typed + ">");
        return false;
    };
    view->setSelectedRange({1, 0});
    recorder->log.clear();
    ASSERT_TRUE(driver.type("q"));
    EXPECT_EQ(view->text(), "<q>");
    EXPECT_EQ(view->selectedRange(), NSMakeRange(3, 0));
    EXPECT_EQ(recorder->count("didChange"), 0);
}

TEST_F(TextViewTest, TextFromCodeIsNoEditButItsSelectionIsReported) {
    view->setText("abc");
    EXPECT_EQ(view->selectedRange(), NSMakeRange(3, 0)); // the caret goes to the end
    EXPECT_EQ(recorder->log, entries({"selection"}));
    recorder->log.clear();

    view->setSelectedRange({1, 1});
    view->setSelectedRange({1, 1}); // no change, no report
    EXPECT_EQ(recorder->log, entries({"selection"}));
    view->setSelectedRange({2, 50}); // clamped to the text
    EXPECT_EQ(view->selectedRange(), NSMakeRange(2, 1));

    ASSERT_TRUE(view->becomeFirstResponder());
    recorder->log.clear();
    view->setAttributedText(NSAttributedString::create("xy"));
    view->setText("xyz");
    EXPECT_EQ(view->text(), "xyz");
    EXPECT_EQ(recorder->count("didChange"), 0);
    EXPECT_EQ(recorder->count("shouldChange 0+0 'xyz'"), 0);
    EXPECT_EQ(recorder->count("selection"), 2);

    // The caret keys move the caret as the user's moves, and say so.
    recorder->log.clear();
    ASSERT_TRUE(driver.moveCaret(UITextLayoutDirection::left, true));
    EXPECT_EQ(view->selectedRange(), NSMakeRange(2, 1));
    EXPECT_EQ(recorder->log, entries({"selection"}));
}

TEST_F(TextViewTest, TapsAndDragsPlaceTheCaretAndSelect) {
    view->setText("hello world");
    driver.tapAt(inWindow(caretCentre(6)));
    EXPECT_TRUE(view->isEditing());
    EXPECT_EQ(view->selectedRange(), NSMakeRange(6, 0));

    // A drag along the line selects from where it began.
    CGPoint from = inWindow(caretCentre(0));
    CGPoint to = inWindow(caretCentre(5));
    driver.dragFrom(from, {to.x - from.x, 0});
    EXPECT_EQ(view->selectedRange(), NSMakeRange(0, 5));

    // A double tap selects the word.
    driver.advance(1);
    driver.tapAt(inWindow(caretCentre(8)), 2);
    EXPECT_EQ(view->selectedRange(), NSMakeRange(6, 5));
}

TEST_F(TextViewTest, UpAndDownFollowTheLines) {
    focusWithText("abc\ndef\nghi");
    view->setSelectedRange({5, 0}); // after the d
    using Direction = UITextLayoutDirection;
    driver.moveCaret(Direction::up);
    EXPECT_EQ(view->selectedRange(), NSMakeRange(1, 0));
    driver.moveCaret(Direction::up); // no line above
    EXPECT_EQ(view->selectedRange(), NSMakeRange(0, 0));
    view->setSelectedRange({5, 0});
    driver.moveCaret(Direction::down, true);
    EXPECT_EQ(view->selectedRange(), NSMakeRange(5, 4)); // the shift key extends
    driver.moveCaret(Direction::down, true);             // no line below
    EXPECT_EQ(view->selectedRange(), NSMakeRange(5, 6));

    // Lines made by wrapping count as lines.
    view->setFrame({{20, 100}, {60, 120}});
    focusWithText("aaaa bbbb cccc");
    ASSERT_GT(view->caretRectForPosition(14).origin.y, view->caretRectForPosition(0).origin.y);
    driver.moveCaret(Direction::up, false, UITextGranularity::document);
    EXPECT_EQ(view->selectedRange(), NSMakeRange(0, 0));
    driver.moveCaret(Direction::down);
    EXPECT_GT(view->caretRectForPosition(view->selectedRange().location).origin.y,
              view->caretRectForPosition(0).origin.y);
}

TEST_F(TextViewTest, ALongTextScrollsToKeepTheCaretInView) {
    driver.tap(*view);
    std::string lines;
    for (int i = 0; i < 30; ++i)
        lines += "line " + std::to_string(i) + "\n";
    ASSERT_TRUE(driver.paste(lines));
    CGFloat limit = view->contentSize().height - view->bounds().size.height;
    ASSERT_GT(limit, 100);
    EXPECT_NEAR(view->contentOffset().y, limit, 0.01); // the caret is on the last line
    EXPECT_TRUE(caretIsVisible());

    driver.moveCaret(UITextLayoutDirection::up, false, UITextGranularity::document);
    EXPECT_EQ(view->contentOffset().y, 0);
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(driver.pressReturn());
    EXPECT_GT(view->contentOffset().y, 0);
    EXPECT_TRUE(caretIsVisible());

    // A vertical drag scrolls and leaves the selection; the offset stays inside the content.
    NSRange selection = view->selectedRange();
    CGFloat before = view->contentOffset().y;
    driver.drag(*view, {0, -40});
    EXPECT_NEAR(view->contentOffset().y, before + 40, 0.01);
    EXPECT_EQ(view->selectedRange(), selection);
    driver.drag(*view, {0, 100});
    driver.drag(*view, {0, 100});
    EXPECT_EQ(view->contentOffset().y, 0);
    view->setContentOffset({0, 1e6});
    EXPECT_NEAR(view->contentOffset().y, view->contentSize().height - view->bounds().size.height,
                0.01);

    // Text that becomes shorter brings the offset back.
    view->setText("short");
    EXPECT_EQ(view->contentOffset().y, 0);
}

TEST_F(TextViewTest, SizeThatFitsIsTheTextPlusTheInsets) {
    CGFloat line = view->font()->lineHeight();
    CGSize empty = view->sizeThatFits({200, 0});
    EXPECT_EQ(empty.width, 200);
    EXPECT_NEAR(empty.height, std::ceil(line + 16), 1);
    view->setText("one\ntwo\nthree");
    CGFloat three = view->sizeThatFits({200, 0}).height;
    EXPECT_NEAR(three - empty.height, 2 * line, 1.5);
    view->setTextContainerInset({20, 0, 20, 0});
    EXPECT_EQ(view->sizeThatFits({200, 0}).height, three + 24);
    // Narrower, the words wrap onto more lines.
    view->setText("Dana cair dalam hitungan menit setelah pengajuan disetujui.");
    EXPECT_GT(view->sizeThatFits({80, 0}).height, view->sizeThatFits({400, 0}).height + 2 * line);
}

TEST_F(TextViewTest, InsetsPaddingAndTheOffsetMoveTheDrawnText) {
    view->setText("Halo");
    Ink plain = inkOf(render(*view), dark);
    ASSERT_FALSE(plain.empty());
    EXPECT_GE(plain.minX, 2 * 5); // never left of the padding
    EXPECT_GE(plain.minY, 2 * 8);

    view->setTextContainerInset({20, 30, 8, 0});
    view->setLineFragmentPadding(10);
    Ink moved = inkOf(render(*view), dark);
    EXPECT_EQ(moved.minX - plain.minX, 2 * (30 + 10 - 5));
    EXPECT_EQ(moved.minY - plain.minY, 2 * (20 - 8));
    EXPECT_EQ(moved.maxX - moved.minX, plain.maxX - plain.minX);

    // Scrolled, the content is drawn higher by the offset.
    std::string lines;
    for (int i = 0; i < 20; ++i)
        lines += "Halo\n";
    view->setText(lines);
    Ink top = inkOf(render(*view), dark);
    view->setContentOffset({0, 10});
    ASSERT_EQ(view->contentOffset().y, 10);
    Ink scrolled = inkOf(render(*view), dark);
    EXPECT_EQ(top.minY - scrolled.minY, 2 * 10);
}

TEST_F(TextViewTest, TheCaretBlinksWhileEditingAndNothingIsDrawnOnceItEnds) {
    view->setText("abc");
    EXPECT_TRUE(inkOf(render(*view), caretBlue).empty()); // not editing: no caret
    ASSERT_TRUE(view->becomeFirstResponder());
    Ink caret = inkOf(render(*view), caretBlue);
    ASSERT_FALSE(caret.empty());
    EXPECT_NEAR(caret.maxX - caret.minX + 1, 4, 1); // 2 points at scale 2
    CGRect expected = view->caretRectForPosition(3);
    EXPECT_NEAR(caret.minX, 2 * (expected.origin.x - 1), 1);

    driver.advance(0.55);
    EXPECT_TRUE(inkOf(render(*view), caretBlue).empty());
    driver.advance(0.5);
    EXPECT_FALSE(inkOf(render(*view), caretBlue).empty());
    // Typing shows the caret at once, at its new place.
    driver.advance(0.5);
    ASSERT_TRUE(driver.type("d"));
    Ink typed = inkOf(render(*view), caretBlue);
    ASSERT_FALSE(typed.empty());
    EXPECT_GT(typed.minX, caret.minX);

    // A selection is shaded and hides the caret.
    ASSERT_TRUE(driver.selectAll());
    CGImage selected = render(*view);
    EXPECT_FALSE(inkOf(selected, paleBlue).empty());
    EXPECT_TRUE(inkOf(selected, caretBlue).empty());

    // Ended while the caret blinks: no caret, no selection, and time passing changes nothing
    // on screen.
    ASSERT_TRUE(driver.moveCaret(UITextLayoutDirection::right));
    window->endEditing(true);
    EXPECT_FALSE(view->isEditing());
    render(*window);
    EXPECT_FALSE(window->layer().hasDamage());
    driver.advance(3);
    EXPECT_FALSE(window->layer().hasDamage());
    view->setSelectedRange({0, 2});
    CGImage idle = render(*view);
    EXPECT_TRUE(inkOf(idle, caretBlue).empty());
    EXPECT_TRUE(inkOf(idle, paleBlue).empty());
}

TEST_F(TextViewTest, TheDelegateDecidesWhenEditingBeginsAndEnds) {
    recorder->allowBegin = false;
    driver.tap(*view);
    EXPECT_FALSE(view->isFirstResponder());
    EXPECT_FALSE(driver.type("x")); // nobody takes the keys
    recorder->allowBegin = true;
    driver.tap(*view);
    ASSERT_TRUE(view->isEditing());

    recorder->allowEnd = false;
    recorder->log.clear();
    EXPECT_FALSE(view->resignFirstResponder());
    EXPECT_FALSE(window->endEditing(false));
    EXPECT_TRUE(view->isEditing());
    EXPECT_EQ(recorder->log, entries({"shouldEnd", "shouldEnd"}));
    // Forced, it ends without asking.
    recorder->log.clear();
    EXPECT_TRUE(window->endEditing(true));
    EXPECT_FALSE(view->isEditing());
    EXPECT_EQ(recorder->log, entries({"didEnd"}));

    // Leaving the window ends editing too.
    driver.tap(*view);
    ASSERT_TRUE(view->isEditing());
    recorder->log.clear();
    view->removeFromSuperview();
    EXPECT_FALSE(view->isEditing());
    EXPECT_FALSE(view->isFirstResponder());
    EXPECT_EQ(recorder->log, entries({"didEnd"}));
}

TEST_F(TextViewTest, ANonEditableViewTakesNoTextButStillSelects) {
    view->setText("read only text");
    driver.tap(*view);
    ASSERT_TRUE(view->isEditing());
    recorder->log.clear();
    view->setEditable(false); // ends editing at once
    EXPECT_FALSE(view->isEditing());
    EXPECT_FALSE(view->isFirstResponder());
    EXPECT_EQ(recorder->log, entries({"didEnd"}));

    recorder->log.clear();
    driver.advance(1); // not a double tap
    driver.tap(*view);
    EXPECT_FALSE(view->isFirstResponder());
    EXPECT_EQ(recorder->count("shouldBegin"), 0);
    // A double tap selects a word for copying; the keyboard still changes nothing.
    driver.advance(1);
    driver.tapAt(inWindow(caretCentre(2)), 2);
    EXPECT_TRUE(view->isFirstResponder());
    EXPECT_FALSE(view->isEditing());
    EXPECT_EQ(view->selectedRange(), NSMakeRange(0, 4));
    ASSERT_TRUE(driver.copy());
    EXPECT_EQ(UIPasteboard::generalPasteboard()->string(), "read");
    driver.type("x");
    driver.deleteBackward();
    driver.cut();
    EXPECT_EQ(view->text(), "read only text");
    EXPECT_EQ(recorder->count("shouldChange 0+4 'x'"), 0);

    // Neither editable nor selectable: touches pass through, focus is refused.
    view->setSelectable(false);
    EXPECT_FALSE(view->isFirstResponder());
    EXPECT_FALSE(view->becomeFirstResponder());
}

TEST_F(TextViewTest, ADelegateMayDropTheViewWhileItIsTold) {
    // The view keeps itself alive while user code runs.
    recorder->allowChange = [this](UITextView& v, NSRange, const std::string&) {
        v.removeFromSuperview();
        view.reset();
        return true;
    };
    driver.tap(*view);
    driver.type("a");
    EXPECT_EQ(view, nullptr);
    driver.advance(2);
}

TEST_F(TextViewTest, BadInputLeavesTheViewUsable) {
    focusWithText("ok \xFF\xFE text"); // ill-formed bytes read as replacement characters
    EXPECT_EQ(view->text(), "ok \xEF\xBF\xBD\xEF\xBF\xBD text");
    view->setSelectedRange({NSNotFound, NSNotFound});
    EXPECT_EQ(NSMaxRange(view->selectedRange()), NSStringLength(view->text()));
    view->setTextContainerInset({NAN, INFINITY, -INFINITY, NAN});
    view->setLineFragmentPadding(NAN);
    view->setContentOffset({NAN, NAN});
    view->setFont(nullptr);
    view->setTextColor(nullptr);
    view->scrollRangeToVisible({NSNotFound, 7});
    EXPECT_EQ(view->contentOffset().y, 0);
    EXPECT_EQ(view->closestPositionToPoint({NAN, NAN}), view->selectedRange().location);
    EXPECT_EQ(view->font()->pointSize(), 12);
    ASSERT_TRUE(driver.paste("\xC0"));
    ASSERT_TRUE(driver.type("!"));
    EXPECT_EQ(view->text(), "ok \xEF\xBF\xBD\xEF\xBF\xBD text\xEF\xBF\xBD!");
    render(*view);
}
