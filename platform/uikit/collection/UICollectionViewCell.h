#pragma once

#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/collection/UICollectionReusableView.h"
#include "platform/uikit/view/UIView.h"

#include <memory>

/// A collection view's cell: a `contentView` that fills it (where subclasses put their
/// subviews), optional `backgroundView` and `selectedBackgroundView` behind it, and the
/// selected and highlighted states the collection view keeps in step with its own selection.
///
/// `setSelected` and `setHighlighted` are virtual so that subclasses restyle themselves in an
/// override (calling the base first); they are also the "selected" and "highlighted" key paths
/// and selectors of the runtime.
class PELMORA_EXPORT UICollectionViewCell : public UICollectionReusableView {
    NS_OBJECT(UICollectionViewCell, UICollectionReusableView)
public:
    void initWithFrame(CGRect frame) override;
    void initWithCoder(NSCoder& coder) override;

    /// The view subclasses add their content to; always the cell's size.
    UIView& contentView() const { return *contentView_; }
    const UIViewRef& contentViewRef() const { return contentView_; }

    /// Shown behind the content, the cell's size; none by default.
    const UIViewRef& backgroundView() const { return backgroundView_; }
    void setBackgroundView(UIViewRef view);
    /// Shown above the background view (and below the content) while the cell is selected or
    /// highlighted; none by default.
    const UIViewRef& selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(UIViewRef view);

    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);

    /// Clears the highlight (a reused cell starts unhighlighted); the selection is the
    /// collection view's to set.
    void prepareForReuse() override;
    void layoutSubviews() override;

protected:
    UICollectionViewCell() = default;

private:
    void buildContentView();
    void updateSelectedBackground();

    UIViewRef contentView_;
    UIViewRef backgroundView_;
    UIViewRef selectedBackgroundView_;
    bool selected_ = false;
    bool highlighted_ = false;
};
