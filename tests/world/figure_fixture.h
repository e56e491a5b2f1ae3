/*
 * Gives figure tests a world in which the services the figures call are replaced by a recorder.
 * FigureTest holds a FigureStage, which installs the recorder and a figure map as the global ones
 * before the test body runs and takes them out again afterwards. A test sets the recorder's plain
 * fields to choose what figures are told, runs figure or map code, then reads the recorded lists
 * and counters. FakeArmyUnit does the same for the unit behind an army figure, and armyAt joins
 * the two. Figures have to leave the map before the world and the stage go away, and the teardown
 * order here sees to that.
 */
#pragma once
// A world with a figure map and recorded figure services: a 20 x 15 tile view at the map's
// top-left corner, animations from a small table, and every draw call, redraw rectangle, sight
// recheck, ground mark and game command kept for the test to look at.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/game_clock.h"
#include "core/settings.h"
#include "world/figures/figure.h"
#include "world/figures/figure_map.h"
#include "world_fixture.h"

namespace testsupport {

// Questions are answered from the public fields below, and actions are appended to lists or
// counted, with nothing drawn or played. The lists are not cleared between calls, so a test that
// checks a second step either clears them or compares sizes.
class RecordingFigureServices : public world::FigureServices {
public:
    bool viewExists() const override { return hasView; }
    world::FigureRect viewTiles() const override { return view; }
    // Worked out from the tile view, so the two cannot disagree when a test moves it: 20 x 15
    // tiles of 32 x 24 pixels make 640 x 360.
    world::FigureRect viewPixels() const override {
        return {view.x * world::kTileWidth, view.y * world::kTileHeight, view.width * world::kTileWidth,
                view.height * world::kTileHeight};
    }
    int mapWidth() const override { return width; }
    int mapHeight() const override { return height; }
    // Ground is flat at height 0 except for the tiles a test puts into heights.
    int groundHeight(int x, int y) const override {
        const auto it = heights.find({x, y});
        return it == heights.end() ? 0 : it->second;
    }
    int terrainKind(int, int) const override { return terrain; }
    void addDirtyRect(int, int, int, int) override { ++dirtyRects; }
    bool playMode() const override { return play; }
    bool fogOfWar() const override { return fog; }
    bool hiddenMap() const override { return hidden; }
    // Only the presence of a tile in the map counts, not the stored bool: an entry set to false
    // still hides its tile. To show a tile again, erase the entry.
    bool isCellVisible(int x, int y) const override { return !invisibleTiles.count({x, y}); }
    bool isTileVisible(int x, int y) const override { return isCellVisible(x, y); }
    void markSightRecheck(int x, int y, int radius) override { rechecks.push_back({x, y, radius}); }
    // Only the position is kept; the other sight arguments are dropped, so a test can count and
    // place reveals but not check their radius.
    bool revealSight(int x, int y, int, int, int, int) override {
        reveals.push_back({x, y});
        return true;
    }
    bool refreshSight(int x, int y, int, int, int, int) override {
        sightRefreshes.push_back({x, y});
        return true;
    }
    void expireSightRechecks(int, int, int, int) override { ++fogRefreshes; }
    // Shares its counter with expireSightRechecks, so fogRefreshes is the sum of both calls and
    // does not tell them apart.
    void refreshFogBlocks(int, int, int, int, bool) override { ++fogRefreshes; }
    void addDecal(int kind, int x, int y, world::Figure*) override { decals.push_back({kind, x, y}); }
    // The three decal families start at 20, 30 and 40, so a recorded kind shows which one was
    // asked for: 31 is footprint 1.
    int bloodDecalKind(int which) const override { return 20 + which; }
    int footprintDecalKind(int which) const override { return 30 + which; }
    int foundationDecalKind(int which) const override { return 40 + which; }
    void removeDecalsOfOwner(world::Figure* owner) override { decalOwnersCleared.push_back(owner); }
    void spawnEffectAtTile(int x, int y, rules::TypeCode effect, int rowOffset, bool nearViewOnly,
                           const char* soundFile) override {
        // A null sound name is stored as an empty string, because a std::string must not be built
        // from a null pointer. The order of the values follows the fields of TileEffect, not the
        // parameters.
        tileEffects.push_back({x, y, effect, soundFile ? soundFile : "", rowOffset, nearViewOnly});
    }
    int localSide() const override { return local; }
    // An unregistered code gives -1, so a test has to call addAnimation before it expects an
    // index.
    int findAnimation(rules::TypeCode code) const override {
        const auto it = animations.find(code);
        return it == animations.end() ? -1 : it->second;
    }
    // An action that was not registered gives a default FigureActionInfo instead of failing.
    world::FigureActionInfo actionInfo(int animation, int action) const override {
        const auto it = actions.find({animation, action});
        return it == actions.end() ? world::FigureActionInfo{} : it->second;
    }
    world::FigureHotSpot hotSpot(int animation) const override {
        const auto it = hotSpots.find(animation);
        return it == hotSpots.end() ? world::FigureHotSpot{} : it->second;
    }
    void drawSprite(const world::SpriteDrawCall& call) override { sprites.push_back(call); }
    uint16_t* lockBackBuffer(int& pitchBytes, int& w, int& h) override {
        // An empty buffer stands for a failed lock: the out values stay untouched and locks is not
        // raised, so the caller must not unlock after a null result.
        if (backBuffer.empty()) return nullptr;
        // The pitch is in bytes and a pixel takes two: a width of 64 gives 128. The height follows
        // from the buffer size, 4096 / 64 = 64, so the size should be a multiple of the width.
        pitchBytes = bufferWidth * 2;
        w = bufferWidth;
        h = static_cast<int>(backBuffer.size()) / bufferWidth;
        ++locks;
        return backBuffer.data();
    }
    void unlockBackBuffer() override { --locks; }
    bool isRgb555() const override { return rgb555; }
    void blitGraphicKeyed(int graphic, int sx, int sy, int w, int h, int x, int y) override {
        blits.push_back({graphic, sx, sy, w, h, x, y});
    }
    void fillColouredRect(int x, int y, int w, int h, int red, int green, int blue) override {
        fills.push_back({x, y, w, h, red, green, blue});
    }
    void drawTextCentred(int font, const char* text, int x, int y) override {
        // The text is copied into a std::string, so the caller may reuse its buffer after the
        // call.
        texts.push_back({font, text, x, y});
    }
    void spawnEffectOnObject(world::GameObject* object, rules::TypeCode effect, bool attach) override {
        effects.push_back({object, effect, attach});
    }
    void spawnGroundLight(int x, int y, int colour, int brightness, int duration) override {
        lights.push_back({x, y, colour, brightness, duration});
        // The call is recorded either way. Only with makeLights does the base class version run
        // too, because its tile markers would add figures that most tests do not expect.
        if (makeLights) FigureServices::spawnGroundLight(x, y, colour, brightness, duration);
    }
    void addResources(int player, const int16_t amounts[4]) override {
        resourceGrants.push_back({player, amounts[0], amounts[1], amounts[2], amounts[3]});
    }
    void requestObjectSound(world::Figure* figure, int on, int event) override {
        soundRequests.push_back({figure, on, event});
    }
    void playSoundFile(const char* fileName, int volume) override { soundFiles.push_back({fileName, volume}); }
    int openPopupKind() const override { return popupKind; }
    void closePopup() override {
        // Closing also resets the kind, so a later openPopupKind answers -1, as it does before any
        // popup is opened.
        popupKind = -1;
        ++popupsClosed;
    }
    void openItemWindow(world::Item& item) override {
        popupKind = 4;
        // Keeps the address and not a copy, so the item must still exist when the test looks at
        // the list.
        itemWindows.push_back(&item);
    }
    void rebuildCommandCard() override { ++cardRebuilds; }
    void sendCommand(uint16_t code, const uint8_t* payload, uint32_t length, bool guaranteed) override {
        // Guaranteed codes go into a list of their own as well as into commands, so the same send
        // appears in both.
        if (guaranteed) guaranteedCommands.push_back(code);
        commands.push_back({code, std::vector<uint8_t>(payload, payload + length)});
        // Runs after the command is recorded, so the callback can already find it at the end of
        // commands. The payload is the caller's memory; the recorded copy is the one to read
        // later.
        if (onCommand) onCommand(code, payload, length);
    }

    // An animation with its actions: {action, info}.
    void addAnimation(const char* code, int index, std::vector<std::pair<int, world::FigureActionInfo>> list) {
        // Actions are stored under the index and not the code, so two codes given the same index
        // share them. Registering an index again replaces the listed actions and leaves the
        // others.
        animations[rules::makeTypeCode(code)] = index;
        for (const auto& [action, info] : list) actions[{index, action}] = info;
    }

    struct Recheck {
        int x, y, radius;
    };
    struct Decal {
        int kind, x, y;
    };
    struct Blit {
        int graphic, sx, sy, w, h, x, y;
    };
    struct Text {
        int font;
        std::string text;
        int x, y;
    };
    struct Effect {
        world::GameObject* object;
        rules::TypeCode code;
        bool attach;
    };
    struct Command {
        uint16_t code;
        std::vector<uint8_t> payload;
    };

    std::vector<uint16_t> backBuffer;
    int bufferWidth = 64;
    int locks = 0;
    bool rgb555 = false;
    bool hasView = true;
    world::FigureRect view{0, 0, 20, 15};
    // Matches the 32 rows that FigureStage gives the figure map; a test that changes one of the
    // two sizes usually has to change the other.
    int width = 32;
    int height = 32;
    int terrain = 0;
    bool play = true;
    bool fog = false;
    bool hidden = false;
    int local = 0;
    std::map<std::pair<int, int>, int> heights;
    std::map<std::pair<int, int>, bool> invisibleTiles;
    std::map<rules::TypeCode, int> animations;
    std::map<std::pair<int, int>, world::FigureActionInfo> actions;
    std::map<int, world::FigureHotSpot> hotSpots;
    int dirtyRects = 0;
    std::vector<Recheck> rechecks;
    std::vector<std::pair<int, int>> reveals;
    std::vector<std::pair<int, int>> sightRefreshes;
    int fogRefreshes = 0;
    std::vector<Decal> decals;
    std::vector<world::Figure*> decalOwnersCleared;
    struct TileEffect {
        int x, y;
        rules::TypeCode code;
        std::string sound;
        int rowOffset = 0;
        bool nearViewOnly = false;
    };
    std::vector<TileEffect> tileEffects;
    std::vector<world::SpriteDrawCall> sprites;
    std::vector<Blit> blits;
    std::vector<std::array<int, 7>> fills;
    std::vector<Text> texts;
    std::vector<Command> commands;
    std::vector<Effect> effects;
    std::vector<std::array<int, 5>> lights;  // tile x, y and the three light values
    bool makeLights = false;                  // ground lights also make their tile markers
    std::vector<uint16_t> guaranteedCommands;
    struct SoundRequest {
        world::Figure* figure;
        int on, event;
    };
    std::vector<SoundRequest> soundRequests;
    std::vector<std::array<int, 5>> resourceGrants;  // player, four amounts
    std::vector<std::pair<std::string, int>> soundFiles;
    int popupKind = -1;
    int popupsClosed = 0;
    std::vector<world::Item*> itemWindows;
    int cardRebuilds = 0;
    std::function<void(uint16_t, const uint8_t*, uint32_t)> onCommand;
};

// A unit as its army figure sees it; the order step is the test's.
class FakeArmyUnit : public world::ArmyFigureUnit {
public:
    const world::ArmyFigureType& figureType() const override { return type; }
    int32_t unitId() const override { return id; }
    int unitSide() const override { return side; }
    int hitPoints() const override { return hp; }
    int maxHitPoints() const override { return maxHp; }
    bool dead() const override { return isDead; }
    bool isHero() const override { return hero; }
    bool flies() const override { return flying; }
    int level() const override { return unitLevel; }
    int moveSpeed() const override { return speed; }
    bool stepOrders(int state) override {
        ++orderSteps;
        // Without a callback the step just answers true. The count goes up first, so orderSteps
        // includes the step the callback is handling.
        return next ? next(state) : true;
    }
    void shoot(int state) override { shots.push_back(state); }
    int selectionGroup() const override { return group; }
    bool timedAction(int32_t& start, int32_t& end) const override {
        start = actionStart;
        end = actionEnd;
        // The out values are written in both cases; only the result says whether an action runs.
        // The default end of -1 means none, while an end of 0 counts as one.
        return actionEnd >= 0;
    }
    int statusIconFrame() const override { return icon; }
    void writeStats(platform::ByteWriter& out) const override {
        // The bytes run 1, 8, 15 and so on, so neighbours differ and a shifted or missing byte
        // shows up. The cast keeps the low eight bits: index 37 would give 260, stored as 4.
        for (size_t i = 0; i < world::kUnitStatsSize; ++i) out.u8(static_cast<uint8_t>(i * 7 + 1));
    }

    world::ArmyFigureType type;
    int32_t id = 77;
    int side = 0;
    int hp = 10;
    int maxHp = 10;
    bool isDead = false;
    bool hero = false;
    bool flying = false;
    int unitLevel = 0;
    int group = -1;
    int32_t actionStart = 0, actionEnd = -1;
    int icon = -1;
    int speed = 10;
    int orderSteps = 0;
    std::function<bool(int)> next;
    std::vector<int> shots;
};

// The figure services and the figure map installed for one test.
struct FigureStage {
    // The preferences are copied in the initializer, before the body changes them; a copy taken
    // later would restore the test's values.
    FigureStage() : savedPreferences(core::preferences()) {
        world::resetFigureCountersForTest();
        world::setFigureServices(&services);
        world::setFigureMap(&map);
        map.initFigureMap(32);
        core::setGameClock(10000);
        core::preferences().floatingText = 1;
        core::preferences().ambientAnimation = 1;
    }
    ~FigureStage() {
        // Figures are released while the services and the map are still installed. The global
        // pointers are then cleared before the members they point to are destroyed.
        map.releaseAllFigures();
        world::setFigureMap(nullptr);
        world::setFigureServices(nullptr);
        core::resetGameClock();
        core::preferences() = savedPreferences;
    }
    // The globals point at the members of this very object, and a copy's destructor would
    // uninstall them while the first stage is still in use.
    FigureStage(const FigureStage&) = delete;
    FigureStage& operator=(const FigureStage&) = delete;

    // The preferences a test changes go back to what they were for the next test of the process.
    core::Preferences savedPreferences;
    RecordingFigureServices services;
    world::FigureMap map;
};

class FigureTest : public WorldTest {
protected:
    void TearDown() override {
        // Runs before the world's own teardown, so the map no longer links to figures when the
        // world that made them goes away.
        map.releaseAllFigures();
        WorldTest::TearDown();
    }

    // Moves only the clock. Nothing is ticked until the test calls an update itself.
    void advance(int ms) { core::setGameClock(core::gameTime() + ms); }

    // A unit of a side with its army figure of a code placed at the centre of a tile.
    world::ArmyFigure* armyAt(FakeArmyUnit& fake, const char* code, int x, int y) {
        // The side is read here, so it must be set on the fake before the call. If the world has
        // no unit to give, the result is null and nothing is placed.
        world::Unit* u = unit(static_cast<int16_t>(fake.side));
        if (!u) return nullptr;
        auto* figure = static_cast<world::ArmyFigure*>(u->figure);
        figure->init(rules::makeTypeCode(code), 0, 0, 0, -1);
        // The figure works with the caller's fake from here on, so the fake has to outlive its
        // use. Its id is then replaced by the world unit's id, which makes the default of 77
        // disappear.
        figure->attachUnit(&fake);
        fake.id = u->id;
        figure->placeFigureAtTile(x, y, u);
        return figure;
    }

    // Must stay above the two references, which bind to its members as the fixture is constructed
    // in declaration order.
    FigureStage stage_;
    RecordingFigureServices& services = stage_.services;
    world::FigureMap& map = stage_.map;
};

}  // namespace testsupport
