#pragma once

// The catalogue's motion: each animation of the system played on the virtual clock and written
// frame by frame as an animated WebP, with a still strip of frames beside it for print. The
// same bytes on every machine: fixed frame times, no wall clock, lossless frames.

#include "platform/graphics/CGGeometry.h"
#include "platform/graphics/CGImage.h"

#include <string>
#include <vector>

namespace gallery {

struct Motion {
    std::string id;        // file names without extension: <id>.webp, <id>-strip.png
    std::string subsystem; // the index group it is shown under (as the pages' subsystems)
    std::string title;
    std::string caption;
    std::string animationFile; // written file names, relative to the output folder
    std::string stripFile;
    int frames = 0;     // rendered: the scene before, then 30 a second of the animation
    double seconds = 0; // what the animation lasts

    // What was written, for an index to describe the files.
    CGSize frameSize{};   // one frame, in points (pixels ÷ the scale rendered at)
    int fileFrames = 0;   // frames the WebP holds: a run of equal frames is stored as one
    int milliseconds = 0; // one loop of the WebP, holds included
};

/// Every motion of the catalogue, rendered into `outDir` at `scale`. Those it could not write
/// are left out and named in `errors`.
///
/// The scenes play on the main run loop's virtual clock, each from 0: whatever was scheduled
/// on the run loop is dropped, and the clock's time and mode are put back afterwards, as is the
/// main screen's scale.
std::vector<Motion> renderMotions(const std::string& outDir, CGFloat scale,
                                  std::vector<std::string>* errors = nullptr);
/// Only the motions named in `ids` (in the catalogue's order); an unknown id is named in
/// `errors`.
std::vector<Motion> renderMotions(const std::string& outDir, CGFloat scale,
                                  const std::vector<std::string>& ids,
                                  std::vector<std::string>* errors = nullptr);

/// The ids of every motion, in the catalogue's order.
std::vector<std::string> motionIds();

/// The scene of motion `id` as a still at `scale`: at rest before the motion starts, or once
/// it has finished. False (and `into` left empty) for an unknown id or a scale the renderer
/// refuses.
bool renderMotionStill(const std::string& id, CGFloat scale, bool finished, CGImage& into);

// The timing of the WebP: frame 0 (the scene before the motion) is held, then one frame every
// `kMotionFrameMilliseconds` (30 a second of the animation), and the last one is held again
// before the loop starts over.
inline constexpr int kMotionFramesPerSecond = 30;
inline constexpr int kMotionFrameMilliseconds = 33;
inline constexpr int kMotionFirstHoldMilliseconds = 400;
inline constexpr int kMotionLastHoldMilliseconds = 800;

// The still strip: `kMotionStripFrames` frames evenly spaced from the start to the end of the
// motion, side by side, each in a hairline frame with its time under it.
inline constexpr int kMotionStripFrames = 6;
/// The strip's size in points for frames of `frame` points.
CGSize motionStripSize(CGSize frame);
/// Where frame `index` of the strip is drawn, in points (the hairline lies just outside).
CGRect motionStripFrameRect(int index, CGSize frame);

} // namespace gallery
