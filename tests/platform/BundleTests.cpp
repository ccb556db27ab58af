// Resource look-ups in a bundle whose folder holds symbolic links: a look-up finds only what
// really lies inside the bundle, and images by name go through the same look-up.
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/drawing/UIImage.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// A fresh folder with a bundle and a folder outside it:
//   bundle/   inside.png, inner/inner.png, and the links of each test
//   outside/  secret.png, secret.txt
class BundleLinks : public testing::Test {
protected:
    void SetUp() override {
        // One folder per test: tests may run side by side in separate processes.
        root = fs::path(PELMORA_TEST_OUTPUT_DIR) / "bundle-links" /
               testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(root);
        fs::create_directories(root / "bundle" / "inner");
        fs::create_directories(root / "outside");
        const fs::path png = fs::path(PELMORA_TEST_OUTPUT_DIR) / ".." / "lib" /
                             "PelmoraDesignSystem.bundle" / "ic_close.png";
        ASSERT_TRUE(fs::exists(png));
        fs::copy_file(png, bundleDir() / "inside.png");
        fs::copy_file(png, bundleDir() / "inner" / "inner.png");
        fs::copy_file(png, root / "outside" / "secret.png");
        std::ofstream(root / "outside" / "secret.txt") << "secret";
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path bundleDir() const { return root / "bundle"; }
    void link(const fs::path& target, const std::string& name) const {
        fs::create_symlink(target, bundleDir() / name);
    }
    NSBundleRef bundle() const { return NSBundle::bundleWithPath(bundleDir().string()); }

    fs::path root;
};

TEST_F(BundleLinks, LinksOutOfTheBundleFindNothing) {
    link("../outside/secret.png", "relative.png");
    link(root / "outside" / "secret.png", "absolute.png");
    link("relative.png", "hop.png"); // a link to a link that leaves
    link("../outside", "linked");    // a folder outside, reached through a link
    link("/", "everything");         // the file system's root
    link("missing.png", "dangling.png");
    link("loop-b", "loop-a");
    link("loop-a", "loop-b");
    auto found = bundle();
    ASSERT_NE(found, nullptr);
    for (const char* name : {"relative", "absolute", "hop", "dangling"})
        EXPECT_FALSE(found->pathForResource(name, "png").has_value()) << name;
    for (const char* name : {"linked", "everything", "loop-a"})
        EXPECT_FALSE(found->pathForResource(name, "").has_value()) << name;
    // Nor is anything under the linked folder reached by name or as a nested bundle.
    EXPECT_FALSE(found->pathForResource("linked/secret", "png").has_value());
    EXPECT_FALSE(found->pathForResource("secret", "png").has_value());
    EXPECT_FALSE(UIImage::imageNamed("relative", found));
    EXPECT_FALSE(UIImage::imageNamed("absolute.png", found));
}

TEST_F(BundleLinks, LinksThatStayInsideStillWork) {
    link("inside.png", "alias.png");
    link(bundleDir() / "inner" / "inner.png", "deep.png");
    link("inner", "folder");
    link("./inner/../inside.png", "winding.png");
    auto found = bundle();
    ASSERT_NE(found, nullptr);
    for (const char* name : {"inside", "alias", "deep", "winding"}) {
        auto path = found->pathForResource(name, "png");
        ASSERT_TRUE(path.has_value()) << name;
        // The path names the resource in the bundle, not where a link leads.
        EXPECT_EQ(*path, found->bundlePath() + "/" + name + ".png");
        EXPECT_NE(UIImage::imageNamed(name, found), nullptr) << name;
    }
    EXPECT_TRUE(found->pathForResource("folder", "").has_value());
}

TEST_F(BundleLinks, ABundleOpenedThroughALinkHoldsWhatItsFolderHolds) {
    fs::create_symlink(bundleDir(), root / "shortcut");
    link("inside.png", "alias.png");
    link("../outside/secret.png", "leak.png");
    auto found = NSBundle::bundleWithPath((root / "shortcut").string());
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->bundlePath(), fs::canonical(bundleDir()).string());
    EXPECT_TRUE(found->pathForResource("alias", "png").has_value());
    EXPECT_FALSE(found->pathForResource("leak", "png").has_value());
}

} // namespace
