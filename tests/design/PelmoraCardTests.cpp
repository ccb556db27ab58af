#include "PelmoraDesignSystem/cards/PelmoraCard.h"
#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "PelmoraDesignSystem/foundations/UIPelmoraBaseView.h"
#include "support/EventDriver.h"

#include <gtest/gtest.h>

using pelmora::test::WindowTest;
using CardType = PelmoraCard::CardType;

namespace {

// A host's delegate through the C++ protocol: every report, in order.
class Spy : public PelmoraCardDelegate {
public:
    void primaryActionTapped(PelmoraCard& card) override { calls.push_back({"primary", &card}); }
    void secondaryActionTapped(PelmoraCard& card) override {
        calls.push_back({"secondary", &card});
    }
    void imageTapped(PelmoraCard& card) override { calls.push_back({"image", &card}); }
    std::vector<std::pair<std::string, PelmoraCard*>> calls;
};

// A host's delegate through the message dispatch that implements only the secondary report.
class SecondaryOnly : public NSObject {
    NS_OBJECT(SecondaryOnly, NSObject)
public:
    void secondary(std::shared_ptr<PelmoraCard> card) { cards.push_back(card.get()); }
    std::vector<PelmoraCard*> cards;
};

CGRect frameIn(const UIView& view, const UIView& ancestor) {
    return view.convertRectToView(view.bounds(), &ancestor);
}

const char* const kBody = "Pinjaman hingga Rp10.000.000 dengan tenor 3 sampai 12 bulan.";
const char* const kLongBody =
    "Ajukan pinjaman hingga Rp10.000.000 dengan tenor 3 sampai 12 bulan. Dana cair dalam 1 hari "
    "kerja setelah pengajuan disetujui, tanpa jaminan dan tanpa biaya tersembunyi. Bayar cicilan "
    "lewat transfer bank, minimarket atau dompet digital.";

class CardTest : public WindowTest {
protected:
    // Made in code the way the card expects: its width in the frame, settings, wake, then
    // placed at that width 16 from the window's left.
    std::shared_ptr<PelmoraCard> made(const std::string& type,
                                      const std::function<void(PelmoraCard&)>& settings = nullptr,
                                      CGFloat width = 328) {
        auto card = UIView::makeWithFrame<PelmoraCard>({{0, 0}, {width, 0}});
        card->setTranslatesAutoresizingMaskIntoConstraints(false);
        card->setType(type);
        card->setTitle("Pinjaman Tunai");
        card->setSecondaryText("Bunga mulai 1,5% per bulan");
        card->setContent(kBody);
        card->setPrimaryButtonTitle("Ajukan");
        card->setSecondaryButtonTitle("Detail");
        if (settings) settings(*card);
        card->awakeFromNib();
        place(card, width);
        return card;
    }

    void place(const std::shared_ptr<UIView>& view, CGFloat width) {
        window->addSubview(view);
        NSLayoutConstraint::activateConstraints({
            view->leadingAnchor().constraintEqualToAnchor(window->leadingAnchor(), 16),
            view->topAnchor().constraintEqualToAnchor(window->topAnchor(), 80),
            view->widthAnchor().constraintEqualToConstant(width),
        });
        window->layoutIfNeeded();
    }

    std::shared_ptr<Spy> spy = std::make_shared<Spy>();
};

} // namespace

NS_DEFINE_CLASS(SecondaryOnly, [](NSClass& c) {
    c.method("secondaryActionTappedWithCard:", &SecondaryOnly::secondary);
})

// Raw values.

TEST(CardType, RawValuesAreExactAndTheTotalParseFallsBackToSingleAction) {
    for (CardType type : {CardType::singleAction, CardType::doubleAction, CardType::withImage}) {
        EXPECT_EQ(PelmoraCard::CardTypeFromRawValue(rawValue(type)), type);
        EXPECT_EQ(PelmoraCard::CardTypeFromValue(rawValue(type)), type);
    }
    for (const char* other : {"DoubleAction", "withimage", " withImage", "", "double"}) {
        EXPECT_EQ(PelmoraCard::CardTypeFromRawValue(other), std::nullopt) << other;
        EXPECT_EQ(PelmoraCard::CardTypeFromValue(other), CardType::singleAction) << other;
    }
    EXPECT_TRUE(PelmoraCard::requiresConstraintBasedLayout());
}

// Building.

TEST_F(CardTest, DefaultTypeShowsTextsThenOneFullWidthFilledMediumButton) {
    auto card = made("singleAction");
    EXPECT_TRUE(UIColorEqual(card->backgroundColor(), PelmoraColors::neutrals00()));
    EXPECT_EQ(card->layer().cornerRadius(), 0);
    EXPECT_FALSE(card->layer().masksToBounds());
    EXPECT_EQ(card->layer().shadowColor(), (CGColor{0, 0, 0, 1}));
    EXPECT_FLOAT_EQ(card->layer().shadowOpacity(), 0.2f);
    EXPECT_EQ(card->layer().shadowOffset(), CGSizeMake(0, 2));
    EXPECT_EQ(card->layer().shadowRadius(), 4);
    EXPECT_FALSE(card->layer().shadowPath().has_value());

    UILabel& title = *card->titleLabel();
    UILabel& secondary = *card->secondaryTextLabel();
    UILabel& body = *card->contentLabel();
    EXPECT_TRUE(UIFontEqual(title.font(), UIFont::boldSystemFontOfSize(20)));
    EXPECT_TRUE(UIColorEqual(title.textColor(), PelmoraColors::neutrals100()));
    EXPECT_EQ(title.numberOfLines(), 1);
    for (UILabel* label : {&secondary, &body}) {
        EXPECT_TRUE(UIFontEqual(label->font(), PelmoraFonts::regular(14)));
        EXPECT_TRUE(UIColorEqual(label->textColor(), PelmoraColors::text80()));
    }
    EXPECT_EQ(secondary.numberOfLines(), 1);
    EXPECT_EQ(body.numberOfLines(), 0);
    EXPECT_EQ(title.text(), "Pinjaman Tunai");

    // Top to bottom, 16 inside the card: title, secondary line, 16, body, 24, button.
    const CGRect t = frameIn(title, *card), s = frameIn(secondary, *card), b = frameIn(body, *card);
    PelmoraButton& button = *card->primaryButton();
    const CGRect p = frameIn(button, *card);
    EXPECT_EQ(t.origin, CGPointMake(16, 16));
    EXPECT_EQ(t.size.width, 328 - 32);
    EXPECT_GT(t.size.height, 0);
    EXPECT_EQ(s.origin.y, t.origin.y + t.size.height);
    EXPECT_EQ(b.origin.y, s.origin.y + s.size.height + 16);
    EXPECT_EQ(p.origin.y, b.origin.y + b.size.height + 24);
    EXPECT_EQ(p.origin.x, 16);
    EXPECT_EQ(p.size.width, 328 - 32);
    EXPECT_EQ(card->frame().size.height, p.origin.y + p.size.height + 16);

    EXPECT_EQ(button.style(), 0);
    EXPECT_EQ(button.size(), 1);
    EXPECT_EQ(button.buttonType(), UIButtonType::system);
    EXPECT_EQ(button.currentTitle(), "Ajukan");
    EXPECT_EQ(button.actionsForTarget(card.get(), UIControlEventTouchUpInside),
              std::vector<std::string>{"primaryButtonTapped:"});
    EXPECT_EQ(card->secondaryButton()->superview(), nullptr);
    EXPECT_EQ(card->cardImageView()->superview(), nullptr);
    EXPECT_EQ(card->actionContainer()->superview(), nullptr);
}

TEST_F(CardTest, DoubleActionPutsTwoSmallButtonsSecondaryFirstAtTheLeadingSide) {
    auto card = made("doubleAction");
    UIStackView& row = *card->actionContainer();
    const std::vector<UIViewRef> order = {card->secondaryButton(), card->primaryButton()};
    EXPECT_EQ(row.arrangedSubviews(), order);
    EXPECT_EQ(row.axis(), UILayoutConstraintAxis::horizontal);
    EXPECT_EQ(row.spacing(), 8);
    EXPECT_EQ(row.distribution(), UIStackViewDistribution::fillProportionally);

    PelmoraButton& secondary = *card->secondaryButton();
    PelmoraButton& primary = *card->primaryButton();
    EXPECT_EQ(secondary.style(), 1);
    EXPECT_EQ(primary.style(), 0);
    EXPECT_EQ(secondary.size(), 0);
    EXPECT_EQ(primary.size(), 0);
    EXPECT_EQ(secondary.currentTitle(), "Detail");
    EXPECT_EQ(secondary.actionsForTarget(card.get(), UIControlEventTouchUpInside),
              std::vector<std::string>{"secondaryButtonTapped:"});

    // As wide as its buttons, not the card: the row ends well before the content's edge.
    const CGRect r = frameIn(row, *card), sf = frameIn(secondary, *card),
                 pf = frameIn(primary, *card), b = frameIn(*card->contentLabel(), *card);
    EXPECT_EQ(r.origin.x, 16);
    EXPECT_LT(r.origin.x + r.size.width, 328 - 16);
    EXPECT_EQ(sf.origin.x, 16);
    EXPECT_DOUBLE_EQ(pf.origin.x, sf.origin.x + sf.size.width + 8);
    EXPECT_EQ(r.origin.y, b.origin.y + b.size.height + 24);
    EXPECT_EQ(card->frame().size.height, r.origin.y + r.size.height + 16);
}

TEST_F(CardTest, TypesThatAreNoExactRawValueLayOutAsSingleAction) {
    for (const char* type : {"DoubleAction", "WithImage", "", "triple"}) {
        SCOPED_TRACE(type);
        auto card = made(type);
        EXPECT_EQ(card->primaryButton()->superview(), card->containerView().get());
        EXPECT_EQ(card->primaryButton()->size(), 1);
        EXPECT_EQ(frameIn(*card->primaryButton(), *card).size.width, 328 - 32);
        EXPECT_EQ(card->actionContainer()->superview(), nullptr);
        EXPECT_EQ(card->cardImageView()->superview(), nullptr);
        EXPECT_EQ(card->type(), type); // kept as given
        card->removeFromSuperview();
    }
}

TEST_F(CardTest, WithImageTakesThePictureHeightFromTheCardWidthAndHasNoButtons) {
    struct Case {
        CGFloat width;
        CGFloat pictureHeight;
    };
    for (const Case& c :
         {Case{328, 328.0 / 296 * 180}, Case{296, 180}, Case{358, 358.0 / 296 * 180}}) {
        SCOPED_TRACE(c.width);
        auto card = made(
            "withImage",
            [](PelmoraCard& cd) {
                cd.setImage(UIImage::imageNamed("ic_pelmora", UIPelmoraBaseView::bundle()));
            },
            c.width);
        UIImageView& picture = *card->cardImageView();
        const CGRect pic = frameIn(picture, *card), t = frameIn(*card->titleLabel(), *card),
                     b = frameIn(*card->contentLabel(), *card);
        // Spans the content area, like the texts.
        EXPECT_EQ(pic.origin, CGPointMake(16, 16));
        EXPECT_EQ(pic.size.width, c.width - 32);
        EXPECT_NEAR(pic.size.height, c.pictureHeight, 0.5);
        EXPECT_NEAR(t.origin.y, pic.origin.y + pic.size.height + 16, 0.5);
        EXPECT_DOUBLE_EQ(card->frame().size.height, b.origin.y + b.size.height + 16);
        EXPECT_EQ(picture.contentMode(), UIViewContentMode::scaleToFill);
        ASSERT_TRUE(picture.image());
        EXPECT_EQ(card->primaryButton()->superview(), nullptr);
        EXPECT_EQ(card->secondaryButton()->superview(), nullptr);
        card->removeFromSuperview();
    }
    // The constraint holds the exact figure; frames land on the pixel grid.
    auto card = made("withImage");
    std::vector<CGFloat> heights;
    for (const auto& constraint : card->cardImageView()->constraints())
        if (constraint->firstItem() == card->cardImageView().get() && !constraint->secondItem() &&
            constraint->firstAttribute() == NSLayoutAttribute::height)
            heights.push_back(constraint->constant());
    ASSERT_EQ(heights.size(), 1u);
    EXPECT_NEAR(heights[0], 199.459, 0.001);
}

TEST_F(CardTest, WithImageOnACardWithoutWidthKeepsTheArtworkAspect) {
    // Made with no frame, its width set by the host's constraints only afterwards.
    auto card = UIView::makeWithFrame<PelmoraCard>();
    card->setTranslatesAutoresizingMaskIntoConstraints(false);
    card->setType("withImage");
    card->setTitle("Pinjaman Tunai");
    card->awakeFromNib();
    place(card, 328);
    const CGRect pic = frameIn(*card->cardImageView(), *card);
    EXPECT_EQ(pic.size.width, 296);
    EXPECT_NEAR(pic.size.height, 180, 0.5);
}

TEST_F(CardTest, ButtonTitlesAndTypeAreReadOnceTextsAndImageFollowAlways) {
    auto card =
        made("doubleAction", [](PelmoraCard& c) { c.setSecondaryButtonTitle(std::nullopt); });
    EXPECT_EQ(card->secondaryButton()->currentTitle(), std::nullopt);
    const CGFloat height = card->frame().size.height;

    card->setPrimaryButtonTitle("Lain");
    card->setType("withImage");
    card->awakeFromNib();
    card->prepareForInterfaceBuilder();
    window->layoutIfNeeded();
    EXPECT_EQ(card->primaryButton()->currentTitle(), "Ajukan");
    EXPECT_EQ(card->actionContainer()->arrangedSubviews().size(), 2u);
    EXPECT_EQ(card->cardImageView()->superview(), nullptr);
    EXPECT_EQ(card->frame().size.height, height);

    // A long body wraps and the card grows; the texts and the picture follow at once.
    card->setContent(kLongBody);
    window->layoutIfNeeded();
    const CGRect b = frameIn(*card->contentLabel(), *card);
    EXPECT_GT(b.size.height, 3 * PelmoraFonts::regular(14)->lineHeight());
    EXPECT_GT(card->frame().size.height, height + 2 * PelmoraFonts::regular(14)->lineHeight());
    card->setTitle("Pinjaman Modal Usaha");
    EXPECT_EQ(card->titleLabel()->text(), "Pinjaman Modal Usaha");
    auto image = UIImage::imageNamed("ic_success", UIPelmoraBaseView::bundle());
    card->setImage(image);
    EXPECT_EQ(card->cardImageView()->image(), image);
    card->setImage(nullptr);
    EXPECT_EQ(card->cardImageView()->image(), nullptr);
}

TEST_F(CardTest, EmptyTextsTakeNoHeightButTheFixedGapsStay) {
    auto card = made("singleAction", [](PelmoraCard& c) {
        c.setTitle(std::nullopt);
        c.setSecondaryText("");
        c.setContent(std::nullopt);
    });
    for (const auto& label : {card->titleLabel(), card->secondaryTextLabel(), card->contentLabel()})
        EXPECT_EQ(label->frame().size.height, 0);
    const CGRect p = frameIn(*card->primaryButton(), *card);
    EXPECT_EQ(p.origin.y, 16 + 16 + 24);
    EXPECT_EQ(card->frame().size.height, p.origin.y + p.size.height + 16);
}

// Taps.

TEST_F(CardTest, EachButtonTellsALiveDelegateOncePerTap) {
    auto card = made("doubleAction");
    card->setDelegate(spy);
    driver.tap(*card->primaryButton());
    driver.tap(*card->secondaryButton());
    driver.tap(*card->primaryButton());
    using Calls = std::vector<std::pair<std::string, PelmoraCard*>>;
    EXPECT_EQ(spy->calls,
              (Calls{{"primary", card.get()}, {"secondary", card.get()}, {"primary", card.get()}}));

    // Held weakly: once the host lets the delegate go, taps report nothing and nothing breaks.
    std::weak_ptr<Spy> weak = spy;
    spy.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(card->delegate(), nullptr);
    driver.tap(*card->primaryButton());
    driver.tap(*card->secondaryButton());
}

TEST_F(CardTest, ADispatchDelegateHearsOnlyWhatItAnswers) {
    auto card = made("doubleAction");
    auto secondaryOnly = NSObject::make<SecondaryOnly>();
    card->setDelegate(secondaryOnly);
    driver.tap(*card->primaryButton());
    EXPECT_TRUE(secondaryOnly->cards.empty());
    driver.tap(*card->secondaryButton());
    EXPECT_EQ(secondaryOnly->cards, std::vector<PelmoraCard*>{card.get()});

    card->setDelegate(nullptr);
    driver.tap(*card->secondaryButton());
    EXPECT_EQ(secondaryOnly->cards.size(), 1u);
}

TEST_F(CardTest, ATapOnThePictureOfAnImageCardIsReported) {
    auto card = made("withImage");
    card->setDelegate(spy);
    driver.tap(*card->cardImageView());
    driver.tap(*card->titleLabel());
    driver.tap(*card->contentLabel());
    using Calls = std::vector<std::pair<std::string, PelmoraCard*>>;
    EXPECT_EQ(spy->calls, (Calls{{"image", card.get()}}));

    // The card itself, a control, still sees the tap end inside, for a host's own target.
    int cardTaps = 0;
    card->addAction([&](UIControl&) { ++cardTaps; }, UIControlEventTouchUpInside);
    driver.tap(*card->cardImageView());
    EXPECT_EQ(cardTaps, 1);
    EXPECT_EQ(spy->calls.size(), 2u);
}

TEST_F(CardTest, ACardRemovedByItsDelegateDuringATapIsReleasedAfterwards) {
    struct Remover : PelmoraCardDelegate {
        void primaryActionTapped(PelmoraCard& card) override {
            card.removeFromSuperview();
            ++taps;
        }
        int taps = 0;
    };
    auto remover = std::make_shared<Remover>();
    std::weak_ptr<PelmoraCard> weak;
    std::shared_ptr<PelmoraButton> button;
    {
        auto card = made("singleAction");
        card->setDelegate(remover);
        weak = card;
        button = card->primaryButton();
    }
    driver.tap(*button);
    EXPECT_EQ(remover->taps, 1);
    EXPECT_TRUE(weak.expired());
}

// The interface-file path.

TEST_F(CardTest, NothingIsBuiltUntilWokenAndAttributesArriveByName) {
    auto coder = NSCoder::coderWithValues({});
    auto card = UIView::makeWithCoder<PelmoraCard>(*coder);
    EXPECT_EQ(card->type(), "singleAction");
    EXPECT_EQ(card->title(), std::nullopt);
    EXPECT_EQ(card->image(), nullptr);
    EXPECT_EQ(card->primaryButtonTitle(), std::nullopt);

    const std::pair<const char*, KeyValue> attributes[] = {
        {"type", std::string("doubleAction")},
        {"title", std::string("Pinjaman Tunai")},
        {"secondaryText", std::string("Bunga 1,5%")},
        {"content", std::string(kBody)},
        {"primaryButtonTitle", std::string("Ajukan")},
        {"secondaryButtonTitle", std::string("Detail")},
        {"image", UIImage::imageNamed("ic_pelmora", UIPelmoraBaseView::bundle())},
    };
    for (const auto& [key, value] : attributes)
        EXPECT_TRUE(card->setValueForKey(key, value)) << key;
    // The label setters make their labels, but nothing is in the card yet.
    EXPECT_TRUE(card->subviews().empty());
    EXPECT_EQ(card->titleLabel()->text(), "Pinjaman Tunai");
    EXPECT_EQ(card->valueForKey("secondaryButtonTitle").as<std::string>(), "Detail");
    EXPECT_TRUE(card->setValueForKey("title", KeyValue()));
    EXPECT_EQ(card->title(), std::nullopt);
    EXPECT_EQ(card->titleLabel()->text(), std::nullopt);

    card->setFrame({{0, 0}, {328, 0}});
    card->awakeFromNib();
    place(card, 328);
    EXPECT_EQ(card->subviews(), std::vector<UIViewRef>{card->containerView()});
    EXPECT_EQ(card->actionContainer()->arrangedSubviews().size(), 2u);
    EXPECT_EQ(card->secondaryButton()->currentTitle(), "Detail");
    for (const char* selector :
         {"setType:", "setTitle:", "setSecondaryText:", "setContent:", "setImage:",
          "setPrimaryButtonTitle:", "setSecondaryButtonTitle:", "primaryButtonTapped:",
          "secondaryButtonTapped:", "cardImageTapped:"})
        EXPECT_TRUE(card->respondsToSelector(selector)) << selector;
}
