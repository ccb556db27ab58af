#pragma once

#include "platform/uikit/layout/Solver.h"

#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

namespace pelmora::layout {

/// The outcome of running a layout text: `ok`, or the first bad line and what is wrong with
/// it. Conflicts are not errors: a required constraint that cannot be satisfied is broken
/// and noted in `warnings`.
struct TextResult {
    bool ok = true;
    int line = 0;
    std::string message;
    std::vector<std::pair<int, std::string>> warnings;
};

/// Reads a plain-text constraint system line by line and runs it against `solver`:
///
///     # comment                 (also after anything on a line)
///     var x w gap               declares variables, initially 0
///     x + w <= 300              a required constraint (==, <=, >=)
///     w == 2*gap + 8 | weak     with a strength: required, strong, medium, weak or 1..1000
///     edit x strong             makes x an edit variable (strength optional, default strong)
///     suggest x 120             suggests a value for an edit variable
///     solve                     writes "name value" per variable in declaration order,
///                               then an empty line
///
/// Expressions are linear: numbers, variables, + - *, and parentheses. Stops at the first
/// bad line; a number that is not finite or outside the solver's range (see Solver) is one.
TextResult runLayoutText(std::istream& input, Solver& solver, std::ostream& output);

/// How `solve` writes a value: the shortest text that reads back to the same double, −0 as 0.
std::string formatLayoutValue(double value);

} // namespace pelmora::layout
