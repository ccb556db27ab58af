#include "platform/uikit/layout/UIStackView.h"

#include "platform/uikit/layout/UILayoutGuide.h"

#include <algorithm>
#include <cmath>

NS_DEFINE_CLASS(UIStackView, [](NSClass& c) {
    c.property("spacing", &UIStackView::setSpacing, &UIStackView::spacing);
})

std::shared_ptr<UIStackView> UIStackView::makeWithArrangedSubviews(std::vector<UIViewRef> views) {
    auto stack = makeWithFrame<UIStackView>();
    for (auto& view : views)
        stack->addArrangedSubview(view);
    return stack;
}

void UIStackView::arrangementChanged() {
    needsRebuild_ = true;
    setNeedsUpdateConstraints();
    setNeedsLayout();
    invalidateIntrinsicContentSize();
}

void UIStackView::setAxis(UILayoutConstraintAxis axis) {
    if (axis == axis_) return;
    axis_ = axis;
    arrangementChanged();
}

void UIStackView::setSpacing(CGFloat spacing) {
    if (!std::isfinite(spacing) || spacing == spacing_) return;
    spacing_ = spacing;
    arrangementChanged();
}

void UIStackView::setCustomSpacing(CGFloat spacing, const UIView& arrangedSubview) {
    if (std::none_of(arranged_.begin(), arranged_.end(),
                     [&](const UIViewRef& v) { return v.get() == &arrangedSubview; }))
        return;
    if (!std::isfinite(spacing) || spacing == spacingUseDefault) {
        if (customSpacing_.erase(&arrangedSubview)) arrangementChanged();
        return;
    }
    auto [it, added] = customSpacing_.emplace(&arrangedSubview, spacing);
    if (!added && it->second == spacing) return;
    it->second = spacing;
    arrangementChanged();
}

CGFloat UIStackView::customSpacingAfterView(const UIView& arrangedSubview) const {
    auto it = customSpacing_.find(&arrangedSubview);
    return it == customSpacing_.end() ? spacingUseDefault : it->second;
}

void UIStackView::setAlignment(UIStackViewAlignment alignment) {
    if (alignment == alignment_) return;
    alignment_ = alignment;
    arrangementChanged();
}

void UIStackView::setDistribution(UIStackViewDistribution distribution) {
    if (distribution == distribution_) return;
    distribution_ = distribution;
    arrangementChanged();
}

void UIStackView::addArrangedSubview(const UIViewRef& view) {
    insertArrangedSubview(view, arranged_.size());
}

void UIStackView::insertArrangedSubview(const UIViewRef& view, std::size_t index) {
    // An ancestor cannot become a subview, so it cannot be arranged either.
    if (!view || view.get() == this || isDescendantOfView(view.get())) return;
    auto it = std::find(arranged_.begin(), arranged_.end(), view);
    if (it != arranged_.end()) {
        auto old = static_cast<std::size_t>(it - arranged_.begin());
        arranged_.erase(it);
        if (old < index) --index;
    }
    index = std::min(index, arranged_.size());
    arranged_.insert(arranged_.begin() + static_cast<std::ptrdiff_t>(index), view);
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    if (view->superview() != this) addSubview(view);
    arrangementChanged();
}

void UIStackView::removeArrangedSubview(const UIView* view) {
    auto it = std::find_if(arranged_.begin(), arranged_.end(),
                           [&](const UIViewRef& v) { return v.get() == view; });
    if (it == arranged_.end()) return;
    arranged_.erase(it);
    customSpacing_.erase(view);
    UIViewLayoutAccess::setIntrinsicPriorityBias(*const_cast<UIView*>(view), 0);
    arrangementChanged();
}

void UIStackView::willRemoveSubview(UIView* subview) {
    super::willRemoveSubview(subview);
    removeArrangedSubview(subview);
    // Its constraints to this stack must go before it leaves, so rebuild now.
    rebuild();
}

void UIStackView::subviewDidChangeHidden(UIView* subview) {
    if (std::any_of(arranged_.begin(), arranged_.end(),
                    [&](const UIViewRef& v) { return v.get() == subview; }))
        arrangementChanged();
}

void UIStackView::updateConstraints() {
    if (needsRebuild_) rebuild();
    super::updateConstraints();
}

void UIStackView::rebuild() {
    needsRebuild_ = false;
    NSLayoutConstraint::deactivateConstraints(managed_);
    managed_.clear();
    spacers_.clear();

    const bool horizontal = axis_ == UILayoutConstraintAxis::horizontal;
    auto make = [&](NSObject* a, NSLayoutAttribute aa, NSLayoutRelation r, NSObject* b,
                    NSLayoutAttribute ba, CGFloat m, CGFloat c, UILayoutPriority p) {
        auto constraint = NSLayoutConstraint::constraintWithItem(a, aa, r, b, ba, m, c);
        constraint->setPriority(p);
        constraint->identifier = "UISV";
        managed_.push_back(constraint);
    };
    const auto start = horizontal ? NSLayoutAttribute::leading : NSLayoutAttribute::top;
    const auto end = horizontal ? NSLayoutAttribute::trailing : NSLayoutAttribute::bottom;
    const auto size = horizontal ? NSLayoutAttribute::width : NSLayoutAttribute::height;
    const auto centre = horizontal ? NSLayoutAttribute::centerX : NSLayoutAttribute::centerY;
    const auto crossStart = horizontal ? NSLayoutAttribute::top : NSLayoutAttribute::leading;
    const auto crossEnd = horizontal ? NSLayoutAttribute::bottom : NSLayoutAttribute::trailing;
    const auto crossSize = horizontal ? NSLayoutAttribute::height : NSLayoutAttribute::width;
    const auto crossCentre = horizontal ? NSLayoutAttribute::centerY : NSLayoutAttribute::centerX;
    constexpr auto eq = NSLayoutRelation::equal;
    constexpr auto ge = NSLayoutRelation::greaterThanOrEqual;
    constexpr auto le = NSLayoutRelation::lessThanOrEqual;
    constexpr UILayoutPriority required = UILayoutPriorityRequired;
    constexpr auto none = NSLayoutAttribute::notAnAttribute;

    std::vector<UIView*> visible;
    for (auto& view : arranged_) {
        UIViewLayoutAccess::setIntrinsicPriorityBias(*view, 0);
        if (view->isHidden()) {
            // Collapsed in place: no room along the axis and none across it (only its start
            // is placed), so neither the stack's breadth nor its fitting size depends on it.
            make(view.get(), size, eq, nullptr, none, 1, 0, required);
            make(view.get(), start, eq, this, start, 1, 0, required);
            make(view.get(), crossStart, eq, this, crossStart, 1, 0, required);
        } else {
            visible.push_back(view.get());
        }
    }

    // Across the axis.
    bool anyAligned = false;
    for (UIView* v : visible) {
        switch (alignment_) {
        case UIStackViewAlignment::fill:
            make(v, crossStart, eq, this, crossStart, 1, 0, required);
            make(v, crossEnd, eq, this, crossEnd, 1, 0, required);
            break;
        case UIStackViewAlignment::leading:
        case UIStackViewAlignment::firstBaseline:
            make(v, crossStart, eq, this, crossStart, 1, 0, required);
            make(v, crossEnd, le, this, crossEnd, 1, 0, required);
            anyAligned = true;
            break;
        case UIStackViewAlignment::trailing:
        case UIStackViewAlignment::lastBaseline:
            make(v, crossEnd, eq, this, crossEnd, 1, 0, required);
            make(v, crossStart, ge, this, crossStart, 1, 0, required);
            anyAligned = true;
            break;
        case UIStackViewAlignment::center:
            make(v, crossCentre, eq, this, crossCentre, 1, 0, required);
            make(v, crossStart, ge, this, crossStart, 1, 0, required);
            anyAligned = true;
            break;
        }
    }
    // Without fill (or without a visible view) the stack's breadth is only bounded below by its
    // views: fit it to the broadest at a priority below everything else.
    if (anyAligned || visible.empty()) make(this, crossSize, eq, nullptr, none, 1, 0, 1);

    if (visible.empty()) {
        make(this, size, eq, nullptr, none, 1, 0, 1);
        NSLayoutConstraint::activateConstraints(managed_);
        return;
    }

    // Along the axis.
    make(visible.front(), start, eq, this, start, 1, 0, required);
    make(visible.back(), end, eq, this, end, 1, 0, required);
    // With equal spacing or centring the spacing is only the smallest gap.
    const auto gapRelation = distribution_ == UIStackViewDistribution::equalSpacing ||
                                     distribution_ == UIStackViewDistribution::equalCentering
                                 ? ge
                                 : eq;
    for (std::size_t i = 0; i + 1 < visible.size(); ++i) {
        auto custom = customSpacing_.find(visible[i]);
        CGFloat gap = custom == customSpacing_.end() ? spacing_ : custom->second;
        make(visible[i + 1], start, gapRelation, visible[i], end, 1, gap, required);
    }

    const std::size_t n = visible.size();
    switch (distribution_) {
    case UIStackViewDistribution::fill:
        // Later views give way first between equal priorities.
        for (std::size_t i = 0; i < n; ++i)
            UIViewLayoutAccess::setIntrinsicPriorityBias(
                *visible[i], 1e-3 * static_cast<double>(n - i) / static_cast<double>(n));
        break;
    case UIStackViewDistribution::fillEqually:
        for (std::size_t i = 1; i < n; ++i)
            make(visible[i], size, eq, visible[0], size, 1, 0, required);
        break;
    case UIStackViewDistribution::fillProportionally: {
        // The views with an intrinsic length keep its proportions among themselves; a view
        // without one (a container, a nested stack) is sized by its content as with fill,
        // rather than squeezed to a share of nothing.
        UIView* first = nullptr;
        CGFloat firstLength = 0;
        for (UIView* v : visible) {
            CGSize s = v->intrinsicContentSize();
            CGFloat value = horizontal ? s.width : s.height;
            // A wrapping label's length along a column depends on the width it gets: it is
            // sized by its content too.
            if (!(value > 0) || !std::isfinite(value)) continue;
            if (!horizontal && v->intrinsicHeightDependsOnWidth()) continue;
            if (!first) {
                first = v;
                firstLength = value;
                continue;
            }
            make(v, size, eq, first, size, value / firstLength, 0, UILayoutPriorityRequired - 1);
        }
        for (std::size_t i = 0; i < n; ++i)
            UIViewLayoutAccess::setIntrinsicPriorityBias(
                *visible[i], 1e-3 * static_cast<double>(n - i) / static_cast<double>(n));
        break;
    }
    case UIStackViewDistribution::equalSpacing:
    case UIStackViewDistribution::equalCentering: {
        bool centring = distribution_ == UIStackViewDistribution::equalCentering;
        std::shared_ptr<UILayoutGuide> first;
        for (std::size_t i = 0; i + 1 < n; ++i) {
            auto guide = NSObject::make<UILayoutGuide>();
            guide->owningView_ = this;
            guide->identifier = "UISV-spacer";
            spacers_.push_back(guide);
            auto from = centring ? centre : end;
            auto to = centring ? centre : start;
            make(guide.get(), start, eq, visible[i], from, 1, 0, required);
            make(guide.get(), end, eq, visible[i + 1], to, 1, 0, required);
            make(guide.get(), crossStart, eq, this, crossStart, 1, 0, required);
            make(guide.get(), crossSize, eq, nullptr, none, 1, 0, required);
            if (first) {
                make(guide.get(), size, eq, first.get(), size, 1, 0,
                     centring ? UILayoutPriorityRequired - 1 : required);
            } else {
                first = guide;
            }
        }
        break;
    }
    }
    NSLayoutConstraint::activateConstraints(managed_);
}
