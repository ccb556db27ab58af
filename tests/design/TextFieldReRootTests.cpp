// A field laid out as a root of its own (as a layout preview or a catalogue page measures it)
// and then placed in a host's view keeps its slots where the inner field puts them.
#include "PelmoraDesignSystem/input/PelmoraTextField.h"
#include "PelmoraDesignSystem/input/TextField.h"

#include <gtest/gtest.h>
#include <string>

TEST(TextFieldReRoot, SlotsStayAtTheEndsOfTheFieldWhenItsRootJoinsAnotherTree) {
    for (CGPoint canvasOrigin : {CGPoint{0, 0}, CGPoint{12, 40}}) {
        SCOPED_TRACE(canvasOrigin.y);
        auto canvas = UIView::makeWithFrame({canvasOrigin, {390, 200}});
        auto field = UIView::makeWithFrame<PelmoraTextField>({{16, 24}, {358, 84}});
        field->setValueForKey("prefix", KeyValue(std::string("Rp")));
        field->prepareForInterfaceBuilder();
        field->layoutIfNeeded();
        canvas->addSubview(field);
        canvas->layoutIfNeeded();

        TextField& inner = *field->textField();
        CGRect bounds = inner.bounds();
        CGRect left = inner.leftViewContainer()->frame();
        CGRect right = inner.rightViewContainer()->frame();
        EXPECT_EQ(left.origin, CGPointZero);
        EXPECT_EQ(right.origin, CGPointMake(CGRectGetMaxX(bounds) - right.size.width, 0));
        EXPECT_EQ(left.size.height, bounds.size.height);
        // The text sits between the slots.
        EXPECT_EQ(inner.textRectForBounds(bounds).origin.x, left.size.width);
    }
}
