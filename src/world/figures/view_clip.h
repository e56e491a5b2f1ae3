#pragma once
// The clip rectangle of an effect's draw: the one given, cut to the view's area (view pixels),
// or the whole view when none is given.
#include <algorithm>

#include "world/figures/figure_services.h"

namespace world {

inline FigureRect clipWithinView(const FigureRect* clip, const FigureRect& view) {
    if (!clip) return {0, 0, view.width, view.height};
    const int left = std::max(clip->x, 0), top = std::max(clip->y, 0);
    const int right = std::min(clip->x + clip->width, view.width);
    const int bottom = std::min(clip->y + clip->height, view.height);
    return {left, top, std::max(right - left, 0), std::max(bottom - top, 0)};
}

}  // namespace world
