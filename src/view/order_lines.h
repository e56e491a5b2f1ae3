#pragma once
// Order lines: for the local player's selected unit or building, the path of its queued orders,
// flashed for 500 ms after an order or held while a modifier key is down.
//
// For now: the parts below are declared and show nothing; the order lines are built next.
#include <cstdint>

namespace view {

class GameView;
class WorldEffects;

class OrderLines {
public:
    explicit OrderLines(WorldEffects& owner) : owner_(owner) {}

    void construct();
    void setOrderLinesHeld(bool on);
    void flashOrderIndicators();
    // Flashing, held, or just released: the frame rendering invalidates and draws them.
    bool orderLinesShown() const;
    void invalidateOrderLines(GameView& view);
    void drawOrderLines(GameView& view);

private:
    WorldEffects& owner_;
};

}  // namespace view
