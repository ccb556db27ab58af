// The catalogue's motions: the WebP and the strip of each, read back as a viewer reads them.
#include "Motion.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/graphics/CGImagePNG.h"
#include "platform/uikit/view/UIScreen.h"
#include "support/EventDriver.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <unistd.h>
#include <webp/demux.h>

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> bytesOf(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// What a viewer gets out of an animated WebP: each frame as premultiplied BGRA (the byte
// order of the renderer's images on this machine) and the time it ends at.
struct Decoded {
    bool ok = false;
    int width = 0;
    int height = 0;
    std::vector<CGImage> frames;
    std::vector<int> endMilliseconds;
};

Decoded decode(const fs::path& path) {
    Decoded out;
    std::vector<std::uint8_t> bytes = bytesOf(path);
    WebPData data{bytes.data(), bytes.size()};
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) return out;
    options.color_mode = MODE_bgrA;
    options.use_threads = 0;
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    if (!decoder) return out;
    WebPAnimInfo info;
    if (WebPAnimDecoderGetInfo(decoder, &info)) {
        out.ok = true;
        out.width = static_cast<int>(info.canvas_width);
        out.height = static_cast<int>(info.canvas_height);
        while (WebPAnimDecoderHasMoreFrames(decoder)) {
            std::uint8_t* pixels = nullptr;
            int timestamp = 0;
            if (!WebPAnimDecoderGetNext(decoder, &pixels, &timestamp)) {
                out.ok = false;
                break;
            }
            CGImage frame;
            frame.width = out.width;
            frame.height = out.height;
            frame.stride = out.width * 4;
            frame.pixels.assign(pixels, pixels + std::size_t(frame.stride) * out.height);
            out.frames.push_back(std::move(frame));
            out.endMilliseconds.push_back(timestamp);
        }
    }
    WebPAnimDecoderDelete(decoder);
    return out;
}

// The pixels of `image` (rows of any stride) as tightly packed rows, for comparing.
std::vector<std::uint8_t> packed(const CGImage& image, int x = 0, int y = 0, int width = -1,
                                 int height = -1) {
    if (width < 0) width = image.width;
    if (height < 0) height = image.height;
    std::vector<std::uint8_t> rows;
    if (x < 0 || y < 0 || x + width > image.width || y + height > image.height) return rows;
    for (int row = y; row < y + height; ++row) {
        auto start = image.pixels.begin() + std::ptrdiff_t(row) * image.stride + x * 4;
        rows.insert(rows.end(), start, start + width * 4);
    }
    return rows;
}

CGImage still(const std::string& id, CGFloat scale, bool finished) {
    CGImage image;
    EXPECT_TRUE(gallery::renderMotionStill(id, scale, finished, image)) << id;
    return image;
}

class MotionTest : public pelmora::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        root_ = fs::temp_directory_path() /
                ("pelmora-motion-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
    }
    void TearDown() override {
        fs::remove_all(root_);
        WindowTest::TearDown();
    }
    fs::path folder(const std::string& name) const { return root_ / name; }

private:
    fs::path root_;
};

// Two motions of different kinds: a control's own animation and an overlay on a screen.
const std::vector<std::string> kSample = {"motion-switch", "motion-toast-rise"};

TEST_F(MotionTest, RenderingTwiceGivesTheSameBytes) {
    std::vector<std::string> errors;
    auto first = gallery::renderMotions(folder("a").string(), 1, kSample, &errors);
    auto second = gallery::renderMotions(folder("b").string(), 1, kSample, &errors);
    EXPECT_TRUE(errors.empty()) << errors.front();
    ASSERT_EQ(first.size(), kSample.size());
    ASSERT_EQ(second.size(), kSample.size());
    for (const auto& motion : first)
        for (const std::string& file : {motion.animationFile, motion.stripFile}) {
            auto a = bytesOf(folder("a") / file);
            EXPECT_FALSE(a.empty()) << file;
            EXPECT_EQ(a, bytesOf(folder("b") / file)) << file;
        }
}

TEST_F(MotionTest, WebPPlaysFromTheSceneBeforeToTheSceneAfter) {
    for (CGFloat scale : {1.0, 2.0}) {
        std::vector<std::string> errors;
        auto motions = gallery::renderMotions(folder("out").string(), scale, kSample, &errors);
        ASSERT_EQ(motions.size(), kSample.size());
        for (const auto& motion : motions) {
            SCOPED_TRACE(motion.id + " at " + std::to_string(scale));
            Decoded webp = decode(folder("out") / motion.animationFile);
            ASSERT_TRUE(webp.ok);
            EXPECT_EQ(webp.width, std::lround(motion.frameSize.width * scale));
            EXPECT_EQ(webp.height, std::lround(motion.frameSize.height * scale));
            ASSERT_EQ(static_cast<int>(webp.frames.size()), motion.fileFrames);
            EXPECT_GE(motion.fileFrames, 2);
            EXPECT_LE(motion.fileFrames, motion.frames);
            EXPECT_EQ(webp.endMilliseconds.back(), motion.milliseconds);
            EXPECT_EQ(webp.endMilliseconds.front(), gallery::kMotionFirstHoldMilliseconds);
            // 30 frames a second of the animation, the first and the last frame held.
            EXPECT_EQ(motion.frames, 1 + static_cast<int>(std::ceil(motion.seconds * 30 - 1e-6)));
            EXPECT_EQ(motion.milliseconds,
                      gallery::kMotionFirstHoldMilliseconds +
                          (motion.frames - 2) * gallery::kMotionFrameMilliseconds +
                          gallery::kMotionLastHoldMilliseconds);

            EXPECT_EQ(packed(webp.frames.front()), packed(still(motion.id, scale, false)));
            EXPECT_EQ(packed(webp.frames.back()), packed(still(motion.id, scale, true)));
        }
    }
}

TEST_F(MotionTest, StripShowsTheFirstAndLastFrameSideBySide) {
    const CGFloat scale = 2;
    auto motions = gallery::renderMotions(folder("out").string(), scale, kSample);
    ASSERT_EQ(motions.size(), kSample.size());
    for (const auto& motion : motions) {
        SCOPED_TRACE(motion.id);
        CGImage strip;
        ASSERT_TRUE(CGImageReadPNG((folder("out") / motion.stripFile).string(), strip));
        CGSize size = gallery::motionStripSize(motion.frameSize);
        EXPECT_EQ(strip.width, std::lround(size.width * scale));
        EXPECT_EQ(strip.height, std::lround(size.height * scale));
        EXPECT_GT(size.width, gallery::kMotionStripFrames * motion.frameSize.width);
        EXPECT_GT(size.height, motion.frameSize.height);
        auto cell = [&](int index) {
            CGRect rect = gallery::motionStripFrameRect(index, motion.frameSize);
            return packed(strip, int(std::lround(rect.origin.x * scale)),
                          int(std::lround(rect.origin.y * scale)),
                          int(std::lround(rect.size.width * scale)),
                          int(std::lround(rect.size.height * scale)));
        };
        auto before = cell(0);
        ASSERT_FALSE(before.empty());
        EXPECT_EQ(before, packed(still(motion.id, scale, false)));
        EXPECT_EQ(cell(gallery::kMotionStripFrames - 1), packed(still(motion.id, scale, true)));
        EXPECT_NE(before, cell(gallery::kMotionStripFrames / 2));
    }
}

// Every motion of the set moves, fits the phone's width and keeps its file small.
TEST_F(MotionTest, EveryMotionMovesAndIsWritten) {
    std::vector<std::string> errors;
    auto motions = gallery::renderMotions(folder("all").string(), 1, &errors);
    EXPECT_TRUE(errors.empty()) << errors.front();
    ASSERT_EQ(motions.size(), gallery::motionIds().size());
    for (const auto& motion : motions) {
        SCOPED_TRACE(motion.id);
        EXPECT_FALSE(motion.subsystem.empty());
        EXPECT_FALSE(motion.title.empty());
        EXPECT_GT(motion.seconds, 0);
        EXPECT_EQ(motion.frameSize.width, 390);
        EXPECT_GE(motion.fileFrames, 3); // the start, the end and something on the way
        EXPECT_EQ(motion.animationFile, motion.id + ".webp");
        EXPECT_EQ(motion.stripFile, motion.id + "-strip.png");
        auto size = fs::file_size(folder("all") / motion.animationFile);
        EXPECT_GT(size, 0u);
        EXPECT_LT(size, 1500u * 1024);
        EXPECT_TRUE(fs::exists(folder("all") / motion.stripFile));
    }
}

// The catalogue renders its pages and motions in one process: the motions leave the clock
// and the screen as they found them.
TEST_F(MotionTest, LeavesTheClockAndTheScreenAsTheyWere) {
    UIScreen::mainScreen()->setScale(3);
    NSRunLoop::mainRunLoop()->advanceBy(12.5);
    auto motions = gallery::renderMotions(folder("out").string(), 1, {"motion-toast-leave"});
    EXPECT_EQ(motions.size(), 1u);
    CGImage image;
    EXPECT_TRUE(gallery::renderMotionStill("motion-dialog", 2, true, image));
    EXPECT_DOUBLE_EQ(NSRunLoopCurrentTime(), 12.5);
    EXPECT_TRUE(pelmora::detail::Clock::shared().isVirtual());
    EXPECT_EQ(UIScreen::mainScreen()->scale(), 3);
    EXPECT_FALSE(NSRunLoop::mainRunLoop()->hasPendingWork());
}

TEST_F(MotionTest, WhatCannotBeWrittenIsNamedInTheErrors) {
    // A folder that cannot be made: its parent is a file.
    fs::create_directories(folder("x"));
    std::ofstream(folder("x") / "file") << "not a folder";
    const std::string blocked = (folder("x") / "file" / "motions").string();
    const CGFloat nan = std::numeric_limits<CGFloat>::quiet_NaN();
    struct Case {
        const char* what;
        std::string out;
        CGFloat scale;
        std::vector<std::string> ids;
        std::size_t written;
        std::size_t errors;
    } cases[] = {
        {"unknown id", folder("u").string(), 1, {"motion-none", "motion-switch"}, 1, 1},
        {"folder under a file", blocked, 1, {"motion-switch"}, 0, 1},
        {"scale 0", folder("z").string(), 0, {"motion-switch", "motion-toast-rise"}, 0, 2},
        {"scale NaN", folder("n").string(), nan, {"motion-switch"}, 0, 1},
        {"scale above the renderer's", folder("h").string(), 100, {"motion-switch"}, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> errors;
        auto motions = gallery::renderMotions(c.out, c.scale, c.ids, &errors);
        EXPECT_EQ(motions.size(), c.written);
        EXPECT_EQ(errors.size(), c.errors);
        for (const auto& motion : motions)
            EXPECT_TRUE(fs::exists(fs::path(c.out) / motion.animationFile));
    }
    CGImage image;
    EXPECT_FALSE(gallery::renderMotionStill("motion-none", 1, false, image));
    EXPECT_EQ(image.width, 0);
    EXPECT_FALSE(gallery::renderMotionStill("motion-switch", nan, true, image));
    EXPECT_EQ(image.width, 0);
}

} // namespace
