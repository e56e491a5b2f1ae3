// Interim world records.
#include "world/world_records.h"

namespace world {

void freeWorldRecords() {}
void freeObjectPool() {}
void initParticlePaths() {}

}  // namespace world
