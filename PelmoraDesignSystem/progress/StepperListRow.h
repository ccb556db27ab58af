#pragma once

#include "PelmoraDesignSystem/progress/StepperItem.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/controls/UIImageView.h"
#include "platform/uikit/layout/UIStackView.h"
#include "platform/uikit/text/UILabel.h"
#include "platform/uikit/view/UIView.h"

#include <cstddef>
#include <memory>

/// One stage of a `PelmoraStepperList` (made only by the list): at the left a 24-point column
/// with the status indicator and, under it, a 2-point line down to the next row's indicator;
/// 16 to its right the title, description and duration, 4 apart, ending 16 before the right
/// edge and 24 above the bottom.
class PELMORA_EXPORT StepperListRow : public UIView {
    NS_OBJECT(StepperListRow, UIView)
public:
    /// The subviews and their constraints, with a line and no indicator yet.
    void initWithFrame(CGRect frame) override;
    void initWithCoder(NSCoder& coder) override;

    /// The indicator and line for the status and the row's place among `totalItem` rows: a
    /// numbered grey ring (`index + 1`) for `waiting` and `process`, the check image for
    /// `done`; a grey line, a `secondaryColor` one under a done stage, none in the last row.
    void adjustLayout(StepperItem::Status status, std::size_t index, std::size_t totalItem);

    // The parts, made on first use.
    /// Bold 16, neutrals100, one line.
    const std::shared_ptr<UILabel>& titleLabel();
    /// Regular 14, text80, as many lines as it needs.
    const std::shared_ptr<UILabel>& descriptionLabel();
    /// Regular 12, neutrals100, one line.
    const std::shared_ptr<UILabel>& durationLabel();
    /// Vertical, 4 apart: title, description, duration.
    const std::shared_ptr<UIStackView>& stepContainer();
    /// Vertical, centred: the indicator, then the line.
    const std::shared_ptr<UIStackView>& indicatorContainer();
    /// 2 wide; as tall as the column leaves under the indicator.
    const UIViewRef& line();
    /// "ic_success" from the library's bundle, 24 × 24.
    const std::shared_ptr<UIImageView>& indicatorImageView();
    /// The ring: 24 × 24, border 2, corner radius 12.
    const UIViewRef& indicatorView();
    /// Bold 12, centred in the ring.
    const std::shared_ptr<UILabel>& indicatorLabel();

protected:
    StepperListRow() = default;

private:
    void setupView();

    std::shared_ptr<UILabel> titleLabel_;
    std::shared_ptr<UILabel> descriptionLabel_;
    std::shared_ptr<UILabel> durationLabel_;
    std::shared_ptr<UIStackView> stepContainer_;
    std::shared_ptr<UIStackView> indicatorContainer_;
    UIViewRef line_;
    std::shared_ptr<UIImageView> indicatorImageView_;
    UIViewRef indicatorView_;
    std::shared_ptr<UILabel> indicatorLabel_;
};
