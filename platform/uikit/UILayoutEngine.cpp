#include "platform/uikit/UILayoutEngine.h"

#include "platform/uikit/UILayoutGuide.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/layout/Solver.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <unordered_set>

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
using layout::Solver;
using layout::Variable;

namespace {

struct Vars {
    Variable x, y, w, h;
};

Expression attributeExpression(const Vars& v, NSLayoutAttribute attribute) {
    switch (attribute) {
    case NSLayoutAttribute::left:
    case NSLayoutAttribute::leading:
        return Expression(v.x);
    case NSLayoutAttribute::right:
    case NSLayoutAttribute::trailing:
        return Expression(v.x) + Expression(v.w);
    case NSLayoutAttribute::centerX:
        return Expression(v.x) + Expression(v.w, 0.5);
    case NSLayoutAttribute::top:
        return Expression(v.y);
    // Baselines sit at the bottom edge: no component aligns text by baseline.
    case NSLayoutAttribute::bottom:
    case NSLayoutAttribute::lastBaseline:
    case NSLayoutAttribute::firstBaseline:
        return Expression(v.y) + Expression(v.h);
    case NSLayoutAttribute::centerY:
        return Expression(v.y) + Expression(v.h, 0.5);
    case NSLayoutAttribute::width:
        return Expression(v.w);
    case NSLayoutAttribute::height:
        return Expression(v.h);
    case NSLayoutAttribute::notAnAttribute:
        break;
    }
    return Expression(0.0);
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

// Numbers as the solver takes them: not finite is 0, and the rest is held to its range, so
// a frame or constant far out still places the view as far out as the solver can.
double layoutNumber(double v) {
    if (!std::isfinite(v)) return 0;
    return std::clamp(v, -layout::Solver::kMaxValue, layout::Solver::kMaxValue);
}
double layoutCoefficient(double v) {
    if (!std::isfinite(v) || std::fabs(v) < layout::Solver::kMinCoefficient) return 0;
    return std::clamp(v, -layout::Solver::kMaxCoefficient, layout::Solver::kMaxCoefficient);
}

double priorityOf(UILayoutPriority p) {
    if (!std::isfinite(p)) return layout::strength::required;
    return std::clamp<double>(p, layout::strength::lowest, layout::strength::required);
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
Constraint buildConstraint(const NSLayoutConstraint& c, const Vars* first, const Vars* second,
                           const Vars* reference) {
    Expression e = first ? attributeExpression(*first, c.firstAttribute()) : Expression(0.0);
    if (second && hasSecond(c))
        e -= attributeExpression(*second, c.secondAttribute()) * layoutCoefficient(c.multiplier());
    e -= Expression(layoutNumber(c.constant()));
    if (reference) {
        auto [x, y] = referenceWeights(c);
        if (x != 0) e -= Expression(reference->x, x);
        if (y != 0) e -= Expression(reference->y, y);
    }
    return Constraint(e, relationOf(c.relation()), priorityOf(c.priority()));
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

// The frame a view is placed at, ignoring its transform (as constraints see it).
CGRect untransformedFrame(const UIView& view) {
    CGRect b = view.bounds();
    CGPoint c = view.center();
    CGPoint a = view.layer().anchorPoint();
    return {{c.x - a.x * b.size.width, c.y - a.y * b.size.height}, b.size};
}

bool sizeEqual(CGFloat a, CGFloat b) {
    return std::abs(a - b) < 1e-9;
}

// Required intrinsic sizes stay required: the bias only orders optional ones.
double biased(UILayoutPriority p, double bias) {
    double base = priorityOf(p);
    if (base >= layout::strength::required) return base;
    return std::min(base + bias, layout::strength::required - 1e-3);
}
double effectiveHugging(const UIView& view, UILayoutConstraintAxis axis) {
    return biased(view.contentHuggingPriorityForAxis(axis),
                  UIViewLayoutAccess::intrinsicPriorityBias(view));
}
double effectiveResistance(const UIView& view, UILayoutConstraintAxis axis) {
    return biased(view.contentCompressionResistancePriorityForAxis(axis),
                  UIViewLayoutAccess::intrinsicPriorityBias(view));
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

/// One participant: a view or a layout guide, with its four variables and the constraints the
/// engine adds for it on its own behalf.
struct Item {
    std::uint64_t seq = 0; // creation order: every walk over items goes in this order
    NSObject* object = nullptr;
    UIView* view = nullptr;
    UILayoutGuide* guide = nullptr;
    Vars vars;
    /// The active constraints that name this item, by activation order.
    std::map<std::uint64_t, NSLayoutConstraint*> constraints;
    /// For a view: the guides it owns that take part; for a guide: its owner's item.
    std::vector<Item*> guides;
    Item* owner = nullptr;

    // A view's size is never negative (its frame could not show it).
    Constraint floor[2];

    // A view placed by frame: pinned to its frame in its superview.
    Constraint pin[4];
    bool pinned = false;
    UIView* pinSuperview = nullptr;

    // A view placed by the engine: its intrinsic size, hugged and resisted.
    Constraint hug[2], resist[2];
    CGSize intrinsic{UIViewNoIntrinsicMetric, UIViewNoIntrinsicMetric};
    double hugPriority[2] = {0, 0}, resistPriority[2] = {0, 0};
    bool intrinsicDirty = true;

    // A guide: its rectangle inside its owning view.
    Constraint inset[4];
    bool inseted = false;
    UIEdgeInsets insets;
};

struct ActiveConstraint {
    NSLayoutConstraintRef ref;
    Constraint solved;
    std::uint64_t seq = 0; // activation order
    Item* first = nullptr;
    Item* second = nullptr;
    // For a constraint that measures positions in a reference frame (see referenceWeights):
    // the item of that frame.
    Item* reference = nullptr;
};

struct LayoutEngine::Impl {
    Solver solver;
    std::unordered_map<const NSObject*, std::unique_ptr<Item>> items;
    std::map<std::uint64_t, Item*> itemOrder;
    std::unordered_map<const NSLayoutConstraint*, ActiveConstraint> active;
    /// The active constraints that have a reference frame, by activation order.
    std::map<std::uint64_t, NSLayoutConstraint*> referenced;
    std::uint64_t nextItemSeq = 1, nextConstraintSeq = 1;
    bool dirty = false;
    bool inPass = false;
    bool mayHaveBroken = false; // whether the solver may hold constraints set aside
    bool treesChanged = false;  // a superview changed since references were last checked
    bool factBroken = false;    // a frame pin or guide inset was set aside for a conflict

    Item* find(const NSObject* object) const {
        auto it = items.find(object);
        return it == items.end() ? nullptr : it->second.get();
    }

    Item& ensure(NSObject* object) {
        if (Item* item = find(object)) return *item;
        auto owned = std::make_unique<Item>();
        Item& item = *owned;
        item.seq = nextItemSeq++;
        item.object = object;
        item.view = dynamic_cast<UIView*>(object);
        item.guide = dynamic_cast<UILayoutGuide*>(object);
        std::string base = object->className();
        item.vars = {Variable(base + ".x"), Variable(base + ".y"), Variable(base + ".w"),
                     Variable(base + ".h")};
        items.emplace(object, std::move(owned));
        itemOrder.emplace(item.seq, &item);
        // Frames are relative to the superview (or owner), so it takes part too.
        if (item.view && item.view->superview()) ensure(item.view->superview());
        if (item.guide && item.guide->owningView()) {
            Item& owner = ensure(item.guide->owningView());
            owner.guides.push_back(&item);
            item.owner = &owner;
        }
        // A frame and a size of at least nothing are facts, in place before any constraint
        // that names the view, so that a constraint contradicting them is the one set aside.
        if (item.view) {
            item.floor[0] = Constraint(Expression(item.vars.w), Relation::greaterOrEqual);
            item.floor[1] = Constraint(Expression(item.vars.h), Relation::greaterOrEqual);
            for (auto& c : item.floor)
                noteFact(solver.addConstraint(c));
            if (item.view->translatesAutoresizingMaskIntoConstraints()) syncPin(item);
        }
        dirty = true;
        return item;
    }

    void removeSolverConstraint(Constraint& c) {
        if (c) solver.removeConstraint(c);
        c = Constraint();
    }

    void unpin(Item& item) {
        if (!item.pinned) return;
        for (auto& c : item.pin)
            removeSolverConstraint(c);
        item.pinned = false;
        item.pinSuperview = nullptr;
        // A constraint that only conflicted with the frame may hold now.
        retryBroken();
    }

    void dropIntrinsic(Item& item) {
        for (int axis = 0; axis < 2; ++axis) {
            removeSolverConstraint(item.hug[axis]);
            removeSolverConstraint(item.resist[axis]);
        }
        item.intrinsic = {UIViewNoIntrinsicMetric, UIViewNoIntrinsicMetric};
        item.intrinsicDirty = true;
    }

    void dropInsets(Item& item) {
        for (auto& c : item.inset)
            removeSolverConstraint(c);
        item.inseted = false;
    }

    // Frame pins and guide insets are facts the host set; a conflict must break a constraint,
    // never them.
    void noteFact(layout::Status status) {
        if (status == layout::Status::unsatisfiable) {
            mayHaveBroken = true;
            factBroken = true;
        }
    }

    // Pins a frame-placed view to its frame: x − super.x == frame.x and so on.
    bool syncPin(Item& item) {
        UIView& view = *item.view;
        UIView* superview = view.superview();
        CGRect f = untransformedFrame(view);
        const double constants[4] = {-layoutNumber(f.origin.x), -layoutNumber(f.origin.y),
                                     -layoutNumber(std::max<CGFloat>(0, f.size.width)),
                                     -layoutNumber(std::max<CGFloat>(0, f.size.height))};
        if (item.pinned && item.pinSuperview == superview) {
            bool changed = false;
            for (int i = 0; i < 4; ++i) {
                if (item.pin[i].expression().constant() != constants[i]) {
                    noteFact(solver.setConstant(item.pin[i], constants[i]));
                    changed = true;
                }
            }
            return changed;
        }
        unpin(item);
        const Vars& v = item.vars;
        Expression x(v.x), y(v.y);
        if (superview) {
            const Vars& s = ensure(superview).vars;
            x -= Expression(s.x);
            y -= Expression(s.y);
        }
        item.pin[0] = Constraint(x + constants[0], Relation::equal);
        item.pin[1] = Constraint(y + constants[1], Relation::equal);
        item.pin[2] = Constraint(Expression(v.w) + constants[2], Relation::equal);
        item.pin[3] = Constraint(Expression(v.h) + constants[3], Relation::equal);
        for (auto& c : item.pin)
            noteFact(solver.addConstraint(c));
        item.pinned = true;
        item.pinSuperview = superview;
        return true;
    }

    bool setIntrinsicAxis(Item& item, int axis, CGFloat value) {
        UIView& view = *item.view;
        auto ax = static_cast<UILayoutConstraintAxis>(axis);
        double hugging = effectiveHugging(view, ax);
        double resisting = effectiveResistance(view, ax);
        CGFloat old = axis == 0 ? item.intrinsic.width : item.intrinsic.height;
        bool has = item.hug[axis] ? true : false;
        if (value == UIViewNoIntrinsicMetric || !std::isfinite(value)) {
            if (!has) return false;
            removeSolverConstraint(item.hug[axis]);
            removeSolverConstraint(item.resist[axis]);
            return true;
        }
        value = layoutNumber(std::max<CGFloat>(0, value));
        const Variable& size = axis == 0 ? item.vars.w : item.vars.h;
        if (has && item.hugPriority[axis] == hugging && item.resistPriority[axis] == resisting) {
            if (sizeEqual(old, value)) return false;
            solver.setConstant(item.hug[axis], -value);
            solver.setConstant(item.resist[axis], -value);
            return true;
        }
        removeSolverConstraint(item.hug[axis]);
        removeSolverConstraint(item.resist[axis]);
        item.hug[axis] = Constraint(Expression(size) - value, Relation::lessOrEqual, hugging);
        item.resist[axis] =
            Constraint(Expression(size) - value, Relation::greaterOrEqual, resisting);
        solver.addConstraint(item.hug[axis]);
        solver.addConstraint(item.resist[axis]);
        item.hugPriority[axis] = hugging;
        item.resistPriority[axis] = resisting;
        return true;
    }

    bool syncIntrinsic(Item& item) {
        UIView& view = *item.view;
        bool priorityMoved = false;
        for (int axis = 0; axis < 2; ++axis) {
            auto ax = static_cast<UILayoutConstraintAxis>(axis);
            if (item.hug[axis] && (item.hugPriority[axis] != effectiveHugging(view, ax) ||
                                   item.resistPriority[axis] != effectiveResistance(view, ax)))
                priorityMoved = true;
        }
        if (!item.intrinsicDirty && !priorityMoved) return false;
        item.intrinsicDirty = false;
        // A wrapping view is asked at the width it has; the height-for-width round corrects it
        // once the new width is solved.
        CGSize size = view.intrinsicHeightDependsOnWidth() && item.vars.w.value() > 0
                          ? view.intrinsicContentSizeForWidth(item.vars.w.value())
                          : view.intrinsicContentSize();
        bool changed = setIntrinsicAxis(item, 0, size.width);
        changed |= setIntrinsicAxis(item, 1, size.height);
        item.intrinsic = size;
        return changed;
    }

    bool syncGuide(Item& item) {
        UIView* owner = item.guide->owningView();
        if (!owner || item.guide->kind() == UILayoutGuide::Kind::custom) return false;
        UIEdgeInsets insets = item.guide->kind() == UILayoutGuide::Kind::safeArea
                                  ? owner->safeAreaInsets()
                                  : owner->layoutMargins();
        const double constants[4] = {-layoutNumber(insets.left), -layoutNumber(insets.top),
                                     layoutNumber(insets.left + insets.right),
                                     layoutNumber(insets.top + insets.bottom)};
        if (item.inseted) {
            if (insets == item.insets) return false;
            for (int i = 0; i < 4; ++i)
                noteFact(solver.setConstant(item.inset[i], constants[i]));
            item.insets = insets;
            return true;
        }
        const Vars& g = item.vars;
        const Vars& o = ensure(owner).vars;
        item.inset[0] =
            Constraint(Expression(g.x) - Expression(o.x) + constants[0], Relation::equal);
        item.inset[1] =
            Constraint(Expression(g.y) - Expression(o.y) + constants[1], Relation::equal);
        item.inset[2] =
            Constraint(Expression(g.w) - Expression(o.w) + constants[2], Relation::equal);
        item.inset[3] =
            Constraint(Expression(g.h) - Expression(o.h) + constants[3], Relation::equal);
        for (auto& c : item.inset)
            noteFact(solver.addConstraint(c));
        item.inseted = true;
        item.insets = insets;
        return true;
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
            if (item->view) {
                UIView& view = *item->view;
                if (view.superview()) ensure(view.superview());
                if (view.translatesAutoresizingMaskIntoConstraints()) {
                    if (item->hug[0] || item->hug[1]) {
                        dropIntrinsic(*item);
                        changed = true;
                    }
                    changed |= syncPin(*item);
                } else {
                    if (item->pinned) {
                        unpin(*item);
                        changed = true;
                    }
                    changed |= syncIntrinsic(*item);
                }
            } else if (item->guide) {
                changed |= syncGuide(*item);
            }
        }
        if (factBroken) {
            reinstateFacts();
            changed = true;
        }
        return changed;
    }

    /// A frame or inset was set aside: takes every constraint out, puts the facts back, then
    /// the constraints in the order they were activated, so that those contradicting a fact
    /// are the ones set aside (and reported broken).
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
            for (auto [facts, n] : {std::pair{item->floor, 2}, {item->pin, 4}, {item->inset, 4}}) {
                for (int i = 0; i < n; ++i) {
                    if (!facts[i] || !solver.isBroken(facts[i])) continue;
                    solver.removeConstraint(facts[i]);
                    solver.addConstraint(facts[i]);
                }
            }
        }
        for (ActiveConstraint* record : all)
            note(solver.addConstraint(record->solved));
    }

    /// Asks wrapping views for their height at the width they were just given.
    bool syncHeightForWidth() {
        bool changed = false;
        for (auto& [seq, item] : itemOrder) {
            if (!item->view || item->view->translatesAutoresizingMaskIntoConstraints()) continue;
            if (!item->view->intrinsicHeightDependsOnWidth()) continue;
            CGSize size = item->view->intrinsicContentSizeForWidth(item->vars.w.value());
            if (!sizeEqual(size.height, item->intrinsic.height)) {
                changed |= setIntrinsicAxis(*item, 1, size.height);
                item->intrinsic.height = size.height;
            }
        }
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
        // One walk up per view gives both its tree and its depth.
        std::vector<std::pair<int, Item*>> placed;
        for (auto& [seq, item] : itemOrder) {
            UIView* view = item->view;
            if (!view || view->translatesAutoresizingMaskIntoConstraints()) continue;
            int depth = 0;
            UIView* top = view;
            for (; top->superview(); top = top->superview())
                ++depth;
            if (top == root) placed.emplace_back(depth, item);
        }
        // Outer views first, so that a view's layoutSubviews sees its final size.
        std::stable_sort(placed.begin(), placed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [depth, item] : placed) {
            UIView* view = item->view;
            const Vars& v = item->vars;
            double left = snap(v.x.value()), right = snap(v.x.value() + v.w.value());
            double top = snap(v.y.value()), bottom = snap(v.y.value() + v.h.value());
            double originX = 0, originY = 0;
            if (UIView* s = view->superview()) {
                if (Item* si = find(s)) {
                    originX = snap(si->vars.x.value());
                    originY = snap(si->vars.y.value());
                }
            }
            CGSize size{std::max(0.0, right - left), std::max(0.0, bottom - top)};
            CGPoint anchor = view->layer().anchorPoint();
            CGRect bounds = view->bounds();
            if (bounds.size != size) view->setBounds({bounds.origin, size});
            CGPoint center{left - originX + anchor.x * size.width,
                           top - originY + anchor.y * size.height};
            if (view->center() != center) view->setCenter(center);
        }
    }

    // A constraint set aside for a conflict gets another chance once something left the system.
    void retryBroken() {
        if (!mayHaveBroken) return;
        for (const Constraint& c : solver.brokenConstraints()) {
            solver.removeConstraint(c);
            solver.addConstraint(c);
        }
        mayHaveBroken = !solver.brokenConstraints().empty();
    }

    void note(layout::Status status) {
        if (status == layout::Status::unsatisfiable) mayHaveBroken = true;
    }

    void deactivate(NSLayoutConstraint& c) {
        auto it = active.find(&c);
        if (it == active.end()) return;
        ActiveConstraint record = std::move(it->second);
        active.erase(it);
        referenced.erase(record.seq);
        solver.removeConstraint(record.solved);
        retryBroken();
        if (record.first) record.first->constraints.erase(record.seq);
        if (record.second) record.second->constraints.erase(record.seq);
        dirty = true;
    }

    /// Every item of the subtree: its views and the guides they own, in tree order.
    void collectSubtree(UIView& root, std::vector<Item*>& out) const {
        for (std::vector<UIView*> stack{&root}; !stack.empty();) {
            UIView* v = stack.back();
            stack.pop_back();
            if (Item* item = find(v)) {
                out.push_back(item);
                out.insert(out.end(), item->guides.begin(), item->guides.end());
            }
            for (auto it = v->subviews().rbegin(); it != v->subviews().rend(); ++it)
                stack.push_back(it->get());
        }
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
    d.note(d.solver.addConstraint(record.solved));
    first.constraints.emplace(record.seq, &constraint);
    if (second) second->constraints.emplace(record.seq, &constraint);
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
    impl_->note(impl_->solver.setConstant(it->second.solved, rebuilt.constant()));
    impl_->dirty = true;
}

void LayoutEngine::priorityChanged(NSLayoutConstraint& constraint) {
    auto it = impl_->active.find(&constraint);
    if (it == impl_->active.end()) return;
    double priority = priorityOf(constraint.priority());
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
    return it != impl_->active.end() && impl_->solver.isBroken(it->second.solved);
}

void LayoutEngine::translatesChanged(UIView& view) {
    // A view handed to the engine takes part even before anything constrains it, so that its
    // intrinsic size applies.
    Item& item = impl_->ensure(&view);
    // Let go of the frame at once, so that constraints activated right after this hold.
    if (!view.translatesAutoresizingMaskIntoConstraints()) impl_->unpin(item);
    item.intrinsicDirty = true;
    impl_->dirty = true;
}

void LayoutEngine::superviewChanged(UIView& view) {
    Item* item = impl_->find(&view);
    impl_->treesChanged = true;
    if (!item) return;
    if (view.superview()) impl_->ensure(view.superview());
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

void LayoutEngine::intrinsicSizeInvalidated(UIView& view) {
    if (Item* item = impl_->find(&view)) {
        item->intrinsicDirty = true;
        impl_->dirty = true;
    }
}

void LayoutEngine::huggingChanged(UIView& view) {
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
    d.unpin(*item);
    d.dropIntrinsic(*item);
    d.dropInsets(*item);
    for (auto& c : item->floor)
        d.removeSolverConstraint(c);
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
    // Items pinned or inset against this one re-pin at the next sync.
    for (auto& [seq, other] : d.itemOrder) {
        if (other->pinSuperview == object) d.unpin(*other);
        if (other->owner == item) {
            d.dropInsets(*other);
            other->owner = nullptr;
        }
    }
    if (item->owner) {
        auto& siblings = item->owner->guides;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), item), siblings.end());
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
        if (d.sync()) d.dirty = true;
        if (!d.dirty && !UIViewLayoutAccess::treeNeedsLayout(*root)) break;
        if (d.dirty) {
            d.dirty = false;
            d.solver.updateVariables();
            for (int pass = 0; pass < 3 && d.syncHeightForWidth(); ++pass)
                d.solver.updateVariables();
            d.applyFrames(root);
        }
        UIViewLayoutAccess::layoutTree(*root);
    }
    d.inPass = false;
}

CGSize LayoutEngine::fittingSize(UIView& view, CGSize target, UILayoutPriority horizontal,
                                 UILayoutPriority vertical) {
    auto& d = *impl_;
    // A private system of the view's own subtree, so the view's place in a larger tree does
    // not leak into its fitting size.
    Solver solver;
    std::unordered_map<const NSObject*, Vars> vars;
    auto varsOf = [&](const NSObject* object) -> Vars& { return vars[object]; };
    std::vector<UIView*> subtree;
    for (std::vector<UIView*> stack{&view}; !stack.empty();) {
        UIView* v = stack.back();
        stack.pop_back();
        subtree.push_back(v);
        for (auto& s : v->subviews())
            stack.push_back(s.get());
    }
    // A guide is its owner's bounds less the margins; the safe area is empty in isolation.
    auto tieGuide = [&](NSObject* object) {
        auto guide = dynamic_cast<UILayoutGuide*>(object);
        // A custom guide (a stack's spacer) is placed by its constraints alone.
        if (!guide || vars.count(guide) || !guide->owningView() ||
            guide->kind() == UILayoutGuide::Kind::custom)
            return;
        Vars& g = varsOf(guide);
        Vars& o = varsOf(guide->owningView());
        UIEdgeInsets in = guide->kind() == UILayoutGuide::Kind::margins
                              ? guide->owningView()->layoutMargins()
                              : UIEdgeInsetsZero;
        solver.addConstraint(Expression(g.x) - Expression(o.x) == in.left);
        solver.addConstraint(Expression(g.y) - Expression(o.y) == in.top);
        solver.addConstraint(Expression(g.w) - Expression(o.w) == -(in.left + in.right));
        solver.addConstraint(Expression(g.h) - Expression(o.h) == -(in.top + in.bottom));
    };
    std::unordered_set<const NSLayoutConstraint*> seen;
    auto addConstraintsOf = [&](const NSObject* object) {
        Item* item = d.find(object);
        if (!item) return;
        for (auto& [seq, c] : item->constraints) {
            if (!seen.insert(c).second) continue;
            NSObject* a = c->firstItem();
            NSObject* b = c->secondItem();
            if (!inSubtreeOf(a, view) || !inSubtreeOf(b, view)) continue;
            tieGuide(a);
            tieGuide(b);
            UIView* reference = needsReference(*c) ? referenceViewOf(*c) : nullptr;
            if (reference && !reference->isDescendantOfView(&view)) reference = nullptr;
            solver.addConstraint(buildConstraint(*c, a ? &varsOf(a) : nullptr,
                                                 b ? &varsOf(b) : nullptr,
                                                 reference ? &varsOf(reference) : nullptr));
        }
    };
    // Wrapping views get their height asked again at the width they are given.
    struct Wrapping {
        UIView* view;
        Constraint hug, resist;
    };
    std::vector<Wrapping> wrapping;
    for (UIView* v : subtree) {
        Vars& own = varsOf(v);
        if (v != &view && v->translatesAutoresizingMaskIntoConstraints()) {
            CGRect f = untransformedFrame(*v);
            Vars& s = varsOf(v->superview());
            solver.addConstraint(Expression(own.x) - Expression(s.x) == f.origin.x);
            solver.addConstraint(Expression(own.y) - Expression(s.y) == f.origin.y);
            solver.addConstraint(Expression(own.w) == f.size.width);
            solver.addConstraint(Expression(own.h) == f.size.height);
        } else {
            CGSize size = v->intrinsicContentSize();
            for (int axis = 0; axis < 2; ++axis) {
                CGFloat value = axis == 0 ? size.width : size.height;
                if (value == UIViewNoIntrinsicMetric || !std::isfinite(value)) continue;
                auto ax = static_cast<UILayoutConstraintAxis>(axis);
                Expression e(axis == 0 ? own.w : own.h);
                Constraint hug(e - value, Relation::lessOrEqual, effectiveHugging(*v, ax));
                Constraint resist(e - value, Relation::greaterOrEqual, effectiveResistance(*v, ax));
                solver.addConstraint(hug);
                solver.addConstraint(resist);
                if (axis == 1 && v->intrinsicHeightDependsOnWidth())
                    wrapping.push_back({v, hug, resist});
            }
        }
        addConstraintsOf(v);
        if (Item* item = d.find(v))
            for (Item* guide : item->guides)
                addConstraintsOf(guide->object);
    }
    Vars& root = varsOf(&view);
    solver.addConstraint(Expression(root.x) == 0.0);
    solver.addConstraint(Expression(root.y) == 0.0);
    solver.addConstraint(Constraint(Expression(root.w) - layoutNumber(target.width),
                                    Relation::equal, priorityOf(horizontal)));
    solver.addConstraint(Constraint(Expression(root.h) - layoutNumber(target.height),
                                    Relation::equal, priorityOf(vertical)));
    solver.updateVariables();
    if (!wrapping.empty()) {
        for (auto& w : wrapping) {
            CGFloat height = w.view->intrinsicContentSizeForWidth(varsOf(w.view).w.value()).height;
            solver.setConstant(w.hug, -height);
            solver.setConstant(w.resist, -height);
        }
        solver.updateVariables();
    }
    return {std::max(0.0, root.w.value()), std::max(0.0, root.h.value())};
}

CGRect LayoutEngine::guideFrame(const UILayoutGuide& guide) const {
    Item* item = impl_->find(&guide);
    UIView* owner = guide.owningView();
    if (!item || !owner) {
        if (!owner) return CGRectZero;
        CGRect b = owner->bounds();
        UIEdgeInsets in = guide.kind() == UILayoutGuide::Kind::safeArea  ? owner->safeAreaInsets()
                          : guide.kind() == UILayoutGuide::Kind::margins ? owner->layoutMargins()
                                                                         : UIEdgeInsetsZero;
        return UIEdgeInsetsInsetRect({CGPointZero, b.size}, in);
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
