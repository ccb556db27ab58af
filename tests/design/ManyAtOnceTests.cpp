// A thousand of each component on one screen, in a scroll view: built, laid out and drawn (the
// window's viewport, at scale 1), then scrolled to the far end and drawn again; and a hundred
// toasts and a hundred snackbars shown on one view at the same moment, played out on the clock.
// Nothing may crash or hang, the numbers stay finite, and once everything is gone the number of
// live objects is back where it was.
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
#include "PelmoraDesignSystem/input/PelmoraDropdown.h"
#include "PelmoraDesignSystem/input/PelmoraMultilineTextField.h"
#include "PelmoraDesignSystem/input/PelmoraPasswordTextField.h"
#include "PelmoraDesignSystem/input/PelmoraTextField.h"
#include "PelmoraDesignSystem/navigation/PelmoraTab.h"
#include "PelmoraDesignSystem/overlays/PelmoraAlertBox.h"
#include "PelmoraDesignSystem/overlays/PelmoraSnackbar.h"
#include "PelmoraDesignSystem/overlays/PelmoraToast.h"
#include "PelmoraDesignSystem/progress/PelmoraCircularProgressView.h"
#include "PelmoraDesignSystem/progress/PelmoraLinearDatePicker.h"
#include "PelmoraDesignSystem/progress/PelmoraStepperCircular.h"
#include "PelmoraDesignSystem/progress/PelmoraStepperList.h"
#include "platform/render/CARenderer.h"
#include "platform/uikit/layout/UIStackView.h"
#include "platform/uikit/scroll/UIScrollView.h"
#include "support/EventDriver.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using pelmora::test::EventDriver;
using pelmora::test::WindowTest;

namespace {

constexpr int kCopies = 1000;

UIImageRef libraryImage(const char* name) {
    return UIImage::imageNamed(name, UIPelmoraBaseView::bundle());
}

// How a host makes the n-th copy of a component, ready to be stacked.
struct Kind {
    const char* name;
    std::function<UIViewRef(int n)> make;
};

std::string nth(const char* what, int n) {
    return std::string(what) + " " + std::to_string(n + 1);
}

const std::vector<Kind>& kinds() {
    static const std::vector<Kind> table = {
        {"PelmoraLabel",
         [](int n) {
             auto label = PelmoraLabel::make(PelmoraTypography::regular14);
             label->setText(nth("Cicilan", n));
             return label;
         }},
        {"PelmoraButton",
         [](int n) {
             auto button = PelmoraButton::create();
             button->setStyle(n % 2 ? PelmoraButton::ButtonStyle::filled
                                    : PelmoraButton::ButtonStyle::unfilled);
             button->setTitle(nth("Bayar", n), UIControlStateNormal);
             return button;
         }},
        {"PelmoraSwitch",
         [](int n) {
             auto toggle = UIView::makeWithFrame<PelmoraSwitch>();
             toggle->awakeFromNib();
             toggle->setIsOn(n % 2);
             return toggle;
         }},
        {"PelmoraCheckbox",
         [](int n) {
             auto box = PelmoraCheckbox::create();
             box->setTitle(nth("Setuju", n), UIControlStateNormal);
             box->setSelected(n % 2);
             return box;
         }},
        {"PelmoraRadioButton",
         [](int n) {
             auto radio = PelmoraRadioButton::create();
             radio->setTitle(nth("Tenor", n), UIControlStateNormal);
             return radio;
         }},
        {"PelmoraChips",
         [](int n) {
             auto chips = UIView::makeWithFrame<PelmoraChips>();
             chips->setItems({{"Semua", n % 2 == 0}, {"Aktif", false}, {nth("Bulan", n), false}});
             chips->heightAnchor().constraintEqualToConstant(40)->setActive(true);
             return chips;
         }},
        {"PelmoraCard",
         [](int n) {
             auto card = UIView::makeWithFrame<PelmoraCard>({{0, 0}, {358, 0}});
             card->setType(n % 2 ? "singleAction" : "doubleAction");
             card->setTitle(nth("Pinjaman", n));
             card->setContent("Cair dalam 1 x 24 jam");
             card->setPrimaryButtonTitle("Ajukan");
             card->setSecondaryButtonTitle("Detail");
             card->awakeFromNib();
             return card;
         }},
        {"PelmoraDecorativeCard",
         [](int n) {
             auto card = UIView::makeWithFrame<PelmoraDecorativeCard>();
             card->setTitle(nth("Undang teman", n));
             card->setSubtitle("Dapatkan bonus");
             card->setIcon(libraryImage("ic_success"));
             card->awakeFromNib();
             return card;
         }},
        {"PelmoraHeaderCard",
         [](int n) {
             auto card = UIView::makeWithFrame<PelmoraHeaderCard>();
             card->setTitle(nth("Limit", n));
             card->setPrompt("Naikkan limit");
             card->setAction("Lihat");
             card->awakeFromNib();
             return card;
         }},
        {"PelmoraLoanInfo",
         [](int n) {
             auto info = UIView::makeWithFrame<PelmoraLoanInfo>();
             info->setLoanId(nth("PL", n));
             info->setAmount("Rp 5.000.000");
             info->setPeriod("6 bulan");
             info->awakeFromNib();
             return info;
         }},
        {"PelmoraTips",
         [](int n) {
             auto tips = UIView::makeWithFrame<PelmoraTips>();
             tips->setText(nth("Bayar tepat waktu", n));
             tips->setLink(n % 2 ? "Pelajari" : "");
             tips->awakeFromNib();
             return tips;
         }},
        {"PelmoraAlertBox",
         [](int n) {
             auto box = UIView::makeWithFrame<PelmoraAlertBox>();
             const char* types[] = {"success", "danger", "warning", "info"};
             box->setType(types[n % 4]);
             box->setMessage(nth("Tagihan", n));
             box->setActionText("Bayar");
             box->awakeFromNib();
             return box;
         }},
        {"PelmoraTextField",
         [](int n) {
             auto field = UIView::makeWithFrame<PelmoraTextField>();
             field->setTitle(nth("Nomor HP", n));
             field->setPlaceholder("08xx");
             field->awakeFromNib();
             if (n % 3 == 0) field->showError("Nomor tidak valid");
             return field;
         }},
        {"PelmoraPasswordTextField",
         [](int n) {
             auto field = UIView::makeWithFrame<PelmoraPasswordTextField>();
             field->setTitle(nth("Kata sandi", n));
             field->awakeFromNib();
             field->setText("rahasia");
             return field;
         }},
        {"PelmoraMultilineTextField",
         [](int n) {
             auto field = UIView::makeWithFrame<PelmoraMultilineTextField>();
             field->setTitle(nth("Catatan", n));
             field->setMaxLength(50);
             field->awakeFromNib();
             field->setText("Untuk biaya sekolah");
             return field;
         }},
        {"PelmoraDropdown",
         [](int n) {
             auto dropdown = UIView::makeWithFrame<PelmoraDropdown>();
             dropdown->setTitle(nth("Pekerjaan", n));
             dropdown->awakeFromNib();
             dropdown->setItems({"Karyawan", "Wiraswasta", "Pelajar"});
             dropdown->setSelectedIndex(n % 3);
             return dropdown;
         }},
        {"PelmoraLinearDatePicker",
         [](int) {
             auto picker = UIView::makeWithFrame<PelmoraLinearDatePicker>();
             picker->heightAnchor().constraintEqualToConstant(100)->setActive(true);
             return picker;
         }},
        {"PelmoraCircularProgressView",
         [](int n) {
             auto ring = UIView::makeWithFrame<PelmoraCircularProgressView>({{0, 0}, {50, 50}});
             ring->heightAnchor().constraintEqualToConstant(50)->setActive(true);
             ring->progressAnimation((n % 10) / 10.0);
             return ring;
         }},
        {"PelmoraStepperCircular",
         [](int n) {
             auto stepper = UIView::makeWithFrame<PelmoraStepperCircular>();
             stepper->setStepName(nth("Langkah", n));
             stepper->setStepDescription("Lengkapi data");
             stepper->setStepCount(5);
             stepper->setCurrentStep(n % 5 + 1);
             stepper->setPercentage((n % 5 + 1) * 20);
             return stepper;
         }},
        {"PelmoraStepperList",
         [](int n) {
             auto list = UIView::makeWithFrame<PelmoraStepperList>();
             using Status = StepperItem::Status;
             list->setItems({{nth("Pengajuan", n), "Diterima", "10:00", Status::done},
                             {"Pencairan", "Menunggu", "-", Status::waiting}});
             return list;
         }},
        {"PelmoraTab",
         [](int n) {
             auto tabs = UIView::makeWithFrame<PelmoraTab>();
             tabs->awakeFromNib();
             std::vector<TabItem> items;
             for (int i = 0; i < 3; ++i)
                 items.emplace_back(nth("Tab", i), nullptr, UIView::makeWithFrame(), i == n % 3);
             tabs->setTabItem(std::move(items));
             tabs->heightAnchor().constraintEqualToConstant(120)->setActive(true);
             return tabs;
         }},
    };
    return table;
}

bool finite(CGRect r) {
    return std::isfinite(r.origin.x + r.origin.y + r.size.width + r.size.height);
}

class ManyAtOnce : public WindowTest, public ::testing::WithParamInterface<Kind> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        PelmoraFonts::registerPelmoraFont();
    }
};

// One build, layout pass and render of the whole column, one render scrolled to its end.
void showThousand(UIWindow& window, const Kind& kind) {
    auto scroll = UIView::makeWithFrame<UIScrollView>(window.bounds());
    window.addSubview(scroll);
    auto column = UIStackView::makeWithArrangedSubviews({});
    column->setAxis(UILayoutConstraintAxis::vertical);
    column->setSpacing(8);
    column->setTranslatesAutoresizingMaskIntoConstraints(false);
    scroll->addSubview(column);
    NSLayoutConstraint::activateConstraints({
        column->topAnchor().constraintEqualToAnchor(scroll->topAnchor(), 16),
        column->leadingAnchor().constraintEqualToAnchor(scroll->leadingAnchor(), 16),
        column->widthAnchor().constraintEqualToConstant(window.bounds().size.width - 32),
    });
    for (int n = 0; n < kCopies; ++n)
        column->addArrangedSubview(kind.make(n));
    window.layoutIfNeeded();
    ASSERT_EQ(column->arrangedSubviews().size(), static_cast<std::size_t>(kCopies));
    CGRect laid = column->frame();
    ASSERT_TRUE(finite(laid)) << kind.name;
    // Every copy takes room of its own, one under the other.
    CGRect last = column->arrangedSubviews().back()->frame();
    EXPECT_TRUE(finite(last)) << kind.name;
    EXPECT_GT(last.origin.y, column->arrangedSubviews().front()->frame().origin.y) << kind.name;
    scroll->setContentSize({laid.size.width + 32, laid.size.height + 32});

    auto renderer = CARenderer::renderer();
    renderer->setScale(1);
    CGImage frame;
    EXPECT_TRUE(renderer->render(window, frame).ok()) << kind.name;
    scroll->setContentOffset({0, laid.size.height + 32 - window.bounds().size.height});
    window.layoutIfNeeded();
    EXPECT_TRUE(renderer->render(window, frame).ok()) << kind.name;
    EventDriver::runUntilIdle();
    scroll->removeFromSuperview();
}

TEST_P(ManyAtOnce, ThousandBuildLayOutAndRender) {
    const Kind& kind = GetParam();
    auto before = NSObject::liveObjectCount();
    showThousand(*window, kind);
    EventDriver::runUntilIdle();
    // A thousand copies leave no more behind than one does (the caches of a first use).
    auto afterThousand = NSObject::liveObjectCount();
    EXPECT_LT(afterThousand - before, 50) << kind.name;
}

std::string kindName(const ::testing::TestParamInfo<Kind>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Components, ManyAtOnce, ::testing::ValuesIn(kinds()), kindName);

class ManyOverlays : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        PelmoraFonts::registerPelmoraFont();
    }
};

// A snackbar stays until its action is tapped; a toast leaves after its stay.
TEST_F(ManyOverlays, HundredToastsAndHundredSnackbarsPlayOutAndRelease) {
    auto screen = UIView::makeWithFrame(window->bounds());
    window->addSubview(screen);
    window->layoutIfNeeded();
    auto playOut = [&](int count) {
        int tapped = 0;
        std::vector<std::weak_ptr<UIView>> shown;
        std::vector<std::shared_ptr<PelmoraSnackbar>> bars; // the host keeps them to tap them
        for (int n = 0; n < count; ++n) {
            auto toast = PelmoraToast::create(
                n % 2 ? PelmoraToast::ToastType::success : PelmoraToast::ToastType::error,
                nth("Pembayaran", n),
                n % 3 ? PelmoraToast::ToastDuration::short_ : PelmoraToast::ToastDuration::long_,
                16);
            toast->show(screen.get());
            shown.push_back(toast);
            auto bar = PelmoraSnackbar::create(n % 2 ? PelmoraSnackbar::SnackbarType::shortAction
                                                     : PelmoraSnackbar::SnackbarType::longAction,
                                               nth("Koneksi terputus", n), "Coba lagi",
                                               [&tapped] { ++tapped; });
            bar->show(*screen);
            shown.push_back(bar);
            bars.push_back(bar);
        }
        EXPECT_EQ(screen->subviews().size(), static_cast<std::size_t>(2 * count));
        EventDriver::advance(0.5);
        auto renderer = CARenderer::renderer();
        renderer->setScale(1);
        CGImage frame;
        EXPECT_TRUE(renderer->render(*window, frame).ok());
        // The bars lie on one another: each tap takes the top one away, uncovering the next.
        for (auto bar = bars.rbegin(); bar != bars.rend(); ++bar)
            driver.tap(*(*bar)->actionButton());
        EXPECT_EQ(tapped, count);
        bars.clear();
        EXPECT_TRUE(EventDriver::runUntilIdle());
        EXPECT_TRUE(screen->subviews().empty());
        for (const auto& overlay : shown)
            EXPECT_TRUE(overlay.expired());
    };
    playOut(1); // warm-up: images and fonts are loaded on first use
    auto before = NSObject::liveObjectCount();
    playOut(100);
    EXPECT_EQ(NSObject::liveObjectCount(), before);
}

} // namespace
