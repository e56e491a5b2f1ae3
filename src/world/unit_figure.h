#pragma once
// What a unit asks of its figure. The army figure implements this interface and attaches itself
// to its unit with `Unit::attachFigure`; the unit's orders drive it through these calls, and the
// figure calls back `Unit::stepOrders` whenever a step or an action has played out.
//
// Figure animation states (the value `figureState` answers and `stepOrders` receives):
// 0 stand, 1 walk, 2 attack, 3 dying, 4 idle action, 6 cast, 7 special or hero attack.
#include <cstdint>

namespace world {

enum FigureAnimState : int {
    kFigureStand = 0,
    kFigureWalk = 1,
    kFigureAttack = 2,
    kFigureDying = 3,
    kFigureIdleAction = 4,
    kFigureCast = 6,
    kFigureSpecial = 7,
};

// Sound events a unit requests on its figure.
enum UnitSoundEvent : int {
    kSoundWait = 0,        // with -1: the unit starts to wait
    kSoundFootsteps = 1,   // with 1: walks on; (1, -1): resume
    kSoundAttack = 2,
    kSoundSelection = 4,
    kSoundIdleVoice = 12,
    kSoundConversion = 15,
};

class UnitFigure {
public:
    virtual ~UnitFigure() = default;

    // The figure's tile.
    virtual int16_t figureTileX() const = 0;
    virtual int16_t figureTileY() const = 0;
    // 0-7: 0 north, 1 north-east, 2 east, 3 south-east, 4 south, 5 south-west, 6 west, 7 north-west.
    virtual int figureDirection() const = 0;
    virtual int figureState() const = 0;
    // Whether the figure is playing its casting animation.
    virtual bool inCastAnimation() const { return figureState() == kFigureCast; }

    // Sequences. A move is one tile step to a neighbouring tile at a speed 0-30.
    virtual void startMove(int tileX, int tileY, int speed) = 0;
    virtual void startAttackAction(int direction, int speed) = 0;
    virtual void startCastAction() = 0;
    virtual void startSpecialAction(int direction) = 0;
    virtual void resetAnimation() = 0;
    // The unit died: its death sound and death act.
    virtual void startDeathAction() {}

    // The figure's step counter, advanced by one for each attack step it sends.
    virtual uint8_t advanceCounter() { return 0; }

    // Sound request (event, on/off); event -1 cancels the pending request.
    virtual void requestSound(int event, int value) = 0;
    // Redraw: the unit's look changed (selection, condition, level).
    virtual void refreshFigure() = 0;
    virtual void setSightRadius(int radius) = 0;
};

}  // namespace world
