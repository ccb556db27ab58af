#pragma once

#include "platform/foundation/NSCoder.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/quartz/CALayer.h"
#include "platform/uikit/drawing/UIColor.h"
#include "platform/uikit/layout/NSLayoutConstraint.h"
#include "platform/uikit/view/UIGeometry.h"
#include "platform/uikit/view/UIResponder.h"

#include <memory>
#include <vector>

class UIView;
class UIWindow;
using UIViewRef = std::shared_ptr<UIView>;
class UILayoutGuide;

/// Targets for systemLayoutSizeFittingSize: as small or as large as the constraints allow.
inline constexpr CGSize UILayoutFittingCompressedSize{0, 0};
inline constexpr CGSize UILayoutFittingExpandedSize{1e7, 1e7};

enum class UIViewContentMode {
    scaleToFill = 0,
    scaleAspectFit = 1,
    scaleAspectFill = 2,
    redraw = 3,
    center = 4,
    top = 5,
    bottom = 6,
    left = 7,
    right = 8,
    topLeft = 9,
    topRight = 10,
    bottomLeft = 11,
    bottomRight = 12,
};

enum class UISemanticContentAttribute {
    unspecified = 0,
    playback = 1,
    spatial = 2,
    forceLeftToRight = 3,
    forceRightToLeft = 4,
};

enum UIViewAutoresizing : unsigned {
    UIViewAutoresizingNone = 0,
    UIViewAutoresizingFlexibleLeftMargin = 1 << 0,
    UIViewAutoresizingFlexibleWidth = 1 << 1,
    UIViewAutoresizingFlexibleRightMargin = 1 << 2,
    UIViewAutoresizingFlexibleTopMargin = 1 << 3,
    UIViewAutoresizingFlexibleHeight = 1 << 4,
    UIViewAutoresizingFlexibleBottomMargin = 1 << 5,
};

/// The value of an intrinsic size dimension that has none.
inline constexpr CGFloat UIViewNoIntrinsicMetric = -1;

/// A rectangle on screen with a layer, subviews and a place in the responder chain.
///
/// Created in two phases like every object: `UIView::makeWithFrame<T>(frame)` constructs and
/// runs `initWithFrame`, which subclasses override to build their own subviews. The view's
/// geometry lives in its layer; the view tree and the layer tree mirror each other.
class PELMORA_EXPORT UIView : public UIResponder, protected CALayerDelegate {
    NS_OBJECT(UIView, UIResponder)
public:
    template <class T = UIView> static std::shared_ptr<T> makeWithFrame(CGRect frame = {}) {
        auto view = NSObject::alloc<T>();
        view->initWithFrame(frame);
        return view;
    }
    template <class T = UIView> static std::shared_ptr<T> makeWithCoder(NSCoder& coder) {
        auto view = NSObject::alloc<T>();
        view->initWithCoder(coder);
        return view;
    }

    ~UIView() override;

    /// The designated initialiser. `init()` is `initWithFrame(CGRectZero)`.
    virtual void initWithFrame(CGRect frame);
    void init() override { initWithFrame(CGRectZero); }
    /// Decodes the view's own attributes (frame, colours, flags) from an interface file.
    virtual void initWithCoder(NSCoder& coder);
    /// Called after everything of an interface file has been decoded and connected.
    virtual void awakeFromNib() {}
    /// Called when a design tool renders the view live.
    virtual void prepareForInterfaceBuilder() {}

    /// The layer class of the view: subclasses with a special layer override this.
    virtual CALayerRef makeBackingLayer() const { return CALayer::layer(); }
    CALayer& layer() const;
    const CALayerRef& layerRef() const;

    // Geometry (from the layer).
    CGRect frame() const { return layer().frame(); }
    virtual void setFrame(CGRect frame);
    CGRect bounds() const { return layer().bounds(); }
    virtual void setBounds(CGRect bounds);
    CGPoint center() const { return layer().position(); }
    void setCenter(CGPoint center);
    CGAffineTransform transform() const { return layer().affineTransform(); }
    void setTransform(const CGAffineTransform& transform);

    // Appearance.
    UIColorRef backgroundColor() const { return backgroundColor_; }
    virtual void setBackgroundColor(UIColorRef color);
    CGFloat alpha() const { return layer().opacity(); }
    void setAlpha(CGFloat alpha);
    bool isHidden() const { return layer().isHidden(); }
    virtual void setHidden(bool hidden);
    bool clipsToBounds() const { return layer().masksToBounds(); }
    void setClipsToBounds(bool clips) { layer().setMasksToBounds(clips); }
    bool isOpaque() const { return layer().isOpaque(); }
    void setOpaque(bool opaque) { layer().setOpaque(opaque); }
    /// The tint colour: the view's own, else its superview's, else the platform's blue.
    UIColorRef tintColor() const;
    void setTintColor(UIColorRef color);
    /// Called on the view and its subtree when the inherited tint colour changes.
    virtual void tintColorDidChange() {}
    UIViewContentMode contentMode() const { return contentMode_; }
    virtual void setContentMode(UIViewContentMode mode) { contentMode_ = mode; }
    UISemanticContentAttribute semanticContentAttribute() const { return semantic_; }
    virtual void setSemanticContentAttribute(UISemanticContentAttribute attribute);

    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
    void setMultipleTouchEnabled(bool enabled) { multipleTouchEnabled_ = enabled; }
    long tag() const { return tag_; }
    void setTag(long tag) { tag_ = tag; }
    const std::string& accessibilityIdentifier() const { return accessibilityIdentifier_; }
    void setAccessibilityIdentifier(std::string id) { accessibilityIdentifier_ = std::move(id); }

    // Tree.
    UIView* superview() const { return superview_; }
    const std::vector<UIViewRef>& subviews() const { return subviews_; }
    void addSubview(const UIViewRef& view);
    void insertSubviewAtIndex(const UIViewRef& view, std::size_t index);
    void insertSubviewBelowSubview(const UIViewRef& view, const UIView* sibling);
    void insertSubviewAboveSubview(const UIViewRef& view, const UIView* sibling);
    void bringSubviewToFront(const UIView* view);
    void sendSubviewToBack(const UIView* view);
    virtual void removeFromSuperview();
    bool isDescendantOfView(const UIView* view) const;
    /// The view itself or the first view of its subtree (depth first) with the tag.
    UIView* viewWithTag(long tag);
    /// The window the view is in, if any.
    UIWindow* window() const;
    /// A strong reference to this view.
    UIViewRef selfRef() { return self<UIView>(); }

    virtual void willMoveToSuperview(UIView* /*newSuperview*/) {}
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(UIWindow* /*newWindow*/) {}
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(UIView* /*subview*/) {}
    virtual void willRemoveSubview(UIView* /*subview*/) {}

    // Coordinates.
    CGPoint convertPointToView(CGPoint point, const UIView* view) const;
    CGPoint convertPointFromView(CGPoint point, const UIView* view) const;
    CGRect convertRectToView(CGRect rect, const UIView* view) const;
    CGRect convertRectFromView(CGRect rect, const UIView* view) const;

    // Layout.
    virtual void layoutSubviews() {}
    void setNeedsLayout();
    bool needsLayout() const { return layer().needsLayout(); }
    /// Lays out the view's tree now if anything asked for it.
    virtual void layoutIfNeeded();
    virtual void updateConstraints() { needsUpdateConstraints_ = false; }
    void setNeedsUpdateConstraints();
    bool needsUpdateConstraints() const { return needsUpdateConstraints_; }
    void updateConstraintsIfNeeded();
    virtual CGSize sizeThatFits(CGSize size) const;
    void sizeToFit();
    virtual CGSize intrinsicContentSize() const {
        return {UIViewNoIntrinsicMetric, UIViewNoIntrinsicMetric};
    }
    virtual void invalidateIntrinsicContentSize();
    bool translatesAutoresizingMaskIntoConstraints() const { return translatesMask_; }
    virtual void setTranslatesAutoresizingMaskIntoConstraints(bool translates);
    /// How the view follows its superview's size (flexible margins and sizes share the change
    /// in proportion to their current lengths), for views placed by frame.
    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
    /// Whether a change of this view's size (through `setFrame` or `setBounds`) resizes its
    /// frame-placed subviews by their masks; on by default.
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool autoresizes) { autoresizesSubviews_ = autoresizes; }
    UIEdgeInsets layoutMargins() const { return layoutMargins_; }
    void setLayoutMargins(UIEdgeInsets margins);
    /// The part of the view that the screen's hardware and bars leave free, in its own
    /// coordinates: the window's insets where the view overlaps them.
    virtual UIEdgeInsets safeAreaInsets() const;

    // Constraints.
    NSLayoutXAxisAnchor leadingAnchor() { return {this, NSLayoutAttribute::leading}; }
    NSLayoutXAxisAnchor trailingAnchor() { return {this, NSLayoutAttribute::trailing}; }
    NSLayoutXAxisAnchor leftAnchor() { return {this, NSLayoutAttribute::left}; }
    NSLayoutXAxisAnchor rightAnchor() { return {this, NSLayoutAttribute::right}; }
    NSLayoutXAxisAnchor centerXAnchor() { return {this, NSLayoutAttribute::centerX}; }
    NSLayoutYAxisAnchor topAnchor() { return {this, NSLayoutAttribute::top}; }
    NSLayoutYAxisAnchor bottomAnchor() { return {this, NSLayoutAttribute::bottom}; }
    NSLayoutYAxisAnchor centerYAnchor() { return {this, NSLayoutAttribute::centerY}; }
    NSLayoutYAxisAnchor firstBaselineAnchor() { return {this, NSLayoutAttribute::firstBaseline}; }
    NSLayoutYAxisAnchor lastBaselineAnchor() { return {this, NSLayoutAttribute::lastBaseline}; }
    NSLayoutDimension widthAnchor() { return {this, NSLayoutAttribute::width}; }
    NSLayoutDimension heightAnchor() { return {this, NSLayoutAttribute::height}; }
    /// The view's bounds less its safe-area insets, for constraints.
    UILayoutGuide& safeAreaLayoutGuide();
    /// The view's bounds less its layout margins, for constraints.
    UILayoutGuide& layoutMarginsGuide();
    /// Active constraints held by this view: those whose items' nearest common ancestor it is.
    std::vector<NSLayoutConstraintRef> constraints() const;
    void addConstraint(const NSLayoutConstraintRef& constraint);
    void addConstraints(const std::vector<NSLayoutConstraintRef>& constraints);
    void removeConstraint(const NSLayoutConstraintRef& constraint);
    void removeConstraints(const std::vector<NSLayoutConstraintRef>& constraints);
    UILayoutPriority contentHuggingPriorityForAxis(UILayoutConstraintAxis axis) const;
    void setContentHuggingPriority(UILayoutPriority priority, UILayoutConstraintAxis axis);
    UILayoutPriority contentCompressionResistancePriorityForAxis(UILayoutConstraintAxis axis) const;
    void setContentCompressionResistancePriority(UILayoutPriority priority,
                                                 UILayoutConstraintAxis axis);
    /// Views whose intrinsic height follows the width layout gives them (wrapping text) say so;
    /// the layout pass then asks for the height at the solved width.
    virtual bool intrinsicHeightDependsOnWidth() const { return false; }
    virtual CGSize intrinsicContentSizeForWidth(CGFloat /*width*/) const {
        return intrinsicContentSize();
    }
    /// The size the view's own constraints give it when asked for `target` (compressed or
    /// expanded) at fitting-size priority.
    CGSize systemLayoutSizeFittingSize(CGSize target);
    CGSize systemLayoutSizeFittingSize(CGSize target, UILayoutPriority horizontal,
                                       UILayoutPriority vertical);

    std::string description() const override;

    // Events: hit testing, gesture recognizers, the responder chain.
    // (Implemented with the event machinery.)
    /// The deepest view of this subtree under `point` (in this view's coordinates) that can
    /// take touches, front-most subviews first; null when the point misses. A view that is
    /// hidden, has user interaction off, has alpha below 0.01 or is being moved by a block
    /// animation that does not allow user interaction is skipped with its subtree, and a point
    /// outside a view's bounds misses its subviews too, even where they stick out.
    virtual UIView* hitTest(CGPoint point, UIEvent* event);
    /// Whether the point (in this view's coordinates) is inside the bounds.
    virtual bool pointInside(CGPoint point, UIEvent* event) const;
    /// The controller whose root view this is, else the superview.
    UIResponder* nextResponder() const override;
    /// The controller whose root view this is, if any.
    UIViewController* owningViewController() const { return viewController_; }
    /// Attaches a recognizer (taking it from any other view); the view keeps it.
    void addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
    /// Detaches it; a gesture in progress is cancelled.
    void removeGestureRecognizer(const UIGestureRecognizer* recognizer);
    const std::vector<std::shared_ptr<UIGestureRecognizer>>& gestureRecognizers() const {
        return gestureRecognizers_;
    }
    /// Asked of the recognizer's view before a recognizer leaves the possible state.
    virtual bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer);
    /// Refused while the view is not in a window.
    bool becomeFirstResponder() override;
    /// Makes the first responder resign if it is this view or one of its subviews; `force`
    /// overrides `canResignFirstResponder`. True when no first responder is left in the tree.
    bool endEditing(bool force);
    /// Before the view leaves its window: a first responder in its subtree resigns (forced).
    void viewWillLeaveWindowForEvents();

    // Animation: block animations of view and layer properties.
    // (Implemented with the animation machinery.)
    /// Animates every animatable layer property that the block changes on views' layers (its
    /// own and any other view's, a layout pass included) from the value shown when the block
    /// runs to the value it sets. The model values change at once; what is drawn interpolates.
    /// `options` are UIViewAnimationOptions (UIViewAnimation.h); the completion runs once on
    /// the run loop when all of the block's animations have ended, with finished false if any
    /// was removed or replaced first. See UIViewAnimation.h for the details.
    static void animateWithDuration(double duration, std::function<void()> animations);
    static void animateWithDuration(double duration, std::function<void()> animations,
                                    std::function<void(bool finished)> completion);
    static void animateWithDuration(double duration, double delay, unsigned long options,
                                    std::function<void()> animations,
                                    std::function<void(bool finished)> completion);
    /// A spring: `dampingRatio` 1 settles without overshoot, lower values overshoot;
    /// `velocity` is the initial speed in units of the whole change per second. The curve
    /// options are ignored.
    static void animateWithDuration(double duration, double delay, double dampingRatio,
                                    double velocity, unsigned long options,
                                    std::function<void()> animations,
                                    std::function<void(bool finished)> completion);
    /// Runs the block with animations off: its changes show at once, even inside an animation
    /// block.
    static void performWithoutAnimation(const std::function<void()>& actions);
    static bool areAnimationsEnabled();
    static void setAnimationsEnabled(bool enabled);

protected:
    UIView() = default;

    /// Custom drawing of the view's own content (labels draw their text here), in the layer's
    /// coordinates.
    virtual void drawContent(CGContextRef /*context*/, CGRect /*bounds*/) {}
    virtual bool hasCustomDrawing() const { return false; }

    // CALayerDelegate.
    void layoutSublayersOfLayer(CALayer& layer) override;
    void drawLayerInContext(CALayer& layer, CGContextRef context) override;
    bool hasCustomDrawing(const CALayer& layer) const override;
    void layerWillChangeValue(CALayer& layer, std::string_view key) override;

    /// Walks the subtree after a move between windows.
    void notifyWindowChange(UIWindow* oldWindow, UIWindow* newWindow);
    void notifyTintChange();

    /// Told when a subview is shown or hidden (stack views collapse hidden arranged views).
    virtual void subviewDidChangeHidden(UIView* /*subview*/) {}

private:
    /// Moves and sizes the frame-placed subviews by their masks after a size change.
    void resizeSubviewsWithOldSize(CGSize oldSize);
    friend struct UIViewLayoutAccess;

    void attachSubview(const UIViewRef& view, std::size_t position);
    void detachGuides();
    /// The safe-area and margins guides that have been made (asking for one makes it).
    std::vector<UILayoutGuide*> existingLayoutGuides() const;

    mutable CALayerRef layer_;
    UIView* superview_ = nullptr;
    std::vector<UIViewRef> subviews_;
    UIColorRef backgroundColor_;
    UIColorRef tintColor_;
    UIViewContentMode contentMode_ = UIViewContentMode::scaleToFill;
    UISemanticContentAttribute semantic_ = UISemanticContentAttribute::unspecified;
    bool userInteractionEnabled_ = true;
    bool multipleTouchEnabled_ = false;
    bool translatesMask_ = true;
    bool needsUpdateConstraints_ = true;
    // Whether no view below this one needs its constraints updated, as of the last walk: the
    // walk of a pass skips such subtrees. Cleared up the chain by setNeedsUpdateConstraints
    // and when a subview arrives.
    bool subtreeConstraintsUpdated_ = false;
    unsigned autoresizingMask_ = UIViewAutoresizingNone;
    bool autoresizesSubviews_ = true;
    long tag_ = 0;
    std::string accessibilityIdentifier_;
    UIEdgeInsets layoutMargins_{8, 8, 8, 8};
    UILayoutPriority hugging_[2] = {UILayoutPriorityDefaultLow, UILayoutPriorityDefaultLow};
    UILayoutPriority compression_[2] = {UILayoutPriorityDefaultHigh, UILayoutPriorityDefaultHigh};
    std::shared_ptr<UILayoutGuide> safeAreaGuide_;
    std::shared_ptr<UILayoutGuide> marginsGuide_;
    double intrinsicPriorityBias_ = 0;

    // Events.
    friend class UIViewController;
    std::vector<std::shared_ptr<UIGestureRecognizer>> gestureRecognizers_;
    UIViewController* viewController_ = nullptr; // the controller whose root view this is
};

/// The layout machinery's handle on a view: the engine's pass and a stack view's arrangement
/// reach these through here, so that they stay out of the view's public surface.
struct PELMORA_EXPORT UIViewLayoutAccess {
    /// Runs `layoutSubviews` top-down wherever the subtree asked for layout (a view before its
    /// subviews). True when any view was laid out.
    static bool layoutTree(UIView& view);
    static bool treeNeedsLayout(const UIView& view);
    /// Something below `view` (or `view` itself) needs its constraints updated: the next walk
    /// goes down to it.
    static void subtreeNeedsConstraintUpdate(UIView* view);
    /// A tiny addition to the hugging and compression priorities, so that a stack view can
    /// break ties between equal priorities by position.
    static double intrinsicPriorityBias(const UIView& view) { return view.intrinsicPriorityBias_; }
    static void setIntrinsicPriorityBias(UIView& view, double bias);
};
