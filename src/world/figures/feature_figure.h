#pragma once
// The figures of features, map items and the editor's static sprites.
#include <cstdint>

#include "world/figures/figure_base.h"

namespace world {

using FeatureFigure = FigureOfType<kFeatureFigure>;
using ItemFigure = FigureOfType<kItemFigure>;
using EditorSprite = FigureOfType<kEditorSprite>;

}  // namespace world
