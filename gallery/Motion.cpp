// The catalogue's motions. Each is a small scene built as a catalogue page is (a window of the
// main screen's size with a heading and a content stack), started the way a host or a person
// starts it, and then played on the virtual clock: the window is rendered at fixed instants
// after the start. Every scene begins on a fresh clock at 0, so the frames do not depend on
// what ran before it.
#include "Motion.h"

#include "Catalogue.h"
#include "PelmoraDesignSystem/controls/PelmoraButton.h"
#include "PelmoraDesignSystem/controls/PelmoraSwitch.h"
#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "PelmoraDesignSystem/input/PelmoraDropdown.h"
#include "PelmoraDesignSystem/navigation/PelmoraTab.h"
#include "PelmoraDesignSystem/navigation/PelmoraTopBar.h"
#include "PelmoraDesignSystem/overlays/PelmoraBottomDialog.h"
#include "PelmoraDesignSystem/overlays/PelmoraBottomSheet.h"
#include "PelmoraDesignSystem/overlays/PelmoraDialog.h"
#include "PelmoraDesignSystem/overlays/PelmoraSnackbar.h"
#include "PelmoraDesignSystem/overlays/PelmoraToast.h"
#include "PelmoraDesignSystem/progress/PelmoraCircularProgressView.h"
#include "PelmoraDesignSystem/progress/PelmoraStepperCircular.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/render/CARenderer.h"
#include "platform/uikit/controllers/UINavigationController.h"
#include "platform/uikit/controllers/UIViewController.h"
#include "platform/uikit/controls/UIImageView.h"
#include "platform/uikit/events/UIApplication.h"
#include "platform/uikit/view/UIResponder.h"
#include "platform/uikit/view/UIScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <webp/encode.h>
#include <webp/mux.h>

namespace gallery {
namespace {

// The strip's layout, in points.
constexpr CGFloat kStripMargin = 16;
constexpr CGFloat kStripGap = 12;
constexpr CGFloat kStripHairline = 1;
constexpr CGFloat kStripLabelHeight = 28;

// How long the clock runs past a motion's end for the still of its finished scene: every
// completion has run by then.
constexpr double kFinishedAfter = 0.5;

/// A motion's scene: `build` fills the page's content at rest and returns what starts the
/// motion (nothing to do when the motion is already scheduled to start at the clock's time).
struct Scene {
    std::string id;
    std::string subsystem;
    std::string title;
    std::string caption;
    double seconds = 0;
    CGFloat height = 0; // the top of the screen the motion needs, in points; 0 for all of it
    std::function<std::function<void()>(UIStackView& content)> build;
};

// A screen of a loan app for the overlays to come up over.
void loanScreen(UIStackView& content) {
    content.setSpacing(12);
    content.addArrangedSubview(
        wrappingLabel("Sisa tagihan", PelmoraFonts::regular(14), PelmoraColors::text80()));
    content.addArrangedSubview(
        wrappingLabel("Rp 2.500.000", PelmoraFonts::bold(28), PelmoraColors::text100()));
    content.addArrangedSubview(wrappingLabel("Cicilan ke-3 dari 6 · jatuh tempo 25 Juli 2024",
                                             PelmoraFonts::regular(14), PelmoraColors::text80()));
    content.addArrangedSubview(pageButton("Bayar sekarang", PelmoraButton::ButtonStyle::filled));
    content.addArrangedSubview(
        pageButton("Lihat rincian pinjaman", PelmoraButton::ButtonStyle::unfilled));
    content.addArrangedSubview(
        wrappingLabel("Riwayat pembayaran", PelmoraFonts::bold(16), PelmoraColors::text100()));
    for (const char* line : {"Cicilan ke-2 · Rp 1.250.000 · lunas 25 Juni 2024",
                             "Cicilan ke-1 · Rp 1.250.000 · lunas 25 Mei 2024"})
        content.addArrangedSubview(
            wrappingLabel(line, PelmoraFonts::regular(14), PelmoraColors::text100()));
}

// A window's root controller whose clear view lies under the page, for presenting overlays.
std::shared_ptr<UIViewController> presenter(UIStackView& content) {
    UIWindow* window = content.window();
    if (!window) return nullptr;
    auto root = UIViewController::makeWithNibName();
    window->setRootViewController(root);
    window->layoutIfNeeded();
    return root;
}

// Presents without the toolkit's cross-dissolve: the overlays are clear until they have
// appeared, so only their own slide shows.
std::function<void()> presentOnStart(UIStackView& content, UIViewControllerRef overlay) {
    auto root = presenter(content);
    return [root, overlay] {
        if (root) root->presentViewController(overlay, false);
    };
}

// A screen of the navigation scene: a bold title and a few lines.
class MotionScreen : public UIViewController {
    NS_OBJECT(MotionScreen, UIViewController)
public:
    std::vector<std::string> lines;

    void viewDidLoad() override {
        view()->setBackgroundColor(PelmoraColors::neutrals00());
        auto stack = UIStackView::makeWithArrangedSubviews({});
        stack->setAxis(UILayoutConstraintAxis::vertical);
        stack->setSpacing(12);
        for (std::size_t i = 0; i < lines.size(); ++i)
            stack->addArrangedSubview(
                wrappingLabel(lines[i], i == 0 ? PelmoraFonts::bold(24) : PelmoraFonts::regular(14),
                              i == 0 ? PelmoraColors::text100() : PelmoraColors::text80()));
        stack->setTranslatesAutoresizingMaskIntoConstraints(false);
        view()->addSubview(stack);
        NSLayoutConstraint::activateConstraints({
            stack->leadingAnchor().constraintEqualToAnchor(view()->leadingAnchor(), 16),
            stack->trailingAnchor().constraintEqualToAnchor(view()->trailingAnchor(), -16),
            stack->topAnchor().constraintEqualToAnchor(view()->topAnchor(), 24),
        });
    }

    static std::shared_ptr<MotionScreen> make(std::string title, std::vector<std::string> lines) {
        auto screen = UIViewController::makeWithNibName<MotionScreen>();
        screen->setTitle(std::move(title));
        screen->lines = std::move(lines);
        return screen;
    }
};

std::function<void()> switchScene(UIStackView& content) {
    content.addArrangedSubview(caption("Set on: the knob slides right as the track fills.", 14));
    auto toggle = UIView::makeWithFrame<PelmoraSwitch>();
    toggle->awakeFromNib();
    auto label = caption("Autodebet cicilan", 14);
    label->setTextColor(PelmoraColors::text100());
    auto line = row({toggle, label}, 12);
    line->setAlignment(UIStackViewAlignment::center);
    // Left-aligned: the row keeps its own width.
    auto holder = row({line, UIView::makeWithFrame()}, 0);
    content.addArrangedSubview(holder);
    settle(content);
    return [toggle] { toggle->setIsOn(true); };
}

std::shared_ptr<PelmoraDialog> confirmation() {
    auto dialog = PelmoraDialog::create("Bayar cicilan sekarang?");
    dialog->setContent("Rp 1.250.000 akan didebit dari rekening BCA Anda yang berakhiran 4821.");
    dialog->addLeftButton("Batal", nullptr);
    dialog->addRightButton("Bayar", nullptr);
    return dialog;
}

std::function<void()> dialogScene(UIStackView& content) {
    loanScreen(content);
    return presentOnStart(content, confirmation());
}

// The dialog at rest in the centre; the host then dismisses it.
std::function<void()> dialogLeaveScene(UIStackView& content) {
    loanScreen(content);
    auto dialog = confirmation();
    presentOnStart(content, dialog)();
    NSRunLoop::mainRunLoop()->advanceBy(0.3);
    return [dialog] { dialog->dismissViewControllerAnimated(true, nullptr); };
}

// A content of the bottom sheet: rows of tenors that tell the sheet their height.
class MotionSheetContent : public UIViewController, public BottomSheetContent {
    NS_OBJECT(MotionSheetContent, UIViewController)
public:
    static constexpr CGFloat rowHeight = 56;
    std::vector<std::pair<std::string, std::string>> rows = {
        {"3 bulan", "Rp 1.024.000 / bulan"},
        {"6 bulan", "Rp 524.000 / bulan"},
        {"12 bulan", "Rp 274.000 / bulan"},
    };

    std::optional<CGSize> getDynamicContentSize() override {
        return CGSize{0, 16 + rowHeight * static_cast<CGFloat>(rows.size())};
    }

    void viewDidLoad() override {
        super::viewDidLoad();
        view()->setBackgroundColor(PelmoraColors::neutrals00());
        auto stack = UIStackView::makeWithArrangedSubviews({});
        stack->setTranslatesAutoresizingMaskIntoConstraints(false);
        stack->setAxis(UILayoutConstraintAxis::vertical);
        view()->addSubview(stack);
        NSLayoutConstraint::activateConstraints({
            stack->topAnchor().constraintEqualToAnchor(view()->topAnchor(), 8),
            stack->leadingAnchor().constraintEqualToAnchor(view()->leadingAnchor(), 16),
            stack->trailingAnchor().constraintEqualToAnchor(view()->trailingAnchor(), -16),
        });
        for (const auto& [name, detail] : rows) {
            auto spacer = UIView::makeWithFrame();
            spacer->setContentHuggingPriority(1, UILayoutConstraintAxis::horizontal);
            auto line = row(
                {wrappingLabel(name, PelmoraFonts::medium(16), PelmoraColors::text100()), spacer,
                 wrappingLabel(detail, PelmoraFonts::regular(14), PelmoraColors::text80())});
            line->setTranslatesAutoresizingMaskIntoConstraints(false);
            line->heightAnchor().constraintEqualToConstant(rowHeight)->setActive(true);
            stack->addArrangedSubview(line);
        }
    }
};

std::function<void()> bottomSheetScene(UIStackView& content) {
    loanScreen(content);
    auto rows = UIViewController::makeWithNibName<MotionSheetContent>();
    return presentOnStart(content, PelmoraBottomSheet::create("Pilih tenor pinjaman", rows, 300));
}

// The sheet at rest at its content's height; a tap on the backdrop would close it the same
// way.
std::function<void()> bottomSheetCloseScene(UIStackView& content) {
    loanScreen(content);
    auto rows = UIViewController::makeWithNibName<MotionSheetContent>();
    auto sheet = PelmoraBottomSheet::create("Pilih tenor pinjaman", rows, 300);
    presentOnStart(content, sheet)();
    NSRunLoop::mainRunLoop()->advanceBy(0.3);
    return [sheet] { sheet->dismissBottomSheet(); };
}

std::function<void()> bottomDialogScene(UIStackView& content) {
    loanScreen(content);
    auto dialog = PelmoraBottomDialog::create();
    dialog->setTitle("Pengajuan berhasil dikirim");
    dialog->setContent("Kami sedang memeriksa data Anda. Hasilnya akan kami kabarkan lewat SMS "
                       "dalam 1 x 24 jam.");
    dialog->setAction("Mengerti", nullptr);
    return presentOnStart(content, dialog);
}

std::shared_ptr<PelmoraToast> showToast(UIStackView& content) {
    loanScreen(content);
    settle(content);
    auto toast = PelmoraToast::create(PelmoraToast::ToastType::success, "Pembayaran berhasil",
                                      PelmoraToast::ToastDuration::short_, 16);
    return toast;
}

std::function<void()> toastRiseScene(UIStackView& content) {
    auto toast = showToast(content);
    UIWindow* window = content.window();
    return [toast, window] { toast->show(window); };
}

// The toast has stayed its two seconds: the fall is due at the clock's time.
std::function<void()> toastLeaveScene(UIStackView& content) {
    auto toast = showToast(content);
    toast->show(content.window());
    NSRunLoop::mainRunLoop()->advanceBy(0.1 + 2.0);
    return [] {};
}

std::shared_ptr<PelmoraSnackbar> snackbar() {
    return PelmoraSnackbar::create(PelmoraSnackbar::SnackbarType::shortAction,
                                   "Pembayaran berhasil dikirim", "Lihat", [] {});
}

std::function<void()> snackbarRiseScene(UIStackView& content) {
    loanScreen(content);
    settle(content);
    auto bar = snackbar();
    UIWindow* window = content.window();
    return [bar, window] {
        if (window) bar->show(*window);
    };
}

std::function<void()> snackbarLeaveScene(UIStackView& content) {
    loanScreen(content);
    settle(content);
    auto bar = snackbar();
    if (UIWindow* window = content.window()) bar->show(*window);
    NSRunLoop::mainRunLoop()->advanceBy(0.1);
    // The action button's own target, as a tap on it sends.
    return [bar] { bar->actionTapped(nullptr); };
}

std::function<void()> progressScene(UIStackView& content) {
    content.setSpacing(16);
    content.addArrangedSubview(caption("A ring from empty to 75 %, and a stepper from 40 % to "
                                       "60 %: the arc's end moves clockwise at an even pace.",
                                       14));
    constexpr CGFloat side = 96;
    auto ring = UIView::makeWithFrame<PelmoraCircularProgressView>(CGRectMake(0, 0, side, side));
    ring->setTranslatesAutoresizingMaskIntoConstraints(false);
    NSLayoutConstraint::activateConstraints({
        ring->widthAnchor().constraintEqualToConstant(side),
        ring->heightAnchor().constraintEqualToConstant(side),
    });
    content.addArrangedSubview(row({ring, UIView::makeWithFrame()}, 0));
    auto stepper = UIView::makeWithFrame<PelmoraStepperCircular>();
    stepper->setStepName("Verifikasi data");
    stepper->setStepDescription("Kami sedang memeriksa data diri Anda");
    stepper->setPercentage(40);
    stepper->awakeFromNib();
    stepper->setStepCount(5);
    stepper->setCurrentStep(2);
    stepper->setBackgroundColor(PelmoraColors::neutrals00());
    stepper->layer().setCornerRadius(8);
    stepper->layer().setBorderWidth(1);
    stepper->layer().setBorderColor(PelmoraColors::neutrals20()->CGColor());
    content.addArrangedSubview(stepper);
    settle(content);
    // The stepper's first fill runs out before the motion starts.
    NSRunLoop::mainRunLoop()->advanceBy(0.5);
    return [ring, stepper] {
        ring->progressAnimation(0.75);
        stepper->setPercentage(60);
        stepper->setCurrentStep(3);
    };
}

std::function<void()> topBarScene(UIStackView& content) {
    UIWindow* window = content.window();
    if (!window) return [] {};
    auto home = MotionScreen::make("Beranda", {"Halo, Rina", "Limit tersedia Rp 12.000.000",
                                               "Ketuk Bantuan untuk membuka rincian."});
    auto topBar = PelmoraTopBar::makeWithRootViewController<PelmoraTopBar>(home);
    window->setRootViewController(topBar);
    window->bringSubviewToFront(topBar->view().get());
    window->layoutIfNeeded();
    NSRunLoop::mainRunLoop()->advanceBy(0.05);
    return [topBar] {
        topBar->pushViewController(
            MotionScreen::make("Rincian Pinjaman",
                               {"Rp 5.000.000", "Tenor 6 bulan · Bunga 1,5% per bulan",
                                "Cicilan berikutnya: Rp 916.667 pada 25 Januari"}),
            true);
    };
}

// One page of the tabs: a grey ground with a heading and lines from the top.
UIViewRef tabPage(const std::string& title, std::vector<std::string> lines) {
    auto ground = UIView::makeWithFrame();
    ground->setBackgroundColor(PelmoraColors::neutrals10());
    auto column = UIStackView::makeWithArrangedSubviews(
        {wrappingLabel(title, PelmoraFonts::bold(16), PelmoraColors::text100())});
    column->setAxis(UILayoutConstraintAxis::vertical);
    column->setSpacing(8);
    for (const auto& line : lines)
        column->addArrangedSubview(
            wrappingLabel(line, PelmoraFonts::regular(14), PelmoraColors::text80()));
    column->setTranslatesAutoresizingMaskIntoConstraints(false);
    ground->addSubview(column);
    NSLayoutConstraint::activateConstraints({
        column->leadingAnchor().constraintEqualToAnchor(ground->leadingAnchor(), 16),
        column->trailingAnchor().constraintEqualToAnchor(ground->trailingAnchor(), -16),
        column->topAnchor().constraintEqualToAnchor(ground->topAnchor(), 16),
    });
    return ground;
}

std::function<void()> tabsScene(UIStackView& content) {
    content.addArrangedSubview(caption("Tap the second tab: it turns blue at once, and the "
                                       "pages scroll to its page.",
                                       14));
    auto tabs = UIView::makeWithFrame<PelmoraTab>();
    tabs->awakeFromNib();
    tabs->setTabItem(
        {TabItem(
             "Aktif", nullptr,
             tabPage("Pinjaman aktif", {"PLM-20231 · Rp 2.500.000", "PLM-20377 · Rp 1.000.000"}),
             true),
         TabItem("Tagihan", nullptr,
                 tabPage("Tagihan bulan ini", {"Cicilan ke-3 · Rp 458.300", "Cicilan ke-1 · "
                                                                            "Rp 347.000"}),
                 false),
         TabItem("Riwayat", nullptr, tabPage("Riwayat", {"PLM-19802 · lunas 14 Maret 2024"}),
                 false)});
    tabs->setTranslatesAutoresizingMaskIntoConstraints(false);
    tabs->heightAnchor().constraintEqualToConstant(240)->setActive(true);
    content.addArrangedSubview(tabs);
    settle(content);
    auto strip = tabs->tabContainer()->tabCollectionView();
    UIViewRef cell;
    if (strip) cell = strip->cellForItemAtIndexPath(NSIndexPath::indexPathForItemInSection(1, 0));
    return [cell] {
        if (cell) tapCentre(*cell);
    };
}

std::shared_ptr<PelmoraDropdown> dropdown(const std::string& title, const std::string& helper,
                                          const std::string& placeholder) {
    auto field = UIView::makeWithFrame<PelmoraDropdown>();
    field->setTitle(title);
    field->setHelperText(helper);
    field->setPlaceholder(placeholder);
    field->awakeFromNib();
    field->setItems({"Karyawan swasta", "Wiraswasta", "Pegawai negeri", "Pelajar / mahasiswa",
                     "Ibu rumah tangga", "Pensiunan", "Lainnya"});
    return field;
}

std::function<void()> dropdownScene(UIStackView& content) {
    content.setSpacing(16);
    content.addArrangedSubview(caption("Tap the trigger: the panel slides up from the bottom "
                                       "edge while the screen dims.",
                                       14));
    auto field = dropdown("Pekerjaan", "Pilih pekerjaan utama Anda", "Pilih pekerjaan");
    field->setText("Wiraswasta");
    content.addArrangedSubview(field);
    content.addArrangedSubview(
        dropdown("Tujuan pinjaman", "Untuk apa dana ini digunakan?", "Pilih tujuan pinjaman"));
    if (UIWindow* window = content.window()) window->makeKeyWindow();
    settle(content);
    // The panel's wheel turns to the chosen row on its own; let it arrive first.
    NSRunLoop::mainRunLoop()->advanceBy(0.3);
    return [field] { tapCentre(*field->dropdownView()); };
}

const std::vector<Scene>& scenes() {
    static const std::vector<Scene> all = {
        {"motion-switch", "Controls", "PelmoraSwitch: off to on",
         "The knob slides to the right end and the blue fill follows it, in 0.2 s.", 0.2, 200,
         switchScene},
        {"motion-dropdown", "Text input", "PelmoraDropdown: opening",
         "A tap on the trigger: the panel slides up from the bottom edge and the screen dims, in "
         "0.3 s.",
         0.3, 0, dropdownScene},
        {"motion-dialog", "Overlays", "PelmoraDialog: appearing",
         "Once presented, the box rises from below the screen to its centre while the backdrop "
         "darkens, in 0.2 s.",
         0.2, 0, dialogScene},
        {"motion-dialog-leave", "Overlays", "PelmoraDialog: leaving",
         "Every dismissal slides the box down below the screen while the backdrop clears, in "
         "0.2 s; the dialog is dismissed at the end.",
         0.2, 0, dialogLeaveScene},
        {"motion-bottom-dialog", "Overlays", "PelmoraBottomDialog: appearing",
         "Once presented, the panel slides up from the bottom edge while the backdrop darkens, "
         "in 0.2 s.",
         0.2, 0, bottomDialogScene},
        {"motion-bottom-sheet", "Overlays", "PelmoraBottomSheet: appearing",
         "Once presented, the sheet rises to its content's height while the backdrop darkens, "
         "in 0.1 s.",
         0.1, 0, bottomSheetScene},
        {"motion-bottom-sheet-close", "Overlays", "PelmoraBottomSheet: closing",
         "Closed: the sheet springs down below the screen (0.3 s, damping 0.8) over the dark "
         "backdrop, which goes with the sheet at the end.",
         0.3, 0, bottomSheetCloseScene},
        {"motion-toast-rise", "Overlays", "PelmoraToast: rising",
         "Shown: the toast rises from below the screen to 16 points above the safe area, in "
         "0.1 s (ease in).",
         0.1, 0, toastRiseScene},
        {"motion-toast-leave", "Overlays", "PelmoraToast: leaving",
         "After its 2 s stay the toast falls below the screen in 0.1 s and removes itself.", 0.1, 0,
         toastLeaveScene},
        {"motion-snackbar-rise", "Overlays", "PelmoraSnackbar: rising",
         "Shown: the bar rises from below the screen to the safe area's edge, in 0.1 s.", 0.1, 0,
         snackbarRiseScene},
        {"motion-snackbar-leave", "Overlays", "PelmoraSnackbar: leaving",
         "Its action tapped: the bar falls below the screen in 0.1 s and removes itself.", 0.1, 0,
         snackbarLeaveScene},
        {"motion-tabs", "Navigation", "PelmoraTab: switching",
         "A tap on the second tab selects it at once; the pages scroll to its page in 0.3 s.", 0.3,
         430, tabsScene},
        {"motion-top-bar-push", "Navigation", "Top bar: pushing a screen",
         "The detail slides in from the right over the home screen, which moves left under a "
         "light shade; the bar changes to the back arrow and the new title, in 0.35 s.",
         UINavigationController::transitionDuration, 0, topBarScene},
        {"motion-progress", "Progress and dates", "Progress ring: filling",
         "PelmoraCircularProgressView and PelmoraStepperCircular at their default duration "
         "(0.25 s), linear.",
         0.25, 380, progressScene},
    };
    return all;
}

const Scene* sceneNamed(const std::string& id) {
    for (const auto& scene : scenes())
        if (scene.id == id) return &scene;
    return nullptr;
}

// A fresh start for a scene: nothing scheduled, virtual time at 0, no touch or first
// responder left by whatever ran before.
void resetClock() {
    NSRunLoop::mainRunLoop()->reset();
    auto& clock = pelmora::detail::Clock::shared();
    clock.useVirtualTime();
    clock.resetVirtualTime(0);
    UIResponder::forceResignFirstResponder();
    UIApplication::sharedApplication()->resetInput();
    UIView::setAnimationsEnabled(true);
}

// The motions' surroundings for the length of a scope: the screen at the scale rendered at,
// then the screen's scale and the clock's time and mode put back (what the scenes left
// scheduled is dropped).
class MotionScope {
public:
    explicit MotionScope(CGFloat scale)
        : scale_(UIScreen::mainScreen()->scale())
        , time_(NSRunLoopCurrentTime())
        , virtual_(pelmora::detail::Clock::shared().isVirtual()) {
        PelmoraFonts::registerPelmoraFont();
        if (std::isfinite(scale) && scale > 0) UIScreen::mainScreen()->setScale(scale);
    }
    ~MotionScope() {
        resetClock();
        auto& clock = pelmora::detail::Clock::shared();
        clock.resetVirtualTime(time_);
        if (!virtual_) clock.useRealTime();
        UIScreen::mainScreen()->setScale(scale_);
    }
    MotionScope(const MotionScope&) = delete;
    MotionScope& operator=(const MotionScope&) = delete;

private:
    CGFloat scale_;
    NSTimeInterval time_;
    bool virtual_;
};

int frameCount(double seconds) {
    return std::max(1, static_cast<int>(std::ceil(seconds * kMotionFramesPerSecond - 1e-6)));
}

/// Builds the scene, renders it before the start (instant 0), starts it and renders at each of
/// `instants` (seconds after the start, ascending). `frame` receives each image with its index
/// into `instants` (0 for the still before the start). False with `error` set when a render
/// failed; the scene is torn down either way.
bool play(const Scene& scene, CGFloat scale, const std::vector<double>& instants,
          const std::function<void(std::size_t, const CGImage&)>& frame, std::string* error) {
    resetClock();
    std::function<void()> start;
    Page page{scene.id, scene.subsystem, scene.title, scene.caption,
              [&](UIStackView& content) { start = scene.build(content); }};
    auto window = buildWindow(page);
    CGSize size = window->bounds().size;
    if (scene.height > 0) size.height = std::min(size.height, scene.height);
    auto renderer = CARenderer::renderer();
    renderer->setScale(scale);
    CGImage image;
    bool ok = true;
    auto render = [&](std::size_t index) {
        window->layoutIfNeeded();
        auto result = renderer->render(*window, size, image);
        if (!result) {
            if (error) *error = result.message;
            return false;
        }
        frame(index, image);
        return true;
    };
    auto loop = NSRunLoop::mainRunLoop();
    double origin = 0; // the clock's time when the start returned
    for (std::size_t i = 0; i < instants.size() && ok; ++i) {
        if (i == 0) {
            ok = render(0);
            if (start) start();
            continue;
        }
        if (i == 1) origin = NSRunLoopCurrentTime();
        loop->runUntilDate(origin + instants[i]);
        ok = render(i);
    }
    // Drops what the scene left in flight, so that its animations let go of the views.
    loop->reset();
    window->setRootViewController(nullptr);
    return ok;
}

// Un-premultiplies Cairo's ARGB32 into WebP's ARGB.
void toWebPPicture(const CGImage& image, WebPPicture& picture) {
    for (int y = 0; y < image.height; ++y) {
        const auto* source = reinterpret_cast<const std::uint32_t*>(image.pixels.data() +
                                                                    std::size_t(y) * image.stride);
        std::uint32_t* target = picture.argb + std::size_t(y) * picture.argb_stride;
        for (int x = 0; x < image.width; ++x) {
            std::uint32_t p = source[x];
            std::uint32_t a = p >> 24;
            if (a == 255 || a == 0) {
                target[x] = a ? p : 0;
                continue;
            }
            auto channel = [&](int shift) {
                std::uint32_t c = (p >> shift) & 0xFF;
                return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a) << shift;
            };
            target[x] = (a << 24) | channel(16) | channel(8) | channel(0);
        }
    }
}

bool samePixels(const CGImage& a, const CGImage& b) {
    return a.width == b.width && a.height == b.height && a.stride == b.stride &&
           a.pixels == b.pixels;
}

// Collects the frames of one WebP: a run of equal frames is stored as one frame that lasts
// as long as the run.
class AnimationWriter {
public:
    ~AnimationWriter() {
        if (encoder_) WebPAnimEncoderDelete(encoder_);
    }

    bool add(const CGImage& image, int startMilliseconds, std::string* error) {
        if (!encoder_) {
            WebPAnimEncoderOptions options;
            if (!WebPAnimEncoderOptionsInit(&options)) return fail("libwebp is not usable", error);
            options.anim_params.loop_count = 0; // for ever
            options.anim_params.bgcolor = 0xFFFFFFFF;
            options.minimize_size = 0;
            options.allow_mixed = 0;
            options.verbose = 0;
            encoder_ = WebPAnimEncoderNew(image.width, image.height, &options);
            if (!encoder_) return fail("the WebP encoder could not start", error);
            if (!WebPConfigInit(&config_) || !WebPConfigLosslessPreset(&config_, 4))
                return fail("libwebp is not usable", error);
            config_.thread_level = 0; // one thread: the same bytes everywhere
            width_ = image.width;
            height_ = image.height;
        }
        if (image.width != width_ || image.height != height_)
            return fail("the frames differ in size", error);
        if (frames_ > 0 && samePixels(image, previous_)) return true;
        WebPPicture picture;
        if (!WebPPictureInit(&picture)) return fail("libwebp is not usable", error);
        picture.use_argb = 1;
        picture.width = image.width;
        picture.height = image.height;
        if (!WebPPictureAlloc(&picture)) return fail("out of memory for a WebP frame", error);
        toWebPPicture(image, picture);
        bool added = WebPAnimEncoderAdd(encoder_, &picture, startMilliseconds, &config_);
        WebPPictureFree(&picture);
        if (!added) return fail(WebPAnimEncoderGetError(encoder_), error);
        previous_ = image;
        ++frames_;
        return true;
    }

    /// Ends the last frame at `endMilliseconds` and writes the file.
    bool write(int endMilliseconds, const std::string& path, std::string* error) {
        if (!encoder_) return fail("no frames", error);
        if (!WebPAnimEncoderAdd(encoder_, nullptr, endMilliseconds, nullptr))
            return fail(WebPAnimEncoderGetError(encoder_), error);
        WebPData data;
        WebPDataInit(&data);
        if (!WebPAnimEncoderAssemble(encoder_, &data)) {
            WebPDataClear(&data);
            return fail(WebPAnimEncoderGetError(encoder_), error);
        }
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data.bytes),
                   static_cast<std::streamsize>(data.size));
        file.close();
        WebPDataClear(&data);
        if (!file) return fail("cannot write " + path, error);
        return true;
    }

    int frames() const { return frames_; }

private:
    static bool fail(const std::string& message, std::string* error) {
        if (error) *error = message;
        return false;
    }

    WebPAnimEncoder* encoder_ = nullptr;
    WebPConfig config_{};
    int width_ = 0;
    int height_ = 0;
    int frames_ = 0;
    CGImage previous_;
};

std::string millisecondsLabel(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%d ms", static_cast<int>(std::lround(seconds * 1000)));
    return text;
}

// Lays the strip's frames out as views and renders them to a PNG at `scale`.
bool writeStrip(const std::vector<CGImage>& frames, const std::vector<double>& instants,
                CGSize frameSize, CGFloat scale, const std::string& path, std::string* error) {
    CGSize size = motionStripSize(frameSize);
    auto strip = UIView::makeWithFrame({{0, 0}, size});
    strip->setBackgroundColor(PelmoraColors::neutrals10());
    for (int i = 0; i < kMotionStripFrames && i < static_cast<int>(frames.size()); ++i) {
        CGRect rect = motionStripFrameRect(i, frameSize);
        auto line = UIView::makeWithFrame(CGRectInset(rect, -kStripHairline, -kStripHairline));
        line->setBackgroundColor(PelmoraColors::neutrals40());
        strip->addSubview(line);
        auto picture = UIImageView::makeWithImage(
            UIImage::imageWithCGImage(std::make_shared<CGImage>(frames[i]), scale));
        picture->setFrame(rect);
        strip->addSubview(picture);
        auto label = caption(millisecondsLabel(instants[i]), 14);
        label->setFont(PelmoraFonts::medium(14));
        label->setTextColor(PelmoraColors::text100());
        label->setTextAlignment(NSTextAlignment::center);
        label->setFrame({{rect.origin.x, CGRectGetMaxY(rect) + kStripHairline},
                         {rect.size.width, kStripLabelHeight}});
        strip->addSubview(label);
    }
    strip->layoutIfNeeded();
    auto renderer = CARenderer::renderer();
    renderer->setScale(scale);
    auto result = renderer->renderToPNG(*strip, path);
    if (!result && error) *error = result.message;
    return result.ok();
}

// Renders one motion into `out`; false with `error` set when it could not be written.
bool renderMotion(const Scene& scene, const std::filesystem::path& out, CGFloat scale,
                  Motion& motion, std::string* error) {
    const int frames = frameCount(scene.seconds);
    const double end = double(frames) / kMotionFramesPerSecond;
    // The WebP's instants, then the strip's, played together in time order.
    std::vector<double> webpInstants, stripInstants;
    for (int k = 0; k <= frames; ++k)
        webpInstants.push_back(double(k) / kMotionFramesPerSecond);
    for (int j = 0; j < kMotionStripFrames; ++j)
        stripInstants.push_back(end * j / (kMotionStripFrames - 1));
    std::vector<double> instants = webpInstants;
    instants.insert(instants.end(), stripInstants.begin(), stripInstants.end());
    std::sort(instants.begin(), instants.end());
    instants.erase(std::unique(instants.begin(), instants.end(),
                               [](double a, double b) { return std::abs(a - b) < 1e-9; }),
                   instants.end());
    auto indexOf = [](const std::vector<double>& list, double t) -> int {
        for (std::size_t i = 0; i < list.size(); ++i)
            if (std::abs(list[i] - t) < 1e-9) return static_cast<int>(i);
        return -1;
    };

    AnimationWriter webp;
    std::vector<CGImage> stripFrames(kMotionStripFrames);
    CGSize frameSize{};
    bool written = true;
    std::string failure;
    bool played = play(
        scene, scale, instants,
        [&](std::size_t index, const CGImage& image) {
            const double t = instants[index];
            frameSize = {image.width / scale, image.height / scale};
            if (int k = indexOf(webpInstants, t); k >= 0 && written) {
                int start =
                    k == 0 ? 0 : kMotionFirstHoldMilliseconds + (k - 1) * kMotionFrameMilliseconds;
                written = webp.add(image, start, &failure);
            }
            if (int j = indexOf(stripInstants, t); j >= 0) stripFrames[j] = image;
        },
        &failure);
    if (!played || !written) {
        if (error) *error = failure;
        return false;
    }
    const int milliseconds = kMotionFirstHoldMilliseconds +
                             (frames - 1) * kMotionFrameMilliseconds + kMotionLastHoldMilliseconds;
    motion.id = scene.id;
    motion.subsystem = scene.subsystem;
    motion.title = scene.title;
    motion.caption = scene.caption;
    motion.animationFile = scene.id + ".webp";
    motion.stripFile = scene.id + "-strip.png";
    motion.frames = frames + 1;
    motion.seconds = scene.seconds;
    motion.frameSize = frameSize;
    motion.fileFrames = webp.frames();
    motion.milliseconds = milliseconds;
    if (!webp.write(milliseconds, (out / motion.animationFile).string(), &failure) ||
        !writeStrip(stripFrames, stripInstants, frameSize, scale, (out / motion.stripFile).string(),
                    &failure)) {
        if (error) *error = failure;
        return false;
    }
    return true;
}

std::vector<Motion> render(const std::string& outDir, CGFloat scale,
                           const std::vector<const Scene*>& chosen,
                           std::vector<std::string>* errors) {
    std::vector<Motion> motions;
    std::filesystem::path out = outDir;
    std::error_code made;
    std::filesystem::create_directories(out, made);
    if (made) {
        if (errors) errors->push_back("motions: cannot create " + outDir + ": " + made.message());
        return motions;
    }
    MotionScope scope(scale);
    for (const Scene* scene : chosen) {
        Motion motion;
        std::string error;
        if (renderMotion(*scene, out, scale, motion, &error))
            motions.push_back(std::move(motion));
        else if (errors)
            errors->push_back(scene->id + ": " + error);
    }
    return motions;
}

} // namespace

NS_DEFINE_CLASS(MotionScreen, nullptr)
NS_DEFINE_CLASS(MotionSheetContent, nullptr)

std::vector<Motion> renderMotions(const std::string& outDir, CGFloat scale,
                                  std::vector<std::string>* errors) {
    std::vector<const Scene*> all;
    for (const auto& scene : scenes())
        all.push_back(&scene);
    return render(outDir, scale, all, errors);
}

std::vector<Motion> renderMotions(const std::string& outDir, CGFloat scale,
                                  const std::vector<std::string>& ids,
                                  std::vector<std::string>* errors) {
    std::vector<const Scene*> chosen;
    for (const auto& scene : scenes())
        if (std::find(ids.begin(), ids.end(), scene.id) != ids.end()) chosen.push_back(&scene);
    for (const auto& id : ids)
        if (!sceneNamed(id) && errors) errors->push_back(id + ": no such motion");
    return render(outDir, scale, chosen, errors);
}

std::vector<std::string> motionIds() {
    std::vector<std::string> ids;
    for (const auto& scene : scenes())
        ids.push_back(scene.id);
    return ids;
}

bool renderMotionStill(const std::string& id, CGFloat scale, bool finished, CGImage& into) {
    into = CGImage{};
    const Scene* scene = sceneNamed(id);
    if (!scene) return false;
    MotionScope scope(scale);
    std::vector<double> instants{0};
    if (finished) instants.push_back(scene->seconds + kFinishedAfter);
    bool got = false;
    bool ok = play(
        *scene, scale, instants,
        [&](std::size_t index, const CGImage& image) {
            if (index + 1 == instants.size()) {
                into = image;
                got = true;
            }
        },
        nullptr);
    if (!ok || !got) into = CGImage{};
    return ok && got;
}

CGSize motionStripSize(CGSize frame) {
    CGFloat cell = frame.width + 2 * kStripHairline;
    return {2 * kStripMargin + kMotionStripFrames * cell + (kMotionStripFrames - 1) * kStripGap,
            2 * kStripMargin + frame.height + 2 * kStripHairline + kStripLabelHeight};
}

CGRect motionStripFrameRect(int index, CGSize frame) {
    CGFloat cell = frame.width + 2 * kStripHairline;
    return {
        {kStripMargin + index * (cell + kStripGap) + kStripHairline, kStripMargin + kStripHairline},
        frame};
}

} // namespace gallery
