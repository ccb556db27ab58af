#pragma once

#include "PelmoraDesignSystem/progress/StepperItem.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/layout/UIStackView.h"
#include "platform/uikit/view/UIView.h"

#include <memory>
#include <vector>

/// The stages of a process (a loan application, say) as a vertical list. Each stage is one
/// row: at the left a numbered ring, or a check mark once the stage is done, with a line down
/// to the next row's indicator; at the right the stage's title, description and duration.
/// The list reports nothing back.
///
/// Built for interface files: `awakeFromNib` (or `prepareForInterfaceBuilder`, which also
/// shows four preview stages) puts the column of rows into the view. A host that makes the
/// list in code wakes it and gives it its stages:
///
///     auto list = UIView::makeWithFrame<PelmoraStepperList>();
///     list->awakeFromNib();
///     list->setItems({{"Pengajuan", "Data diterima", "1 Juli 2024", StepperItem::Status::done}});
///
/// Rows keep no state: every `setItems` discards them all and builds new ones, so a changed
/// status shows by giving the whole array again.
class PELMORA_EXPORT PelmoraStepperList : public UIView {
    NS_OBJECT(PelmoraStepperList, UIView)
public:
    /// No stages, and the column of rows made but not yet in the view.
    void initWithFrame(CGRect frame) override;
    void initWithCoder(NSCoder& coder) override;
    /// The column of rows, pinned to the edges (once).
    void awakeFromNib() override;
    /// As `awakeFromNib`, then four preview stages: done, in process and two waiting.
    void prepareForInterfaceBuilder() override;

    void layoutSubviews() override;
    /// The frame's width; the height of the column of rows laid out now (0 without rows).
    CGSize intrinsicContentSize() const override;

    /// Replaces every row with one per item, numbered from 1 by position.
    void setItems(std::vector<StepperItem> items);

    /// Vertical, no gaps: one `StepperListRow` per stage.
    const std::shared_ptr<UIStackView>& container() const { return container_; }

protected:
    PelmoraStepperList() = default;

private:
    void setDefaults();
    void setupView();

    std::vector<StepperItem> items_;
    std::shared_ptr<UIStackView> container_;
    bool isBuilt_ = false;
};
