#pragma once

#include "platform/graphics/CGPath.h"

namespace pelmora::detail {

/// The length of the path, all subpaths together (closing segments included).
double pathLength(const CGPath& path);

/// The part of the path between the fractions `start` and `end` of its length, as a shape
/// layer trims its stroke. Curves are cut exactly where the measured length falls (they stay
/// curves); a closed subpath that lies wholly inside the range stays closed. Empty when
/// `start >= end` or the path has no length.
CGPath trimmedPath(const CGPath& path, double start, double end);

/// Whether every point of the path is a finite number.
bool pathIsFinite(const CGPath& path);

} // namespace pelmora::detail
