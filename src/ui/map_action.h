#pragma once
// A click on the map or the minimap as an action: a mouse scheme fills a `MapAction` and says
// whether it is to be run; `runMapAction` carries it out, mostly as orders to the selected units
// through the object registry and, for a few kinds, as a game command. Also the click markers
// and the dismissal of the selection.
#include <cstdint>

namespace world {
class GameObject;
}

namespace ui {

// Action kinds (0 = nothing). Kinds 6-10, 25, 41, 44, 46 and 47 do nothing.
enum MapActionKind : int16_t {
    kActNone = 0,
    kActSelect = 1,
    kActSelectRect = 2,
    kActAttack = 3,
    kActMoveTogether = 4,
    kActDeselectAll = 5,
    kActDragging = 11,
    kActRallyPoint = 12,
    kActPatrol = 13,
    kActPatrolPoint = 14,
    kActSelectType = 15,
    kActPlace = 16,
    kActCastAtPoint = 17,
    kActQuestVisit = 18,
    kActAddToSelection = 19,
    kActAddRect = 20,
    kActMoveTogetherAppend = 21,
    kActAttackAppend = 22,
    kActAttackFront = 23,
    kActMoveTogetherFront = 24,
    kActAdvanceTogether = 26,
    kActPlaceFront = 27,
    kActPlaceAppend = 28,
    kActWorkAt = 29,
    kActWorkAtAppend = 30,
    kActWorkAtFront = 31,
    kActGuard = 32,
    kActMove = 33,
    kActMoveAppend = 34,
    kActMoveFront = 35,
    kActCarryTo = 36,
    kActCarryToAppend = 37,
    kActCarryToFront = 38,
    kActEnter = 42,
    kActEnterAppend = 43,
    kActBuildWall = 45,
    kActOpenBuilding = 48,
    kActSelectRectGround = 49,
    kActSelectRectFlying = 50,
    kActAddRectGround = 51,
    kActAddRectFlying = 52,
    kActQuestVisitAppend = 53,
    kActQuestVisitFront = 54,
    kActAdvanceTogetherAppend = 55,
    kActAdvanceTogetherFront = 56,
    kActAdvance = 57,
    kActAdvanceAppend = 58,
    kActAdvanceFront = 59,
    kActSelectThenPick = 60,
    kActPickList = 61,
    kActProfileTarget = 62,
    kActShopVisit = 63,
    kActShopVisitAppend = 64,
    kActShopVisitFront = 65,
};

// Click marker kinds.
enum ClickMarkerKind : int {
    kMarkerAttack = 2,
    kMarkerRally = 4,
    kMarkerWork = 8,
    kMarkerMove = 16,
    kMarkerGuard = 32,
};

struct MapAction {
    int16_t kind = kActNone;
    world::GameObject* object = nullptr;
    int16_t x = 0, y = 0;    // a tile; for the rectangle kinds left and top in world pixels
    int16_t x2 = 0, y2 = 0;  // right and bottom in world pixels (rectangle kinds)
    world::GameObject* target = nullptr;
};

// Carries the action out; always false.
bool runMapAction(const MapAction& action);

// The flash of a target (guard and profile-target picks): figure palette 2 for 250 ms.
constexpr int16_t kTargetMarkerPalette = 2;
constexpr int32_t kTargetMarkerMs = 250;
void showTargetMarker(world::GameObject& object);

// Game command 507 for a dismissal: the side in the low bits, the request for the host with the
// death recorded and bit 7 above it.
constexpr uint8_t kDismissFlags = 0xE0;
// Whether the action key may dismiss the object: `alone` when it is the only one selected.
bool mayDismiss(const world::GameObject& object, bool alone);

// A click marker at a screen point, only with "MouseEffects" on.
void showClickMarker(int x, int y, int kind);
inline void showMoveMarker(int x, int y) { showClickMarker(x, y, kMarkerMove); }
inline void showAttackMarker(int x, int y) { showClickMarker(x, y, kMarkerAttack); }
inline void showWorkMarker(int x, int y) { showClickMarker(x, y, kMarkerWork); }
inline void showRallyMarker(int x, int y) { showClickMarker(x, y, kMarkerRally); }
inline void showGuardMarker(int x, int y) { showClickMarker(x, y, kMarkerGuard); }

// The action key's dismissal: game command 507 for each selected object that may go.
void dismissSelection();

// The patrol route being picked, for the order lines.
int waypointCount();
void patrolStart(int16_t& x, int16_t& y);
bool patrolPoint(int i, int16_t& x, int16_t& y);

}  // namespace ui
