#pragma once
// What a building asks of its figure. The building figure implements this interface and attaches
// itself with `Building::attachLook`; the building's services drive its look through these calls.
// A building without a look (tests, a headless world) keeps working: only nothing is shown.
//
// Figure states a building sets: 0 stand, 1 a disabled resource building, 3 ruin, 4 an exhausted
// resource building, 5 working or a disabled special building (stages 0-2 count down its return).
#include <cstdint>

#include "rules/type_code.h"

namespace world {

enum BuildingLookState : int {
    kLookStand = 0,
    kLookDisabledResource = 1,
    kLookRuin = 3,
    kLookExhausted = 4,
    kLookWorking = 5,
};

class BuildingLook {
public:
    virtual ~BuildingLook() = default;

    // Construction stages 1 and 2 while a building rises; leaving them takes the sprite of the
    // code and its normal animation.
    virtual void showConstructionStage(int stage) = 0;
    virtual void leaveConstruction() = 0;
    // Damage stages 0-2 are the three flames.
    virtual void startFlame(int index) = 0;
    virtual void removeFlame(int index) = 0;
    // A state with its stage, and back to the stand state with its animation restarted.
    virtual void showState(int state, int stage) = 0;
    virtual void clearState(bool restartAnimation) = 0;
    virtual void setWorking(bool working) = 0;
    // The building's code changed (upgrade): type, animation and sight follow.
    virtual void changeCode(rules::TypeCode code) = 0;
    // The destruction: collapse, smoke and rubble, or the ruin.
    virtual void playDestruction() = 0;
    virtual void removeRepairDisplay() {}
    // The colour side shown while the figure is visible to the local player.
    virtual bool visibleToLocalPlayer() const { return true; }
    // The tile a tower shoots from, and the figure's shot counter (one per shot).
    virtual void attackCentreTile(int& x, int& y) const = 0;
    virtual uint8_t nextShotSerial() { return 0; }
    virtual void refreshLook() = 0;
};

}  // namespace world
