#include "PelmoraDesignSystem/cards/PelmoraDecorativeCard.h"
#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "PelmoraDesignSystem/foundations/UIPelmoraBaseView.h"
#include "platform/uikit/layout/UIStackView.h"
#include "support/EventDriver.h"

#include <gtest/gtest.h>

using pelmora::test::WindowTest;

namespace {

class Spy : public PelmoraDecorativeCardDelegate {
public:
    void decorativeCardTapped(PelmoraDecorativeCard& card) override { cards.push_back(&card); }
    std::vector<PelmoraDecorativeCard*> cards;
};

CGRect frameIn(const UIView& view, const UIView& ancestor) {
    return view.convertRectToView(view.bounds(), &ancestor);
}

class DecorativeCardTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // A screen column as a host lays one out: the card takes its intrinsic height.
        screen = UIStackView::makeWithArrangedSubviews({});
        screen->setAxis(UILayoutConstraintAxis::vertical);
        screen->setTranslatesAutoresizingMaskIntoConstraints(false);
        window->addSubview(screen);
        NSLayoutConstraint::activateConstraints({
            screen->leadingAnchor().constraintEqualToAnchor(window->leadingAnchor(), 16),
            screen->trailingAnchor().constraintEqualToAnchor(window->trailingAnchor(), -16),
            screen->topAnchor().constraintEqualToAnchor(window->topAnchor(), 100),
        });
    }

    std::shared_ptr<PelmoraDecorativeCard> made(const std::string& title,
                                                const std::string& subtitle) {
        auto card = UIView::makeWithFrame<PelmoraDecorativeCard>();
        card->setTranslatesAutoresizingMaskIntoConstraints(false);
        card->setTitle(title);
        card->setSubtitle(subtitle);
        card->setIcon(UIImage::imageNamed("ic_pelmora", UIPelmoraBaseView::bundle()));
        card->awakeFromNib();
        card->setDelegate(spy);
        screen->addArrangedSubview(card);
        window->layoutIfNeeded();
        return card;
    }

    std::shared_ptr<UIStackView> screen;
    std::shared_ptr<Spy> spy = std::make_shared<Spy>();
};

} // namespace

TEST_F(DecorativeCardTest, OneLineTextsBesideTheIconGiveAHeightOf96) {
    auto card = made("Pinjaman Kilat", "Cair dalam 5 menit");
    EXPECT_TRUE(UIColorEqual(card->backgroundColor(), PelmoraColors::neutrals00()));
    EXPECT_EQ(card->layer().cornerRadius(), 8);
    EXPECT_EQ(card->layer().shadowColor(), (CGColor{0, 0, 0, 1}));
    EXPECT_FLOAT_EQ(card->layer().shadowOpacity(), 0.2f);
    EXPECT_EQ(card->layer().shadowOffset(), CGSizeMake(0, 2));
    EXPECT_EQ(card->layer().shadowRadius(), 4);

    const CGFloat width = 390 - 32;
    EXPECT_EQ(card->intrinsicContentSize(), CGSizeMake(width, 96));
    EXPECT_EQ(card->frame().size, CGSizeMake(width, 96));

    const CGRect icon = frameIn(*card->iconImageView(), *card);
    const CGRect title = frameIn(*card->titleLabel(), *card);
    const CGRect subtitle = frameIn(*card->subtitleLabel(), *card);
    EXPECT_EQ(icon, (CGRect{{16, 16}, {64, 64}}));
    EXPECT_EQ(title.origin, CGPointMake(16 + 64 + 16, 16));
    EXPECT_EQ(subtitle.origin.x, title.origin.x);
    EXPECT_EQ(subtitle.origin.y, title.origin.y + title.size.height + 1);
    // Both end 16 before the card's trailing edge.
    EXPECT_EQ(title.origin.x + title.size.width, width - 16);
    EXPECT_EQ(subtitle.origin.x + subtitle.size.width, width - 16);

    EXPECT_EQ(card->titleLabel()->typography(), "medium16");
    EXPECT_TRUE(UIFontEqual(card->titleLabel()->font(), PelmoraFonts::medium(16)));
    EXPECT_TRUE(UIColorEqual(card->titleLabel()->textColor(), PelmoraColors::neutrals100()));
    EXPECT_EQ(card->subtitleLabel()->typography(), "regular14");
    EXPECT_TRUE(UIColorEqual(card->subtitleLabel()->textColor(), PelmoraColors::text80()));
    EXPECT_EQ(card->iconImageView()->contentMode(), UIViewContentMode::scaleToFill);
}

TEST_F(DecorativeCardTest, TextsTallerThanTheIconMakeTheCardGrowWithoutTheOnePointGap) {
    auto card = made("Pinjaman Kilat untuk kebutuhan mendesak Anda, cair hari ini juga",
                     "Tanpa jaminan, tanpa biaya admin, bunga mulai 1,5% per bulan untuk "
                     "pengguna baru yang mendaftar bulan ini");
    const CGFloat title = card->titleLabel()->frame().size.height;
    const CGFloat subtitle = card->subtitleLabel()->frame().size.height;
    // Both wrap at the width they were given.
    EXPECT_GT(title, 1.5 * PelmoraFonts::medium(16)->lineHeight());
    EXPECT_GT(subtitle, 1.5 * PelmoraFonts::regular(14)->lineHeight());
    ASSERT_GT(title + subtitle, 64);
    EXPECT_EQ(card->frame().size.height, title + subtitle + 32);
    EXPECT_EQ(card->intrinsicContentSize().height, title + subtitle + 32);

    // Shorter texts again: the card shrinks back to the icon's 96.
    card->setTitle("Pinjaman Kilat");
    card->setSubtitle("Cair dalam 5 menit");
    window->layoutIfNeeded();
    EXPECT_EQ(card->frame().size.height, 96);
}

TEST_F(DecorativeCardTest, ATapAnywhereOnTheCardReportsItOnce) {
    auto card = made("Pinjaman Kilat", "Cair dalam 5 menit");
    driver.tap(*card->iconImageView());
    driver.tap(*card->titleLabel());
    driver.tap(*card->subtitleLabel());
    // The empty area right of the texts, near the bottom edge.
    driver.tapAt(card->convertPointToView({card->bounds().size.width - 8, 90}, window.get()));
    EXPECT_EQ(spy->cards, std::vector<PelmoraDecorativeCard*>(4, card.get()));

    // Held weakly; without a live delegate a tap does nothing.
    std::weak_ptr<Spy> weak = spy;
    spy.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(card->delegate(), nullptr);
    driver.tap(*card);
}

TEST_F(DecorativeCardTest, SettingsBeforeWakingFillPartsThatAreNotShownYet) {
    auto card = UIView::makeWithCoder<PelmoraDecorativeCard>(*NSCoder::coderWithValues({}));
    EXPECT_EQ(card->title(), "");
    EXPECT_EQ(card->subtitle(), "");
    ASSERT_TRUE(card->icon());
    EXPECT_EQ(card->icon()->CGImage(), nullptr); // an empty image, not none
    // The defaults are not shown: the image view, made now, has nothing.
    EXPECT_EQ(card->iconImageView()->image(), nullptr);

    EXPECT_TRUE(card->setValueForKey("title", std::string("Pinjaman Kilat")));
    EXPECT_TRUE(card->setValueForKey("subtitle", std::string("Cair dalam 5 menit")));
    auto icon = UIImage::imageNamed("ic_pelmora", UIPelmoraBaseView::bundle());
    EXPECT_TRUE(card->setValueForKey("icon", icon));
    EXPECT_EQ(card->titleLabel()->text(), "Pinjaman Kilat");
    EXPECT_EQ(card->titleLabel()->superview(), nullptr);
    EXPECT_EQ(card->iconImageView()->image(), icon);
    EXPECT_TRUE(card->subviews().empty());
    EXPECT_TRUE(card->gestureRecognizers().empty());

    // Woken twice (design time after decoding): one tree, one recognizer, one report a tap.
    card->awakeFromNib();
    card->prepareForInterfaceBuilder();
    EXPECT_EQ(card->subviews().size(), 3u);
    EXPECT_EQ(card->gestureRecognizers().size(), 1u);
    card->setDelegate(spy);
    screen->addArrangedSubview(card);
    window->layoutIfNeeded();
    driver.tap(*card);
    EXPECT_EQ(spy->cards.size(), 1u);
    EXPECT_TRUE(card->respondsToSelector("cardTapped:"));
}
