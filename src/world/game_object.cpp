/*
 * Holds the state and default behaviour shared by the kinds of game object, and passes list
 * membership on to the world's registry. reset brings an object to its idle starting state, while
 * the side list, the selection and the waiting list are changed through registry calls. The
 * holders are a linked list owned by the object, filled by addHolder and freed by both reset and
 * the destructor.
 */
#include "world/game_object.h"

#include "core/program_heap.h"
#include "rules/combat_rule.h"
#include "world/object_registry.h"
#include "world/world_state.h"

namespace world {

GameObject::~GameObject() {
    clearHolders();
    // The registry must drop its entry before the object's memory goes, or its waiting list would
    // keep a dangling object.
    if (inWaitList) world_.registry().forgetWaiting(*this);
}

void WaitFlag::raised() {
    if (!owner_.inWaitList) owner_.world().registry().noteWaiting(owner_);
}

// The side and selection links are cleared without unlinking the neighbours, so the object must be
// on neither list when this runs.
void GameObject::reset(int16_t newSide, Figure* newFigure, int32_t newId) {
    figure = newFigure;
    side = newSide;
    ownerSide = newSide;
    creationSide = newSide;
    lifeState = kLifeIdle;
    selected = 0;
    sideNext = sidePrev = nullptr;
    selNext = selPrev = nullptr;
    waiting = 0;
    dirty = 0;
    inside = 0;
    inSideList = 0;
    typeFlag = 0;
    waitCount = 0;
    clearHolders();
    id = newId == -1 ? world_.takeLocalId() : newId;
}

void GameObject::armourRecord(int16_t* out, int) const {
    out[0] = 0;
    out[1] = -1;
    out[2] = -1;
}

void GameObject::attackRecord(int16_t* out, int) const {
    out[0] = 0;
    out[1] = 0;
    out[2] = 0;
}

void GameObject::defenceTable(rules::DefenceTable& table, int) const { table = rules::DefenceTable{}; }

void GameObject::leaveSide() {
    if (selected) deselect();
    leaveSideList();
    side = kNeutralSide;
}

int64_t durationByKind(int kind, int n) {
    const int64_t steps = n;
    switch (kind) {
    case 0: return 60000 * (steps + 1);
    case 1: return 5000 * (steps + 1);
    case 2:
    case 5: return 60000 * (steps + 2);
    case 3: return 120000 * (steps + 5);
    case 4: return 600000 * (steps + 1);
    case 6: return 30000 * (steps + 1);
    case 7: return 120000 * (steps + 1);
    default: return 0;
    }
}

int32_t GameObject::value(int valueKind, int16_t level) const {
    const int64_t n = level;
    // m is 15 * (n + 1), which makes the results match durationByKind: kind 0 at level 2 gives m =
    // 45 and 4000 * 45 = 180000, the same as 60000 * 3.
    const int64_t m = 15 * n + 15;
    int64_t result = 0;
    switch (valueKind) {
    case 0: result = 4000 * m; break;
    case 1: result = 5000 * n + 5000; break;
    case 2:
    case 5: result = 60000 * n + 120000; break;
    case 3: result = 120000 * n + 600000; break;
    case 4: result = 40000 * m; break;
    case 6: result = 2000 * m; break;
    case 7: result = 8000 * m; break;
    default: break;
    }
    // The sum is done in 64 bits and then cut down; kind 4 no longer fits from level 3579 on.
    return static_cast<int32_t>(result);  // 32-bit arithmetic, as stored
}

// Copies the holder's id and side as they are now, so later changes to the holder do not show.
// Adding the same holder twice makes two entries.
bool GameObject::addHolder(const GameObject& holder) {
    HolderNode* node = core::newObject<HolderNode>();
    if (!node) return false;
    node->id = holder.id;
    node->side = holder.side;
    node->next = holders;
    holders = node;
    return true;
}

void GameObject::clearHolders() {
    while (holders) {
        HolderNode* next = holders->next;
        core::deleteObject(holders);
        holders = next;
    }
}

void GameObject::joinSideList() { world_.registry().addToSideList(*this); }
void GameObject::leaveSideList() { world_.registry().removeFromSideList(*this); }

bool GameObject::selectOnlyThis() {
    ObjectRegistry& registry = world_.registry();
    registry.deselectAll();
    registry.addToSelection(*this);
    return true;
}

bool GameObject::leaveSelection() {
    if (selected) world_.registry().removeFromSelection(*this);
    return false;
}

}  // namespace world
