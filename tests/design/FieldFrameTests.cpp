#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraTypography.h"
#include "PelmoraDesignSystem/input/BaseFieldView.h"
#include "support/EventDriver.h"

#include <gtest/gtest.h>

using pelmora::test::WindowTest;

namespace {

// The simplest field: the frame around a fixed 48-point box, arranged the way every field
// arranges its column.
class BoxField : public BaseFieldView {
    NS_OBJECT(BoxField, BaseFieldView)
public:
    void setupView() override {
        const bool first = !isViewBuilt();
        super::setupView();
        ++builds;
        if (!first) return;
        box = UIView::makeWithFrame();
        box->heightAnchor().constraintEqualToConstant(48)->setActive(true);
        container()->addArrangedSubview(titleLabel());
        container()->addArrangedSubview(box);
        container()->addArrangedSubview(helperLabel());
    }
    int builds = 0;
    UIViewRef box;
};

class FieldFrameTest : public WindowTest {
protected:
    // The interface-file path: decode, the attributes by name, then wake.
    std::shared_ptr<BoxField> decoded(const std::map<std::string, KeyValue>& attributes) {
        auto coder = NSCoder::coderWithValues({});
        auto field = UIView::makeWithCoder<BoxField>(*coder);
        for (const auto& [key, value] : attributes)
            EXPECT_TRUE(field->setValueForKey(key, value)) << key;
        return field;
    }
    void place(const std::shared_ptr<BoxField>& field) {
        field->setTranslatesAutoresizingMaskIntoConstraints(false);
        window->addSubview(field);
        NSLayoutConstraint::activateConstraints({
            field->leadingAnchor().constraintEqualToAnchor(window->leadingAnchor(), 16),
            field->trailingAnchor().constraintEqualToAnchor(window->trailingAnchor(), -16),
            field->topAnchor().constraintEqualToAnchor(window->topAnchor(), 100),
        });
        window->layoutIfNeeded();
    }
};

} // namespace

NS_DEFINE_CLASS(BoxField, nullptr)

TEST_F(FieldFrameTest, StartsWithTheInitialValuesAndBuildsNothingUntilItWakes) {
    auto coder = NSCoder::coderWithValues({});
    const std::shared_ptr<BaseFieldView> fields[] = {UIView::makeWithFrame<BoxField>(),
                                                     UIView::makeWithCoder<BoxField>(*coder)};
    for (const auto& field : fields) {
        EXPECT_EQ(field->title(), std::nullopt);
        EXPECT_EQ(field->helperText(), " ");
        EXPECT_EQ(field->placeholder(), std::nullopt);
        EXPECT_EQ(field->text(), std::nullopt);
        EXPECT_TRUE(field->subviews().empty());
        EXPECT_EQ(static_cast<BoxField&>(*field).builds, 0);
    }
}

TEST_F(FieldFrameTest, WakingBuildsTheSubclassColumnWithTheAttributesSetBefore) {
    auto field = decoded({{"title", std::string("Nama")},
                          {"helperText", std::string("Sesuai KTP")},
                          {"placeholder", std::string("Nama lengkap")},
                          {"text", std::string("Budi")}});
    EXPECT_EQ(field->valueForKey("title").as<std::string>(), "Nama");
    EXPECT_EQ(field->valueForKey("helperText").as<std::string>(), "Sesuai KTP");
    EXPECT_EQ(field->placeholder(), "Nama lengkap");
    EXPECT_EQ(field->valueForKey("text").as<std::string>(), "Budi");
    EXPECT_TRUE(field->subviews().empty());

    field->awakeFromNib();
    EXPECT_EQ(field->builds, 1); // the subclass's set-up step, through the base
    place(field);

    UIStackView& column = *field->container();
    ASSERT_EQ(field->subviews().size(), 1u);
    EXPECT_EQ(field->subviews()[0].get(), &column);
    EXPECT_EQ(column.axis(), UILayoutConstraintAxis::vertical);
    EXPECT_EQ(column.spacing(), 2);
    EXPECT_EQ(column.distribution(), UIStackViewDistribution::fill);
    EXPECT_FALSE(column.translatesAutoresizingMaskIntoConstraints());
    EXPECT_EQ(column.frame(), field->bounds());
    EXPECT_EQ(field->frame().size.width, 390 - 32);

    UILabel& title = *field->titleLabel();
    UILabel& helper = *field->helperLabel();
    EXPECT_EQ(title.text(), "Nama");
    EXPECT_TRUE(UIFontEqual(title.font(), font(PelmoraTypography::bold14)));
    EXPECT_TRUE(UIColorEqual(title.textColor(), PelmoraColors::text100()));
    EXPECT_EQ(helper.text(), "Sesuai KTP");
    EXPECT_TRUE(UIFontEqual(helper.font(), font(PelmoraTypography::caption12)));
    EXPECT_TRUE(UIColorEqual(helper.textColor(), PelmoraColors::text100()));
    // Title, box and helper line one under the other, 2 apart.
    EXPECT_EQ(field->box->frame().origin.y, title.frame().size.height + 2);
    EXPECT_EQ(helper.frame().origin.y, CGRectGetMaxY(field->box->frame()) + 2);
}

TEST_F(FieldFrameTest, LabelsReadTheirTextOnlyWhenMadeAndTheHelperAgainOnHide) {
    auto field = UIView::makeWithFrame<BoxField>();
    field->awakeFromNib();
    place(field);
    // Without a title the label is still in the column, with no text; the one-space helper
    // text keeps the helper line one line high.
    EXPECT_EQ(field->titleLabel()->text(), std::nullopt);
    EXPECT_EQ(field->container()->arrangedSubviews()[0], field->titleLabel());
    EXPECT_EQ(field->helperLabel()->text(), " ");
    EXPECT_GT(field->helperLabel()->frame().size.height, 0);

    field->setTitle("Later");
    field->setHelperText("Hint");
    EXPECT_EQ(field->titleLabel()->text(), std::nullopt);
    EXPECT_EQ(field->helperLabel()->text(), " ");
    field->hideError();
    EXPECT_EQ(field->helperLabel()->text(), "Hint");
    EXPECT_EQ(field->titleLabel()->text(), std::nullopt);
}

TEST_F(FieldFrameTest, ErrorLineSwitchesLooksInAnyOrder) {
    auto field = decoded({{"helperText", std::string("Hint")}});
    field->awakeFromNib();
    struct Step {
        std::optional<std::string> error; // none: hideError()
        std::string text;
        UIColorRef color;
    };
    const Step steps[] = {
        {std::nullopt, "Hint", PelmoraColors::neutrals60()}, // hide without an error first
        {"", "", PelmoraColors::red50()},
        {std::nullopt, "Hint", PelmoraColors::neutrals60()},
        {"Wajib diisi", "Wajib diisi", PelmoraColors::red50()},
        {"Terlalu pendek", "Terlalu pendek", PelmoraColors::red50()},
        {std::nullopt, "Hint", PelmoraColors::neutrals60()},
        {std::nullopt, "Hint", PelmoraColors::neutrals60()},
    };
    for (const auto& step : steps) {
        if (step.error) {
            field->showError(*step.error);
        } else {
            field->hideError();
        }
        EXPECT_EQ(field->helperLabel()->text(), step.text);
        EXPECT_TRUE(UIColorEqual(field->helperLabel()->textColor(), step.color)) << step.text;
    }
}

TEST_F(FieldFrameTest, PreviewBuildsAndBuildingAgainAddsNothing) {
    auto field = UIView::makeWithFrame<BoxField>();
    field->prepareForInterfaceBuilder();
    EXPECT_EQ(field->builds, 1);
    place(field);
    const CGRect column = field->container()->frame();
    const auto constraints = field->constraints().size();

    field->awakeFromNib();
    field->setupView();
    field->prepareForInterfaceBuilder();
    window->layoutIfNeeded();
    EXPECT_EQ(field->subviews().size(), 1u);
    EXPECT_EQ(field->container()->arrangedSubviews().size(), 3u);
    EXPECT_EQ(field->constraints().size(), constraints);
    EXPECT_EQ(field->container()->frame(), column);
}

TEST_F(FieldFrameTest, StringAttributesByNameAcceptNilAndIgnoreOtherTypes) {
    auto field = decoded({{"title", std::string("Nama")}, {"placeholder", std::string("p")}});
    EXPECT_TRUE(field->setValueForKey("title", KeyValue()));
    EXPECT_EQ(field->title(), std::nullopt);
    EXPECT_TRUE(field->valueForKey("title").empty());
    // A value of another type leaves the setting as it was.
    field->setValueForKey("placeholder", 12);
    EXPECT_EQ(field->placeholder(), "p");
    EXPECT_TRUE(field->setValueForKey("placeholder", std::optional<std::string>("q")));
    EXPECT_EQ(field->placeholder(), "q");
    EXPECT_TRUE(field->respondsToSelector("setHelperText:"));
}
