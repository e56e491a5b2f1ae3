#pragma once
// The army figure: the figure of a unit. Every animation sequence (one tile of walking, an
// attack, a spell cast, dying, idle turns and idle actions) is laid out at its start as a list of
// timed steps, each with a pixel delta, a direction, a frame and an action; the per-frame tick
// plays the steps that have come due and, when the last is played, runs the unit's order step
// again. The figure also sends the unit's steps as game commands, shows its floating texts and
// saves its state ("SDSA", and "ARMH" in scenarios).
//
// The figure reads its unit through `ArmyFigureUnit`: whoever pairs a unit with its figure
// attaches the unit (`attachUnit`) after `init`.
#include <cstdint>

#include "platform/byte_io.h"
#include "world/figures/figure_base.h"
#include "world/figures/figure_services.h"
#include "world/unit_figure.h"

namespace world {

class FloatingText;
class Item;
class Unit;

constexpr int kArmyStepCount = 45;
constexpr uint16_t kMoveStepCommand = 310;
constexpr uint16_t kAttackStepCommand = 311;
constexpr uint16_t kTileActionCommand = 261;
constexpr uint16_t kPowerUpTakenCommand = 405;
constexpr size_t kArmyFigureChunkSize = 244;  // "SDSA", head included
constexpr size_t kArmyScenarioRecordSize = 160;  // "ARMH", head included
constexpr size_t kUnitStatsSize = 136;

// Unit type flags of the figure.
enum ArmyTypeFlags : uint32_t {
    kTurnBeforeWalk = 0x1,
    kDiesFacingNorth = 0x2,
    kIdleActions = 0x4,
    kIdleTurns = 0x8,
    kIdleTurnsWalkFrames = 0x10,
    kSingleAction = 0x20,
    kTurnWhileWalking = 0x100,
};

// What the figure reads of its unit's type record.
struct ArmyFigureType {
    uint32_t flags = 0;
    int16_t walkRatioStraight[2] = {1, 1};  // numerator, denominator
    int16_t walkRatioDiagonal[2] = {1, 1};
    uint8_t frameWeights[32] = {};  // per walk frame; frames past 32 weigh as frame 31
    uint8_t sizeBytes[2] = {1, 1};
    uint8_t sizeClassByte = 0;  // 2 for two-footed types
    int deathKind = 0;          // -1: the type index lies outside the type table
    int footprintClass = 0;
    int idleChance = 0;
    int heightTiles = 1;
    bool hasIdleVoice = false;
    struct Offset {
        int16_t x = 0;
        int16_t y = 0;
    };
    Offset attachOffsets[8];
    Offset launchOffsets[8];
};

// The values of a blow as the attack step sends them.
struct ArmyBlow {
    int32_t targetId = -1;
    int targetSide = 0;
    int targetTileX = 0;
    int targetTileY = 0;
    int damage = 0;
    int damageKind = 0;
    int range = 0;
    int effectKind = 0;
    int effectValue = 0;
};

// What the army figure asks of its unit.
class ArmyFigureUnit {
public:
    virtual ~ArmyFigureUnit() = default;
    virtual const ArmyFigureType& figureType() const = 0;
    virtual int32_t unitId() const = 0;
    virtual int unitSide() const = 0;
    virtual int hitPoints() const = 0;
    virtual int maxHitPoints() const = 0;
    virtual bool dead() const = 0;
    virtual bool isInside() const { return false; }
    virtual bool isHero() const { return false; }
    virtual bool flies() const { return false; }         // flies or floats
    virtual bool climbsEasily() const { return false; }  // loses only 2 speed uphill
    virtual bool traceFree() const { return false; }
    virtual bool invisible() const { return false; }
    virtual void endInvisibility() {}
    virtual int level() const { return 0; }
    virtual int manaLevel() const { return -1; }  // 0-7, -1 when not valid
    // The move speed the unit walks at now (0-30).
    virtual int moveSpeed() const = 0;
    virtual int attackSpeed() const { return 10; }
    // The base time of an attack: heroes (100 - haste bonus) x 10, others (150 - haste) x 10.
    virtual int attackBaseTime() const { return 1500; }
    // The extra delay of each of the first `firstFrames` attack entries.
    virtual void attackDelay(int& firstFrames, int& delayMs) const {
        firstFrames = 0;
        delayMs = 0;
    }
    // Whether this machine runs the unit's orders.
    virtual bool controlledHere() const { return true; }
    // The order step at the end of a sequence; true when it reports completion.
    virtual bool stepOrders(int state) = 0;
    // The event frame of an action: the blow, missile or spell lands.
    virtual void shoot(int /*state*/) {}
    // The unit's footprint leaves the movement grid before the figure changes tile.
    virtual void clearFootprint() {}
    // The figure took a new tile; the unit records it when its head order is not urgent.
    virtual void tileChanged(int /*x*/, int /*y*/) {}
    // A walking unit whose order allows a restart is saved standing.
    virtual bool orderAllowsRestart() const { return false; }
    // The unit's 136-byte statistics.
    virtual void writeStats(platform::ByteWriter& out) const;
    // The unit's selection group 0-9, or -1.
    virtual int selectionGroup() const { return -1; }
    // The running timed action's start and end (game time); false when none runs.
    virtual bool timedAction(int32_t& /*start*/, int32_t& /*end*/) const { return false; }
    // The frame of the status icon ("ECM0") by the unit's conditions, -1 for none.
    virtual int statusIconFrame() const { return -1; }
    // An attack starts: a computer player's unit may ask for its timed state.
    virtual void attackStarting() {}
    // The blow of an attack step; false when the unit has no attack target.
    virtual bool attackBlow(ArmyBlow& /*blow*/) { return false; }
    // What the sounds read: the voice bank's type (the army type, or the army type count plus the
    // side for a hero; -1 none), the level class 1-4 of the response variants, the movement sound
    // kind (-1 none) and a hero's own voice set name (null: none).
    virtual int soundType() const { return -1; }
    virtual int responseLevel() const { return 1; }
    virtual int movementSoundKind() const { return -1; }
    virtual const char* voiceName() const { return nullptr; }
};

// One entry of the step list.
struct ArmyStep {
    int32_t time = 0;
    int16_t dx = 0;
    int16_t dy = 0;
    int16_t direction = 0;
    int16_t frame = 0;
    uint8_t action = 255;  // 255: the figure's state
};

// The values of an "SDSA" record that a loaded game writes back.
struct ArmyFigureRecord {
    rules::TypeCode code = 0;
    int32_t side = 0;
    int32_t pixelX = 0;
    int32_t pixelY = 0;
    uint8_t stats[kUnitStatsSize] = {};
    int32_t frame = 0;
    int32_t direction = 0;
    int32_t state = 0;
    int16_t sightRadius = 0;
    uint8_t sightByte = 0;
    int16_t sightValues[2] = {};
    int16_t sightShape = 0;
    int32_t reserved[2] = {};
    uint8_t flagByte = 0;
    uint8_t stepAction = 255;
    int32_t lastStep = 0;
    int32_t currentStep = 0;
    int16_t targetTileX = 0;
    int16_t targetTileY = 0;
    int16_t largestSize = 0;
    int16_t percentage = 0;
    uint8_t idleLoop = 0;
    int32_t idleFrameCount = 0;
    int32_t nextIdleFrame = 0;
    uint8_t singleFacing = 0;
    int32_t serial = 0;
    uint8_t hiddenWithParent = 0;
    uint8_t everSeen = 0;
    int16_t flashPalette = -1;
    int32_t flashEnd = 0;
    int16_t value16 = 0;
};
// Reads one "SDSA" chunk (head included); false for a wrong tag or size, or a short record.
bool readArmyFigureRecord(platform::ByteReader& in, ArmyFigureRecord& out);

// The army figure's view of a world unit.
class UnitLink final : public ArmyFigureUnit {
public:
    explicit UnitLink(Unit& unit);
    const ArmyFigureType& figureType() const override { return type_; }
    int32_t unitId() const override;
    int unitSide() const override;
    int hitPoints() const override;
    int maxHitPoints() const override;
    bool dead() const override;
    bool isInside() const override;
    bool isHero() const override;
    bool flies() const override;
    bool climbsEasily() const override;
    int statusIconFrame() const override;
    int level() const override;
    int manaLevel() const override;
    int selectionGroup() const override;
    bool timedAction(int32_t& start, int32_t& end) const override;
    int moveSpeed() const override;
    bool stepOrders(int state) override;
    void shoot(int state) override;
    void clearFootprint() override;
    void attackStarting() override;
    void writeStats(platform::ByteWriter& out) const override;
    int soundType() const override;
    int responseLevel() const override;
    int movementSoundKind() const override;

private:
    Unit& unit_;
    ArmyFigureType type_;
};

class ArmyFigure : public Figure, public UnitFigure {
public:
    ArmyFigure() : Figure(kArmyFigure) {}
    ~ArmyFigure() override;

    void init(rules::TypeCode newCode, int newState, int newDirection, int newFrame, int32_t newSerial) override;
    using Figure::init;
    // Pairs the figure with its unit and takes what depends on the unit type.
    void attachUnit(ArmyFigureUnit* newUnit);
    ArmyFigureUnit* unit() const { return unit_; }
    // The world unit behind unit() when that is the figure's own link to it (attachWorldUnit), so
    // that its answers can be read from the unit itself; null otherwise.
    Unit* linkedUnit() const { return unit_ && unit_ == link_ ? linkedUnit_ : nullptr; }
    // Pairs the figure with a world unit: the figure reads the unit and the unit drives the figure.
    void attachWorldUnit(Unit& worldUnit);
    // How many army figures view a unit other than a world unit of their own (attachUnit with
    // another ArmyFigureUnit): walks that find units through the world's lists must then walk
    // the figures instead.
    static int foreignUnitViews() { return foreignViews_; }

    // What the unit asks of its figure.
    int16_t figureTileX() const override { return tileX; }
    int16_t figureTileY() const override { return tileY; }
    int figureDirection() const override { return direction; }
    int figureState() const override { return state; }
    uint8_t advanceCounter() override { return Figure::advanceCounter(); }
    void requestSound(int event, int value) override { figureServices().requestObjectSound(this, value, event); }
    void refreshFigure() override { invalidate(); }
    void setSightRadius(int radius) override { sightRadius = static_cast<int16_t>(radius); }

    void release() override;
    void placeAt(int x, int y, GameObject* newOwner) override;
    void draw(const FigureRect* clip) override;
    bool tick(int32_t now) override;
    bool idleStep() override;
    void writeScenarioRecord(platform::ByteWriter& out) const override;
    void invalidate() override;
    void startDeath() override { startDying(-1); }
    void updateSound() override;
    void updateScreenBounds() override;
    int depth() override;
    void resetAnimation() override;
    int offsetXForDirection(int d) const override;
    int offsetYForDirection(int d) const override;
    bool hitTest(int x, int y) const override;
    bool save(platform::ByteWriter& out) const override;
    void launchPoint(int d, int& x, int& y) const override;

    // Sequences.
    void startMove(int x, int y, int speed) override;
    void startAttackAction(int attackDirection, int speed) override;
    void startCastAction() override;
    void startSpecialAction(int specialDirection) override;
    // The unit died: its death sound, blood and dying sequence.
    void startDeathAction() override { startDying(-1); }
    void startIdleAction();
    void turnInPlace(int sign);
    void turnInPlaceTwice(int sign);
    void startDying(int dyingDirection);
    void restartStepClock();

    // Steps sent as game commands.
    void sendMoveStep(int x, int y);
    void sendAttackStep(int attackDirection);
    void sendTileActionStep();

    // Texts.
    void showUnitText(const char* text, int kind, int extraMs);
    void ageUnitTexts(int32_t now);
    FloatingText* text(int i) const { return i == 0 || i == 1 ? texts_[i] : nullptr; }

    void restoreArmyFigure(const ArmyFigureRecord& saved);

    // A hero of the local player picks up the first usable item on the 3 x 3 tiles around it:
    // a resource power-up at once (game command 405), any other in the item window. False when
    // no usable item lies around.
    bool pickUpNearbyItem();

    // The direction of a step from one tile to another.
    static int directionOfStep(int fromX, int fromY, int toX, int toY);

    int32_t reserved[2] = {};
    uint8_t flagByte = 1;
    uint8_t stepAction = 255;
    rules::TypeCode deathEffectCode = 0;
    ArmyStep steps[kArmyStepCount];
    int32_t lastStep = 0;
    int32_t currentStep = -1;
    int16_t targetTileX = 0;
    int16_t targetTileY = 0;
    int16_t largestSize = -1;
    int16_t percentage = 100;
    int16_t walkRatioStraight[2] = {-1, -1};
    int16_t walkRatioDiagonal[2] = {-1, -1};
    uint8_t idleLoop = 0;
    int32_t idleFrameCount = 0;
    int32_t nextIdleFrame = 0;
    int16_t statusIconOffsetX = 30;
    int16_t statusIconOffsetY = 20;
    uint8_t singleFacing = 0;
    uint8_t jitterOnMove = 0;
    int16_t value16 = 0;
    int16_t statusIconAnimation = -1;
    int16_t soundChoices[2] = {-1, -1};

private:
    const ArmyFigureType& figureType() const;
    bool alive() const;
    bool singleAction() const { return (figureType().flags & kSingleAction) != 0; }
    bool ownedLocally() const;
    int sightRecheckRadius(int extra) const;
    int idleInterval() const;
    // Leaves the active list, clears the event flag, enters it again animating and ticks once.
    void runSequence();
    void setUnit(ArmyFigureUnit* newUnit, bool foreign);
    // Fills entries 0..last of an action every intervalMs: frame i, the last entry frame 0.
    int layOutFrames(int action, int intervalMs, int stepDirection);
    struct TurnEntry {
        int direction, frame, action;
    };
    // Plays idle turn entries every 100 ms from now in the standing state.
    void playTurn(const TurnEntry* list, int n);
    // Footprints and splashes: not for trace-free units, only for the footprint classes that mark.
    bool leavesTraces() const;
    void leaveFootprints(int fromX, int fromY, int stepDirection);
    bool takeItem(Item& item);
    // Water splashes on terrain kinds 6 and 7 near the view.
    void splash(int fromX, int fromY);
    void writeRecordBody(platform::ByteWriter& out, bool scenario) const;

    ArmyFigureUnit* unit_ = nullptr;
    uint8_t foreignView_ = 0;  // unit_ is not the figure's own link (counted in foreignViews_)
    static inline int foreignViews_ = 0;
    UnitLink* link_ = nullptr;  // owned: the view of an attached world unit
    Unit* linkedUnit_ = nullptr;  // the unit link_ views
    uint32_t sequence_ = 0;  // counts sequence starts
    FloatingText* texts_[2] = {};
};

}  // namespace world
