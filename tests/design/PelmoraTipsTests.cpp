#include "PelmoraDesignSystem/cards/PelmoraTips.h"
#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "support/EventDriver.h"

#include <gtest/gtest.h>

using pelmora::test::WindowTest;

namespace {

class Spy : public PelmoraTipsDelegate {
public:
    void tipsLinkTapped(PelmoraTips& tips) override { taps.push_back(&tips); }
    std::vector<PelmoraTips*> taps;
};

CGRect frameIn(const UIView& view, const UIView& ancestor) {
    return view.convertRectToView(view.bounds(), &ancestor);
}

const char* const kText = "Bayar sebelum jatuh tempo agar skor kredit Anda naik.";
const char* const kLongText =
    "Bayar cicilan sebelum tanggal jatuh tempo agar skor kredit Anda naik dan limit pinjaman "
    "berikutnya bisa bertambah. Pembayaran yang terlambat dikenai denda harian dan dilaporkan ke "
    "layanan informasi keuangan.";

class TipsTest : public WindowTest {
protected:
    std::shared_ptr<PelmoraTips> made(const std::string& text,
                                      const std::optional<std::string>& link) {
        auto tips = UIView::makeWithFrame<PelmoraTips>();
        tips->setTranslatesAutoresizingMaskIntoConstraints(false);
        tips->setText(text);
        if (link) tips->setLink(*link);
        tips->awakeFromNib();
        tips->setDelegate(spy);
        window->addSubview(tips);
        NSLayoutConstraint::activateConstraints({
            tips->leadingAnchor().constraintEqualToAnchor(window->leadingAnchor(), 16),
            tips->trailingAnchor().constraintEqualToAnchor(window->trailingAnchor(), -16),
            tips->topAnchor().constraintEqualToAnchor(window->topAnchor(), 80),
        });
        window->layoutIfNeeded();
        return tips;
    }

    std::shared_ptr<Spy> spy = std::make_shared<Spy>();
};

} // namespace

TEST_F(TipsTest, ANoteWithALinkShowsTheTextThenTheLinkInsideAYellowBorder) {
    auto tips = made(kText, "Pelajari skor kredit");
    CALayer& box = tips->layer();
    EXPECT_EQ(box.backgroundColor(), PelmoraColors::yellow10()->CGColor());
    EXPECT_EQ(box.borderColor(), PelmoraColors::yellow50()->CGColor());
    EXPECT_EQ(box.borderWidth(), 1);
    EXPECT_EQ(box.cornerRadius(), 4);

    PelmoraLabel& text = *tips->textLabel();
    PelmoraLabel& link = *tips->linkLabel();
    EXPECT_EQ(text.typography(), "regular14");
    EXPECT_TRUE(UIFontEqual(text.font(), PelmoraFonts::regular(14)));
    EXPECT_TRUE(UIColorEqual(text.textColor(), PelmoraColors::text100()));
    EXPECT_EQ(text.numberOfLines(), 0);
    EXPECT_EQ(link.typography(), "regular14");
    EXPECT_TRUE(UIColorEqual(link.textColor(), PelmoraColors::blue50()));
    EXPECT_TRUE(link.isUserInteractionEnabled());
    EXPECT_FALSE(link.isHidden());
    EXPECT_EQ(link.text(), "Pelajari skor kredit");

    UIStackView& stack = *tips->containerStackView();
    EXPECT_EQ(stack.axis(), UILayoutConstraintAxis::vertical);
    EXPECT_EQ(stack.spacing(), 4);
    const CGRect t = frameIn(text, *tips), l = frameIn(link, *tips);
    EXPECT_EQ(t.origin, CGPointMake(16, 16));
    EXPECT_EQ(t.size.width, 390 - 32 - 32);
    EXPECT_EQ(l.origin.y, t.origin.y + t.size.height + 4);
    EXPECT_EQ(tips->frame().size.height, l.origin.y + l.size.height + 16);
    // The intrinsic size is the stack's alone, without the margins (with one line each, so
    // that the fitting size needs no width).
    auto oneLine = made("Bayar tepat waktu.", "Pelajari");
    EXPECT_EQ(oneLine->intrinsicContentSize().height,
              oneLine->containerStackView()->frame().size.height);
    EXPECT_EQ(oneLine->frame().size.height, oneLine->intrinsicContentSize().height + 32);
}

TEST_F(TipsTest, TheLinkLineHidesWhenTheLinkIsEmptiedAndShowsAgain) {
    auto tips = made(kText, "Pelajari skor kredit");
    const CGFloat withLink = tips->frame().size.height;
    tips->setLink("");
    window->layoutIfNeeded();
    EXPECT_TRUE(tips->linkLabel()->isHidden());
    // The body alone between the margins.
    const CGRect t = frameIn(*tips->textLabel(), *tips);
    EXPECT_EQ(tips->frame().size.height, t.size.height + 32);
    EXPECT_LT(tips->frame().size.height, withLink);

    tips->setLink("Lihat jadwal pembayaran");
    window->layoutIfNeeded();
    EXPECT_FALSE(tips->linkLabel()->isHidden());
    EXPECT_EQ(tips->linkLabel()->text(), "Lihat jadwal pembayaran");
    EXPECT_EQ(tips->frame().size.height, withLink);

    // Never assigned: the line is there, shown and empty, and the gap stays.
    auto fresh = made(kText, std::nullopt);
    EXPECT_FALSE(fresh->linkLabel()->isHidden());
    EXPECT_EQ(fresh->linkLabel()->text(), std::nullopt);
    EXPECT_EQ(fresh->frame().size.height,
              frameIn(*fresh->textLabel(), *fresh).size.height + 4 + 32);
}

TEST_F(TipsTest, OnlyATapOnTheLinkIsReportedOnceToALiveDelegate) {
    auto tips = made(kText, "Pelajari skor kredit");
    driver.tap(*tips->textLabel());
    driver.tap(*tips);
    EXPECT_TRUE(spy->taps.empty());
    driver.tap(*tips->linkLabel());
    EXPECT_EQ(spy->taps, std::vector<PelmoraTips*>{tips.get()});

    tips->setDelegate(nullptr);
    driver.tap(*tips->linkLabel());
    std::weak_ptr<Spy> weak = spy;
    tips->setDelegate(spy);
    spy.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(tips->delegate(), nullptr);
    driver.tap(*tips->linkLabel());
}

TEST_F(TipsTest, ALongTextWrapsAndTheNoteGrows) {
    auto shortTips = made(kText, "");
    const CGFloat oneLine = shortTips->frame().size.height;
    shortTips->setText(kLongText);
    window->layoutIfNeeded();
    const CGRect t = frameIn(*shortTips->textLabel(), *shortTips);
    EXPECT_GT(t.size.height, 3 * PelmoraFonts::regular(14)->lineHeight());
    EXPECT_EQ(t.size.width, 390 - 64);
    EXPECT_EQ(shortTips->frame().size.height, t.size.height + 32);
    EXPECT_GT(shortTips->frame().size.height, oneLine);
}

TEST_F(TipsTest, NothingIsBuiltUntilWokenAndAWakeBuildsOnce) {
    auto tips = UIView::makeWithCoder<PelmoraTips>(*NSCoder::coderWithValues({}));
    EXPECT_EQ(tips->text(), "");
    EXPECT_EQ(tips->link(), "");
    EXPECT_EQ(tips->delegate(), nullptr);
    EXPECT_TRUE(tips->setValueForKey("text", std::string(kText)));
    EXPECT_TRUE(tips->setValueForKey("link", std::string("Pelajari")));
    EXPECT_TRUE(tips->subviews().empty());
    EXPECT_EQ(tips->textLabel()->text(), kText);
    tips->awakeFromNib();
    tips->prepareForInterfaceBuilder();
    EXPECT_EQ(tips->containerStackView()->arrangedSubviews().size(), 2u);
    EXPECT_EQ(tips->linkLabel()->gestureRecognizers().size(), 1u);
    EXPECT_TRUE(tips->respondsToSelector("linkTapped:"));
}
