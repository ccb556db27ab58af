// Every component built, shown, used and dismissed as a host does, round after round: once the
// clock has run out, the number of live objects is back where the round started. A retain
// cycle (a closure holding its owner, a back reference kept strongly, an animation that never
// lets go) leaves objects behind on every round and shows up here with their class names.
#include "Catalogue.h"
#include "PelmoraDesignSystem/cards/PelmoraCard.h"
#include "PelmoraDesignSystem/cards/PelmoraDecorativeCard.h"
#include "PelmoraDesignSystem/cards/PelmoraHeaderCard.h"
#include "PelmoraDesignSystem/cards/PelmoraLoanInfo.h"
#include "PelmoraDesignSystem/cards/PelmoraTips.h"
#include "PelmoraDesignSystem/controls/PelmoraButton.h"
#include "PelmoraDesignSystem/controls/PelmoraChips.h"
#include "PelmoraDesignSystem/controls/PelmoraSwitch.h"
#include "PelmoraDesignSystem/controls/SelectionControl.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "PelmoraDesignSystem/foundations/PelmoraLabel.h"
#include "PelmoraDesignSystem/foundations/UIPelmoraBaseView.h"
#include "PelmoraDesignSystem/input/DropdownItemView.h"
#include "PelmoraDesignSystem/input/DropdownView.h"
#include "PelmoraDesignSystem/input/MultilineTextField.h"
#include "PelmoraDesignSystem/input/PelmoraDropdown.h"
#include "PelmoraDesignSystem/input/PelmoraMultilineTextField.h"
#include "PelmoraDesignSystem/input/PelmoraPasswordTextField.h"
#include "PelmoraDesignSystem/input/PelmoraTextField.h"
#include "PelmoraDesignSystem/input/TextField.h"
#include "PelmoraDesignSystem/navigation/PelmoraBottomBarController.h"
#include "PelmoraDesignSystem/navigation/PelmoraBottomBarItem.h"
#include "PelmoraDesignSystem/navigation/PelmoraTab.h"
#include "PelmoraDesignSystem/navigation/PelmoraTopBar.h"
#include "PelmoraDesignSystem/navigation/TabCell.h"
#include "PelmoraDesignSystem/navigation/TabContainer.h"
#include "PelmoraDesignSystem/navigation/TapPageContainer.h"
#include "PelmoraDesignSystem/overlays/BottomSheetContent.h"
#include "PelmoraDesignSystem/overlays/PelmoraAlertBox.h"
#include "PelmoraDesignSystem/overlays/PelmoraBottomDialog.h"
#include "PelmoraDesignSystem/overlays/PelmoraBottomSheet.h"
#include "PelmoraDesignSystem/overlays/PelmoraDialog.h"
#include "PelmoraDesignSystem/overlays/PelmoraFullDialog.h"
#include "PelmoraDesignSystem/overlays/PelmoraSnackbar.h"
#include "PelmoraDesignSystem/overlays/PelmoraToast.h"
#include "PelmoraDesignSystem/progress/PelmoraCircularProgressView.h"
#include "PelmoraDesignSystem/progress/PelmoraLinearDatePicker.h"
#include "PelmoraDesignSystem/progress/PelmoraStepperCircular.h"
#include "PelmoraDesignSystem/progress/PelmoraStepperList.h"
#include "platform/foundation/LiveObjects.h"
#include "platform/render/CARenderer.h"
#include "platform/uikit/bars/UINavigationBar.h"
#include "platform/uikit/bars/UITabBar.h"
#include "platform/uikit/layout/UILayoutGuide.h"
#include "support/EventDriver.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using pelmora::test::EventDriver;
using pelmora::test::WindowTest;

namespace {

// What a round has to work with: the key window, a finger, and the window's root screen (made
// afresh for each round).
struct Host;
struct Stage {
    UIWindow& window;
    EventDriver& driver;
    UIViewController& root;
    std::shared_ptr<Host> host; // the delegate of whatever the round builds

    // Pins the view under the top of the root screen's safe area, 16 in from the sides.
    void place(const UIViewRef& view, CGFloat height = 0) const {
        UIView& screen = *root.view();
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        screen.addSubview(view);
        UILayoutGuide& safe = screen.safeAreaLayoutGuide();
        NSLayoutConstraint::activateConstraints({
            view->topAnchor().constraintEqualToAnchor(safe.topAnchor(), 16),
            view->leadingAnchor().constraintEqualToAnchor(screen.leadingAnchor(), 16),
            view->trailingAnchor().constraintEqualToAnchor(screen.trailingAnchor(), -16),
        });
        if (height > 0) view->heightAnchor().constraintEqualToConstant(height)->setActive(true);
        window.layoutIfNeeded();
    }
    // One frame of the window, laid out first, at scale 1.
    void render() const {
        window.layoutIfNeeded();
        auto renderer = CARenderer::renderer();
        renderer->setScale(1);
        CGImage frame;
        renderer->render(window, frame);
    }
    // Plays `seconds` of the clock and lays out, so that the next tap lands where views are.
    void settle(double seconds = 0.5) const {
        EventDriver::advance(seconds);
        window.layoutIfNeeded();
    }
};

template <class T> void collect(UIView& view, std::vector<T*>& found) {
    if (auto match = dynamic_cast<T*>(&view)) found.push_back(match);
    for (const auto& subview : view.subviews())
        collect(*subview, found);
}
template <class T> std::vector<T*> find(UIView& view) {
    std::vector<T*> found;
    collect(view, found);
    return found;
}

// The visible, enabled controls of a tree, left to right.
std::vector<UIControl*> controlsOf(UIView& view) {
    std::vector<UIControl*> shown;
    for (UIControl* control : find<UIControl>(view))
        if (!control->isHidden() && control->alpha() > 0 && control->window())
            shown.push_back(control);
    std::sort(shown.begin(), shown.end(),
              [](UIControl* a, UIControl* b) { return a->frame().origin.x < b->frame().origin.x; });
    return shown;
}

void tapCell(Stage& stage, UICollectionView& list, NSInteger item) {
    stage.window.layoutIfNeeded();
    if (auto cell = list.cellForItemAtIndexPath(NSIndexPath::indexPathForItemInSection(item, 0)))
        stage.driver.tap(*cell);
}

UIImageRef libraryImage(const char* name) {
    return UIImage::imageNamed(name, UIPelmoraBaseView::bundle());
}

// A host object that takes every delegate call and does nothing with it.
struct Host : NSObject,
              PelmoraCardDelegate,
              PelmoraDecorativeCardDelegate,
              PelmoraHeaderCardDelegate,
              PelmoraTipsDelegate,
              PelmoraChipsDelegate,
              PelmoraAlertBoxDelegate,
              PelmoraTextFieldDelegate,
              PelmoraMultilineTextFieldDelegate,
              PelmoraDropdownDelegate,
              PelmoraLinearDatePickerDelegate,
              PelmoraStepperCircularDelegate {
    void decorativeCardTapped(PelmoraDecorativeCard&) override { ++calls; }
    void headerCardActionTapped() override { ++calls; }
    void tipsLinkTapped(PelmoraTips&) override { ++calls; }
    void multilineTextFieldDidChange(PelmoraMultilineTextField&) override { ++calls; }
    void dropdownItemChanged(PelmoraDropdown&) override { ++calls; }
    void datePickerDidSelect(const NSDate&) override { ++calls; }
    void stepperTapped(PelmoraStepperCircular&) override { ++calls; }
    int calls = 0;
};

// The content of a sheet: a column of buttons, one of which closes the sheet from inside.
class LeakSheetContent : public UIViewController, public BottomSheetContent {
    NS_OBJECT(LeakSheetContent, UIViewController)
public:
    void viewDidLoad() override {
        UIViewController::viewDidLoad();
        close = PelmoraButton::create();
        close->setTitle("Tutup", UIControlStateNormal);
        close->setTranslatesAutoresizingMaskIntoConstraints(false);
        view()->addSubview(close);
        NSLayoutConstraint::activateConstraints({
            close->topAnchor().constraintEqualToAnchor(view()->topAnchor(), 16),
            close->leadingAnchor().constraintEqualToAnchor(view()->leadingAnchor(), 16),
            close->trailingAnchor().constraintEqualToAnchor(view()->trailingAnchor(), -16),
        });
        // Weakly: the content owns the button, which owns this action.
        std::weak_ptr<LeakSheetContent> weak = self<LeakSheetContent>();
        close->addAction(
            [weak](UIControl&) {
                if (auto content = weak.lock()) content->dismissBottomSheet();
            },
            UIControlEventTouchUpInside);
    }
    std::optional<CGSize> getDynamicContentSize() override { return CGSize{390, 120}; }
    std::shared_ptr<PelmoraButton> close;
};
NS_DEFINE_CLASS(LeakSheetContent, nullptr)

// One component's life in a round. `build` makes it and puts it on the stage (in the root
// screen, presented, or shown as an overlay) and returns what the host keeps; `use` acts on it as
// a person would; `dismiss` takes it away as a host or a person does. Frames are rendered after
// `build` and after `use`.
struct Row {
    const char* name;
    std::function<std::shared_ptr<NSObject>(Stage&)> build;
    std::function<void(Stage&, NSObject&)> use;
    std::function<void(Stage&, NSObject&)> dismiss;
};

template <class T> T& as(NSObject& object) {
    return dynamic_cast<T&>(object);
}

// Taken off the screen it was placed in.
void removeView(Stage&, NSObject& view) {
    as<UIView>(view).removeFromSuperview();
}

// Presents a controller from the root screen, animated, and lets the presentation finish.
void presentFromRoot(Stage& stage, const UIViewControllerRef& controller) {
    stage.root.presentViewController(controller, true);
    stage.settle(1);
}

const std::vector<Row>& rows() {
    static const std::vector<Row> table = {
        {"PelmoraLabel",
         [](Stage& s) {
             auto label = PelmoraLabel::make(PelmoraTypography::regular14);
             label->setText("Sisa tagihan Rp 2.500.000");
             s.place(label);
             return label;
         },
         nullptr, removeView},
        {"PelmoraButton",
         [](Stage& s) {
             auto button = PelmoraButton::create();
             button->setStyle(PelmoraButton::ButtonStyle::filled);
             button->setTitle("Bayar", UIControlStateNormal);
             // The host's action refers to the button weakly, as it must.
             std::weak_ptr<PelmoraButton> weak = button;
             button->addAction(
                 [weak](UIControl&) {
                     if (auto b = weak.lock()) b->setEnabled(!b->isEnabled());
                 },
                 UIControlEventTouchUpInside);
             s.place(button);
             return button;
         },
         [](Stage& s, NSObject& b) {
             s.driver.tap(as<UIView>(b), 2);
             as<PelmoraButton>(b).setStyle(PelmoraButton::ButtonStyle::unfilled);
         },
         removeView},
        {"PelmoraSwitch",
         [](Stage& s) {
             auto toggle = UIView::makeWithFrame<PelmoraSwitch>();
             toggle->awakeFromNib();
             s.place(toggle, 20);
             return toggle;
         },
         [](Stage& s, NSObject& t) {
             s.driver.tap(as<UIView>(t));
             s.settle();
             s.driver.tap(as<UIView>(t));
         },
         removeView},
        {"PelmoraCheckbox and PelmoraRadioButton",
         [](Stage& s) {
             auto column = UIStackView::makeWithArrangedSubviews({});
             column->setAxis(UILayoutConstraintAxis::vertical);
             auto box = PelmoraCheckbox::create();
             box->setTitle(std::string("Saya setuju"), UIControlStateNormal);
             auto radio = PelmoraRadioButton::create();
             radio->setTitle(std::string("Tenor 6 bulan"), UIControlStateNormal);
             column->addArrangedSubview(box);
             column->addArrangedSubview(radio);
             s.place(column);
             return column;
         },
         [](Stage& s, NSObject& c) {
             for (UIControl* control : find<SelectionControl>(as<UIView>(c)))
                 s.driver.tap(*control, 2);
         },
         removeView},
        {"PelmoraChips",
         [](Stage& s) {
             auto chips = UIView::makeWithFrame<PelmoraChips>();
             chips->setItems({{"Semua", true}, {"Aktif", false}, {"Lunas", false}});
             chips->setDelegate(s.host);
             s.place(chips, 40);
             return chips;
         },
         [](Stage& s, NSObject& c) {
             auto& chips = as<PelmoraChips>(c);
             chips.setAllowsMultipleSelection(true);
             for (NSInteger i : {1, 2, 1})
                 tapCell(s, *chips.collectionView(), i);
             chips.setItems({{"Baru", false}});
         },
         removeView},
        {"PelmoraCard",
         [](Stage& s) {
             auto card = UIView::makeWithFrame<PelmoraCard>({{0, 0}, {358, 0}});
             card->setType("doubleAction");
             card->setTitle("Pinjaman Tunai");
             card->setContent("Cair dalam 1 x 24 jam");
             card->setPrimaryButtonTitle("Ajukan");
             card->setSecondaryButtonTitle("Detail");
             card->awakeFromNib();
             s.place(card);
             return card;
         },
         [](Stage& s, NSObject& c) {
             as<PelmoraCard>(c).setDelegate(s.host);
             for (UIControl* button : controlsOf(as<UIView>(c)))
                 if (button != &as<UIControl>(c)) s.driver.tap(*button);
         },
         removeView},
        {"PelmoraDecorativeCard",
         [](Stage& s) {
             auto card = UIView::makeWithFrame<PelmoraDecorativeCard>();
             card->setTitle("Undang teman");
             card->setSubtitle("Dapatkan bonus");
             card->setIcon(libraryImage("ic_success"));
             card->awakeFromNib();
             s.place(card);
             return card;
         },
         [](Stage& s, NSObject& c) {
             as<PelmoraDecorativeCard>(c).setDelegate(s.host);
             s.driver.tap(as<UIView>(c));
         },
         removeView},
        {"PelmoraHeaderCard",
         [](Stage& s) {
             auto card = UIView::makeWithFrame<PelmoraHeaderCard>();
             card->setTitle("Limit Anda");
             card->setPrompt("Naikkan limit");
             card->setAction("Lihat");
             card->setIcon(libraryImage("ic_success"));
             card->awakeFromNib();
             s.place(card);
             return card;
         },
         [](Stage& s, NSObject& c) {
             auto& card = as<PelmoraHeaderCard>(c);
             card.setDelegate(s.host);
             s.driver.tap(*card.actionButton());
         },
         removeView},
        {"PelmoraLoanInfo",
         [](Stage& s) {
             auto info = UIView::makeWithFrame<PelmoraLoanInfo>();
             info->setLoanId("PL-2024-0001");
             info->setAmount("Rp 5.000.000");
             info->setPeriod("6 bulan");
             info->awakeFromNib();
             s.place(info);
             return info;
         },
         [](Stage&, NSObject& i) { as<PelmoraLoanInfo>(i).setAmount("Rp 6.000.000"); }, removeView},
        {"PelmoraTips",
         [](Stage& s) {
             auto tips = UIView::makeWithFrame<PelmoraTips>();
             tips->setText("Bayar tepat waktu untuk menaikkan limit.");
             tips->setLink("Pelajari");
             tips->awakeFromNib();
             s.place(tips);
             return tips;
         },
         [](Stage& s, NSObject& t) {
             auto& tips = as<PelmoraTips>(t);
             tips.setDelegate(s.host);
             s.driver.tap(*tips.linkLabel());
         },
         removeView},
        {"PelmoraAlertBox",
         [](Stage& s) {
             auto box = UIView::makeWithFrame<PelmoraAlertBox>();
             box->setType("warning");
             box->setMessage("Tagihan jatuh tempo besok");
             box->setActionText("Bayar");
             box->awakeFromNib();
             s.place(box);
             return box;
         },
         [](Stage& s, NSObject& b) {
             auto& box = as<PelmoraAlertBox>(b);
             box.setDelegate(s.host);
             s.driver.tap(*box.actionButton());
             s.driver.tap(*box.dismissButton());
         },
         removeView},
        {"PelmoraTextField",
         [](Stage& s) {
             auto field = UIView::makeWithFrame<PelmoraTextField>();
             field->setTitle("Nomor HP");
             field->setPlaceholder("08xx");
             field->setInputType("phone");
             field->setMaxLength(13);
             field->awakeFromNib();
             field->setDelegate(s.host);
             s.place(field);
             return field;
         },
         [](Stage& s, NSObject& f) {
             auto& field = as<PelmoraTextField>(f);
             s.driver.tap(*field.textField());
             s.driver.type("0812345");
             s.driver.deleteBackward(2);
             field.showError("Nomor tidak valid");
             s.settle();
             field.hideError();
             field.resignFirstResponder();
         },
         removeView},
        {"PelmoraPasswordTextField",
         [](Stage& s) {
             auto field = UIView::makeWithFrame<PelmoraPasswordTextField>();
             field->setTitle("Kata sandi");
             field->awakeFromNib();
             s.place(field);
             return field;
         },
         [](Stage& s, NSObject& f) {
             auto& field = as<PelmoraPasswordTextField>(f);
             s.driver.tap(*field.textField());
             s.driver.type("rahasia");
             if (auto eye = field.textField()->rightViewImageView()) s.driver.tap(*eye, 2);
             field.resignFirstResponder();
         },
         removeView},
        {"PelmoraMultilineTextField",
         [](Stage& s) {
             auto field = UIView::makeWithFrame<PelmoraMultilineTextField>();
             field->setTitle("Catatan");
             field->setPlaceholder("Tulis catatan");
             field->setMaxLength(50);
             field->awakeFromNib();
             field->setDelegate(s.host);
             s.place(field);
             return field;
         },
         [](Stage& s, NSObject& f) {
             auto& field = as<PelmoraMultilineTextField>(f);
             s.driver.tap(*field.multilineTextField());
             s.driver.type("Untuk biaya sekolah");
             s.driver.pressReturn();
             s.driver.deleteBackward(3);
             field.resignFirstResponder();
         },
         removeView},
        {"PelmoraDropdown",
         [](Stage& s) {
             auto dropdown = UIView::makeWithFrame<PelmoraDropdown>();
             dropdown->setTitle("Pekerjaan");
             dropdown->setPlaceholder("Pilih pekerjaan");
             dropdown->awakeFromNib();
             dropdown->setItems({"Karyawan", "Wiraswasta", "Pelajar", "Lainnya"});
             s.place(dropdown);
             return dropdown;
         },
         [](Stage& s, NSObject& d) {
             auto& dropdown = as<PelmoraDropdown>(d);
             dropdown.setDelegate(s.host);
             // Open, turn the wheel, choose; open again and cancel.
             s.driver.tap(*dropdown.dropdownView());
             s.settle();
             auto panel = dropdown.dropdownView()->dropdownItemView();
             s.render();
             s.driver.drag(*panel->pickerView(), {0, -80}, 20, 1.0);
             s.settle(1);
             s.driver.tap(*panel->chooseButton());
             s.settle();
             s.driver.tap(*dropdown.dropdownView());
             s.settle();
             s.driver.tap(*panel->cancelButton());
         },
         removeView},
        {"PelmoraLinearDatePicker",
         [](Stage& s) {
             auto picker = UIView::makeWithFrame<PelmoraLinearDatePicker>();
             picker->setDelegate(s.host);
             s.place(picker, 100);
             return picker;
         },
         [](Stage& s, NSObject& p) {
             auto& picker = as<PelmoraLinearDatePicker>(p);
             for (NSInteger i : {1, 2, 3})
                 tapCell(s, *picker.collectionView(), i);
             s.driver.drag(*picker.collectionView(), {-120, 0}, 20, 1.0);
             s.settle(1);
             picker.setEndDate(picker.startDate().dateByAddingTimeInterval(20 * 86400));
             picker.setSelectedDate(picker.startDate().dateByAddingTimeInterval(10 * 86400));
         },
         removeView},
        {"PelmoraCircularProgressView",
         [](Stage& s) {
             auto ring = UIView::makeWithFrame<PelmoraCircularProgressView>({{0, 0}, {50, 50}});
             ring->setAnimationDuration(0.5);
             s.place(ring, 50);
             return ring;
         },
         [](Stage& s, NSObject& r) {
             as<PelmoraCircularProgressView>(r).progressAnimation(0.4);
             s.settle(0.2);
             as<PelmoraCircularProgressView>(r).progressAnimation(0.9); // replaces the first
         },
         removeView},
        {"PelmoraStepperCircular",
         [](Stage& s) {
             auto stepper = UIView::makeWithFrame<PelmoraStepperCircular>();
             stepper->setStepName("Data diri");
             stepper->setStepDescription("Lengkapi KTP");
             stepper->setStepCount(5);
             stepper->setCurrentStep(2);
             stepper->setPercentage(40);
             s.place(stepper);
             return stepper;
         },
         [](Stage& s, NSObject& st) {
             auto& stepper = as<PelmoraStepperCircular>(st);
             stepper.setDelegate(s.host);
             s.driver.tap(stepper);
             stepper.setPercentage(80);
         },
         removeView},
        {"PelmoraStepperList",
         [](Stage& s) {
             auto list = UIView::makeWithFrame<PelmoraStepperList>();
             using Status = StepperItem::Status;
             list->setItems({{"Pengajuan", "Diterima", "10:00", Status::done},
                             {"Verifikasi", "Sedang diperiksa", "11:00", Status::process},
                             {"Pencairan", "Menunggu", "-", Status::waiting}});
             s.place(list);
             return list;
         },
         [](Stage&, NSObject& l) {
             as<PelmoraStepperList>(l).setItems(
                 {{"Lunas", "Terima kasih", "12:00", StepperItem::Status::done}});
         },
         removeView},
        {"PelmoraTab",
         [](Stage& s) {
             auto tabs = UIView::makeWithFrame<PelmoraTab>();
             tabs->awakeFromNib();
             std::vector<TabItem> items;
             for (const char* title : {"Aktif", "Selesai", "Riwayat"})
                 items.emplace_back(title, libraryImage("ic_success"), UIView::makeWithFrame(),
                                    items.empty());
             tabs->setTabItem(std::move(items));
             s.place(tabs, 300);
             return tabs;
         },
         [](Stage& s, NSObject& t) {
             auto& tabs = as<PelmoraTab>(t);
             tapCell(s, *tabs.tabContainer()->tabCollectionView(), 2);
             s.settle();
             s.driver.drag(*tabs.tapPageContainer()->pageCollectionView(), {200, 0}, 20, 1.0);
             s.settle(1);
             tapCell(s, *tabs.tabContainer()->tabCollectionView(), 1);
             tabs.setTabItem({TabItem("Satu", nullptr, UIView::makeWithFrame(), true)});
         },
         removeView},
        {"PelmoraTopBar",
         [](Stage& s) {
             auto home = UIViewController::makeWithNibName();
             home->setTitle(std::string("Beranda"));
             auto topBar = PelmoraTopBar::makeWithRootViewController<PelmoraTopBar>(home);
             // A bar button whose target is the screen: the bar must not keep it alive.
             topBar->addAction("Bantuan", home, "description");
             s.root.addChildViewController(topBar);
             s.place(topBar->view(), 600);
             topBar->didMoveToParentViewController(&s.root);
             return topBar;
         },
         [](Stage& s, NSObject& t) {
             auto& topBar = as<PelmoraTopBar>(t);
             for (int i = 0; i < 2; ++i) {
                 auto detail = UIViewController::makeWithNibName();
                 detail->setTitle(std::string("Rincian"));
                 topBar.pushViewController(detail, true);
                 s.settle(1);
                 s.render();
                 // The back arrow, the leftmost control of the bar.
                 auto controls = controlsOf(*topBar.navigationBar());
                 if (i == 0 && !controls.empty())
                     s.driver.tap(*controls.front());
                 else
                     topBar.popViewControllerAnimated(true);
                 s.settle(1);
             }
         },
         [](Stage&, NSObject& t) {
             auto& topBar = as<PelmoraTopBar>(t);
             topBar.willMoveToParentViewController(nullptr);
             topBar.view()->removeFromSuperview();
             topBar.removeFromParentViewController();
         }},
        {"PelmoraBottomBarController",
         [](Stage& s) {
             auto controller = UIViewController::makeWithNibName<PelmoraBottomBarController>();
             std::vector<UIViewControllerRef> screens;
             for (const char* title : {"Beranda", "Pinjaman", "Akun"}) {
                 auto screen = UIViewController::makeWithNibName();
                 auto item = PelmoraBottomBarItem::create();
                 item->setTitle(std::string(title));
                 item->setImage(libraryImage("ic_success"));
                 screen->setTabBarItem(item);
                 screens.push_back(screen);
             }
             controller->setViewControllers(screens);
             s.window.setRootViewController(controller);
             s.window.layoutIfNeeded();
             return controller;
         },
         [](Stage& s, NSObject& c) {
             auto& controller = as<PelmoraBottomBarController>(c);
             for (int index : {2, 1, 0}) {
                 auto buttons = controlsOf(controller.tabBar());
                 if (static_cast<std::size_t>(index) < buttons.size())
                     s.driver.tap(*buttons[static_cast<std::size_t>(index)]);
                 s.settle();
             }
         },
         [](Stage& s, NSObject&) {
             s.window.setRootViewController(s.root.self<UIViewController>());
         }},
        {"PelmoraToast",
         [](Stage& s) {
             auto toast =
                 PelmoraToast::create(PelmoraToast::ToastType::success, "Pembayaran berhasil",
                                      PelmoraToast::ToastDuration::short_, 16);
             toast->show(s.root.view().get());
             s.settle(0.2);
             return toast;
         },
         [](Stage& s, NSObject& t) {
             s.driver.tap(as<UIView>(t)); // a tap on a toast does nothing
             // Shown again while up: the first stay is cut short by the second.
             as<PelmoraToast>(t).show(s.root.view().get());
         },
         nullptr}, // leaves by itself when the clock runs out
        {"PelmoraSnackbar",
         [](Stage& s) {
             auto bar = PelmoraSnackbar::create(PelmoraSnackbar::SnackbarType::longAction,
                                                "Koneksi terputus", "Coba lagi", [] {});
             bar->show(*s.root.view());
             s.settle(0.5);
             return bar;
         },
         [](Stage& s, NSObject& b) { s.driver.tap(*as<PelmoraSnackbar>(b).actionButton()); },
         nullptr},
        {"PelmoraSnackbar left alone",
         [](Stage& s) {
             auto bar = PelmoraSnackbar::create(PelmoraSnackbar::SnackbarType::shortAction,
                                                "Tersimpan", "OK", nullptr);
             bar->show(*s.root.view());
             return bar;
         },
         nullptr, nullptr},
        {"PelmoraDialog",
         [](Stage& s) {
             auto dialog = PelmoraDialog::create("Ajukan pinjaman?");
             dialog->setContent("Dana akan dikirim ke rekening Anda.");
             // The host's actions capture the dialog weakly.
             std::weak_ptr<PelmoraDialog> weak = dialog;
             dialog->addLeftButton("Batal", [weak] {
                 if (auto d = weak.lock()) d->dismissViewControllerAnimated(true);
             });
             dialog->addRightButton("Ajukan", [] {});
             dialog->onDismiss([] {});
             presentFromRoot(s, dialog);
             return dialog;
         },
         [](Stage& s, NSObject& d) {
             auto& dialog = as<PelmoraDialog>(d);
             s.driver.tap(*dialog.rightActionButton());
             s.settle(1);
         },
         [](Stage& s, NSObject& d) {
             auto& dialog = as<PelmoraDialog>(d);
             if (dialog.presentingViewController()) {
                 s.driver.tap(*dialog.leftActionButton());
                 s.settle(1);
             }
             // A tap outside the box on a dialog presented again closes it too.
             s.root.presentViewController(dialog.self<UIViewController>(), true);
             s.settle(1);
             s.driver.tapAt({10, 60});
         }},
        {"PelmoraDialog custom content",
         [](Stage& s) {
             auto dialog = PelmoraDialog::create(std::nullopt, PelmoraDialog::DialogType::custom);
             auto content = UIView::makeWithFrame();
             content->heightAnchor().constraintEqualToConstant(80)->setActive(true);
             dialog->setContent(content);
             dialog->addRightButton("OK", [] {});
             presentFromRoot(s, dialog);
             return dialog;
         },
         nullptr,
         [](Stage& s, NSObject& d) {
             as<UIViewController>(d).dismissViewControllerAnimated(true);
             s.settle(1);
         }},
        {"PelmoraFullDialog",
         [](Stage& s) {
             auto dialog = PelmoraFullDialog::create("Syarat dan Ketentuan");
             dialog->setContent("Dengan melanjutkan, Anda menyetujui syarat pinjaman.");
             dialog->addLeftButton("Tolak", [] {});
             dialog->addRightButton("Setuju", [] {});
             dialog->setCloseAction([] {});
             presentFromRoot(s, dialog);
             return dialog;
         },
         [](Stage& s, NSObject& d) {
             s.driver.tap(*as<PelmoraFullDialog>(d).rightActionButton());
             s.settle(1);
         },
         [](Stage& s, NSObject& d) {
             auto& dialog = as<PelmoraFullDialog>(d);
             if (!dialog.presentingViewController()) {
                 s.root.presentViewController(dialog.self<UIViewController>(), true);
                 s.settle(1);
             }
             s.driver.tap(*dialog.closeButton());
             s.settle(1);
         }},
        {"PelmoraBottomDialog",
         [](Stage& s) {
             auto dialog = PelmoraBottomDialog::create();
             dialog->setTitle("Limit naik!");
             dialog->setImage(libraryImage("ic_success"));
             dialog->setContent("Limit Anda sekarang Rp 10.000.000.");
             std::weak_ptr<PelmoraBottomDialog> weak = dialog;
             dialog->setAction("Lihat", [weak] {
                 if (auto d = weak.lock()) d->dismissViewControllerAnimated(true);
             });
             dialog->setCloseAction([] {});
             presentFromRoot(s, dialog);
             return dialog;
         },
         [](Stage& s, NSObject& d) {
             auto& dialog = as<PelmoraBottomDialog>(d);
             // A short drag down that springs back, then the action.
             s.driver.drag(*dialog.dialogView(), {0, 40}, 10, 0.3);
             s.settle(1);
             s.driver.tap(*dialog.actionButton());
             s.settle(1);
         },
         [](Stage& s, NSObject& d) {
             auto& dialog = as<PelmoraBottomDialog>(d);
             // Presented again and dragged away.
             s.root.presentViewController(dialog.self<UIViewController>(), true);
             s.settle(1);
             s.driver.drag(*dialog.dialogView(), {0, 400}, 10, 0.2);
             s.settle(1);
             if (dialog.presentingViewController()) s.driver.tapAt({10, 60});
         }},
        {"PelmoraBottomSheet",
         [](Stage& s) {
             auto content = UIViewController::makeWithNibName<LeakSheetContent>();
             auto sheet = PelmoraBottomSheet::create("Pilih tenor", content, 300);
             presentFromRoot(s, sheet);
             return sheet;
         },
         [](Stage& s, NSObject& sh) {
             auto& sheet = as<PelmoraBottomSheet>(sh);
             // Up to full height and back down, then closed from inside the content.
             s.driver.drag(*sheet.sheetView(), {0, -300}, 10, 0.3);
             s.settle(1);
             s.driver.drag(*sheet.sheetView(), {0, 200}, 10, 0.3);
             s.settle(1);
             auto buttons = find<PelmoraButton>(*sheet.sheetView());
             if (!buttons.empty()) s.driver.tap(*buttons.front());
             s.settle(1);
         },
         [](Stage& s, NSObject& sh) {
             auto& sheet = as<PelmoraBottomSheet>(sh);
             s.root.presentViewController(sheet.self<UIViewController>(), true);
             s.settle(1);
             s.driver.tapAt({10, 60}); // the backdrop
         }},
    };
    return table;
}

// Live objects by class, as "Name ×count" for every class whose count grew.
std::string grown(const std::map<std::string, std::size_t>& objects) {
    std::ostringstream out;
    for (const auto& [name, count] : objects)
        out << "\n  " << name << " x" << count;
    return out.str();
}

class LifecycleLeak : public WindowTest, public ::testing::WithParamInterface<Row> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        PelmoraFonts::registerPelmoraFont();
    }

    // One round from a fresh root screen to nothing left on the clock.
    void playRound(const Row& row) {
        auto root = UIViewController::makeWithNibName();
        window->setRootViewController(root);
        window->layoutIfNeeded();
        Stage stage{*window, driver, *root, std::make_shared<Host>()};
        {
            auto thing = row.build(stage);
            stage.render();
            if (row.use) row.use(stage, *thing);
            stage.render();
            if (row.dismiss) row.dismiss(stage, *thing);
            EventDriver::runUntilIdle();
            stage.render();
        }
        window->setRootViewController(nullptr);
        EXPECT_TRUE(EventDriver::runUntilIdle()) << row.name << ": the clock never ran out";
    }
};

TEST_P(LifecycleLeak, RoundsLeaveNoObjectBehind) {
    const Row& row = GetParam();
    playRound(row); // warm-up: fonts, images and classes are cached on first use
    pelmora::detail::setLiveObjectTracking(true);
    for (int round = 1; round <= 2; ++round) {
        auto before = NSObject::liveObjectCount();
        playRound(row);
        auto after = NSObject::liveObjectCount();
        EXPECT_EQ(after, before) << row.name << ", round " << round << ", still alive:"
                                 << grown(pelmora::detail::liveObjectsByClass());
        if (after != before) break;
    }
    pelmora::detail::setLiveObjectTracking(false);
}

std::string rowName(const ::testing::TestParamInfo<Row>& info) {
    std::string name;
    for (char c : std::string(info.param.name))
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    return name;
}

INSTANTIATE_TEST_SUITE_P(Components, LifecycleLeak, ::testing::ValuesIn(rows()), rowName);

// Every catalogue page built in a window of its own, drawn, touched and thrown away: the pages
// build the components as hosts do, in many more states than the rows above.
class CatalogueLeak : public WindowTest, public ::testing::WithParamInterface<gallery::Page> {};

void playPage(const gallery::Page& page) {
    {
        auto pageWindow = gallery::buildWindow(page);
        auto renderer = CARenderer::renderer();
        renderer->setScale(1);
        CGImage frame;
        renderer->render(*pageWindow, frame);
        EventDriver driver(pageWindow.get());
        for (CGFloat y = 120; y < 800; y += 170)
            driver.tapAt({195, y});
        EventDriver::runUntilIdle();
        pageWindow->layoutIfNeeded();
        renderer->render(*pageWindow, frame);
        UIResponder::forceResignFirstResponder();
        pageWindow->setRootViewController(nullptr);
    }
    EventDriver::runUntilIdle();
}

TEST_P(CatalogueLeak, PageLeavesNoObjectBehind) {
    PelmoraFonts::registerPelmoraFont();
    const gallery::Page& page = GetParam();
    playPage(page);
    window->makeKeyAndVisible();
    pelmora::detail::setLiveObjectTracking(true);
    auto before = NSObject::liveObjectCount();
    playPage(page);
    window->makeKeyAndVisible();
    auto after = NSObject::liveObjectCount();
    EXPECT_EQ(after, before) << page.id
                             << ", still alive:" << grown(pelmora::detail::liveObjectsByClass());
    pelmora::detail::setLiveObjectTracking(false);
}

std::string pageName(const ::testing::TestParamInfo<gallery::Page>& info) {
    std::string name;
    for (char c : info.param.id)
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    return name;
}

INSTANTIATE_TEST_SUITE_P(Pages, CatalogueLeak, ::testing::ValuesIn(gallery::allPages()), pageName);

} // namespace
