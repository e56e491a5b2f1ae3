/*
 * Gives the figures their default access to the rest of the program: view, fog, network commands,
 * sounds, sprites, decals, effects and drawing. Most calls look up the needed object at that
 * moment and fall back to a neutral answer, such as 0, false, an empty rectangle or no action,
 * when it does not exist, so figures can run without a view or display. Line, text and rectangle
 * drawing share one clip rectangle and put the display's own clip box back afterwards. Figures
 * reach these answers through figureServices(), which hands out an installed replacement when
 * there is one.
 */
#include "world/figures/figure_services.h"

#include <algorithm>

#include "audio/sound_engine.h"
#include "core/app_globals.h"
#include "core/game_clock.h"
#include "gfx/decals.h"
#include "gfx/display.h"
#include "gfx/font_system.h"
#include "gfx/pixel_effects.h"
#include "gfx/sprite_draw.h"
#include "gfx/sprite_set.h"
#include "net/command_executor.h"
#include "net/control_authority.h"
#include "net/net_session.h"
#include "rules/resources.h"
#include "ui/inventory_window.h"
#include "ui/screen_state.h"
#include "view/effect_spawners.h"
#include "view/fog_map.h"
#include "view/game_view.h"
#include "world/figures/figure.h"
#include "world/figures/figure_map.h"
#include "world/figures/figure_sounds.h"
#include "world/game_object.h"
#include "world/object_pool.h"
#include "world/world_state.h"

namespace world {

int FigureServices::localSide() const { return net::localSide(); }

// The bonus is kept by the world, so with no world loaded it is 0 and sight stays at its plain
// radius.
int FigureServices::sideSightBonus(int side) const {
    const WorldState* world = currentWorld();
    return world ? world->sideSightBonus(side) : 0;
}

bool FigureServices::viewExists() const { return view::gameView() != nullptr; }

FigureRect FigureServices::viewTiles() const {
    const view::GameView* gameView = view::gameView();
    // An empty rectangle stands for "no view"; a caller that must tell that from a real view can
    // ask viewExists.
    if (!gameView) return {};
    return {gameView->viewX(), gameView->viewY(), gameView->viewWidthTiles(), gameView->viewHeightTiles()};
}

SoundView FigureServices::soundView() const {
    // View centre and display width are filled independently, so either may be present without the
    // other; a part that is missing keeps SoundView's own default.
    SoundView result;
    if (const view::GameView* gameView = view::gameView()) {
        result.centreX = gameView->viewCentreX();
        result.centreY = gameView->viewCentreY();
    }
    if (const gfx::Display* display = core::appGlobals().display) result.displayWidth = display->screenWidth();
    return result;
}

FigureRect FigureServices::viewPixels() const {
    const view::GameView* gameView = view::gameView();
    if (!gameView) return {};
    // Origin and size must be in the same unit: the pixel sizes go with the argument 2 here, while
    // viewTiles pairs the plain calls with the tile sizes.
    return {gameView->viewX(2), gameView->viewY(2), gameView->viewWidthPixels(), gameView->viewHeightPixels()};
}

int FigureServices::mapWidth() const {
    // The view's size wins when there is a view. The movement grid is the fallback, and counts
    // only once it is marked created; otherwise the width is 0.
    if (const view::GameView* gameView = view::gameView()) return gameView->mapWidth();
    const MovementGrid* grid = movementGrid();
    return grid && grid->created ? grid->width : 0;
}

int FigureServices::mapHeight() const {
    if (const view::GameView* gameView = view::gameView()) return gameView->mapHeight();
    const MovementGrid* grid = movementGrid();
    return grid && grid->created ? grid->height : 0;
}

int FigureServices::groundHeight(int x, int y) const {
    // Heights come from the view's tiles, so without a view all ground is flat at 0.
    const view::GameView* gameView = view::gameView();
    return gameView ? gameView->tileHeight(x, y) : 0;
}

int FigureServices::terrainKind(int x, int y) const {
    const view::GameView* gameView = view::gameView();
    return gameView ? gameView->tileTerrainKind(x, y) : 0;
}

void FigureServices::addDirtyRect(int x, int y, int width, int height) {
    // With no view there is no picture to repair, and the rectangle is dropped, not kept for
    // later.
    if (view::GameView* gameView = view::gameView()) gameView->addDirtyRect(x, y, width, height, true);
}

bool FigureServices::fogOfWar() const { return view::fogMap() && view::fogMap()->fogFlagA(); }

bool FigureServices::hiddenMap() const { return view::fogMap() && view::fogMap()->fogFlagB(); }

// With no fog map everything counts as visible, the opposite fallback to revealSight and
// refreshSight, which answer false because there is nothing to reveal.
bool FigureServices::isCellVisible(int x, int y) const { return !view::fogMap() || view::fogMap()->isCellVisible(x, y); }

bool FigureServices::isTileVisible(int x, int y) const { return !view::fogMap() || view::fogMap()->isTileVisible(x, y); }

void FigureServices::markSightRecheck(int x, int y, int radius) {
    if (view::FogMap* fog = view::fogMap()) fog->markSightRecheck(x, y, radius);
}

bool FigureServices::revealSight(int x, int y, int radius, int facing, int kind, int heightBonus) {
    view::FogMap* fog = view::fogMap();
    // The sight is applied inside the call on the right, so a false answer can mean either no fog
    // map or the map's own false.
    return fog && fog->revealSight(x, y, radius, facing, kind, heightBonus);
}

bool FigureServices::refreshSight(int x, int y, int radius, int facing, int kind, int heightBonus) {
    view::FogMap* fog = view::fogMap();
    return fog && fog->refreshSight(x, y, radius, facing, kind, heightBonus);
}

void FigureServices::expireSightRechecks(int x, int y, int width, int height) {
    if (view::FogMap* fog = view::fogMap()) fog->expireSightRechecks(x, y, width, height);
}

void FigureServices::refreshFogBlocks(int x, int y, int width, int height, bool addRedraw) {
    if (view::FogMap* fog = view::fogMap()) fog->refreshFogBlocks(x, y, width, height, addRedraw);
}

void FigureServices::sendCommand(uint16_t code, const uint8_t* payload, uint32_t length, bool guaranteed) {
    // Commands run through the session, which is given net::executeCommand as the function to
    // call. Without an active session the command is dropped; nothing here executes it directly.
    if (net::NetSession* session = net::activeSession())
        session->sendCommand(0, code, payload, length, net::executeCommand, guaranteed, 0, 0, false, true);
}

// The window is opened by the item's id and not by its address.
void FigureServices::openItemWindow(Item& item) { ui::openInventoryWindow(item.id); }

void FigureServices::addResources(int player, const int16_t amounts[4]) { rules::addResources(player, amounts); }

void FigureServices::requestObjectSound(Figure* figure, int on, int event) {
    // The world:: prefix matters: without it the name would find this method itself, not the free
    // function.
    world::requestObjectSound(figure, on, event);
}

void FigureServices::playWorldSound(int sound, int tileX, int tileY) { playMissileSound(sound, tileX, tileY); }

void FigureServices::playBuildingSound(const Figure& building, int category, int sound) {
    playFigureBankSound(building, category, sound, 0, 30);
}

void FigureServices::playSoundFile(const char* fileName, int volume) { audio::playSoundFile(fileName, volume); }

int FigureServices::findAnimation(rules::TypeCode code) const { return gfx::mainSpriteSet().findAnimation(code); }

FigureActionInfo FigureServices::actionInfo(int animation, int action) const {
    FigureActionInfo info;
    const gfx::AniActionRecord* record = gfx::mainSpriteSet().actionRecord(animation, action);
    // A missing animation or action gives the default FigureActionInfo, so callers need no check
    // of their own before reading it.
    if (!record) return info;
    info.frames = record->frameCount;
    // The bounds are relative to the figure's position. With a hot spot of (20, 30) and a 50 by 40
    // frame the rectangle starts at (-20, -30) and keeps the size 50 by 40.
    info.bounds = {-record->hotSpotX, -record->hotSpotY, record->frameWidth, record->frameHeight};
    info.eventFrame = record->figureValueD;  // word 12 of the action record
    info.sizeClass = record->sizeClass;
    info.markerX = record->markerX;
    info.markerY = record->markerY;
    return info;
}

FigureHotSpot FigureServices::hotSpot(int animation) const {
    // Only action 0 is asked, so the three values hold for the animation as a whole, whichever
    // action is playing.
    const gfx::AniActionRecord* record = gfx::mainSpriteSet().actionRecord(animation, 0);
    if (!record) return {};
    return {record->figureValueA, record->figureValueB, record->figureValueC};
}

bool FigureServices::spriteHitTest(int animation, int action, int direction, int frame, int x, int y,
                                   bool shadow) const {
    gfx::SpriteSet& set = gfx::mainSpriteSet();
    const gfx::AniActionRecord* record = set.actionRecord(animation, action);
    if (!record) return false;
    // Turns a point relative to the figure into one inside the frame, the reverse of the shift in
    // actionInfo: with hot spot x 20, the point -20 becomes column 0.
    return set.spriteHitTest(animation, action, direction, frame, x + record->hotSpotX, y + record->hotSpotY, shadow);
}

void FigureServices::drawSprite(const SpriteDrawCall& call) {
    // findAnimation's result may be passed straight in; a negative number draws nothing.
    if (call.animation < 0) return;
    // Alpha offset and glow are set on the sprite drawer and not passed with the call, so they
    // must be in place before drawSprite. A translucency of 0 and a negative glow level mean the
    // effect is off.
    if (call.translucency > 0) gfx::setSpriteAlphaOffset(static_cast<int16_t>(call.translucency));
    if (call.glowLevel >= 0) {
        gfx::setSpriteGlowFade(static_cast<int16_t>(call.glowLevel));
        gfx::setSpriteGlowChannels(call.glowChannels[0], call.glowChannels[1], call.glowChannels[2]);
    }
    gfx::drawSprite(gfx::mainSpriteSet(), static_cast<int16_t>(call.animation), static_cast<int16_t>(call.action),
                    static_cast<int16_t>(call.colourSide), static_cast<int16_t>(call.direction),
                    static_cast<int16_t>(call.frame), call.x, call.y, 0, call.clip.x, call.clip.y, call.clip.width,
                    call.clip.height, call.mode, call.mode2, static_cast<int16_t>(call.palette));
    // The settings would otherwise carry over to the next sprite drawn. The conditions match those
    // above, so only what this call changed is put back, the glow channels to 1, 1, 1.
    if (call.translucency > 0) gfx::clearSpriteAlphaOffset();
    if (call.glowLevel >= 0) gfx::setSpriteGlowChannels(1, 1, 1);
}

uint16_t* FigureServices::lockBackBuffer(int& pitchBytes, int& width, int& height) {
    gfx::Display* display = core::appGlobals().display;
    platform::Surface* surface = display ? display->backBufferSurface() : nullptr;
    uint16_t* pixels = nullptr;
    // Any failure, be it no display, no surface or a refused lock, gives null, and width and
    // height are then left unset. After a non-null answer the caller must call unlockBackBuffer
    // when done with the pixels.
    if (!surface || surface->lock(nullptr, pixels, pitchBytes) != platform::SurfaceResult::Ok) return nullptr;
    width = surface->width();
    height = surface->height();
    return pixels;
}

void FigureServices::unlockBackBuffer() {
    gfx::Display* display = core::appGlobals().display;
    if (platform::Surface* surface = display ? display->backBufferSurface() : nullptr) surface->unlock();
}

bool FigureServices::isRgb555() const {
    gfx::Display* display = core::appGlobals().display;
    return display && display->isRgb555();
}

// Expiry is measured on the game clock, so decals must be timed by that clock too.
void FigureServices::removeExpiredDecals() { gfx::groundDecals().expireDecals(core::gameTime()); }

void FigureServices::addDecal(int kind, int x, int y, Figure* owner) { gfx::groundDecals().addDecal(kind, x, y, owner); }

int FigureServices::bloodDecalKind(int which) const {
    // Checks the index before the array is read; -1 stands for no such kind.
    return which == 0 || which == 1 ? gfx::groundDecals().kindIndexes().blood[which] : -1;
}

int FigureServices::scorchDecalKind() const { return gfx::groundDecals().kindIndexes().breath; }

int FigureServices::footprintDecalKind(int which) const {
    // Eight track kinds, 0 to 7; any other index gives -1 instead of reading past the array.
    return which >= 0 && which < 8 ? gfx::groundDecals().kindIndexes().tracks[which] : -1;
}

void FigureServices::setDrawColour(int red, int green, int blue) {
    // The colour stays set on the display: drawLine and drawBlendedLine pass none, so it has to be
    // chosen before them, while fillColouredRect brings its own.
    if (gfx::Display* display = core::appGlobals().display) display->setDrawColour(red, green, blue);
}

namespace {

// Runs a line draw on the display with the clip box in force.
template <typename Draw>
void withClippedDisplay(const FigureRect& clip, Draw draw) {
    gfx::Display* display = core::appGlobals().display;
    if (!display) return;
    int x = 0, y = 0, width = 0, height = 0;
    // The clip box belongs to the whole display. It is saved first and restored after the draw, so
    // drawing a figure does not cut off whatever is drawn next.
    display->getClipBox(x, y, width, height);
    display->setClipBox(clip.x, clip.y, clip.width, clip.height);
    // The draw runs before this function returns, which is why the callers' lambdas may capture
    // their arguments by reference.
    draw(*display);
    display->setClipBox(x, y, width, height);
}

}  // namespace

void FigureServices::blitGraphicKeyed(int graphic, int sx, int sy, int width, int height, int x, int y) {
    withClippedDisplay(clip_, [&](gfx::Display& display) { display.blitGraphicKeyed(graphic, sx, sy, width, height, 0, x, y); });
}

void FigureServices::fillColouredRect(int x, int y, int width, int height, int red, int green, int blue) {
    withClippedDisplay(clip_, [&](gfx::Display& display) { display.fillColouredRect(0, x, y, width, height, red, green, blue); });
}

void FigureServices::drawTextCentred(int font, const char* text, int x, int y) {
    // The display takes the position before the text, so the arguments change order here.
    withClippedDisplay(clip_, [&](gfx::Display& display) { display.drawTextCentred(font, x, y, text); });
}

void FigureServices::selectGlyphBlitter(int fade) {
    // The choice is stored in the font system and stays for later text, so it has to be made
    // before the text is drawn.
    if (gfx::Display* display = core::appGlobals().display)
        if (gfx::FontSystem* fonts = display->fontSystem()) fonts->selectGlyphBlitter(fade);
}

int FigureServices::selectionGroupOf(int32_t id) const { return ui::screenState().groups.groupOfObject(id); }

void FigureServices::drawLine(int x0, int y0, int x1, int y1) {
    withClippedDisplay(clip_, [&](gfx::Display& display) { display.drawLine(0, x0, y0, x1, y1); });
}

void FigureServices::drawBlendedLine(int x0, int y0, int x1, int y1) {
    withClippedDisplay(clip_, [&](gfx::Display& display) { display.drawBlendedLine(0, x0, y0, x1, y1); });
}

void FigureServices::spawnGroundLight(int tileX, int tileY, int colour, int brightness, int duration) {
    view::spawnGroundLight(tileX, tileY, colour, brightness, duration);
}

void FigureServices::missileTrail(const rules::ParticleParams& trail, int pixelX, int pixelY, int tileX, int tileY) {
    // Values 13 and 14 are an offset in tiles shared by the burst and the light: a missile at tile
    // (10, 20) with offset (1, -1) puts both at (11, 19).
    const int dx = trail.values[13], dy = trail.values[14];
    if (trail.values[0] > 0) {
        ParticleBurst* burst = spawnParticleBurst(burstArgsFromParams(trail, pixelX, pixelY));
        // The burst is created from the pixel position and moved only for a non-zero offset. The
        // spawn may give null, so it is tested before the move.
        if (burst && (dx != 0 || dy != 0)) burst->moveFigureTo(tileX + dx, tileY + dy);
    }
    // The light has its own switch in byte 0, so a trail can have particles, a light, both or
    // neither. Bytes 1 to 3 give its colour, brightness and duration.
    if (trail.bytes[0]) spawnGroundLight(tileX + dx, tileY + dy, trail.bytes[1], trail.bytes[2], trail.bytes[3]);
}

int FigureServices::foundationDecalKind(int which) const {
    // Three foundation kinds, 0 to 2; -1 for any other index.
    return which >= 0 && which < 3 ? gfx::groundDecals().kindIndexes().permanent[which] : -1;
}

void FigureServices::removeDecalsOfOwner(Figure* owner) { gfx::groundDecals().removeDecalsOfOwner(owner); }

void FigureServices::spawnEffectAtTile(int x, int y, rules::TypeCode effect, int rowOffset, bool nearViewOnly,
                                       const char* soundFile) {
    // The clamp comes before the narrowing: a row offset of 40000 becomes 32767, where a bare cast
    // to 16 bits would turn it into -25536.
    view::spawnEffectAtTile(x, y, effect, 1, static_cast<int16_t>(std::clamp(rowOffset, -32768, 32767)), nearViewOnly,
                            soundFile, true, false);
}

void FigureServices::spawnEffectOnObject(GameObject* object, rules::TypeCode effect, bool attach) {
    AnimatedEffect* spawned = view::spawnEffectOnObject(object, effect, true, 1, 0, false, nullptr, false, false);
    // The spawn may give null, so it is tested first. With attach set the object must have a
    // figure, since the effect becomes that figure's child.
    if (spawned && attach) object->figure->addChildFigure(spawned);
}

void FigureServices::spawnEffectAtPoint(rules::TypeCode effect, int tileX, int tileY, int pixelX, int pixelY,
                                        bool /*mirrored*/) {
    // Two positions travel together, the tile and the pixel point, and the effect code moves
    // behind them in the argument order.
    view::spawnEffectAtPoint(tileX, tileY, pixelX, pixelY, effect, 1, 0, false, nullptr, false, false);
}

namespace {
FigureServices defaultServices;
FigureServices* installed = nullptr;
}  // namespace

FigureServices& figureServices() { return installed ? *installed : defaultServices; }
// Null brings the default answers back. Only the pointer is stored and nothing here deletes the
// object, so it must outlive its use or be replaced before it is destroyed.
void setFigureServices(FigureServices* services) { installed = services; }

}  // namespace world
