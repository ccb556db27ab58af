#include "platform/graphics/CGImagePNG.h"
#include "platform/uikit/controls/UIImageView.h"
#include "platform/uikit/view/UIScreen.h"

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
NSBundleRef builtBundle() {
    auto path = fs::weakly_canonical(fs::path(PELMORA_TEST_OUTPUT_DIR) / ".." / "lib" /
                                     "PelmoraDesignSystem.bundle");
    return NSBundle::bundleWithPath(path.string());
}

fs::path pngDir() {
    fs::path dir = fs::path(PELMORA_TEST_OUTPUT_DIR) / "png";
    fs::create_directories(dir);
    return dir;
}

// A 3 × 2 image whose pixels survive PNG's straight alpha exactly: opaque colours, clear, and
// half alpha with each channel at 0 or at the alpha.
CGImage sample() {
    const std::uint32_t pixels[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu,
                                    0x00000000u, 0x80808080u, 0x80800000u};
    CGImage image;
    image.width = 3;
    image.height = 2;
    image.stride = 16; // rows padded past their 12 bytes
    image.pixels.assign(32, 0);
    for (int y = 0; y < 2; ++y)
        std::memcpy(image.pixels.data() + y * 16, pixels + y * 3, 12);
    return image;
}

// A named pipe, which opening for reading or writing would wait on until the other end opens.
fs::path pipeAt(const std::string& name) {
    fs::path path = pngDir() / name;
    fs::remove(path);
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
    return path;
}

// Whether `operation` returns within two seconds. If it is stuck on the pipe, the pipe's other
// end is opened so that it goes on (and the test can end).
bool returnsWithoutWaitingOnThePipe(const fs::path& pipe, const std::function<void()>& operation) {
    auto done = std::async(std::launch::async, operation);
    if (done.wait_for(std::chrono::seconds(2)) == std::future_status::ready) return true;
    // Opening for writing frees a reader, which then meets the end of the file; opening for
    // reading frees a writer, whose bytes are drained until it is done.
    int writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) close(writer);
    int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    char sink[4096];
    while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        ssize_t drained = reader >= 0 ? read(reader, sink, sizeof sink) : 0;
        (void)drained;
    }
    if (reader >= 0) close(reader);
    return false;
}

} // namespace

TEST(ImagePNG, WrittenPixelsReadBackExactly) {
    std::string path = (pngDir() / "sample.png").string();
    CGImage image = sample();
    CGImagePNGResult written = CGImageWritePNG(image, path);
    ASSERT_TRUE(written) << written.message;
    EXPECT_EQ(written.path, path);
    EXPECT_TRUE(written.message.empty());

    CGImage read;
    read.pixels.assign(4096, 0xAB); // whatever was there goes
    CGImagePNGResult result = CGImageReadPNG(path, read);
    ASSERT_TRUE(result) << result.message;
    EXPECT_EQ(read.width, 3);
    EXPECT_EQ(read.height, 2);
    EXPECT_EQ(read.stride, 12);
    ASSERT_EQ(read.pixels.size(), 24u);
    for (int y = 0; y < 2; ++y)
        EXPECT_EQ(std::memcmp(read.pixels.data() + y * 12, image.pixels.data() + y * 16, 12), 0)
            << "row " << y;

    // Writing again replaces the file.
    image.pixels[0] = 0xFF; // the first pixel turns white
    image.pixels[1] = 0xFF;
    ASSERT_TRUE(CGImageWritePNG(image, path));
    ASSERT_TRUE(CGImageReadPNG(path, read));
    EXPECT_EQ(read.pixels[0], 0xFF);
}

TEST(ImagePNG, ReadFailuresSayWhatFailedAndWhere) {
    fs::path dir = pngDir();
    ASSERT_TRUE(CGImageWritePNG(sample(), (dir / "whole.png").string()));
    std::string whole;
    {
        std::ifstream in(dir / "whole.png", std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    fs::create_directories(dir / "folder.png");
    struct Case {
        const char* name;
        std::optional<std::string> bytes; // none: no file is made
        CGImagePNGStatus status;
    } cases[] = {
        {"missing.png", std::nullopt, CGImagePNGStatus::notAFile},
        {"folder.png", std::nullopt, CGImagePNGStatus::notAFile},
        {"empty.png", "", CGImagePNGStatus::unreadable},
        {"text.png", "not a picture at all", CGImagePNGStatus::unreadable},
        {"cut.png", whole.substr(0, whole.size() / 2), CGImagePNGStatus::unreadable},
        {"signature-only.png", whole.substr(0, 8), CGImagePNGStatus::unreadable},
    };
    for (const Case& c : cases) {
        std::string path = (dir / c.name).string();
        if (c.bytes) std::ofstream(path, std::ios::binary) << *c.bytes;
        CGImage into = sample();
        CGImagePNGResult result = CGImageReadPNG(path, into);
        EXPECT_EQ(result.status, c.status) << c.name << ": " << result.message;
        EXPECT_FALSE(result) << c.name;
        EXPECT_EQ(result.path, path);
        EXPECT_NE(result.message.find(c.name), std::string::npos) << result.message;
        EXPECT_EQ(into.width, 0) << c.name;
        EXPECT_EQ(into.height, 0) << c.name;
        EXPECT_TRUE(into.pixels.empty()) << c.name;
    }
}

TEST(ImagePNG, WriteFailuresSayWhatFailedAndWhere) {
    fs::path dir = pngDir();
    fs::create_directories(dir / "a-folder.png");
    CGImage empty, narrowStride = sample(), shortBuffer = sample();
    narrowStride.stride = 8;
    shortBuffer.pixels.resize(20);
    struct Case {
        const char* what;
        CGImage image;
        fs::path path;
        CGImagePNGStatus status;
    } cases[] = {
        {"empty", empty, dir / "empty-out.png", CGImagePNGStatus::noImage},
        {"stride", narrowStride, dir / "stride-out.png", CGImagePNGStatus::noImage},
        {"buffer", shortBuffer, dir / "buffer-out.png", CGImagePNGStatus::noImage},
        {"folder", sample(), dir / "a-folder.png", CGImagePNGStatus::notAFile},
        {"no folder", sample(), dir / "no-such-folder" / "x.png", CGImagePNGStatus::writeFailed},
    };
    for (const Case& c : cases) {
        CGImagePNGResult result = CGImageWritePNG(c.image, c.path.string());
        EXPECT_EQ(result.status, c.status) << c.what << ": " << result.message;
        EXPECT_EQ(result.path, c.path.string());
        EXPECT_NE(result.message.find(c.path.string()), std::string::npos) << result.message;
    }
    EXPECT_FALSE(fs::exists(dir / "empty-out.png"));

    // A pipe at the path is not written into: that would wait for a reader.
    fs::path pipe = pipeAt("pipe-out.png");
    CGImagePNGResult result;
    EXPECT_TRUE(returnsWithoutWaitingOnThePipe(
        pipe, [&] { result = CGImageWritePNG(sample(), pipe.string()); }));
    EXPECT_EQ(result.status, CGImagePNGStatus::notAFile) << result.message;
}

TEST(Image, NamedImagesComeAtTheScreensScaleWithASizeInPoints) {
    auto bundle = builtBundle();
    ASSERT_NE(bundle, nullptr);
    auto screen = UIScreen::mainScreen();
    for (CGFloat scale : {1.0, 2.0, 3.0}) {
        screen->setScale(scale);
        auto image = UIImage::imageNamed("ic_close", bundle);
        ASSERT_NE(image, nullptr) << scale;
        EXPECT_EQ(image->scale(), scale);
        EXPECT_EQ(image->size(), CGSizeMake(24, 24));
        EXPECT_EQ(image->CGImage()->width, static_cast<int>(24 * scale));
    }
    screen->reset();
    EXPECT_EQ(UIImage::imageNamed("ic_pelmora", bundle)->size(), CGSizeMake(129, 36));
    EXPECT_EQ(UIImage::imageNamed("ic_close.png", bundle)->size(), CGSizeMake(24, 24));
    for (const char* name :
         {"ic_missing", "", "../PelmoraDesignSystem.bundle/ic_close", "images/ic_close"}) {
        EXPECT_EQ(UIImage::imageNamed(name, bundle), nullptr) << name;
    }
}

TEST(Image, TemplateImagesAreTintedByTheirView) {
    auto image = UIImage::imageNamed("ic_dropdown", builtBundle());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->renderingMode(), UIImageRenderingMode::automatic);
    auto templ = image->imageWithRenderingMode(UIImageRenderingMode::alwaysTemplate);
    EXPECT_EQ(templ->CGImage(), image->CGImage()); // the pixels are shared

    auto view = UIImageView::makeWithImage(templ);
    EXPECT_EQ(view->intrinsicContentSize(), CGSizeMake(24, 24));
    EXPECT_EQ(view->frame().size, CGSizeMake(24, 24));
    view->setTintColor(UIColor::colorWithRed(1, 0, 0, 1));
    EXPECT_EQ(view->layer().contentsTint(), (CGColor{1, 0, 0, 1}));
    view->setImage(image);
    EXPECT_FALSE(view->layer().contentsTint().has_value());
    view->setContentMode(UIViewContentMode::scaleAspectFit);
    EXPECT_EQ(view->layer().contentsGravity(), CALayerContentsGravity::resizeAspect);
    view->setImage(nullptr);
    EXPECT_EQ(view->intrinsicContentSize().width, UIViewNoIntrinsicMetric);
    EXPECT_EQ(view->layer().contents(), nullptr);
}

TEST(Image, FilesThatAreNotReadablePNGsGiveNoImage) {
    fs::path dir = pngDir();
    std::string good = (dir / "image-good.png").string();
    ASSERT_TRUE(CGImageWritePNG(sample(), good));
    auto image = UIImage::imageWithContentsOfFile(good, 2);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), CGSizeMake(1.5, 1));

    std::ofstream(dir / "image-text.png") << "not a picture";
    fs::create_directories(dir / "image-folder.png");
    for (const char* name : {"image-text.png", "image-folder.png", "image-missing.png"})
        EXPECT_EQ(UIImage::imageWithContentsOfFile((dir / name).string()), nullptr) << name;

    // A pipe named like an image must not leave the caller waiting for a writer.
    fs::path pipe = pipeAt("image-pipe.png");
    UIImageRef fromPipe;
    EXPECT_TRUE(returnsWithoutWaitingOnThePipe(
        pipe, [&] { fromPipe = UIImage::imageWithContentsOfFile(pipe.string()); }));
    EXPECT_EQ(fromPipe, nullptr);
}
