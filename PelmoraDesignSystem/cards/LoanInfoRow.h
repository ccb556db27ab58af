#pragma once

#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/layout/UIStackView.h"
#include "platform/uikit/text/UILabel.h"
#include "platform/uikit/view/UIView.h"

#include <memory>
#include <string>

/// One row of the loan summary: a grey title (regular 16, #64686E) at the leading edge and its
/// value (bold 16, text100) at the trailing edge, as high as the taller of the two.
class PELMORA_EXPORT LoanInfoRow : public UIView {
    NS_OBJECT(LoanInfoRow, UIView)
public:
    /// `init(title:content:)`: the row with both texts, built.
    static std::shared_ptr<LoanInfoRow> make(const std::string& title, const std::string& content);

    /// Builds the row with empty texts.
    void initWithCoder(NSCoder& coder) override;

    void layoutSubviews() override;
    /// The frame's width; the height of the row's stack, from a layout pass run now.
    CGSize intrinsicContentSize() const override;

    // The subviews, made on first use.
    /// Horizontal, equal spacing: the title and the value at the two ends.
    const std::shared_ptr<UIStackView>& containerView();
    const std::shared_ptr<UILabel>& titleLabel();
    const std::shared_ptr<UILabel>& contentLabel();

protected:
    LoanInfoRow() = default;

private:
    void setupView();

    std::shared_ptr<UIStackView> containerView_;
    std::shared_ptr<UILabel> titleLabel_;
    std::shared_ptr<UILabel> contentLabel_;
};
