#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "PelmoraDesignSystem/foundations/UIPelmoraBaseView.h"
#include "PelmoraDesignSystem/progress/PelmoraStepperCircular.h"
#include "PelmoraDesignSystem/progress/PelmoraStepperList.h"
#include "PelmoraDesignSystem/progress/StepperListRow.h"
#include "platform/quartz/CAAnimation.h"
#include "platform/uikit/text/NSAttributedStringUIKit.h"
#include "support/EventDriver.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using pelmora::test::EventDriver;
using pelmora::test::WindowTest;
using Status = StepperItem::Status;

namespace {

CGRect frameIn(const UIView& view, const UIView& ancestor) {
    return view.convertRectToView(view.bounds(), &ancestor);
}

void expectColor(const UIColorRef& actual, const UIColorRef& expected, const char* what) {
    ASSERT_TRUE(actual && expected) << what;
    EXPECT_EQ(actual->CGColor(), expected->CGColor()) << what;
}

// A host that counts the taps it is told of and may act on them.
class TapSpy : public PelmoraStepperCircularDelegate {
public:
    void stepperTapped(PelmoraStepperCircular& stepper) override {
        taps.push_back(&stepper);
        if (onTap) onTap(stepper);
    }
    std::vector<PelmoraStepperCircular*> taps;
    std::function<void(PelmoraStepperCircular&)> onTap;
};

// A screen column, as a host lays one out: the component pinned to the window's sides.
class ScreenTest : public WindowTest {
protected:
    void place(const UIViewRef& view) {
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        window->addSubview(view);
        NSLayoutConstraint::activateConstraints({
            view->leadingAnchor().constraintEqualToAnchor(window->leadingAnchor(), 16),
            view->trailingAnchor().constraintEqualToAnchor(window->trailingAnchor(), -16),
            view->topAnchor().constraintEqualToAnchor(window->topAnchor(), 100),
        });
        window->layoutIfNeeded();
    }
};

class StepperCircular : public ScreenTest {
protected:
    std::shared_ptr<PelmoraStepperCircular> made(const std::string& description = "Sedang "
                                                                                  "diproses") {
        auto stepper = UIView::makeWithFrame<PelmoraStepperCircular>();
        stepper->setStepName("Verifikasi data");
        stepper->setStepDescription(description);
        stepper->awakeFromNib();
        stepper->setDelegate(spy);
        place(stepper);
        return stepper;
    }
    std::shared_ptr<TapSpy> spy = std::make_shared<TapSpy>();
};

} // namespace

TEST_F(StepperCircular, CounterFormFollowsThePropertySetLast) {
    using Set = std::function<void(PelmoraStepperCircular&)>;
    const Set count5 = [](PelmoraStepperCircular& s) { s.setStepCount(5); };
    const Set current2 = [](PelmoraStepperCircular& s) { s.setCurrentStep(2); };
    const struct {
        const char* name;
        std::vector<Set> sets;
        const char* text;
    } cases[] = {
        {"count then current", {count5, current2}, "2/5"},
        {"current then count", {current2, count5}, "2 / 5"},
        {"count only", {count5}, "0 / 5"},
        {"current only", {current2}, "2/0"},
        {"negative",
         {[](PelmoraStepperCircular& s) { s.setStepCount(-3); },
          [](PelmoraStepperCircular& s) { s.setCurrentStep(-1); }},
         "-1/-3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto stepper = UIView::makeWithFrame<PelmoraStepperCircular>();
        for (const auto& set : c.sets)
            set(*stepper);
        const auto& label = stepper->stepLabel();
        EXPECT_EQ(label->text(), c.text);
        // Letter-spaced by 1 over the whole text and nothing else: the label's own font and
        // colour apply.
        ASSERT_NE(label->attributedText(), nullptr);
        NSRange range{};
        NSAttributes attributes = label->attributedText()->attributesAtIndex(0, &range);
        EXPECT_EQ(range.length, label->attributedText()->length());
        ASSERT_EQ(attributes.size(), 1u);
        EXPECT_EQ(attributes[NSKernAttributeName].as<double>(), 1);
        EXPECT_EQ(label->font()->pointSize(), 14);
        expectColor(label->textColor(), PelmoraColors::neutrals100(), "counter colour");
    }
}

TEST_F(StepperCircular, NothingShowsUntilAPropertyIsSet) {
    auto stepper = UIView::makeWithFrame<PelmoraStepperCircular>();
    EXPECT_EQ(stepper->stepLabel()->text(), std::nullopt);
    EXPECT_EQ(stepper->stepNameLabel()->text(), std::nullopt);
    EXPECT_EQ(stepper->stepDescriptionLabel()->text(), std::nullopt);
    EXPECT_TRUE(stepper->circularView()->progressLayer()->animationKeys().empty());
    EXPECT_TRUE(stepper->subviews().empty()); // nothing is built before the wake
    EXPECT_EQ(stepper->tapGesture()->view(), nullptr);
}

TEST_F(StepperCircular, PercentageDrivesTheRingUnclamped) {
    auto stepper = made();
    const auto& ring = stepper->circularView();
    // The ring of a stepper: 50 across, radius 21, line 8, the ring's own duration.
    EXPECT_EQ(ring->frame().size, CGSizeMake(50, 50));
    EXPECT_EQ(ring->progressLayer()->lineWidth(), 8);
    EXPECT_NEAR(ring->progressLayer()->path()->boundingBox().size.width, 42, 1e-9);
    EXPECT_EQ(ring->animationDuration(), 0);

    const struct {
        CGFloat percentage;
        double fraction;
        CGFloat drawn;
    } cases[] = {{25, 0.25, 0.25}, {40, 0.4, 0.4}, {150, 1.5, 1}, {-10, -0.1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percentage);
        stepper->setPercentage(c.percentage);
        EXPECT_EQ(stepper->percentage(), c.percentage);
        auto animation = std::dynamic_pointer_cast<CABasicAnimation>(
            ring->progressLayer()->animationForKey("progressAnim"));
        ASSERT_NE(animation, nullptr);
        EXPECT_NEAR(animation->toValue().as<double>().value_or(-1), c.fraction, 1e-12);
        EventDriver::advance(0.3);
        auto shown =
            std::dynamic_pointer_cast<CAShapeLayer>(ring->progressLayer()->presentationLayer());
        ASSERT_NE(shown, nullptr);
        EXPECT_NEAR(shown->strokeEnd(), c.drawn, 1e-9);
    }
}

TEST_F(StepperCircular, RowSitsInsideTheMarginsWithTheCounterCentredInTheRing) {
    auto stepper = made();
    stepper->setStepCount(5);
    stepper->setCurrentStep(2);
    window->layoutIfNeeded();
    const CGRect own = stepper->frame();
    const CGRect row = frameIn(*stepper->containerView(), *stepper);
    EXPECT_EQ(row.origin.x, 4);
    EXPECT_EQ(row.origin.y, 16);
    EXPECT_EQ(row.size.width, own.size.width - 8);
    const CGRect ring = frameIn(*stepper->circularView(), *stepper);
    EXPECT_EQ(ring.origin.x, 4);
    EXPECT_EQ(ring.size, CGSizeMake(50, 50));
    const CGRect icon = frameIn(*stepper->iconImageView(), *stepper);
    EXPECT_EQ(icon.size, CGSizeMake(24, 24));
    EXPECT_EQ(CGRectGetMaxX(icon), own.size.width - 4);
    const CGRect titles = frameIn(*stepper->titleContainer(), *stepper);
    EXPECT_EQ(titles.origin.x, CGRectGetMaxX(ring) + 10);
    EXPECT_EQ(CGRectGetMaxX(titles) + 10, icon.origin.x);
    const CGRect counter = frameIn(*stepper->stepLabel(), *stepper);
    EXPECT_NEAR(CGRectGetMidX(counter), CGRectGetMidX(ring), 0.5);
    EXPECT_NEAR(CGRectGetMidY(counter), CGRectGetMidY(ring), 0.5);
    EXPECT_NE(stepper->iconImageView()->image(), nullptr); // "ic_next" from the bundle
}

TEST_F(StepperCircular, IntrinsicHeightIsTheRowPlusTheMargins) {
    // Short texts: the ring (50) is the tallest, so 50 + 16 + 16.
    auto ringTall = made();
    EXPECT_EQ(ringTall->intrinsicContentSize().height, 82);
    EXPECT_EQ(ringTall->frame().size.height, 82);
    EXPECT_EQ(ringTall->intrinsicContentSize().width, ringTall->frame().size.width);

    // A description that wraps makes the texts the tallest.
    ringTall->removeFromSuperview();
    auto wrapped = made("Tim kami menilai pengajuan Anda. Proses ini biasanya selesai dalam "
                        "satu hari kerja, dan kami memberi tahu Anda begitu selesai.");
    const CGFloat texts = wrapped->titleContainer()->frame().size.height;
    EXPECT_GT(texts, 50);
    EXPECT_EQ(wrapped->intrinsicContentSize().height, texts + 32);
    EXPECT_EQ(wrapped->frame().size.height, texts + 32);

    // And back: a short description gives the height up again.
    wrapped->setStepDescription("Selesai");
    window->layoutIfNeeded();
    window->layoutIfNeeded();
    EXPECT_EQ(wrapped->frame().size.height, 82);
}

TEST_F(StepperCircular, TextsSetBeforeTheWakeShowOnceTheTreeIsBuilt) {
    auto stepper = UIView::makeWithFrame<PelmoraStepperCircular>();
    stepper->setStepName("Pencairan dana");
    stepper->setStepDescription("Dana dikirim ke rekening Anda");
    EXPECT_EQ(stepper->stepNameLabel()->text(), "Pencairan dana");
    EXPECT_EQ(stepper->stepNameLabel()->superview(), nullptr);
    stepper->awakeFromNib();
    place(stepper);
    EXPECT_TRUE(stepper->stepNameLabel()->isDescendantOfView(stepper.get()));
    EXPECT_EQ(stepper->stepNameLabel()->text(), "Pencairan dana");
    EXPECT_EQ(stepper->stepDescriptionLabel()->text(), "Dana dikirim ke rekening Anda");
    EXPECT_GT(stepper->stepNameLabel()->frame().size.width, 0);
    EXPECT_EQ(stepper->stepNameLabel()->font()->pointSize(), 16);
    expectColor(stepper->stepNameLabel()->textColor(), PelmoraColors::text80(), "name");
    expectColor(stepper->stepDescriptionLabel()->textColor(), PelmoraColors::text80(),
                "description");
}

TEST_F(StepperCircular, ATapAnywhereOnTheStepperIsReportedOnce) {
    auto stepper = made();
    stepper->prepareForInterfaceBuilder(); // a second wake replaces the recognizer
    window->layoutIfNeeded();
    EXPECT_EQ(stepper->gestureRecognizers().size(), 1u);
    EXPECT_TRUE(stepper->isUserInteractionEnabled());
    const std::vector<const UIView*> targets = {
        stepper->circularView().get(), stepper->stepLabel().get(),
        stepper->stepDescriptionLabel().get(), stepper->iconImageView().get(), stepper.get()};
    for (const UIView* target : targets)
        driver.tap(*target);
    EXPECT_EQ(spy->taps.size(), targets.size());
    for (auto* tapped : spy->taps)
        EXPECT_EQ(tapped, stepper.get());
}

TEST_F(StepperCircular, TapsWithoutALivingDelegateAreIgnored) {
    auto stepper = made();
    stepper->setDelegate(nullptr);
    driver.tap(*stepper);
    auto gone = std::make_shared<TapSpy>();
    stepper->setDelegate(gone);
    gone.reset(); // held weakly
    driver.tap(*stepper);
    EXPECT_EQ(stepper->delegate(), nullptr);
    EXPECT_TRUE(spy->taps.empty());
}

TEST_F(StepperCircular, ADelegateMayRemoveTheStepperItWasToldAbout) {
    auto stepper = made();
    std::weak_ptr<PelmoraStepperCircular> weak = stepper;
    spy->onTap = [](PelmoraStepperCircular& tapped) { tapped.removeFromSuperview(); };
    stepper.reset(); // only the window holds it now
    driver.tap(*weak.lock());
    EXPECT_EQ(spy->taps.size(), 1u);
    EventDriver::runUntilIdle();
    EXPECT_TRUE(weak.expired());
}

TEST_F(StepperCircular, AttributesByNameGoThroughTheSetters) {
    auto stepper = UIView::makeWithFrame<PelmoraStepperCircular>();
    EXPECT_TRUE(stepper->setValueForKey("stepName", std::string("Data diri")));
    EXPECT_TRUE(stepper->setValueForKey("stepCount", 4L));
    EXPECT_TRUE(stepper->setValueForKey("currentStep", 1L));
    EXPECT_TRUE(stepper->setValueForKey("percentage", 25.0));
    EXPECT_EQ(stepper->stepNameLabel()->text(), "Data diri");
    EXPECT_EQ(stepper->stepLabel()->text(), "1/4");
    EXPECT_NE(stepper->circularView()->progressLayer()->animationForKey("progressAnim"), nullptr);
    EXPECT_TRUE(stepper->respondsToSelector("stepperTapped"));
}

// The stepper list.

namespace {

class StepperListTest : public ScreenTest {
protected:
    std::shared_ptr<PelmoraStepperList> made(std::vector<StepperItem> items) {
        auto list = UIView::makeWithFrame<PelmoraStepperList>();
        list->awakeFromNib();
        list->setItems(std::move(items));
        place(list);
        return list;
    }

    static std::vector<std::shared_ptr<StepperListRow>> rows(const PelmoraStepperList& list) {
        std::vector<std::shared_ptr<StepperListRow>> out;
        for (const auto& view : list.container()->arrangedSubviews())
            out.push_back(std::dynamic_pointer_cast<StepperListRow>(view));
        return out;
    }

    static StepperItem item(std::string title, Status status) {
        return {std::move(title), "Keterangan tahap", "1 Juli 2024", status};
    }
};

// What a row's indicator column shows.
struct Indicator {
    bool image = false;    // the check image rather than the ring
    std::string number;    // the ring's number
    UIColorRef ringColour; // the ring's border and number
    UIColorRef lineColour; // the line under it
};

Indicator indicatorOf(StepperListRow& row) {
    Indicator shown;
    const auto& arranged = row.indicatorContainer()->arrangedSubviews();
    EXPECT_EQ(arranged.size(), 2u);
    EXPECT_EQ(arranged.back(), row.line());
    shown.image = !arranged.empty() && arranged.front() == row.indicatorImageView();
    if (!arranged.empty() && arranged.front() == row.indicatorView()) {
        shown.number = row.indicatorLabel()->text().value_or("");
        shown.ringColour = row.indicatorLabel()->textColor();
        auto border = row.indicatorView()->layer().borderColor();
        EXPECT_TRUE(border && *border == row.indicatorLabel()->textColor()->CGColor());
    }
    shown.lineColour = row.line()->backgroundColor();
    return shown;
}

UIColorRef transparent() {
    return UIColor::whiteColor()->colorWithAlphaComponent(0);
}

} // namespace

TEST_F(StepperListTest, IndicatorsAndLinesFollowStatusAndPosition) {
    auto list = made({item("Pengajuan", Status::done), item("Verifikasi", Status::process),
                      item("Pencairan", Status::waiting)});
    auto shown = rows(*list);
    ASSERT_EQ(shown.size(), 3u);

    Indicator done = indicatorOf(*shown[0]);
    EXPECT_TRUE(done.image);
    EXPECT_NE(shown[0]->indicatorImageView()->image(), nullptr); // "ic_success"
    EXPECT_EQ(shown[0]->indicatorView()->superview(), nullptr);
    expectColor(done.lineColour, PelmoraColors::secondaryColor(), "done line");

    Indicator process = indicatorOf(*shown[1]);
    EXPECT_FALSE(process.image);
    EXPECT_EQ(process.number, "2");
    expectColor(process.ringColour, PelmoraColors::neutrals40(), "process ring");
    expectColor(process.lineColour, PelmoraColors::neutrals40(), "process line");

    Indicator last = indicatorOf(*shown[2]);
    EXPECT_EQ(last.number, "3");
    expectColor(last.ringColour, PelmoraColors::neutrals40(), "waiting ring");
    expectColor(last.lineColour, transparent(), "last line");

    EXPECT_EQ(shown[1]->titleLabel()->text(), "Verifikasi");
    EXPECT_EQ(shown[1]->descriptionLabel()->text(), "Keterangan tahap");
    EXPECT_EQ(shown[1]->durationLabel()->text(), "1 Juli 2024");
}

TEST_F(StepperListTest, TheOnlyRowIsTheLastWhateverItsStatus) {
    for (Status status : {Status::waiting, Status::process, Status::done}) {
        SCOPED_TRACE(static_cast<int>(status));
        auto list = made({item("Pengajuan", status)});
        auto shown = rows(*list);
        ASSERT_EQ(shown.size(), 1u);
        Indicator only = indicatorOf(*shown[0]);
        expectColor(only.lineColour, transparent(), "line");
        EXPECT_EQ(only.image, status == Status::done);
        if (status != Status::done) {
            EXPECT_EQ(only.number, "1");
        }
        list->removeFromSuperview();
    }
}

TEST_F(StepperListTest, NumbersCountByPositionNotByStatus) {
    auto list =
        made({item("a", Status::done), item("b", Status::done), item("c", Status::done),
              item("d", Status::process), item("e", Status::waiting), item("f", Status::waiting)});
    auto shown = rows(*list);
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_EQ(indicatorOf(*shown[3]).number, "4");
    EXPECT_EQ(indicatorOf(*shown[4]).number, "5");
    expectColor(indicatorOf(*shown[4]).lineColour, PelmoraColors::neutrals40(), "waiting line");
    EXPECT_EQ(indicatorOf(*shown[5]).number, "6");
}

TEST_F(StepperListTest, EverySetItemsReplacesAllRows) {
    auto list = made({item("a", Status::done), item("b", Status::waiting)});
    auto first = rows(*list);
    list->setItems(
        {item("x", Status::waiting), item("y", Status::waiting), item("z", Status::waiting)});
    window->layoutIfNeeded();
    auto second = rows(*list);
    ASSERT_EQ(second.size(), 3u);
    EXPECT_EQ(list->container()->subviews().size(), 3u);
    for (const auto& old : first)
        EXPECT_EQ(old->superview(), nullptr);
    EXPECT_EQ(second[0]->titleLabel()->text(), "x");
    // The status of a stage changes by giving the whole array again.
    list->setItems(
        {item("x", Status::done), item("y", Status::waiting), item("z", Status::waiting)});
    EXPECT_TRUE(indicatorOf(*rows(*list)[0]).image);
}

TEST_F(StepperListTest, AnEmptyArrayLeavesNoRowsAndNoHeight) {
    auto list = made({item("a", Status::done), item("b", Status::waiting)});
    const CGFloat two = list->frame().size.height;
    list->setItems({item("a", Status::done)});
    window->layoutIfNeeded();
    EXPECT_NEAR(list->frame().size.height, two / 2, 1e-6); // fewer rows, less height
    list->setItems({});
    window->layoutIfNeeded();
    EXPECT_TRUE(list->container()->arrangedSubviews().empty());
    EXPECT_TRUE(list->container()->subviews().empty());
    EXPECT_EQ(list->intrinsicContentSize().height, 0);
    EXPECT_EQ(list->frame().size.height, 0);
}

TEST_F(StepperListTest, RowsStackWithoutGapsAndEachLineRunsToTheNextIndicator) {
    auto list = made({item("Pengajuan", Status::done), item("Verifikasi", Status::process),
                      item("Pencairan", Status::waiting)});
    auto shown = rows(*list);
    CGFloat top = 0;
    for (const auto& row : shown) {
        const CGRect r = frameIn(*row, *list);
        EXPECT_EQ(r.origin.y, top);
        top = CGRectGetMaxY(r);
        // 1 + the three texts with 4 between them + 24.
        const CGFloat texts = row->titleLabel()->frame().size.height +
                              row->descriptionLabel()->frame().size.height +
                              row->durationLabel()->frame().size.height + 8;
        EXPECT_NEAR(r.size.height, 1 + texts + 24, 1e-6);
        const CGRect column = frameIn(*row->indicatorContainer(), *row);
        EXPECT_EQ(column, CGRectMake(0, 0, 24, r.size.height));
        const CGRect indicator = frameIn(*row->indicatorContainer()->arrangedSubviews()[0], *row);
        EXPECT_EQ(indicator, CGRectMake(0, 0, 24, 24));
        const CGRect line = frameIn(*row->line(), *row);
        EXPECT_EQ(line, CGRectMake(11, 24, 2, r.size.height - 24));
        const CGRect textColumn = frameIn(*row->stepContainer(), *row);
        EXPECT_EQ(textColumn.origin.x, 40);
        EXPECT_EQ(textColumn.origin.y, 1);
        EXPECT_EQ(CGRectGetMaxX(textColumn), r.size.width - 16);
    }
    EXPECT_EQ(top, list->frame().size.height);
    EXPECT_EQ(list->intrinsicContentSize().height, top);
}

TEST_F(StepperListTest, ALongDescriptionWrapsAndMakesItsRowTaller) {
    const std::string longText =
        "Kami menghubungi tempat kerja Anda untuk memastikan data penghasilan. Langkah ini bisa "
        "memakan waktu lebih lama pada akhir pekan dan hari libur nasional.";
    auto list = made({item("Data pekerjaan", Status::process),
                      {"Data pekerjaan", longText, "Dimulai 2 Juli 2024", Status::process}});
    auto shown = rows(*list);
    const CGFloat oneLine = shown[0]->descriptionLabel()->frame().size.height;
    const CGFloat wrapped = shown[1]->descriptionLabel()->frame().size.height;
    EXPECT_GT(wrapped, 2 * oneLine);
    EXPECT_NEAR(shown[1]->frame().size.height - shown[0]->frame().size.height, wrapped - oneLine,
                1e-6);
    EXPECT_EQ(shown[1]->titleLabel()->numberOfLines(), 1);
    EXPECT_EQ(shown[1]->durationLabel()->numberOfLines(), 1);
    EXPECT_EQ(shown[1]->titleLabel()->frame().size.height,
              shown[0]->titleLabel()->frame().size.height);
}

TEST_F(StepperListTest, RowTextsUseTheirFontsAndColours) {
    auto list = made({item("Pengajuan", Status::done)});
    auto& row = *rows(*list)[0];
    EXPECT_EQ(row.titleLabel()->font()->pointSize(), 16);
    EXPECT_EQ(row.descriptionLabel()->font()->pointSize(), 14);
    EXPECT_EQ(row.durationLabel()->font()->pointSize(), 12);
    EXPECT_EQ(row.indicatorLabel()->font()->pointSize(), 12);
    EXPECT_EQ(row.titleLabel()->font()->fontName(), PelmoraFonts::bold(16)->fontName());
    expectColor(row.titleLabel()->textColor(), PelmoraColors::neutrals100(), "title");
    expectColor(row.descriptionLabel()->textColor(), PelmoraColors::text80(), "description");
    expectColor(row.durationLabel()->textColor(), PelmoraColors::neutrals100(), "duration");
    EXPECT_EQ(row.indicatorView()->layer().borderWidth(), 2);
    EXPECT_EQ(row.indicatorView()->layer().cornerRadius(), 12);
}

TEST_F(StepperListTest, RowsExistBeforeTheWakeButShowOnlyAfterIt) {
    auto list = UIView::makeWithFrame<PelmoraStepperList>();
    list->setItems({item("a", Status::done)});
    EXPECT_EQ(list->container()->arrangedSubviews().size(), 1u);
    EXPECT_EQ(list->container()->superview(), nullptr);
    list->awakeFromNib();
    list->awakeFromNib();
    place(list);
    EXPECT_EQ(list->container()->superview(), list.get());
    EXPECT_EQ(list->subviews().size(), 1u);
    EXPECT_EQ(frameIn(*list->container(), *list), list->bounds());
    EXPECT_GT(list->frame().size.height, 0);
}

TEST_F(StepperListTest, DesignTimePreviewShowsFourStages) {
    auto list = UIView::makeWithFrame<PelmoraStepperList>();
    list->prepareForInterfaceBuilder();
    place(list);
    auto shown = rows(*list);
    ASSERT_EQ(shown.size(), 4u);
    const char* titles[] = {"Done Step Name", "Ongoing Step Name", "Next Step Name",
                            "Last Step or Next Journey"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(shown[i]->titleLabel()->text(), titles[i]);
        EXPECT_EQ(shown[i]->descriptionLabel()->text(), "Step description");
        EXPECT_EQ(shown[i]->durationLabel()->text(), "When was it started/will it finish?");
    }
    EXPECT_TRUE(indicatorOf(*shown[0]).image);
    EXPECT_EQ(indicatorOf(*shown[1]).number, "2");
    EXPECT_EQ(indicatorOf(*shown[3]).number, "4");
    expectColor(indicatorOf(*shown[3]).lineColour, transparent(), "last line");
}
