#pragma once

#include "PelmoraDesignSystem/controls/AlignFlowLayout.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/collection/UICollectionView.h"
#include "platform/uikit/collection/UICollectionViewCell.h"
#include "platform/uikit/text/UILabel.h"
#include "platform/uikit/view/UIView.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

/// One chip: its label and whether it is selected.
struct PELMORA_EXPORT ChipsItem {
    ChipsItem(std::string name, bool isSelected)
        : name(std::move(name))
        , isSelected(isSelected) {}

    std::string name;
    bool isSelected;

    friend bool operator==(const ChipsItem&, const ChipsItem&) = default;
};

/// What a `PelmoraChips` tells about the user's taps; both default to nothing. The chips hold
/// their delegate weakly.
class PELMORA_EXPORT PelmoraChipsDelegate {
public:
    /// A chip was selected; `item` already says so.
    virtual void chipDidSelect(const ChipsItem& /*item*/) {}
    /// A chip was deselected; `item` already says so.
    virtual void chipDidDeselect(const ChipsItem& /*item*/) {}

protected:
    ~PelmoraChipsDelegate() = default;
};

/// A chip: a pill outlined in `primaryColor` (width 1, corner radius 18) with its name in
/// bold 12, centred 16 in from each side. Selected it fills with `primaryColor` and the name
/// turns white.
///
/// The pill asks for a height of 36 while the chips make every cell 34 high; the two
/// constraints stay as they are, and the layout engine reports the conflict.
class PELMORA_EXPORT ChipsItemCell : public UICollectionViewCell {
    NS_OBJECT(ChipsItemCell, UICollectionViewCell)
public:
    static inline const std::string identifier = "ChipsItemCell";

    void initWithFrame(CGRect frame) override;
    void initWithCoder(NSCoder& coder) override;

    /// Stores the state, then restyles the chip.
    void setSelected(bool selected) override;

    // The parts, made on first use.
    const UIViewRef& container();
    const std::shared_ptr<UILabel>& itemLabel();

private:
    void setUpViews();
    void selectItem();
    void deselectItem();

    UIViewRef container_;
    std::shared_ptr<UILabel> itemLabel_;
};

/// Short text options as chips that wrap over lines, left-aligned, 8 apart both ways, and that
/// the user selects by tapping (several at once by default; tapping a selected chip
/// deselects it). Every chip has the width of the name with the most characters, measured in
/// bold 12, plus 34, and a height of 34; the component grows to the height of all its lines.
///
///     auto chips = UIView::makeWithFrame<PelmoraChips>();
///     chips->setItems({{"Harian", false}, {"Mingguan", false}, {"Bulanan", false}});
///     chips->setDelegate(host);
///
/// Each chip's `isSelected` in `items()` follows the user's taps; flags in the list given to
/// `setItems` select nothing on screen. Only `setItems` refreshes the chips: assigning
/// `items` stores the list and changes nothing shown until the next reload.
///
/// Interface-file attributes: "allowsMultipleSelection" (Boolean).
class PELMORA_EXPORT PelmoraChips : public UIView,
                                    public UICollectionViewDataSource,
                                    public UICollectionViewDelegate {
    NS_OBJECT(PelmoraChips, UIView)
public:
    /// Empty items, no delegate; makes the layout and the collection view and sets them up.
    void initWithFrame(CGRect frame) override;
    void initWithCoder(NSCoder& coder) override;
    /// Sets the collection view up again.
    void awakeFromNib() override;
    /// Four sample chips, "Item 1" to "Item 4", none selected.
    void prepareForInterfaceBuilder() override;

    /// Stores the list, sizes every chip from it, reloads the chips and lets the height follow.
    void setItems(std::vector<ChipsItem> items);
    const std::vector<ChipsItem>& items() const { return items_; }
    /// Only stores the list (see above).
    void assignItems(std::vector<ChipsItem> items) { items_ = std::move(items); }

    template <class T> void setDelegate(const std::shared_ptr<T>& delegate) {
        delegate_ = std::shared_ptr<PelmoraChipsDelegate>(delegate, delegate.get());
    }
    void setDelegate(std::nullptr_t) { delegate_.reset(); }
    std::shared_ptr<PelmoraChipsDelegate> delegate() const { return delegate_.lock(); }

    /// The collection view's own setting; on from creation. Off, at most one chip is selected.
    bool allowsMultipleSelection() const;
    void setAllowsMultipleSelection(bool allows);

    /// After laying the chips out: the current frame's width, and the height of every line.
    CGSize intrinsicContentSize() const override;
    /// A change of width may change the number of lines, so the height is asked again.
    void layoutSubviews() override;

    // The parts, made on first use.
    const std::shared_ptr<AlignFlowLayout>& flowLayout();
    const std::shared_ptr<UICollectionView>& collectionView();

    /// The size every chip gets from the current items.
    CGSize calculateItemSize() const;

    // As the collection view's data source and delegate.
    NSInteger collectionViewNumberOfItemsInSection(UICollectionView& collectionView,
                                                   NSInteger section) override;
    std::shared_ptr<UICollectionViewCell>
    collectionViewCellForItemAtIndexPath(UICollectionView& collectionView,
                                         const NSIndexPath& indexPath) override;
    void collectionViewDidSelectItemAtIndexPath(UICollectionView& collectionView,
                                                const NSIndexPath& indexPath) override;
    void collectionViewDidDeselectItemAtIndexPath(UICollectionView& collectionView,
                                                  const NSIndexPath& indexPath) override;

private:
    void setupCollectionView();
    void select(const NSIndexPath& indexPath, bool selected);

    std::vector<ChipsItem> items_;
    std::weak_ptr<PelmoraChipsDelegate> delegate_;
    std::shared_ptr<AlignFlowLayout> flowLayout_;
    std::shared_ptr<UICollectionView> collectionView_;
};
