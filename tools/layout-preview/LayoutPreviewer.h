#pragma once

// The layout previewer behind `layout-preview`: builds a layout file the design-time way into a
// canvas of live views, watches the file and builds it again when it changes. While the file
// is broken (refused, nothing in it can be shown, or a class in it stops the process) the last
// good build stays on screen under a red band that lists the problems; the next good build
// takes the band away. Everything here runs on the main run loop and its clock, so a test
// drives it on the virtual clock without a display.

#include "platform/foundation/NSTimer.h"
#include "platform/graphics/CGColor.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/render/CARenderer.h"
#include "platform/uikit/nib/UINib.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class UILabel;
class UIView;

namespace pelmora::preview {

struct PreviewOptions {
    /// The canvas in points; none takes it from the file (see `LayoutPreviewer::load`).
    std::optional<CGSize> canvasSize;
    /// Behind the views; none leaves the canvas transparent.
    std::optional<CGColor> background = CGColor{1, 1, 1, 1};
    /// Problems that still leave a rendering refuse the build too.
    bool strict = false;
};

/// One build of the file.
struct PreviewBuild {
    /// Why nothing of this build is shown; empty when it was good.
    std::vector<UINibProblem> errors;
    /// What the file held that was left out of a good build (all of it goes to `errors` under
    /// `strict`).
    std::vector<UINibProblem> warnings;
    /// The top-level objects decoded, kept alive with the canvas (view controllers, objects
    /// that outlets name).
    std::vector<std::shared_ptr<NSObject>> objects;
    /// The views placed on the canvas; null when the build failed.
    std::shared_ptr<UIView> canvas;
    CGSize size{};

    bool ok() const { return canvas != nullptr; }
};

/// The canvas sides are held to this many points (a frame in a file may be far larger than any
/// screen, and the canvas becomes a window).
inline constexpr CGFloat kMaximumCanvasSide = 4096;
/// The canvas when a top-level view has no frame: a phone screen.
inline constexpr CGSize kPhoneCanvas{390, 844};

class LayoutPreviewer {
public:
    explicit LayoutPreviewer(PreviewOptions options = {});
    ~LayoutPreviewer();
    LayoutPreviewer(const LayoutPreviewer&) = delete;
    LayoutPreviewer& operator=(const LayoutPreviewer&) = delete;

    /// Builds the file at `path` and watches it from now on. A good build replaces what is
    /// shown and takes the band away; a failed one keeps the last good build and shows the
    /// band with its errors.
    ///
    /// Top-level views are placed at their frames, the canvas being the union of the frames
    /// (its top-left corner at the union's), or a phone screen when a top-level view has no
    /// frame (that view then fills it). A top-level view controller's view fills the canvas.
    /// `PreviewOptions::canvasSize` overrides the size, and both sides are held to
    /// `kMaximumCanvasSide` (a warning says so).
    const PreviewBuild& load(const std::string& path);
    /// Builds the watched file again, changed or not.
    const PreviewBuild& reload();
    /// Builds the watched file again when its modification time or size changed since the
    /// last build (a file that disappeared counts as changed, and fails). True when it built.
    bool poll();
    /// Polls every `interval` seconds on the main run loop (a repeating timer, which the
    /// desktop window's loop and a test's advance of the virtual clock both run).
    void startWatching(NSTimeInterval interval = 0.25);
    void stopWatching();

    /// The view to show, the same one for the previewer's life: the canvas of the last good
    /// build (empty before the first; then the options' size or a phone's). While the latest
    /// build failed, the band sits above the canvas, which moves down under it, and the view
    /// is at least wide enough for the band to be read.
    const std::shared_ptr<UIView>& rootView() const { return root_; }
    /// The latest build (good or not).
    const PreviewBuild& latest() const { return latest_; }
    /// Whether something good was built so far.
    bool hasContent() const { return shown_.ok(); }
    /// Whether the band shows, and its text (empty when it is hidden).
    bool showsBand() const;
    std::string bandText() const;
    /// Builds attempted, and good builds, since the previewer was made.
    int buildCount() const { return builds_; }
    int goodBuildCount() const { return goodBuilds_; }
    const std::string& path() const { return path_; }
    const PreviewOptions& options() const { return options_; }

    /// Called after every build, good or not (a host prints its problems, resizes its window).
    std::function<void(const PreviewBuild&)> onBuild;

    /// Lays out and renders the root view to a PNG at `scale` (in (0, 4]).
    CARenderResult renderToPNG(const std::string& pngPath, CGFloat scale) const;
    /// The same into pixels.
    CARenderResult render(CGImage& into, CGFloat scale) const;

    /// Builds a file once without a previewer (what `load` does before it shows the result).
    static PreviewBuild build(const std::string& path, const PreviewOptions& options);

private:
    struct FileStamp {
        bool exists = false;
        std::filesystem::file_time_type modified{};
        std::uintmax_t size = 0;
        bool operator==(const FileStamp&) const = default;
    };
    static FileStamp stampOf(const std::string& path);
    void show();

    PreviewOptions options_;
    std::string path_;
    FileStamp stamp_;
    PreviewBuild latest_;
    PreviewBuild shown_; // the last good build
    std::shared_ptr<UIView> root_;
    std::shared_ptr<UIView> band_;
    std::shared_ptr<UILabel> bandLabel_;
    NSTimerRef timer_;
    int builds_ = 0;
    int goodBuilds_ = 0;
};

} // namespace pelmora::preview
