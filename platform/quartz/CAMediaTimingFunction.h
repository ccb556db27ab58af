#pragma once

#include "platform/foundation/NSObject.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/graphics/CGGeometry.h"

#include <memory>
#include <string_view>

class CAMediaTimingFunction;
using CAMediaTimingFunctionRef = std::shared_ptr<CAMediaTimingFunction>;

namespace pelmora::detail {
PELMORA_EXPORT CAMediaTimingFunctionRef springTimingFunction(double dampingRatio,
                                                             double initialVelocity);
}

/// The platform's named pacing curves.
inline constexpr std::string_view kCAMediaTimingFunctionLinear = "linear";
inline constexpr std::string_view kCAMediaTimingFunctionEaseIn = "easeIn";
inline constexpr std::string_view kCAMediaTimingFunctionEaseOut = "easeOut";
inline constexpr std::string_view kCAMediaTimingFunctionEaseInEaseOut = "easeInEaseOut";
inline constexpr std::string_view kCAMediaTimingFunctionDefault = "default";

/// The pacing of an animation: maps the share of its duration that has passed (0...1) to the
/// share of the change that is shown. A cubic Bézier from (0, 0) to (1, 1) with two control
/// points, as on the platform:
///
/// | name          | control points         |
/// |---------------|------------------------|
/// | linear        | (0, 0) (1, 1)          |
/// | easeIn        | (0.42, 0) (1, 1)       |
/// | easeOut       | (0, 0) (0.58, 1)       |
/// | easeInEaseOut | (0.42, 0) (0.58, 1)    |
/// | default       | (0.25, 0.1) (0.25, 1)  |
///
/// View animations with a spring use a damped-oscillator curve instead (see
/// `pelmora::detail::springTimingFunction`).
class PELMORA_EXPORT CAMediaTimingFunction : public NSObject {
    NS_OBJECT(CAMediaTimingFunction, NSObject)
public:
    /// One of the names above; an unknown name gives the linear curve.
    static CAMediaTimingFunctionRef functionWithName(std::string_view name);
    /// A custom curve. The x coordinates are kept within 0...1 so that time runs forward.
    static CAMediaTimingFunctionRef functionWithControlPoints(float c1x, float c1y, float c2x,
                                                              float c2y);

    /// Index 0 is (0, 0), 1 and 2 the control points, 3 is (1, 1).
    CGPoint controlPointAtIndex(std::size_t index) const;

    /// The shown share at time share `t`; below 0 gives 0, above 1 gives 1. A spring may
    /// return values outside 0...1 (overshoot) in between.
    double evaluate(double t) const;

    /// A damped spring instead of a curve; see pelmora::detail::springTimingFunction.
    bool isSpring() const { return spring_; }

protected:
    CAMediaTimingFunction() = default;

private:
    friend CAMediaTimingFunctionRef pelmora::detail::springTimingFunction(double, double);

    CGPoint c1_{0, 0}, c2_{1, 1};
    bool spring_ = false;
    double damping_ = 1;
    double velocity_ = 0;
    double omega_ = 0; // natural frequency per unit of normalised time
};

namespace pelmora::detail {

/// The progress curve of a spring animation as the platform's
/// `usingSpringWithDamping:initialSpringVelocity:` gives it: a damped harmonic oscillator from
/// 0 to 1 with damping ratio `dampingRatio` (1 = critically damped, no overshoot; lower values
/// overshoot and oscillate) whose stiffness is chosen so that it has settled (within 0.1 % of
/// the distance) when the duration ends; at the end it is exactly 1.
///
/// `initialVelocity` is in units of the whole distance per unit of normalised time, that is the
/// platform's initial velocity (distance per second) times the duration in seconds.
///
/// Damping ratios below 0.05 are raised to 0.05 (an undamped spring never settles); NaN gives 1.
PELMORA_EXPORT CAMediaTimingFunctionRef springTimingFunction(double dampingRatio,
                                                             double initialVelocity);

} // namespace pelmora::detail
