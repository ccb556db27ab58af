#include "LayoutPreviewer.h"
#include "PelmoraDesignSystem/overlays/PelmoraAlertBox.h"
#include "platform/foundation/PelmoraFatal.h"
#include "platform/graphics/CGImagePNG.h"
#include "platform/uikit/controllers/UIViewController.h"
#include "platform/uikit/text/UILabel.h"
#include "support/EventDriver.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

using pelmora::preview::LayoutPreviewer;
using pelmora::preview::PreviewBuild;
using pelmora::preview::PreviewOptions;
using pelmora::test::EventDriver;

namespace {

// Classes a layout file may name that stop the process while they are built, as a class whose
// coder initialiser is not implemented does.
class StopsInCoderController : public UIViewController {
    NS_OBJECT(StopsInCoderController, UIViewController)
public:
    void initWithCoder(NSCoder&) override { fatalError("init(coder:) has not been implemented"); }
};

class StopsAtDesignTimeView : public UIView {
    NS_OBJECT(StopsAtDesignTimeView, UIView)
public:
    void prepareForInterfaceBuilder() override { fatalError("no preview for this view"); }
};

} // namespace

NS_DEFINE_CLASS(StopsInCoderController, nullptr)
NS_DEFINE_CLASS(StopsAtDesignTimeView, nullptr)

namespace {

std::string examplePath(const char* name) {
    return std::string(PELMORA_SOURCE_DIR) + "/tools/layout-preview/examples/" + name;
}

// A .xib holding `objects` at its top level; the document's first line is its line 1, the
// <objects> element's line 3.
std::string xib(const std::string& objects) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<document type=\"com.apple.InterfaceBuilder3.CocoaTouch.XIB\" version=\"3.0\">\n"
           "<objects>\n" +
           objects + "</objects>\n</document>\n";
}

// A view holding a label; the ids are made from the text, so that two differ. Five lines.
std::string labelView(const std::string& text,
                      const std::string& frame = "x=\"0\" y=\"0\" width=\"200\" height=\"60\"") {
    return "<view id=\"box-" + text + "\"><rect key=\"frame\" " + frame + "/>\n<subviews>\n" +
           "<label text=\"" + text + "\" id=\"label-" + text +
           "\"><rect key=\"frame\" x=\"10\" y=\"10\" width=\"180\" height=\"40\"/></label>\n" +
           "</subviews>\n</view>\n";
}

UILabel* findLabel(UIView& view) {
    if (auto label = dynamic_cast<UILabel*>(&view)) return label;
    for (const auto& subview : view.subviews())
        if (UILabel* found = findLabel(*subview)) return found;
    return nullptr;
}

std::string shownLabelText(const LayoutPreviewer& previewer) {
    UILabel* label = findLabel(*previewer.rootView());
    return label ? label->text().value_or("") : "";
}

CGImage renderOf(const LayoutPreviewer& previewer, CGFloat scale = 1) {
    CGImage image;
    EXPECT_TRUE(previewer.render(image, scale).ok());
    return image;
}

bool isBandRed(std::uint32_t pixel) {
    return ((pixel >> 16) & 0xff) > 150 && ((pixel >> 8) & 0xff) < 60 && (pixel & 0xff) < 60;
}

class LayoutPreviewTest : public pelmora::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        folder = std::filesystem::path(PELMORA_TEST_OUTPUT_DIR) / "layout-preview" /
                 testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        file = (folder / "screen.xib").string();
    }

    // Writes the file and moves its modification time on, so that a change is seen however
    // coarse the file system's clock is.
    void edit(const std::string& text) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() +
                                                   std::chrono::seconds(++edits));
    }

    std::filesystem::path folder;
    std::string file;
    int edits = 0;
};

TEST_F(LayoutPreviewTest, RendersTheExampleFilesToPNGAtTheirCanvasSizeAtTwoScales) {
    struct Case {
        const char* name;
        CGSize canvas;
    } cases[] = {{"LabelAndButton.xib", {358, 140}}, {"FormComponents.xib", {358, 164}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutPreviewer previewer;
        const PreviewBuild& build = previewer.load(examplePath(c.name));
        ASSERT_TRUE(build.ok());
        EXPECT_TRUE(build.errors.empty());
        for (const auto& warning : build.warnings)
            ADD_FAILURE() << warning.describe();
        EXPECT_EQ(build.size, c.canvas);
        for (CGFloat scale : {1.0, 2.5}) {
            const std::string png = (folder / (std::string(c.name) + ".png")).string();
            ASSERT_TRUE(previewer.renderToPNG(png, scale).ok());
            CGImage image;
            ASSERT_TRUE(CGImageReadPNG(png, image));
            EXPECT_EQ(image.width, std::lround(c.canvas.width * scale));
            EXPECT_EQ(image.height, std::lround(c.canvas.height * scale));
        }
        EXPECT_FALSE(previewer.showsBand());
    }
}

TEST_F(LayoutPreviewTest, ExampleViewsAreBuiltAtDesignTimeAndLaidOutByTheirConstraints) {
    LayoutPreviewer form;
    const PreviewBuild& built = form.load(examplePath("FormComponents.xib"));
    ASSERT_TRUE(built.ok());
    // The union of the frames starts at (16, 16): the canvas starts there too.
    auto alert = std::dynamic_pointer_cast<PelmoraAlertBox>(built.canvas->subviews().at(0));
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->frame(), CGRectMake(0, 0, 358, 56));
    EXPECT_EQ(alert->message(), "Pembayaran Anda terlambat 3 hari");
    EXPECT_EQ(alert->type(), "danger");
    EXPECT_FALSE(alert->subviews().empty()) << "prepareForInterfaceBuilder built no view tree";

    LayoutPreviewer card;
    ASSERT_TRUE(card.load(examplePath("LabelAndButton.xib")).ok());
    UILabel* title = findLabel(*card.rootView());
    ASSERT_TRUE(title);
    EXPECT_EQ(title->frame().origin, CGPointMake(16, 16));
    EXPECT_EQ(title->frame().size.width, 358 - 32);
    // The button's fill, 16 points above the bottom edge.
    const CGImage image = renderOf(card, 2);
    const std::uint32_t button = CGImageGetPixel(image, 2 * 30, 2 * (140 - 20));
    EXPECT_EQ(button & 0xffffff, 0x0066CCu) << std::hex << button;
}

TEST_F(LayoutPreviewTest, CanvasComesFromTheFramesAPhoneScreenOrTheOptions) {
    const std::string controller =
        "<viewController id=\"vc\"><view key=\"view\" id=\"root\"><rect key=\"frame\" x=\"0\" "
        "y=\"0\" width=\"393\" height=\"852\"/></view></viewController>\n";
    struct Case {
        const char* what;
        std::string objects;
        std::optional<CGSize> option;
        CGSize canvas;
        CGRect firstFrame; // of the first view on the canvas
        bool warned;
    } cases[] = {
        {"two views: their union, from its corner",
         labelView("a", "x=\"20\" y=\"30\" width=\"100\" height=\"50\"") +
             labelView("b", "x=\"60\" y=\"100\" width=\"100\" height=\"50\""),
         std::nullopt,
         {140, 120},
         {{0, 0}, {100, 50}},
         false},
        {"a view without a frame fills a phone screen",
         "<view id=\"bare\"/>\n" + labelView("a"),
         std::nullopt,
         {390, 844},
         {{0, 0}, {390, 844}},
         false},
        {"a view controller's view fills the canvas",
         controller,
         std::nullopt,
         {390, 844},
         {{0, 0}, {390, 844}},
         false},
        {"the option wins",
         controller + labelView("a"),
         CGSize{320, 480},
         {320, 480},
         {{0, 0}, {320, 480}},
         false},
        {"a frame larger than any screen is held",
         labelView("a", "x=\"0\" y=\"0\" width=\"9000000\" height=\"50\""),
         std::nullopt,
         {4096, 50},
         {{0, 0}, {9000000, 50}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        edit(xib(c.objects));
        PreviewOptions options;
        options.canvasSize = c.option;
        LayoutPreviewer previewer(options);
        const PreviewBuild& build = previewer.load(file);
        ASSERT_TRUE(build.ok()) << (build.errors.empty() ? "" : build.errors[0].describe());
        EXPECT_EQ(build.size, c.canvas);
        EXPECT_EQ(previewer.rootView()->bounds().size, c.canvas);
        ASSERT_FALSE(build.canvas->subviews().empty());
        EXPECT_EQ(build.canvas->subviews()[0]->frame(), c.firstFrame);
        EXPECT_EQ(!build.warnings.empty(), c.warned);
    }
}

TEST_F(LayoutPreviewTest, FilesThatBuildNothingFailWithFileAndLine) {
    struct Case {
        const char* what;
        std::string text;
        std::string expected; // in the first error, after "<file>:"
    } cases[] = {
        {"malformed", xib("<view id=\"a\">\n<subviews>\n</view>\n"), "6: "},
        {"not a layout file", "<html><body/></html>\n", "1: "},
        {"only placeholders",
         xib("<placeholder placeholderIdentifier=\"IBFilesOwner\" id=\"-1\"/>\n"),
         "0: nothing to show"},
        {"a class that stops in its coder initialiser",
         xib("<viewController id=\"vc\" customClass=\"StopsInCoderController\"/>\n"),
         "0: building stopped: init(coder:) has not been implemented"},
        {"a class that stops at design time",
         xib("<view id=\"v\" customClass=\"StopsAtDesignTimeView\"><rect key=\"frame\" x=\"0\" "
             "y=\"0\" width=\"10\" height=\"10\"/></view>\n"),
         "0: building stopped: no preview for this view"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        edit(c.text);
        LayoutPreviewer previewer;
        const PreviewBuild& build = previewer.load(file);
        EXPECT_FALSE(build.ok());
        ASSERT_FALSE(build.errors.empty());
        EXPECT_EQ(build.errors.back().describe().rfind(file + ":" + c.expected, 0), 0u)
            << build.errors.back().describe();
        // Nothing good yet: the band says so over an empty phone-sized canvas.
        EXPECT_FALSE(previewer.hasContent());
        EXPECT_TRUE(previewer.showsBand());
        EXPECT_NE(previewer.bandText().find(build.errors.back().describe()), std::string::npos);
        EXPECT_EQ(previewer.rootView()->bounds().size.width, 390);
        EXPECT_GT(previewer.rootView()->bounds().size.height, 844);
    }
    // The handler that turned the stop into an error was only in place while building.
    EXPECT_EQ(pelmora::detail::setFatalErrorHandler(nullptr), nullptr);

    LayoutPreviewer missing;
    const PreviewBuild& none = missing.load((folder / "no-such.xib").string());
    ASSERT_EQ(none.errors.size(), 1u);
    EXPECT_EQ(none.errors[0].describe(),
              (folder / "no-such.xib").string() + ":0: the file cannot be read");
}

TEST_F(LayoutPreviewTest, StrictTurnsWarningsIntoErrors) {
    // An attribute the reader does not know, on line 9.
    edit(xib(labelView("a") + "<view id=\"odd\" wobble=\"YES\"/>\n"));
    for (bool strict : {false, true}) {
        SCOPED_TRACE(strict ? "strict" : "lenient");
        PreviewOptions options;
        options.strict = strict;
        LayoutPreviewer previewer(options);
        const PreviewBuild& build = previewer.load(file);
        EXPECT_EQ(build.ok(), !strict);
        const auto& reported = strict ? build.errors : build.warnings;
        ASSERT_FALSE(reported.empty());
        EXPECT_NE(reported[0].describe().find(":9: "), std::string::npos) << reported[0].describe();
        EXPECT_EQ(previewer.showsBand(), strict);
    }
}

TEST_F(LayoutPreviewTest, WatchingReloadsWhenTheFileChangesAndKeepsTheLastGoodBuild) {
    edit(xib(labelView("Satu")));
    LayoutPreviewer previewer;
    ASSERT_TRUE(previewer.load(file).ok());
    previewer.startWatching(0.25);
    const CGImage first = renderOf(previewer);

    // Unchanged: the timer polls, nothing is built again.
    EventDriver::advance(1);
    EXPECT_EQ(previewer.buildCount(), 1);

    // A good edit shows on the next poll.
    edit(xib(labelView("Dua")));
    EventDriver::advance(0.25);
    EXPECT_EQ(previewer.buildCount(), 2);
    EXPECT_EQ(shownLabelText(previewer), "Dua");
    const CGImage second = renderOf(previewer);
    EXPECT_NE(second.pixels, first.pixels);
    EXPECT_FALSE(previewer.showsBand());

    // A broken edit keeps "Dua" under the band, which names the file and the line.
    edit(xib(labelView("Tiga") + "<view id=\"x\">\n"));
    EventDriver::advance(0.25);
    EXPECT_EQ(previewer.buildCount(), 3);
    EXPECT_FALSE(previewer.latest().ok());
    EXPECT_TRUE(previewer.hasContent());
    EXPECT_EQ(shownLabelText(previewer), "Dua");
    ASSERT_TRUE(previewer.showsBand());
    const std::string band = previewer.bandText();
    EXPECT_NE(band.find("last good build"), std::string::npos) << band;
    EXPECT_NE(band.find(file + ":"), std::string::npos) << band;
    const CGImage broken = renderOf(previewer);
    CGImageWritePNG(broken, (folder / "broken.png").string()); // to look at when this fails
    EXPECT_TRUE(isBandRed(CGImageGetPixel(broken, 2, 2)));
    // Below the band the last good build shows whole, as before.
    ASSERT_GT(broken.height, second.height);
    const int bandRows = broken.height - second.height;
    int differing = 0;
    for (int y = 0; y < second.height; ++y)
        for (int x = 0; x < second.width; ++x)
            differing += CGImageGetPixel(broken, x, y + bandRows) != CGImageGetPixel(second, x, y);
    EXPECT_EQ(differing, 0);

    // A file that goes away fails too; the build comes back with it.
    std::filesystem::remove(file);
    EventDriver::advance(0.25);
    EXPECT_EQ(previewer.buildCount(), 4);
    EXPECT_NE(previewer.bandText().find(file + ":0: the file cannot be read"), std::string::npos);

    // The fix takes the band away and shows the fixed file.
    edit(xib(labelView("Empat")));
    EventDriver::advance(0.25);
    EXPECT_EQ(previewer.buildCount(), 5);
    EXPECT_FALSE(previewer.showsBand());
    EXPECT_EQ(previewer.bandText(), "");
    EXPECT_EQ(shownLabelText(previewer), "Empat");
    EXPECT_FALSE(isBandRed(CGImageGetPixel(renderOf(previewer), 2, 2)));

    // Stopped, it polls no more.
    previewer.stopWatching();
    edit(xib(labelView("Lima")));
    EventDriver::advance(1);
    EXPECT_EQ(previewer.buildCount(), 5);
    EXPECT_TRUE(previewer.poll());
    EXPECT_EQ(shownLabelText(previewer), "Lima");
}

TEST_F(LayoutPreviewTest, AClassThatStopsIsShownAsAnErrorAndTheFixBuildsAgain) {
    edit(xib(labelView("Baik")));
    LayoutPreviewer previewer;
    ASSERT_TRUE(previewer.load(file).ok());
    int builds = 0;
    previewer.onBuild = [&](const PreviewBuild&) { ++builds; };

    edit(xib(labelView("Baik") +
             "<viewController id=\"vc\" customClass=\"StopsInCoderController\"/>\n"));
    EXPECT_TRUE(previewer.poll());
    EXPECT_TRUE(previewer.showsBand());
    EXPECT_NE(previewer.bandText().find("init(coder:) has not been implemented"),
              std::string::npos);
    EXPECT_EQ(shownLabelText(previewer), "Baik");

    edit(xib(labelView("Pulih")));
    EXPECT_TRUE(previewer.poll());
    EXPECT_FALSE(previewer.showsBand());
    EXPECT_EQ(shownLabelText(previewer), "Pulih");
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(previewer.goodBuildCount(), 2);
}

} // namespace
