#include "support/Snapshot.h"

#include "platform/graphics/CGImagePNG.h"
#include "platform/render/CARenderer.h"
#include "platform/uikit/view/UIView.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace pelmora::test {

namespace fs = std::filesystem;

namespace {

std::string scaleText(CGFloat scale) {
    std::ostringstream out;
    out << scale;
    return out.str();
}

std::string fileName(const std::string& name, CGFloat scale, const char* suffix = "") {
    return name + "@" + scaleText(scale) + "x" + suffix + ".png";
}

// Names become file names: keep them to characters that are safe everywhere.
bool safeName(const std::string& s) {
    if (s.empty() || s == "." || s == "..") return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-' || c == '.';
    });
}

int channel(std::uint32_t pixel, int shift) {
    return static_cast<int>((pixel >> shift) & 0xFF);
}

CGImage differenceImage(const CGImage& actual, const CGImage& reference, int tolerance) {
    CGImage diff;
    diff.width = reference.width;
    diff.height = reference.height;
    diff.stride = reference.width * 4;
    diff.pixels.resize(static_cast<std::size_t>(diff.stride) * diff.height);
    for (int y = 0; y < diff.height; ++y) {
        for (int x = 0; x < diff.width; ++x) {
            std::uint32_t a = CGImageGetPixel(actual, x, y), r = CGImageGetPixel(reference, x, y);
            int delta = 0;
            for (int s = 0; s < 32; s += 8)
                delta = std::max(delta, std::abs(channel(a, s) - channel(r, s)));
            std::uint32_t out;
            if (delta > tolerance) {
                out = 0xFFFF00FF;
            } else {
                // A pale grey copy of the reference, so the magenta shows where it is.
                int grey = (channel(r, 16) * 3 + channel(r, 8) * 6 + channel(r, 0)) / 10;
                int pale = 255 - (255 - grey) / 4;
                out = 0xFF000000u | static_cast<std::uint32_t>(pale) << 16 |
                      static_cast<std::uint32_t>(pale) << 8 | static_cast<std::uint32_t>(pale);
            }
            std::memcpy(diff.pixels.data() + static_cast<std::size_t>(y) * diff.stride + x * 4,
                        &out, 4);
        }
    }
    return diff;
}

std::string write(const CGImage& image, const fs::path& path) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    CGImagePNGResult result = CGImageWritePNG(image, path.string());
    return result ? path.string() : "(not written: " + result.message + ")";
}

} // namespace

bool recordingSnapshots() {
    const char* value = std::getenv("PELMORA_RECORD_SNAPSHOTS");
    return value && *value && std::string(value) != "0";
}

std::string snapshotReferencePath(const std::string& suite, const std::string& name, CGFloat scale,
                                  const std::string& root) {
    fs::path base =
        root.empty() ? fs::path(PELMORA_SOURCE_DIR) / "tests" / "snapshots" : fs::path(root);
    return (base / suite / fileName(name, scale)).string();
}

ImageDifference compareImages(const CGImage& actual, const CGImage& reference, int tolerance) {
    ImageDifference d;
    if (actual.width != reference.width || actual.height != reference.height) {
        d.sameSize = false;
        return d;
    }
    d.pixels = static_cast<long>(actual.width) * actual.height;
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            std::uint32_t a = CGImageGetPixel(actual, x, y), r = CGImageGetPixel(reference, x, y);
            if (a == r) continue;
            int delta = 0;
            for (int s = 0; s < 32; s += 8)
                delta = std::max(delta, std::abs(channel(a, s) - channel(r, s)));
            d.largestDelta = std::max(d.largestDelta, delta);
            if (delta <= tolerance) continue;
            if (d.differing++ == 0) {
                d.firstX = x;
                d.firstY = y;
            }
        }
    }
    return d;
}

::testing::AssertionResult matchesSnapshot(const CALayer& layer, CGSize size,
                                           const std::string& suite, const std::string& name,
                                           const SnapshotOptions& options) {
    if (!safeName(suite) || !safeName(name))
        return ::testing::AssertionFailure()
               << "snapshot suite \"" << suite << "\" and name \"" << name
               << "\" must be non-empty and use only letters, digits, '_', '-' and '.'";
    // A fresh renderer each time, so that no cached state of another test leaks in.
    auto renderer = CARenderer::renderer();
    renderer->setScale(options.scale);
    renderer->setBackgroundColor(options.background);
    CGImage actual;
    CARenderResult rendered = renderer->render(layer, size, actual);
    if (!rendered)
        return ::testing::AssertionFailure()
               << "snapshot " << suite << "/" << name << " did not render: " << rendered.message;

    std::string referencePath =
        snapshotReferencePath(suite, name, options.scale, options.referenceRoot);
    fs::path outDir = fs::path(PELMORA_TEST_OUTPUT_DIR) / "snapshots" / suite;
    if (recordingSnapshots()) {
        std::string written = write(actual, referencePath);
        return ::testing::AssertionFailure()
               << "recorded " << written << ", look at it and rerun without "
               << "PELMORA_RECORD_SNAPSHOTS";
    }

    CGImage reference;
    CGImagePNGResult read = CGImageReadPNG(referencePath, reference);
    if (!read) {
        std::string written = write(actual, outDir / fileName(name, options.scale));
        return ::testing::AssertionFailure()
               << "no reference for snapshot " << suite << "/" << name << " (" << read.message
               << "); the actual image is at " << written
               << "; record references with PELMORA_RECORD_SNAPSHOTS=1 and look at them";
    }

    ImageDifference d = compareImages(actual, reference);
    if (d.matches()) return ::testing::AssertionSuccess();

    std::string actualPath = write(actual, outDir / fileName(name, options.scale));
    auto failure = ::testing::AssertionFailure();
    failure << "snapshot " << suite << "/" << name << " differs from " << referencePath << ": ";
    if (!d.sameSize) {
        failure << "size " << actual.width << " × " << actual.height << " px, reference "
                << reference.width << " × " << reference.height << " px";
    } else {
        std::string diffPath = write(differenceImage(actual, reference, kSnapshotChannelTolerance),
                                     outDir / fileName(name, options.scale, "-diff"));
        failure << d.differing << " of " << d.pixels << " pixels beyond "
                << kSnapshotChannelTolerance << "/255 (allowed "
                << static_cast<long>(d.pixels * kSnapshotPixelShare) << "), largest difference "
                << d.largestDelta << "/255, first at (" << d.firstX << ", " << d.firstY
                << "); difference image " << diffPath;
    }
    failure << "; actual image " << actualPath;
    return failure;
}

::testing::AssertionResult matchesSnapshot(UIView& view, CGSize size, const std::string& suite,
                                           const std::string& name,
                                           const SnapshotOptions& options) {
    CGRect frame = view.frame();
    view.setFrame({frame.origin, size});
    view.layoutIfNeeded();
    return matchesSnapshot(view.layer(), size, suite, name, options);
}

} // namespace pelmora::test
