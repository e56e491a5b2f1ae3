#pragma once
// The figure map: the one container of all figures of the running game or of the editor. Each
// map row holds the figures of that tile row sorted by tile x; the active list holds the figures
// that run an animation. Once per rendered frame the map ticks the figures that have something
// to do, drives the line-of-sight passes, gathers the visible figures in depth order for
// drawing and answers the point and rectangle queries of selection and targeting.
#include <cstdint>
#include <vector>

#include "platform/byte_io.h"
#include "rules/type_code.h"
#include "world/figures/figure_base.h"
#include "world/figures/figure_map_sounds.h"

namespace world {

class ArmyFigure;
class FloatingText;

constexpr int kFigureMapRows = 256;

// Flags of the point and rectangle queries.
enum FigureQueryFlags : uint32_t {
    kQueryArmy = 0x1,
    kQueryBuilding = 0x2,
    kQueryFeature = 0x4,
    kQueryItem = 0x8,
    kQueryEditorSprite = 0x10,
    kQueryAnimatedEffect = 0x20,
    kQueryMissile = 0x40,
    kQueryAllTypes = 0x7f,
    kQueryOwn = 0x100,
    kQueryAllied = 0x200,
    kQueryEnemy = 0x400,
    kQueryAllSides = 0x700,
    kQueryRectEverSeen = 0x800,
    kQueryAlive = 0x1000,
    kQueryFlying = 0x2000,
    kQueryGround = 0x4000,
    kQueryPointEverSeen = 0x8000,
    kQueryHidden = 0x10000,
};

// What the queries ask of the owner of an army figure (answered by the army figure).
struct FigureOwnerFacts {
    bool inside = false;
    bool alive = true;
    bool flying = false;
    bool hidden = false;
};

class FigureMap {
public:
    FigureMap();
    ~FigureMap();
    FigureMap(const FigureMap&) = delete;
    FigureMap& operator=(const FigureMap&) = delete;

    // Empty rows and active list for a map of rowCount rows (clamped to 1-256).
    void initFigureMap(int rowCount);
    void resetFigureMap() { releaseAllFigures(); }
    // Returns every figure of the rows to the object pool; the row count.
    int releaseAllFigures();
    // Drops every reference the map's figures hold to a figure that leaves the world.
    void forgetFigure(Figure* figure);
    // Forgets the figure and deletes it with its object.
    void deleteFigure(Figure* figure);

    // Lists.
    void insertFigureInRow(Figure* figure);
    void removeFigureFromRow(Figure* figure);
    void addToActiveList(Figure* figure);
    void removeFromActiveList(Figure* figure);
    Figure* firstFigureInRow(int row) const;
    Figure* lastFigureInRow(int row) const;
    Figure* activeHead() const { return activeHead_; }
    int figureRowCount() const { return rowCount_; }
    // Runs f on every figure of every row, in row order (the next figure is taken first).
    template <typename F>
    void forEachFigure(F f) {
        for (int row = 0; row < rowCount_; ++row) {
            for (Figure* figure = rowHead_[row]; figure;) {
                Figure* next = figure->rowNext;
                f(*figure);
                figure = next;
            }
        }
    }
    // Every 11th frame of each local living hero: the pick-up of an item it stands by.
    void checkHeroPickUps();
    Figure* figureAtTile(int x, int y) const;

    // Per frame.
    void updateFigures();
    void updateFigureVisibility(int fromX, int fromY, int toX, int toY);
    void drawFigures(const FigureRect* clip);
    void drawFloatingTexts(const FigureRect* clip);
    bool idleTurnVisibleFigures();
    // The sight pass of the local and allied figures: into the fog of war, or into the hidden
    // map (every fifth call does the work; the game screen's first display calls one directly).
    void revealFogOfWar();
    void revealFog();

    // Queries.
    Figure* figureAtPoint(int x, int y) const;
    int figuresAtScreenPoint(int x, int y, uint32_t flags, Figure** out, int max) const;
    int figuresInRect(int x, int y, int width, int height, uint32_t flags, Figure** out, int max) const;
    Figure* nearestFigureWithCode(rules::TypeCode code, int x, int y, int radius) const;
    // Up to max building figures whose building may be converted by `side`: enemies of the side
    // and neutral buildings, within the radius of (x, y) measured to the nearest point of the
    // footprint; with onlyProducers only resource producers. Their ids go to `ids`.
    int findConvertibleBuildings(int x, int y, int radius, int side, int32_t* ids, int max, bool onlyProducers) const;
    // Up to count (1-256) living army figures of a side in a tile rectangle, not inside, with the
    // code (-1 any), nearest first by Manhattan distance to (x, y). A value with bit 15 set
    // stands for the view centre (from), the map's last tile (to) or 0 (x, y).
    int nearestArmyFiguresOfSide(int side, Figure** out, int count, int fromX, int fromY, int toX, int toY, int x,
                                 int y, int32_t code) const;
    void markAllFiguresForRedraw();
    // Standing units claim the movement grid cell of their tile again.
    void refreshStandingUnits();

    // Saving.
    bool saveFigures(platform::ByteWriter& out) const;
    void writeScenarioFigures(platform::ByteWriter& out) const;

    // Floating texts.
    void addFloatingText(FloatingText* text);
    void removeFloatingText(FloatingText* text);
    void tickFloatingTexts(int32_t now);
    FloatingText* floatingTextHead() const { return floatingTextHead_; }

    // The draw list of the last draw.
    int drawCount() const { return drawCount_; }
    Figure* drawnFigure(int i) const { return i >= 0 && i < drawCount_ ? drawList_[i] : nullptr; }
    static int drawListCapacity();

    int32_t itemWindowFrames = 1000;
    // The world sounds' tables, channels, counters, heartbeat and ambience.
    FigureMapSounds sounds;

private:
    struct TileWindow {
        int left, top, right, bottom;  // inclusive, clamped to the map
    };
    TileWindow visibleWindow() const;
    // The figures of the visible window, bottom row first, that accept(figure) takes: with max 1
    // the one nearest (x, y) of up to 128 candidates, otherwise up to max of them into out.
    template <typename Accept>
    int gatherVisible(Accept accept, int x, int y, Figure** out, int max) const;
    void finishFigure(Figure* figure);
    bool tickVisible(Figure* figure, int32_t now, const FigureRect& view);
    void tickEffectsInRows(int32_t now);
    bool qualifiesByType(const Figure* figure, uint32_t flags, bool pointQuery) const;
    bool qualifiesBySide(const Figure* figure, uint32_t flags) const;

    Figure* rowHead_[kFigureMapRows] = {};
    Figure* rowTail_[kFigureMapRows] = {};
    std::vector<ArmyFigure*> pickUpScratch_;  // the pick-up check's heroes
    int rowCount_ = 0;
    Figure* activeHead_ = nullptr;
    int drawCount_ = 0;
    Figure** drawList_ = nullptr;
    FloatingText* floatingTextHead_ = nullptr;
    bool revealRunning_ = false;
};

// The figure map of the running world, or null.
FigureMap* figureMap();
void setFigureMap(FigureMap* map);

// The shared counters of the figure passes.
struct FigurePassCounters {
    uint8_t lineOfSightFrame = 0;  // mod 4
    int lineOfSightCall = 0;       // mod 40
    uint8_t visibility = 0;        // mod 4
    int hundredFrames = 0;         // mod 100
};
FigurePassCounters& figurePassCounters();

// What the queries need to know of an owner that is a unit; the army figure answers it.
FigureOwnerFacts ownerFacts(const Figure& figure);

}  // namespace world
