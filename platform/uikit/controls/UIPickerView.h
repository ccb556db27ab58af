#pragma once

#include "platform/foundation/NSAttributedString.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/text/UIFont.h"
#include "platform/uikit/view/UIView.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class UIPickerView;
class UIPanGestureRecognizer;
class UITapGestureRecognizer;
class UITextLayout;

/// What a picker shows: how many wheels (components) and how many rows each has. Adopted as a
/// C++ base class; the picker holds its data source weakly and keeps the counts it was last
/// given until it is reloaded.
class PELMORA_EXPORT UIPickerViewDataSource {
public:
    virtual NSInteger numberOfComponentsInPickerView(UIPickerView& pickerView) = 0;
    virtual NSInteger pickerViewNumberOfRowsInComponent(UIPickerView& pickerView,
                                                        NSInteger component) = 0;

protected:
    ~UIPickerViewDataSource() = default;
};

/// How a picker's rows look and what the user chose. Adopted as a C++ base class; every
/// method has a default (no title, the picker's own sizes, nothing to do on a selection). The
/// picker holds its delegate weakly.
class PELMORA_EXPORT UIPickerViewDelegate {
public:
    /// The row's title; none leaves the row empty.
    virtual std::optional<std::string> pickerViewTitleForRow(UIPickerView& /*pickerView*/,
                                                             NSInteger /*row*/,
                                                             NSInteger /*component*/) {
        return std::nullopt;
    }
    /// A styled title, preferred to the plain one when given. Text without a font or colour of
    /// its own is set in the picker's.
    virtual NSAttributedStringRef pickerViewAttributedTitleForRow(UIPickerView& /*pickerView*/,
                                                                  NSInteger /*row*/,
                                                                  NSInteger /*component*/) {
        return nullptr;
    }
    /// The component's width; 0 (or anything not positive and finite) lets the picker share
    /// its width among such components.
    virtual CGFloat pickerViewWidthForComponent(UIPickerView& /*pickerView*/,
                                                NSInteger /*component*/) {
        return 0;
    }
    /// The height of the component's rows; 0 (or anything not positive and finite) gives the
    /// default, 32.
    virtual CGFloat pickerViewRowHeightForComponent(UIPickerView& /*pickerView*/,
                                                    NSInteger /*component*/) {
        return 0;
    }
    /// The user turned a wheel (by dragging, flicking or tapping a row) and it came to rest on
    /// another row than the one it showed before. Not called for `selectRow`.
    virtual void pickerViewDidSelectRow(UIPickerView& /*pickerView*/, NSInteger /*row*/,
                                        NSInteger /*component*/) {}

protected:
    ~UIPickerViewDelegate() = default;
};

/// A set of spinning wheels, one per component, each showing its rows on a cylinder seen from
/// the front: the row at the centre, between two thin lines, is the component's selection;
/// rows above and below shrink and fade with their distance from it.
///
/// - The user turns a wheel by dragging it vertically; a flick keeps it turning and slowing
///   down (the velocity falls to 0.998 of itself every millisecond, as a scroll view's does),
///   and it always comes to rest with a whole row at the centre, never past the first or the
///   last row (a drag beyond them gives way a little and springs back). Tapping a row above or
///   below the centre turns the wheel to it; touching a turning wheel stops it. Once a wheel
///   the user moved comes to rest on another row, the delegate's `pickerViewDidSelectRow` is
///   called, once.
/// - Counts, row heights and widths are asked of the data source and the delegate when either
///   is set and on a reload, and kept until the next reload. Titles are asked only for the
///   rows that come into view, so a wheel of any length costs what its visible rows cost.
///   Negative counts count as none; a component without rows shows nothing and has no
///   selection (-1).
/// - Components share the picker's width (less a gap of 5 between neighbours) unless the
///   delegate gives their widths; titles are centred in their component, one line, in the
///   system font at 22 points, black, truncated at the tail.
/// - While a wheel turns, the picker redraws on the run loop's clock (60 times a second); a
///   picker at rest schedules nothing.
class PELMORA_EXPORT UIPickerView : public UIView {
    NS_OBJECT(UIPickerView, UIView)
public:
    static constexpr CGFloat defaultRowHeight = 32;
    /// The size a picker takes by itself (the platform's default picker).
    static constexpr CGFloat defaultWidth = 320;
    static constexpr CGFloat defaultHeight = 216;
    static constexpr CGFloat componentSpacing = 5;

    void initWithFrame(CGRect frame) override;
    void initWithCoder(NSCoder& coder) override;
    ~UIPickerView() override;

    /// Held weakly. Setting either reloads every component.
    template <class T> void setDataSource(const std::shared_ptr<T>& dataSource) {
        dataSource_ = std::shared_ptr<UIPickerViewDataSource>(dataSource, dataSource.get());
        reloadAllComponents();
    }
    void setDataSource(std::nullptr_t) {
        dataSource_.reset();
        reloadAllComponents();
    }
    std::shared_ptr<UIPickerViewDataSource> dataSource() const { return dataSource_.lock(); }
    template <class T> void setDelegate(const std::shared_ptr<T>& delegate) {
        delegate_ = std::shared_ptr<UIPickerViewDelegate>(delegate, delegate.get());
        reloadAllComponents();
    }
    void setDelegate(std::nullptr_t) {
        delegate_.reset();
        reloadAllComponents();
    }
    std::shared_ptr<UIPickerViewDelegate> delegate() const { return delegate_.lock(); }

    /// The counts as last loaded.
    NSInteger numberOfComponents() const { return static_cast<NSInteger>(wheels_.size()); }
    NSInteger numberOfRowsInComponent(NSInteger component) const;
    /// The component's width (at the current bounds) and row height; zero for a component that
    /// does not exist.
    CGSize rowSizeForComponent(NSInteger component) const;

    /// Asks the data source and the delegate again for everything: counts, widths, row
    /// heights, titles. Selections are kept, clamped to the new row counts; turning wheels stop
    /// on their selections.
    void reloadAllComponents();
    void reloadComponent(NSInteger component);

    /// Makes `row` (clamped to the component's rows) the selection, at once, or by turning the
    /// wheel to it on the animation clock. The delegate is not told.
    void selectRow(NSInteger row, NSInteger component, bool animated);
    /// The selection: the row the wheel last came to rest on or was sent to by `selectRow`;
    /// -1 when the component has no rows (or does not exist).
    NSInteger selectedRowInComponent(NSInteger component) const;

    /// Where the wheel stands now, in rows: the row at its centre as drawn, fractional while it
    /// turns and past the ends while a drag pulls it beyond them. None for a component without
    /// rows.
    std::optional<CGFloat> wheelPositionInComponent(NSInteger component) const;

    CGSize intrinsicContentSize() const override;
    CGSize sizeThatFits(CGSize size) const override;
    void layoutSubviews() override;

    // Touches: a touch on a turning wheel stops it; when it lifts without a drag the wheel
    // settles on the nearest row.
    void touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesMoved(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesCancelled(const std::set<UITouch*>& touches, UIEvent* event) override;

protected:
    UIPickerView();

    void drawContent(CGContextRef context, CGRect bounds) override;
    bool hasCustomDrawing() const override;
    /// The drag begins only when it is more vertical than horizontal.
    bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) override;

private:
    enum class Motion { resting, dragging, turning, decelerating };
    struct Wheel {
        NSInteger rows = 0;
        CGFloat rowHeight = defaultRowHeight;
        CGFloat givenWidth = 0; // from the delegate; 0: a share of the picker's width
        NSInteger selected = 0; // meaningful only with rows
        CGFloat position = 0;   // the centre of the wheel, in rows
        Motion motion = Motion::resting;
        // A turn or a deceleration: from `from` to `to` (rows) between `start` and `end`.
        CGFloat from = 0, to = 0;
        NSTimeInterval start = 0, end = 0;
        CGFloat dragStart = 0; // the position when the drag began
        // The selection when the user took hold of the wheel, until it rests again.
        std::optional<NSInteger> userFrom;
        // Titles laid out for the rows last drawn (an empty entry: the row has no title).
        std::map<NSInteger, std::shared_ptr<UITextLayout>> titles;
        CGFloat titlesWidth = -1;
    };
    static bool isMoving(const Wheel& wheel);
    struct Report {
        NSInteger row, component;
    };

    void setUp();
    void handlePan(std::shared_ptr<UIPanGestureRecognizer> pan);
    void handleTap(std::shared_ptr<UITapGestureRecognizer> tap);

    // Loading.
    void loadComponent(Wheel& wheel, NSInteger component, UIPickerViewDataSource* dataSource,
                       UIPickerViewDelegate* delegate);
    void contentDidChange();

    // Geometry.
    std::vector<CGRect> componentRects() const;
    NSInteger componentAtPoint(CGPoint point) const;
    /// The row drawn under `y` (picker coordinates), if any.
    std::optional<NSInteger> rowAtY(const Wheel& wheel, CGFloat y) const;
    CGFloat rubberBanded(const Wheel& wheel, CGFloat position) const;

    // Motion.
    void turn(Wheel& wheel, CGFloat to, NSTimeInterval duration);
    void release(NSInteger component, CGFloat velocity);
    void settle(NSInteger component, std::vector<Report>& reports);
    void rest(Wheel& wheel, NSInteger component, std::vector<Report>& reports);
    void stop(Wheel& wheel);
    CGFloat positionAt(const Wheel& wheel, NSTimeInterval time) const;
    void scheduleFrame();
    void advanceMotion();
    void deliver(const std::vector<Report>& reports);

    // Drawing.
    std::shared_ptr<UITextLayout>
    titleLayout(NSInteger row, NSInteger component, CGFloat width,
                const std::shared_ptr<UIPickerViewDelegate>& delegate);

    std::weak_ptr<UIPickerViewDataSource> dataSource_;
    std::weak_ptr<UIPickerViewDelegate> delegate_;
    std::vector<Wheel> wheels_;
    UIFontRef font_;
    std::shared_ptr<UIPanGestureRecognizer> pan_;
    std::shared_ptr<UITapGestureRecognizer> tap_;
    NSInteger panComponent_ = -1;
    NSInteger touchComponent_ = -1;
    bool touchCaughtWheel_ = false; // the touch down stopped a turning wheel
    NSRunLoop::Token frameToken_ = 0;
    // Bumped by every reload: work that called out (titles while drawing) checks it.
    unsigned generation_ = 0;
    bool reloading_ = false;
    bool reloadAgain_ = false;
    CGSize laidOutSize_;
};
