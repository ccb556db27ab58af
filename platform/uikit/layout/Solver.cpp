#include "platform/uikit/layout/Solver.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <unordered_map>
#include <utility>

// The tableau.
//
// Symbols are external (a variable, unrestricted), slack and error (restricted to ≥ 0) and
// dummy (fixed at 0: the marker of a required equality). Rows are `basic = constant + Σ a·s`.
//
// Rows whose basic symbol is restricted ("restricted rows") are kept in canonical form: they
// and the objective hold only parametric restricted symbols, never an external one. The
// simplex iterations (primal and dual) see nothing else, so unrestricted variables never
// enter or leave the basis there.
//
// Rows whose basic symbol is external ("definitions") may name other basic symbols: a chain
// x[i+1] == x[i] + w[i] + 8 stays three terms long instead of growing with i, as it would if
// every definition were expanded into parametric symbols. They impose nothing on the
// restricted symbols, so they never take part in a ratio test; values are read through them
// in dependency order (they form a DAG). A definition is expanded only when a new restricted
// row needs a variable's value in parametric terms, or to keep the DAG acyclic.
//
// Every row is a linear combination of the constraints' equations; the removal and constant
// edits below rely on that (a constraint's own symbols appear only where its equation does).

namespace pelmora::layout {

namespace {
using Sym = std::uint32_t;
constexpr Sym kNone = 0xffffffffu;
// Values within this of zero are zero where a constant is tested: a redundant equality, a
// phase-one optimum, a dummy row.
constexpr double kEpsilon = 1e-8;
// Phase one of adding a constraint minimises an artificial variable at a level above every
// priority, so the same lexicographic simplex does both phases.
constexpr double kArtificialLevel = 1e9;
// Tolerance for ties in ratio tests (Bland's rule breaks ties by symbol, against cycling).
constexpr double kTie = 1e-12;

// Objective coefficients are sums of products of O(1) numbers: dust left by cancellation at a
// high level must not mask a real negative cost at a lower one, so they get a coarser zero.
constexpr double kCostEpsilon = 1e-6;

// Zero tests on coefficients are relative to what produced them. A product a·b is as real as
// its factors however small it is, and dropping it loses a term that a wide-ratio row may
// multiply by a million elsewhere (a 5e-9 term dropped under an absolute zero of 1e-8 broke
// a required row by 4 points), so only underflow-sized products go. A sum whose terms were of
// size `scale` carries their rounding: what is left after they cancel down to kCancellation
// of it is that rounding, not a coefficient, and a pivot on it would amplify the rounding
// into the layout (6e6·s − 6e6·(1 + k·2⁻⁵²)·s left 1.2e-7·s).
constexpr double kDrop = 1e-15;
constexpr double kCancellation = 1e-11;
// Pivots smaller than this are never taken, and a row may end this far below zero when a
// larger pivot is preferred to it (Harris's ratio test).
constexpr double kPivot = 1e-9;
constexpr double kFeasibility = 1e-9;
// After solving, each required constraint must hold to this fraction of the size of its
// terms; past it, the tableau is rebuilt (see Impl::rebuild).
constexpr double kVerify = 1e-7;
// The numbers layouts use: points within kLayoutValue, multipliers within kLayoutRatio of 1.
// Constants within kLayoutValue also round by less than 1e-9 as they move (see Impl::shift).
constexpr double kLayoutValue = 1e6;
constexpr double kLayoutRatio = 1e3;
// Values evaluated from numbers up to this size are trusted without a check: their rounding
// stays below what a required row of unit-sized terms bears (kVerify) even through
// kLayoutRatio coefficients that pivots left some tens of units in the last place off.
constexpr double kTrustedScale = 1e4;

inline bool nearZero(double v) {
    return v < kEpsilon && v > -kEpsilon;
}
inline bool negligible(double v) {
    return v < kDrop && v > -kDrop;
}
inline bool cancelled(double sum, double scale) {
    return negligible(sum) || std::fabs(sum) <= kCancellation * scale;
}
inline bool costZero(double v) {
    return v < kCostEpsilon && v > -kCostEpsilon;
}
} // namespace

const char* describe(Status status) {
    switch (status) {
    case Status::ok:
        return "ok";
    case Status::unsatisfiable:
        return "required constraint cannot be satisfied";
    case Status::duplicateConstraint:
        return "constraint already added";
    case Status::unknownConstraint:
        return "unknown constraint";
    case Status::duplicateEditVariable:
        return "edit variable already added";
    case Status::unknownEditVariable:
        return "unknown edit variable";
    case Status::invalidStrength:
        return "invalid strength";
    case Status::invalidValue:
        return "value is not finite";
    case Status::outOfRange:
        return "value outside the solver's range (constants up to 1e15, coefficients 1e-6 to "
               "1e9)";
    case Status::nullConstraint:
        return "empty constraint handle";
    }
    return "unknown status";
}

namespace {

/// The rows that hold a symbol: most symbols sit in three rows or fewer, so those stay inline
/// and a system of thousands of constraints allocates a column only for the few that spread.
class SymbolColumn {
public:
    SymbolColumn() = default;
    SymbolColumn(const SymbolColumn&) = delete;
    SymbolColumn& operator=(const SymbolColumn&) = delete;
    SymbolColumn(SymbolColumn&& other) noexcept { *this = std::move(other); }
    SymbolColumn& operator=(SymbolColumn&& other) noexcept {
        if (this == &other) return *this;
        size_ = other.size_;
        heap_ = std::move(other.heap_);
        std::copy(other.inline_, other.inline_ + kInline, inline_);
        other.size_ = 0;
        return *this;
    }

    std::uint32_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const std::uint32_t* begin() const { return data(); }
    const std::uint32_t* end() const { return data() + size_; }
    std::uint32_t back() const { return data()[size_ - 1]; }
    std::uint32_t& operator[](std::uint32_t i) { return data()[i]; }

    void push_back(std::uint32_t r) {
        if (size_ < kInline) {
            inline_[size_++] = r;
            return;
        }
        if (size_ == kInline) heap_.assign(inline_, inline_ + kInline);
        heap_.push_back(r);
        ++size_;
    }
    void pop_back() {
        if (--size_ == kInline) {
            std::copy(heap_.begin(), heap_.begin() + kInline, inline_);
            heap_.clear();
        } else if (size_ > kInline) {
            heap_.pop_back();
        }
    }
    void clear() {
        size_ = 0;
        heap_.clear();
    }
    void release() {
        clear();
        heap_.shrink_to_fit();
    }

private:
    static constexpr std::uint32_t kInline = 3;
    std::uint32_t* data() { return size_ > kInline ? heap_.data() : inline_; }
    const std::uint32_t* data() const { return size_ > kInline ? heap_.data() : inline_; }

    std::uint32_t size_ = 0;
    std::uint32_t inline_[kInline] = {};
    std::vector<std::uint32_t> heap_;
};

} // namespace

struct Solver::Impl {
    enum class Kind : std::uint8_t { external, slack, error, dummy };

    struct Cell {
        Sym sym;
        std::uint32_t colPos; // index of this row in the symbol's column
        double coeff;
    };
    struct Row {
        double constant = 0;
        Sym basic = kNone;
        std::vector<Cell> terms; // sorted by symbol
    };
    struct Level {
        double level;
        double coeff;
    };
    // What reading values touches comes first, in one cache line with the column.
    struct SymbolInfo {
        std::uint32_t row = kNone; // the row where it is basic
        Kind kind = Kind::external;
        bool live = false, inHeap = false, dirty = false, artificial = false;
        double value = 0;
        SymbolColumn column;     // the rows that hold the symbol
        std::vector<Level> cost; // objective coefficient per level, highest first
        std::uint32_t evalVisit = 0, evalDone = 0, expandVisit = 0, accStamp = 0, kappaStamp = 0,
                      searchStamp = 0;
        // A definition's depth: above every definition its row names when it was made, so
        // that expansion can take definitions deepest first (see expand).
        std::uint32_t rank = 0;
        bool queued = false;
        double acc = 0, kappa = 0, accScale = 0, kappaScale = 0;
    };
    // A row under construction: 0 = constant + Σ a·s.
    struct Linear {
        double constant = 0;
        std::vector<std::pair<Sym, double>> terms;
    };
    struct VarEntry {
        Variable variable;
        Sym sym;
        std::uint32_t refs;
    };
    struct Record {
        Constraint constraint;
        Sym marker = kNone, other = kNone;
        double sign = 1;     // the row holds sign × expression (−1 for ≤)
        double constant = 0; // the expression constant the tableau holds
        double priority = strength::required;
        std::uint64_t seq = 0;
        std::uint32_t check = kNone; // in checks, while checksValid
        bool broken = false;
        bool edit = false;
    };

    // Symbols are numbered in creation order and never reused, so a system's pivots (Bland's
    // rule, ties by symbol) depend only on its own history, not on what came and went before.
    // Dead numbers are squeezed out, keeping the order, once they outnumber the live ones.
    std::vector<SymbolInfo> syms;
    // Each symbol's row again, packed: the value plan reads it for every restricted symbol a
    // definition names, and restricted pivots change it without touching definitions.
    std::vector<std::uint32_t> symRow;
    void setRow(Sym s, std::uint32_t r) {
        syms[s].row = r;
        symRow[s] = r;
    }
    std::size_t deadSyms = 0;
    std::vector<Row> rows;
    std::vector<std::uint32_t> freeRows;
    std::vector<VarEntry> vars;
    std::unordered_map<const void*, std::uint32_t> varIndex;
    std::unordered_map<const void*, Record> records;
    std::unordered_map<const void*, Constraint> edits;
    std::uint64_t nextSeq = 1;
    std::size_t brokenCount = 0;
    // The held required constraints in a form cheap to check after every solve: each with
    // its terms as (value, coefficient), rebuilt after any change but a constant's.
    struct Check {
        double constant;
        Relation relation;
        std::uint32_t begin, end; // in checkTerms
    };
    std::vector<Check> checks;
    std::vector<std::pair<const double*, double>> checkTerms;
    bool checksValid = false;
    // Whether the tableau holds numbers outside what layouts use (constants past
    // kLayoutValue, coefficients outside 1/kLayoutRatio…kLayoutRatio) since it was built.
    // Rounding in such a tableau can surface after any move of a constant, so every solve is
    // checked; inside them only the solves `unverified` names.
    bool beyondLayout = false;
    // Whether rows were pivoted, added or taken out, or a constraint's constant changed, since
    // the values were last found to hold every required constraint (see Solver::setConstant).
    bool unverified = true;

    std::vector<Sym> heap; // candidates to enter: restricted symbols with negative cost
    std::vector<Sym> dirty;
    std::vector<Sym> infeasible;
    std::vector<Sym> artificialTouched;
    bool artificialPhase = false;
    bool dummyViolated = false;
    // Definitions in dependency order, for reading every value in one pass; rebuilt after
    // any definition changes shape.
    std::vector<Sym> definitionOrder;
    bool definitionOrderValid = false;
    std::uint32_t evalEpoch = 0, expandEpoch = 0, accEpoch = 0, kappaEpoch = 0, searchEpoch = 0;
    std::vector<std::pair<std::uint32_t, Sym>> pendingQueue; // expand's definitions, by rank
    std::vector<std::pair<Sym, Sym>> dependents;             // acyclicSubject's search

    // Scratch buffers, kept to avoid allocating in the hot paths.
    std::vector<Cell> mergedTerms;
    std::vector<Level> mergedLevels, levelCopy;
    std::vector<std::uint32_t> scratchRows;
    std::vector<Sym> stack, touched;
    std::vector<std::uint32_t> dust; // rows holding a leaving marker only by rounding
    std::vector<std::pair<Sym, std::uint32_t>> dfs;
    Linear linear;

    // ---- symbols and rows -------------------------------------------------------------

    bool isBasic(Sym s) const { return syms[s].row != kNone; }
    bool isRestricted(Sym s) const { return syms[s].kind != Kind::external; }

    Sym newSymbol(Kind kind) {
        Sym s = Sym(syms.size());
        syms.emplace_back();
        symRow.push_back(kNone);
        SymbolInfo& info = syms[s];
        info.kind = kind;
        info.live = true;
        info.row = kNone;
        info.cost.clear();
        info.column.clear();
        return s;
    }

    void releaseSymbol(Sym s) {
        SymbolInfo& info = syms[s];
        if (info.row != kNone) dropRow(info.row);
        while (!info.column.empty()) {
            std::uint32_t r = info.column.back();
            eraseTerm(r, findTerm(r, s));
        }
        info.cost.clear();
        info.column.release();
        info.cost.shrink_to_fit();
        info.live = false;
        ++deadSyms;
    }

    // Renumbers the live symbols densely in their order; called between operations only.
    void compactSymbols() {
        if (deadSyms < 1024 || deadSyms < syms.size() / 2) return;
        std::vector<Sym> renumber(syms.size(), kNone);
        Sym next = 0;
        for (Sym s = 0; s < syms.size(); ++s) {
            if (!syms[s].live) continue;
            renumber[s] = next;
            if (next != s) syms[next] = std::move(syms[s]);
            ++next;
        }
        syms.resize(next);
        symRow.resize(next);
        for (Sym t = 0; t < next; ++t)
            symRow[t] = syms[t].row;
        deadSyms = 0;
        auto remap = [&](Sym& s) {
            if (s != kNone) s = renumber[s];
        };
        // The map keeps the order, so rows stay sorted by symbol.
        for (Row& row : rows) {
            remap(row.basic);
            for (Cell& t : row.terms)
                remap(t.sym);
        }
        for (VarEntry& v : vars)
            remap(v.sym);
        for (auto& [key, rec] : records) {
            remap(rec.marker);
            remap(rec.other);
        }
        auto remapList = [&](std::vector<Sym>& list) {
            std::size_t kept = 0;
            for (Sym s : list)
                if (renumber[s] != kNone) list[kept++] = renumber[s];
            list.resize(kept);
        };
        remapList(heap);
        std::make_heap(heap.begin(), heap.end(), std::greater<Sym>());
        remapList(dirty);
        remapList(infeasible);
        remapList(artificialTouched);
        definitionOrderValid = false;
    }

    std::uint32_t allocRow() {
        if (!freeRows.empty()) {
            std::uint32_t r = freeRows.back();
            freeRows.pop_back();
            return r;
        }
        rows.emplace_back();
        return std::uint32_t(rows.size() - 1);
    }

    void dropRow(std::uint32_t r) {
        Row& row = rows[r];
        if (!isRestricted(row.basic)) planValid = false;
        if (!isRestricted(row.basic)) definitionOrderValid = false;
        for (const Cell& t : row.terms)
            columnErase(t.sym, t.colPos);
        row.terms.clear();
        setRow(row.basic, kNone);
        row.basic = kNone;
        row.constant = 0;
        freeRows.push_back(r);
    }

    std::size_t findTerm(std::uint32_t r, Sym s) const {
        const std::vector<Cell>& t = rows[r].terms;
        auto it = std::lower_bound(t.begin(), t.end(), s,
                                   [](const Cell& term, Sym sym) { return term.sym < sym; });
        return (it != t.end() && it->sym == s) ? std::size_t(it - t.begin()) : t.size();
    }

    double coefficient(std::uint32_t r, Sym s) const {
        std::size_t i = findTerm(r, s);
        return i < rows[r].terms.size() ? rows[r].terms[i].coeff : 0;
    }

    std::uint32_t columnInsert(Sym s, std::uint32_t r) {
        SymbolColumn& column = syms[s].column;
        column.push_back(r);
        return std::uint32_t(column.size() - 1);
    }

    void columnErase(Sym s, std::uint32_t pos) {
        SymbolColumn& column = syms[s].column;
        std::uint32_t last = std::uint32_t(column.size() - 1);
        if (pos != last) {
            std::uint32_t moved = column[last];
            column[pos] = moved;
            rows[moved].terms[findTerm(moved, s)].colPos = pos;
        }
        column.pop_back();
    }

    void eraseTerm(std::uint32_t r, std::size_t i) {
        if (!isRestricted(rows[r].basic)) planValid = false;
        Row& row = rows[r];
        columnErase(row.terms[i].sym, row.terms[i].colPos);
        row.terms.erase(row.terms.begin() + std::ptrdiff_t(i));
    }

    void insertTerm(std::uint32_t r, Sym s, double coeff) {
        if (!isRestricted(rows[r].basic)) planValid = false;
        std::uint32_t pos = columnInsert(s, r);
        std::vector<Cell>& t = rows[r].terms;
        auto it = std::lower_bound(t.begin(), t.end(), s,
                                   [](const Cell& term, Sym sym) { return term.sym < sym; });
        t.insert(it, Cell{s, pos, coeff});
    }

    // rows[r] holds s; s is basic in rows[from], which is canonical. Replaces s by its row.
    void substitute(std::uint32_t r, Sym s, std::uint32_t from) {
        Row& row = rows[r];
        if (!isRestricted(row.basic)) definitionOrderValid = false;
        const Row& src = rows[from];
        std::size_t at = findTerm(r, s);
        double a = row.terms[at].coeff;
        columnErase(s, row.terms[at].colPos);
        row.constant += a * src.constant;
        mergedTerms.clear();
        mergedTerms.reserve(row.terms.size() + src.terms.size());
        auto i = row.terms.begin(), ie = row.terms.end();
        auto j = src.terms.begin(), je = src.terms.end();
        while (i != ie || j != je) {
            if (i != ie && i->sym == s) {
                ++i;
            } else if (j == je || (i != ie && i->sym < j->sym)) {
                mergedTerms.push_back(*i++);
            } else if (i == ie || j->sym < i->sym) {
                double c = a * j->coeff;
                if (!negligible(c)) {
                    mergedTerms.push_back(Cell{j->sym, columnInsert(j->sym, r), c});
                }
                ++j;
            } else {
                double c = i->coeff + a * j->coeff;
                if (cancelled(c, std::fabs(i->coeff))) {
                    columnErase(i->sym, i->colPos);
                } else {
                    mergedTerms.push_back(Cell{i->sym, i->colPos, c});
                }
                ++i;
                ++j;
            }
        }
        row.terms.swap(mergedTerms);
    }

    void noteValue(double value) { beyondLayout = beyondLayout || std::fabs(value) > kLayoutValue; }
    void noteNumbers(const Record& rec) {
        noteValue(rec.constant);
        for (const Term& t : Solver::dataOf(rec.constraint).expression.terms()) {
            double m = std::fabs(t.coefficient);
            beyondLayout = beyondLayout || m > kLayoutRatio || (m != 0 && m * kLayoutRatio < 1);
        }
    }

    // Whether s can take a definition naming lin's basic symbols without closing a cycle:
    // no definition that depends on s is one of them. Looks up from s (the definitions that
    // name it, then theirs), which for a view stays among the views placed inside it; past
    // kCycleSearch of them it gives up, and the row is expanded instead. Keeps what it
    // visited, with where from, for raiseDependents.
    static constexpr std::size_t kCycleSearch = 512;
    bool acyclicSubject(const Linear& lin, Sym s) {
        ++expandEpoch; // marks the row's basic symbols
        for (const auto& [t, c] : lin.terms)
            if (isBasic(t)) syms[t].expandVisit = expandEpoch;
        ++searchEpoch;
        dependents.clear();
        dependents.push_back({s, s});
        for (std::size_t i = 0; i < dependents.size(); ++i) {
            for (std::uint32_t r : syms[dependents[i].first].column) {
                Sym d = rows[r].basic;
                if (isRestricted(d)) continue;
                if (syms[d].expandVisit == expandEpoch) return false;
                if (syms[d].searchStamp == searchEpoch) continue;
                syms[d].searchStamp = searchEpoch;
                if (dependents.size() >= kCycleSearch) return false;
                dependents.push_back({d, dependents[i].first});
            }
        }
        return true;
    }

    // After a definition went in under the dependents acyclicSubject found: each ranks above
    // what it hangs on.
    void raiseDependents() {
        for (std::size_t i = 1; i < dependents.size(); ++i) {
            auto [d, from] = dependents[i];
            syms[d].rank = std::max(syms[d].rank, syms[from].rank + 1);
        }
    }

    std::uint32_t installRow(const Linear& lin, Sym subject) {
        double a = 0;
        for (const auto& [s, c] : lin.terms)
            if (s == subject) a = c;
        if (!isRestricted(subject)) planValid = false;
        std::uint32_t r = allocRow();
        Row& row = rows[r];
        row.basic = subject;
        row.constant = -lin.constant / a;
        row.terms.clear();
        row.terms.reserve(lin.terms.size());
        for (const auto& [s, c] : lin.terms) {
            if (s == subject) continue;
            double v = -c / a;
            if (negligible(v)) continue;
            row.terms.push_back(Cell{s, columnInsert(s, r), v});
        }
        setRow(subject, r);
        if (!isRestricted(subject)) {
            definitionOrderValid = false;
            rankDefinition(subject);
        }
        return r;
    }

    void rankDefinition(Sym s) {
        std::uint32_t rank = 0;
        for (const Cell& t : rows[syms[s].row].terms)
            if (!isRestricted(t.sym) && isBasic(t.sym)) rank = std::max(rank, syms[t.sym].rank + 1);
        syms[s].rank = rank;
    }

    // ---- the objective ----------------------------------------------------------------

    void markDirty(Sym s) {
        SymbolInfo& info = syms[s];
        if (!info.dirty) {
            info.dirty = true;
            dirty.push_back(s);
        }
        if (artificialPhase && !info.artificial) {
            info.artificial = true;
            artificialTouched.push_back(s);
        }
    }

    // cost(t) += k × w, both sorted by level, highest first.
    void addCost(Sym t, const std::vector<Level>& w, double k) {
        std::vector<Level>& c = syms[t].cost;
        mergedLevels.clear();
        std::size_t i = 0, j = 0;
        while (i < c.size() || j < w.size()) {
            if (j == w.size() || (i < c.size() && c[i].level > w[j].level)) {
                mergedLevels.push_back(c[i++]);
            } else if (i == c.size() || w[j].level > c[i].level) {
                double v = k * w[j].coeff;
                if (!costZero(v)) mergedLevels.push_back(Level{w[j].level, v});
                ++j;
            } else {
                double v = c[i].coeff + k * w[j].coeff;
                if (!costZero(v)) mergedLevels.push_back(Level{c[i].level, v});
                ++i;
                ++j;
            }
        }
        c.swap(mergedLevels);
        markDirty(t);
    }

    void addCostLevel(Sym t, double level, double k) {
        std::vector<Level>& c = syms[t].cost;
        auto it = std::lower_bound(c.begin(), c.end(), level,
                                   [](const Level& l, double v) { return l.level > v; });
        if (it != c.end() && it->level == level) {
            it->coeff += k;
            if (costZero(it->coeff)) c.erase(it);
        } else if (!costZero(k)) {
            c.insert(it, Level{level, k});
        }
        markDirty(t);
    }

    // s has just become basic: its cost moves onto the symbols of its row.
    void substituteCost(Sym s) {
        if (syms[s].cost.empty()) return;
        levelCopy.swap(syms[s].cost);
        syms[s].cost.clear();
        const Row& row = rows[syms[s].row];
        for (const Cell& t : row.terms)
            addCost(t.sym, levelCopy, t.coeff);
        levelCopy.clear();
    }

    // Adds (k = 1) or removes (k = −1) an error symbol's own term of the objective.
    void errorCost(Sym e, double level, double k) {
        if (isBasic(e)) {
            const Row& row = rows[syms[e].row];
            for (const Cell& t : row.terms)
                addCostLevel(t.sym, level, k * t.coeff);
        } else {
            addCostLevel(e, level, k);
        }
    }

    void stripArtificialCosts() {
        for (Sym s : artificialTouched) {
            SymbolInfo& info = syms[s];
            info.artificial = false;
            auto& c = info.cost;
            c.erase(std::remove_if(c.begin(), c.end(),
                                   [](const Level& l) { return l.level == kArtificialLevel; }),
                    c.end());
            markDirty(s);
        }
        artificialTouched.clear();
    }

    bool eligible(Sym s) const {
        const SymbolInfo& info = syms[s];
        return info.live && info.row == kNone && info.kind != Kind::external &&
               info.kind != Kind::dummy && !info.cost.empty() && info.cost.front().coeff < 0;
    }

    // Bland's rule: the lowest-numbered symbol whose cost vector is lexicographically negative.
    Sym nextEntering() {
        for (Sym s : dirty) {
            SymbolInfo& info = syms[s];
            info.dirty = false;
            if (!info.inHeap && eligible(s)) {
                info.inHeap = true;
                heap.push_back(s);
                std::push_heap(heap.begin(), heap.end(), std::greater<Sym>());
            }
        }
        dirty.clear();
        while (!heap.empty()) {
            std::pop_heap(heap.begin(), heap.end(), std::greater<Sym>());
            Sym s = heap.back();
            heap.pop_back();
            syms[s].inHeap = false;
            if (eligible(s)) return s;
        }
        return kNone;
    }

    // cost(s1)/a1 < cost(s2)/a2, lexicographically; ties go to the lower symbol.
    bool ratioLess(Sym s1, double a1, Sym s2, double a2) const {
        const auto& c1 = syms[s1].cost;
        const auto& c2 = syms[s2].cost;
        std::size_t i = 0, j = 0;
        while (i < c1.size() || j < c2.size()) {
            double l1 = i < c1.size() ? c1[i].level : -1;
            double l2 = j < c2.size() ? c2[j].level : -1;
            double level = std::max(l1, l2);
            double v1 = l1 == level ? c1[i++].coeff / a1 : 0;
            double v2 = l2 == level ? c2[j++].coeff / a2 : 0;
            double tol = 1e-9 * (1 + std::fabs(v1) + std::fabs(v2));
            if (v1 < v2 - tol) return true;
            if (v1 > v2 + tol) return false;
        }
        return preferPivot(a1, s1, a2, s2);
    }

    // ---- pivoting -----------------------------------------------------------------------

    void noteRow(std::uint32_t r) {
        const Row& row = rows[r];
        Kind k = syms[row.basic].kind;
        if (k == Kind::slack || k == Kind::error) {
            if (row.constant < 0) infeasible.push_back(row.basic);
        } else if (k == Kind::dummy) {
            if (!nearZero(row.constant)) dummyViolated = true;
        }
    }

    // e enters, the basic symbol of row r leaves.
    void pivot(Sym e, std::uint32_t r) {
        unverified = true;
        Sym b = rows[r].basic;
        if (!isRestricted(b) || !isRestricted(e)) definitionOrderValid = planValid = false;
        {
            std::size_t i = findTerm(r, e);
            Row& row = rows[r];
            double a = row.terms[i].coeff;
            columnErase(e, row.terms[i].colPos);
            row.terms.erase(row.terms.begin() + std::ptrdiff_t(i));
            double inv = -1.0 / a;
            row.constant *= inv;
            for (Cell& t : row.terms)
                t.coeff *= inv;
            insertTerm(r, b, 1.0 / a);
            rows[r].basic = e;
        }
        setRow(e, r);
        setRow(b, kNone);
        if (!isRestricted(e)) rankDefinition(e);
        becameBasic(e, r);
    }

    // s has just become basic in row r: restricted rows take its row in its place (definitions
    // may keep naming it) and its cost moves onto the row's symbols.
    void becameBasic(Sym s, std::uint32_t r) {
        scratchRows.clear();
        for (std::uint32_t r2 : syms[s].column)
            if (isRestricted(rows[r2].basic)) scratchRows.push_back(r2);
        for (std::uint32_t r2 : scratchRows) {
            substitute(r2, s, r);
            noteRow(r2);
        }
        substituteCost(s);
    }

    // Among tied rows: Bland's lowest symbol, unless one pivot is much larger than the other
    // (a small pivot amplifies rounding).
    static bool preferPivot(double size, Sym sym, double bestSize, Sym bestSym) {
        if (size > 10 * bestSize) return true;
        if (bestSize > 10 * size) return false;
        return sym < bestSym;
    }

    std::size_t iterationLimit() const { return 64 * (rows.size() + syms.size()) + 1024; }

    // Primal simplex on the lexicographic objective.
    bool optimize() {
        std::size_t guard = 0, limit = iterationLimit();
        for (;;) {
            Sym e = nextEntering();
            if (e == kNone) return true;
            std::uint32_t best = guard < limit / 2 ? harrisRow(e) : blandRow(e);
            // No row bounds e: impossible while errors are non-negative; leave it out.
            if (best == kNone) continue;
            pivot(e, best);
            if (++guard > limit) return false;
        }
    }

    // Calls f(r, a) for each row r that bounds e as it enters: restricted, not a dummy's, and
    // with a coefficient a on e that is a usable pivot.
    template <class F> void leavingCandidates(Sym e, F f) const {
        for (std::uint32_t r : syms[e].column) {
            const Row& row = rows[r];
            if (!isRestricted(row.basic) || syms[row.basic].kind == Kind::dummy) continue;
            double a = coefficient(r, e);
            if (a <= -kPivot && !isRounding(r, a)) f(r, a);
        }
    }

    // The leaving row for e by Harris's two passes: the longest step that overshoots no row
    // by more than a hair, then, of the rows that bound e within it, the largest pivot. The
    // plain minimum ratio may sit on a pivot of 1e-5 next to entries of 1e6, and dividing by
    // it spreads rounding through every row.
    std::uint32_t harrisRow(Sym e) const {
        double step = std::numeric_limits<double>::infinity();
        leavingCandidates(e, [&](std::uint32_t r, double a) {
            step = std::min(step, (std::max(0.0, rows[r].constant) + kFeasibility) / -a);
        });
        std::uint32_t best = kNone;
        double bestSize = 0;
        Sym bestBasic = kNone;
        leavingCandidates(e, [&](std::uint32_t r, double a) {
            Sym basic = rows[r].basic;
            if (std::max(0.0, rows[r].constant) / -a > step) return;
            if (best == kNone || -a > bestSize || (-a == bestSize && basic < bestBasic)) {
                best = r;
                bestSize = -a;
                bestBasic = basic;
            }
        });
        return best;
    }

    // The minimum ratio with Bland's ties: slower to converge and less careful of rounding,
    // but it cannot cycle, so it takes over when Harris's rule runs long.
    std::uint32_t blandRow(Sym e) const {
        std::uint32_t best = kNone;
        double bestRatio = 0, bestSize = 0;
        Sym bestBasic = kNone;
        leavingCandidates(e, [&](std::uint32_t r, double a) {
            Sym basic = rows[r].basic;
            double ratio = std::max(0.0, -rows[r].constant / a);
            if (best == kNone || ratio < bestRatio - kTie ||
                (ratio <= bestRatio + kTie && preferPivot(-a, basic, bestSize, bestBasic))) {
                best = r;
                bestRatio = ratio;
                bestBasic = basic;
                bestSize = -a;
            }
        });
        return best;
    }

    // Dual simplex: restores feasibility after constants moved; the costs stay optimal.
    bool dualOptimize() {
        std::size_t guard = 0, limit = iterationLimit();
        while (!infeasible.empty()) {
            Sym b = infeasible.back();
            infeasible.pop_back();
            std::uint32_t r = syms[b].row;
            if (!syms[b].live || r == kNone || !isRestricted(b) || syms[b].kind == Kind::dummy)
                continue;
            if (rows[r].constant >= 0) continue;
            Sym best = kNone;
            double bestA = 0, floor = std::max(kEpsilon, kCancellation * largestCoefficient(r));
            for (const Cell& t : rows[r].terms) {
                if (t.coeff <= floor || syms[t.sym].kind == Kind::dummy) continue;
                if (best == kNone || ratioLess(t.sym, t.coeff, best, bestA)) {
                    best = t.sym;
                    bestA = t.coeff;
                }
            }
            if (best == kNone) {
                // A hair below zero is rounding, not a conflict.
                if (rows[r].constant > -1e-7) {
                    rows[r].constant = 0;
                    continue;
                }
                infeasible.push_back(b);
                return false;
            }
            pivot(best, r);
            if (++guard > limit) return false;
        }
        return true;
    }

    // The tableau symbol m now stands for m + k: folds k into the constants.
    void shift(Sym m, double k) {
        double largest = std::fabs(k);
        for (std::uint32_t r : syms[m].column) {
            double moved = coefficient(r, m) * k;
            rows[r].constant += moved;
            largest = std::max({largest, std::fabs(moved), std::fabs(rows[r].constant)});
            noteRow(r);
        }
        if (std::uint32_t r = syms[m].row; r != kNone) {
            rows[r].constant -= k;
            largest = std::max(largest, std::fabs(rows[r].constant));
            noteRow(r);
        }
        // A shift rounds by a unit in the last place of what it adds and of the constants it
        // moves: past layout sizes that can be more than a required row bears, in values far
        // smaller than those numbers.
        if (largest > kLayoutValue) unverified = true;
    }

    // ---- values and expansion -----------------------------------------------------------

    double evaluate(Sym root) {
        if (syms[root].row == kNone) return 0;
        if (syms[root].evalDone == evalEpoch) return syms[root].value;
        stack.clear();
        stack.push_back(root);
        while (!stack.empty()) {
            Sym n = stack.back();
            SymbolInfo& info = syms[n];
            if (info.evalDone == evalEpoch) {
                stack.pop_back();
                continue;
            }
            const Row& row = rows[info.row];
            if (info.kind != Kind::external) {
                // Restricted rows are canonical: the constant is the value.
                info.value = row.constant;
                info.evalDone = evalEpoch;
                stack.pop_back();
                continue;
            }
            if (info.evalVisit != evalEpoch) {
                info.evalVisit = evalEpoch;
                bool pushed = false;
                for (const Cell& t : row.terms) {
                    const SymbolInfo& ti = syms[t.sym];
                    if (ti.row != kNone && ti.evalDone != evalEpoch) {
                        stack.push_back(t.sym);
                        pushed = true;
                    }
                }
                if (pushed) continue;
            }
            double v = row.constant;
            for (const Cell& t : row.terms)
                if (syms[t.sym].row != kNone) v += t.coeff * syms[t.sym].value;
            info.value = v;
            info.evalDone = evalEpoch;
            stack.pop_back();
        }
        return syms[root].value;
    }

    void buildDefinitionOrder() {
        definitionOrder.clear();
        ++expandEpoch;
        for (const VarEntry& entry : vars) {
            Sym s = entry.sym;
            if (!isBasic(s) || syms[s].expandVisit == expandEpoch) continue;
            syms[s].expandVisit = expandEpoch;
            dfs.clear();
            dfs.push_back({s, 0});
            while (!dfs.empty()) {
                std::size_t top = dfs.size() - 1;
                const Row& row = rows[syms[dfs[top].first].row];
                bool descended = false;
                while (dfs[top].second < row.terms.size()) {
                    Sym c = row.terms[dfs[top].second++].sym;
                    if (!isRestricted(c) && isBasic(c) && syms[c].expandVisit != expandEpoch) {
                        syms[c].expandVisit = expandEpoch;
                        dfs.push_back({c, 0});
                        descended = true;
                        break;
                    }
                }
                if (!descended) {
                    definitionOrder.push_back(dfs[top].first);
                    dfs.pop_back();
                }
            }
        }
        definitionOrderValid = true;
    }

    // The definitions in dependency order, each with the coefficients of the symbols its row
    // names and where their values are: another definition's slot, or the constant of the row
    // a restricted symbol is basic in, if any. Constants and restricted rows are read where
    // they live, so the plan holds while definitions keep their shape (a drag, a constant edit
    // and the dual pivots it brings), and reading every value is a pass over flat arrays
    // instead of a walk through the symbols.
    struct PlanTerm {
        double coeff;
        std::uint32_t source; // a definition's slot, or with fromSymbol a restricted symbol
        bool fromSymbol;      // read through the symbol's row (none: zero)
    };
    struct PlanStep {
        Sym sym;
        std::uint32_t row, begin, end; // end: one past its last term
    };
    std::vector<PlanStep> planSteps;
    std::vector<PlanTerm> planTerms;
    std::vector<double> slotValues;
    // The largest number the last evaluation summed: every value it gave may be off by some
    // units in the last place of this, times the rounding its coefficients gathered in
    // pivots. A required row of small terms read through such values (a thousand times a
    // value that a shift of a million points moved) may not bear that, so past
    // kTrustedScale the solve is checked (see Solver::updateVariables).
    double evaluationScale = 0;
    std::vector<std::uint32_t> slotOf; // per symbol: its step in the plan, or kNone
    bool planValid = false;

    void buildPlan() {
        if (!definitionOrderValid) buildDefinitionOrder();
        planSteps.clear();
        planTerms.clear();
        slotOf.assign(syms.size(), kNone);
        for (Sym s : definitionOrder) {
            std::uint32_t r = syms[s].row;
            auto begin = std::uint32_t(planTerms.size());
            for (const Cell& t : rows[r].terms) {
                const SymbolInfo& ti = syms[t.sym];
                if (ti.kind != Kind::external)
                    planTerms.push_back({t.coeff, t.sym, true});
                else if (ti.row != kNone)
                    planTerms.push_back({t.coeff, slotOf[t.sym], false});
            }
            slotOf[s] = std::uint32_t(planSteps.size());
            planSteps.push_back({s, r, begin, std::uint32_t(planTerms.size())});
        }
        slotValues.resize(planSteps.size());
        planValid = true;
    }

    // Every definition's value, dependencies first.
    void evaluateDefinitions() {
        if (!planValid || !definitionOrderValid) buildPlan();
        const PlanTerm* terms = planTerms.data();
        double scale = 0;
        for (std::size_t i = 0; i < planSteps.size(); ++i) {
            const PlanStep& step = planSteps[i];
            double v = rows[step.row].constant;
            scale = std::max(scale, std::fabs(v));
            for (std::uint32_t k = step.begin; k < step.end; ++k) {
                const PlanTerm& t = terms[k];
                double term = 0;
                if (!t.fromSymbol) {
                    term = t.coeff * slotValues[t.source];
                } else if (std::uint32_t r = symRow[t.source]; r != kNone) {
                    term = t.coeff * rows[r].constant;
                }
                v += term;
                scale = std::max(scale, std::fabs(term));
            }
            slotValues[i] = v;
        }
        evaluationScale = scale;
    }

    void accAdd(Sym s, double c) {
        SymbolInfo& info = syms[s];
        if (info.accStamp != accEpoch) {
            info.accStamp = accEpoch;
            info.acc = 0;
            info.accScale = 0;
            touched.push_back(s);
        }
        info.acc += c;
        info.accScale += std::fabs(c);
    }

    // Replaces lin's terms by what accAdd gathered since accEpoch moved, dust dropped, sorted.
    void takeAccumulated(Linear& lin) {
        lin.terms.clear();
        for (Sym s : touched)
            if (!cancelled(syms[s].acc, syms[s].accScale)) lin.terms.emplace_back(s, syms[s].acc);
        std::sort(lin.terms.begin(), lin.terms.end());
    }

    // Rewrites lin in parametric symbols only. Definitions are taken deepest first, each once
    // every definition that names it has passed its share on, so a share that cancelled (a
    // view's top reached through two of its subviews) is dropped before its own definition is
    // read: expanding a row costs what its result holds, not the depth of the chains under it
    // (rows 480 deep in a stack of stacks). A rank out of date costs a second visit, not a
    // wrong result: shares are linear.
    void expand(Linear& lin) {
        bool any = false;
        for (const auto& [s, c] : lin.terms)
            any = any || isBasic(s);
        if (!any) return;
        ++accEpoch;
        ++kappaEpoch;
        touched.clear();
        auto share = [&](Sym s, double c) {
            SymbolInfo& info = syms[s];
            if (info.kappaStamp != kappaEpoch) {
                info.kappaStamp = kappaEpoch;
                info.kappa = info.kappaScale = 0;
                info.queued = false;
            }
            info.kappa += c;
            info.kappaScale += std::fabs(c);
            if (!info.queued) {
                info.queued = true;
                // Restricted rows name no definition: they go last.
                pendingQueue.push_back({isRestricted(s) ? 0 : info.rank + 1, s});
                std::push_heap(pendingQueue.begin(), pendingQueue.end());
            }
        };
        pendingQueue.clear();
        for (const auto& [s, c] : lin.terms) {
            if (isBasic(s))
                share(s, c);
            else
                accAdd(s, c);
        }
        while (!pendingQueue.empty()) {
            std::pop_heap(pendingQueue.begin(), pendingQueue.end());
            Sym n = pendingQueue.back().second;
            pendingQueue.pop_back();
            SymbolInfo& info = syms[n];
            info.queued = false;
            const double k = info.kappa;
            const double scale = info.kappaScale;
            info.kappa = info.kappaScale = 0;
            if (k == 0 || std::fabs(k) <= kCancellation * scale) continue;
            const Row& row = rows[info.row];
            lin.constant += k * row.constant;
            for (const Cell& t : row.terms) {
                if (isBasic(t.sym))
                    share(t.sym, k * t.coeff);
                else
                    accAdd(t.sym, k * t.coeff);
            }
        }
        takeAccumulated(lin);
    }

    // Replaces each definition lin names by its row, one level deep; false if it named none.
    bool expandOnce(Linear& lin) {
        bool any = false;
        for (const auto& [s, c] : lin.terms)
            any = any || (!isRestricted(s) && isBasic(s));
        if (!any) return false;
        ++accEpoch;
        touched.clear();
        for (const auto& [s, c] : lin.terms) {
            if (isRestricted(s) || !isBasic(s)) {
                accAdd(s, c);
                continue;
            }
            const Row& row = rows[syms[s].row];
            lin.constant += c * row.constant;
            for (const Cell& t : row.terms)
                accAdd(t.sym, c * t.coeff);
        }
        takeAccumulated(lin);
        return true;
    }

    // Replaces a definition by its expansion in parametric symbols.
    void canonicalize(std::uint32_t r) {
        definitionOrderValid = false;
        Linear lin;
        lin.constant = rows[r].constant;
        for (const Cell& t : rows[r].terms)
            lin.terms.emplace_back(t.sym, t.coeff);
        expand(lin);
        Row& row = rows[r];
        for (const Cell& t : row.terms)
            columnErase(t.sym, t.colPos);
        row.terms.clear();
        row.constant = lin.constant;
        for (const auto& [s, c] : lin.terms) {
            row.terms.push_back(Cell{s, columnInsert(s, r), c});
        }
    }

    // ---- variables ------------------------------------------------------------------------

    Sym acquireVariable(const Variable& v) {
        const void* key = v.id();
        auto it = varIndex.find(key);
        if (it != varIndex.end()) {
            vars[it->second].refs++;
            return vars[it->second].sym;
        }
        Sym s = newSymbol(Kind::external);
        varIndex.emplace(key, std::uint32_t(vars.size()));
        vars.push_back(VarEntry{v, s, 1});
        return s;
    }

    void releaseVariable(const Variable& v) {
        auto it = varIndex.find(v.id());
        if (it == varIndex.end()) return;
        std::uint32_t index = it->second;
        if (--vars[index].refs > 0) return;
        // No constraint names it any more, so no row should either; whatever rounding left
        // goes with it.
        releaseSymbol(vars[index].sym);
        varIndex.erase(it);
        if (index != vars.size() - 1) {
            vars[index] = std::move(vars.back());
            varIndex[vars[index].variable.id()] = index;
        }
        vars.pop_back();
    }

    // ---- adding and removing constraints ------------------------------------------------

    void buildRow(Record& rec, Linear& lin) {
        const detail::ConstraintData& data = Solver::dataOf(rec.constraint);
        rec.sign = data.relation == Relation::lessOrEqual ? -1 : 1;
        lin.constant = rec.sign * rec.constant;
        lin.terms.clear();
        for (const Term& t : data.expression.terms())
            lin.terms.emplace_back(acquireVariable(t.variable), rec.sign * t.coefficient);
        bool required = rec.priority >= strength::required;
        if (data.relation == Relation::equal) {
            if (required) {
                rec.marker = newSymbol(Kind::dummy);
                lin.terms.emplace_back(rec.marker, 1);
            } else {
                rec.marker = newSymbol(Kind::error);
                rec.other = newSymbol(Kind::error);
                lin.terms.emplace_back(rec.marker, -1);
                lin.terms.emplace_back(rec.other, 1);
                addCostLevel(rec.marker, rec.priority, 1);
                addCostLevel(rec.other, rec.priority, 1);
            }
        } else {
            rec.marker = newSymbol(Kind::slack);
            lin.terms.emplace_back(rec.marker, -1);
            if (!required) {
                rec.other = newSymbol(Kind::error);
                lin.terms.emplace_back(rec.other, 1);
                addCostLevel(rec.other, rec.priority, 1);
            }
        }
        // Merge repeated variables.
        std::sort(lin.terms.begin(), lin.terms.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        // A variable named more than once keeps its sum unless the sum is what cancelling
        // left (0.1·x + 0.2·x − 0.3·x); a small coefficient of its own is as real as any.
        std::size_t n = 0;
        double scale = 0;
        auto close = [&] {
            if (n > 0 && cancelled(lin.terms[n - 1].second, scale)) --n;
        };
        for (std::size_t i = 0; i < lin.terms.size(); ++i) {
            if (n > 0 && lin.terms[n - 1].first == lin.terms[i].first) {
                lin.terms[n - 1].second += lin.terms[i].second;
                scale += std::fabs(lin.terms[i].second);
            } else {
                close();
                lin.terms[n++] = lin.terms[i];
                scale = std::fabs(lin.terms[i].second);
            }
        }
        close();
        lin.terms.resize(n);
    }

    // Undoes buildRow for a row that never entered the tableau.
    void abandon(Record& rec) {
        if (rec.other != kNone) releaseSymbol(rec.other);
        if (rec.marker != kNone) releaseSymbol(rec.marker);
        rec.marker = rec.other = kNone;
        for (const Term& t : Solver::dataOf(rec.constraint).expression.terms())
            releaseVariable(t.variable);
    }

    // A parametric variable to solve the row for, or kNone. With `safeOnly`, only one that
    // no row names, so that the new definition cannot close a cycle. Coefficients below
    // `smallest` are passed over for a better-conditioned row.
    Sym externalSubject(const Linear& lin, bool safeOnly, double smallest) const {
        Sym best = kNone;
        double bestAbs = 0;
        bool bestFree = false;
        for (const auto& [s, c] : lin.terms) {
            const SymbolInfo& info = syms[s];
            if (info.kind != Kind::external || info.row != kNone) continue;
            double magnitude = std::fabs(c);
            if (magnitude < smallest) continue;
            bool free = info.column.empty();
            if (safeOnly && !free) continue;
            if (best == kNone || (free && !bestFree) || (free == bestFree && magnitude > bestAbs)) {
                best = s;
                bestAbs = magnitude;
                bestFree = free;
            }
        }
        return best;
    }

    Status install(Record& rec) {
        checksValid = false;
        unverified = true;
        noteNumbers(rec);
        Linear& lin = linear;
        buildRow(rec, lin);
        bool namesBasic = false;
        for (const auto& [s, c] : lin.terms)
            namesBasic = namesBasic || isBasic(s);

        // A definition of a variable, kept short.
        if (Sym subject = externalSubject(lin, namesBasic, 1e-6); subject != kNone) {
            installRow(lin, subject);
            return Status::ok;
        }
        // Or of one that definitions name already, when none of them is what the row names,
        // looking a level or two into the definitions it names for one: a stack's view
        // placed after the one before it, once the views inside it hang on its top (expanded
        // all the way, that row would hold every height above it).
        for (int level = 0; namesBasic && level < 3; ++level) {
            Sym subject = externalSubject(lin, false, 1e-6);
            if (subject != kNone && acyclicSubject(lin, subject)) {
                installRow(lin, subject);
                raiseDependents();
                return Status::ok;
            }
            if (!expandOnce(lin)) break;
        }
        expand(lin);
        // Once expanded, any external left must become the subject, however small its
        // coefficient: a restricted row may hold no external (it would be read as zero there
        // while its definition says otherwise), so this is the only row it can go in.
        if (Sym subject = externalSubject(lin, false, 0); subject != kNone) {
            installRow(lin, subject);
            return Status::ok;
        }

        // A restricted row: only slack, error and dummy symbols remain.
        if (lin.constant < 0) {
            lin.constant = -lin.constant;
            for (auto& t : lin.terms)
                t.second = -t.second;
        }
        Sym subject = kNone;
        bool allDummies = true;
        for (const auto& [s, c] : lin.terms) {
            allDummies = allDummies && syms[s].kind == Kind::dummy;
            if (s == rec.marker && syms[s].kind != Kind::dummy && c < 0) subject = s;
        }
        if (subject == kNone && rec.other != kNone) {
            for (const auto& [s, c] : lin.terms)
                if (s == rec.other && c < 0) subject = s;
        }
        if (subject != kNone) {
            installRow(lin, subject);
            substituteCost(subject);
            return Status::ok;
        }
        if (allDummies) {
            // Only fixed symbols: redundant if the constant is zero, else a conflict.
            if (!nearZero(lin.constant)) {
                abandon(rec);
                return Status::unsatisfiable;
            }
            installRow(lin, rec.marker);
            return Status::ok;
        }
        if (Sym earlier = earlierSubject(lin); earlier != kNone) {
            if (coefficientOf(lin, earlier) > 0) {
                for (auto& t : lin.terms)
                    t.second = -t.second;
            }
            becameBasic(earlier, installRow(lin, earlier));
            return Status::ok;
        }
        return installWithArtificial(rec, lin);
    }

    static double coefficientOf(const Linear& lin, Sym s) {
        for (const auto& [t, c] : lin.terms)
            if (t == s) return c;
        return 0;
    }

    // A slack or error of an earlier constraint that can take a restricted row at once: its
    // value there (the row's constant over its coefficient) is not negative, and the
    // restricted rows that name it stay feasible when it takes that value. Without one the row
    // goes through the artificial phase, an optimisation of its own; with one, a size fixed on
    // a view whose floor defines it (w = s, then w == 10), or a view that widens the stack it
    // is centred in, is a row and a few substitutions. Sizeable coefficients only, the largest
    // first (ties to the lower symbol), so the division adds no rounding.
    Sym earlierSubject(const Linear& lin) const {
        double largest = 0;
        for (const auto& [s, c] : lin.terms)
            largest = std::max(largest, std::fabs(c));
        const bool either = lin.constant == 0; // then the row may be negated too
        Sym best = kNone;
        double bestAbs = 0;
        for (const auto& [s, c] : lin.terms) {
            const SymbolInfo& info = syms[s];
            if (info.kind == Kind::external || info.kind == Kind::dummy) continue;
            if (!(c < 0 || either)) continue;
            double magnitude = std::fabs(c);
            if (magnitude < kPivot || magnitude < 1e-3 * largest || magnitude <= bestAbs) continue;
            const double value = lin.constant / magnitude;
            bool feasible = true;
            for (std::uint32_t r : info.column) {
                const Row& row = rows[r];
                if (!isRestricted(row.basic)) continue;
                double moved = coefficient(r, s) * value;
                if (syms[row.basic].kind == Kind::dummy ? moved != 0 : row.constant + moved < 0) {
                    feasible = false;
                    break;
                }
            }
            if (!feasible) continue;
            best = s;
            bestAbs = magnitude;
        }
        return best;
    }

    Status installWithArtificial(Record& rec, const Linear& lin) {
        Sym a = newSymbol(Kind::slack);
        std::uint32_t r = allocRow();
        {
            Row& row = rows[r];
            row.basic = a;
            row.constant = lin.constant;
            row.terms.clear();
            for (const auto& [s, c] : lin.terms) {
                row.terms.push_back(Cell{s, columnInsert(s, r), c});
            }
        }
        setRow(a, r);
        artificialPhase = true;
        for (const Cell& t : rows[r].terms)
            addCostLevel(t.sym, kArtificialLevel, t.coeff);
        bool done = optimize();
        artificialPhase = false;
        std::uint32_t ar = syms[a].row;
        double value = ar != kNone ? rows[ar].constant : 0;
        bool satisfiable = done && value < kEpsilon;
        if (ar != kNone) {
            if (!satisfiable) {
                // a appears nowhere else, and neither do the new constraint's symbols, so
                // dropping its row leaves the previous system.
                dropRow(ar);
            } else {
                // Its value is within tolerance of zero: make that exact, then swap it for
                // the largest coefficient (a dummy only if nothing else is left).
                rows[ar].constant = 0;
                Sym enter = kNone;
                double size = 0;
                bool enterDummy = true;
                for (const Cell& t : rows[ar].terms) {
                    bool dummy = syms[t.sym].kind == Kind::dummy;
                    double magnitude = std::fabs(t.coeff);
                    if (enter == kNone || (enterDummy && !dummy) ||
                        (enterDummy == dummy && magnitude > size)) {
                        enter = t.sym;
                        size = magnitude;
                        enterDummy = dummy;
                    }
                }
                if (enter != kNone)
                    pivot(enter, ar);
                else
                    dropRow(ar);
            }
        }
        stripArtificialCosts();
        // a is parametric now: fixing it at zero is the constraint.
        releaseSymbol(a);
        if (!satisfiable) {
            abandon(rec);
            return Status::unsatisfiable;
        }
        return Status::ok;
    }

    // Eliminates the basic restricted symbol m: definitions that name it take its row, and
    // the row goes.
    void eliminateBasic(Sym m) {
        std::uint32_t r = syms[m].row;
        scratchRows.assign(syms[m].column.begin(), syms[m].column.end());
        for (std::uint32_t r2 : scratchRows)
            substitute(r2, m, r);
        dropRow(r);
    }

    double largestCoefficient(std::uint32_t r) const {
        double largest = 0;
        for (const Cell& t : rows[r].terms)
            largest = std::max(largest, std::fabs(t.coeff));
        return largest;
    }

    // Whether a coefficient of row r is what cancellation leaves beside its largest one. A
    // pivot on it would multiply the rounding of every row by its inverse.
    bool isRounding(std::uint32_t r, double a) const {
        if (std::fabs(a) >= 1e-2) return false; // layout rows never hold 1e9 beside it
        return negligible(a) || std::fabs(a) <= kCancellation * largestCoefficient(r);
    }

    // Removes the marker's equation from the tableau (Cassowary's removal: pivot the marker
    // into the basis through the row that keeps the rest feasible, then drop that row).
    void eliminateMarker(Sym m) {
        if (isBasic(m)) {
            eliminateBasic(m);
            return;
        }
        for (;;) {
            std::uint32_t best = kNone;
            int bestCategory = 4;
            double bestRatio = 0;
            Sym bestBasic = kNone;
            dust.clear();
            for (std::uint32_t r : syms[m].column) {
                const Row& row = rows[r];
                int category;
                double ratio = 0;
                double a = isRestricted(row.basic) ? coefficient(r, m) : 0;
                if (!isRestricted(row.basic)) {
                    category = 3;
                } else if (isRounding(r, a)) {
                    // Left by earlier substitutions: pivoting on it would multiply every row's
                    // rounding by its inverse (a 1e-9 entry beside a 5100 took the ratio test
                    // and moved a required row by 134).
                    dust.push_back(r);
                    continue;
                } else if (syms[m].kind == Kind::dummy && syms[row.basic].kind == Kind::dummy) {
                    category = 0; // a redundant equality takes over
                } else {
                    category = a < 0 ? 1 : 2;
                    ratio = a < 0 ? -row.constant / a : row.constant / a;
                }
                if (category < bestCategory ||
                    (category == bestCategory &&
                     (ratio < bestRatio - kTie ||
                      (ratio <= bestRatio + kTie && row.basic < bestBasic)))) {
                    best = r;
                    bestCategory = category;
                    bestRatio = ratio;
                    bestBasic = row.basic;
                }
            }
            // m is leaving the system: where only rounding holds it, it goes now, so that no
            // pivot below substitutes into those rows.
            for (std::uint32_t r : dust)
                if (std::size_t i = findTerm(r, m); i < rows[r].terms.size()) eraseTerm(r, i);
            if (best == kNone) {
                syms[m].cost.clear();
                return;
            }
            if (bestCategory == 3) {
                // Only definitions hold m. Its cost can only be rounding (no restricted row
                // holds it), and an external must not reach the objective.
                syms[m].cost.clear();
                if (syms[m].column.size() > 1) {
                    canonicalize(best);
                    // Relative: a definition through a 1e9 coefficient holds m by 1e-9, and
                    // that term may be all that ties two other constraints together.
                    if (isRounding(best, coefficient(best, m))) {
                        std::size_t i = findTerm(best, m);
                        if (i < rows[best].terms.size()) eraseTerm(best, i);
                        continue;
                    }
                }
            }
            pivot(m, best);
            eliminateBasic(m);
            return;
        }
    }

    void uninstall(Record& rec) {
        checksValid = false;
        unverified = true;
        for (Sym e : {rec.marker, rec.other})
            if (e != kNone && syms[e].kind == Kind::error) errorCost(e, rec.priority, -1);
        eliminateMarker(rec.marker);
        if (rec.other != kNone) {
            if (isBasic(rec.other)) eliminateBasic(rec.other);
            releaseSymbol(rec.other);
        }
        releaseSymbol(rec.marker);
        rec.marker = rec.other = kNone;
        for (const Term& t : Solver::dataOf(rec.constraint).expression.terms())
            releaseVariable(t.variable);
    }

    // Moves the tableau's expression constant by delta (Cassowary's constant edit).
    void applyDelta(const Record& rec, double delta) {
        double beta = syms[rec.marker].kind == Kind::dummy ? 1 : -1;
        shift(rec.marker, rec.sign * delta / beta);
    }

    Status changeConstant(Record& rec, double constant) {
        double delta = constant - rec.constant;
        rec.constant = constant;
        Solver::dataOf(rec.constraint).expression.setConstant(constant);
        if (checksValid && rec.check != kNone) checks[rec.check].constant = constant;
        if (rec.broken) return retry(rec);
        if (delta == 0) return Status::ok;
        dummyViolated = false;
        applyDelta(rec, delta);
        if (!dummyViolated && dualOptimize()) return Status::ok;
        // The new constant conflicts: put the old one back, then break the constraint.
        dummyViolated = false;
        applyDelta(rec, -delta);
        if (!dualOptimize()) {
            rebuild();
            return rec.broken ? Status::unsatisfiable : Status::ok;
        }
        uninstall(rec);
        setBroken(rec, true);
        optimize();
        return Status::unsatisfiable;
    }

    Status retry(Record& rec) {
        Status status = install(rec);
        setBroken(rec, status != Status::ok);
        optimize();
        return status;
    }

    Status add(Record& rec) {
        Status status = install(rec);
        setBroken(rec, status != Status::ok);
        if (!optimize()) rebuild();
        return status;
    }

    void setBroken(Record& rec, bool broken) {
        if (broken != rec.broken) checksValid = false;
        brokenCount += std::size_t(broken) - std::size_t(rec.broken);
        rec.broken = broken;
    }

    // Constraints removed but still in the tableau. A view tree torn down removes thousands
    // at once, and taking each out re-pivots rows that later removals take out anyway (10 000
    // views took seconds), so removals wait for the next call that reads or changes the
    // tableau: then they are taken out one by one, or, when they are at least as many as the
    // constraints that stay, the tableau is built again from those.
    std::vector<Record> pending;
    static constexpr std::size_t kBulkRemoval = 64;

    void defer(Record&& rec) {
        setBroken(rec, false);
        pending.push_back(std::move(rec));
    }

    void flush() {
        if (pending.empty()) return;
        if (pending.size() >= kBulkRemoval && pending.size() >= records.size()) {
            pending.clear();
            rebuild();
        } else {
            // In the order they were removed, as if each had gone at once.
            for (Record& rec : pending) {
                if (rec.marker != kNone) uninstall(rec);
                if (!optimize()) rebuild();
            }
            pending.clear();
        }
        compactSymbols();
    }

    // Takes the record out of the tableau; the caller erases it.
    void remove(Record& rec) {
        bool wasBroken = rec.broken;
        setBroken(rec, false);
        if (!wasBroken) uninstall(rec);
        if (!optimize()) rebuild();
    }

    void clearTableau() {
        checksValid = false;
        unverified = true;
        beyondLayout = false;
        syms.clear();
        symRow.clear();
        deadSyms = 0;
        rows.clear();
        freeRows.clear();
        vars.clear();
        varIndex.clear();
        heap.clear();
        dirty.clear();
        infeasible.clear();
        artificialTouched.clear();
        artificialPhase = false;
        dummyViolated = false;
        definitionOrder.clear();
        definitionOrderValid = false;
    }

    // What a rebuild checks after each constraint it puts back.
    enum class Guard {
        none,
        finite,   // values must stay finite: only once they have overflowed
        accurate, // and the required constraints in so far must hold (see requiredHold)
    };

    // Last resort when iterations run away or rounding has grown past what the required
    // constraints can bear: the same constraints from an empty tableau, the required ones
    // first. Added in that order, they define the variables among themselves, and a later
    // preference can move a variable only through its own error symbols; added after the
    // preferences, a required row may have to be read through their errors, which can be
    // millions of points in a wide-ratio system.
    //
    // A guard evaluates every value after every constraint, so it is only used once the plain
    // rebuild was not enough: the constraint after which the check fails is set aside and
    // reported broken, rather than held in name and missed in the values.
    void rebuild(Guard guard = Guard::none) {
        std::vector<Record*> all;
        for (auto& [key, rec] : records)
            all.push_back(&rec);
        std::sort(all.begin(), all.end(), [](const Record* a, const Record* b) {
            bool ar = a->priority >= strength::required, br = b->priority >= strength::required;
            return ar != br ? ar : a->seq < b->seq;
        });
        for (bool restart = true; restart;) {
            restart = false;
            clearTableau();
            // Unmarked records are not in the tableau, which requiredHold reads.
            for (Record* rec : all)
                rec->marker = rec->other = kNone;
            for (Record* rec : all) {
                if (rec->broken) continue;
                setBroken(*rec, install(*rec) != Status::ok);
                optimize();
                if (guard == Guard::finite && !rec->broken && !valuesFinite()) {
                    uninstall(*rec);
                    setBroken(*rec, true);
                    optimize();
                } else if (guard == Guard::accurate && !(writeValues() && requiredHold())) {
                    // Taking it out again keeps the rounding it brought, and so does an
                    // install that failed half way: start over without it.
                    setBroken(*rec, true);
                    restart = true;
                    break;
                }
            }
        }
    }

    bool valuesFinite() {
        evaluateDefinitions();
        for (double v : slotValues)
            if (!std::isfinite(v)) return false;
        for (const Row& row : rows)
            if (row.basic != kNone && isRestricted(row.basic) && !std::isfinite(row.constant))
                return false;
        return true;
    }

    // Writes every variable's value; false if one is not finite.
    bool writeValues() {
        evaluateDefinitions();
        bool finite = true;
        for (VarEntry& entry : vars) {
            // A variable made after the plan is in no definition (one would have voided it).
            std::uint32_t slot = entry.sym < slotOf.size() ? slotOf[entry.sym] : kNone;
            double value = slot == kNone ? 0.0 : slotValues[slot] + 0.0; // no −0
            finite &= std::isfinite(value);
            Solver::dataOf(entry.variable).value = value;
        }
        return finite;
    }

    void buildChecks() {
        checks.clear();
        checkTerms.clear();
        std::vector<Record*> held;
        for (auto& [key, rec] : records) {
            rec.check = kNone;
            if (!rec.broken && rec.marker != kNone && rec.priority >= strength::required)
                held.push_back(&rec);
        }
        // In activation order, so that the first constraint found off is the oldest.
        std::sort(held.begin(), held.end(),
                  [](const Record* a, const Record* b) { return a->seq < b->seq; });
        for (Record* rec : held) {
            const detail::ConstraintData& data = Solver::dataOf(rec->constraint);
            rec->check = std::uint32_t(checks.size());
            auto begin = std::uint32_t(checkTerms.size());
            for (const Term& t : data.expression.terms())
                checkTerms.emplace_back(&Solver::dataOf(t.variable).value, t.coefficient);
            checks.push_back(Check{data.expression.constant(), data.relation, begin,
                                   std::uint32_t(checkTerms.size())});
        }
        checksValid = true;
    }

    // Whether every held required constraint is met by the values just written, to within
    // the rounding of its own terms and the feasibility tolerance of each of its values.
    // Rounding in a tableau can grow far past that (a row read through errors of a billion
    // points, a pivot on what cancellation left), and a solver that says a constraint holds
    // must not show it off. Runs after the solves `unverified` names.
    bool requiredHold() {
        if (!checksValid) buildChecks();
        for (const Check& c : checks) {
            double sum = c.constant, scale = std::fabs(sum), coefficients = 0;
            for (std::uint32_t i = c.begin; i < c.end; ++i) {
                double v = checkTerms[i].second * *checkTerms[i].first;
                sum += v;
                scale += std::fabs(v);
                coefficients += std::fabs(checkTerms[i].second);
            }
            double tolerance = kVerify * (1 + scale) + kFeasibility * coefficients;
            bool held = c.relation == Relation::equal         ? std::fabs(sum) <= tolerance
                        : c.relation == Relation::lessOrEqual ? sum <= tolerance
                                                              : sum >= -tolerance;
            if (!held) return false;
        }
        return true;
    }

    // ok, invalidValue or outOfRange for the numbers of a constraint.
    static Status check(const Expression& e) {
        for (const Term& t : e.terms())
            if (!std::isfinite(t.coefficient)) return Status::invalidValue;
        if (Status status = check(e.constant()); status != Status::ok) return status;
        for (const Term& t : e.terms()) {
            double m = std::fabs(t.coefficient);
            if (m > kMaxCoefficient || (m != 0 && m < kMinCoefficient)) return Status::outOfRange;
        }
        return Status::ok;
    }
    static Status check(double value) {
        if (!std::isfinite(value)) return Status::invalidValue;
        return std::fabs(value) > kMaxValue ? Status::outOfRange : Status::ok;
    }
};

Solver::Solver()
    : impl_(std::make_unique<Impl>()) {}
Solver::~Solver() = default;

Status Solver::addConstraint(const Constraint& constraint) {
    if (!constraint) return Status::nullConstraint;
    impl_->flush();
    if (impl_->records.count(constraint.id())) return Status::duplicateConstraint;
    const detail::ConstraintData& data = dataOf(constraint);
    if (!strength::isValid(data.priority)) return Status::invalidStrength;
    if (Status status = Impl::check(data.expression); status != Status::ok) return status;
    Impl::Record& rec = impl_->records[constraint.id()];
    rec.constraint = constraint;
    rec.constant = data.expression.constant();
    rec.priority = data.priority;
    rec.seq = impl_->nextSeq++;
    return impl_->add(rec);
}

Status Solver::removeConstraint(const Constraint& constraint) {
    if (!constraint) return Status::nullConstraint;
    auto it = impl_->records.find(constraint.id());
    if (it == impl_->records.end() || it->second.edit) return Status::unknownConstraint;
    impl_->defer(std::move(it->second));
    impl_->records.erase(it);
    return Status::ok;
}

bool Solver::hasConstraint(const Constraint& constraint) const {
    auto it = impl_->records.find(constraint.id());
    return constraint && it != impl_->records.end() && !it->second.edit;
}

Status Solver::setConstant(const Constraint& constraint, double constant) {
    if (!constraint) return Status::nullConstraint;
    auto it = impl_->records.find(constraint.id());
    if (it == impl_->records.end() || it->second.edit) return Status::unknownConstraint;
    if (Status status = Impl::check(constant); status != Status::ok) return status;
    impl_->flush();
    // Checked, like an edit's suggestion, only with the pivots or large numbers it brings: a
    // host moves constants every frame of an animation.
    impl_->noteValue(constant);
    return impl_->changeConstant(it->second, constant);
}

Status Solver::setPriority(const Constraint& constraint, double priority) {
    if (!constraint) return Status::nullConstraint;
    auto it = impl_->records.find(constraint.id());
    if (it == impl_->records.end() || it->second.edit) return Status::unknownConstraint;
    if (!strength::isValid(priority)) return Status::invalidStrength;
    impl_->flush();
    Impl::Record& rec = it->second;
    dataOf(constraint).priority = priority;
    if (rec.priority == priority) return rec.broken ? Status::unsatisfiable : Status::ok;
    bool wasRequired = rec.priority >= strength::required;
    bool required = priority >= strength::required;
    if (rec.broken) {
        rec.priority = priority;
        return impl_->retry(rec);
    }
    if (!wasRequired && !required) {
        // Only the objective changes: move the errors to their new level.
        for (Sym e : {rec.marker, rec.other}) {
            if (e == kNone || impl_->syms[e].kind != Impl::Kind::error) continue;
            impl_->errorCost(e, rec.priority, -1);
            impl_->errorCost(e, priority, 1);
        }
        rec.priority = priority;
        if (!impl_->optimize()) impl_->rebuild();
        return Status::ok;
    }
    impl_->uninstall(rec);
    impl_->optimize();
    rec.priority = priority;
    return impl_->add(rec);
}

Status Solver::addEditVariable(const Variable& variable, double priority) {
    if (impl_->edits.count(variable.id())) return Status::duplicateEditVariable;
    if (!strength::isValid(priority) || priority >= strength::required)
        return Status::invalidStrength;
    impl_->flush();
    double start = variable.value();
    if (auto it = impl_->varIndex.find(variable.id()); it != impl_->varIndex.end()) {
        ++impl_->evalEpoch;
        start = impl_->evaluate(impl_->vars[it->second].sym);
    }
    Constraint edit(Expression(variable) - start, Relation::equal, priority);
    Impl::Record& rec = impl_->records[edit.id()];
    rec.constraint = edit;
    rec.constant = -start;
    rec.priority = priority;
    rec.seq = impl_->nextSeq++;
    rec.edit = true;
    impl_->edits.emplace(variable.id(), edit);
    impl_->add(rec);
    return Status::ok;
}

Status Solver::removeEditVariable(const Variable& variable) {
    auto it = impl_->edits.find(variable.id());
    if (it == impl_->edits.end()) return Status::unknownEditVariable;
    impl_->flush();
    auto rec = impl_->records.find(it->second.id());
    impl_->remove(rec->second);
    impl_->records.erase(rec);
    impl_->edits.erase(it);
    impl_->compactSymbols();
    return Status::ok;
}

bool Solver::hasEditVariable(const Variable& variable) const {
    return impl_->edits.count(variable.id()) != 0;
}

Status Solver::suggestValue(const Variable& variable, double value) {
    auto it = impl_->edits.find(variable.id());
    if (it == impl_->edits.end()) return Status::unknownEditVariable;
    if (Status status = Impl::check(value); status != Status::ok) return status;
    impl_->flush();
    impl_->noteValue(value);
    return impl_->changeConstant(impl_->records.find(it->second.id())->second, -value);
}

void Solver::updateVariables() {
    using Guard = Impl::Guard;
    impl_->flush();
    bool finite = impl_->writeValues();
    bool trusted =
        !impl_->unverified && !impl_->beyondLayout && impl_->evaluationScale <= kTrustedScale;
    if (finite && (trusted || impl_->requiredHold())) {
        impl_->unverified = false;
        return;
    }
    // Rounding grew past what a required row bears, or a value overflowed.
    impl_->rebuild(finite ? Guard::none : Guard::finite);
    finite = impl_->writeValues();
    if (!finite || !impl_->requiredHold()) {
        // Still off: what doubles cannot hold in this system is reported instead.
        impl_->rebuild(Guard::accurate);
        impl_->writeValues();
    }
    impl_->unverified = false;
}

std::vector<Constraint> Solver::brokenConstraints() const {
    if (impl_->brokenCount == 0) return {};
    std::vector<const Impl::Record*> broken;
    for (const auto& [key, rec] : impl_->records)
        if (rec.broken) broken.push_back(&rec);
    std::sort(broken.begin(), broken.end(),
              [](const Impl::Record* a, const Impl::Record* b) { return a->seq < b->seq; });
    std::vector<Constraint> result;
    result.reserve(broken.size());
    for (const Impl::Record* rec : broken)
        result.push_back(rec->constraint);
    return result;
}

bool Solver::isBroken(const Constraint& constraint) const {
    auto it = impl_->records.find(constraint.id());
    return constraint && it != impl_->records.end() && it->second.broken;
}

void Solver::reset() {
    impl_->pending.clear();
    impl_->clearTableau();
    impl_->records.clear();
    impl_->edits.clear();
    impl_->brokenCount = 0;
}

} // namespace pelmora::layout
