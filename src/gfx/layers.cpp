// The retained display layers of the interface.
#include "gfx/display.h"

namespace gfx {

void Display::updateLayersForPresent(uint32_t) {}

}  // namespace gfx
