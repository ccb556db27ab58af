#include "platform/render/PathTrim.h"

#include "platform/graphics/CGGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace pelmora::detail {

namespace {

// Every piece is a cubic (lines have their control points on the chord), so cutting is one
// operation for all of them.
struct Piece {
    CGPoint p[4];
    bool line = false;
    bool closing = false; // the implicit segment of a closeSubpath
    double length = 0;
    // Arc length at t = i / kSteps, for cubics.
    static constexpr int kSteps = 48;
    std::array<double, kSteps + 1> table{};
};

struct Subpath {
    std::vector<Piece> pieces;
    bool closed = false;
    double length = 0;
};

CGPoint lerp(CGPoint a, CGPoint b, double t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

CGPoint cubicAt(const CGPoint p[4], double t) {
    CGPoint a = lerp(p[0], p[1], t), b = lerp(p[1], p[2], t), c = lerp(p[2], p[3], t);
    CGPoint d = lerp(a, b, t), e = lerp(b, c, t);
    return lerp(d, e, t);
}

Piece linePiece(CGPoint a, CGPoint b) {
    Piece piece;
    piece.line = true;
    piece.p[0] = a;
    piece.p[1] = lerp(a, b, 1.0 / 3);
    piece.p[2] = lerp(a, b, 2.0 / 3);
    piece.p[3] = b;
    piece.length = CGPointDistance(a, b);
    return piece;
}

Piece cubicPiece(CGPoint p0, CGPoint c1, CGPoint c2, CGPoint p3) {
    Piece piece;
    piece.p[0] = p0;
    piece.p[1] = c1;
    piece.p[2] = c2;
    piece.p[3] = p3;
    CGPoint prev = p0;
    for (int i = 1; i <= Piece::kSteps; ++i) {
        CGPoint q = cubicAt(piece.p, static_cast<double>(i) / Piece::kSteps);
        piece.table[i] = piece.table[i - 1] + CGPointDistance(prev, q);
        prev = q;
    }
    piece.length = piece.table[Piece::kSteps];
    return piece;
}

// The curve parameter at which the piece has run `s` of its length.
double parameterAt(const Piece& piece, double s) {
    if (piece.length <= 0) return 0;
    if (piece.line) return std::clamp(s / piece.length, 0.0, 1.0);
    auto it = std::lower_bound(piece.table.begin(), piece.table.end(), s);
    if (it == piece.table.begin()) return 0;
    if (it == piece.table.end()) return 1;
    int i = static_cast<int>(it - piece.table.begin());
    double a = piece.table[i - 1], b = piece.table[i];
    double f = b > a ? (s - a) / (b - a) : 0;
    return (i - 1 + f) / Piece::kSteps;
}

// The part of a cubic between parameters t0 and t1 (de Casteljau).
std::array<CGPoint, 4> subCurve(const CGPoint p[4], double t0, double t1) {
    auto splitRight = [](std::array<CGPoint, 4> q, double t) { // part [t, 1]
        CGPoint a = lerp(q[0], q[1], t), b = lerp(q[1], q[2], t), c = lerp(q[2], q[3], t);
        CGPoint d = lerp(a, b, t), e = lerp(b, c, t);
        return std::array<CGPoint, 4>{lerp(d, e, t), e, c, q[3]};
    };
    auto splitLeft = [](std::array<CGPoint, 4> q, double t) { // part [0, t]
        CGPoint a = lerp(q[0], q[1], t), b = lerp(q[1], q[2], t), c = lerp(q[2], q[3], t);
        CGPoint d = lerp(a, b, t), e = lerp(b, c, t);
        return std::array<CGPoint, 4>{q[0], a, d, lerp(d, e, t)};
    };
    std::array<CGPoint, 4> q{p[0], p[1], p[2], p[3]};
    if (t1 < 1) q = splitLeft(q, t1);
    if (t0 > 0) q = splitRight(q, t1 > 0 ? t0 / t1 : 0);
    return q;
}

std::vector<Subpath> measure(const CGPath& path) {
    std::vector<Subpath> subpaths;
    CGPoint current, start;
    bool open = false;
    auto begin = [&](CGPoint p) {
        subpaths.emplace_back();
        current = start = p;
        open = true;
    };
    auto add = [&](Piece piece) {
        if (!open) begin(current);
        subpaths.back().length += piece.length;
        subpaths.back().pieces.push_back(piece);
        current = piece.p[3];
    };
    for (const auto& e : path.elements()) {
        switch (e.type) {
        case CGPathElementType::moveToPoint:
            begin(e.points[0]);
            break;
        case CGPathElementType::addLineToPoint:
            add(linePiece(current, e.points[0]));
            break;
        case CGPathElementType::addQuadCurveToPoint: {
            CGPoint c1 = lerp(current, e.points[0], 2.0 / 3);
            CGPoint c2 = lerp(e.points[1], e.points[0], 2.0 / 3);
            add(cubicPiece(current, c1, c2, e.points[1]));
            break;
        }
        case CGPathElementType::addCurveToPoint:
            add(cubicPiece(current, e.points[0], e.points[1], e.points[2]));
            break;
        case CGPathElementType::closeSubpath:
            if (!open) break;
            if (CGPointDistance(current, start) > 0) {
                Piece closing = linePiece(current, start);
                closing.closing = true;
                add(closing);
            }
            subpaths.back().closed = true;
            open = false; // drawing on continues from the start point in a new subpath
            current = start;
            break;
        }
    }
    return subpaths;
}

} // namespace

bool pathIsFinite(const CGPath& path) {
    for (const auto& e : path.elements()) {
        int n = e.type == CGPathElementType::addCurveToPoint       ? 3
                : e.type == CGPathElementType::addQuadCurveToPoint ? 2
                : e.type == CGPathElementType::closeSubpath        ? 0
                                                                   : 1;
        for (int i = 0; i < n; ++i)
            if (!std::isfinite(e.points[i].x) || !std::isfinite(e.points[i].y)) return false;
    }
    return true;
}

double pathLength(const CGPath& path) {
    double total = 0;
    for (const auto& sub : measure(path))
        total += sub.length;
    return total;
}

CGPath trimmedPath(const CGPath& path, double start, double end) {
    CGPath out;
    if (!(start < end)) return out;
    auto subpaths = measure(path);
    double total = 0;
    for (const auto& sub : subpaths)
        total += sub.length;
    if (!(total > 0)) return out;
    double from = std::clamp(start, 0.0, 1.0) * total;
    double to = std::clamp(end, 0.0, 1.0) * total;
    if (!(from < to)) return out;

    double offset = 0;
    for (const auto& sub : subpaths) {
        double subStart = offset, subEnd = offset + sub.length;
        offset = subEnd;
        if (subEnd <= from || subStart >= to || sub.length <= 0) continue;
        if (sub.closed && from <= subStart && subEnd <= to) {
            // Whole: keep it closed so its last corner gets a join, not two caps.
            out.moveTo(sub.pieces.front().p[0]);
            for (const auto& piece : sub.pieces) {
                if (piece.closing) continue;
                if (piece.line) {
                    out.lineTo(piece.p[3]);
                } else {
                    out.curveTo(piece.p[1], piece.p[2], piece.p[3]);
                }
            }
            out.closeSubpath();
            continue;
        }
        double at = subStart;
        bool started = false;
        for (const auto& piece : sub.pieces) {
            double a = at, b = at + piece.length;
            at = b;
            if (b <= from || a >= to || piece.length <= 0) continue;
            double t0 = parameterAt(piece, std::max(from, a) - a);
            double t1 = parameterAt(piece, std::min(to, b) - a);
            auto q = subCurve(piece.p, t0, t1);
            if (!started) {
                out.moveTo(q[0]);
                started = true;
            }
            if (piece.line) {
                out.lineTo(q[3]);
            } else {
                out.curveTo(q[1], q[2], q[3]);
            }
        }
    }
    return out;
}

} // namespace pelmora::detail
