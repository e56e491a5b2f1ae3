// The creation commands: sending, the host's id round, the pending lists and the handlers.
#include "net/creation_commands.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/revision.h"
#include "core/settings.h"
#include "game/game_mode.h"
#include "game/game_setup.h"
#include "game/game_setup_state.h"
#include "net/command_executor.h"
#include "net/control_authority.h"
#include "net/item_commands.h"
#include "net/net_session.h"
#include "net/play_services.h"
#include "platform/byte_io.h"
#include "platform/fixed_bytes.h"
#include "rules/hero_record.h"
#include "rules/hero_skills.h"
#include "rules/research.h"
#include "rules/side_hero_record.h"
#include "rules/special_skills.h"
#include "rules/type_records.h"
#include "world/building.h"
#include "world/building_services.h"
#include "world/experience.h"
#include "world/figures/figure.h"
#include "world/figures/figure_map.h"
#include "world/figures/figure_services.h"
#include "world/free_tile.h"
#include "world/movement_grid.h"
#include "world/net_step.h"
#include "world/object_pool.h"
#include "world/path_finder.h"
#include "world/placement.h"
#include "world/side_tick.h"
#include "world/unit.h"
#include "world/unit_conditions.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace net {
namespace {

using rules::TypeCode;
using rules::makeTypeCode;

constexpr int kGameModeSingle = 0;
constexpr int kGameModeMulti = 1;
constexpr int kGameModeCampaign = 2;
// The loops over heroes and the campaign scaling look at sides 0 to 5 only, while buildingFigureAt
// walks the full kSideCount of lists.
constexpr int kPlayerSides = 6;
constexpr int kUnitCreatedStatistic = 1;
constexpr int kBuildingBuiltStatistic = 1;
constexpr int kBuildingAnimation = 5;  // the figure state of a construction site
// These three limits bound the figure values a building command may carry.
// createBuildingFromCommand refuses the command before anything is spawned if one of the values is
// negative or above its limit.
constexpr int kMaxFigureState = 7;
constexpr int kMaxFigureDirection = 7;
constexpr int kMaxFigureFrame = 255;
// This equals the last index of the table in levelThreshold, so a level accepted by
// createUnitFromCommand has an entry there.
constexpr int kMaxUnitLevel = 20;

// The fifth byte stays zero and strnlen stops at 4, so the result has at most four characters. A
// code with fewer gives a shorter string, which is why isTowerCode and wallCodeForRace test for
// size 4 before they index the letters.
std::string codeText(TypeCode code) {
    char text[5] = {};
    rules::typeCodeText(code, text);
    return std::string(text, strnlen(text, 4));
}

// The loop ends at the first terminator, and the last comparison is true only if both strings end
// there. "Ab" and "aBc" agree for two letters, then 0 is compared with 'c' and the answer is
// false. The casts matter because std::tolower is undefined for negative char values.
bool sameIgnoringCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    return *a == *b;
}

// Placement at a tile through a view whose origin is the map's corner.
class TilePlacementView final : public world::PlacementView {
public:
    // The position is taken as map pixels with no scroll offset, so plain division gives the tile.
    // This lets canPlaceAt run for a command, independent of what the player is looking at.
    // Callers must pass pixels, not tiles.
    world::PackedTile screenToTile(int px, int py) const override {
        return world::packTile(static_cast<int16_t>(px / world::kTileWidth), static_cast<int16_t>(py / world::kTileHeight));
    }
};

// ---- who may send what

bool sentByHost(int32_t sender) {
    const NetSession* session = activeSession();
    // Without a session every command is this machine's own.
    if (!session) return true;
    // A host id of 0 counts as no host known. Without the first test a sender of 0 would then pass
    // as the host.
    return session->hostPlayerId() != 0 && sender == session->hostPlayerId();
}

bool actsFor(int32_t sender, int32_t side) { return !activeSession() || senderActsForSide(sender, side); }

// A request (-1) is answered only by the host, and only from the side's controller; a command
// with an id comes only from the host.
bool mayHandle(int32_t id, int32_t side, int32_t sender) {
    // The side is checked first because the rest relies on it. Only -1 marks a request; another
    // negative id takes the host branch and is stopped later by the validId test in the handlers.
    if (!validSide(side)) return false;
    return id == -1 ? actsFor(sender, side) : sentByHost(sender);
}

// ---- sending

void sendToAll(uint16_t code, const uint8_t* payload, uint32_t length) {
    world::unitServices().sendCommand(code, payload, length, true);
}
void sendToHost(uint16_t code, const uint8_t* payload, uint32_t length) {
    world::unitServices().sendCommandToHost(code, payload, length);
}

// ---- the world

world::WorldState* worldIfPooled() {
    // The functions that spawn objects use this instead of currentWorld, so a world without an
    // object pool is treated like no world and they can dereference objectPool without another
    // test.
    world::WorldState* world = world::currentWorld();
    return world && world->objectPool() ? world : nullptr;
}

bool tileOnMap(int x, int y) {
    world::WorldState* world = world::currentWorld();
    return world && world->grid().inside(x, y);
}

// The id was never handed to an object here: no object registered, alive or dead, and no slot
// declared gone.
bool idUnused(int32_t id) {
    // With no registry, or no entry for the id, the answer is false. Callers then create nothing,
    // so an id that cannot be looked up is handled like one already used.
    world::ObjectRegistry* registry = world::objectRegistry();
    const world::IdEntry* entry = registry ? registry->idEntry(id) : nullptr;
    return entry && !entry->inUse && entry->goneAt == 0;
}

world::SectorGraph* sectorsInUse() {
    world::PathContext* context = world::unitPathContext();
    return context ? &context->sectors : nullptr;
}

// A free cell near a tile for a unit of the type (size 1 and the ground layer for an unknown type).
world::PackedTile freeCellFor(TypeCode code, int x, int y) {
    world::WorldState* world = world::currentWorld();
    if (!world) return world::kNoTile;
    world::FreeTileQuery query;
    query.x = x;
    query.y = y;
    // The footprint height serves as the size of the searched square and is held to 1 to 3: a
    // height of 0 searches for 1, a height of 5 for 3.
    if (const rules::ArmyType* type = rules::findUnitType(code)) {
        query.layer = type->moveLayer;
        query.size = std::clamp<int>(type->footprint.height, 1, 3);
    }
    return world::findFreeTileNear(world->grid(), sectorsInUse(), query);
}

// Construction commands carry only the low byte of a tile, and resolveByteTile picks the full
// value relative to a known nearby tile. A negative result is moved up by 256, which keeps the low
// byte: if byte 200 near tile 0 resolves to -56, the result is 200. The value may still lie off
// the map, so callers test tileOnMap afterwards.
int wholeTile(int lowByte, int near) {
    const int tile = world::resolveByteTile(lowByte, near);
    return tile < 0 ? tile + 256 : tile;
}

// Puts a new figure at a pixel with its owner. Without a view the figure map still learns it.
void placeFigure(world::Figure& figure, world::GameObject& owner, int px, int py) {
    // placeAt normally records the owner, and then nothing is left to do. If the owner is still
    // not set afterwards, the lines below fill in owner, pixel and tile by hand and insert the
    // figure in its map row, so tile lookups such as buildingFigureAt work on that machine as
    // well.
    figure.placeAt(px, py, &owner);
    if (figure.owner == &owner) return;
    figure.owner = &owner;
    figure.pixelX = static_cast<int16_t>(px);
    figure.pixelY = static_cast<int16_t>(py);
    figure.tileX = static_cast<int16_t>(px / world::kTileWidth);
    figure.tileY = static_cast<int16_t>(py / world::kTileHeight);
    if (world::FigureMap* map = world::figureMap()) map->insertFigureInRow(&figure);
}

// Half a tile is added so that the point lies inside the tile: dividing the result by the tile
// size, as TilePlacementView does, gives the same tile back.
int tileCentreX(int x) { return x * world::kTileWidth + world::kTileWidth / 2; }
int tileCentreY(int y) { return y * world::kTileHeight + world::kTileHeight / 2; }

// Searches the building lists of all sides and compares only the tile of each figure, not the
// footprint. It answers whether a building stands with its figure on exactly this tile; whether
// the ground is free is the question canPlaceAt answers on the host.
bool buildingFigureAt(int x, int y) {
    world::ObjectRegistry* registry = world::objectRegistry();
    if (!registry) return false;
    for (int side = 0; side < kSideCount; ++side)
        for (world::GameObject* o = registry->sideList(side); o; o = o->sideNext)
            if (o->kind == world::kBuilding && o->figure && o->figure->tileX == x && o->figure->tileY == y) return true;
    return false;
}

// The per-side counter the army rules read (a unit's death takes its share back) and the
// game's count of "BPSP" buildings (a destruction takes one back).
void countSpecialCodes(TypeCode code, int side) {
    // "AHEX" adds 2 to the side's counter and "ABEX" adds 1; other codes leave it alone. Both ways
    // of creating a unit call this at their end, so the share is added only once the unit really
    // exists.
    if (!validSide(side)) return;
    if (code == makeTypeCode("AHEX")) world::unitServices().changeHasteCounter(side, 2);
    if (code == makeTypeCode("ABEX")) world::unitServices().changeHasteCounter(side, 1);
}

void countSpecialBuilding(TypeCode code) {
    if (code == makeTypeCode("BPSP")) world::buildingServices().incrementSpecialCount(code);
}

// ---- the unit stats block

// The type's values into the block, as the type tables give them.
void fillFromUnitType(TypeCode code, world::UnitStats& stats) {
    rules::UnitStatBlock block;
    rules::copyUnitTypeStats(code, block);
    // For a code without a unit type the block is dropped and stats stays as the caller gave it.
    // For a known type only the fields below are overwritten; level, experience and the flags keep
    // the requested values.
    if (!rules::findUnitType(code)) return;
    stats.combat = block.baseStats[0];
    stats.speed = block.baseStats[1];
    stats.resistance = block.baseStats[2];
    stats.maxHitPoints = block.baseStats[3];
    stats.fifth = block.baseStats[4];
    stats.hitPoints = block.currentHitPoints;
    stats.specialAttack = static_cast<uint16_t>(block.specialAttack);
    stats.growthCounter = block.growthCounter;
    stats.armour = block.armourValues.armour;
    stats.resistantKind = block.armourValues.resistantGroup;
    stats.vulnerableKind = block.armourValues.vulnerableGroup;
    stats.armourExtra[0] = block.armourValues.extra[0];
    stats.armourExtra[1] = block.armourValues.extra[1];
    stats.damage = block.attackValues.damage;
    stats.damageKind = block.attackValues.damageKind;
    stats.range = block.attackValues.range;
    stats.value118 = block.size;
}

// Difficulty 0 gives three quarters, 1 leaves the value alone, and 2 or more gives five quarters,
// rounded down: 50 becomes 37, 50 or 62. The floor of 1 matters for tiny values, as 1 * 3 / 4
// would be 0.
int scaledHitPoints(int value, int difficulty) {
    if (difficulty == 0) value = value * 3 / 4;
    else if (difficulty >= 2) value = value * 5 / 4;
    return std::max(1, value);
}

// A computer side's new unit in a campaign follows the campaign difficulty.
void scaleForCampaign(int side, world::UnitStats& stats) {
    if (game::gameMode() != kGameModeCampaign || side < 0 || side >= kPlayerSides) return;
    if (!computerSideFlags()[static_cast<size_t>(side)]) return;
    const int type = game::playerHeader(side).aiLevel;
    // Only two values of aiLevel are scaled: 0 and the top one, which is 7 in the Earlier revision
    // and 8 otherwise. A computer side with a value in between keeps the plain type values at
    // every difficulty.
    const int top = core::revision().id == core::RevisionId::Earlier ? 7 : 8;
    if (type != 0 && type != top) return;
    const int difficulty = core::preferences().campaignDifficulty;
    stats.hitPoints = static_cast<int16_t>(scaledHitPoints(stats.hitPoints, difficulty));
    stats.maxHitPoints = static_cast<int16_t>(scaledHitPoints(stats.maxHitPoints, difficulty));
}

// Adds up what the side gives a new unit that is not a hero. An "AHFX" unit of a side holding
// "PTRN" and "PORO" gets 10 + 5 = 15, plus the upgrade bonus and the side's new-unit experience if
// they apply. The clamp is there because the command field has 16 bits.
int16_t experienceBonusFor(const CreateUnitCommand& c) {
    if (!validSide(c.side)) return 0;
    world::BuildingServices& services = world::buildingServices();
    int bonus = 0;
    if (services.holdsResearch(c.side, makeTypeCode("PTRN"))) bonus += 10;
    if (const int level = rules::hasUpgrade(c.side, makeTypeCode("PLOX"))) bonus += rules::upgradeLevelBonus(level);
    const bool ranger = c.code == makeTypeCode("AHFX") || c.code == makeTypeCode("AHDX") || c.code == makeTypeCode("AHEX");
    if (ranger && services.holdsResearch(c.side, makeTypeCode("PORO"))) bonus += 5;
    // This part is only for units requested without experience of their own. sendCreateUnit must
    // therefore call this function before it writes the level's threshold into the same field.
    if (c.stats.experience == 0) bonus += services.newUnitExperience(c.side);
    return static_cast<int16_t>(std::clamp(bonus, -32768, 32767));
}

// ---- towers and walls

constexpr const char kTowerLetters[] = "CDUBROMWKFAVHLEGJQZI";  // by race 0-19

// An invalid side gives -1, which towerCodeOfRace answers with 0 and wallCodeForRace with the
// unchanged code, so the building keeps the requested code.
int raceOf(int side) { return validSide(side) ? game::playerHeader(side).race : -1; }

// The two steps build on each other in this order: the tough option sets fixed hit points and
// doubles the attack, then the hero level adds on top. With both, level 40 gives a fire rate class
// of 3 + 2 = 5 and 750 + 400 = 1150 hit points. Reversed, the fixed values would wipe out the
// level's share.
void strengthenTower(world::BuildingStats& s, bool tough, int heroLevel) {
    if (tough) {
        s.fireRateClass = 3;
        s.maxHp = 750;
        s.hp = 750;
        s.baseCombat = static_cast<int16_t>(s.baseCombat * 2);
        s.attackValues[0] = static_cast<int16_t>(s.attackValues[0] * 2);
        s.attackValues[2] = static_cast<int16_t>(s.attackValues[2] + 1);
    }
    if (heroLevel > 0) {
        // The divisions are whole, so small levels add little: level 9 adds nothing to fire rate
        // and combat, 2 to the first attack value and 90 hit points.
        s.fireRateClass = static_cast<int16_t>(s.fireRateClass + heroLevel / 20);
        s.baseCombat = static_cast<int16_t>(s.baseCombat + heroLevel / 10);
        s.maxHp = static_cast<int16_t>(s.maxHp + 10 * heroLevel);
        s.hp = static_cast<int16_t>(s.hp + 10 * heroLevel);
        s.attackValues[0] = static_cast<int16_t>(s.attackValues[0] + heroLevel / 4);
    }
}

// The special rule of a spawned unit: the player heroes that carry the mark (timed effect kind
// 126) are counted; unless none does, or exactly one does and it is of the new unit's side, the
// new unit is poisoned. Every machine decides alike; the host tells the condition to all.
constexpr int kMarkEffectKind = 126;

void poisonUnlessItsSideAloneHoldsTheMark(world::WorldState& world, world::Unit& unit) {
    int marked = 0, markedSide = -1;
    for (int side = 0; side < kPlayerSides; ++side) {
        world::Unit* hero = world.registry().livingHero(side);
        // Only a living hero with an effect strength above 0 counts. If the heroes of sides 1 and
        // 4 both carry the mark, a new unit of side 1 is poisoned too, because its side no longer
        // holds the mark alone.
        if (!hero || world::unitServices().strongestEffect(*hero, kMarkEffectKind) <= 0) continue;
        ++marked;
        markedSide = side;
    }
    if (marked == 0 || (marked == 1 && markedSide == unit.side)) return;
    unit.setPoisoned(true);
    if (isHost()) world::sendConditionState(unit);
}

// ---- the host's request round

template <size_t N>
void resend(uint16_t code, const std::array<uint8_t, N>& payload) {
    sendToAll(code, payload.data(), static_cast<uint32_t>(N));
}

// Returns a negative number when there is no registry, so callers need one test, id below 0, for
// every way of not getting an id.
int32_t reserveId(int side) {
    world::ObjectRegistry* registry = world::objectRegistry();
    return registry ? registry->reserveSideId(side) : -1;
}

// The row a spawned building's effect is sorted into: the row above its tile for the effects that
// rise above the building, the row below for every other.
int spawnEffectRowOffset(TypeCode effect) {
    for (const char* code : {"EZ40", "EZ14", "EZ34", "EZ35", "EZ08", "EZ18"}) {
        if (effect == rules::makeTypeCode(code)) return -1;
    }
    return 1;
}

}  // namespace

// ---- records

bool unpackSpawnUnit(const uint8_t* payload, uint32_t length, world::SpawnUnitRequest& request) {
    // A payload longer than needed is accepted and its rest ignored. The fields are read into a
    // local record that is copied out only after in.ok(), so on failure the caller's request stays
    // as it was.
    if (length < kSpawnUnitBytes) return false;
    platform::ByteReader in(payload, length);
    world::SpawnUnitRequest r;
    r.id = in.i32();
    r.side = in.i32();
    r.code = in.u32();
    r.x = in.i16();
    r.y = in.i16();
    r.experience = in.i16();
    r.effectAtTile = in.u8();
    in.bytes(reinterpret_cast<uint8_t*>(r.name), sizeof r.name);
    // The name comes from another machine and may fill the whole field. The forced terminator
    // keeps the string comparisons in applySpawnUnit within the array.
    r.name[sizeof r.name - 1] = 0;
    r.moveX = in.i16();
    r.moveY = in.i16();
    r.effect = in.u32();
    r.lifetime = in.i32();
    r.uncounted = in.u8();
    // The byte is read unsigned and turned signed here, so 0xFF becomes -1. applySpawnUnit takes a
    // negative profile as none.
    r.profile = static_cast<int8_t>(in.u8());
    r.profileValue = in.i16();
    r.skillRule = in.u8();
    if (!in.ok()) return false;
    request = r;
    return true;
}

// The field order and widths must match unpackStartConstruction exactly, because nothing in the
// bytes marks a field. The id has only 16 bits, which is why allocateConstructionId refuses larger
// ones.
std::array<uint8_t, kStartConstructionBytes> packStartConstruction(const StartConstructionCommand& c) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    out.i16(static_cast<int16_t>(c.id));
    out.u32(c.code);
    for (int16_t cost : c.costs) out.i16(cost);
    out.i32(c.buildTime);
    // The side takes bits 0 to 2 and the builder id 14 bits from bit 16. Side 5 with builder 300
    // gives 0x012C0005. Values outside 0 to 7 and 0 to 16383 do not come back unchanged.
    out.u32((static_cast<uint32_t>(c.side) & 7u) | (static_cast<uint32_t>(c.builderId) & 0x3FFFu) << 16);
    out.u8(c.x);
    out.u8(c.y);
    // This filler byte belongs to the record's fixed length; the unpacking side reads it and drops
    // it.
    out.u8(0);
    return platform::fixedBytes<kStartConstructionBytes>(bytes);
}

bool unpackStartConstruction(const uint8_t* payload, uint32_t length, StartConstructionCommand& command) {
    if (length < kStartConstructionBytes) return false;
    platform::ByteReader in(payload, length);
    StartConstructionCommand c;
    // The signed read is what lets a request's -1 survive the 16 bits: 0xFFFF comes back as -1 and
    // not as 65535.
    c.id = in.i16();
    c.code = in.u32();
    for (int16_t& cost : c.costs) cost = in.i16();
    c.buildTime = in.i32();
    const uint32_t word = in.u32();
    c.side = static_cast<int>(word & 7u);
    // The shift binds tighter than the mask, so the upper half is brought down first and then cut
    // to 14 bits: 0x012C0005 gives 0x012C, which is 300.
    c.builderId = static_cast<int32_t>(word >> 16 & 0x3FFFu);
    c.x = in.u8();
    c.y = in.u8();
    in.u8();
    if (!in.ok()) return false;
    command = c;
    return true;
}

std::array<uint8_t, kSpawnBuildingBytes> packSpawnBuilding(const SpawnBuildingCommand& c) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    out.i32(c.id);
    out.i32(c.side);
    out.u32(c.code);
    out.i16(c.x);
    out.i16(c.y);
    // Twelve unused bytes lie between the tile and the effect, so the effect starts at offset 28.
    // unpackSpawnBuilding skips the same number; changing only one of the two would shift effect
    // and lifetime.
    for (int i = 0; i < 12; ++i) out.u8(0);
    out.u32(c.effect);
    out.i32(c.lifetime);
    return platform::fixedBytes<kSpawnBuildingBytes>(bytes);
}

// As with the other records, the caller's command is written only when every field could be read,
// and a short payload is refused before reading starts.
bool unpackSpawnBuilding(const uint8_t* payload, uint32_t length, SpawnBuildingCommand& command) {
    if (length < kSpawnBuildingBytes) return false;
    platform::ByteReader in(payload, length);
    SpawnBuildingCommand c;
    c.id = in.i32();
    c.side = in.i32();
    c.code = in.u32();
    c.x = in.i16();
    c.y = in.i16();
    for (int i = 0; i < 12; ++i) in.u8();
    c.effect = in.u32();
    c.lifetime = in.i32();
    if (!in.ok()) return false;
    command = c;
    return true;
}

// ---- towers, walls, levels

bool isTowerCode(TypeCode code) {
    const std::string name = codeText(code);
    if (name.size() != 4 || name.compare(0, 3, "BWT") != 0) return false;
    // The twenty letters left after the six exclusions are the same set as in kTowerLetters. The
    // Earlier revision also rejects I, J, Q and Z, the letters of races 16 to 19, which agrees
    // with the 16 races in towerCodeOfRace. A change to one place needs the other.
    const char last = name[3];
    if (last < 'A' || last > 'Z' || std::string_view("NPSTXY").find(last) != std::string_view::npos) return false;
    return core::revision().id != core::RevisionId::Earlier || std::string_view("IJQZ").find(last) == std::string_view::npos;
}

// Returns 0 when the race has no tower in this revision, which the caller takes as "keep the
// code". Race 3 gives "BWTB"; race 16 gives "BWTJ", or 0 in the Earlier revision.
TypeCode towerCodeOfRace(int race) {
    const int races = core::revision().id == core::RevisionId::Earlier ? 16 : 20;
    if (race < 0 || race >= races) return 0;
    const char text[5] = {'B', 'W', 'T', kTowerLetters[race], 0};
    return makeTypeCode(text);
}

// Replaces only the third letter, the wall family, and keeps the digit: "BWE1" becomes "BWN1" for
// race 3 and stays "BWE1" for race 2. Any other code or an unknown race comes back unchanged, so
// the caller can detect a swap by comparing.
TypeCode wallCodeForRace(TypeCode code, int race) {
    const std::string name = codeText(code);
    if (name.size() != 4 || name[3] < '0' || name[3] > '2') return code;
    if (name.compare(0, 3, "BWE") != 0 && name.compare(0, 3, "BWG") != 0 && name.compare(0, 3, "BWN") != 0) return code;
    char member;
    switch (race) {
    case 0: case 1: case 6: case 12: member = 'G'; break;
    case 2: case 5: case 8: case 10: case 11: case 14: case 15: case 16: case 17: member = 'E'; break;
    case 3: case 4: case 7: case 9: case 13: case 18: case 19: member = 'N'; break;
    default: return code;
    }
    const char text[5] = {'B', 'W', member, name[3], 0};
    return makeTypeCode(text);
}

// The table is indexed by level: 1 needs 0, 5 needs 40 and 20 needs 1500. Level 0 gives -1, below
// the threshold of level 1. Levels outside the table use the nearest end, so 25 also gives 1500.
int32_t levelThreshold(int level) {
    static constexpr int32_t kThresholds[21] = {-1,  0,   5,   10,  20,  40,  70,  110, 160, 220, 280,
                                                350, 430, 520, 610, 700, 800, 900, 1100, 1300, 1500};
    return kThresholds[std::clamp(level, 0, 20)];
}

// ---- sending 253 and 271

namespace {

// The host takes the side's next id and sends the command to all; a guest asks the host with -1.
template <typename Command, typename Packed>
void sendCreation(uint16_t code, Command& c, Packed (*pack)(const Command&)) {
    if (isHost()) {
        // An invalid side must not reach the registry, so it is turned into the same failure as an
        // id that could not be reserved, and nothing is sent.
        c.id = validSide(c.side) ? reserveId(c.side) : -1;
        if (c.id < 0) return;
        resend(code, pack(c));
    } else {
        // The -1 makes the host's handler treat this as a request. The guest creates nothing here;
        // it waits for the host's command with the real id.
        c.id = -1;
        const Packed payload = pack(c);
        sendToHost(code, payload.data(), static_cast<uint32_t>(payload.size()));
    }
}

}  // namespace

// Takes the larger of the level from the game setup and the current one for each side not played
// by the computer. The current level comes from currentHero for this machine's side and from the
// side record for the others. With 12 and 15 for one side and 9 for another the result is 15; with
// computer sides only it is 0.
int highestHumanHeroLevel() {
    int highest = 0;
    for (int side = 0; side < kPlayerSides; ++side) {
        if (computerSideFlags()[static_cast<size_t>(side)]) continue;
        int level = game::setupPlayerEntry(side).heroLevel;
        level = std::max<int>(level, side == localSide() ? rules::currentHero().level() : rules::sideHeroRecord(side).level);
        highest = std::max(highest, level);
    }
    return highest;
}

bool sendCreateUnit(CreateUnitRequest request) {
    CreateUnitCommand& c = request.command;
    // Heroes keep the bonus the requester chose. This line has to stay above the next one:
    // experienceBonusFor looks for an experience of 0, and the threshold of a level above 1 would
    // hide that.
    c.experienceBonus = c.stats.hero ? request.experienceBonus : experienceBonusFor(c);
    // Outside play mode the level decides the experience, so a unit requested at level 3 starts
    // with 10. The range test leaves the experience alone for a level without a table entry.
    if (!isPlayMode() && c.stats.level >= 0 && c.stats.level <= 20) c.stats.experience = levelThreshold(c.stats.level);
    // Type values replace the requested ones only if the request asks for it and flags[3] is
    // clear. Scaling has to follow the fill, as it works on the hit points that the fill writes.
    // In the other case the requester's values stay and only the special attack is taken from the
    // type.
    if (!c.stats.flags[3] && !request.skipFill && request.fillStats) {
        fillFromUnitType(c.code, c.stats);
        scaleForCampaign(c.side, c.stats);
    } else if (const rules::ArmyType* type = rules::findUnitType(c.code)) {
        c.stats.specialAttack = static_cast<uint16_t>(type->specialAttack);
    }
    sendCreation(kCreateUnitCode, c, &packCreateUnit);
    return true;
}

bool sendCreateBuilding(CreateBuildingRequest request) {
    CreateBuildingCommand c;
    c.side = request.side;
    c.code = request.code;
    c.x = request.x;
    c.y = request.y;
    c.stats = request.stats;
    c.figureValues = request.figureValues;
    // Tells whether c.stats already holds its final values. Custom stats count as final from the
    // start, so neither the tower rules nor the fill at the end touches them.
    bool filled = request.stats.customStats != 0;
    const int race = raceOf(request.side);
    if (isTowerCode(c.code) && validSide(request.side)) {
        // The requested tower is exchanged for the one of the side's own race. This comes before
        // the stats are initialised, so they belong to the tower that will stand.
        if (const TypeCode own = towerCodeOfRace(race)) c.code = own;
        if (!filled) {
            world::initBuildingStats(request.side, c.code, c.stats);
            const int mode = game::gameMode();
            const bool tough = core::advancedOptions().thoughTowers != 0;
            // Hero levels count only in the single and multi modes. In a campaign the level is 0,
            // so a tower there is strengthened only by the tough option.
            const int level = mode == kGameModeSingle || mode == kGameModeMulti ? highestHumanHeroLevel() : 0;
            strengthenTower(c.stats, tough, level);
            // Without this the general fill below would overwrite the strengthened values. If
            // neither the option nor the mode applied, nothing was strengthened and the fill may
            // run again.
            if (tough || mode == kGameModeSingle || mode == kGameModeMulti) filled = true;
        }
        c.figureValues[2] = 0;
    }
    const TypeCode wall = wallCodeForRace(c.code, race);
    // Tower codes pass through here unchanged, since wallCodeForRace accepts only the three wall
    // families with a digit. A swapped wall also starts again at frame 0.
    if (wall != c.code) {
        c.code = wall;
        c.figureValues[2] = 0;
    }
    // Runs last so that the values match the code after any tower or wall exchange. A request with
    // noFill keeps the values it brought.
    if (!filled && !request.noFill) world::initBuildingStats(request.side, c.code, c.stats);
    sendCreation(kCreateBuildingCode, c, &packCreateBuilding);
    return true;
}

// ---- the host's halves

bool allocateUnitId(CreateUnitCommand command) {
    // The lock is held until the function returns, so taking the id and sending the command happen
    // under it together. The same holds for the other allocate functions. The command is a copy,
    // so the caller's request keeps its -1.
    IdMutexLock lock;
    command.id = reserveId(command.side);
    if (command.id < 0) return false;
    resend(kCreateUnitCode, packCreateUnit(command));
    return true;
}

bool allocateBuildingId(CreateBuildingCommand command) {
    IdMutexLock lock;
    world::WorldState* world = world::currentWorld();
    if (!world) return false;
    TilePlacementView view;
    // The position is in pixels here, unlike in allocateSpawnBuildingId. The test comes before the
    // reservation, so a refused site uses up no id.
    if (!world::canPlaceAt(world->grid(), view, command.code, command.x, command.y, nullptr, false)) return false;
    command.id = reserveId(command.side);
    if (command.id < 0) return false;
    resend(kCreateBuildingCode, packCreateBuilding(command));
    return true;
}

bool allocateSpawnId(world::SpawnUnitRequest request) {
    IdMutexLock lock;
    request.id = reserveId(request.side);
    if (request.id < 0) return false;
    const world::PackedTile cell = freeCellFor(request.code, request.x, request.y);
    if (cell == world::kNoTile) return false;
    // The command carries the free cell found by the host in place of the requested tile.
    // Receivers search again in applySpawnUnit, but they all start from this cell.
    request.x = world::packedTileX(cell);
    request.y = world::packedTileY(cell);
    resend(kSpawnUnitCode, world::packSpawnUnit(request));
    return true;
}

bool allocateConstructionId(StartConstructionCommand command) {
    IdMutexLock lock;
    world::WorldState* world = world::currentWorld();
    world::GameObject* builder = world ? world->registry().findObject(command.builderId) : nullptr;
    // The builder must be a unit of the requesting side. It also needs a figure, because that
    // figure's tile is the reference from which the two tile bytes are completed.
    if (!builder || builder->kind != world::kUnit || builder->side != command.side || !builder->figure) return false;
    const int x = wholeTile(command.x, builder->figure->tileX);
    const int y = wholeTile(command.y, builder->figure->tileY);
    if (!tileOnMap(x, y)) return false;
    TilePlacementView view;
    if (!world::canPlaceAt(world->grid(), view, command.code, tileCentreX(x), tileCentreY(y), builder, false))
        return false;
    command.id = reserveId(command.side);
    // The id travels in 16 bits.
    if (command.id < 0 || command.id > INT16_MAX) return false;
    // The record is sent with the original tile bytes; x and y above served only for the host's
    // test, and every receiver completes the bytes anew.
    resend(kStartConstructionCode, packStartConstruction(command));
    return true;
}

bool allocateSpawnBuildingId(SpawnBuildingCommand command) {
    IdMutexLock lock;
    world::WorldState* world = world::currentWorld();
    if (!world) return false;
    TilePlacementView view;
    // The command holds tiles, while canPlaceAt works with pixels through the view, so the centre
    // of the tile is passed.
    if (!world::canPlaceAt(world->grid(), view, command.code, tileCentreX(command.x), tileCentreY(command.y), nullptr,
                           false))
        return false;
    command.id = reserveId(command.side);
    if (command.id < 0) return false;
    resend(kSpawnBuildingCode, packSpawnBuilding(command));
    return true;
}

// ---- 253 and 271

void onCreateUnitCommand(const uint8_t* payload, uint32_t length, int32_t sender) {
    CreateUnitCommand c;
    if (!unpackCreateUnit(payload, length, c) || !mayHandle(c.id, c.side, sender)) return;
    if (!rules::findUnitType(c.code)) return;
    if (c.id == -1) {
        // A request is answered only by the host and only for a position on the map. On other
        // machines it ends here without effect.
        if (isHost() && tileOnMap(c.x / world::kTileWidth, c.y / world::kTileHeight)) allocateUnitId(c);
        return;
    }
    if (!world::ObjectRegistry::validId(c.id)) return;
    // The unit is not created here. The raw bytes are queued, and runPendingCreations builds the
    // unit later. pushUnit gets no length, so the successful unpackCreateUnit above is what
    // vouches for the size of the payload.
    if (world::WorldState* world = world::currentWorld()) world->pendingCreations().pushUnit(payload);
}

void onCreateBuildingCommand(const uint8_t* payload, uint32_t length, int32_t sender) {
    CreateBuildingCommand c;
    if (!unpackCreateBuilding(payload, length, c) || !mayHandle(c.id, c.side, sender)) return;
    // An unknown type is dropped before the branch, so the host reserves no id for it and no
    // machine queues it.
    if (!rules::findBuildingType(c.code)) return;
    if (c.id == -1) {
        if (isHost() && tileOnMap(c.x / world::kTileWidth, c.y / world::kTileHeight)) allocateBuildingId(c);
        return;
    }
    if (!world::ObjectRegistry::validId(c.id)) return;
    if (world::WorldState* world = world::currentWorld()) world->pendingCreations().pushBuilding(payload);
}

// Works through the queued buildings and then the units, so the free-cell search of a unit runs
// after the buildings of the same batch have marked their footprints. Whatever is queued during
// the run stays in the world's lists for the next call.
void runPendingCreations() {
    world::WorldState* world = world::currentWorld();
    if (!world) return;
    world::PendingCreations& pending = world->pendingCreations();
    // Creating may queue again (a hero's retinue); take the lists first.
    std::deque<world::PendingCreation> buildings, units;
    buildings.swap(pending.buildings);
    units.swap(pending.units);
    world::ObjectRegistry& registry = world->registry();
    // Reads the id without unpacking the rest. This relies on the id being the first four bytes in
    // both packed commands.
    const auto idOf = [](const world::PendingCreation& copy) {
        platform::ByteReader in(copy.payload.data(), static_cast<uint32_t>(copy.payload.size()));
        return in.i32();
    };
    // A copy whose id already has an object is skipped. This makes repeated copies harmless: the
    // second one in the same list finds the object made by the first.
    for (const world::PendingCreation& copy : buildings)
        if (!registry.findObject(idOf(copy))) createBuildingFromCommand(copy);
    for (const world::PendingCreation& copy : units)
        if (!registry.findObject(idOf(copy))) createUnitFromCommand(copy);
}

bool createUnitFromCommand(const world::PendingCreation& copy) {
    CreateUnitCommand c;
    world::WorldState* world = worldIfPooled();
    if (!world || !unpackCreateUnit(copy.payload.data(), static_cast<uint32_t>(copy.payload.size()), c)) return false;
    if (!validSide(c.side) || !world::ObjectRegistry::validId(c.id)) return false;
    // The copy may be a resend of the id repair: its type and level must fit the tables too.
    if (!rules::findUnitType(c.code) || c.stats.level < 0 || c.stats.level > kMaxUnitLevel) return false;
    // The command gives pixels and the search wants tiles. The unit is put on the cell found here,
    // which may differ from the requested one if that is taken.
    const world::PackedTile cell = freeCellFor(c.code, c.x / world::kTileWidth, c.y / world::kTileHeight);
    if (cell == world::kNoTile) return false;
    world::ObjectPool& pool = *world->objectPool();
    world::ArmyFigure* figure = pool.spawnArmyFigure();
    if (!figure) return false;
    figure->init(c.code, 0, 4, 0, -1);
    world::Unit* unit = pool.spawnUnit(static_cast<int16_t>(c.side), figure, c.id);
    if (!unit) {
        // The figure was spawned first because the unit needs it. If no unit can be had, the
        // figure must go back to the pool, or it would stay there without an owner.
        pool.releaseByType(figure);
        return false;
    }
    world::UnitStats stats = c.stats;
    // The side of the command, which was checked above, replaces whatever the stats block says, so
    // the two cannot disagree.
    stats.side = static_cast<int16_t>(c.side);
    unit->initStats(stats, c.retinue, c.retinueSlot);
    figure->attachWorldUnit(*unit);
    // The figure gets its position before the unit joins the side's list and marks its footprint,
    // so both happen with the tile already known.
    placeFigure(*figure, *unit, tileCentreX(world::packedTileX(cell)), tileCentreY(world::packedTileY(cell)));
    unit->joinSideList();
    unit->markFootprint(0);
    // Heroes and retinue units are left out of the statistic of created units.
    if (!c.stats.hero && !c.retinue) world::experienceServices().countUnitStatistic(c.stats.typeIndex, kUnitCreatedStatistic, c.side, -1, false);
    if (!unit->isHero()) {
        // A negative bonus from the command is raised to 0, so it cannot take experience away.
        world::gainExperience(*unit, std::max<int>(0, c.experienceBonus));
    }
    if (unit->isHero()) {
        // The registry learns the hero before the held start equipment is handed over to its id.
        world->registry().sideHero[c.side] = unit;
        world->registry().sideHeroId[c.side] = unit->id;
        putHeldStartEquipment(c.side, unit->id);
    }
    countSpecialCodes(c.code, c.side);
    return true;
}

bool createBuildingFromCommand(const world::PendingCreation& copy) {
    CreateBuildingCommand c;
    world::WorldState* world = worldIfPooled();
    if (!world || !unpackCreateBuilding(copy.payload.data(), static_cast<uint32_t>(copy.payload.size()), c)) return false;
    if (!validSide(c.side) || !world::ObjectRegistry::validId(c.id)) return false;
    // The block and the figure values come from a peer: they must fit the tables.
    const rules::BuildingType* type = rules::findBuildingType(c.code);
    // The row from the block is used as a table index, so checkBuildingStats has to accept the
    // block first. The row must then hold the same code as the command; otherwise type and values
    // would belong to different buildings.
    if (!type || !world::checkBuildingStats(c.stats) || rules::typeTables().buildings[c.stats.typeRow].code != c.code)
        return false;
    if (c.figureValues[0] < 0 || c.figureValues[0] > kMaxFigureState || c.figureValues[1] < 0 ||
        c.figureValues[1] > kMaxFigureDirection || c.figureValues[2] < 0 || c.figureValues[2] > kMaxFigureFrame)
        return false;
    world::ObjectPool& pool = *world->objectPool();
    world::BuildingFigure* figure = pool.spawnBuildingFigure();
    if (!figure) return false;
    figure->init(c.code, c.figureValues[0], c.figureValues[1], c.figureValues[2], -1);
    world::Building* building = pool.spawnBuilding(static_cast<int16_t>(c.side), figure, c.id);
    if (!building) {
        pool.releaseByType(figure);
        return false;
    }
    world::BuildingStats stats = c.stats;
    stats.player = static_cast<int16_t>(c.side);
    building->initStats(stats);
    // Unlike a unit, the building goes to the exact pixel of the command, with no search for a
    // free cell, so all machines place it alike.
    placeFigure(*figure, *building, c.x, c.y);
    building->joinSideList();
    building->markFootprintQuiet();
    // Buildings that produce resources are left out of the statistic of built ones;
    // applySpawnBuilding keeps the same rule.
    if (!building->producesResources())
        world::buildingServices().countBuildingStatistic(stats.typeRow, kBuildingBuiltStatistic, c.side, -1, false);
    countSpecialBuilding(c.code);
    return true;
}

// ---- 250

void applySpawnUnit(const uint8_t* payload, uint32_t length, int32_t sender) {
    world::SpawnUnitRequest r;
    if (!unpackSpawnUnit(payload, length, r) || !mayHandle(r.id, r.side, sender)) return;
    if (!rules::findUnitType(r.code)) return;
    if (r.id == -1) {
        // The requested tile only has to lie on the map. allocateSpawnId then looks for a free
        // cell near it.
        if (isHost() && tileOnMap(r.x, r.y)) allocateSpawnId(r);
        return;
    }
    // Once an id was given to an object (of any side, alive or dead), a late copy creates nothing.
    if (!world::ObjectRegistry::validId(r.id) || !idUnused(r.id)) return;
    world::WorldState* world = worldIfPooled();
    if (!world || !tileOnMap(r.x, r.y)) return;
    const world::PackedTile cell = freeCellFor(r.code, r.x, r.y);
    if (cell == world::kNoTile) return;
    const int x = world::packedTileX(cell), y = world::packedTileY(cell);

    world::UnitStats stats;
    // The name field also serves as a marker. The illusion name, in any letter case, selects
    // illusion stats; the summoned mark must match exactly; any other text that is not empty
    // becomes the unit's own name. All of this is settled before anything is spawned.
    const bool illusion = sameIgnoringCase(r.name, kIllusionName);
    if (illusion)
        playServices().initIllusionStats(r.side, r.code, stats);
    else
        world::initUnitStats(r.side, r.code, stats);
    bool summoned = false;
    if (std::strcmp(r.name, kSummonedMark) == 0) {
        summoned = true;
    } else if (r.name[0] && !illusion) {
        world::setUnitName(stats, r.name);
        stats.flags[3] = 1;
    }
    world::ObjectPool& pool = *world->objectPool();
    world::ArmyFigure* figure = pool.spawnArmyFigure();
    if (!figure) return;
    figure->init(r.code, 0, 4, 0, -1);
    world::Unit* unit = pool.spawnUnit(static_cast<int16_t>(r.side), figure, r.id);
    if (!unit) {
        pool.releaseByType(figure);
        return;
    }
    unit->initStats(stats, 0, -1);
    figure->attachWorldUnit(*unit);
    // The sender can keep a unit out of the statistic with this byte; it has no influence on the
    // creation itself.
    if (!r.uncounted) world::experienceServices().countUnitStatistic(unit->stats.typeIndex, kUnitCreatedStatistic, r.side, -1, false);
    placeFigure(*figure, *unit, tileCentreX(x), tileCentreY(y));
    unit->joinSideList();
    unit->markFootprint(0);
    if (r.experience > 0) world::gainExperience(*unit, r.experience);
    // A unit that is not a creature takes its side's hero bonus for the type as experience.
    if (r.skillRule == 0 && !unit->isCreature()) {
        // This is added on top of the experience from the command. The rule byte picks one of two
        // extras: 0 gives this bonus and 1 leads to the mark test at the end, while other values
        // do neither.
        const int bonus = rules::spellPowerBonus(r.side, r.code);
        if (bonus > 0) world::gainExperience(*unit, bonus);
    }
    world::UnitServices& services = world::unitServices();
    if (r.effect) services.showUnitEffect(*unit, codeText(r.effect).c_str(), r.effectAtTile == 0);
    if (illusion) unit->illusion = 1;
    if (summoned) {
        unit->summoned = 1;
        services.showUnitEffect(*unit, "EZ55", true);
        services.addTimedEffect(*unit, 26, 1, services.now() + 10000000);
    }
    // The command carries a duration, which becomes an end time on this machine's own clock. With
    // 0 or less no end is set here.
    if (r.lifetime > 0) unit->lifetimeEnd = services.now() + r.lifetime;
    // Called after joinSideList, so the new unit is already in its side's list when the limit is
    // refreshed.
    world::refreshArmyLimit(world->registry(), r.side);
    if (r.profile >= 0) services.setUnitProfile(*unit, r.profile, r.profileValue);
    // A negative coordinate means no move was asked for. Only the machine that controls the side
    // gives the order, so it is not issued once by every machine.
    if (r.moveX >= 0 && r.moveY >= 0 && controlsPlayer(r.side) && tileOnMap(r.moveX, r.moveY)) {
        // A carrier sent onto its own side's resource building with room goes to work it.
        const world::GridCell* target = world->grid().cellAt(r.moveX, r.moveY, 0);
        world::GameObject* there = target ? target->object : nullptr;
        const auto* site = there && there->kind == world::kBuilding ? static_cast<world::Building*>(there) : nullptr;
        // All conditions must hold: own side, a resource building, a free worker place and a unit
        // that is a carrier. If one fails, the unit simply walks to the tile.
        if (site && site->side == unit->side && site->producesResources() && site->garrisonCount < world::kWorkerLimit &&
            unit->carrierKind() != 0)
            world::orderCarrierToTarget(*unit, {static_cast<int16_t>(site->side), site->id, world::kModeReplace});
        else
            unit->orderMoveTo(r.moveX, r.moveY, -1, 1, false, world::kPlaceReplace);
    }
    countSpecialCodes(r.code, r.side);
    if (r.skillRule == 1) poisonUnlessItsSideAloneHoldsTheMark(*world, *unit);
}

// ---- 270

void applyStartConstruction(const uint8_t* payload, uint32_t length, int32_t sender) {
    StartConstructionCommand c;
    if (!unpackStartConstruction(payload, length, c) || !mayHandle(c.id, c.side, sender)) return;
    if (!rules::findBuildingType(c.code)) return;
    if (c.id == -1) {
        if (isHost()) allocateConstructionId(c);
        return;
    }
    if (!world::ObjectRegistry::validId(c.id) || !idUnused(c.id)) return;
    world::WorldState* world = worldIfPooled();
    if (!world) return;
    world::GameObject* found = world->registry().findObject(c.builderId);
    // A builder that is missing, of another side or refused by checkUnitSync becomes null. The
    // site is still created then, as the host has already given its id, and the lines below allow
    // for a null builder.
    world::Unit* builder = found && found->kind == world::kUnit && found->side == c.side && checkUnitSync(c.builderId)
                               ? static_cast<world::Unit*>(found)
                               : nullptr;
    // Without a builder the tile bytes are completed relative to tile 0.
    const int nearX = builder && builder->figure ? builder->figure->tileX : 0;
    const int nearY = builder && builder->figure ? builder->figure->tileY : 0;
    const int x = wholeTile(c.x, nearX), y = wholeTile(c.y, nearY);
    if (!tileOnMap(x, y)) return;
    world::BuildingStats stats;
    if (!world::initBuildingStats(c.side, c.code, stats)) return;
    // Checked before any object is taken from the pool, so this exit has nothing to release.
    if (buildingFigureAt(x, y)) return;
    world::ObjectPool& pool = *world->objectPool();
    world::BuildingFigure* figure = pool.spawnBuildingFigure();
    if (!figure) return;
    figure->init(c.code, kBuildingAnimation, 0, 0, -1);
    world::Building* building = pool.spawnBuilding(static_cast<int16_t>(c.side), figure, c.id);
    if (!building) {
        pool.releaseByType(figure);
        return;
    }
    stats.player = static_cast<int16_t>(c.side);
    building->initStats(stats);
    // The builder leaves the ground before the site is placed and marks its footprint.
    if (builder) builder->goInside();
    placeFigure(*figure, *building, tileCentreX(x), tileCentreY(y));
    building->joinSideList();
    building->markFootprintQuiet();
    const int32_t now = world::unitServices().now();
    // A negative build time counts as 0, so the end never lies before the start.
    building->startConstruction(builder, now, now + std::max(0, c.buildTime));
    // A site starts with one hit point. This must come after initStats, which brings in the full
    // values of the type; maxHp is left alone.
    building->stats.hp = 1;
    // The price is booked only on the machine that controls the side. Costs of 0 or less are
    // skipped, so a negative one cannot add resources.
    if (controlsPlayer(c.side))
        for (int r = 0; r < 4; ++r)
            if (c.costs[static_cast<size_t>(r)] > 0) world::unitServices().spendResource(c.side, r, c.costs[static_cast<size_t>(r)]);
}

// ---- 505

void applySpawnBuilding(const uint8_t* payload, uint32_t length, int32_t sender) {
    SpawnBuildingCommand c;
    if (!unpackSpawnBuilding(payload, length, c) || !mayHandle(c.id, c.side, sender)) return;
    // The command holds whole tiles, so they can be checked at once, for requests and for the
    // host's commands alike.
    if (!rules::findBuildingType(c.code) || !tileOnMap(c.x, c.y)) return;
    if (c.id == -1) {
        if (isHost()) allocateSpawnBuildingId(c);
        return;
    }
    if (!world::ObjectRegistry::validId(c.id) || !idUnused(c.id)) return;
    world::WorldState* world = worldIfPooled();
    if (!world) return;
    world::BuildingStats stats;
    if (!world::initBuildingStats(c.side, c.code, stats) || buildingFigureAt(c.x, c.y)) return;
    world::ObjectPool& pool = *world->objectPool();
    world::BuildingFigure* figure = pool.spawnBuildingFigure();
    if (!figure) return;
    // The figure starts in state 0 and not in the construction state: a spawned building is
    // complete at once, needs no builder and costs nothing.
    figure->init(c.code, 0, 0, 0, -1);
    world::Building* building = pool.spawnBuilding(static_cast<int16_t>(c.side), figure, c.id);
    if (!building) {
        pool.releaseByType(figure);
        return;
    }
    stats.player = static_cast<int16_t>(c.side);
    building->initStats(stats);
    placeFigure(*figure, *building, tileCentreX(c.x), tileCentreY(c.y));
    building->joinSideList();
    building->markFootprintQuiet();
    if (!building->producesResources())
        world::buildingServices().countBuildingStatistic(stats.typeRow, kBuildingBuiltStatistic, c.side, -1, false);
    // Sets full hit points from the building's own maximum, after initStats has filled it.
    building->stats.hp = building->stats.maxHp;
    // As with units, the lifetime is a duration counted from this machine's clock, and 0 or less
    // sets no expiry.
    if (c.lifetime > 0) building->expiresAt = world::unitServices().now() + c.lifetime;
    // The effect is only shown, near the view; a machine without a view shows nothing.
    world::FigureServices& figures = world::figureServices();
    if (c.effect && figures.viewExists())
        figures.spawnEffectAtTile(c.x, c.y, c.effect, spawnEffectRowOffset(c.effect), true, nullptr);
    countSpecialBuilding(c.code);
}

// The first two handlers only queue their command for runPendingCreations; the other three create
// the object as soon as the command arrives. All five share the same round: a request with -1 goes
// to the host, which sends the command back with an id.
void registerCreationCommandHandlers() {
    registerCommandHandler(kCreateUnitCode, &onCreateUnitCommand);
    registerCommandHandler(kCreateBuildingCode, &onCreateBuildingCommand);
    registerCommandHandler(kSpawnUnitCode, &applySpawnUnit);
    registerCommandHandler(kStartConstructionCode, &applyStartConstruction);
    registerCommandHandler(kSpawnBuildingCode, &applySpawnBuilding);
}

}  // namespace net
