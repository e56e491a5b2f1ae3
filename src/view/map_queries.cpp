// Interim render load level.
#include "view/map_queries.h"

namespace view {

namespace {
int loadLevel = 0;
}

int renderLoadLevel() { return loadLevel; }

void setRenderLoadLevel(int level) {
    if (level < 0) level = 0;
    if (level > 20) level = 20;
    loadLevel = level;
}

}  // namespace view
