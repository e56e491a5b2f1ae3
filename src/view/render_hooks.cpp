// Interim: the default answers of the render hooks; the fog questions go to the fog map.
#include "view/render_hooks.h"

#include "view/fog_map.h"

namespace view {
namespace {
RenderHooks defaultHooks;
RenderHooks* currentHooks = nullptr;
}  // namespace

bool RenderHooks::fogOfWarOn() const { return fogMap() && fogMap()->fogFlagA(); }
bool RenderHooks::hiddenMapOn() const { return fogMap() && fogMap()->fogFlagB(); }

int RenderHooks::fogStateOfArea(int worldX, int worldY, int width, int height) const {
    return fogMap() ? fogMap()->fogStateOfRect(worldX, worldY, width, height) : 0;
}

bool RenderHooks::blockWhollyUnseen(int tileX, int tileY) const {
    return fogMap() && fogMap()->blockWhollyUnseen(tileX, tileY);
}

void RenderHooks::refreshFogOfWarBlocks(GameView&, int x, int y, int width, int height, bool addRedraw) {
    if (fogMap()) fogMap()->refreshFogOfWarBlocks(x, y, width, height, addRedraw);
}

void RenderHooks::refreshFogBlocks(GameView&, int x, int y, int width, int height, bool addRedraw) {
    if (fogMap()) fogMap()->refreshFogBlocks(x, y, width, height, addRedraw);
}

void RenderHooks::drawFogOfWarPass(GameView&, const ViewRect* rect) {
    if (fogMap()) fogMap()->drawFogOfWarPass(rect);
}

void RenderHooks::drawHiddenMapPass(GameView&, const ViewRect* rect) {
    if (fogMap()) fogMap()->drawHiddenMapPass(rect);
}

RenderHooks& renderHooks() { return currentHooks ? *currentHooks : defaultHooks; }
void setRenderHooks(RenderHooks* hooks) { currentHooks = hooks; }

}  // namespace view
