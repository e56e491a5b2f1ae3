#pragma once
// The figure family: the figure base and every figure class, each in its own header.
#include "world/figures/animated_effect.h"
#include "world/figures/army_figure.h"
#include "world/figures/building_figure.h"
#include "world/figures/effect_emitter.h"
#include "world/figures/feature_figure.h"
#include "world/figures/figure_base.h"
#include "world/figures/missile.h"
#include "world/figures/particle_burst.h"
#include "world/figures/tile_marker.h"
