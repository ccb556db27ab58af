// Pages built from the layout files in gallery/layouts/: the components that are set up by
// awakeFromNib, decoded from a file as a host's interface files would give them.
//
// Each page shows the same screen as a page built in code (its id without the
// "-from-layout-file" suffix): the views, their texts and types come from the file; what a file
// cannot carry (a dropdown's items, a stepper list's stages, an error shown by the host, a tap)
// is done here after loading, as a host's view controller does it. A file that does not load
// cleanly shows its problems on the page instead.
#include "Catalogue.h"
#include "PelmoraDesignSystem/cards/PelmoraCard.h"
#include "PelmoraDesignSystem/cards/PelmoraDecorativeCard.h"
#include "PelmoraDesignSystem/cards/PelmoraHeaderCard.h"
#include "PelmoraDesignSystem/cards/PelmoraLoanInfo.h"
#include "PelmoraDesignSystem/cards/PelmoraTips.h"
#include "PelmoraDesignSystem/controls/PelmoraChips.h"
#include "PelmoraDesignSystem/controls/PelmoraSwitch.h"
#include "PelmoraDesignSystem/controls/SelectionControl.h"
#include "PelmoraDesignSystem/foundations/CardView.h"
#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "PelmoraDesignSystem/foundations/PelmoraLabel.h"
#include "PelmoraDesignSystem/foundations/UIPelmoraBaseView.h"
#include "PelmoraDesignSystem/input/PelmoraDropdown.h"
#include "PelmoraDesignSystem/input/PelmoraMultilineTextField.h"
#include "PelmoraDesignSystem/input/PelmoraPasswordTextField.h"
#include "PelmoraDesignSystem/input/PelmoraTextField.h"
#include "PelmoraDesignSystem/navigation/PelmoraTab.h"
#include "PelmoraDesignSystem/navigation/PelmoraTopBar.h"
#include "PelmoraDesignSystem/overlays/PelmoraAlertBox.h"
#include "PelmoraDesignSystem/progress/PelmoraCircularProgressView.h"
#include "PelmoraDesignSystem/progress/PelmoraLinearDatePicker.h"
#include "PelmoraDesignSystem/progress/PelmoraStepperCircular.h"
#include "PelmoraDesignSystem/progress/PelmoraStepperList.h"
#include "platform/foundation/NSDateFormatter.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/foundation/NSTimeZone.h"
#include "platform/uikit/controllers/UIViewController.h"
#include "platform/uikit/events/UIApplication.h"
#include "platform/uikit/nib/UINib.h"
#include "platform/uikit/nib/UIStoryboard.h"
#include "platform/uikit/view/UIResponder.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace gallery {
namespace {

// ---- Loading -------------------------------------------------------------------

// The top-level views of one file, in file order, and what loading it reported.
struct Layout {
    std::vector<UIViewRef> views;
    std::vector<std::string> problems;

    // The view at `index` as a T; null when there is none or it is of another class.
    template <class T> std::shared_ptr<T> view(std::size_t index) const {
        return index < views.size() ? std::dynamic_pointer_cast<T>(views[index]) : nullptr;
    }
};

Layout load(const std::string& file) {
    Layout layout;
    const std::string path = std::string(PELMORA_GALLERY_LAYOUTS) + "/" + file;
    auto nib = UINib::nibWithContentsOfFile(path, UIPelmoraBaseView::bundle());
    if (!nib) {
        layout.problems.push_back(path + ": the file cannot be read");
        return layout;
    }
    for (const auto& object : nib->instantiateWithOwner(nullptr))
        if (auto view = std::dynamic_pointer_cast<UIView>(object)) layout.views.push_back(view);
    for (const auto& problem : nib->problems())
        layout.problems.push_back(problem.describe());
    return layout;
}

// Shows the file's problems in red and answers true when there are any, or when the file has
// fewer views of the expected classes than the page needs: the page then shows only that.
template <class T> bool failed(UIStackView& content, const Layout& layout, std::size_t needed) {
    std::vector<std::string> lines = layout.problems;
    for (std::size_t i = 0; i < needed; ++i)
        if (!layout.view<T>(i))
            lines.push_back("top-level view " + std::to_string(i + 1) + " is not a " +
                            T::staticClass().name());
    for (const auto& line : lines)
        content.addArrangedSubview(
            wrappingLabel(line, PelmoraFonts::regular(12), PelmoraColors::red50()));
    return !lines.empty();
}

// The same for a file of several classes: the view at each position must be of the class
// named there (or of a subclass).
bool failed(UIStackView& content, const Layout& layout,
            const std::vector<const NSClass*>& expected) {
    std::vector<std::string> lines = layout.problems;
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (i >= layout.views.size() || !layout.views[i]->isKindOfClass(*expected[i]))
            lines.push_back("top-level view " + std::to_string(i + 1) + " is not a " +
                            expected[i]->name());
    for (const auto& line : lines)
        content.addArrangedSubview(
            wrappingLabel(line, PelmoraFonts::regular(12), PelmoraColors::red50()));
    return !lines.empty();
}

// ---- Shared layout of the code-built pages --------------------------------------

// Keeps its views at their own widths, from the left.
std::shared_ptr<UIStackView> leftRow(std::vector<UIViewRef> views, CGFloat spacing = 8) {
    auto spacer = UIView::makeWithFrame();
    spacer->setContentHuggingPriority(1, UILayoutConstraintAxis::horizontal);
    views.push_back(spacer);
    return row(std::move(views), spacing);
}

// The grey panel of the card pages, its views stacked 12 apart with 12-point margins.
std::shared_ptr<UIView> panel(const std::vector<UIViewRef>& views) {
    constexpr CGFloat inset = 12;
    auto background = UIView::makeWithFrame();
    background->setBackgroundColor(PelmoraColors::bgColor());
    background->layer().setCornerRadius(8);
    auto stack = UIStackView::makeWithArrangedSubviews(views);
    stack->setAxis(UILayoutConstraintAxis::vertical);
    stack->setSpacing(12);
    stack->setTranslatesAutoresizingMaskIntoConstraints(false);
    background->addSubview(stack);
    NSLayoutConstraint::activateConstraints({
        stack->leadingAnchor().constraintEqualToAnchor(background->leadingAnchor(), inset),
        stack->trailingAnchor().constraintEqualToAnchor(background->trailingAnchor(), -inset),
        stack->topAnchor().constraintEqualToAnchor(background->topAnchor(), inset),
        stack->bottomAnchor().constraintEqualToAnchor(background->bottomAnchor(), -inset),
    });
    return background;
}

// Each key as the keyboard sends it, one run-loop turn apart.
void typeKeys(const std::string& keys) {
    auto app = UIApplication::sharedApplication();
    for (char key : keys) {
        app->handleTextInput(std::string(1, key));
        NSRunLoop::mainRunLoop()->advanceBy(0);
    }
}

// ---- Controls ------------------------------------------------------------------

void buildSwitches(UIStackView& content) {
    content.setSpacing(20);
    Layout layout = load("PelmoraSwitch.xib");
    if (failed<PelmoraSwitch>(content, layout, 4)) return;
    const char* const labels[] = {"Off", "On",
                                  "Half-way from off to on: 0.1 s into the 0.2 s slide",
                                  "Disabled (on): a tap leaves it as it is"};
    for (std::size_t i = 0; i < 4; ++i) {
        auto label = caption(labels[i], 14);
        label->setTextColor(PelmoraColors::text100());
        content.addArrangedSubview(leftRow({layout.views[i], label}, 12));
    }
    // Settled first, then the slide is started and the clock stopped in its middle.
    settle(content);
    layout.view<PelmoraSwitch>(2)->setIsOn(true);
    NSRunLoop::mainRunLoop()->advanceBy(0.1);
}

// ---- Foundations -------------------------------------------------------------------

void buildLabels(UIStackView& content) {
    content.setSpacing(20);
    Layout layout = load("PelmoraLabel.xib");
    const NSClass* label = &PelmoraLabel::staticClass();
    if (failed(content, layout, {label, label, label, label, label, &UILabel::staticClass()}))
        return;
    for (const auto& view : layout.views)
        content.addArrangedSubview(view);
}

void buildShadows(UIStackView& content) {
    content.setSpacing(20);
    Layout layout = load("CardView.xib");
    if (failed<UIView>(content, layout, 1)) return;
    content.addArrangedSubview(layout.views[0]);
}

// ---- Buttons and selection ------------------------------------------------------------

// Samples stacked, with their caption under them and closer to them than to the next sample.
std::shared_ptr<UIStackView> captioned(std::vector<UIViewRef> samples, const std::string& text,
                                       CGFloat spacing = 8) {
    auto body = UIStackView::makeWithArrangedSubviews(std::move(samples));
    body->setAxis(UILayoutConstraintAxis::vertical);
    body->setSpacing(spacing);
    body->setAlignment(UIStackViewAlignment::fill);
    auto label = caption(text);
    label->setContentCompressionResistancePriority(UILayoutPriorityRequired,
                                                   UILayoutConstraintAxis::vertical);
    auto group = UIStackView::makeWithArrangedSubviews({body, label});
    group->setAxis(UILayoutConstraintAxis::vertical);
    group->setSpacing(6);
    group->setAlignment(UIStackViewAlignment::fill);
    return group;
}

// A thin line across the gap between a button's icon and its title, measured after layout.
void markIconGap(UIStackView& content, PelmoraButton& button, UILabel& label) {
    if (UIWindow* window = content.window()) window->layoutIfNeeded();
    const CGRect image = button.imageView()->frame(), title = button.titleLabel()->frame();
    const CGFloat gap = CGRectGetMinX(title) - CGRectGetMaxX(image);
    const CGFloat y = CGRectGetMaxY(image) + 4;
    UIColorRef ink = PelmoraColors::red50();
    auto line = box(ink, {0, 0});
    line->setTranslatesAutoresizingMaskIntoConstraints(true);
    line->setFrame({{CGRectGetMaxX(image), y}, {std::max<CGFloat>(gap, 0), 1}});
    button.addSubview(line);
    for (CGFloat x : {CGRectGetMaxX(image), CGRectGetMinX(title) - 1}) {
        auto tick = box(ink, {0, 0});
        tick->setTranslatesAutoresizingMaskIntoConstraints(true);
        tick->setFrame({{x, y - 4}, {1, 9}});
        button.addSubview(tick);
    }
    char text[160];
    std::snprintf(text, sizeof text,
                  "Measured gap: %g pt between icon and title (imageEdgeInsets / "
                  "titleEdgeInsets split: centred content moves by half an inset)",
                  double(gap));
    label.setText(std::string(text));
}

void buildButtons(UIStackView& content) {
    content.setSpacing(20);
    Layout layout = load("PelmoraButton.xib");
    if (failed<PelmoraButton>(content, layout, 22)) return;
    const char* const styles[] = {"filled", "unfilled", "naked"};
    // The file's order: per style, the three sizes enabled, then the three disabled.
    for (std::size_t style = 0; style < 3; ++style) {
        std::vector<UIViewRef> rows;
        for (std::size_t half = 0; half < 2; ++half) {
            auto first = layout.views.begin() + static_cast<std::ptrdiff_t>(6 * style + 3 * half);
            rows.push_back(leftRow(std::vector<UIViewRef>(first, first + 3)));
        }
        content.addArrangedSubview(captioned(rows, std::string(styles[style]) +
                                                       " · small, medium, large; disabled below"));
    }
    content.addArrangedSubview(
        captioned({leftRow({layout.views[18], layout.views[19]}), layout.views[20]},
                  "Disabled with icons, beside the title and pinned: the icon is drawn dimmed"));
    auto measured = layout.view<PelmoraButton>(21);
    auto group = captioned({leftRow({measured})}, "");
    content.addArrangedSubview(group);
    auto* label = dynamic_cast<UILabel*>(group->arrangedSubviews().back().get());
    if (label) markIconGap(content, *measured, *label);
}

void buildSelection(UIStackView& content) {
    content.setSpacing(20);
    Layout layout = load("SelectionControl.xib");
    const NSClass* box = &PelmoraCheckbox::staticClass();
    const NSClass* radio = &PelmoraRadioButton::staticClass();
    if (failed(content, layout, {box, box, box, box, radio, radio, radio, radio})) return;
    auto four = [&](std::size_t first) {
        auto begin = layout.views.begin() + static_cast<std::ptrdiff_t>(first);
        return std::vector<UIViewRef>(begin, begin + 4);
    };
    content.addArrangedSubview(captioned(
        four(0), "PelmoraCheckbox: not selected, selected; one line, then three lines", 14));
    content.addArrangedSubview(captioned(four(4), "PelmoraRadioButton: the same four", 14));
}

void buildChips(UIStackView& content) {
    Layout layout = load("PelmoraChips.xib");
    if (failed(content, layout, {&UILabel::staticClass(), &PelmoraChips::staticClass()})) return;
    content.addArrangedSubview(layout.views[0]);
    auto chips = layout.view<PelmoraChips>(1);
    std::vector<ChipsItem> items;
    for (const char* name : {"Pendidikan", "Renovasi", "Modal usaha", "Kesehatan", "Liburan",
                             "Kendaraan", "Elektronik", "Pernikahan", "Lainnya"})
        items.emplace_back(name, false);
    chips->setItems(std::move(items));
    content.addArrangedSubview(chips);
    // Chosen as a person chooses them: taps, once the page is laid out.
    settle(content);
    for (NSInteger index : {0, 2, 7})
        if (auto cell = chips->collectionView()->cellForItemAtIndexPath({index, 0}))
            tapCentre(*cell);
    settle(content);
    std::string names;
    for (const auto& item : chips->items())
        if (item.isSelected) names += (names.empty() ? "" : ", ") + item.name;
    content.addArrangedSubview(caption("Tapped: " + (names.empty() ? "none" : names) +
                                       ". Several at once; a second tap deselects."));
}

// ---- Navigation ----------------------------------------------------------------------

void buildTabs(UIStackView& content) {
    Layout layout = load("PelmoraTab.xib");
    if (failed<PelmoraTab>(content, layout, 1)) return;
    content.addArrangedSubview(caption("Three text tabs share the width; the first, marked "
                                       "selected, is blue and underlined over its page.",
                                       14));
    auto tabs = layout.view<PelmoraTab>(0);
    tabs->setTabItem({
        TabItem("Aktif", nullptr,
                tabLoanPage(
                    "Pinjaman aktif", "Dua pinjaman sedang berjalan.",
                    {{"PLM-20231", "Rp 2.500.000", "Cicilan ke-3 dari 6 · jatuh tempo 25 Juli"},
                     {"PLM-20377", "Rp 1.000.000", "Cicilan ke-1 dari 3 · jatuh tempo 2 Agustus"}}),
                true),
        TabItem("Tagihan", nullptr,
                tabLoanPage("Tagihan bulan ini", "Bayar sebelum jatuh tempo agar tidak kena denda.",
                            {{"Cicilan ke-3", "Rp 458.300", "PLM-20231 · 25 Juli 2024"},
                             {"Cicilan ke-1", "Rp 347.000", "PLM-20377 · 2 Agustus 2024"}}),
                false),
        TabItem("Riwayat", nullptr,
                tabLoanPage("Riwayat", "Pinjaman yang sudah lunas.",
                            {{"PLM-19802", "Rp 3.000.000", "Lunas 14 Maret 2024"},
                             {"PLM-19355", "Rp 1.500.000", "Lunas 2 Desember 2023"},
                             {"PLM-18911", "Rp 500.000", "Lunas 9 Juli 2023"}}),
                false),
    });
    content.addArrangedSubview(tabs);
    settle(content);
}

// The storyboard of the top-bar page, read once per page.
std::shared_ptr<UIStoryboard>& topBarStoryboard() {
    static std::shared_ptr<UIStoryboard> storyboard;
    return storyboard;
}

} // namespace

// A screen of the sample app, decoded from the storyboard; its items push the detail screen.
class LayoutTopBarScreen : public UIViewController {
    NS_OBJECT(LayoutTopBarScreen, UIViewController)
public:
    void openDetail(std::shared_ptr<NSObject> /*sender*/) {
        auto* navigation = navigationController();
        auto storyboard = topBarStoryboard();
        if (!navigation || !storyboard) return;
        if (auto detail = storyboard->instantiateViewControllerWithIdentifier("Detail"))
            navigation->pushViewController(detail, true);
    }
};

namespace {

void buildTopBar(UIStackView& content) {
    const std::string path = std::string(PELMORA_GALLERY_LAYOUTS) + "/PelmoraTopBar.storyboard";
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    auto& storyboard = topBarStoryboard();
    storyboard = UIStoryboard::storyboardWithData(text.str(), "PelmoraTopBar.storyboard",
                                                  UIPelmoraBaseView::bundle());
    auto topBar =
        std::dynamic_pointer_cast<PelmoraTopBar>(storyboard->instantiateInitialViewController());
    auto home = storyboard->instantiateViewControllerWithIdentifier("Home");
    auto offers = storyboard->instantiateViewControllerWithIdentifier("Offers");
    Layout problems;
    if (!file) problems.problems.push_back(path + ": the file cannot be read");
    for (const auto& problem : storyboard->problems())
        problems.problems.push_back(problem.describe());
    if (!topBar) problems.problems.push_back("the initial scene is not a PelmoraTopBar");
    if (!home || !offers) problems.problems.push_back("no Home or Offers scene");
    if (failed(content, problems, {})) return;
    UIWindow* window = content.window();
    if (!window) return;
    // The root screen pushed unanimated, as the bar's root initialiser does.
    topBar->pushViewController(home, false);
    window->setRootViewController(topBar);
    window->bringSubviewToFront(topBar->view().get());
    window->layoutIfNeeded();
    topBar->changeStyle(PelmoraTopBar::Style::defaultStyle);
    topBar->pushViewController(offers, false);
    topBar->showImage();
    topBar->addAction(std::string("Bantuan"), offers, "openDetail:");
    topBar->addAction(UIImage::imageNamed("ic_close", UIPelmoraBaseView::bundle()), offers,
                      "openDetail:");
    window->layoutIfNeeded();
}

// ---- Progress and dates ----------------------------------------------------------------

// A decoded ring over its caption, as the ring page lays them out.
UIViewRef ringCell(const UIViewRef& ring, const std::string& label) {
    auto cell = UIStackView::makeWithArrangedSubviews({ring, caption(label)});
    cell->setAxis(UILayoutConstraintAxis::vertical);
    cell->setAlignment(UIStackViewAlignment::center);
    cell->setSpacing(6);
    return cell;
}

std::shared_ptr<UIStackView> ringRow() {
    auto stack = row({}, 12);
    stack->setAlignment(UIStackViewAlignment::top);
    stack->setDistribution(UIStackViewDistribution::equalSpacing);
    return stack;
}

void buildRings(UIStackView& content) {
    content.setSpacing(16);
    Layout layout = load("PelmoraCircularProgressView.xib");
    if (failed<PelmoraCircularProgressView>(content, layout, 7)) return;
    const struct {
        CGFloat fraction;
        const char* label;
    } rings[] = {{0, "0 %"},     {0.25, "25 %"},          {0.75, "75 %"},
                 {1, "100 %"},   {0.4, "40 % · width 4"}, {1.5, "150 %"},
                 {-0.2, "−20 %"}};
    content.addArrangedSubview(caption("Each ring animated to its fraction once, then left at "
                                       "rest: the arc starts at 12 o'clock and runs clockwise.",
                                       14));
    auto first = ringRow();
    content.addArrangedSubview(first);
    content.addArrangedSubview(caption("Thinner and out of range: line width 4 (set, then "
                                       "rebuilt by awakeFromNib), and 150 % and −20 %, which "
                                       "draw the full ring and nothing.",
                                       14));
    auto second = ringRow();
    content.addArrangedSubview(second);
    for (std::size_t i = 0; i < 7; ++i) {
        (i < 4 ? first : second)->addArrangedSubview(ringCell(layout.views[i], rings[i].label));
        layout.view<PelmoraCircularProgressView>(i)->progressAnimation(rings[i].fraction);
    }
    settle(content);
    // Long enough for the arcs' animations to have ended.
    NSRunLoop::mainRunLoop()->advanceBy(0.3);
}

// Pins "now", the time zone and the locale while the page lives, so that the days are the
// same on every machine and every day; puts back those of before when the page goes away.
class PinnedClock : public UIView {
    NS_OBJECT(PinnedClock, UIView)
public:
    static std::shared_ptr<PinnedClock> pin(NSDate now, const char* zone) {
        auto clock = UIView::makeWithFrame<PinnedClock>();
        clock->previousNow_ = NSDate::nowForTesting();
        clock->previousZone_ = NSTimeZone::defaultTimeZone();
        clock->previousLocale_ = NSLocale::currentLocale()->localeIdentifier();
        NSDate::setNowForTesting(now);
        NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName(zone));
        NSLocale::setCurrentLocaleIdentifier("id_ID");
        clock->setHidden(true);
        return clock;
    }
    ~PinnedClock() override {
        NSDate::setNowForTesting(previousNow_);
        NSTimeZone::setDefaultTimeZone(previousZone_);
        NSLocale::setCurrentLocaleIdentifier(previousLocale_);
    }
    std::shared_ptr<PelmoraLinearDatePickerDelegate> host;

protected:
    PinnedClock() = default;

private:
    std::optional<NSDate> previousNow_;
    NSTimeZoneRef previousZone_;
    std::string previousLocale_;
};

// What the host's delegate hears.
class PickedDay final : public PelmoraLinearDatePickerDelegate {
public:
    void datePickerDidSelect(const NSDate& date) override { picked = date; }
    std::optional<NSDate> picked;
};

void buildDatePicker(UIStackView& content) {
    // 5 August 2026, 09:00 in Jakarta: pinned before the file is decoded, since the picker
    // takes its days from "now" when it is made.
    auto clock =
        PinnedClock::pin(NSDate::dateWithTimeIntervalSince1970(1785895200.0), "Asia/Jakarta");
    content.addSubview(clock); // not arranged: it takes no room
    auto host = std::make_shared<PickedDay>();
    clock->host = host;
    Layout layout = load("PelmoraLinearDatePicker.xib");
    if (failed(content, layout, {&UILabel::staticClass(), &PelmoraLinearDatePicker::staticClass()}))
        return;
    auto picker = layout.view<PelmoraLinearDatePicker>(1);
    picker->setDelegate(host);
    content.addArrangedSubview(layout.views[0]);
    content.addArrangedSubview(picker);
    for (NSInteger tile : {3, 2}) { // Sabtu (ignored), then Jumat
        settle(content);
        if (auto cell = picker->collectionView()->cellForItemAtIndexPath({tile, 0}))
            tapCentre(*cell);
        settle(content);
    }
    std::string picked = "nothing";
    if (host->picked) {
        auto formatter = NSDateFormatter::create();
        formatter->setLocale(NSLocale::localeWithLocaleIdentifier("id"));
        formatter->setDateFormat("EEEE d MMMM y, HH.mm");
        picked = formatter->stringFromDate(*host->picked);
    }
    content.addArrangedSubview(
        caption("The default range: today (Rabu 5 Agustus 2026, 09.00 WIB) and the next seven "
                "days. Sabtu and Minggu have a red dot and ignore taps."));
    content.addArrangedSubview(caption("Tapped Sabtu, then Jumat: Jumat turned green and the "
                                       "delegate got " +
                                       picked + "."));
}

// ---- Text input ------------------------------------------------------------------

void buildTextFields(UIStackView& content) {
    content.setSpacing(8);
    Layout layout = load("PelmoraTextField.xib");
    if (failed<PelmoraTextField>(content, layout, 5)) return;
    const char* const captions[] = {"Empty with its placeholder", "Focused, with the caret",
                                    "Filled", "Error with a message", "Disabled"};
    for (std::size_t i = 0; i < 5; ++i) {
        content.addArrangedSubview(caption(captions[i]));
        content.addArrangedSubview(layout.views[i]);
    }
    layout.view<PelmoraTextField>(3)->showError("Format email tidak valid");
    settle(content);
    tapCentre(*layout.views[1]);
}

void buildPasswordFields(UIStackView& content) {
    content.setSpacing(8);
    Layout layout = load("PelmoraPasswordTextField.xib");
    if (failed<PelmoraPasswordTextField>(content, layout, 4)) return;
    const char* const captions[] = {"Empty: the eye shows the text can be revealed",
                                    "Masked: one bullet per character",
                                    "Shown after a tap on the eye", "Masked, in error"};
    for (std::size_t i = 0; i < 4; ++i) {
        content.addArrangedSubview(caption(captions[i]));
        content.addArrangedSubview(layout.views[i]);
    }
    layout.view<PelmoraPasswordTextField>(3)->showError("Kata sandi terlalu pendek");
}

void buildMultilineFields(UIStackView& content) {
    content.setSpacing(6);
    Layout layout = load("PelmoraMultilineTextField.xib");
    if (failed<PelmoraMultilineTextField>(content, layout, 4)) return;
    const char* const captions[] = {
        "The placeholder, shown as the area's own text", "Text typed, with the counter",
        "In error: the counter gives way to the message", "Counter off"};
    for (std::size_t i = 0; i < 4; ++i) {
        content.addArrangedSubview(caption(captions[i]));
        content.addArrangedSubview(layout.views[i]);
    }
    layout.view<PelmoraMultilineTextField>(2)->showError("Tujuan pinjaman wajib diisi");
    settle(content);
    tapCentre(*layout.views[1]);
    typeKeys("halo");
    UIResponder::forceResignFirstResponder();
}

void buildDropdowns(UIStackView& content) {
    content.setSpacing(16);
    Layout layout = load("PelmoraDropdown.xib");
    if (failed<PelmoraDropdown>(content, layout, 4)) return;
    const std::vector<std::string> occupations = {
        "Karyawan swasta",  "Wiraswasta", "Pegawai negeri", "Pelajar / mahasiswa",
        "Ibu rumah tangga", "Pensiunan",  "Lainnya",
    };
    const char* const captions[] = {"Nothing chosen: the placeholder in grey", "An item chosen",
                                    "Error: red border and red helper line",
                                    "Disabled: grey background"};
    for (std::size_t i = 0; i < 4; ++i) {
        layout.view<PelmoraDropdown>(i)->setItems(occupations);
        content.addArrangedSubview(caption(captions[i]));
        content.addArrangedSubview(layout.views[i]);
    }
    layout.view<PelmoraDropdown>(2)->showError("Tujuan pinjaman wajib dipilih");
}

// ---- Overlays ----------------------------------------------------------------------

void buildAlertBoxes(UIStackView& content) {
    content.setSpacing(8);
    Layout layout = load("PelmoraAlertBox.xib");
    if (failed<PelmoraAlertBox>(content, layout, 8)) return;
    const char* const types[] = {"success", "danger", "warning", "info"};
    const char* const actions[] = {"Lihat", "Bayar", "Unggah", "Detail"};
    for (std::size_t i = 0; i < 4; ++i) {
        content.addArrangedSubview(
            caption(std::string(types[i]) + " · close button, then \"" + actions[i] + "\""));
        content.addArrangedSubview(layout.views[2 * i]);
        content.addArrangedSubview(layout.views[2 * i + 1]);
    }
}

// ---- Cards -----------------------------------------------------------------------

// The card file holds the views of three pages: `first` and `count` pick a page's cards.
void buildCardPage(UIStackView& content, const std::string& text, std::size_t first,
                   std::size_t count) {
    Layout layout = load("PelmoraCard.xib");
    if (failed<PelmoraCard>(content, layout, first + count)) return;
    content.addArrangedSubview(caption(text));
    auto begin = layout.views.begin() + static_cast<std::ptrdiff_t>(first);
    content.addArrangedSubview(
        panel(std::vector<UIViewRef>(begin, begin + static_cast<std::ptrdiff_t>(count))));
}

void buildCards(UIStackView& content) {
    buildCardPage(content, "singleAction (the default) · doubleAction", 0, 2);
}

void buildCardTexts(UIStackView& content) {
    buildCardPage(content,
                  "Long texts: the title and the secondary line stay on one line, the body "
                  "wraps. Then a card with only a title.",
                  2, 2);
}

void buildCardImageMissing(UIStackView& content) {
    buildCardPage(content,
                  "withImage without an image: the picture keeps its room and shows nothing; "
                  "the texts stay where they were.",
                  4, 1);
}

void buildDecorativeCards(UIStackView& content) {
    Layout layout = load("PelmoraDecorativeCard.xib");
    if (failed<PelmoraDecorativeCard>(content, layout, 3)) return;
    content.addArrangedSubview(caption("One line each (96 high); texts that wrap and make the "
                                       "card taller; no illustration."));
    content.addArrangedSubview(panel(layout.views));
}

void buildHeaderCards(UIStackView& content) {
    Layout layout = load("PelmoraHeaderCard.xib");
    if (failed<PelmoraHeaderCard>(content, layout, 3)) return;
    content.addArrangedSubview(caption("A prompt over a row of a tinted icon, a bold title and a "
                                       "text button; then without an icon and with a long title."));
    content.addArrangedSubview(panel(layout.views));
}

void buildLoanInfo(UIStackView& content) {
    Layout layout = load("PelmoraLoanInfo.xib");
    if (failed<PelmoraLoanInfo>(content, layout, 2)) return;
    content.addArrangedSubview(caption("Filled, as the loan detail screen shows it; then empty, "
                                       "before the values have arrived."));
    content.addArrangedSubview(panel(layout.views));
}

void buildTips(UIStackView& content) {
    Layout layout = load("PelmoraTips.xib");
    if (failed<PelmoraTips>(content, layout, 3)) return;
    content.addArrangedSubview(caption("With a link under the text; without one (the text alone "
                                       "between the margins); a long text that wraps."));
    content.setSpacing(12);
    for (const auto& view : layout.views)
        content.addArrangedSubview(view);
}

// ---- Progress ----------------------------------------------------------------------

// Moves a stepper one step on at each tap, as a host that opens the next step would.
// Steppers hold their delegate weakly, so the page keeps it.
std::shared_ptr<PelmoraStepperCircularDelegate>& stepAdvancer() {
    static std::shared_ptr<PelmoraStepperCircularDelegate> advancer;
    return advancer;
}

void buildSteppers(UIStackView& content) {
    content.setSpacing(12);
    Layout layout = load("PelmoraStepperCircular.xib");
    if (failed<PelmoraStepperCircular>(content, layout, 3)) return;
    stepAdvancer() = makeStepAdvancer();
    const char* const captions[] = {
        "Step count set last: the counter has a space on each side of the slash.",
        "Current step set last: the same counter without spaces.",
        "A longer description wraps and the stepper grows; a tap anywhere moves it one step "
        "on."};
    for (std::size_t i = 0; i < 3; ++i) {
        auto stepper = layout.view<PelmoraStepperCircular>(i);
        stepper->setDelegate(stepAdvancer());
        // A layer's border colour is a graphics colour, which a layout file cannot set.
        stepper->layer().setBorderColor(PelmoraColors::neutrals20()->CGColor());
        content.addArrangedSubview(caption(captions[i], 14));
        content.addArrangedSubview(stepper);
    }
    settle(content);
    // Long enough for the rings' arcs to have come to rest.
    NSRunLoop::mainRunLoop()->advanceBy(0.3);
}

std::vector<StepperItem> loanStages(int done) {
    using Status = StepperItem::Status;
    auto status = [done](int stage) {
        return stage < done ? Status::done : (stage == done ? Status::process : Status::waiting);
    };
    return {
        {"Pengajuan dikirim", "Data dan dokumen Anda sudah kami terima.", "Senin, 1 Juli 2024",
         status(0)},
        {"Verifikasi data", "Kami memeriksa data diri dan dokumen pendukung Anda.",
         "Dimulai 2 Juli 2024", status(1)},
        {"Analisis kredit", "Tim kami menilai kemampuan bayar Anda.", "Perkiraan 1 x 24 jam",
         status(2)},
        {"Pencairan dana", "Dana dikirim ke rekening yang Anda daftarkan.", "Perkiraan 3 Juli 2024",
         status(3)},
    };
}

void buildStepperList(UIStackView& content) {
    content.setSpacing(12);
    Layout layout = load("PelmoraStepperList.xib");
    if (failed<PelmoraStepperList>(content, layout, 1)) return;
    content.addArrangedSubview(caption("One stage done, one in process, two waiting. "
                                       "The button gives the list the next statuses.",
                                       14));
    auto list = layout.view<PelmoraStepperList>(0);
    list->setItems(loanStages(1));
    content.addArrangedSubview(list);
    auto next = pageButton("Tahap berikutnya", PelmoraButton::ButtonStyle::unfilled,
                           PelmoraButton::ButtonSize::medium);
    // The whole array again, one stage further on; from the end it starts over.
    auto done = std::make_shared<int>(1);
    std::weak_ptr<PelmoraStepperList> weakList = list;
    next->addAction(
        [weakList, done](UIControl&) {
            auto shown = weakList.lock();
            if (!shown) return;
            *done = (*done + 1) % 5;
            shown->setItems(loanStages(*done));
            if (UIWindow* window = shown->window()) window->layoutIfNeeded();
        },
        UIControlEventTouchUpInside);
    content.addArrangedSubview(next);
    settle(content);
}

// ---- The pages -----------------------------------------------------------------------

struct LayoutPage {
    const char* twin;      // the code-built page showing the same screen
    const char* subsystem; // the twin's, so that the index shows the two side by side
    const char* title;     // short: the heading has room for about 32 characters
    const char* file;
    const char* shows;
    void (*build)(UIStackView&);
};

const LayoutPage kLayoutPages[] = {
    {"labels", "Foundations", "PelmoraLabel (xib)", "PelmoraLabel.xib",
     "typography by name (bold16, medium16, an unknown name), colours, and a plain label.",
     buildLabels},
    {"shadows", "Foundations", "Shadow and cards (xib)", "CardView.xib",
     "the standard shadow through layer key paths, CardView's defaults, cornerRadius and its "
     "shadow set by name; each card's caption and constraints from the file.",
     buildShadows},
    {"buttons", "Controls", "PelmoraButton (xib)", "PelmoraButton.xib",
     "title, size, style and isEnabled of each button; icons, iconSide and isIconSeparated.",
     buildButtons},
    {"selection", "Controls", "Checkbox and radio (xib)", "SelectionControl.xib",
     "titles and the selected state from the file; set up when woken.", buildSelection},
    {"switch", "Controls", "PelmoraSwitch (xib)", "PelmoraSwitch.xib",
     "off, on, and one frame in the middle of the slide the page starts.", buildSwitches},
    {"chips", "Buttons and selection", "PelmoraChips (xib)", "PelmoraChips.xib",
     "the question and the chips from the file; the names from the page, then tapped.", buildChips},
    {"text-field", "Text input", "PelmoraTextField (xib)", "PelmoraTextField.xib",
     "empty, focused, filled, in error and disabled (isEnabled NO in the file).", buildTextFields},
    {"password-field", "Text input", "Password field (xib)", "PelmoraPasswordTextField.xib",
     "empty, masked, shown (isSecureTextEntry NO in the file) and masked in error.",
     buildPasswordFields},
    {"multiline-field", "Text input", "Multi-line field (xib)", "PelmoraMultilineTextField.xib",
     "maxLength 200 and isCounterEnabled from the file; typed text, an error, the counter off.",
     buildMultilineFields},
    {"dropdown", "Text input", "PelmoraDropdown (xib)", "PelmoraDropdown.xib",
     "the chosen item (text) and the disabled look from the file; the items from the page.",
     buildDropdowns},
    {"alert-box-plain", "Overlays", "Alert box types (xib)", "PelmoraAlertBox.xib",
     "type, message and actionText of each box from the file.", buildAlertBoxes},
    {"card", "Cards", "PelmoraCard (xib)", "PelmoraCard.xib",
     "type and texts from the file; the width from its frame.", buildCards},
    {"card-texts", "Cards", "Card texts (xib)", "PelmoraCard.xib",
     "long texts, and a card whose file sets only a title and a button.", buildCardTexts},
    {"card-image-missing", "Cards", "Card, no image (xib)", "PelmoraCard.xib",
     "type withImage and no image: the picture's room from the frame's width.",
     buildCardImageMissing},
    {"decorative-card", "Cards", "Decorative card (xib)", "PelmoraDecorativeCard.xib",
     "titles, subtitles and the bundle's icons as illustrations.", buildDecorativeCards},
    {"header-card", "Cards", "PelmoraHeaderCard (xib)", "PelmoraHeaderCard.xib",
     "prompt, title, action and a bundle icon, tinted.", buildHeaderCards},
    {"loan-info", "Cards", "PelmoraLoanInfo (xib)", "PelmoraLoanInfo.xib",
     "loanId, amount and period, filled and empty.", buildLoanInfo},
    {"tips", "Cards", "PelmoraTips (xib)", "PelmoraTips.xib", "text and link from the file.",
     buildTips},
    {"stepper-circular", "Progress and dates", "Circular stepper (xib)",
     "PelmoraStepperCircular.xib",
     "names, percentages and both counter forms from the file order of stepCount and "
     "currentStep.",
     buildSteppers},
    {"stepper-list", "Progress and dates", "PelmoraStepperList (xib)", "PelmoraStepperList.xib",
     "the list's place from the file; its stages from the page.", buildStepperList},
    {"progress-ring", "Progress and dates", "Progress ring (xib)",
     "PelmoraCircularProgressView.xib",
     "seven rings, one with lineWidth 4 (drawn again when woken); the fractions from the page.",
     buildRings},
    {"date-picker", "Progress and dates", "Date picker (xib)", "PelmoraLinearDatePicker.xib",
     "the title and the picker's height from the file; today pinned, then two taps.",
     buildDatePicker},
    {"tabs", "Navigation", "PelmoraTab (xib)", "PelmoraTab.xib",
     "the tab view and its height from the file; the tabs and their pages from the page.",
     buildTabs},
    {"top-bar-default", "Navigation", "Top bar (storyboard)", "PelmoraTopBar.storyboard",
     "the bar's scene and the screens' scenes; the page pushes two screens and adds the items.",
     buildTopBar},
};

} // namespace

NS_DEFINE_CLASS(PinnedClock, nullptr)
NS_DEFINE_CLASS(LayoutTopBarScreen,
                [](NSClass& c) { c.method("openDetail:", &LayoutTopBarScreen::openDetail); })

void addLayoutFilePages(std::vector<Page>& pages) {
    for (const LayoutPage& page : kLayoutPages)
        pages.push_back(
            {std::string(page.twin) + "-from-layout-file", page.subsystem, page.title,
             std::string("Decoded from gallery/layouts/") + page.file + ": " + page.shows,
             page.build});
}

} // namespace gallery
