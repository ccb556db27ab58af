#include "PelmoraDesignSystem/foundations/PelmoraLabel.h"

#include <gtest/gtest.h>

TEST(PelmoraLabel, TypographyStringsApplyTheirTokenOrRegular14) {
    auto label = PelmoraLabel::make(PelmoraTypography::heading24);
    EXPECT_EQ(label->typography(), "heading24");
    EXPECT_TRUE(UIFontEqual(label->font(), font(PelmoraTypography::heading24)));
    EXPECT_EQ(label->numberOfLines(), 0);

    label->setNumberOfLines(2);
    EXPECT_TRUE(label->setValueForKey("typography", std::string("bold16")));
    EXPECT_TRUE(UIFontEqual(label->font(), font(PelmoraTypography::bold16)));
    EXPECT_EQ(label->font()->pointSize(), 16);
    EXPECT_EQ(label->numberOfLines(), 0);

    for (const char* word : {"Bold16", "", "huge", "bold16 "}) {
        label->setTypography(word);
        EXPECT_TRUE(UIFontEqual(label->font(), font(PelmoraTypography::regular14))) << word;
        EXPECT_EQ(label->typography(), word); // the given string is kept
    }
}

TEST(PelmoraLabel, DecodedLabelsApplyTheirAttributeWhenAwoken) {
    auto coder = NSCoder::coderWithValues({{"text", std::string("Jumlah Pinjaman")}});
    auto label = UIView::makeWithCoder<PelmoraLabel>(*coder);
    EXPECT_EQ(label->typography(), "");
    EXPECT_EQ(label->font()->pointSize(), 17); // no font applied by the coder path
    EXPECT_EQ(label->text(), "Jumlah Pinjaman");
    label->setTextColor(UIColor::colorWithRed(1, 0, 0, 1));
    label->setValueForKey("typography", std::string("caption12"));
    label->awakeFromNib();
    EXPECT_TRUE(UIFontEqual(label->font(), font(PelmoraTypography::caption12)));
    EXPECT_TRUE(label->textColor()->isEqual(*UIColor::colorWithRed(1, 0, 0, 1))); // untouched
}
