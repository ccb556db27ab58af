// Pages of the circular progress view and the steppers: rings at rest and a
// strip of frames of the arc's animation, the circular stepper with both forms
// of its counter, and stepper lists of several stages, one stage, many stages
// and the design-time preview.
//
// The steppers are made in code the way the library expects: settings, then
// awakeFromNib. The ring animates over the animation layer's default 0.25 s
// (its own duration is 0), so each page runs the clock to the moment it draws.
#include "Catalogue.h"
#include "PelmoraDesignSystem/controls/PelmoraButton.h"
#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "PelmoraDesignSystem/progress/PelmoraCircularProgressView.h"
#include "PelmoraDesignSystem/progress/PelmoraStepperCircular.h"
#include "PelmoraDesignSystem/progress/PelmoraStepperList.h"
#include "platform/foundation/NSRunLoop.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace gallery {
namespace {

using Status = StepperItem::Status;

// Long enough for any arc animation of these pages to have ended.
constexpr double kSettled = 0.3;
constexpr CGFloat kRingSide = 64;

// A ring built at its final size (the ring is drawn from the frame it is made
// with), over a caption.
std::shared_ptr<PelmoraCircularProgressView> ring(UIStackView& into, const std::string& label) {
    auto view =
        UIView::makeWithFrame<PelmoraCircularProgressView>(CGRectMake(0, 0, kRingSide, kRingSide));
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    NSLayoutConstraint::activateConstraints({
        view->widthAnchor().constraintEqualToConstant(kRingSide),
        view->heightAnchor().constraintEqualToConstant(kRingSide),
    });
    auto cell = UIStackView::makeWithArrangedSubviews({view, caption(label)});
    cell->setAxis(UILayoutConstraintAxis::vertical);
    cell->setAlignment(UIStackViewAlignment::center);
    cell->setSpacing(6);
    into.addArrangedSubview(cell);
    return view;
}

std::shared_ptr<UIStackView> ringRow() {
    auto stack = row({}, 12);
    stack->setAlignment(UIStackViewAlignment::top);
    stack->setDistribution(UIStackViewDistribution::equalSpacing);
    return stack;
}

void buildRings(UIStackView& content) {
    content.setSpacing(16);
    content.addArrangedSubview(caption("Each ring animated to its fraction once, then left at "
                                       "rest: the arc starts at 12 o'clock and runs clockwise.",
                                       14));
    auto rings = ringRow();
    content.addArrangedSubview(rings);
    const struct {
        CGFloat fraction;
        const char* label;
    } cases[] = {{0, "0 %"}, {0.25, "25 %"}, {0.75, "75 %"}, {1, "100 %"}};
    for (const auto& c : cases)
        ring(*rings, c.label)->progressAnimation(c.fraction);

    content.addArrangedSubview(caption("Thinner and out of range: line width 4 (set, then "
                                       "rebuilt by awakeFromNib), and 150 % and −20 %, which "
                                       "draw the full ring and nothing.",
                                       14));
    auto more = ringRow();
    content.addArrangedSubview(more);
    auto thin = ring(*more, "40 % · width 4");
    thin->setLineWidth(4);
    thin->awakeFromNib();
    thin->progressAnimation(0.4);
    ring(*more, "150 %")->progressAnimation(1.5);
    ring(*more, "−20 %")->progressAnimation(-0.2);
    settle(content);
    NSRunLoop::mainRunLoop()->advanceBy(kSettled);
}

void buildRingAnimation(UIStackView& content) {
    content.setSpacing(16);
    content.addArrangedSubview(caption("One ring per instant of the animation from empty to "
                                       "75 %: 0.25 s (the default), linear.",
                                       14));
    const double instants[] = {0, 0.05, 0.10, 0.15, 0.20, 0.25};
    auto first = ringRow();
    auto second = ringRow();
    content.addArrangedSubview(first);
    content.addArrangedSubview(second);
    std::vector<std::shared_ptr<PelmoraCircularProgressView>> rings;
    for (std::size_t i = 0; i < std::size(instants); ++i) {
        char label[32];
        std::snprintf(label, sizeof label, "%.2f s", instants[i]);
        rings.push_back(ring(i < 3 ? *first : *second, label));
    }
    settle(content);
    // The latest instant starts first; each later one 0.05 s after the one before, so that
    // when the clock stops every ring is at its own instant.
    for (std::size_t i = rings.size(); i-- > 0;) {
        rings[i]->progressAnimation(0.75);
        if (i > 0) NSRunLoop::mainRunLoop()->advanceBy(instants[i] - instants[i - 1]);
    }
    NSRunLoop::mainRunLoop()->advanceBy(0);
}

// The page's delegate: steppers hold theirs weakly, so the page keeps it.
std::shared_ptr<PelmoraStepperCircularDelegate>& pageAdvancer() {
    static std::shared_ptr<PelmoraStepperCircularDelegate> advancer;
    return advancer;
}

std::shared_ptr<PelmoraStepperCircular>
stepper(const std::string& name, const std::string& description, CGFloat percentage) {
    auto view = UIView::makeWithFrame<PelmoraStepperCircular>();
    view->setStepName(name);
    view->setStepDescription(description);
    view->setPercentage(percentage);
    view->awakeFromNib();
    view->setDelegate(pageAdvancer());
    view->setBackgroundColor(PelmoraColors::neutrals00());
    view->layer().setCornerRadius(8);
    view->layer().setBorderWidth(1);
    view->layer().setBorderColor(PelmoraColors::neutrals20()->CGColor());
    return view;
}

void buildStepperCircular(UIStackView& content) {
    pageAdvancer() = makeStepAdvancer();
    content.setSpacing(12);
    content.addArrangedSubview(
        caption("Step count set last: the counter has a space on each side of the slash.", 14));
    auto spaced = stepper("Verifikasi data", "Kami sedang memeriksa data diri Anda", 40);
    spaced->setCurrentStep(2);
    spaced->setStepCount(5);
    content.addArrangedSubview(spaced);

    content.addArrangedSubview(
        caption("Current step set last: the same counter without spaces.", 14));
    auto tight = stepper("Verifikasi data", "Kami sedang memeriksa data diri Anda", 40);
    tight->setStepCount(5);
    tight->setCurrentStep(2);
    content.addArrangedSubview(tight);

    content.addArrangedSubview(caption("A longer description wraps and the stepper grows; "
                                       "a tap anywhere moves it one step on.",
                                       14));
    auto wrapped = stepper("Analisis kredit",
                           "Tim kami menilai pengajuan Anda. Proses ini biasanya selesai "
                           "dalam 1 x 24 jam kerja.",
                           60);
    wrapped->setStepCount(5);
    wrapped->setCurrentStep(3);
    content.addArrangedSubview(wrapped);
    settle(content);
    NSRunLoop::mainRunLoop()->advanceBy(kSettled);
}

std::shared_ptr<PelmoraStepperList> stepperList(std::vector<StepperItem> items) {
    auto list = UIView::makeWithFrame<PelmoraStepperList>();
    list->awakeFromNib();
    list->setItems(std::move(items));
    return list;
}

std::vector<StepperItem> loanStages(Status first, Status second, Status third, Status fourth) {
    return {
        {"Pengajuan dikirim", "Data dan dokumen Anda sudah kami terima.", "Senin, 1 Juli 2024",
         first},
        {"Verifikasi data", "Kami memeriksa data diri dan dokumen pendukung Anda.",
         "Dimulai 2 Juli 2024", second},
        {"Analisis kredit", "Tim kami menilai kemampuan bayar Anda.", "Perkiraan 1 x 24 jam",
         third},
        {"Pencairan dana", "Dana dikirim ke rekening yang Anda daftarkan.", "Perkiraan 3 Juli 2024",
         fourth},
    };
}

void buildStepperList(UIStackView& content) {
    content.setSpacing(12);
    content.addArrangedSubview(caption("One stage done, one in process, two waiting. "
                                       "The button gives the list the next statuses.",
                                       14));
    auto list =
        stepperList(loanStages(Status::done, Status::process, Status::waiting, Status::waiting));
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
            auto status = [&](int stage) {
                return stage < *done ? Status::done
                                     : (stage == *done ? Status::process : Status::waiting);
            };
            shown->setItems(loanStages(status(0), status(1), status(2), status(3)));
            if (UIWindow* window = shown->window()) window->layoutIfNeeded();
        },
        UIControlEventTouchUpInside);
    content.addArrangedSubview(next);
    settle(content);
}

void buildStepperListSingle(UIStackView& content) {
    content.setSpacing(12);
    content.addArrangedSubview(caption("A list of one stage, done: it is also the last row, "
                                       "so no line runs under its indicator.",
                                       14));
    content.addArrangedSubview(
        stepperList({{"Pengajuan dikirim", "Data dan dokumen Anda sudah kami terima.",
                      "Senin, 1 Juli 2024", Status::done}}));
    content.addArrangedSubview(caption("The same stage waiting.", 14));
    content.addArrangedSubview(
        stepperList({{"Pengajuan dikirim", "Data dan dokumen Anda sudah kami terima.",
                      "Senin, 1 Juli 2024", Status::waiting}}));
    settle(content);
}

void buildStepperListLong(UIStackView& content) {
    content.setSpacing(12);
    content.addArrangedSubview(stepperList({
        {"Registrasi akun", "Nomor ponsel terverifikasi.", "1 Juli 2024", Status::done},
        {"Data diri", "KTP dan swafoto diterima.", "1 Juli 2024", Status::done},
        {"Data pekerjaan",
         "Kami menghubungi tempat kerja Anda untuk memastikan data penghasilan. Langkah ini "
         "bisa memakan waktu lebih lama pada akhir pekan.",
         "Dimulai 2 Juli 2024", Status::process},
        {"Analisis kredit", "Penilaian kemampuan bayar.", "Perkiraan 3 Juli 2024", Status::waiting},
        {"Penawaran", "Limit dan tenor untuk Anda.", "Perkiraan 3 Juli 2024", Status::waiting},
        {"Tanda tangan", "Perjanjian pinjaman digital.", "Perkiraan 4 Juli 2024", Status::waiting},
        {"Pencairan dana", "Dana dikirim ke rekening Anda.", "Perkiraan 4 Juli 2024",
         Status::waiting},
    }));
    settle(content);
}

void buildStepperListPreview(UIStackView& content) {
    content.setSpacing(12);
    content.addArrangedSubview(caption("What a design tool shows: prepareForInterfaceBuilder "
                                       "fills the list with four preview stages.",
                                       14));
    auto list = UIView::makeWithFrame<PelmoraStepperList>();
    list->prepareForInterfaceBuilder();
    content.addArrangedSubview(list);
    settle(content);
}

} // namespace

void addProgressPages(std::vector<Page>& pages) {
    pages.push_back({"progress-ring", "Progress and dates", "PelmoraCircularProgressView",
                     "Rings at 0, 25, 75 and 100 %, a thinner ring, and fractions out of "
                     "range.",
                     buildRings});
    pages.push_back({"progress-ring-animating", "Progress and dates", "Progress ring, animating",
                     "Frames of the arc's animation from empty to 75 %.", buildRingAnimation});
    pages.push_back({"stepper-circular", "Progress and dates", "PelmoraStepperCircular",
                     "The step counter in both forms and a description that wraps; a tap "
                     "anywhere on a stepper is reported to its delegate.",
                     buildStepperCircular});
    pages.push_back({"stepper-list", "Progress and dates", "PelmoraStepperList",
                     "Done, in-process and waiting stages of a loan application.",
                     buildStepperList});
    pages.push_back({"stepper-list-single", "Progress and dates", "PelmoraStepperList, one stage",
                     "A list of one stage has no line under its indicator.",
                     buildStepperListSingle});
    pages.push_back({"stepper-list-long", "Progress and dates", "PelmoraStepperList, long",
                     "Seven stages, one with a description that wraps.", buildStepperListLong});
    pages.push_back({"stepper-list-preview", "Progress and dates", "PelmoraStepperList, preview",
                     "The four preview stages of prepareForInterfaceBuilder.",
                     buildStepperListPreview});
}

} // namespace gallery
