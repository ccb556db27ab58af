#include "platform/quartz/CAMediaTimingFunction.h"

#include <algorithm>
#include <cmath>

NS_DEFINE_CLASS(CAMediaTimingFunction, nullptr)

namespace {

// How far from rest a spring may still be when its duration ends.
constexpr double kSpringSettle = 0.001;

double bezier(double a, double b, double s) {
    // One coordinate of the cubic from 0 to 1 with inner control values a and b.
    double u = 1 - s;
    return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
}

double bezierSlope(double a, double b, double s) {
    double u = 1 - s;
    return 3 * u * u * a + 6 * u * s * (b - a) + 3 * s * s * (1 - b);
}

// The damped oscillator, from 0 towards 1, at normalised time t.
double springAt(double zeta, double omega, double v, double t) {
    if (zeta < 1 - 1e-9) {
        double wd = omega * std::sqrt(1 - zeta * zeta);
        double envelope = std::exp(-zeta * omega * t);
        return 1 - envelope * (std::cos(wd * t) + (zeta * omega - v) / wd * std::sin(wd * t));
    }
    if (zeta <= 1 + 1e-9) return 1 - std::exp(-omega * t) * (1 + (omega - v) * t);
    double root = std::sqrt(zeta * zeta - 1);
    double r1 = -omega * (zeta - root), r2 = -omega * (zeta + root);
    double c1 = (v + r2) / (r1 - r2);
    double c2 = -1 - c1;
    return 1 + c1 * std::exp(r1 * t) + c2 * std::exp(r2 * t);
}

} // namespace

CAMediaTimingFunctionRef CAMediaTimingFunction::functionWithControlPoints(float c1x, float c1y,
                                                                          float c2x, float c2y) {
    auto f = NSObject::make<CAMediaTimingFunction>();
    auto unitOr = [](float v, double fallback) {
        return std::isfinite(v) ? std::clamp(static_cast<double>(v), 0.0, 1.0) : fallback;
    };
    auto finiteOr = [](float v, double fallback) {
        return std::isfinite(v) ? static_cast<double>(v) : fallback;
    };
    f->c1_ = {unitOr(c1x, 0), finiteOr(c1y, 0)};
    f->c2_ = {unitOr(c2x, 1), finiteOr(c2y, 1)};
    return f;
}

CAMediaTimingFunctionRef CAMediaTimingFunction::functionWithName(std::string_view name) {
    if (name == kCAMediaTimingFunctionEaseIn) return functionWithControlPoints(0.42f, 0, 1, 1);
    if (name == kCAMediaTimingFunctionEaseOut) return functionWithControlPoints(0, 0, 0.58f, 1);
    if (name == kCAMediaTimingFunctionEaseInEaseOut)
        return functionWithControlPoints(0.42f, 0, 0.58f, 1);
    if (name == kCAMediaTimingFunctionDefault)
        return functionWithControlPoints(0.25f, 0.1f, 0.25f, 1);
    return functionWithControlPoints(0, 0, 1, 1);
}

CGPoint CAMediaTimingFunction::controlPointAtIndex(std::size_t index) const {
    switch (index) {
    case 0:
        return {0, 0};
    case 1:
        return c1_;
    case 2:
        return c2_;
    default:
        return {1, 1};
    }
}

double CAMediaTimingFunction::evaluate(double t) const {
    if (std::isnan(t) || t >= 1) return 1;
    if (t <= 0) return 0;
    if (spring_) return springAt(damping_, omega_, velocity_, t);
    if (c1_ == CGPoint{0, 0} && c2_ == CGPoint{1, 1}) return t;
    // Solve x(s) = t for the curve parameter: Newton's method from a good start, bisection
    // where the slope is too flat for it.
    double s = t;
    for (int i = 0; i < 8; ++i) {
        double error = bezier(c1_.x, c2_.x, s) - t;
        if (std::fabs(error) < 1e-9) return bezier(c1_.y, c2_.y, s);
        double slope = bezierSlope(c1_.x, c2_.x, s);
        if (std::fabs(slope) < 1e-6) break;
        s -= error / slope;
        if (s < 0 || s > 1) break;
    }
    double lo = 0, hi = 1;
    s = t;
    for (int i = 0; i < 60; ++i) {
        double x = bezier(c1_.x, c2_.x, s);
        if (std::fabs(x - t) < 1e-9) break;
        (x < t ? lo : hi) = s;
        s = (lo + hi) / 2;
    }
    return bezier(c1_.y, c2_.y, s);
}

namespace pelmora::detail {

CAMediaTimingFunctionRef springTimingFunction(double dampingRatio, double initialVelocity) {
    auto f = NSObject::make<CAMediaTimingFunction>();
    f->spring_ = true;
    double zeta = std::isnan(dampingRatio) ? 1.0 : std::max(dampingRatio, 0.05);
    if (std::isinf(zeta)) zeta = 1e6;
    double v = std::isfinite(initialVelocity) ? std::clamp(initialVelocity, -1e3, 1e3) : 0.0;
    f->damping_ = zeta;
    f->velocity_ = v;
    // The stiffness that brings the slowest decaying part of the motion within kSpringSettle
    // of rest at t = 1: the envelope exp(-rate) (times the critically damped polynomial factor)
    // must have fallen that far.
    double rate; // decay rate of the slowest mode, per unit time
    if (zeta < 1) {
        rate = -std::log(kSpringSettle);
    } else {
        // (1 + r) e^-r = settle: solve by Newton from r = 9.
        double r = 9;
        for (int i = 0; i < 20; ++i) {
            double g = std::log1p(r) - r - std::log(kSpringSettle);
            double dg = 1 / (1 + r) - 1;
            r -= g / dg;
        }
        rate = r;
    }
    double slowest = zeta < 1 ? zeta : zeta - std::sqrt(zeta * zeta - 1);
    f->omega_ = rate / slowest;
    // A strong push (high initial velocity) moves the oscillation's amplitude up; allow for it
    // by stiffening until the end is within tolerance.
    for (int i = 0; i < 40 && std::fabs(1 - springAt(zeta, f->omega_, v, 1)) > kSpringSettle; ++i)
        f->omega_ *= 1.25;
    return f;
}

} // namespace pelmora::detail
