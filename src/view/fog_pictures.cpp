// The fog pictures "fog1" ... "fogB" under the view's picture budget, and the shade tables.
//
// Placeholder bodies: no picture loads and no shade table is made yet.
#include "view/fog_map.h"

namespace view {

std::shared_ptr<const GreyShadeTable> sharedGreyShadeTable(bool) { return nullptr; }

bool FogMap::loadFogPictures() { return false; }
bool FogMap::loadFogPicture(int) { return false; }
bool FogMap::readFogBitmap(const uint8_t*, size_t, FogPicture&) { return false; }
void FogMap::buildFogShadeTables() {}

void FogMap::installFogPicture(int index, std::unique_ptr<FogPicture> picture) {
    if (index < 0 || index >= kFogPictureCount) return;
    fogPictures_[index].picture = std::move(picture);
    fogPictures_[index].loaded = fogPictures_[index].picture ? 1 : 0;
}

}  // namespace view
