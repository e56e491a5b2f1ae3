// The default answers of the map view's services to the sprite drawing and the decals, used
// while no game view is installed.
#include "gfx/sprite_view_services.h"

#include "gfx/frame_rate.h"

namespace gfx {
namespace {

SpriteViewServices defaultServices;
SpriteViewServices* currentServices = nullptr;

}  // namespace

bool SpriteViewServices::gameViewExists() const { return false; }
int SpriteViewServices::viewX(int) const { return 0; }
int SpriteViewServices::viewY(int) const { return 0; }
int SpriteViewServices::viewWidthTiles() const { return 0; }
int SpriteViewServices::viewHeightTiles() const { return 0; }
int SpriteViewServices::viewWidthPixels() const { return 0; }
int SpriteViewServices::viewHeightPixels() const { return 0; }
void SpriteViewServices::addDirtyRect(int, int, int, int, int) {}
bool SpriteViewServices::isCellVisible(int, int) const { return true; }
int SpriteViewServices::tileWalkable(int, int) const { return 1; }
uint8_t SpriteViewServices::tileTerrainKind(int, int) const { return 0; }
int SpriteViewServices::renderLoadLevel() const { return gfx::slownessCounter(); }

SpriteViewServices& spriteViewServices() { return currentServices ? *currentServices : defaultServices; }
void setSpriteViewServices(SpriteViewServices* services) { currentServices = services; }

}  // namespace gfx
