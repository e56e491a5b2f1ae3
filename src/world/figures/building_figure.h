#pragma once
// The building figure: the figure of a building. It draws the building in its player colour (a
// darker shade where the fog of war hides a remembered building), its selection marker and
// health bar; it loops the building's ambient animation, lays the foundation marks on the
// ground, emits the chimney-like ambient effects, carries up to three damage flames and plays
// the collapse when the building is destroyed. It is the building's look: placing it on a
// building attaches it (`Building::attachLook`), and the building's services drive it through
// that interface.
#include <cstdint>

#include "platform/byte_io.h"
#include "rules/type_code.h"
#include "world/building_look.h"
#include "world/figures/figure_base.h"

namespace rules {
struct BuildingType;
}

namespace world {

class Building;
struct BuildingFigureRecord;

// Figure states of a building.
constexpr int kBuildingStand = 0;
constexpr int kBuildingRuin = 3;
constexpr int kBuildingWorking = 5;

// The collapse animation: advanced by drawn frames.
struct BuildingCollapse {
    int16_t level = 0;
    uint8_t running = 0;
    int16_t step = 0;
    int32_t overlayFrame = 0;
    int32_t buildingFrame = 0;
    int32_t overlayAnimation = 0;
    int32_t buildingAction = 0;  // below 0: the building is not drawn
    uint8_t extra = 0;
};

class BuildingFigure : public Figure, public BuildingLook {
public:
    BuildingFigure() : Figure(kBuildingFigure) {}

    void init(rules::TypeCode newCode, int newState, int newDirection, int newFrame, int32_t newSerial) override;
    using Figure::init;
    void release() override;
    void placeAt(int x, int y, GameObject* newOwner) override;
    void draw(const FigureRect* clip) override;
    bool tick(int32_t now) override;
    void updateScreenBounds() override;
    int depth() override;
    void resetAnimation() override;
    int offsetXForDirection(int direction) const override;
    int offsetYForDirection(int direction) const override;
    bool hitTest(int x, int y) const override;
    void startDeath() override;
    void updateSound() override;
    // "SDSB", a "SBFR" for each flame from the first while they are present, then the building's
    // own chunks.
    bool save(platform::ByteWriter& out) const override;
    // "BLDH": the building of a scenario.
    void writeScenarioRecord(platform::ByteWriter& out) const override;
    // Writes back what a saved game's "SDSB" holds of the figure (the loader made the figure
    // and its building from the record beforehand).
    void restoreBuildingFigure(const BuildingFigureRecord& saved);

    // The building's code changes (upgrade or conversion); the owner's type is switched first.
    void changeBuildingCode(rules::TypeCode newCode);
    void setBuildingStand() { setBuildingAction(kBuildingStand); }
    void setBuildingWorking() { setBuildingAction(kBuildingWorking); }
    // Shows a state with a stage (construction stage, a disabled building's stage); the stage
    // picks the frame of the action.
    void showState(int newState, int newStage) override;

    // The building's look.
    void showConstructionStage(int newStage) override { showState(state, newStage); }
    void leaveConstruction() override;
    void startFlame(int index) override { startBuildingFlame(index); }
    void removeFlame(int index) override { removeBuildingFlame(index); }
    void clearState(bool restartAnimation) override;
    void setWorking(bool working) override { working ? setBuildingWorking() : setBuildingStand(); }
    void changeCode(rules::TypeCode newCode) override { changeBuildingCode(newCode); }
    void playDestruction() override { startDeath(); }
    bool visibleToLocalPlayer() const override;
    void attackCentreTile(int& x, int& y) const override {
        x = centreTileX;
        y = centreTileY;
    }
    uint8_t nextShotSerial() override { return advanceCounter(); }
    void refreshLook() override { invalidate(); }
    // Damage flames 0-2.
    void startBuildingFlame(int i);
    void removeBuildingFlame(int i);
    void removeBuildingFlames();
    // The animated effect of flame i, or null.
    Figure* flame(int i) const { return i >= 0 && i < 3 ? flames_[i] : nullptr; }
    void startBuildingSmoke(int i);
    // Starts the wobbling collapse with these values.
    void startBuildingWobble(int overlayAnimation, int overlayFrame, int buildingAction, int buildingFrame, int level,
                             int step);

    // The type row the figure reads (null when the code has no row).
    const rules::BuildingType* buildingType() const;
    int footprintWidth() const;
    int footprintHeight() const;
    Building* building() const;

    // Animation loop.
    uint8_t animated = 0;
    int16_t frameCount = 1;
    int32_t nextFrame = 0;
    // Ambient effect.
    uint8_t hasAmbientEffect = 0;
    int16_t ambientCounter = 0;
    int16_t ambientInterval = 0;
    rules::TypeCode rubbleCode = 0;
    uint8_t collapsing = 0;
    int16_t centreTileX = 0;
    int16_t centreTileY = 0;
    BuildingCollapse collapse;
    int16_t stage = 0;  // the frame shown by a construction site or a disabled building

private:
    void setBuildingAction(int action);
    // Sets up the loop of the current action: animated when it has more than one frame.
    void setUpLoop(int32_t now);
    void setUpAmbientEffect();
    void emitAmbientEffect();
    void layFoundation();
    bool tileNearView(int margin) const;
    // The collapse bookkeeping of one draw; true while the collapse animation runs.
    void advanceCollapse();

    Figure* flames_[3] = {};  // animated effects
};

// The code value of a four-letter code: its letters as a little-endian 32-bit number.
inline uint32_t codeValue(rules::TypeCode code) { return static_cast<uint32_t>(code); }

}  // namespace world
