#include "platform/uikit/text/NSAttributedStringUIKit.h"
#include "platform/uikit/text/UILabel.h"
#include "platform/uikit/text/UITextLayout.h"

#include <gtest/gtest.h>

TEST(Label, DefaultsAndIntrinsicSize) {
    auto label = UIView::makeWithFrame<UILabel>();
    EXPECT_EQ(label->numberOfLines(), 1);
    EXPECT_EQ(label->lineBreakMode(), NSLineBreakMode::byTruncatingTail);
    EXPECT_FALSE(label->text().has_value());
    EXPECT_EQ(label->intrinsicContentSize(), CGSizeZero);
    EXPECT_FALSE(label->isUserInteractionEnabled());

    label->setFont(UIFont::systemFontOfSize(14));
    label->setText("Jumlah Pinjaman");
    CGSize size = label->intrinsicContentSize();
    EXPECT_GT(size.width, 50);
    EXPECT_EQ(size.width, std::ceil(size.width)); // whole points
    EXPECT_EQ(size.height, std::ceil(label->font()->lineHeight()));
    label->setFont(UIFont::systemFontOfSize(28));
    EXPECT_GT(label->intrinsicContentSize().width, size.width * 1.8);
}

// Letter spacing is trimmed at a line's end: a wrapping label given exactly its natural width
// keeps its text on one line.
TEST(Label, LetterSpacedTextFitsTheWidthItMeasures) {
    for (double kern : {0.0, 1.0, 3.0}) {
        SCOPED_TRACE(kern);
        auto label = UIView::makeWithFrame<UILabel>();
        label->setFont(UIFont::systemFontOfSize(14));
        label->setNumberOfLines(0);
        label->setAttributedText(
            NSAttributedString::create("2 / 5", {{NSKernAttributeName, kern}}));
        const CGSize natural = label->intrinsicContentSize();
        EXPECT_EQ(label->intrinsicContentSizeForWidth(natural.width).height, natural.height);
        // A width that is really too small still wraps.
        EXPECT_GT(label->intrinsicContentSizeForWidth(natural.width * 0.6).height, natural.height);
    }
}

TEST(Label, WrapsToTheWidthItIsGiven) {
    auto label = UIView::makeWithFrame<UILabel>();
    label->setFont(UIFont::systemFontOfSize(14));
    label->setText("Dana cair dalam hitungan menit setelah pengajuan pinjaman Anda disetujui.");
    CGFloat oneLine = label->intrinsicContentSize().height;
    EXPECT_FALSE(label->intrinsicHeightDependsOnWidth());
    label->setNumberOfLines(0);
    EXPECT_TRUE(label->intrinsicHeightDependsOnWidth());
    CGSize narrow = label->intrinsicContentSizeForWidth(120);
    EXPECT_GE(narrow.height, 3 * oneLine - 1);
    EXPECT_LE(label->sizeThatFits({120, 0}).width, 120);
    label->setNumberOfLines(2);
    EXPECT_LE(label->sizeThatFits({120, 0}).height, 2 * oneLine + 1);
}
