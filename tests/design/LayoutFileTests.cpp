// Components decoded from layout files: every file of the catalogue loads cleanly, a screen
// decoded from a file renders pixel for pixel as the same screen built in code, and style
// strings that a file carries fall back to their default look as they do in code.
#include "Catalogue.h"
#include "PelmoraDesignSystem/cards/PelmoraDecorativeCard.h"
#include "PelmoraDesignSystem/cards/PelmoraHeaderCard.h"
#include "PelmoraDesignSystem/controls/PelmoraChips.h"
#include "PelmoraDesignSystem/controls/SelectionControl.h"
#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "PelmoraDesignSystem/foundations/UIPelmoraBaseView.h"
#include "PelmoraDesignSystem/navigation/PelmoraTopBar.h"
#include "platform/render/CARenderer.h"
#include "platform/uikit/nib/UINib.h"
#include "platform/uikit/nib/UIStoryboard.h"
#include "platform/uikit/view/UIScreen.h"
#include "support/Snapshot.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kLayouts = fs::path(PELMORA_SOURCE_DIR) / "gallery" / "layouts";
const std::string kSuffix = "-from-layout-file";

CGImage render(CALayer& layer, CGSize size) {
    auto renderer = CARenderer::renderer();
    renderer->setScale(1);
    renderer->setBackgroundColor(CGColor{1, 1, 1, 1});
    CGImage image;
    CARenderResult result = renderer->render(layer, size, image);
    EXPECT_TRUE(result) << result.message;
    return image;
}

// The window a page is shown in, rendered; the heading is the given one, so that a layout page
// and its twin differ in nothing but how their views were made.
CGImage renderPage(gallery::Page page, const std::string& heading) {
    page.title = heading;
    auto window = gallery::buildWindow(page);
    return render(window->layer(), window->bounds().size);
}

const gallery::Page* findPage(const std::vector<gallery::Page>& pages, const std::string& id) {
    auto it = std::find_if(pages.begin(), pages.end(), [&](const auto& p) { return p.id == id; });
    return it == pages.end() ? nullptr : &*it;
}

// Pixel equality: both renderings come from the same renderer with the same inputs, so any
// difference is a difference in what was built.
::testing::AssertionResult sameImage(const CGImage& decoded, const CGImage& coded) {
    pelmora::test::ImageDifference d = pelmora::test::compareImages(decoded, coded, 0);
    if (d.sameSize && d.differing == 0) return ::testing::AssertionSuccess();
    if (!d.sameSize)
        return ::testing::AssertionFailure()
               << "sizes differ: " << decoded.width << " × " << decoded.height << " and "
               << coded.width << " × " << coded.height;
    return ::testing::AssertionFailure()
           << d.differing << " of " << d.pixels << " pixels differ, by up to " << d.largestDelta
           << "/255, the first at (" << d.firstX << ", " << d.firstY << ")";
}

class LayoutFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        PelmoraFonts::registerPelmoraFont();
        UIScreen::mainScreen()->reset();
    }
};

} // namespace

TEST_F(LayoutFileTest, EveryCatalogueFileDecodesIntoItsComponentsWithoutProblems) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(kLayouts))
        if (entry.path().extension() == ".xib") files.push_back(entry.path());
    ASSERT_FALSE(files.empty()) << kLayouts;
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        auto nib = UINib::nibWithContentsOfFile(file.string(), UIPelmoraBaseView::bundle());
        ASSERT_TRUE(nib);
        auto objects = nib->instantiateWithOwner(nullptr);
        EXPECT_FALSE(nib->isRefused());
        for (const auto& problem : nib->problems())
            ADD_FAILURE() << problem.describe();
        // Each file is named after its component, and every view in it is one (or one of
        // its subclasses): a class the runtime did not find would have been decoded as a plain
        // view. The few plain labels and views that files lay out around their component are
        // named in the table.
        const std::string component = file.stem().string();
        const NSClass* cls = NSClassFromString(component);
        ASSERT_TRUE(cls) << component;
        ASSERT_FALSE(objects.empty());
        std::vector<std::string> plain;
        for (const auto& object : objects)
            if (!object->isKindOfClass(*cls)) plain.push_back(object->className());
        const std::map<std::string, std::vector<std::string>> around = {
            {"CardView", {"UIView"}},
            {"PelmoraLabel", {"UILabel"}},
            {"PelmoraChips", {"UILabel"}},
            {"PelmoraLinearDatePicker", {"UILabel"}},
        };
        auto expected = around.find(component);
        EXPECT_EQ(plain, expected == around.end() ? std::vector<std::string>{} : expected->second);
    }
}

TEST_F(LayoutFileTest, TheTopBarStoryboardDecodesItsBarAndScreens) {
    std::ifstream file(kLayouts / "PelmoraTopBar.storyboard", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    ASSERT_TRUE(file);
    auto storyboard = UIStoryboard::storyboardWithData(text.str(), "PelmoraTopBar.storyboard",
                                                       UIPelmoraBaseView::bundle());
    EXPECT_TRUE(
        std::dynamic_pointer_cast<PelmoraTopBar>(storyboard->instantiateInitialViewController()));
    for (const char* id : {"Home", "Offers", "Detail"}) {
        SCOPED_TRACE(id);
        auto screen = storyboard->instantiateViewControllerWithIdentifier(id);
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->className(), "LayoutTopBarScreen");
        // The root view and its stack of three labels come from the scene.
        auto stack = std::dynamic_pointer_cast<UIStackView>(screen->view()->subviews().at(0));
        ASSERT_TRUE(stack);
        EXPECT_EQ(stack->arrangedSubviews().size(), 3u);
    }
    for (const auto& problem : storyboard->problems())
        ADD_FAILURE() << problem.describe();
}

TEST_F(LayoutFileTest, EveryLayoutPageRendersAsItsCodeBuiltTwin) {
    const auto pages = gallery::allPages();
    int compared = 0;
    for (const auto& page : pages) {
        if (page.id.size() <= kSuffix.size() ||
            page.id.compare(page.id.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
            continue;
        const std::string twinId = page.id.substr(0, page.id.size() - kSuffix.size());
        // These two show the library's icons where their twins show the host's own artwork;
        // they are compared with code-built screens below.
        if (twinId == "decorative-card" || twinId == "header-card") continue;
        // Controls from a file keep the file's plain title, without the line spacing that
        // code-built ones get; compared control by control below.
        if (twinId == "selection") continue;
        SCOPED_TRACE(page.id);
        const gallery::Page* twin = findPage(pages, twinId);
        ASSERT_TRUE(twin) << "no page " << twinId;
        EXPECT_EQ(page.subsystem, twin->subsystem);
        EXPECT_TRUE(sameImage(renderPage(page, twin->title), renderPage(*twin, twin->title)));
        ++compared;
    }
    EXPECT_GE(compared, 21);
}

namespace {

// The card pages' grey panel, as the code-built pages lay it out.
UIViewRef panel(const std::vector<UIViewRef>& views) {
    auto background = UIView::makeWithFrame();
    background->setBackgroundColor(PelmoraColors::bgColor());
    background->layer().setCornerRadius(8);
    auto stack = UIStackView::makeWithArrangedSubviews(views);
    stack->setAxis(UILayoutConstraintAxis::vertical);
    stack->setSpacing(12);
    stack->setTranslatesAutoresizingMaskIntoConstraints(false);
    background->addSubview(stack);
    NSLayoutConstraint::activateConstraints({
        stack->leadingAnchor().constraintEqualToAnchor(background->leadingAnchor(), 12),
        stack->trailingAnchor().constraintEqualToAnchor(background->trailingAnchor(), -12),
        stack->topAnchor().constraintEqualToAnchor(background->topAnchor(), 12),
        stack->bottomAnchor().constraintEqualToAnchor(background->bottomAnchor(), -12),
    });
    return background;
}

UIImageRef bundleImage(const char* name) {
    return UIImage::imageNamed(name, UIPelmoraBaseView::bundle());
}

std::shared_ptr<PelmoraDecorativeCard> decorative(const std::string& title,
                                                  const std::string& subtitle, UIImageRef icon) {
    auto c = UIView::makeWithFrame<PelmoraDecorativeCard>();
    c->setTitle(title);
    c->setSubtitle(subtitle);
    if (icon) c->setIcon(std::move(icon));
    c->awakeFromNib();
    return c;
}

std::shared_ptr<PelmoraHeaderCard> header(const std::string& prompt, const std::string& title,
                                          const std::string& action, UIImageRef icon) {
    auto c = UIView::makeWithFrame<PelmoraHeaderCard>();
    c->setPrompt(prompt);
    c->setTitle(title);
    c->setAction(action);
    c->setIcon(std::move(icon));
    c->awakeFromNib();
    return c;
}

} // namespace

TEST_F(LayoutFileTest, CardPagesWithBundleIconsRenderAsTheSameCardsBuiltInCode) {
    const gallery::Page decorativeCode{
        "", "", "", "", [](UIStackView& content) {
            content.addArrangedSubview(gallery::caption(
                "One line each (96 high); texts that wrap and make the card taller; no "
                "illustration."));
            content.addArrangedSubview(panel({
                decorative("Pinjaman Kilat", "Cair dalam 5 menit", bundleImage("ic_pelmora")),
                decorative("Ajak teman, dapatkan hadiah hingga Rp500.000",
                           "Setiap teman yang pinjamannya disetujui memberi Anda potongan "
                           "bunga 1% untuk cicilan berikutnya.",
                           bundleImage("ic_success")),
                decorative("Asuransi Pinjaman", "Lindungi keluarga Anda", nullptr),
            }));
        }};
    const gallery::Page headerCode{
        "", "", "", "", [](UIStackView& content) {
            content.addArrangedSubview(
                gallery::caption("A prompt over a row of a tinted icon, a bold title and a text "
                                 "button; then without an icon and with a long title."));
            content.addArrangedSubview(panel({
                header("Limit pinjaman Anda", "Rp5.000.000", "Lihat detail",
                       bundleImage("ic_pelmora")),
                header("Sisa tagihan bulan ini", "Rp850.000", "Bayar", nullptr),
                header("Pinjaman aktif", "Pinjaman Modal Usaha UMKM Rp25.000.000", "Detail",
                       bundleImage("ic_pelmora")),
            }));
        }};
    const auto pages = gallery::allPages();
    for (const auto& [id, code] :
         {std::pair{"decorative-card", &decorativeCode}, std::pair{"header-card", &headerCode}}) {
        SCOPED_TRACE(id);
        const gallery::Page* page = findPage(pages, std::string(id) + kSuffix);
        ASSERT_TRUE(page);
        EXPECT_TRUE(sameImage(renderPage(*page, "Cards"), renderPage(*code, "Cards")));
    }
}

namespace {

// A file with one component of `cls`, given a frame of `size` and one string attribute.
std::string oneViewFile(const std::string& cls, CGSize size, const std::string& extra) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<document type="com.apple.InterfaceBuilder3.CocoaTouch.XIB" version="3.0" useAutolayout="YES">
    <objects>
        <view contentMode="scaleToFill" id="only" customClass=")" +
           cls + R"(">
            <rect key="frame" x="0.0" y="0.0" width=")" +
           std::to_string(size.width) + R"(" height=")" + std::to_string(size.height) + R"("/>
            <userDefinedRuntimeAttributes>
)" + extra +
           R"(            </userDefinedRuntimeAttributes>
        </view>
    </objects>
</document>
)";
}

std::string stringAttribute(const std::string& key, const std::string& value) {
    return "                <userDefinedRuntimeAttribute type=\"string\" keyPath=\"" + key +
           "\" value=\"" + value + "\"/>\n";
}

std::string integerAttribute(const std::string& key, long value) {
    return "                <userDefinedRuntimeAttribute type=\"number\" keyPath=\"" + key +
           "\">\n                    <integer key=\"value\" value=\"" + std::to_string(value) +
           "\"/>\n                </userDefinedRuntimeAttribute>\n";
}

// The file's single view, woken, laid out at its frame's size in a host view and rendered.
CGImage renderDecoded(const std::string& xml, CGSize size) {
    auto nib = UINib::nibWithData(xml, "one.xib", UIPelmoraBaseView::bundle());
    auto objects = nib->instantiateWithOwner(nullptr);
    for (const auto& problem : nib->problems())
        ADD_FAILURE() << problem.describe();
    if (objects.size() != 1) {
        ADD_FAILURE() << objects.size() << " objects decoded";
        return {};
    }
    auto view = std::dynamic_pointer_cast<UIView>(objects[0]);
    if (!view) {
        ADD_FAILURE() << "not a view";
        return {};
    }
    view->setFrame({{0, 0}, size});
    view->layoutIfNeeded();
    return render(view->layer(), size);
}

} // namespace

TEST_F(LayoutFileTest, UnknownStyleValuesInAFileGiveTheDefaultLookSilently) {
    // The same component three times: with a value that names no style, with the default it
    // falls back to, and with another style. The first two must render alike, with nothing
    // reported; the third must not, or the comparison proves nothing.
    const struct {
        const char* cls;
        CGSize size;
        std::string common, unknown, fallback, other;
    } cases[] = {
        {"PelmoraAlertBox",
         {343, 56},
         stringAttribute("message", "Pembayaran diterima."),
         stringAttribute("type", "urgent"),
         stringAttribute("type", "success"),
         stringAttribute("type", "danger")},
        {"PelmoraAlertBox",
         {343, 56},
         stringAttribute("message", "Pembayaran diterima."),
         stringAttribute("type", "Danger"), // letter case counts
         stringAttribute("type", "success"),
         stringAttribute("type", "danger")},
        {"PelmoraCard",
         {334, 200},
         stringAttribute("title", "Pinjaman Tunai") +
             stringAttribute("primaryButtonTitle", "Ajukan") +
             stringAttribute("secondaryButtonTitle", "Detail"),
         stringAttribute("type", "tripleAction"),
         stringAttribute("type", "singleAction"),
         stringAttribute("type", "doubleAction")},
        {"PelmoraButton",
         {200, 48},
         "",
         integerAttribute("style", 7) + integerAttribute("size", 9),
         integerAttribute("style", 0) + integerAttribute("size", 1),
         integerAttribute("style", 1) + integerAttribute("size", 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + " " + c.unknown);
        auto draw = [&](const std::string& style) {
            return renderDecoded(oneViewFile(c.cls, c.size, c.common + style), c.size);
        };
        CGImage fallback = draw(c.fallback);
        EXPECT_TRUE(sameImage(draw(c.unknown), fallback));
        EXPECT_FALSE(sameImage(draw(c.other), fallback));
    }
}

TEST_F(LayoutFileTest, SelectionControlsFromAFileMatchCodeBuiltOnesUntilTheTitleWraps) {
    // The set-up step gives the title a line spacing of 4 only when the title label has no
    // text yet. In code it runs at creation, before the title is set; from a file it runs when
    // the control wakes, after the file's title. One-line controls look the same either way;
    // a title that wraps to three lines is two line gaps shorter from a file.
    auto nib = UINib::nibWithContentsOfFile((kLayouts / "SelectionControl.xib").string(),
                                            UIPelmoraBaseView::bundle());
    ASSERT_TRUE(nib);
    auto objects = nib->instantiateWithOwner(nullptr);
    ASSERT_EQ(objects.size(), 8u);
    constexpr CGFloat width = 343;
    // Laid out at the page's width and as high as its title needs.
    auto fit = [&](SelectionControl& control) {
        control.setFrame({{0, 0}, {width, 100}});
        control.layoutIfNeeded();
        control.setFrame({{0, 0}, {width, control.intrinsicContentSize().height}});
        control.layoutIfNeeded();
        return control.frame().size;
    };
    for (std::size_t i = 0; i < objects.size(); ++i) {
        auto decoded = std::dynamic_pointer_cast<SelectionControl>(objects[i]);
        ASSERT_TRUE(decoded);
        SCOPED_TRACE(decoded->className() + " " + std::to_string(i));
        std::shared_ptr<SelectionControl> coded;
        if (i < 4)
            coded = PelmoraCheckbox::create();
        else
            coded = PelmoraRadioButton::create();
        const std::string title = decoded->titleForState(UIControlStateNormal).value_or("");
        coded->setTitle(title, UIControlStateNormal);
        coded->setSelected(decoded->isSelected());
        EXPECT_EQ(decoded->isSelected(), i % 2 == 1);
        const CGSize decodedSize = fit(*decoded), codedSize = fit(*coded);
        if (title.size() < 20) {
            EXPECT_EQ(decodedSize.height, 24);
            EXPECT_TRUE(sameImage(render(decoded->layer(), decodedSize),
                                  render(coded->layer(), codedSize)));
        } else {
            EXPECT_EQ(codedSize.height - decodedSize.height, 8);
        }
    }
}

TEST_F(LayoutFileTest, ChipsShowSampleChipsAtDesignTimeAndTheHostsItemsAfterLoading) {
    auto nib = UINib::nibWithContentsOfFile((kLayouts / "PelmoraChips.xib").string(),
                                            UIPelmoraBaseView::bundle());
    ASSERT_TRUE(nib);
    auto names = [](const PelmoraChips& chips) {
        std::vector<std::string> all;
        for (const auto& item : chips.items())
            all.push_back(item.name + (item.isSelected ? " (chosen)" : ""));
        return all;
    };
    UINib::Options preview;
    preview.designTime = true;
    auto shown = nib->instantiateWithOwner(nullptr, preview);
    ASSERT_EQ(shown.size(), 2u);
    auto sample = std::dynamic_pointer_cast<PelmoraChips>(shown[1]);
    ASSERT_TRUE(sample);
    EXPECT_EQ(names(*sample), (std::vector<std::string>{"Item 1", "Item 2", "Item 3", "Item 4"}));
    EXPECT_TRUE(sample->allowsMultipleSelection());

    // At run time the file brings no chips: they are the host's, given after loading.
    auto loaded = nib->instantiateWithOwner(nullptr);
    ASSERT_EQ(loaded.size(), 2u);
    auto chips = std::dynamic_pointer_cast<PelmoraChips>(loaded[1]);
    ASSERT_TRUE(chips);
    EXPECT_TRUE(chips->items().empty());
    chips->setItems({ChipsItem("Pendidikan", false), ChipsItem("Renovasi", true)});
    EXPECT_EQ(names(*chips), (std::vector<std::string>{"Pendidikan", "Renovasi (chosen)"}));
    EXPECT_EQ(chips->collectionView()->numberOfItemsInSection(0), 2);
    EXPECT_TRUE(nib->problems().empty());
}
