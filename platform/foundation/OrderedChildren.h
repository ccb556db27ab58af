#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

/// The ordered child lists of the platform's trees (sublayers, subviews): back to front, each
/// child once. `Ref` is the owning pointer the list holds, `Node` what it points to.
namespace pelmora::detail {

/// Where `node` stands among `children`, or the end when it is not one of them. As a position
/// for placeChild it puts the newcomer just below `node`, or on top when `node` is not a child,
/// as the platform's trees do.
template <class Ref, class Node>
std::size_t positionOfChild(const std::vector<Ref>& children, const Node* node) {
    auto it = std::find_if(children.begin(), children.end(),
                           [&](const Ref& child) { return child.get() == node; });
    return static_cast<std::size_t>(std::distance(children.begin(), it));
}

/// The position just above `sibling`, for placeChild; the end when it is not a child.
template <class Ref, class Node>
std::size_t positionAboveChild(const std::vector<Ref>& children, const Node* sibling) {
    const std::size_t at = positionOfChild(children, sibling);
    return at == children.size() ? at : at + 1;
}

/// Puts `child` at `position` and returns the index it ends up at. The position counts in the
/// list as it stands, with `child` still in its old place if it is already a child: it is
/// taken out first, so "just above the sibling at 3" still lands next to that sibling. Past the
/// end means on top. The caller has taken `child` from any other parent.
template <class Ref>
std::size_t placeChild(std::vector<Ref>& children, const Ref& child, std::size_t position) {
    Ref keep = child; // `child` may be the very element erased below
    auto old = std::find(children.begin(), children.end(), keep);
    if (old != children.end()) {
        if (static_cast<std::size_t>(std::distance(children.begin(), old)) < position) --position;
        children.erase(old);
    }
    position = std::min(position, children.size());
    children.insert(children.begin() + static_cast<std::ptrdiff_t>(position), std::move(keep));
    return position;
}

} // namespace pelmora::detail
