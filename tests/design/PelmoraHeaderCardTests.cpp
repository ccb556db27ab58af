#include "PelmoraDesignSystem/cards/PelmoraHeaderCard.h"
#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "PelmoraDesignSystem/foundations/UIPelmoraBaseView.h"
#include "support/EventDriver.h"

#include <gtest/gtest.h>

using pelmora::test::WindowTest;

namespace {

class Spy : public PelmoraHeaderCardDelegate {
public:
    void headerCardActionTapped() override { ++taps; }
    int taps = 0;
};

CGRect frameIn(const UIView& view, const UIView& ancestor) {
    return view.convertRectToView(view.bounds(), &ancestor);
}

class HeaderCardTest : public WindowTest {
protected:
    // Decoded from a layout file: the attributes by name, then the wake; placed across the
    // window's top, its height from its contents.
    std::shared_ptr<PelmoraHeaderCard> decoded() {
        auto card = UIView::makeWithCoder<PelmoraHeaderCard>(*NSCoder::coderWithValues({}));
        card->setTranslatesAutoresizingMaskIntoConstraints(false);
        const std::pair<const char*, KeyValue> attributes[] = {
            {"prompt", std::string("Limit pinjaman Anda")},
            {"title", std::string("Rp5.000.000")},
            {"action", std::string("Lihat detail")},
            {"icon", UIImage::imageNamed("ic_success", UIPelmoraBaseView::bundle())},
        };
        for (const auto& [key, value] : attributes)
            EXPECT_TRUE(card->setValueForKey(key, value)) << key;
        card->awakeFromNib();
        window->addSubview(card);
        NSLayoutConstraint::activateConstraints({
            card->leadingAnchor().constraintEqualToAnchor(window->leadingAnchor()),
            card->trailingAnchor().constraintEqualToAnchor(window->trailingAnchor()),
            card->topAnchor().constraintEqualToAnchor(window->topAnchor(), 60),
        });
        window->layoutIfNeeded();
        return card;
    }
};

} // namespace

TEST_F(HeaderCardTest, WokenFromALayoutFileShowsThePromptAboveTheRow) {
    auto card = decoded();
    EXPECT_TRUE(UIColorEqual(card->backgroundColor(), UIColor::whiteColor()));
    EXPECT_EQ(card->layer().shadowColor(), (CGColor{0, 0, 0, 1}));
    EXPECT_FLOAT_EQ(card->layer().shadowOpacity(), 0.2f);
    EXPECT_EQ(card->layer().shadowOffset(), CGSizeMake(0, 2));
    EXPECT_EQ(card->layer().shadowRadius(), 4);
    EXPECT_EQ(card->layer().cornerRadius(), 0);

    UILabel& prompt = *card->promptLabel();
    UIStackView& row = *card->actionStackView();
    const CGRect p = frameIn(prompt, *card), r = frameIn(row, *card);
    EXPECT_EQ(p.origin, CGPointMake(16, 16));
    EXPECT_EQ(p.size.width, 390 - 32);
    EXPECT_EQ(r.origin, CGPointMake(16, p.origin.y + p.size.height + 8));
    EXPECT_EQ(r.size.width, 390 - 32);
    EXPECT_EQ(card->frame().size.height, r.origin.y + r.size.height + 16);

    const std::vector<UIViewRef> order = {card->iconImageView(), card->titleLabel(),
                                          card->actionButton()};
    EXPECT_EQ(row.arrangedSubviews(), order);
    EXPECT_EQ(row.axis(), UILayoutConstraintAxis::horizontal);
    EXPECT_EQ(row.distribution(), UIStackViewDistribution::fill);
    EXPECT_EQ(row.alignment(), UIStackViewAlignment::center);
    EXPECT_EQ(row.spacing(), 8);
    EXPECT_EQ(card->iconImageView()->frame().size, CGSizeMake(24, 24));

    EXPECT_EQ(prompt.text(), "Limit pinjaman Anda");
    EXPECT_TRUE(UIFontEqual(prompt.font(), PelmoraFonts::regular(12)));
    EXPECT_TRUE(UIColorEqual(prompt.textColor(), PelmoraColors::text100()));
    EXPECT_EQ(prompt.numberOfLines(), 1);
    UILabel& title = *card->titleLabel();
    EXPECT_EQ(title.text(), "Rp5.000.000");
    EXPECT_TRUE(UIFontEqual(title.font(), PelmoraFonts::bold(16)));
    EXPECT_TRUE(UIColorEqual(title.textColor(), PelmoraColors::text100()));

    UIButton& action = *card->actionButton();
    EXPECT_EQ(action.buttonType(), UIButtonType::system);
    EXPECT_EQ(action.currentTitle(), "Lihat detail");
    EXPECT_TRUE(UIFontEqual(action.titleLabel()->font(), PelmoraFonts::regular(12)));
    EXPECT_TRUE(UIColorEqual(action.titleColorForState(UIControlStateNormal),
                             PelmoraColors::secondaryColor()));
    EXPECT_EQ(action.actionsForTarget(card.get(), UIControlEventTouchUpInside),
              std::vector<std::string>{"buttonAction"});
}

TEST_F(HeaderCardTest, TheButtonHugsItsTextAtTheEndAndALongTitleGivesWay) {
    auto card = decoded();
    const CGRect row = frameIn(*card->actionStackView(), *card);
    const CGRect button = frameIn(*card->actionButton(), *card);
    const CGRect title = frameIn(*card->titleLabel(), *card);
    const CGFloat natural = card->actionButton()->intrinsicContentSize().width;
    EXPECT_NEAR(button.size.width, natural, 0.5);
    EXPECT_DOUBLE_EQ(button.origin.x + button.size.width, row.origin.x + row.size.width);
    EXPECT_DOUBLE_EQ(title.origin.x + title.size.width + 8, button.origin.x);

    // A title too long for the row is cut; the button keeps its text's width.
    card->setTitle("Pinjaman Modal Usaha untuk Pedagang dan Pelaku UMKM Rp25.000.000");
    window->layoutIfNeeded();
    const CGRect cut = frameIn(*card->actionButton(), *card);
    EXPECT_NEAR(cut.size.width, natural, 0.5);
    EXPECT_DOUBLE_EQ(cut.origin.x + cut.size.width, 390 - 16);
    EXPECT_LT(card->titleLabel()->frame().size.width,
              card->titleLabel()->intrinsicContentSize().width);
}

TEST_F(HeaderCardTest, TheIconIsATemplateInSecondaryColorAndNoneEmptiesIt) {
    auto card = decoded();
    UIImageView& icon = *card->iconImageView();
    ASSERT_TRUE(icon.image());
    EXPECT_EQ(icon.image()->renderingMode(), UIImageRenderingMode::alwaysTemplate);
    EXPECT_TRUE(UIColorEqual(icon.tintColor(), PelmoraColors::secondaryColor()));
    // The stored image is the host's own; the view shows its template.
    EXPECT_NE(card->icon()->renderingMode(), UIImageRenderingMode::alwaysTemplate);
    card->setIcon(nullptr);
    EXPECT_EQ(icon.image(), nullptr);
    EXPECT_EQ(card->icon(), nullptr);
}

TEST_F(HeaderCardTest, TheTextButtonTellsALiveDelegateOncePerTap) {
    auto card = decoded();
    driver.tap(*card->actionButton()); // no delegate yet: nothing happens
    auto spy = std::make_shared<Spy>();
    card->setDelegate(spy);
    driver.tap(*card->actionButton());
    driver.tap(*card->actionButton());
    driver.tap(*card->titleLabel());
    driver.tap(*card->promptLabel());
    EXPECT_EQ(spy->taps, 2);

    std::weak_ptr<Spy> weak = spy;
    spy.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(card->delegate(), nullptr);
    driver.tap(*card->actionButton());
}

TEST_F(HeaderCardTest, SettingsFollowAtOnceAndAnUnwokenCardHasNoSubviews) {
    auto card = decoded();
    card->setTitle("Rp7.500.000");
    EXPECT_EQ(card->titleLabel()->text(), "Rp7.500.000");
    card->setPrompt("Limit baru Anda");
    EXPECT_EQ(card->promptLabel()->text(), "Limit baru Anda");
    card->setAction("Ajukan");
    EXPECT_EQ(card->actionButton()->currentTitle(), "Ajukan");
    // A second wake builds nothing more.
    const auto constraints = card->constraints().size();
    card->awakeFromNib();
    card->prepareForInterfaceBuilder();
    EXPECT_EQ(card->actionStackView()->arrangedSubviews().size(), 3u);
    EXPECT_EQ(card->subviews().size(), 2u);
    EXPECT_EQ(card->constraints().size(), constraints);

    auto plain = UIView::makeWithFrame<PelmoraHeaderCard>({{0, 0}, {320, 80}});
    EXPECT_EQ(plain->title(), "");
    EXPECT_EQ(plain->prompt(), "");
    EXPECT_EQ(plain->action(), "");
    EXPECT_EQ(plain->icon(), nullptr);
    plain->setTitle("Rp5.000.000");
    EXPECT_TRUE(plain->subviews().empty());
    EXPECT_EQ(plain->titleLabel()->text(), "Rp5.000.000");
    EXPECT_TRUE(plain->respondsToSelector("buttonAction"));
}
