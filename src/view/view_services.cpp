// Making and freeing the game view, and its answers to the sprite drawing and placement.
#include "view/view_services.h"

#include <memory>

#include "core/revision.h"
#include "core/settings.h"
#include "view/fog_map.h"

namespace view {

namespace {

// Members are destroyed in reverse order, so the sprite answers, which refer to the view, go
// before it.
struct Installed {
    std::unique_ptr<GameView> view;
    std::unique_ptr<GameViewSpriteServices> sprites;
};

Installed& installed() {
    static Installed state;
    return state;
}

}  // namespace

GameViewLayout gameViewLayout(int screenWidth, bool editor) {
    // The editor is tested first, so a 1600 wide editor screen still gets 800 x 600 with a 448
    // high view.
    if (editor) return {{0, 0, 800, 600}, {0, 0, 800, 448}};
    switch (screenWidth) {
    case 1600: return {{0, 0, 1600, 1200}, {0, 0, 1600, 1056}};
    case 1280: return {{0, 0, 1280, 1024}, {0, 0, 1280, 880}};
    case 1024: return {{0, 0, 1024, 768}, {0, 0, 1024, 624}};
    default: return {{0, 0, 800, 600}, {0, 0, 800, 456}};
    }
}

GameView* createGameView(int screenWidth, bool editor, int mapWidth, int mapHeight) {
    const bool earlier = core::revision().id == core::RevisionId::Earlier;
    auto view = std::make_unique<GameView>(earlier ? kViewBlocksEarlier : kViewBlocks);
    const GameViewLayout layout = gameViewLayout(screenWidth, editor);
    view->constructGameView(layout.screen.x, layout.screen.y, layout.screen.width, layout.screen.height,
                            layout.view.x, layout.view.y, layout.view.width, layout.view.height, mapWidth, mapHeight);
    if (!view->isGameViewValid()) {
        view->destroyGameView();
        return nullptr;
    }
    view->setWaterAnimation(core::preferences().waterAnimation != 0);
    // Has to come before the new view is stored: freeGameView frees whatever the installed state
    // holds, and would otherwise take the new view with it.
    freeGameView();
    Installed& state = installed();
    state.view = std::move(view);
    state.sprites = std::make_unique<GameViewSpriteServices>(*state.view);
    gameView() = state.view.get();
    gfx::setSpriteViewServices(state.sprites.get());
    return state.view.get();
}

void freeGameView() {
    Installed& state = installed();
    if (!state.view) return;
    freeFogMap();
    // Both globals are cleared only while they still point at this state's own objects, so another
    // view or set of answers installed since stays in place.
    if (&gfx::spriteViewServices() == state.sprites.get()) gfx::setSpriteViewServices(nullptr);
    if (gameView() == state.view.get()) gameView() = nullptr;
    state.view->destroyGameView();
    // The answers refer to the view, so they go first.
    state.sprites.reset();
    state.view.reset();
}

// Every unit but 2 is asked as 0, so a caller passing 1 gets the same answer as for 0.
int GameViewSpriteServices::viewX(int unit) const { return view_.viewX(unit == 2 ? 2 : 0); }
int GameViewSpriteServices::viewY(int unit) const { return view_.viewY(unit == 2 ? 2 : 0); }

void GameViewSpriteServices::addDirtyRect(int x, int y, int width, int height, int flag) {
    view_.addDirtyRect(x, y, width, height, flag != 0);
}

world::PackedTile GameViewPlacement::screenToTile(int px, int py) const {
    int tx = 0, ty = 0;
    view_.screenToTile(px, py, tx, ty);
    // Packing takes 16-bit coordinates, so the tile is narrowed from int here.
    return world::packTile(static_cast<int16_t>(tx), static_cast<int16_t>(ty));
}

// With no fog map both modes read as off, in keeping with the tests below, which then call every
// tile explored and visible.
bool GameViewPlacement::hiddenMapOn() const { return fogMap() && fogMap()->fogFlagB(); }

bool GameViewPlacement::fogOfWarOn() const { return fogMap() && fogMap()->fogFlagA(); }

bool GameViewPlacement::isTileExplored(int x, int y) const { return !fogMap() || fogMap()->isTileExplored(x, y); }

bool GameViewPlacement::isCellVisible(int x, int y) const { return !fogMap() || fogMap()->isCellVisible(x, y); }

bool GameViewSpriteServices::isCellVisible(int x, int y) const { return !fogMap() || fogMap()->isCellVisible(x, y); }

}  // namespace view
