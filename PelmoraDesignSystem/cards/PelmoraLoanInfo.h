#pragma once

#include "PelmoraDesignSystem/cards/LoanInfoRow.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/layout/UIStackView.h"
#include "platform/uikit/view/UIView.h"

#include <memory>
#include <string>

/// A white block that sums up one loan in three rows, 16 apart and split by 1-point neutrals10
/// lines, 16 inside the block: "No. Pinjaman" with the loan number (bold 20, primaryColor),
/// "Jumlah Pinjaman" with the amount and "Lama Pinjaman" with the period (bold 16, text100).
/// The titles are fixed; the host gives the three values as ready-formatted strings.
///
/// Built by `awakeFromNib` (or `prepareForInterfaceBuilder`); a host that makes the block in
/// code sets the values and wakes it. A value shows at once, before or after waking.
///
/// Interface-file attributes: "loanId", "amount", "period" (strings).
class PELMORA_EXPORT PelmoraLoanInfo : public UIView {
    NS_OBJECT(PelmoraLoanInfo, UIView)
public:
    /// The three values "", builds nothing.
    void initWithFrame(CGRect frame) override;
    void initWithCoder(NSCoder& coder) override;
    /// Background and the stack of rows and lines. Only the first wake builds.
    void awakeFromNib() override;
    void prepareForInterfaceBuilder() override;

    void layoutSubviews() override;
    /// The frame's width; the height of the stack of rows, from a layout pass run now (the
    /// 16-point margins are not counted).
    CGSize intrinsicContentSize() const override;

    const std::string& loanId() const { return loanId_; }
    void setLoanId(std::string loanId);
    const std::string& amount() const { return amount_; }
    void setAmount(std::string amount);
    const std::string& period() const { return period_; }
    void setPeriod(std::string period);

    // The subviews, made on first use.
    /// Vertical, 16 apart: the rows and the lines between them.
    const std::shared_ptr<UIStackView>& containerStackView();
    const std::shared_ptr<LoanInfoRow>& loanIdRow();
    const std::shared_ptr<LoanInfoRow>& amountRow();
    const std::shared_ptr<LoanInfoRow>& periodRow();

protected:
    PelmoraLoanInfo() = default;

private:
    void setDefaults();
    void setupView();
    void setupLoanContent();

    std::string loanId_;
    std::string amount_;
    std::string period_;
    bool isBuilt_ = false;

    std::shared_ptr<UIStackView> containerStackView_;
    std::shared_ptr<LoanInfoRow> loanIdRow_;
    std::shared_ptr<LoanInfoRow> amountRow_;
    std::shared_ptr<LoanInfoRow> periodRow_;
};
