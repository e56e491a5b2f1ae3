#pragma once
// Neutral lairs (monster dens, graveyards, towers of the wild) send out creatures now and then,
// when they are attacked and once more when they are destroyed, more of them the longer the
// game runs. The host runs the list every 2000 ms of game time and asks itself for the
// creatures with unit creation requests; every machine keeps the list for its saved games.
// Saved as the chunk "SLRM".
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/byte_io.h"
#include "rules/type_code.h"

namespace platform {
class Stream;
}

namespace world {

class BuildingServices;
class ObjectRegistry;

constexpr int kActivityRecordCount = 9;
constexpr int kActivityVariants = 6;
constexpr int32_t kActivityPeriod = 2000;  // ms of game time between runs
constexpr size_t kActivityHeadSize = 20;   // chunk head and list head
constexpr size_t kActivityNodeSize = 32;
// The name a lair's destruction unit carries instead of a name.
inline constexpr char kDestructionMarker[] = "_L@1R8055_";

struct ActivityVariant {
    int16_t count1 = 0;
    const char* code1 = nullptr;
    int16_t level1 = 0;
    int16_t count2 = 0;
    const char* code2 = nullptr;
    int16_t level2 = 0;
};

struct ActivityRecord {
    const char* lair;
    int32_t cooldown;     // ms after a spawn before an attack makes the lair spawn again
    int32_t intervalMin;  // ms between periodic spawns
    int32_t intervalMax;
    const char* effect;
    uint8_t effectOnTile;
    int variantCount;
    ActivityVariant variants[kActivityVariants];
    const char* destructionUnit;  // null: none
    int16_t destructionLevel;
};

const ActivityRecord& activityRecord(int index);
// The activity index of a lair code, -1 when the code runs no activity in this revision.
int activityIndexOf(rules::TypeCode code);
// The starting experience of a spawned unit of level L before its die (L outside 0-20 is cut).
int spawnExperienceBase(int level);
// The unit counts (m, n) of a spawn at game time `now` from the base counts and the variant's.
void grownSpawnCounts(int32_t now, int c1, int c2, int& m, int& n);

struct ActivityNode {
    uint8_t active = 0;
    int32_t buildingId = -1;
    int32_t activityIndex = 0;
    int32_t lastSpawn = 0;
    int32_t defenceReadyAt = 0;
    int32_t nextSpawn = 0;
    int32_t tileX = 0, tileY = 0;
};

class AmbientActivityList {
public:
    void clearActivityList();
    // The 2000 ms step; only on the host in play mode. Builds the list on its first run.
    void runAmbientActivity(ObjectRegistry& registry, int32_t now, BuildingServices& services);
    // The lair was hit: it spawns its attack form once its defence is ready (host, play mode).
    void lairAttacked(ObjectRegistry& registry, int32_t buildingId, BuildingServices& services);
    // The lair was destroyed: its destruction unit once, then the node stays inactive.
    void lairDestroyed(int32_t buildingId, BuildingServices& services);

    bool built() const { return built_ != 0; }
    int32_t nextRun() const { return nextRun_; }
    // Front (newest) first.
    const std::vector<ActivityNode>& nodes() const { return nodes_; }

    // Chunk "SLRM"; the nodes in list order.
    void writeActivityList(platform::ByteWriter& out) const;
    // Clears the list, then reads a whole chunk keeping the order. False (list left clear) when
    // the node count does not match the size word or bytes are missing; a node whose activity
    // index is not 0-8 is dropped.
    bool readActivityList(platform::ByteReader& in);
    bool saveActivityList(platform::Stream& file) const;
    // The chunk is optional: a file whose next chunk is another one is left where it was.
    bool loadActivityList(platform::Stream& file);

private:
    void buildList(ObjectRegistry& registry, int32_t now, BuildingServices& services);
    void spawn(ObjectRegistry& registry, ActivityNode& node, int32_t now, bool periodic, BuildingServices& services);

    uint8_t built_ = 0;
    int32_t nextRun_ = kActivityPeriod;
    std::vector<ActivityNode> nodes_;
};

}  // namespace world
