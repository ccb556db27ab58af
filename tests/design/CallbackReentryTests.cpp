// Hosts that tear the screen down from inside a component's callback: the component taken
// out of its superview, the whole screen out of the window, the delegate (held weakly)
// released, or all of it with the host's view controller. The sanitizer build is the real
// check that nothing is used after it is freed; the tests also pin what the host is told.

#include "PelmoraDesignSystem/cards/PelmoraCard.h"
#include "PelmoraDesignSystem/cards/PelmoraDecorativeCard.h"
#include "PelmoraDesignSystem/cards/PelmoraHeaderCard.h"
#include "PelmoraDesignSystem/cards/PelmoraTips.h"
#include "PelmoraDesignSystem/controls/PelmoraChips.h"
#include "PelmoraDesignSystem/controls/PelmoraSwitch.h"
#include "PelmoraDesignSystem/controls/SelectionControl.h"
#include "PelmoraDesignSystem/foundations/UIPelmoraBaseView.h"
#include "PelmoraDesignSystem/input/DropdownItemView.h"
#include "PelmoraDesignSystem/input/DropdownView.h"
#include "PelmoraDesignSystem/input/MultilineTextField.h"
#include "PelmoraDesignSystem/input/PelmoraDropdown.h"
#include "PelmoraDesignSystem/input/PelmoraMultilineTextField.h"
#include "PelmoraDesignSystem/input/PelmoraTextField.h"
#include "PelmoraDesignSystem/input/TextField.h"
#include "PelmoraDesignSystem/navigation/PelmoraTopBar.h"
#include "PelmoraDesignSystem/overlays/BottomSheetContent.h"
#include "PelmoraDesignSystem/overlays/PelmoraAlertBox.h"
#include "PelmoraDesignSystem/overlays/PelmoraBottomDialog.h"
#include "PelmoraDesignSystem/overlays/PelmoraBottomSheet.h"
#include "PelmoraDesignSystem/overlays/PelmoraDialog.h"
#include "PelmoraDesignSystem/overlays/PelmoraFullDialog.h"
#include "PelmoraDesignSystem/overlays/PelmoraSnackbar.h"
#include "PelmoraDesignSystem/overlays/PelmoraToast.h"
#include "PelmoraDesignSystem/progress/PelmoraLinearDatePicker.h"
#include "PelmoraDesignSystem/progress/PelmoraStepperCircular.h"
#include "platform/uikit/bars/UINavigationBar.h"
#include "platform/uikit/collection/UICollectionView.h"
#include "platform/uikit/layout/NSLayoutConstraint.h"
#include "support/EventDriver.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using pelmora::test::EventDriver;
using pelmora::test::WindowTest;
using Log = std::vector<std::string>;

namespace {

// One host object for every component's delegate protocol: it writes what it was told, then
// runs the teardown once.
class Host : public PelmoraAlertBoxDelegate,
             public PelmoraCardDelegate,
             public PelmoraDecorativeCardDelegate,
             public PelmoraHeaderCardDelegate,
             public PelmoraTipsDelegate,
             public PelmoraChipsDelegate,
             public PelmoraDropdownDelegate,
             public PelmoraTextFieldDelegate,
             public PelmoraMultilineTextFieldDelegate,
             public PelmoraLinearDatePickerDelegate,
             public PelmoraStepperCircularDelegate {
public:
    void alertBoxDismissTapped(PelmoraAlertBox&) override { told("dismiss"); }
    void alertBoxActionTapped(PelmoraAlertBox&) override { told("action"); }
    void primaryActionTapped(PelmoraCard&) override { told("primary"); }
    void secondaryActionTapped(PelmoraCard&) override { told("secondary"); }
    void imageTapped(PelmoraCard&) override { told("image"); }
    void decorativeCardTapped(PelmoraDecorativeCard&) override { told("card"); }
    void headerCardActionTapped() override { told("header action"); }
    void tipsLinkTapped(PelmoraTips&) override { told("link"); }
    void chipDidSelect(const ChipsItem& item) override { told("select " + item.name); }
    void chipDidDeselect(const ChipsItem& item) override { told("deselect " + item.name); }
    void dropdownItemChanged(PelmoraDropdown&) override { told("item changed"); }
    void textFieldDidChange(PelmoraTextField&) override { told("field changed"); }
    void textFieldTapped(PelmoraTextField&) override { told("field tapped"); }
    void multilineTextFieldDidChange(PelmoraMultilineTextField&) override { told("text changed"); }
    void datePickerDidSelect(const NSDate&) override { told("date"); }
    void stepperTapped(PelmoraStepperCircular&) override { told("stepper"); }

    void told(const std::string& what) {
        log->push_back(what);
        if (auto run = std::exchange(teardown, nullptr)) run(); // may release this host
    }
    Log* log = nullptr;
    std::function<void()> teardown;
};

enum class Teardown { component, screen, delegate, everything };

class CallbackReentry : public WindowTest {
public:
    using WindowTest::driver;
    using WindowTest::window;

    void SetUp() override {
        WindowTest::SetUp();
        root = UIViewController::makeWithNibName();
        window->setRootViewController(root);
        screen = UIView::makeWithFrame<UIView>(window->bounds());
        root->view()->addSubview(screen);
        host = std::make_shared<Host>();
        host->log = &log;
    }
    void TearDown() override {
        UINavigationBar::appearance() = {}; // a top bar installs one app-wide
        screen.reset();
        root.reset();
        WindowTest::TearDown();
    }

    // Pinned 16 in from the screen's sides, 100 from its top, and laid out.
    template <class T> std::shared_ptr<T> placed(std::shared_ptr<T> view) {
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        screen->addSubview(view);
        NSLayoutConstraint::activateConstraints({
            view->leadingAnchor().constraintEqualToAnchor(screen->leadingAnchor(), 16),
            view->trailingAnchor().constraintEqualToAnchor(screen->trailingAnchor(), -16),
            view->topAnchor().constraintEqualToAnchor(screen->topAnchor(), 100),
        });
        window->layoutIfNeeded();
        return view;
    }
    void tap(UIView& view) {
        driver.tap(view);
        window->layoutIfNeeded();
    }

    std::shared_ptr<UIViewController> root;
    std::shared_ptr<UIView> screen;
    std::shared_ptr<Host> host;
    Log log;
};

// A component with an action: how a host builds it (delegate set) and how a person sets the
// action off.
struct Component {
    const char* name;
    std::function<std::shared_ptr<UIView>(CallbackReentry&)> make;
    std::function<void(CallbackReentry&, UIView&)> act;
    std::string told;
};

template <class T> T& as(UIView& view) {
    return dynamic_cast<T&>(view);
}

// A control's closure tells the host, as long as the host is there: it holds it weakly, as
// a delegate is held.
void tellsHost(UIControl& control, CallbackReentry& t, const std::string& what,
               UIControlEvents event) {
    control.addAction(
        [host = std::weak_ptr<Host>(t.host), what](UIControl&) {
            if (auto live = host.lock()) live->told(what);
        },
        event);
}

std::vector<Component> components() {
    using T = CallbackReentry;
    return {
        {"alert box close",
         [](T& t) {
             auto box = UIView::makeWithFrame<PelmoraAlertBox>();
             box->setMessage("Pembayaran Anda jatuh tempo besok");
             box->awakeFromNib();
             box->setDelegate(t.host);
             return t.placed(box);
         },
         [](T& t, UIView& v) { t.tap(*as<PelmoraAlertBox>(v).dismissButton()); }, "dismiss"},
        {"alert box action",
         [](T& t) {
             auto box = UIView::makeWithFrame<PelmoraAlertBox>();
             box->setMessage("Pembayaran Anda jatuh tempo besok");
             box->setActionText("Bayar");
             box->awakeFromNib();
             box->setDelegate(t.host);
             return t.placed(box);
         },
         [](T& t, UIView& v) { t.tap(*as<PelmoraAlertBox>(v).actionButton()); }, "action"},
        {"card primary button",
         [](T& t) {
             auto card = UIView::makeWithFrame<PelmoraCard>();
             card->setType("doubleAction");
             card->setTitle("Pinjaman Tunai");
             card->setPrimaryButtonTitle("Bayar");
             card->setSecondaryButtonTitle("Detail");
             card->awakeFromNib();
             card->setDelegate(t.host);
             return t.placed(card);
         },
         [](T& t, UIView& v) { t.tap(*as<PelmoraCard>(v).primaryButton()); }, "primary"},
        {"card picture",
         [](T& t) {
             auto card = UIView::makeWithFrame<PelmoraCard>();
             card->setType("withImage");
             card->setTitle("Pinjaman Tunai");
             card->awakeFromNib();
             card->setDelegate(t.host);
             return t.placed(card);
         },
         [](T& t, UIView& v) { t.tap(*as<PelmoraCard>(v).cardImageView()); }, "image"},
        {"decorative card",
         [](T& t) {
             auto card = UIView::makeWithFrame<PelmoraDecorativeCard>();
             card->setTitle("Ajak teman");
             card->setSubtitle("Dapatkan bonus");
             card->setIcon(UIImage::imageNamed("ic_pelmora", UIPelmoraBaseView::bundle()));
             card->awakeFromNib();
             card->setDelegate(t.host);
             return t.placed(card);
         },
         [](T& t, UIView& v) { t.tap(v); }, "card"},
        {"header card",
         [](T& t) {
             auto card = UIView::makeWithFrame<PelmoraHeaderCard>();
             card->setValueForKey("prompt", std::string("Limit pinjaman Anda"));
             card->setValueForKey("title", std::string("Rp5.000.000"));
             card->setValueForKey("action", std::string("Lihat detail"));
             card->awakeFromNib();
             card->setDelegate(t.host);
             return t.placed(card);
         },
         [](T& t, UIView& v) { t.tap(*as<PelmoraHeaderCard>(v).actionButton()); }, "header action"},
        {"tips link",
         [](T& t) {
             auto tips = UIView::makeWithFrame<PelmoraTips>();
             tips->setText("Bayar tepat waktu");
             tips->setLink("Pelajari");
             tips->awakeFromNib();
             tips->setDelegate(t.host);
             return t.placed(tips);
         },
         [](T& t, UIView& v) { t.tap(*as<PelmoraTips>(v).linkLabel()); }, "link"},
        {"chips",
         [](T& t) {
             auto chips = UIView::makeWithFrame<PelmoraChips>();
             chips->setDelegate(t.host);
             auto placed = t.placed(chips);
             NSLayoutConstraint::activateConstraints(
                 {chips->heightAnchor().constraintEqualToConstant(100)});
             chips->setItems({ChipsItem("Harian", false), ChipsItem("Mingguan", false)});
             t.window->layoutIfNeeded();
             return placed;
         },
         [](T& t, UIView& v) {
             auto cell = as<PelmoraChips>(v).collectionView()->cellForItemAtIndexPath({0, 0});
             ASSERT_TRUE(cell);
             t.tap(*cell);
         },
         "select Harian"},
        {"dropdown choose",
         [](T& t) {
             auto dropdown = UIView::makeWithFrame<PelmoraDropdown>();
             dropdown->awakeFromNib();
             auto placed = t.placed(dropdown);
             dropdown->setDelegate(std::shared_ptr<PelmoraDropdownDelegate>(t.host));
             dropdown->setItems({"Karyawan swasta", "Wiraswasta"});
             return placed;
         },
         [](T& t, UIView& v) {
             auto& dropdown = as<PelmoraDropdown>(v);
             t.tap(*dropdown.dropdownView());
             auto panel = dropdown.dropdownView()->dropdownItemView();
             ASSERT_TRUE(panel);
             EventDriver::advance(0.3);
             t.window->layoutIfNeeded();
             t.tap(*panel->chooseButton());
         },
         "item changed"},
        {"clickable text field",
         [](T& t) {
             auto field = UIView::makeWithFrame<PelmoraTextField>();
             field->setValueForKey("isClickable", true);
             field->awakeFromNib();
             auto placed = t.placed(field);
             field->setDelegate(t.host);
             return placed;
         },
         [](T& t, UIView& v) { t.tap(*as<PelmoraTextField>(v).textField()); }, "field tapped"},
        {"text field typing",
         [](T& t) {
             auto field = UIView::makeWithFrame<PelmoraTextField>();
             field->awakeFromNib();
             auto placed = t.placed(field);
             field->setDelegate(t.host);
             return placed;
         },
         [](T& t, UIView& v) {
             t.tap(*as<PelmoraTextField>(v).textField());
             t.driver.type("a");
         },
         "field changed"},
        {"multiline typing",
         [](T& t) {
             auto field = UIView::makeWithFrame<PelmoraMultilineTextField>();
             field->awakeFromNib();
             auto placed = t.placed(field);
             field->setDelegate(t.host);
             return placed;
         },
         [](T& t, UIView& v) {
             t.tap(*as<PelmoraMultilineTextField>(v).multilineTextField());
             t.driver.type("a");
         },
         "text changed"},
        {"date picker tile",
         [](T& t) {
             auto picker = UIView::makeWithFrame<PelmoraLinearDatePicker>();
             auto placed = t.placed(picker);
             NSLayoutConstraint::activateConstraints(
                 {picker->heightAnchor().constraintEqualToConstant(100)});
             picker->setDelegate(t.host);
             t.window->layoutIfNeeded();
             return placed;
         },
         [](T& t, UIView& v) {
             // The clock starts on a Thursday: the second tile is a Friday.
             auto cell =
                 as<PelmoraLinearDatePicker>(v).collectionView()->cellForItemAtIndexPath({1, 0});
             ASSERT_TRUE(cell);
             t.tap(*cell);
         },
         "date"},
        {"circular stepper",
         [](T& t) {
             auto stepper = UIView::makeWithFrame<PelmoraStepperCircular>();
             stepper->setStepName("Verifikasi data");
             stepper->setStepDescription("Sedang diproses");
             stepper->awakeFromNib();
             stepper->setDelegate(t.host);
             return t.placed(stepper);
         },
         [](T& t, UIView& v) { t.tap(v); }, "stepper"},
        {"switch",
         [](T& t) {
             auto toggle = UIView::makeWithFrame<PelmoraSwitch>();
             toggle->awakeFromNib();
             toggle->setTranslatesAutoresizingMaskIntoConstraints(false);
             t.screen->addSubview(toggle);
             NSLayoutConstraint::activateConstraints({
                 toggle->leadingAnchor().constraintEqualToAnchor(t.screen->leadingAnchor(), 16),
                 toggle->topAnchor().constraintEqualToAnchor(t.screen->topAnchor(), 100),
             });
             t.window->layoutIfNeeded();
             tellsHost(*toggle, t, "switched", UIControlEventValueChanged);
             return std::shared_ptr<UIView>(toggle);
         },
         [](T& t, UIView& v) { t.tap(v); }, "switched"},
        {"checkbox",
         [](T& t) {
             auto box = PelmoraCheckbox::create();
             box->setTitle("Saya setuju", UIControlStateNormal);
             tellsHost(*box, t, "checked", UIControlEventTouchUpInside);
             return std::shared_ptr<UIView>(t.placed(box));
         },
         [](T& t, UIView& v) { t.tap(v); }, "checked"},
    };
}

} // namespace

// Every component with a delegate, against every teardown a host does from the callback. The
// callback arrives once; a component taken off the screen goes once its event is through
// (nothing else holds it); one whose delegate went tells nobody the next time; and typing or
// tapping on where it was afterwards reaches nothing of it.
TEST_F(CallbackReentry, DelegatesThatTearTheScreenDownFromTheirCallback) {
    const std::pair<Teardown, const char*> teardowns[] = {
        {Teardown::component, "removes the component"},
        {Teardown::screen, "removes the screen"},
        {Teardown::delegate, "releases the delegate"},
        {Teardown::everything, "releases screen, controller and delegate"},
    };
    for (const auto& component : components()) {
        for (const auto& [teardown, what] : teardowns) {
            SCOPED_TRACE(std::string(component.name) + ", " + what);
            SetUp();
            auto view = component.make(*this);
            UIView* raw = view.get();
            std::weak_ptr<UIView> weak = view;
            std::weak_ptr<UIView> weakScreen = screen;
            std::weak_ptr<Host> weakHost = host;
            host->teardown = [this, raw, kind = teardown] {
                switch (kind) {
                case Teardown::component:
                    raw->removeFromSuperview();
                    break;
                case Teardown::screen:
                    screen->removeFromSuperview();
                    screen.reset();
                    break;
                case Teardown::delegate:
                    host.reset();
                    break;
                case Teardown::everything:
                    screen->removeFromSuperview();
                    screen.reset();
                    window->setRootViewController(nullptr);
                    root.reset();
                    host.reset();
                    break;
                }
            };
            view.reset();

            component.act(*this, *raw);
            EXPECT_TRUE(EventDriver::runUntilIdle());
            window->layoutIfNeeded();
            EXPECT_EQ(log, Log{component.told});
            EXPECT_EQ(weak.expired(), teardown != Teardown::delegate);
            EXPECT_EQ(weakScreen.expired(),
                      teardown == Teardown::screen || teardown == Teardown::everything);
            EXPECT_EQ(weakHost.expired(),
                      teardown == Teardown::delegate || teardown == Teardown::everything);

            // Once more: a component still there tells no one; one gone is not reached.
            log.clear();
            if (auto still = weak.lock()) {
                component.act(*this, *still);
            } else {
                driver.tapAt({195, 130});
                driver.type("b");
            }
            EXPECT_TRUE(EventDriver::runUntilIdle());
            EXPECT_TRUE(log.empty());
            log.clear();
            TearDown();
        }
    }
}

namespace {

// A dialog presented on the root screen, its right button's closure given by the case.
std::shared_ptr<PelmoraDialog> presentedDialog(CallbackReentry& t, std::function<void()> action) {
    auto dialog = PelmoraDialog::create("Ajukan pinjaman?");
    dialog->setContent("Dana akan dikirim ke rekening Anda.");
    dialog->addLeftButton("Batal", nullptr);
    dialog->addRightButton("Ajukan", std::move(action));
    t.root->presentViewController(dialog, true);
    EventDriver::advance(0.6);
    t.window->layoutIfNeeded();
    return dialog;
}

} // namespace

// Closures of overlays that, when they run, present the next overlay, release the screen that
// presented them, or release the overlay itself.
TEST_F(CallbackReentry, OverlayClosuresThatPresentTheNextOrReleaseTheHost) {
    // A dialog's button closure runs after the dialog has left: presenting the next from it
    // shows the next.
    std::shared_ptr<PelmoraDialog> next;
    std::weak_ptr<PelmoraDialog> first = presentedDialog(*this, [&] {
        log.push_back("first done");
        next = PelmoraDialog::create("Berhasil");
        next->addRightButton("Oke", [&] { log.push_back("next done"); });
        root->presentViewController(next, true);
    });
    tap(*first.lock()->rightActionButton());
    EXPECT_TRUE(EventDriver::runUntilIdle());
    window->layoutIfNeeded();
    EXPECT_EQ(log, Log{"first done"});
    EXPECT_TRUE(first.expired());
    ASSERT_TRUE(next);
    EXPECT_EQ(root->presentedViewController(), next.get());
    EXPECT_TRUE(next->view()->window());
    tap(*next->rightActionButton());
    EXPECT_TRUE(EventDriver::runUntilIdle());
    EXPECT_EQ(log, (Log{"first done", "next done"}));
    EXPECT_EQ(root->presentedViewController(), nullptr);
    next.reset();

    // The closure releases the presenting screen (the window's root goes): the dialog and the
    // screen go with it, after the closure.
    log.clear();
    std::weak_ptr<UIViewController> weakRoot = root;
    std::weak_ptr<PelmoraDialog> dialog = presentedDialog(*this, [&] {
        log.push_back("done");
        window->setRootViewController(nullptr);
        root.reset();
        screen.reset();
    });
    tap(*dialog.lock()->rightActionButton());
    EXPECT_TRUE(EventDriver::runUntilIdle());
    EXPECT_EQ(log, Log{"done"});
    EXPECT_TRUE(dialog.expired());
    EXPECT_TRUE(weakRoot.expired());
    SetUp();

    // A bottom dialog's button closure that presents a dialog.
    log.clear();
    auto bottom = PelmoraBottomDialog::create();
    bottom->setTitle("Pengajuan terkirim");
    bottom->setAction("Mengerti", [&] {
        log.push_back("bottom done");
        next = PelmoraDialog::create("Lanjut?");
        root->presentViewController(next, true);
    });
    root->presentViewController(bottom, true);
    EventDriver::advance(0.6);
    window->layoutIfNeeded();
    std::weak_ptr<PelmoraBottomDialog> weakBottom = bottom;
    bottom.reset();
    tap(*weakBottom.lock()->actionButton());
    EXPECT_TRUE(EventDriver::runUntilIdle());
    EXPECT_EQ(log, Log{"bottom done"});
    EXPECT_TRUE(weakBottom.expired());
    EXPECT_EQ(root->presentedViewController(), next.get());
    next.reset();
}

namespace {

// Content of a bottom sheet with a button that closes the sheet, the closure given by the
// case.
class ClosingContent : public UIViewController, public BottomSheetContent {
    NS_OBJECT(ClosingContent, UIViewController)
public:
    void viewDidLoad() override {
        UIViewController::viewDidLoad();
        button = UIButton::buttonWithType(UIButtonType::custom);
        button->setFrame({{0, 0}, {200, 60}});
        view()->addSubview(button);
        button->addAction(
            [this](UIControl&) {
                // The sheet holds this content; keep it for the call.
                auto keep = self<ClosingContent>();
                dismissBottomSheet(onClosed);
            },
            UIControlEventTouchUpInside);
    }
    std::shared_ptr<UIButton> button;
    std::function<void()> onClosed;
};

} // namespace

NS_DEFINE_CLASS(ClosingContent, nullptr)

// Dismissals the user starts off the buttons (a tap on the backdrop, the content's own
// button, the close button), whose closures release the presenting screen or present the
// next overlay while the overlay is still leaving.
TEST_F(CallbackReentry, OverlayDismissalsWhoseClosuresReleaseTheHostOrPresentTheNext) {
    std::weak_ptr<UIViewController> weakRoot = root;
    auto releaseRoot = [this] {
        log.push_back("released");
        window->setRootViewController(nullptr);
        root.reset();
        screen.reset();
    };

    // The dialog's onDismiss runs before its slide-out starts.
    {
        auto dialog = presentedDialog(*this, nullptr);
        dialog->onDismiss(releaseRoot);
        std::weak_ptr<PelmoraDialog> weak = dialog;
        dialog.reset();
        driver.tapAt({195, 80});
        EXPECT_TRUE(EventDriver::runUntilIdle());
        EXPECT_EQ(log, Log{"released"});
        EXPECT_TRUE(weak.expired());
        EXPECT_TRUE(weakRoot.expired());
    }

    // The bottom dialog's close closure, from a backdrop tap, presenting a dialog.
    SetUp();
    log.clear();
    std::shared_ptr<PelmoraDialog> next;
    {
        auto bottom = PelmoraBottomDialog::create();
        bottom->setTitle("Pengajuan terkirim");
        bottom->setAction("Mengerti", nullptr);
        bottom->setCloseAction([&] {
            log.push_back("closed");
            next = PelmoraDialog::create("Lanjut?");
            root->presentViewController(next, true);
        });
        root->presentViewController(bottom, true);
        EventDriver::advance(0.6);
        std::weak_ptr<PelmoraBottomDialog> weak = bottom;
        bottom.reset();
        driver.tapAt({195, 80});
        EXPECT_TRUE(EventDriver::runUntilIdle());
        EXPECT_EQ(log, Log{"closed"});
        EXPECT_TRUE(weak.expired());
        EXPECT_EQ(root->presentedViewController(), next.get());
        next.reset();
    }

    // A bottom sheet closed by its content, the completion releasing the presenter; and one
    // closed by its backdrop while its content's close is under way.
    SetUp();
    log.clear();
    weakRoot = root;
    {
        auto content = NSObject::make<ClosingContent>();
        content->onClosed = releaseRoot;
        auto sheet = PelmoraBottomSheet::create("Pilih tenor", content, 300);
        root->presentViewController(sheet, true);
        EventDriver::advance(0.5);
        window->layoutIfNeeded();
        std::weak_ptr<PelmoraBottomSheet> weak = sheet;
        std::weak_ptr<ClosingContent> weakContent = content;
        auto button = content->button;
        sheet.reset();
        content.reset();
        tap(*button);
        driver.tapAt({195, 80}); // dropped: one close at a time
        button.reset();
        EXPECT_TRUE(EventDriver::runUntilIdle());
        EXPECT_EQ(log, Log{"released"});
        EXPECT_TRUE(weak.expired());
        EXPECT_TRUE(weakContent.expired());
        EXPECT_TRUE(weakRoot.expired());
    }

    // A full-screen page whose close closure presents a dialog, and whose right button's
    // closure releases the presenter.
    for (bool close : {true, false}) {
        SetUp();
        log.clear();
        weakRoot = root;
        auto page = PelmoraFullDialog::create("Syarat dan Ketentuan");
        page->setContent("Dengan melanjutkan, Anda menyetujui.");
        page->addRightButton("Setuju", releaseRoot);
        page->setCloseAction([&] {
            log.push_back("closed");
            next = PelmoraDialog::create("Yakin?");
            root->presentViewController(next, true);
        });
        root->presentViewController(page, true);
        EventDriver::advance(0.6);
        window->layoutIfNeeded();
        std::weak_ptr<PelmoraFullDialog> weak = page;
        UIView& button = close ? static_cast<UIView&>(*page->closeButton())
                               : static_cast<UIView&>(*page->rightActionButton());
        page.reset();
        tap(button);
        EXPECT_TRUE(EventDriver::runUntilIdle());
        EXPECT_EQ(log, Log{close ? "closed" : "released"});
        EXPECT_TRUE(weak.expired());
        if (close) {
            EXPECT_EQ(root->presentedViewController(), next.get());
        } else {
            EXPECT_TRUE(weakRoot.expired());
        }
        next.reset();
    }
}

// A top bar's back handler that releases the top bar (the window's root goes) and lets the
// pop happen, or keeps the screen and presents a dialog instead.
TEST_F(CallbackReentry, ATopBarBackHandlerThatReleasesTheBarOrPresents) {
    for (bool release : {true, false}) {
        SCOPED_TRACE(release ? "releases the bar" : "presents a dialog");
        SetUp();
        auto home = UIViewController::makeWithNibName();
        auto topBar = PelmoraTopBar::makeWithRootViewController<PelmoraTopBar>(home);
        window->setRootViewController(topBar);
        window->layoutIfNeeded();
        topBar->pushViewController(UIViewController::makeWithNibName(), false);
        window->layoutIfNeeded();
        std::shared_ptr<PelmoraDialog> dialog;
        UINavigationController* raw = topBar.get();
        topBar->setOnBackTapped([&, raw, release] {
            log.push_back("back");
            if (release) {
                window->setRootViewController(nullptr);
                return true;
            }
            dialog = PelmoraDialog::create("Batalkan pengajuan?");
            raw->presentViewController(dialog, true);
            return false;
        });
        std::weak_ptr<PelmoraTopBar> weak = topBar;
        topBar.reset();
        home.reset();

        // The back button: the bar's leftmost button, 8 from its edge.
        UINavigationBar& bar = *weak.lock()->navigationBar();
        bar.layoutIfNeeded();
        CGRect barFrame = bar.convertRectToView(bar.bounds(), nullptr);
        driver.tapAt({CGRectGetMinX(barFrame) + 20, CGRectGetMidY(barFrame)});
        EXPECT_TRUE(EventDriver::runUntilIdle());
        window->layoutIfNeeded();
        EXPECT_EQ(log, Log{"back"});
        EXPECT_EQ(weak.expired(), release);
        if (!release) {
            ASSERT_TRUE(dialog);
            EXPECT_TRUE(dialog->view()->window());
            EXPECT_EQ(weak.lock()->viewControllers().size(), 2u);
        }
        dialog.reset();
        log.clear();
        TearDown();
    }
}

// A snackbar's action closure that takes the host screen off the window and releases it, and
// a toast whose host screen goes while it is showing: each finishes its slide and goes.
TEST_F(CallbackReentry, SelfRemovingNoticesWhoseHostScreenGoes) {
    UIView* raw = screen.get();
    auto snackbar = PelmoraSnackbar::create(PelmoraSnackbar::SnackbarType::shortAction,
                                            "Pengajuan tersimpan", "Lihat", [&] {
                                                log.push_back("action");
                                                raw->removeFromSuperview();
                                                screen.reset();
                                            });
    snackbar->show(*screen);
    EventDriver::advance(0.2);
    window->layoutIfNeeded();
    std::weak_ptr<PelmoraSnackbar> weakSnackbar = snackbar;
    std::weak_ptr<UIView> weakScreen = screen;
    auto button = snackbar->actionButton();
    snackbar.reset();
    tap(*button);
    button.reset();
    EXPECT_TRUE(EventDriver::runUntilIdle());
    EXPECT_EQ(log, Log{"action"});
    EXPECT_TRUE(weakSnackbar.expired());
    EXPECT_TRUE(weakScreen.expired());

    SetUp();
    std::weak_ptr<UIView> weakToast;
    {
        auto toast = PelmoraToast::create(PelmoraToast::ToastType::success, "Pembayaran berhasil",
                                          PelmoraToast::ToastDuration::short_, 16);
        toast->show(screen.get());
        weakToast = toast;
    }
    EventDriver::advance(0.5);
    screen->removeFromSuperview();
    weakScreen = screen;
    screen.reset();
    EXPECT_TRUE(EventDriver::runUntilIdle());
    EXPECT_TRUE(weakToast.expired());
    EXPECT_TRUE(weakScreen.expired());
}
