#include "platform/uikit/controls/UIPickerView.h"

#include "platform/uikit/drawing/UIColor.h"
#include "platform/uikit/events/UIPanGestureRecognizer.h"
#include "platform/uikit/events/UITapGestureRecognizer.h"
#include "platform/uikit/events/UITouch.h"
#include "platform/uikit/text/UITextLayout.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <numbers>

NS_DEFINE_CLASS(UIPickerView, [](NSClass& c) {
    c.method("handlePan:", &UIPickerView::handlePan)
        .method("handleTap:", &UIPickerView::handleTap)
        .method("reloadAllComponents", &UIPickerView::reloadAllComponents)
        .method("reloadComponent:", &UIPickerView::reloadComponent)
        .method("selectRow:inComponent:animated:", &UIPickerView::selectRow)
        .method("selectedRowInComponent:", &UIPickerView::selectedRowInComponent)
        .method("numberOfRowsInComponent:", &UIPickerView::numberOfRowsInComponent)
        .method("numberOfComponents", &UIPickerView::numberOfComponents);
})

namespace {

constexpr double kPi = std::numbers::pi;

// Bounds on what a data source may ask for: beyond them a count is taken as the bound, so that
// a wild answer costs neither memory nor precision (positions are exact in a double far
// beyond this many rows).
constexpr NSInteger kMaximumComponents = 1000;
constexpr NSInteger kMaximumRows = NSInteger{1} << 30;
constexpr CGFloat kMaximumRowHeight = 10000;
constexpr CGFloat kMaximumWidth = 1e6;

// Motion.
constexpr double kDecelerationRate = 0.998; // of the velocity kept per millisecond
constexpr NSTimeInterval kFrameInterval = 1.0 / 60;
constexpr NSTimeInterval kTurnDuration = 0.3;    // selectRow animated, a tapped row
constexpr NSTimeInterval kSettleDuration = 0.25; // onto the nearest row after a slow release
// A deceleration ends when what is left of it is less than this (points): the rest is a jump
// nobody sees.
constexpr CGFloat kRestDistance = 0.5;
// How hard a drag past the first or last row pulls (the scroll view's rubber band).
constexpr CGFloat kRubberBand = 0.55;

// Look.
constexpr CGFloat kTitleFontSize = 22;
constexpr CGFloat kTitleInset = 8; // each side of a title in its component
// Rows away from the centre: at most this opaque (falling further with the cylinder's slope),
// and this much narrower at the horizon.
constexpr double kFadedAlpha = 0.6;
constexpr double kHorizonShrink = 0.15;
constexpr double kSmallestDrawnScale = 0.05;
constexpr CGColor kSeparatorColor{60 / 255.0, 60 / 255.0, 67 / 255.0, 0.29};
constexpr CGColor kBandColor{120 / 255.0, 120 / 255.0, 128 / 255.0, 0.08};

CGFloat validOr(CGFloat value, CGFloat maximum, CGFloat fallback) {
    return std::isfinite(value) && value > 0 ? std::min(value, maximum) : fallback;
}

CGFloat easeOut(CGFloat u) {
    CGFloat v = 1 - u;
    return 1 - v * v * v;
}

void setColor(cairo_t* cr, const CGColor& color) {
    const CGColor c = pelmora::deviceColor(color);
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
}

} // namespace

bool UIPickerView::isMoving(const Wheel& wheel) {
    return wheel.motion == Motion::turning || wheel.motion == Motion::decelerating;
}

// Creation.

UIPickerView::UIPickerView() = default;

UIPickerView::~UIPickerView() {
    if (frameToken_) NSRunLoop::mainRunLoop()->cancel(frameToken_);
}

void UIPickerView::initWithFrame(CGRect frame) {
    super::initWithFrame(frame);
    setUp();
}

void UIPickerView::initWithCoder(NSCoder& coder) {
    super::initWithCoder(coder);
    setUp();
}

void UIPickerView::setUp() {
    font_ = UIFont::systemFontOfSize(kTitleFontSize);
    pan_ = UIGestureRecognizer::makeWithTarget<UIPanGestureRecognizer>(self(), "handlePan:");
    tap_ = UIGestureRecognizer::makeWithTarget<UITapGestureRecognizer>(self(), "handleTap:");
    addGestureRecognizer(pan_);
    addGestureRecognizer(tap_);
    laidOutSize_ = bounds().size;
}

// Loading.

void UIPickerView::loadComponent(Wheel& wheel, NSInteger component,
                                 UIPickerViewDataSource* dataSource,
                                 UIPickerViewDelegate* delegate) {
    NSInteger rows =
        dataSource ? dataSource->pickerViewNumberOfRowsInComponent(*this, component) : 0;
    wheel.rows = std::clamp<NSInteger>(rows, 0, kMaximumRows);
    wheel.rowHeight = defaultRowHeight;
    wheel.givenWidth = 0;
    if (delegate) {
        wheel.rowHeight = validOr(delegate->pickerViewRowHeightForComponent(*this, component),
                                  kMaximumRowHeight, defaultRowHeight);
        wheel.givenWidth =
            validOr(delegate->pickerViewWidthForComponent(*this, component), kMaximumWidth, 0);
    }
}

void UIPickerView::reloadAllComponents() {
    // The data source may ask for a reload while it is being asked: that reload runs once this
    // one has finished, so that nothing it sees is half loaded.
    if (reloading_) {
        reloadAgain_ = true;
        return;
    }
    auto keep = self<UIPickerView>();
    CGSize oldIntrinsic = intrinsicContentSize();
    reloading_ = true;
    for (int pass = 0; pass < 3; ++pass) {
        reloadAgain_ = false;
        auto dataSource = this->dataSource();
        auto delegate = this->delegate();
        NSInteger count = dataSource ? dataSource->numberOfComponentsInPickerView(*this) : 0;
        std::vector<Wheel> loaded(
            static_cast<std::size_t>(std::clamp<NSInteger>(count, 0, kMaximumComponents)));
        for (std::size_t k = 0; k < loaded.size(); ++k)
            loadComponent(loaded[k], static_cast<NSInteger>(k), dataSource.get(), delegate.get());
        // Selections stay where they were, within the new counts; every wheel stops on its own.
        for (std::size_t k = 0; k < loaded.size(); ++k) {
            Wheel& wheel = loaded[k];
            NSInteger selected = k < wheels_.size() ? wheels_[k].selected : 0;
            wheel.selected =
                std::clamp<NSInteger>(selected, 0, std::max<NSInteger>(0, wheel.rows - 1));
            wheel.position = static_cast<CGFloat>(wheel.selected);
        }
        wheels_ = std::move(loaded);
        if (!reloadAgain_) break;
    }
    reloading_ = false;
    ++generation_;
    layer().setNeedsDisplay();
    if (intrinsicContentSize() != oldIntrinsic) invalidateIntrinsicContentSize();
}

void UIPickerView::reloadComponent(NSInteger component) {
    if (reloading_) {
        reloadAgain_ = true;
        return;
    }
    if (component < 0 || component >= numberOfComponents()) return;
    auto keep = self<UIPickerView>();
    CGSize oldIntrinsic = intrinsicContentSize();
    Wheel loaded;
    auto dataSource = this->dataSource();
    auto delegate = this->delegate();
    reloading_ = true;
    loadComponent(loaded, component, dataSource.get(), delegate.get());
    reloading_ = false;
    if (reloadAgain_) {
        reloadAgain_ = false;
        reloadAllComponents();
        return;
    }
    if (component >= numberOfComponents()) return;
    Wheel& wheel = wheels_[static_cast<std::size_t>(component)];
    loaded.selected =
        std::clamp<NSInteger>(wheel.selected, 0, std::max<NSInteger>(0, loaded.rows - 1));
    loaded.position = static_cast<CGFloat>(loaded.selected);
    wheel = std::move(loaded);
    ++generation_;
    layer().setNeedsDisplay();
    if (intrinsicContentSize() != oldIntrinsic) invalidateIntrinsicContentSize();
}

// Queries.

NSInteger UIPickerView::numberOfRowsInComponent(NSInteger component) const {
    if (component < 0 || component >= numberOfComponents()) return 0;
    return wheels_[static_cast<std::size_t>(component)].rows;
}

CGSize UIPickerView::rowSizeForComponent(NSInteger component) const {
    if (component < 0 || component >= numberOfComponents()) return CGSizeZero;
    return {componentRects()[static_cast<std::size_t>(component)].size.width,
            wheels_[static_cast<std::size_t>(component)].rowHeight};
}

NSInteger UIPickerView::selectedRowInComponent(NSInteger component) const {
    if (component < 0 || component >= numberOfComponents()) return -1;
    const Wheel& wheel = wheels_[static_cast<std::size_t>(component)];
    return wheel.rows > 0 ? wheel.selected : -1;
}

std::optional<CGFloat> UIPickerView::wheelPositionInComponent(NSInteger component) const {
    if (component < 0 || component >= numberOfComponents()) return std::nullopt;
    const Wheel& wheel = wheels_[static_cast<std::size_t>(component)];
    if (wheel.rows == 0) return std::nullopt;
    return positionAt(wheel, NSRunLoopCurrentTime());
}

CGSize UIPickerView::intrinsicContentSize() const {
    bool allGiven = !wheels_.empty();
    CGFloat width =
        componentSpacing * static_cast<CGFloat>(wheels_.size() > 0 ? wheels_.size() - 1 : 0);
    for (const Wheel& wheel : wheels_) {
        allGiven = allGiven && wheel.givenWidth > 0;
        width += wheel.givenWidth;
    }
    return {allGiven ? width : defaultWidth, defaultHeight};
}

CGSize UIPickerView::sizeThatFits(CGSize) const {
    return intrinsicContentSize();
}

void UIPickerView::layoutSubviews() {
    super::layoutSubviews();
    if (bounds().size != laidOutSize_) {
        laidOutSize_ = bounds().size;
        layer().setNeedsDisplay();
    }
}

// Geometry.

std::vector<CGRect> UIPickerView::componentRects() const {
    std::vector<CGRect> rects;
    if (wheels_.empty()) return rects;
    CGRect b = bounds();
    CGFloat given = 0;
    std::size_t shared = 0;
    for (const Wheel& wheel : wheels_) {
        given += wheel.givenWidth;
        if (wheel.givenWidth <= 0) ++shared;
    }
    CGFloat gaps = componentSpacing * static_cast<CGFloat>(wheels_.size() - 1);
    CGFloat share =
        shared ? std::max<CGFloat>(0, (b.size.width - gaps - given) / static_cast<CGFloat>(shared))
               : 0;
    CGFloat total = given + share * static_cast<CGFloat>(shared) + gaps;
    CGFloat x = b.origin.x + (b.size.width - total) / 2;
    rects.reserve(wheels_.size());
    for (const Wheel& wheel : wheels_) {
        CGFloat width = wheel.givenWidth > 0 ? wheel.givenWidth : share;
        rects.push_back({{x, b.origin.y}, {width, b.size.height}});
        x += width + componentSpacing;
    }
    return rects;
}

NSInteger UIPickerView::componentAtPoint(CGPoint point) const {
    std::vector<CGRect> rects = componentRects();
    for (std::size_t k = 0; k < rects.size(); ++k) {
        // The gap between two components belongs half to each.
        CGFloat minX = CGRectGetMinX(rects[k]) - componentSpacing / 2;
        CGFloat maxX = CGRectGetMaxX(rects[k]) + componentSpacing / 2;
        if (point.x >= minX && point.x < maxX) return static_cast<NSInteger>(k);
    }
    return -1;
}

std::optional<NSInteger> UIPickerView::rowAtY(const Wheel& wheel, CGFloat y) const {
    CGRect b = bounds();
    CGFloat radius = b.size.height / 2;
    if (!(radius > 0) || wheel.rows == 0) return std::nullopt;
    // Back from the cylinder to the distance along its surface.
    CGFloat s = (y - CGRectGetMidY(b)) / radius;
    if (!(std::fabs(s) < 1)) return std::nullopt;
    CGFloat along = std::asin(s) * radius / wheel.rowHeight;
    CGFloat row = std::round(wheel.position + along);
    if (row < 0 || row > static_cast<CGFloat>(wheel.rows - 1)) return std::nullopt;
    return static_cast<NSInteger>(row);
}

CGFloat UIPickerView::rubberBanded(const Wheel& wheel, CGFloat position) const {
    CGFloat last = static_cast<CGFloat>(wheel.rows - 1);
    CGFloat span = std::max<CGFloat>(1, bounds().size.height / wheel.rowHeight);
    auto pull = [span](CGFloat beyond) {
        return (1 - 1 / (beyond * kRubberBand / span + 1)) * span;
    };
    if (position < 0) return -pull(-position);
    if (position > last) return last + pull(position - last);
    return position;
}

// Motion.

CGFloat UIPickerView::positionAt(const Wheel& wheel, NSTimeInterval time) const {
    if (!isMoving(wheel)) return wheel.position;
    if (time >= wheel.end) return wheel.to;
    NSTimeInterval elapsed = std::max(0.0, time - wheel.start);
    CGFloat progress = 0;
    if (wheel.motion == Motion::turning) {
        NSTimeInterval duration = wheel.end - wheel.start;
        progress = duration > 0 ? easeOut(std::min(1.0, elapsed / duration)) : 1;
    } else {
        // Velocity falling by the rate each millisecond, aimed so that it comes to rest on `to`.
        progress = 1 - std::pow(kDecelerationRate, elapsed * 1000);
    }
    return wheel.from + (wheel.to - wheel.from) * progress;
}

void UIPickerView::stop(Wheel& wheel) {
    if (!isMoving(wheel)) return;
    wheel.position = positionAt(wheel, NSRunLoopCurrentTime());
    wheel.motion = Motion::resting;
}

void UIPickerView::turn(Wheel& wheel, CGFloat to, NSTimeInterval duration) {
    NSTimeInterval now = NSRunLoopCurrentTime();
    wheel.from = wheel.position;
    wheel.to = to;
    wheel.start = now;
    wheel.end = now + duration;
    wheel.motion = Motion::turning;
    scheduleFrame();
}

void UIPickerView::rest(Wheel& wheel, NSInteger component, std::vector<Report>& reports) {
    wheel.motion = Motion::resting;
    wheel.selected = std::clamp<NSInteger>(static_cast<NSInteger>(std::llround(wheel.position)), 0,
                                           std::max<NSInteger>(0, wheel.rows - 1));
    wheel.position = static_cast<CGFloat>(wheel.selected);
    if (wheel.userFrom && *wheel.userFrom != wheel.selected)
        reports.push_back({wheel.selected, component});
    wheel.userFrom.reset();
}

void UIPickerView::settle(NSInteger component, std::vector<Report>& reports) {
    if (component < 0 || component >= numberOfComponents()) return;
    Wheel& wheel = wheels_[static_cast<std::size_t>(component)];
    if (wheel.rows == 0 || wheel.motion != Motion::resting) return;
    CGFloat nearest =
        std::clamp<CGFloat>(std::round(wheel.position), 0, static_cast<CGFloat>(wheel.rows - 1));
    if (std::fabs(wheel.position - nearest) * wheel.rowHeight < 1e-6) {
        wheel.position = nearest;
        rest(wheel, component, reports);
        return;
    }
    turn(wheel, nearest, kSettleDuration);
}

void UIPickerView::release(NSInteger component, CGFloat velocity) {
    if (component < 0 || component >= numberOfComponents()) return;
    Wheel& wheel = wheels_[static_cast<std::size_t>(component)];
    wheel.motion = Motion::resting;
    if (!std::isfinite(velocity)) velocity = 0;
    std::vector<Report> reports;
    CGFloat last = static_cast<CGFloat>(wheel.rows - 1);
    CGFloat position = wheel.position;
    // Where the flick would coast to on its own, and the whole row nearest to that.
    CGFloat coast = velocity / 1000 * kDecelerationRate / (1 - kDecelerationRate);
    CGFloat target = std::clamp<CGFloat>(std::round(position + coast), 0, last);
    CGFloat distance = (target - position) * wheel.rowHeight;
    bool inside = position >= 0 && position <= last;
    if (inside && std::fabs(coast) >= 0.5 && (target - position) * velocity > 0 &&
        std::fabs(distance) > kRestDistance) {
        NSTimeInterval now = NSRunLoopCurrentTime();
        wheel.from = position;
        wheel.to = target;
        wheel.start = now;
        wheel.end = now + std::log(kRestDistance / std::fabs(distance)) /
                              std::log(kDecelerationRate) / 1000;
        wheel.motion = Motion::decelerating;
        scheduleFrame();
    } else {
        settle(component, reports);
    }
    layer().setNeedsDisplay();
    deliver(reports);
}

void UIPickerView::scheduleFrame() {
    auto loop = NSRunLoop::mainRunLoop();
    if (frameToken_ && loop->isScheduled(frameToken_)) return;
    NSTimeInterval now = NSRunLoopCurrentTime();
    // The next frame, or the end of a motion if that comes first, so that it ends on time.
    NSTimeInterval next = now + kFrameInterval;
    for (const Wheel& wheel : wheels_)
        if (isMoving(wheel) && wheel.end > now) next = std::min(next, wheel.end);
    std::weak_ptr<UIPickerView> weak = self<UIPickerView>();
    frameToken_ = loop->scheduleAt(next, [weak] {
        if (auto picker = weak.lock()) picker->advanceMotion();
    });
}

void UIPickerView::advanceMotion() {
    frameToken_ = 0;
    auto keep = self<UIPickerView>();
    NSTimeInterval now = NSRunLoopCurrentTime();
    std::vector<Report> reports;
    bool moving = false, moved = false;
    for (std::size_t k = 0; k < wheels_.size(); ++k) {
        Wheel& wheel = wheels_[k];
        if (!isMoving(wheel)) continue;
        moved = true;
        if (now >= wheel.end) {
            wheel.position = wheel.to;
            rest(wheel, static_cast<NSInteger>(k), reports);
        } else {
            wheel.position = positionAt(wheel, now);
            moving = true;
        }
    }
    if (moved) layer().setNeedsDisplay();
    if (moving) scheduleFrame();
    deliver(reports);
}

void UIPickerView::deliver(const std::vector<Report>& reports) {
    if (reports.empty()) return;
    auto keep = self<UIPickerView>();
    for (const Report& report : reports)
        if (auto delegate = this->delegate())
            delegate->pickerViewDidSelectRow(*this, report.row, report.component);
}

void UIPickerView::selectRow(NSInteger row, NSInteger component, bool animated) {
    if (component < 0 || component >= numberOfComponents()) return;
    Wheel& wheel = wheels_[static_cast<std::size_t>(component)];
    if (wheel.rows == 0) return;
    row = std::clamp<NSInteger>(row, 0, wheel.rows - 1);
    // A programmatic selection takes the wheel from the user: no report, and a drag in
    // progress no longer moves it.
    wheel.selected = row;
    wheel.userFrom.reset();
    wheel.position = positionAt(wheel, NSRunLoopCurrentTime());
    wheel.motion = Motion::resting;
    auto target = static_cast<CGFloat>(row);
    if (animated && UIView::areAnimationsEnabled() && wheel.position != target) {
        turn(wheel, target, kTurnDuration);
    } else {
        wheel.position = target;
    }
    layer().setNeedsDisplay();
}

// Touches and gestures.

void UIPickerView::touchesBegan(const std::set<UITouch*>& touches, UIEvent*) {
    touchCaughtWheel_ = false;
    touchComponent_ = -1;
    if (touches.empty()) return;
    touchComponent_ = componentAtPoint((*touches.begin())->locationInView(this));
    if (touchComponent_ < 0) return;
    Wheel& wheel = wheels_[static_cast<std::size_t>(touchComponent_)];
    if (!isMoving(wheel)) return;
    // A finger on a turning wheel holds it where it is; it is the user's from here on.
    stop(wheel);
    if (!wheel.userFrom) wheel.userFrom = wheel.selected;
    touchCaughtWheel_ = true;
    layer().setNeedsDisplay();
}

void UIPickerView::touchesMoved(const std::set<UITouch*>&, UIEvent*) {}

void UIPickerView::touchesEnded(const std::set<UITouch*>&, UIEvent*) {
    // A touch that neither dragged nor tapped a row lets a wheel it stopped settle.
    std::vector<Report> reports;
    settle(std::exchange(touchComponent_, -1), reports);
    deliver(reports);
}

void UIPickerView::touchesCancelled(const std::set<UITouch*>& touches, UIEvent* event) {
    touchesEnded(touches, event);
}

bool UIPickerView::gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) {
    if (&recognizer == pan_.get()) {
        CGPoint t = pan_->translationInView(this);
        return std::fabs(t.y) >= std::fabs(t.x);
    }
    return super::gestureRecognizerShouldBegin(recognizer);
}

void UIPickerView::handlePan(std::shared_ptr<UIPanGestureRecognizer> pan) {
    if (!pan) return;
    auto keep = self<UIPickerView>();
    UIGestureRecognizerState state = pan->state();
    if (state == UIGestureRecognizerState::began) {
        // The wheel under the place the finger came down.
        CGPoint down = pan->locationInView(this) - pan->translationInView(this);
        panComponent_ = componentAtPoint(down);
        if (panComponent_ < 0) return;
        Wheel& wheel = wheels_[static_cast<std::size_t>(panComponent_)];
        if (wheel.rows == 0) {
            panComponent_ = -1;
            return;
        }
        stop(wheel);
        if (!wheel.userFrom) wheel.userFrom = wheel.selected;
        wheel.motion = Motion::dragging;
        wheel.dragStart = wheel.position;
    }
    // A reload or a programmatic selection since the drag began has taken the wheel from it.
    NSInteger component = panComponent_;
    if (component < 0 || component >= numberOfComponents() ||
        wheels_[static_cast<std::size_t>(component)].motion != Motion::dragging)
        return;
    Wheel& wheel = wheels_[static_cast<std::size_t>(component)];
    switch (state) {
    case UIGestureRecognizerState::began:
    case UIGestureRecognizerState::changed: {
        // The wheel's surface follows the finger: up brings the next rows to the centre.
        CGFloat moved = -pan->translationInView(this).y / wheel.rowHeight;
        if (std::isfinite(moved)) wheel.position = rubberBanded(wheel, wheel.dragStart + moved);
        layer().setNeedsDisplay();
        return;
    }
    case UIGestureRecognizerState::ended:
    case UIGestureRecognizerState::cancelled:
    case UIGestureRecognizerState::failed: {
        panComponent_ = -1;
        CGFloat velocity = 0;
        if (state == UIGestureRecognizerState::ended)
            velocity = -pan->velocityInView(this).y / wheel.rowHeight;
        release(component, velocity);
        return;
    }
    case UIGestureRecognizerState::possible:
        return;
    }
}

void UIPickerView::handleTap(std::shared_ptr<UITapGestureRecognizer> tap) {
    if (!tap || tap->state() != UIGestureRecognizerState::recognized) return;
    // A tap that stopped a turning wheel only stops it.
    if (touchCaughtWheel_) return;
    CGPoint point = tap->locationInView(this);
    NSInteger component = componentAtPoint(point);
    if (component < 0) return;
    Wheel& wheel = wheels_[static_cast<std::size_t>(component)];
    if (wheel.motion != Motion::resting) return;
    std::optional<NSInteger> row = rowAtY(wheel, point.y);
    if (!row || static_cast<CGFloat>(*row) == wheel.position) return;
    if (!wheel.userFrom) wheel.userFrom = wheel.selected;
    turn(wheel, static_cast<CGFloat>(*row), kTurnDuration);
    layer().setNeedsDisplay();
}

// Drawing.

bool UIPickerView::hasCustomDrawing() const {
    return std::any_of(wheels_.begin(), wheels_.end(), [](const Wheel& w) { return w.rows > 0; });
}

std::shared_ptr<UITextLayout>
UIPickerView::titleLayout(NSInteger row, NSInteger component, CGFloat width,
                          const std::shared_ptr<UIPickerViewDelegate>& delegate) {
    if (!delegate) return nullptr;
    NSAttributedStringRef text = delegate->pickerViewAttributedTitleForRow(*this, row, component);
    if (!text) {
        std::optional<std::string> title = delegate->pickerViewTitleForRow(*this, row, component);
        if (title && !title->empty()) text = NSAttributedString::create(std::move(*title));
    }
    if (!text || text->length() == 0) return nullptr;
    UITextDefaults defaults{font_, UIColor::blackColor(), NSTextAlignment::center,
                            NSLineBreakMode::byTruncatingTail};
    return std::make_shared<UITextLayout>(*text, CGSize{width, 0}, 1, defaults,
                                          NSLineBreakMode::byTruncatingTail);
}

namespace {

// One title as the cylinder shows it.
struct ShownRow {
    std::shared_ptr<UITextLayout> layout;
    CGFloat centerY;
    CGFloat scaleX, scaleY; // the row's slope on the cylinder
};

void drawRow(cairo_t* cr, const ShownRow& row, CGFloat centerX, CGFloat width, double alpha) {
    CGSize size = row.layout->size();
    CGRect rect{{-width / 2, -size.height / 2}, {width, size.height}};
    cairo_save(cr);
    cairo_translate(cr, centerX, row.centerY);
    cairo_scale(cr, row.scaleX, row.scaleY);
    if (alpha < 1) {
        // Through a group the size of the row, so that the fade costs the row's pixels only.
        cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
        cairo_clip(cr);
        cairo_push_group(cr);
        row.layout->draw(cr, rect);
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, alpha);
    } else {
        row.layout->draw(cr, rect);
    }
    cairo_restore(cr);
}

// A line one device pixel thick across `x0...x1`, on the pixel row at `y`.
void hairline(cairo_t* cr, CGFloat x0, CGFloat x1, CGFloat y) {
    double dx = 0, dy = 1;
    cairo_user_to_device_distance(cr, &dx, &dy);
    double pixel = std::fabs(dy) > 0 ? 1 / std::fabs(dy) : 1;
    double ux = 0, uy = y;
    cairo_user_to_device(cr, &ux, &uy);
    uy = std::floor(uy) + 0.5;
    cairo_device_to_user(cr, &ux, &uy);
    cairo_move_to(cr, x0, uy);
    cairo_line_to(cr, x1, uy);
    cairo_set_line_width(cr, pixel);
    cairo_stroke(cr);
}

} // namespace

void UIPickerView::drawContent(CGContextRef cr, CGRect bounds) {
    if (!cr || wheels_.empty() || CGRectIsEmpty(bounds)) return;
    auto keep = self<UIPickerView>();
    auto delegate = this->delegate();
    const unsigned generation = generation_;
    const NSTimeInterval now = NSRunLoopCurrentTime();
    const std::vector<CGRect> rects = componentRects();
    const CGFloat radius = bounds.size.height / 2;
    const CGFloat midY = CGRectGetMidY(bounds);

    CGFloat bandHeight = 0;
    for (const Wheel& wheel : wheels_)
        if (wheel.rows > 0) bandHeight = std::max(bandHeight, wheel.rowHeight);
    if (bandHeight <= 0) return;

    cairo_save(cr);
    cairo_rectangle(cr, bounds.origin.x, bounds.origin.y, bounds.size.width, bounds.size.height);
    cairo_clip(cr);

    // The selection: the centre row, lightly shaded between two lines.
    CGFloat bandTop = midY - bandHeight / 2;
    setColor(cr, kBandColor);
    cairo_rectangle(cr, bounds.origin.x, bandTop, bounds.size.width, bandHeight);
    cairo_fill(cr);
    setColor(cr, kSeparatorColor);
    hairline(cr, CGRectGetMinX(bounds), CGRectGetMaxX(bounds), bandTop);
    hairline(cr, CGRectGetMinX(bounds), CGRectGetMaxX(bounds), bandTop + bandHeight);

    std::vector<ShownRow> shown;
    for (std::size_t k = 0; k < wheels_.size() && k < rects.size(); ++k) {
        const CGRect rect = rects[k];
        if (wheels_[k].rows == 0 || rect.size.width <= 0) continue;
        const CGFloat width = std::max<CGFloat>(1, rect.size.width - 2 * kTitleInset);
        if (wheels_[k].titlesWidth != width) {
            wheels_[k].titles.clear();
            wheels_[k].titlesWidth = width;
        }
        const CGFloat position = positionAt(wheels_[k], now);
        const CGFloat rowHeight = wheels_[k].rowHeight;
        const NSInteger rows = wheels_[k].rows;
        // Rows on the front half of the cylinder only: a quarter turn each way.
        const CGFloat reach = kPi / 2 * radius / rowHeight + 1;
        auto first = static_cast<NSInteger>(std::max<CGFloat>(0, std::floor(position - reach)));
        auto last = static_cast<NSInteger>(
            std::min<CGFloat>(static_cast<CGFloat>(rows - 1), std::ceil(position + reach)));

        shown.clear();
        std::map<NSInteger, std::shared_ptr<UITextLayout>> kept;
        for (NSInteger row = first; row <= last; ++row) {
            CGFloat angle = (static_cast<CGFloat>(row) - position) * rowHeight / radius;
            if (std::fabs(angle) >= kPi / 2) continue;
            CGFloat slope = std::cos(angle);
            if (slope < kSmallestDrawnScale) continue;
            std::shared_ptr<UITextLayout> layout;
            if (auto it = wheels_[k].titles.find(row); it != wheels_[k].titles.end()) {
                layout = it->second;
            } else {
                layout = titleLayout(row, static_cast<NSInteger>(k), width, delegate);
                // The delegate reloaded while asked: this frame is stale, the next one is due.
                if (generation_ != generation) {
                    cairo_restore(cr);
                    return;
                }
            }
            kept.emplace(row, layout);
            if (layout)
                shown.push_back({layout, midY + radius * std::sin(angle),
                                 1 - kHorizonShrink * (1 - slope), slope});
        }
        wheels_[k].titles = std::move(kept);

        const CGFloat centerX = CGRectGetMidX(rect);
        const CGFloat top = midY - rowHeight / 2, bottom = midY + rowHeight / 2;
        // Outside the centre row, faded with the slope...
        cairo_save(cr);
        cairo_rectangle(cr, rect.origin.x, bounds.origin.y, rect.size.width, top - bounds.origin.y);
        cairo_rectangle(cr, rect.origin.x, bottom, rect.size.width, CGRectGetMaxY(bounds) - bottom);
        cairo_clip(cr);
        for (const ShownRow& row : shown)
            drawRow(cr, row, centerX, width, kFadedAlpha * row.scaleY);
        cairo_restore(cr);
        // ...and inside it fully opaque, so that a title crossing a line changes there.
        cairo_save(cr);
        cairo_rectangle(cr, rect.origin.x, top, rect.size.width, rowHeight);
        cairo_clip(cr);
        for (const ShownRow& row : shown)
            drawRow(cr, row, centerX, width, 1);
        cairo_restore(cr);
    }
    cairo_restore(cr);
}
