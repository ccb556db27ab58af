#include "PelmoraDesignSystem/cards/PelmoraLoanInfo.h"
#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "support/EventDriver.h"

#include <gtest/gtest.h>

using pelmora::test::WindowTest;

namespace {

CGRect frameIn(const UIView& view, const UIView& ancestor) {
    return view.convertRectToView(view.bounds(), &ancestor);
}

UIColorRef rowTitleGrey() {
    return UIColor::colorWithRed(100 / 255.0, 104 / 255.0, 110 / 255.0, 1);
}

class LoanInfoTest : public WindowTest {
protected:
    std::shared_ptr<PelmoraLoanInfo>
    made(const std::function<void(PelmoraLoanInfo&)>& values = nullptr) {
        auto info = UIView::makeWithFrame<PelmoraLoanInfo>();
        info->setTranslatesAutoresizingMaskIntoConstraints(false);
        if (values) values(*info);
        info->awakeFromNib();
        window->addSubview(info);
        NSLayoutConstraint::activateConstraints({
            info->leadingAnchor().constraintEqualToAnchor(window->leadingAnchor(), 16),
            info->trailingAnchor().constraintEqualToAnchor(window->trailingAnchor(), -16),
            info->topAnchor().constraintEqualToAnchor(window->topAnchor(), 80),
        });
        window->layoutIfNeeded();
        return info;
    }
};

} // namespace

TEST_F(LoanInfoTest, EmptyBlockShowsTheThreeTitlesAndTwoLines) {
    auto info = made();
    EXPECT_TRUE(UIColorEqual(info->backgroundColor(), UIColor::whiteColor()));
    UIStackView& stack = *info->containerStackView();
    EXPECT_EQ(stack.axis(), UILayoutConstraintAxis::vertical);
    EXPECT_EQ(stack.spacing(), 16);
    EXPECT_EQ(stack.distribution(), UIStackViewDistribution::fill);

    const auto& arranged = stack.arrangedSubviews();
    ASSERT_EQ(arranged.size(), 5u);
    EXPECT_EQ(arranged[0], info->loanIdRow());
    EXPECT_EQ(arranged[2], info->amountRow());
    EXPECT_EQ(arranged[4], info->periodRow());
    for (std::size_t line : {1u, 3u}) {
        EXPECT_EQ(arranged[line]->frame().size.height, 1);
        EXPECT_TRUE(UIColorEqual(arranged[line]->backgroundColor(), PelmoraColors::neutrals10()));
    }
    const std::pair<LoanInfoRow*, const char*> titles[] = {
        {info->loanIdRow().get(), "No. Pinjaman"},
        {info->amountRow().get(), "Jumlah Pinjaman"},
        {info->periodRow().get(), "Lama Pinjaman"},
    };
    for (const auto& [row, title] : titles) {
        EXPECT_EQ(row->titleLabel()->text(), title);
        EXPECT_EQ(row->contentLabel()->text(), "");
        EXPECT_TRUE(UIColorEqual(row->titleLabel()->textColor(), rowTitleGrey()));
        EXPECT_GT(row->frame().size.height, 0);
    }
    EXPECT_TRUE(UIFontEqual(info->loanIdRow()->titleLabel()->font(), PelmoraFonts::bold(16)));
    EXPECT_TRUE(UIFontEqual(info->amountRow()->titleLabel()->font(), PelmoraFonts::regular(16)));

    // 16 of margin, row, 16, line, 16, row, 16, line, 16, row, 16 of margin.
    CGFloat y = 16;
    for (const auto& view : arranged) {
        const CGRect f = frameIn(*view, *info);
        EXPECT_EQ(f.origin.x, 16);
        EXPECT_EQ(f.size.width, 390 - 32 - 32);
        EXPECT_EQ(f.origin.y, y);
        y += f.size.height + 16;
    }
    EXPECT_EQ(info->frame().size.height, y);
    EXPECT_EQ(info->intrinsicContentSize(), CGSizeMake(390 - 32, y - 32));
}

TEST_F(LoanInfoTest, AValueSetAfterBuildingShowsAtTheRowsRightEdge) {
    auto info = made();
    info->setAmount("Rp 3.000.000");
    window->layoutIfNeeded();
    LoanInfoRow& row = *info->amountRow();
    UILabel& amount = *row.contentLabel();
    EXPECT_EQ(amount.text(), "Rp 3.000.000");
    EXPECT_TRUE(UIFontEqual(amount.font(), PelmoraFonts::bold(16)));
    EXPECT_TRUE(UIColorEqual(amount.textColor(), PelmoraColors::text100()));
    const CGRect value = frameIn(amount, row), title = frameIn(*row.titleLabel(), row);
    EXPECT_EQ(title.origin.x, 0);
    EXPECT_DOUBLE_EQ(value.origin.x + value.size.width, row.frame().size.width);
    EXPECT_GT(value.size.width, 0);
    EXPECT_EQ(row.containerView()->distribution(), UIStackViewDistribution::equalSpacing);
    EXPECT_EQ(row.intrinsicContentSize(), row.frame().size);
}

TEST_F(LoanInfoTest, ValuesSetBeforeBuildingShowOnceBuiltTheLoanNumberInGreen) {
    auto info = made([](PelmoraLoanInfo& i) {
        i.setLoanId("PJ-2024-000123");
        EXPECT_TRUE(i.setValueForKey("period", std::string("12 Bulan")));
        EXPECT_TRUE(i.subviews().empty());
    });
    UILabel& id = *info->loanIdRow()->contentLabel();
    EXPECT_EQ(id.text(), "PJ-2024-000123");
    EXPECT_TRUE(UIFontEqual(id.font(), PelmoraFonts::bold(20)));
    EXPECT_TRUE(UIColorEqual(id.textColor(), PelmoraColors::primaryColor()));
    EXPECT_EQ(info->periodRow()->contentLabel()->text(), "12 Bulan");
    EXPECT_EQ(info->valueForKey("period").as<std::string>(), "12 Bulan");
    // The loan number's row is as high as its larger value.
    EXPECT_GT(info->loanIdRow()->frame().size.height, info->periodRow()->frame().size.height);
}

TEST_F(LoanInfoTest, LongValuesStayInsideTheirRow) {
    auto info = made([](PelmoraLoanInfo& i) {
        i.setLoanId("PJ-2024-000000123456789-BATCH-77");
        i.setAmount("Rp 1.250.000.000.000.000.000");
        i.setPeriod("36 Bulan (dengan masa tenggang 3 bulan)");
    });
    for (const auto& row : {info->loanIdRow(), info->amountRow(), info->periodRow()}) {
        const CGRect title = frameIn(*row->titleLabel(), *row);
        const CGRect value = frameIn(*row->contentLabel(), *row);
        EXPECT_GE(title.origin.x, 0);
        EXPECT_LE(title.origin.x + title.size.width, value.origin.x + 0.5);
        EXPECT_LE(value.origin.x + value.size.width, row->frame().size.width + 0.5);
    }
    EXPECT_EQ(info->frame().size.width, 390 - 32);
}

TEST_F(LoanInfoTest, WakingAgainAddsNothingAndADecodedRowHasEmptyLabels) {
    auto info = made();
    info->awakeFromNib();
    info->prepareForInterfaceBuilder();
    EXPECT_EQ(info->containerStackView()->arrangedSubviews().size(), 5u);
    EXPECT_EQ(info->subviews().size(), 1u);

    auto row = UIView::makeWithCoder<LoanInfoRow>(*NSCoder::coderWithValues({}));
    EXPECT_EQ(row->subviews(), std::vector<UIViewRef>{row->containerView()});
    EXPECT_EQ(row->titleLabel()->text(), std::nullopt);
    EXPECT_EQ(row->containerView()->arrangedSubviews().size(), 2u);

    auto plain = UIView::makeWithFrame<PelmoraLoanInfo>();
    EXPECT_TRUE(plain->subviews().empty());
    for (const char* selector : {"setLoanId:", "setAmount:", "setPeriod:"})
        EXPECT_TRUE(plain->respondsToSelector(selector)) << selector;
}
