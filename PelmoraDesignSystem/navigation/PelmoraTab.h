#pragma once

#include "PelmoraDesignSystem/navigation/TabContainer.h"
#include "PelmoraDesignSystem/navigation/TabItem.h"
#include "PelmoraDesignSystem/navigation/TapPageContainer.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/view/UIView.h"

#include <memory>
#include <vector>

/// A row of tabs over a horizontally paging area with one page per tab. Tapping a tab selects
/// it and scrolls the pages to its page; swiping the pages selects the tab of the page the
/// strip comes to rest on. It reports nothing to the host.
///
/// Built by `awakeFromNib`. A host that makes it in code wakes it, gives it a height (the
/// header takes 48 points, or 78 when a tab has an icon; the pages take the rest) and fills it:
///
///     auto tabs = UIView::makeWithFrame<PelmoraTab>();
///     tabs->awakeFromNib();
///     tabs->setTabItem({TabItem("Aktif", nullptr, activePage, true),
///                       TabItem("Riwayat", nullptr, historyPage, false)});
///
/// All tabs share the width equally. The initial selection is whatever the items carry; the
/// pages start at the first page whichever tab is marked selected.
class PELMORA_EXPORT PelmoraTab : public UIView,
                                  public TabContainerDelegate,
                                  public TapPageContainerDelegate {
    NS_OBJECT(PelmoraTab, UIView)
public:
    /// Nothing built: both strips are made on first use.
    void initWithFrame(CGRect frame) override;
    void initWithCoder(NSCoder& coder) override;

    /// Adds the header strip along the top (at its own height) and the page strip under it,
    /// down to the bottom. Runs once.
    void awakeFromNib() override;

    /// Gives both strips the items: the header shows their titles, icons and selection flags,
    /// the pages their views.
    void setTabItem(std::vector<TabItem> items);

    // The strips, made on first use. Internal: hosts use `setTabItem`.
    const std::shared_ptr<TabContainer>& tabContainer();
    const std::shared_ptr<TapPageContainer>& tapPageContainer();

    /// A tab was tapped: the pages scroll to its page, centred, animated.
    void tabDidSelect(NSInteger index) override;
    /// The pages rest exactly on a page: the header selects its tab.
    void pageDidChange(NSInteger index) override;

protected:
    PelmoraTab() = default;

private:
    void setupView();

    std::shared_ptr<TabContainer> tabContainer_;
    std::shared_ptr<TapPageContainer> tapPageContainer_;
    bool built_ = false;
};
