#pragma once

#include "PelmoraDesignSystem/controls/PelmoraButton.h"
#include "PelmoraDesignSystem/progress/PelmoraStepperCircular.h"
#include "platform/uikit/layout/UIStackView.h"
#include "platform/uikit/text/UILabel.h"
#include "platform/uikit/view/UIWindow.h"

#include <functional>
#include <string>
#include <vector>

namespace gallery {

/// One screen of the catalogue.
struct Page {
    std::string id;        // file name without extension
    std::string subsystem; // the group it is shown under
    std::string title;
    std::string caption;
    /// Fills the page's content stack (a vertical stack inside the safe area, 16-point margins).
    std::function<void(UIStackView& content)> build;
};

/// Every page, in the order of the index.
std::vector<Page> allPages();

// Pages by subsystem.
void addFoundationPages(std::vector<Page>& pages);
void addControlPages(std::vector<Page>& pages);
void addInputPages(std::vector<Page>& pages);
void addDropdownPages(std::vector<Page>& pages);
void addPelmoraDialogPages(std::vector<Page>& pages);
void addFullDialogPages(std::vector<Page>& pages);
void addPelmoraBottomDialogPages(std::vector<Page>& pages);
void addPelmoraBottomSheetPages(std::vector<Page>& pages);
void addPelmoraToastPages(std::vector<Page>& pages);
void addPelmoraSnackbarPages(std::vector<Page>& pages);
void addPelmoraAlertBoxPages(std::vector<Page>& pages);
void addChipsPages(std::vector<Page>& pages);
void addCollectionPages(std::vector<Page>& pages);
void addPelmoraTabPages(std::vector<Page>& pages);
void addDatePickerPages(std::vector<Page>& pages);
void addCardPages(std::vector<Page>& pages);
void addProgressPages(std::vector<Page>& pages);
void addTopBarPages(std::vector<Page>& pages);
void addBottomBarPages(std::vector<Page>& pages);
void addLayoutFilePages(std::vector<Page>& pages);
void addControlStatePages(std::vector<Page>& pages);
void addContentStatePages(std::vector<Page>& pages);

// Small builders shared by the pages.
/// A loan on a tab's page: number and amount over a line of detail.
struct TabLoan {
    std::string number;
    std::string amount;
    std::string detail;
};
/// One tab's page: a grey ground with a heading, a line of explanation and the loans in
/// bordered cards, from the top.
UIViewRef tabLoanPage(const std::string& title, const std::string& note,
                      const std::vector<TabLoan>& loans);
/// A circular stepper's delegate that moves it one step on at each tap. Steppers hold their
/// delegate weakly, so the page keeps it.
std::shared_ptr<PelmoraStepperCircularDelegate> makeStepAdvancer();
std::shared_ptr<UILabel> caption(const std::string& text, CGFloat size = 12);
std::shared_ptr<UILabel> heading(const std::string& text);
std::shared_ptr<UIStackView> row(std::vector<UIViewRef> views, CGFloat spacing = 8);
UIViewRef box(UIColorRef color, CGSize size);
/// A label that wraps, in the given font and colour.
std::shared_ptr<UILabel> wrappingLabel(const std::string& text, UIFontRef font, UIColorRef color);
/// A button of the library's own, as a sample screen shows it.
std::shared_ptr<PelmoraButton>
pageButton(const std::string& title, PelmoraButton::ButtonStyle style,
           PelmoraButton::ButtonSize size = PelmoraButton::ButtonSize::large);
/// Lays out the window the page is in and runs what is due, so that taps land where views
/// are drawn.
void settle(UIStackView& content);
/// A finger down and up on the view's centre, through the application, as a person taps.
void tapCentre(UIView& view);

/// A window of the main screen's size showing the page, laid out.
std::shared_ptr<UIWindow> buildWindow(const Page& page);

} // namespace gallery
