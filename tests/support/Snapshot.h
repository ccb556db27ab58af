#pragma once

// Snapshot tests: render a layer, view or window at a fixed size and scale and compare it with
// a reference PNG kept in the repository, tests/snapshots/<suite>/<name>@<scale>x.png.
//
//     EXPECT_TRUE(pelmora::test::matchesSnapshot(*view, {120, 80}, "Render", "roundedBorder"));
//
// Two images match when no more than 0.1 % of the pixels differ by more than 2/255 in some
// channel (premultiplied ARGB). On a mismatch the actual image and a difference image (pixels
// beyond the tolerance in magenta over a pale copy of the reference) are written to
// <build>/test-output/snapshots/<suite>/ and the failure message names both files.
//
// Recording: run the tests with PELMORA_RECORD_SNAPSHOTS=1 in the environment; each snapshot
// then writes its reference into the source tree and fails with "recorded ..., look at it and
// rerun". A missing reference always fails: nothing is accepted without someone looking at it.

#include "platform/graphics/CGColor.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/graphics/CGImage.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

class CALayer;
class UIView;

namespace pelmora::test {

inline constexpr int kSnapshotChannelTolerance = 2; // of 255
inline constexpr double kSnapshotPixelShare = 0.001;

struct SnapshotOptions {
    CGFloat scale = 2;
    /// The surface behind the tree; none renders on transparent.
    std::optional<CGColor> background = CGColor{1, 1, 1, 1};
    /// Where references live; empty means the repository's tests/snapshots.
    std::string referenceRoot;
};

/// How two images differ.
struct ImageDifference {
    bool sameSize = true;
    long pixels = 0;              // pixels compared
    long differing = 0;           // pixels with some channel beyond the tolerance
    int largestDelta = 0;         // the largest channel difference seen, 0...255
    int firstX = -1, firstY = -1; // the first differing pixel, row by row
    bool matches() const {
        return sameSize && differing <= static_cast<long>(pixels * kSnapshotPixelShare);
    }
};

ImageDifference compareImages(const CGImage& actual, const CGImage& reference,
                              int tolerance = kSnapshotChannelTolerance);

/// Renders `layer` as the root of a `size`-point surface and compares it with its reference.
::testing::AssertionResult matchesSnapshot(const CALayer& layer, CGSize size,
                                           const std::string& suite, const std::string& name,
                                           const SnapshotOptions& options = {});
/// Gives the view (or window) `size`, lays it out, then renders and compares it.
::testing::AssertionResult matchesSnapshot(UIView& view, CGSize size, const std::string& suite,
                                           const std::string& name,
                                           const SnapshotOptions& options = {});

/// Whether PELMORA_RECORD_SNAPSHOTS asks for references to be written.
bool recordingSnapshots();
/// Where a reference lives in the source tree.
std::string snapshotReferencePath(const std::string& suite, const std::string& name, CGFloat scale);

} // namespace pelmora::test
