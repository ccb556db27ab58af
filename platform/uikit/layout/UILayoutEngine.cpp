#include "platform/uikit/layout/UILayoutEngine.h"

#include "platform/foundation/PelmoraDiagnostics.h"
#include "platform/uikit/layout/Solver.h"
#include "platform/uikit/layout/UILayoutEmitter.h"
#include "platform/uikit/layout/UILayoutGuide.h"
#include "platform/uikit/view/UIScreen.h"
#include "platform/uikit/view/UIView.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <sstream>
#include <unordered_map>

namespace pelmora::detail {

UIView* viewOfLayoutItem(const NSObject* item) {
    if (auto view = dynamic_cast<const UIView*>(item)) return const_cast<UIView*>(view);
    if (auto guide = dynamic_cast<const UILayoutGuide*>(item)) return guide->owningView();
    return nullptr;
}

UIView* nearestCommonAncestor(const UIView* a, const UIView* b) {
    if (!a) return const_cast<UIView*>(b);
    if (!b) return const_cast<UIView*>(a);
    for (const UIView* v = a; v; v = v->superview())
        if (b->isDescendantOfView(v)) return const_cast<UIView*>(v);
    return nullptr;
}

using layout::Constraint;
using layout::Expression;
using layout::Relation;
using layout::Variable;

namespace {

/// Appends k × the attribute's expression in the item's variables.
void appendAttribute(std::vector<layout::Term>& terms, const LayoutVars& v,
                     NSLayoutAttribute attribute, double k) {
    switch (attribute) {
    case NSLayoutAttribute::left:
    case NSLayoutAttribute::leading:
        terms.push_back({v.x, k});
        break;
    case NSLayoutAttribute::right:
    case NSLayoutAttribute::trailing:
        terms.push_back({v.x, k});
        terms.push_back({v.w, k});
        break;
    case NSLayoutAttribute::centerX:
        terms.push_back({v.x, k});
        terms.push_back({v.w, 0.5 * k});
        break;
    case NSLayoutAttribute::top:
        terms.push_back({v.y, k});
        break;
    // Baselines sit at the bottom edge: no component aligns text by baseline.
    case NSLayoutAttribute::bottom:
    case NSLayoutAttribute::lastBaseline:
    case NSLayoutAttribute::firstBaseline:
        terms.push_back({v.y, k});
        terms.push_back({v.h, k});
        break;
    case NSLayoutAttribute::centerY:
        terms.push_back({v.y, k});
        terms.push_back({v.h, 0.5 * k});
        break;
    case NSLayoutAttribute::width:
        terms.push_back({v.w, k});
        break;
    case NSLayoutAttribute::height:
        terms.push_back({v.h, k});
        break;
    case NSLayoutAttribute::notAnAttribute:
        break;
    }
}

Relation relationOf(NSLayoutRelation relation) {
    switch (relation) {
    case NSLayoutRelation::lessThanOrEqual:
        return Relation::lessOrEqual;
    case NSLayoutRelation::greaterThanOrEqual:
        return Relation::greaterOrEqual;
    case NSLayoutRelation::equal:
        break;
    }
    return Relation::equal;
}

enum class PositionAxis { none, x, y };

PositionAxis positionAxis(NSLayoutAttribute attribute) {
    switch (attribute) {
    case NSLayoutAttribute::left:
    case NSLayoutAttribute::right:
    case NSLayoutAttribute::leading:
    case NSLayoutAttribute::trailing:
    case NSLayoutAttribute::centerX:
        return PositionAxis::x;
    case NSLayoutAttribute::top:
    case NSLayoutAttribute::bottom:
    case NSLayoutAttribute::centerY:
    case NSLayoutAttribute::lastBaseline:
    case NSLayoutAttribute::firstBaseline:
        return PositionAxis::y;
    default:
        return PositionAxis::none;
    }
}

bool hasSecond(const NSLayoutConstraint& c) {
    return c.secondItem() && c.secondAttribute() != NSLayoutAttribute::notAnAttribute;
}

/// How much of the reference frame's origin (x, y) the constraint carries. Positions are
/// measured in the reference's own bounds, so `first − m × second` holds (1 − m) of its origin
/// when both are positions; with a multiplier of 1 the origin cancels.
std::pair<double, double> referenceWeights(const NSLayoutConstraint& c) {
    double x = 0, y = 0;
    auto add = [&](NSLayoutAttribute attribute, double weight) {
        switch (positionAxis(attribute)) {
        case PositionAxis::x:
            x += weight;
            break;
        case PositionAxis::y:
            y += weight;
            break;
        case PositionAxis::none:
            break;
        }
    };
    add(c.firstAttribute(), 1);
    if (hasSecond(c)) add(c.secondAttribute(), -layoutCoefficient(c.multiplier()));
    return {x, y};
}

bool needsReference(const NSLayoutConstraint& c) {
    auto [x, y] = referenceWeights(c);
    return x != 0 || y != 0;
}

/// first − (multiplier × second + constant) relation 0, with positions measured in the
/// coordinates of `reference` (none: in the tree root's).
Constraint buildConstraint(const NSLayoutConstraint& c, const LayoutVars* first,
                           const LayoutVars* second, const LayoutVars* reference) {
    // One vector, filled in place: a pass from scratch builds thousands of these.
    std::vector<layout::Term> terms;
    terms.reserve(6);
    if (first) appendAttribute(terms, *first, c.firstAttribute(), 1);
    if (second && hasSecond(c))
        appendAttribute(terms, *second, c.secondAttribute(), -layoutCoefficient(c.multiplier()));
    if (reference) {
        auto [x, y] = referenceWeights(c);
        if (x != 0) terms.push_back({reference->x, -x});
        if (y != 0) terms.push_back({reference->y, -y});
    }
    return Constraint(Expression(std::move(terms), -layoutNumber(c.constant())),
                      relationOf(c.relation()), layoutPriority(c.priority()));
}

/// The view in whose bounds the constraint's positions are measured: the nearest common
/// ancestor of its two items (a guide counts as its owning view), or for a single item the
/// view its frame lives in. None when the items share no tree.
UIView* referenceViewOf(const NSLayoutConstraint& c) {
    NSObject* first = c.firstItem();
    if (!hasSecond(c)) {
        if (auto g = dynamic_cast<const UILayoutGuide*>(first)) return g->owningView();
        UIView* v = viewOfLayoutItem(first);
        return v ? v->superview() : nullptr;
    }
    UIView* a = viewOfLayoutItem(first);
    UIView* b = viewOfLayoutItem(c.secondItem());
    return a && b ? nearestCommonAncestor(a, b) : nullptr;
}

// Whether a constraint item lies in the subtree of `root` (a guide by its owning view); no item
// counts as inside, as a constraint to a constant has none (for the fitting system only: a
// removal asks about real items).
bool inSubtreeOf(const NSObject* object, const UIView& root) {
    if (!object) return true;
    if (auto v = dynamic_cast<const UIView*>(object)) return v->isDescendantOfView(&root);
    if (auto g = dynamic_cast<const UILayoutGuide*>(object))
        return g->owningView() && g->owningView()->isDescendantOfView(&root);
    return false;
}

} // namespace

struct ViewItem;
struct GuideItem;

/// Constraints by activation order. Activation appends (its order only grows), and an item
/// names few constraints, so a sorted vector serves better than a tree.
class ConstraintList {
public:
    using Entry = std::pair<std::uint64_t, NSLayoutConstraint*>;
    void add(std::uint64_t seq, NSLayoutConstraint* c) {
        if (entries_.empty() || entries_.back().first < seq)
            entries_.emplace_back(seq, c);
        else if (auto it = find(seq); it == entries_.end() || it->first != seq)
            entries_.insert(it, Entry{seq, c});
    }
    void erase(std::uint64_t seq) {
        if (auto it = find(seq); it != entries_.end() && it->first == seq) entries_.erase(it);
    }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    std::vector<Entry>::iterator find(std::uint64_t seq) {
        return std::lower_bound(entries_.begin(), entries_.end(), seq,
                                [](const Entry& e, std::uint64_t s) { return e.first < s; });
    }
    std::vector<Entry> entries_;
};

/// One participant, with its four variables and the active constraints that name it. A view
/// or a guide carries what the engine adds on its own behalf in its own record (below); any
/// other object a constraint names has only this.
struct Item {
    enum class Role { other, view, guide };

    Item(Role role, LayoutVars vars)
        : role(role)
        , vars(std::move(vars)) {}
    virtual ~Item() = default;

    ViewItem* asView();
    GuideItem* asGuide();

    const Role role;
    std::uint64_t seq = 0; // creation order: every walk over items goes in this order
    NSObject* object = nullptr;
    LayoutVars vars;
    /// The active constraints that name this item, by activation order.
    ConstraintList constraints;
};

struct ViewItem final : Item {
    ViewItem(UIView& view, LayoutVars vars)
        : Item(Role::view, std::move(vars))
        , view(&view) {}

    UIView* view;
    ViewConstraints own;
    bool intrinsicDirty = true;
    /// The guides the view owns that take part.
    std::vector<GuideItem*> guides;
    /// The views pinned to their frames in this one, and the view this one is pinned in: so
    /// that a view going away lets go of its pinned subviews without a walk over every item.
    std::vector<ViewItem*> pinnedHere;
    ViewItem* pinnedTo = nullptr;
    /// The frame (size and centre) the engine last gave the view while it was placed by
    /// constraints: what tells the engine's own moves from a superview's placing by hand.
    bool framed = false;
    CGSize framedSize;
    CGPoint framedCenter;
};

struct GuideItem final : Item {
    GuideItem(UILayoutGuide& guide, LayoutVars vars)
        : Item(Role::guide, std::move(vars))
        , guide(&guide) {}

    UILayoutGuide* guide;
    ViewItem* owner = nullptr;
    GuideInset inset;
};

inline ViewItem* Item::asView() {
    return role == Role::view ? static_cast<ViewItem*>(this) : nullptr;
}
inline GuideItem* Item::asGuide() {
    return role == Role::guide ? static_cast<GuideItem*>(this) : nullptr;
}

namespace {

ViewConstraints::Placement placementOf(const UIView& view) {
    return view.translatesAutoresizingMaskIntoConstraints()
               ? ViewConstraints::Placement::byFrame
               : ViewConstraints::Placement::byConstraints;
}

} // namespace

struct ActiveConstraint {
    NSLayoutConstraintRef ref;
    Constraint solved;
    std::uint64_t seq = 0; // activation order
    Item* first = nullptr;
    Item* second = nullptr;
    // For a constraint that measures positions in a reference frame (see referenceWeights):
    // the item of that frame.
    Item* reference = nullptr;
    bool reportedBroken = false; // told the host it was set aside, and still is
};

struct LayoutEngine::Impl final : LayoutSystem {
    std::unordered_map<const NSObject*, std::unique_ptr<Item>> items;
    std::map<std::uint64_t, Item*> itemOrder;
    std::unordered_map<const NSLayoutConstraint*, ActiveConstraint> active;
    /// The active constraints that have a reference frame, by activation order.
    std::map<std::uint64_t, NSLayoutConstraint*> referenced;
    std::uint64_t nextItemSeq = 1, nextConstraintSeq = 1;
    bool dirty = false;
    bool inPass = false;
    bool mayHaveBroken = false; // whether the solver may hold constraints set aside
    bool retryPending = false;  // something left since the set-aside ones were last retried
    bool treesChanged = false;  // a superview changed since references were last checked
    bool factBroken = false;    // a frame pin, size floor or guide inset was set aside
    std::size_t toldBroken = 0; // constraints reported broken and not seen holding since
    struct FrameStep {
        UIView* view;
        CGPoint origin; // the snapped top-left corner of its superview
    };
    std::vector<FrameStep> frameWalk; // applyFrames' stack, kept

    // Frame pins and guide insets are facts the host set; a conflict must break a constraint,
    // never them.
    void factConflicted() override {
        mayHaveBroken = true;
        factBroken = true;
    }
    void factReleased() override { retryBroken(); }

    Item* find(const NSObject* object) const {
        auto it = items.find(object);
        return it == items.end() ? nullptr : it->second.get();
    }

    /// The item of `object`, made if need be. `named`: a constraint is about to name it, so a
    /// view placed by frame is pinned to it first; a superview taken in only because a
    /// subview arrived waits for the pass (a stack's views are arranged, and let go of their
    /// frames, right after they are added).
    Item& ensure(NSObject* object, bool named = true) {
        if (Item* item = find(object)) {
            if (ViewItem* view = item->asView();
                named && view && !view->own.pinned() &&
                placementOf(*view->view) == ViewConstraints::Placement::byFrame)
                syncView(*view);
            return *item;
        }
        const std::string base = object->className();
        LayoutVars vars{Variable(base + ".x"), Variable(base + ".y"), Variable(base + ".w"),
                        Variable(base + ".h")};
        std::unique_ptr<Item> owned;
        if (auto view = dynamic_cast<UIView*>(object))
            owned = std::make_unique<ViewItem>(*view, std::move(vars));
        else if (auto guide = dynamic_cast<UILayoutGuide*>(object))
            owned = std::make_unique<GuideItem>(*guide, std::move(vars));
        else
            owned = std::make_unique<Item>(Item::Role::other, std::move(vars));
        Item& item = *owned;
        item.seq = nextItemSeq++;
        item.object = object;
        items.emplace(object, std::move(owned));
        itemOrder.emplace(item.seq, &item);
        // Frames are relative to the superview (or owner), so it takes part too.
        if (ViewItem* view = item.asView()) {
            UIView* superview = view->view->superview();
            Item* outerItem = superview ? &ensure(superview, false) : nullptr;
            const LayoutVars* outer = outerItem ? &outerItem->vars : nullptr;
            // A frame and a size of at least nothing are facts, in place before any constraint
            // that names the view, so that a constraint contradicting them is the one set
            // aside. The intrinsic size waits for the pass: the view may still be in its
            // initialiser.
            auto placement =
                named ? placementOf(*view->view) : ViewConstraints::Placement::byConstraints;
            view->own.sync(*this, *view->view, view->vars, outer, placement, false);
            trackPin(*view, outerItem);
        } else if (GuideItem* guide = item.asGuide()) {
            if (UIView* owner = guide->guide->owningView()) {
                ViewItem* ownerItem = ensure(owner).asView();
                ownerItem->guides.push_back(guide);
                guide->owner = ownerItem;
            }
        }
        dirty = true;
        return item;
    }

    /// Keeps pinnedHere / pinnedTo in step with the view's frame pin.
    void trackPin(ViewItem& item, Item* outer) {
        ViewItem* now = outer ? outer->asView() : nullptr;
        if (now && !item.own.isPinnedIn(now->vars)) now = nullptr;
        if (item.pinnedTo == now) return;
        if (ViewItem* was = item.pinnedTo) {
            auto& list = was->pinnedHere;
            list.erase(std::remove(list.begin(), list.end(), &item), list.end());
        }
        if (now) now->pinnedHere.push_back(&item);
        item.pinnedTo = now;
    }

    bool syncView(ViewItem& item) {
        UIView& view = *item.view;
        // Most views have nothing to bring up to date: no look-up of their superview then.
        if (!item.intrinsicDirty && !item.pinnedTo && item.own.isSettled(placementOf(view)))
            return false;
        Item* outerItem = view.superview() ? &ensure(view.superview(), false) : nullptr;
        const LayoutVars* outer = outerItem ? &outerItem->vars : nullptr;
        ViewConstraints::Placement placement = placementOf(view);
        bool changed = item.own.sync(*this, view, item.vars, outer, placement, item.intrinsicDirty);
        if (changed || item.pinnedTo) trackPin(item, outerItem);
        // A view placed by frame is asked afresh once it is handed to the engine.
        item.intrinsicDirty = placement == ViewConstraints::Placement::byFrame;
        return changed;
    }

    bool syncGuide(GuideItem& item) {
        std::optional<UIEdgeInsets> insets = guideInsets(*item.guide);
        if (!insets || !item.owner) return false;
        return item.inset.sync(*this, item.vars, item.owner->vars, *insets);
    }

    Item* referenceItemOf(const NSLayoutConstraint& c) {
        UIView* view = referenceViewOf(c);
        return view ? &ensure(view) : nullptr;
    }

    Constraint solvedFor(const NSLayoutConstraint& c, const ActiveConstraint& record) const {
        return buildConstraint(c, &record.first->vars,
                               record.second ? &record.second->vars : nullptr,
                               record.reference ? &record.reference->vars : nullptr);
    }

    // Rebuilds the solver's form of the constraint after its reference changed.
    void resolve(const NSLayoutConstraint& c, ActiveConstraint& record) {
        retryPendingBroken();
        solver.removeConstraint(record.solved);
        record.solved = solvedFor(c, record);
        note(solver.addConstraint(record.solved));
    }

    /// A view moved between trees: constraints that measure positions in the items' common
    /// ancestor follow the new ancestor.
    bool syncReferences() {
        if (!treesChanged) return false;
        treesChanged = false;
        bool changed = false;
        for (auto& [seq, c] : referenced) {
            ActiveConstraint& record = active.at(c);
            Item* reference = referenceItemOf(*c);
            if (reference == record.reference) continue;
            record.reference = reference;
            resolve(*c, record);
            changed = true;
        }
        return changed;
    }

    /// Brings every engine-made constraint up to date with the views. True when anything moved.
    bool sync() {
        bool changed = syncReferences();
        // Items made during the walk (superviews, owners) come later in the order and are
        // visited too.
        for (auto& [seq, item] : itemOrder) {
            if (ViewItem* view = item->asView())
                changed |= syncView(*view);
            else if (GuideItem* guide = item->asGuide())
                changed |= syncGuide(*guide);
        }
        if (factBroken) {
            reinstateFacts();
            changed = true;
        }
        return changed;
    }

    /// A fact was set aside: takes every constraint out, puts the facts back, then the
    /// constraints in the order they were activated, so that those contradicting a fact are
    /// the ones set aside (and reported broken).
    void reinstateFacts() {
        factBroken = false;
        std::vector<ActiveConstraint*> all;
        all.reserve(active.size());
        for (auto& [c, record] : active)
            all.push_back(&record);
        std::sort(all.begin(), all.end(), [](const ActiveConstraint* a, const ActiveConstraint* b) {
            return a->seq < b->seq;
        });
        for (ActiveConstraint* record : all)
            solver.removeConstraint(record->solved);
        for (auto& [seq, item] : itemOrder) {
            if (ViewItem* view = item->asView())
                view->own.reinstateBroken(*this);
            else if (GuideItem* guide = item->asGuide())
                guide->inset.reinstateBroken(*this);
        }
        for (ActiveConstraint* record : all)
            note(solver.addConstraint(record->solved));
    }

    /// Asks wrapping views for their height at the width they were just given.
    bool syncHeightForWidth() {
        bool changed = false;
        for (auto& [seq, item] : itemOrder)
            if (ViewItem* view = item->asView())
                changed |= view->own.syncHeightForWidth(*this, *view->view, view->vars);
        return changed;
    }

    static UIView* rootOf(UIView* view) {
        while (view->superview())
            view = view->superview();
        return view;
    }

    void applyFrames(UIView* root) {
        CGFloat scale = UIScreen::mainScreen()->scale();
        auto snap = [scale](double v) {
            return std::isfinite(v) ? std::round(v * scale) / scale : 0.0;
        };
        // Down the tree, so that outer views come first and a view's layoutSubviews sees its
        // final size; each view's superview item comes along.
        frameWalk.clear();
        frameWalk.push_back({root, CGPointZero});
        while (!frameWalk.empty()) {
            auto [view, origin] = frameWalk.back();
            frameWalk.pop_back();
            Item* found = find(view);
            // Where this view's subviews are measured from: its own snapped top-left corner.
            CGPoint inner = found
                                ? CGPoint{snap(found->vars.x.value()), snap(found->vars.y.value())}
                                : CGPointZero;
            for (auto it = view->subviews().rbegin(); it != view->subviews().rend(); ++it)
                frameWalk.push_back({it->get(), inner});
            ViewItem* item = found ? found->asView() : nullptr;
            if (!item || view->translatesAutoresizingMaskIntoConstraints()) continue;
            const LayoutVars& v = item->vars;
            double right = snap(v.x.value() + v.w.value());
            double bottom = snap(v.y.value() + v.h.value());
            CGSize size{std::max(0.0, right - inner.x), std::max(0.0, bottom - inner.y)};
            const CALayer& layer = view->layer();
            CGPoint anchor = layer.anchorPoint();
            CGRect bounds = layer.bounds();
            CGPoint center{inner.x - origin.x + anchor.x * size.width,
                           inner.y - origin.y + anchor.y * size.height};
            // A view its superview placed by hand since (a text field's side views, sized by
            // their constraints but put in place by the field's layoutSubviews) keeps that
            // place while the solution for it stays where it was: a position nothing
            // constrains comes out of the solver anywhere, and writing it back would undo
            // the superview's placing without the superview laying out again. When the
            // solution does move, it is written and the superview lays out again to place
            // the view anew.
            bool byHand = item->framed && (bounds.size != item->framedSize ||
                                           layer.position() != item->framedCenter);
            if (byHand && size == item->framedSize && center == item->framedCenter) continue;
            item->framed = true;
            item->framedSize = size;
            item->framedCenter = center;
            if (bounds.size != size) view->setBounds({bounds.origin, size});
            if (layer.position() != center) view->setCenter(center);
            if (byHand && view->superview()) view->superview()->setNeedsLayout();
        }
    }

    // A constraint set aside for a conflict gets another chance once something left the system.
    // The chance is given when the system is next added to, changed or read, so that a run of
    // removals (a tree of views going away) retries the set-aside ones once, not once per
    // removal: with many set aside, that made tearing down a large screen quadratic.
    void retryBroken() {
        if (mayHaveBroken) retryPending = true;
    }
    void retryPendingBroken() {
        if (!retryPending) return;
        retryPending = false;
        for (const Constraint& c : solver.brokenConstraints()) {
            solver.removeConstraint(c);
            solver.addConstraint(c);
            dirty = true;
        }
        mayHaveBroken = !solver.brokenConstraints().empty();
    }

    void note(layout::Status status) {
        if (status == layout::Status::unsatisfiable) mayHaveBroken = true;
    }

    /// Tells the host that the constraint is set aside, once until it holds again: what it
    /// is, and what it may conflict with (the other required constraints on its items, and
    /// the frames of those placed by frame).
    void reportBroken(ActiveConstraint& record) {
        if (record.reportedBroken) return;
        record.reportedBroken = true;
        ++toldBroken;
        std::ostringstream out;
        out << "unable to satisfy constraints; breaking " << record.ref->description();
        std::map<std::uint64_t, NSLayoutConstraint*> others;
        std::vector<UIView*> framed;
        for (Item* item : {record.first, record.second}) {
            if (!item) continue;
            for (auto& [seq, c] : item->constraints) {
                const ActiveConstraint& other = active.at(c);
                if (seq != record.seq && other.solved.isRequired() &&
                    !solver.isBroken(other.solved))
                    others.emplace(seq, c);
            }
            if (ViewItem* view = item->asView();
                view && view->view->translatesAutoresizingMaskIntoConstraints() &&
                std::find(framed.begin(), framed.end(), view->view) == framed.end())
                framed.push_back(view->view);
        }
        if (!others.empty() || !framed.empty())
            out << "\n  against the required constraints on the same items:";
        for (auto& [seq, c] : others)
            out << "\n    " << c->description();
        for (UIView* view : framed) {
            CGRect f = view->frame();
            out << "\n    " << view->className() << ':' << static_cast<const void*>(view)
                << " placed by its frame {{" << f.origin.x << ", " << f.origin.y << "}, {"
                << f.size.width << ", " << f.size.height
                << "}} (translatesAutoresizingMaskIntoConstraints)";
        }
        pelmora::detail::report(out.str());
    }

    /// At the end of a layout pass of the tree under `root`, when the system has settled (a
    /// constraint may be set aside for a moment, against a frame that the pass then changes):
    /// reports the tree's constraints newly set aside, in activation order, and forgets those
    /// that hold again.
    void reportNewlyBroken(const UIView* root) {
        retryPendingBroken();
        if (!mayHaveBroken && toldBroken == 0) return;
        std::map<std::uint64_t, ActiveConstraint*> fresh;
        for (auto& [c, record] : active) {
            bool broken = solver.isBroken(record.solved);
            if (broken && !record.reportedBroken) {
                UIView* view = viewOfLayoutItem(record.first->object);
                if (!view || rootOf(view) == root) fresh.emplace(record.seq, &record);
            } else if (!broken && record.reportedBroken) {
                record.reportedBroken = false;
                --toldBroken;
            }
        }
        for (auto& [seq, record] : fresh)
            reportBroken(*record);
    }

    void deactivate(NSLayoutConstraint& c) {
        auto it = active.find(&c);
        if (it == active.end()) return;
        ActiveConstraint record = std::move(it->second);
        active.erase(it);
        if (record.reportedBroken) --toldBroken;
        referenced.erase(record.seq);
        solver.removeConstraint(record.solved);
        retryBroken();
        if (record.first) record.first->constraints.erase(record.seq);
        if (record.second && record.second != record.first)
            record.second->constraints.erase(record.seq);
        dirty = true;
    }

    /// Every item of the subtree: its views and the guides they own, in tree order.
    void collectSubtree(UIView& root, std::vector<Item*>& out) const {
        for (std::vector<UIView*> stack{&root}; !stack.empty();) {
            UIView* v = stack.back();
            stack.pop_back();
            if (Item* item = find(v)) {
                out.push_back(item);
                if (ViewItem* view = item->asView())
                    out.insert(out.end(), view->guides.begin(), view->guides.end());
            }
            for (auto it = v->subviews().rbegin(); it != v->subviews().rend(); ++it)
                stack.push_back(it->get());
        }
    }

    /// The size the view's own subtree takes, solved alone: a private system built by the
    /// same emitters as the live one (the subtree's views, guides and constraints among them),
    /// so the view's place in a larger tree does not leak into it and the two agree on the
    /// rest. Only the root differs: it sits at the origin, is asked for `target` at the given
    /// priorities, and keeps its intrinsic size even when placed by frame.
    CGSize fittingSize(UIView& root, CGSize target, UILayoutPriority horizontal,
                       UILayoutPriority vertical) const {
        // Its conflicts are left to the solver: the facts go in first, so a constraint that
        // contradicts them is the one set aside, as in the live system.
        LayoutSystem system;
        std::unordered_map<const NSObject*, LayoutVars> vars;
        struct Measured {
            UIView* view;
            LayoutVars vars;
            ViewConstraints own;
        };
        std::vector<Measured> measured;
        for (std::vector<UIView*> stack{&root}; !stack.empty();) {
            UIView* v = stack.back();
            stack.pop_back();
            bool byFrame = v != &root && v->translatesAutoresizingMaskIntoConstraints();
            Measured& m = measured.emplace_back(Measured{v, vars[v], {}});
            m.own.sync(system, *v, m.vars, byFrame ? &vars[v->superview()] : nullptr,
                       byFrame ? ViewConstraints::Placement::byFrame
                               : ViewConstraints::Placement::byConstraints,
                       true);
            for (auto& s : v->subviews())
                stack.push_back(s.get());
        }
        // The guides of the subtree, and the constraints that name its items, by activation.
        std::map<std::uint64_t, NSLayoutConstraint*> constraints;
        auto collect = [&](const Item& item) {
            for (auto& [seq, c] : item.constraints)
                constraints.emplace(seq, c);
        };
        for (const Measured& m : measured) {
            Item* item = find(m.view);
            ViewItem* view = item ? item->asView() : nullptr;
            if (!view) continue;
            collect(*view);
            for (GuideItem* guide : view->guides) {
                if (std::optional<UIEdgeInsets> insets = guideInsets(*guide->guide))
                    GuideInset().sync(system, vars[guide->object], m.vars, *insets);
                collect(*guide);
            }
        }
        for (auto& [seq, c] : constraints) {
            NSObject* a = c->firstItem();
            NSObject* b = c->secondItem();
            if (!inSubtreeOf(a, root) || !inSubtreeOf(b, root)) continue;
            UIView* reference = needsReference(*c) ? referenceViewOf(*c) : nullptr;
            if (reference && !reference->isDescendantOfView(&root)) reference = nullptr;
            system.solver.addConstraint(buildConstraint(*c, a ? &vars[a] : nullptr,
                                                        b ? &vars[b] : nullptr,
                                                        reference ? &vars[reference] : nullptr));
        }
        const LayoutVars& own = vars[&root];
        system.solver.addConstraint(Expression(own.x) == 0.0);
        system.solver.addConstraint(Expression(own.y) == 0.0);
        system.solver.addConstraint(Constraint(Expression(own.w) - layoutNumber(target.width),
                                               Relation::equal, layoutPriority(horizontal)));
        system.solver.addConstraint(Constraint(Expression(own.h) - layoutNumber(target.height),
                                               Relation::equal, layoutPriority(vertical)));
        solveWithHeightForWidth(system.solver, [&] {
            bool changed = false;
            for (Measured& m : measured)
                changed |= m.own.syncHeightForWidth(system, *m.view, m.vars);
            return changed;
        });
        return {std::max(0.0, own.w.value()), std::max(0.0, own.h.value())};
    }
};

LayoutEngine::LayoutEngine()
    : impl_(std::make_unique<Impl>()) {}

LayoutEngine& LayoutEngine::shared() {
    // Never destroyed: views in static storage may outlive any ordinary static.
    static LayoutEngine* engine = new LayoutEngine();
    return *engine;
}

void LayoutEngine::activate(NSLayoutConstraint& constraint) {
    auto& d = *impl_;
    if (d.active.count(&constraint)) return;
    NSObject* firstObject = constraint.firstItem();
    NSObject* secondObject = constraint.secondItem();
    if (!firstObject) return; // a constraint on nothing constrains nothing
    Item& first = d.ensure(firstObject);
    Item* second = secondObject ? &d.ensure(secondObject) : nullptr;
    ActiveConstraint record;
    record.ref = constraint.self<NSLayoutConstraint>();
    record.seq = d.nextConstraintSeq++;
    record.first = &first;
    record.second = second;
    if (needsReference(constraint)) {
        record.reference = d.referenceItemOf(constraint);
        d.referenced.emplace(record.seq, &constraint);
    }
    record.solved = d.solvedFor(constraint, record);
    d.retryPendingBroken();
    d.note(d.solver.addConstraint(record.solved));
    first.constraints.add(record.seq, &constraint);
    if (second && second != &first) second->constraints.add(record.seq, &constraint);
    d.active.emplace(&constraint, std::move(record));
    d.dirty = true;
}

void LayoutEngine::deactivate(NSLayoutConstraint& constraint) {
    impl_->deactivate(constraint);
}

void LayoutEngine::constantChanged(NSLayoutConstraint& constraint) {
    auto it = impl_->active.find(&constraint);
    if (it == impl_->active.end()) return;
    // The solver's constant is that of first − m·second − c.
    Expression rebuilt = impl_->solvedFor(constraint, it->second).expression();
    impl_->retryPendingBroken();
    impl_->note(impl_->solver.setConstant(it->second.solved, rebuilt.constant()));
    impl_->dirty = true;
}

void LayoutEngine::priorityChanged(NSLayoutConstraint& constraint) {
    auto it = impl_->active.find(&constraint);
    if (it == impl_->active.end()) return;
    double priority = layoutPriority(constraint.priority());
    impl_->retryPendingBroken();
    if (impl_->solver.setPriority(it->second.solved, priority) != layout::Status::ok) {
        // Between required and optional the solver wants a fresh constraint.
        impl_->solver.removeConstraint(it->second.solved);
        it->second.solved = it->second.solved | priority;
        impl_->note(impl_->solver.addConstraint(it->second.solved));
    }
    impl_->dirty = true;
}

bool LayoutEngine::isBroken(const NSLayoutConstraint& constraint) const {
    auto it = impl_->active.find(&constraint);
    if (it == impl_->active.end()) return false;
    impl_->retryPendingBroken();
    return impl_->solver.isBroken(it->second.solved);
}

void LayoutEngine::translatesChanged(UIView& view) {
    // A view handed to the engine takes part even before anything constrains it, so that its
    // intrinsic size applies.
    ViewItem& item = *impl_->ensure(&view).asView();
    // Let go of the frame at once, so that constraints activated right after this hold.
    if (!view.translatesAutoresizingMaskIntoConstraints()) {
        item.own.unpin(*impl_);
        impl_->trackPin(item, nullptr);
    }
    item.intrinsicDirty = true;
    // Whatever frame the engine gave the view before, it has not given it under this placement.
    item.framed = false;
    impl_->dirty = true;
}

void LayoutEngine::superviewChanged(UIView& view) {
    // A subtree arriving may bring constraints to update.
    UIViewLayoutAccess::subtreeNeedsConstraintUpdate(view.superview());
    Item* item = impl_->find(&view);
    impl_->treesChanged = true;
    if (!item) return;
    if (view.superview()) impl_->ensure(view.superview(), false);
    impl_->dirty = true;
}

void LayoutEngine::willRemoveFromSuperview(UIView& view) {
    auto& d = *impl_;
    // Constraints that tie the leaving subtree to the rest of the tree go with it; those
    // inside it, and those on a single item (sizes to constants), stay.
    std::vector<Item*> subtree;
    d.collectSubtree(view, subtree);
    std::map<std::uint64_t, NSLayoutConstraintRef> leaving;
    for (Item* item : subtree) {
        for (auto& [seq, c] : item->constraints) {
            const ActiveConstraint& record = d.active.at(c);
            if (!record.first || !record.second) continue;
            Item* other = record.first == item ? record.second : record.first;
            if (!inSubtreeOf(other->object, view)) leaving.emplace(seq, record.ref);
        }
    }
    for (auto& [seq, c] : leaving)
        c->setActive(false);
}

bool LayoutEngine::intrinsicSizeInvalidated(UIView& view) {
    Item* item = impl_->find(&view);
    if (!item) return false;
    if (ViewItem* v = item->asView()) v->intrinsicDirty = true;
    impl_->dirty = true;
    return impl_->inPass;
}

void LayoutEngine::huggingChanged(UIView& view) {
    // The priorities are read again with the size: a pass asks only views marked here.
    intrinsicSizeInvalidated(view);
}

void LayoutEngine::itemDestroyed(NSObject* object) {
    auto& d = *impl_;
    Item* item = d.find(object);
    if (!item) return;
    std::vector<NSLayoutConstraintRef> held;
    for (auto& [seq, c] : item->constraints)
        held.push_back(d.active.at(c).ref);
    for (auto& c : held)
        c->setActive(false);
    ViewItem* view = item->asView();
    GuideItem* guide = item->asGuide();
    if (view) view->own.remove(d);
    if (guide) guide->inset.remove(d);
    // Constraints that measured positions in this item's frame let go of it now and look for
    // their ancestor again at the next pass.
    for (auto& [seq, c] : d.referenced) {
        ActiveConstraint& record = d.active.at(c);
        if (record.reference == item) {
            record.reference = nullptr;
            d.resolve(*c, record);
        }
    }
    d.treesChanged = true;
    // Views pinned in this one and guides inset from it are placed again at the next sync.
    if (view) {
        if (view->pinnedTo) d.trackPin(*view, nullptr);
        for (ViewItem* pinned : view->pinnedHere) {
            if (pinned->own.isPinnedIn(view->vars)) pinned->own.unpin(d);
            pinned->pinnedTo = nullptr;
        }
        for (GuideItem* owned : view->guides) {
            owned->inset.remove(d);
            owned->owner = nullptr;
        }
    }
    if (guide && guide->owner) {
        auto& siblings = guide->owner->guides;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), guide), siblings.end());
    }
    d.itemOrder.erase(item->seq);
    d.items.erase(object);
    d.dirty = true;
}

void LayoutEngine::layoutTree(UIView& view) {
    auto& d = *impl_;
    if (d.inPass) return; // a nested request is served by the running pass
    d.inPass = true;
    UIView* root = Impl::rootOf(&view);
    UIViewRef keep = root->selfRef();
    // Each round: constraints up to date, solve, frames out, layoutSubviews where needed. A
    // layoutSubviews that changes the system asks for another round; the rounds are bounded so
    // that a view that always changes something cannot loop forever.
    constexpr int kMaxRounds = 8;
    for (int round = 0; round < kMaxRounds; ++round) {
        root->updateConstraintsIfNeeded();
        d.retryPendingBroken();
        if (d.sync()) d.dirty = true;
        d.retryPendingBroken(); // a frame pin the sync let go of
        if (!d.dirty && !UIViewLayoutAccess::treeNeedsLayout(*root)) break;
        if (d.dirty) {
            d.dirty = false;
            solveWithHeightForWidth(d.solver, [&d] { return d.syncHeightForWidth(); });
            d.applyFrames(root);
        }
        UIViewLayoutAccess::layoutTree(*root);
    }
    // Out of rounds with a size still to measure: the next pass (the next frame) goes on.
    if (d.dirty) root->setNeedsLayout();
    d.inPass = false;
    d.reportNewlyBroken(root);
}

CGSize LayoutEngine::fittingSize(UIView& view, CGSize target, UILayoutPriority horizontal,
                                 UILayoutPriority vertical) {
    return impl_->fittingSize(view, target, horizontal, vertical);
}

CGRect LayoutEngine::guideFrame(const UILayoutGuide& guide) const {
    Item* item = impl_->find(&guide);
    UIView* owner = guide.owningView();
    if (!item) {
        if (!owner) return CGRectZero;
        // Not placed by the engine yet: where its insets put it (a custom guide: its owner's
        // bounds).
        CGRect b = owner->bounds();
        return UIEdgeInsetsInsetRect({CGPointZero, b.size},
                                     guideInsets(guide).value_or(UIEdgeInsetsZero));
    }
    Item* o = impl_->find(owner);
    double ox = o ? o->vars.x.value() : 0, oy = o ? o->vars.y.value() : 0;
    return {{item->vars.x.value() - ox, item->vars.y.value() - oy},
            {item->vars.w.value(), item->vars.h.value()}};
}

std::vector<NSLayoutConstraintRef>
LayoutEngine::constraintsInvolving(const NSObject* object) const {
    std::vector<NSLayoutConstraintRef> out;
    Item* item = impl_->find(object);
    if (!item) return out;
    for (auto& [seq, c] : item->constraints)
        out.push_back(impl_->active.at(c).ref);
    return out;
}

} // namespace pelmora::detail
