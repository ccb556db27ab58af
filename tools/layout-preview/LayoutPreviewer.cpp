#include "LayoutPreviewer.h"

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/PelmoraFatal.h"
#include "platform/uikit/controllers/UIViewController.h"
#include "platform/uikit/drawing/UIColor.h"
#include "platform/uikit/text/UIFont.h"
#include "platform/uikit/text/UILabel.h"
#include "platform/uikit/view/UIResponder.h"
#include "platform/uikit/view/UIView.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string_view>
#include <system_error>
#include <utility>

namespace pelmora::preview {

namespace {

// What the fatal-error handler throws: a class in the file stopped the process (a coder
// initialiser that is not implemented, a broken invariant), and the previewer lives on.
struct StoppedError : std::exception {
    explicit StoppedError(std::string text)
        : message(std::move(text)) {}
    const char* what() const noexcept override { return message.c_str(); }
    std::string message;
};

[[noreturn]] void throwStopped(std::string_view message) {
    throw StoppedError(std::string(message));
}

// The handler is process-wide: it is ours only while a build runs, so that a stop anywhere
// else still ends the process as it would without the previewer.
class StopCatcher {
public:
    StopCatcher()
        : previous_(pelmora::detail::setFatalErrorHandler(&throwStopped)) {}
    ~StopCatcher() { pelmora::detail::setFatalErrorHandler(previous_); }
    StopCatcher(const StopCatcher&) = delete;
    StopCatcher& operator=(const StopCatcher&) = delete;

private:
    pelmora::detail::FatalErrorHandler previous_;
};

bool hasFrame(const UIView& view) {
    const CGRect frame = view.frame();
    return frame.size.width > 0 && frame.size.height > 0;
}

CGFloat heldSide(CGFloat side) {
    return std::clamp(side, CGFloat(1), kMaximumCanvasSide);
}

// The band: white on red, readable over any layout.
constexpr CGFloat kBandPadding = 10;
constexpr CGFloat kBandMinimumWidth = 360;
constexpr std::size_t kBandLines = 12;

UIColorRef bandColor() {
    return UIColor::colorWithRed(0.75, 0.09, 0.11, 0.96);
}

} // namespace

LayoutPreviewer::LayoutPreviewer(PreviewOptions options)
    : options_(std::move(options)) {
    root_ = UIView::makeWithFrame({{0, 0}, options_.canvasSize.value_or(kPhoneCanvas)});
    if (options_.background)
        root_->setBackgroundColor(UIColor::colorWithCGColor(*options_.background));
    root_->setClipsToBounds(true);
    band_ = UIView::makeWithFrame();
    band_->setBackgroundColor(bandColor());
    band_->setHidden(true);
    bandLabel_ = UIView::makeWithFrame<UILabel>();
    bandLabel_->setNumberOfLines(0);
    bandLabel_->setFont(UIFont::systemFontOfSize(13));
    bandLabel_->setTextColor(UIColor::whiteColor());
    bandLabel_->setLineBreakMode(NSLineBreakMode::byWordWrapping);
    band_->addSubview(bandLabel_);
    root_->addSubview(band_);
}

LayoutPreviewer::~LayoutPreviewer() {
    stopWatching();
}

LayoutPreviewer::FileStamp LayoutPreviewer::stampOf(const std::string& path) {
    FileStamp stamp;
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (error || !std::filesystem::is_regular_file(status)) return stamp;
    stamp.modified = std::filesystem::last_write_time(path, error);
    if (error) return stamp;
    stamp.size = std::filesystem::file_size(path, error);
    if (error) return stamp;
    stamp.exists = true;
    return stamp;
}

PreviewBuild LayoutPreviewer::build(const std::string& path, const PreviewOptions& options) {
    PreviewBuild result;
    auto fail = [&](int line, std::string message) {
        result.errors.push_back({path, line, std::move(message)});
        result.canvas = nullptr;
        return result;
    };
    // Images and localised strings named in the file resolve beside it.
    std::error_code error;
    const auto folder = std::filesystem::absolute(path, error).parent_path();
    NSBundleRef bundle = error ? nullptr : NSBundle::bundleWithPath(folder.string());
    auto nib = UINib::nibWithContentsOfFile(path, bundle);
    if (!nib) return fail(0, "the file cannot be read");
    if (nib->isRefused()) {
        result.errors = nib->problems();
        if (result.errors.empty()) return fail(0, "the file was refused");
        return result;
    }

    std::vector<UIViewRef> views;     // top-level views, placed at their frames
    std::vector<UIViewRef> fillViews; // views that fill the canvas
    try {
        StopCatcher catcher;
        UINib::Options nibOptions;
        nibOptions.designTime = true;
        result.objects = nib->instantiateWithOwner(nullptr, nibOptions);
        for (const auto& object : result.objects) {
            if (auto view = std::dynamic_pointer_cast<UIView>(object)) {
                (hasFrame(*view) ? views : fillViews).push_back(view);
            } else if (auto controller = std::dynamic_pointer_cast<UIViewController>(object)) {
                // `view` loads it: viewDidLoad runs here, inside the catcher.
                if (const UIViewRef& view = controller->view()) fillViews.push_back(view);
            }
        }
    } catch (const StoppedError& stopped) {
        result.errors = nib->problems();
        result.objects.clear();
        return fail(0, "building stopped: " + stopped.message);
    } catch (const std::exception& thrown) {
        result.errors = nib->problems();
        result.objects.clear();
        return fail(0, std::string("building failed: ") + thrown.what());
    }
    result.warnings = nib->problems();
    if (views.empty() && fillViews.empty())
        return fail(0, "nothing to show: the file has no top-level view or view controller");

    // The canvas: the union of the placed views' frames, or a phone screen when a view has
    // none of its own.
    CGRect frames{}; // empty: takes no part in a union
    for (const auto& view : views)
        frames = CGRectUnion(frames, view->frame());
    CGSize size = options.canvasSize.value_or(fillViews.empty() && !views.empty() ? frames.size
                                                                                  : kPhoneCanvas);
    const CGSize held{heldSide(size.width), heldSide(size.height)};
    if (held.width != size.width || held.height != size.height) {
        result.warnings.push_back({path, 0,
                                   "the canvas is held to " +
                                       std::to_string(static_cast<int>(held.width)) + "x" +
                                       std::to_string(static_cast<int>(held.height)) + " points"});
    }
    result.size = held;
    const CGPoint origin = views.empty() ? CGPointZero : frames.origin;

    result.canvas = UIView::makeWithFrame({{0, 0}, held});
    result.canvas->setClipsToBounds(true);
    try {
        StopCatcher catcher;
        for (const auto& view : fillViews) {
            view->setFrame(result.canvas->bounds());
            view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                      UIViewAutoresizingFlexibleHeight);
            result.canvas->addSubview(view);
        }
        for (const auto& view : views) {
            CGRect frame = view->frame();
            frame.origin.x -= origin.x;
            frame.origin.y -= origin.y;
            view->setFrame(frame);
            result.canvas->addSubview(view);
        }
        result.canvas->layoutIfNeeded();
    } catch (const std::exception& thrown) {
        result.errors = std::move(result.warnings);
        result.warnings.clear();
        result.objects.clear();
        return fail(0, std::string("building stopped while laying out: ") + thrown.what());
    }
    if (options.strict && !result.warnings.empty()) {
        result.errors = std::move(result.warnings);
        result.warnings.clear();
        result.canvas = nullptr;
        result.objects.clear();
    }
    return result;
}

const PreviewBuild& LayoutPreviewer::load(const std::string& path) {
    path_ = path;
    return reload();
}

const PreviewBuild& LayoutPreviewer::reload() {
    // The stamp is taken first, so that a change made while the file is read is seen by the
    // next poll.
    stamp_ = stampOf(path_);
    latest_ = build(path_, options_);
    ++builds_;
    if (latest_.ok()) ++goodBuilds_;
    show();
    if (onBuild) onBuild(latest_);
    return latest_;
}

bool LayoutPreviewer::poll() {
    if (path_.empty() || stampOf(path_) == stamp_) return false;
    reload();
    return true;
}

void LayoutPreviewer::startWatching(NSTimeInterval interval) {
    stopWatching();
    // The timer holds the block, not the previewer; the previewer invalidates it when it goes.
    timer_ = NSTimer::scheduledTimerWithTimeInterval(interval, true, [this](NSTimer&) { poll(); });
}

void LayoutPreviewer::stopWatching() {
    if (timer_) timer_->invalidate();
    timer_ = nullptr;
}

void LayoutPreviewer::show() {
    if (latest_.ok()) {
        if (shown_.canvas) {
            // Typing into a view that is going away would go nowhere.
            if (auto* view = dynamic_cast<UIView*>(UIResponder::currentFirstResponder());
                view && view->isDescendantOfView(shown_.canvas.get()))
                view->resignFirstResponder();
            shown_.canvas->removeFromSuperview();
        }
        shown_ = latest_;
        root_->addSubview(shown_.canvas);
        root_->bringSubviewToFront(band_.get());
    }
    // The band goes above the canvas, never over it: the last good build shows whole, and a
    // small canvas does not squeeze the problem lines.
    const CGSize canvas = shown_.ok() ? shown_.size : options_.canvasSize.value_or(kPhoneCanvas);
    band_->setHidden(latest_.ok());
    if (latest_.ok()) {
        bandLabel_->setText(std::nullopt);
        if (shown_.canvas) shown_.canvas->setFrame({{0, 0}, canvas});
        root_->setFrame({{0, 0}, canvas});
        return;
    }
    std::string text = shown_.ok() ? "Not reloaded: the last good build is shown below.\n"
                                   : "Nothing could be built.\n";
    const auto& errors = latest_.errors;
    const std::size_t listed = std::min(errors.size(), kBandLines);
    for (std::size_t i = 0; i < listed; ++i)
        text += "\n" + errors[i].describe();
    if (errors.size() > listed)
        text += "\n… and " + std::to_string(errors.size() - listed) + " more";
    bandLabel_->setText(text);
    const CGFloat width = std::max(canvas.width, kBandMinimumWidth);
    const CGFloat labelWidth = width - 2 * kBandPadding;
    const CGFloat labelHeight =
        std::ceil(bandLabel_->sizeThatFits({labelWidth, kMaximumCanvasSide}).height);
    bandLabel_->setFrame({{kBandPadding, kBandPadding}, {labelWidth, labelHeight}});
    const CGFloat bandHeight = labelHeight + 2 * kBandPadding;
    band_->setFrame({{0, 0}, {width, bandHeight}});
    if (shown_.canvas) shown_.canvas->setFrame({{0, bandHeight}, canvas});
    root_->setFrame({{0, 0}, {width, bandHeight + canvas.height}});
}

bool LayoutPreviewer::showsBand() const {
    return !band_->isHidden();
}

std::string LayoutPreviewer::bandText() const {
    return showsBand() ? bandLabel_->text().value_or("") : std::string();
}

CARenderResult LayoutPreviewer::render(CGImage& into, CGFloat scale) const {
    root_->layoutIfNeeded();
    auto renderer = CARenderer::renderer();
    renderer->setScale(scale);
    renderer->setBackgroundColor(options_.background);
    return renderer->render(*root_, into);
}

CARenderResult LayoutPreviewer::renderToPNG(const std::string& pngPath, CGFloat scale) const {
    root_->layoutIfNeeded();
    auto renderer = CARenderer::renderer();
    renderer->setScale(scale);
    renderer->setBackgroundColor(options_.background);
    return renderer->renderToPNG(*root_, pngPath);
}

} // namespace pelmora::preview
