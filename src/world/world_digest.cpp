// The digest of the agreed world state.
#include "world/world_digest.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "game/control_state.h"
#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "rules/research.h"
#include "rules/side_hero_record.h"
#include "world/building.h"
#include "world/figures/figure.h"
#include "world/item_piles.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/world_state.h"

namespace world {

namespace {

// FNV-1a over the little-endian bytes of each value.
class Digest {
public:
    void mix(int64_t value) {
        for (int i = 0; i < 8; ++i) {
            hash_ ^= static_cast<uint8_t>(value >> (8 * i));
            hash_ *= 0x100000001b3ull;
        }
    }
    uint64_t value() const { return hash_; }

private:
    uint64_t hash_ = 0xcbf29ce484222325ull;
};

bool objectDead(const GameObject& object) {
    if (object.lifeState == kLifeDead) return true;
    return object.kind == kUnit && static_cast<const Unit&>(object).isDead();
}

// Who holds each held object: the building that garrisons it or the unit that carries it.
std::unordered_map<int32_t, int32_t> holdersOf(const ObjectRegistry& registry) {
    std::unordered_map<int32_t, int32_t> holders;
    for (int side = 0; side < kSideCount; ++side)
        for (const GameObject* o = registry.sideList(side); o; o = o->sideNext) {
            if (o->kind == kBuilding) {
                const auto& building = static_cast<const Building&>(*o);
                const int count = std::clamp<int>(building.garrisonCount, 0, kGarrisonSlots);
                for (int i = 0; i < count; ++i) holders.emplace(building.garrison[i], building.id);
            } else if (o->kind == kUnit) {
                const auto& unit = static_cast<const Unit&>(*o);
                const int count = std::min<int>(unit.carriedCount, 8);
                for (int i = 0; i < count; ++i) holders.emplace(unit.carriedIds[i], unit.id);
            }
        }
    return holders;
}

void mixUnit(Digest& digest, const Unit& unit, uint32_t parts) {
    digest.mix(unit.stats.level);
    digest.mix(unit.stats.experience);
    if (!(parts & kDigestVitals)) return;
    for (int64_t value : {int64_t{unit.stats.hitPoints}, int64_t{unit.stats.maxHitPoints}, int64_t{unit.stats.condition},
                          int64_t{unit.auraTimer}, int64_t{unit.poisoned}, int64_t{unit.diseased}})
        digest.mix(value);
    for (uint8_t byte : unit.conditionBlock) digest.mix(byte);
}

void mixBuilding(Digest& digest, const Building& building, uint32_t parts) {
    digest.mix(building.stats.player);
    digest.mix(building.underConstruction);
    digest.mix(building.stats.upgradeCount);
    digest.mix(building.garrisonCount);
    const int count = std::clamp<int>(building.garrisonCount, 0, kGarrisonSlots);
    for (int i = 0; i < count; ++i) digest.mix(building.garrison[i]);
    if (parts & kDigestVitals) {
        digest.mix(building.stats.hp);
        digest.mix(building.stats.maxHp);
    }
}

// The per-side game values of the installed machine and the world's item bookkeeping (see the
// header).
void mixSides(Digest& digest, WorldState& world) {
    std::vector<uint8_t> record;
    const ObjectRegistry& registry = world.registry();
    for (int side = 0; side < kSideCount; ++side) {
        const int16_t* stocks = game::playerResources(side);
        for (int kind = 0; kind < 4; ++kind) digest.mix(stocks[kind]);
        digest.mix(game::sideGameState(side).out);
        const game::PlayerHeader& header = game::playerHeader(side);
        digest.mix(header.active);
        digest.mix(header.aiLevel);
        digest.mix(game::controlState().computerSideFlags[static_cast<size_t>(side)]);
        for (rules::TypeCode chosen : rules::researchState().chosenUnits[side]) digest.mix(chosen);
        // The values a new game's hero gets on its controlling machine alone stay out: no command
        // carries them to the others (the hero type travels as the hero unit's code, above; the
        // voice set's code only picks this machine's sounds).
        rules::SideHeroRecord hero = rules::sideHeroRecord(side);
        hero.spellValue = hero.value396 = 0;
        hero.unitCode = hero.heroTypeCode = 0;
        record.clear();
        rules::encodeSideHeroRecord(hero, record);
        for (uint8_t byte : record) digest.mix(byte);
        // The side's hero unit belongs with its record: its id, and whether the unit is still
        // there (levels, experience and the hero's item places are read through them).
        digest.mix(registry.sideHeroId[side]);
        digest.mix(registry.sideHero[side] ? registry.sideHero[side]->id : -1);
    }
    const ItemPiles& items = world.itemPiles();
    digest.mix(items.pileCount);
    for (int number = 0; number < kUniqueItemsCurrent; ++number) {
        const UniqueItemPlace& place = items.place(number);
        digest.mix(place.holderId);
        digest.mix(place.inPile);
        digest.mix(place.slot);
    }
}

}  // namespace

IdState idState(WorldState& world, int32_t id) {
    const IdEntry* entry = world.registry().idEntry(id);
    if (!entry || !entry->inUse) return IdState::Free;
    const GameObject* object = world.registry().findObject(id);
    return object && !objectDead(*object) ? IdState::Alive : IdState::Dead;
}

uint64_t worldDigest(WorldState& world, uint32_t parts) {
    ObjectRegistry& registry = world.registry();
    const std::unordered_map<int32_t, int32_t> holders = holdersOf(registry);
    Digest digest;
    for (int32_t id = 0; id < kIdCount; ++id) {
        const IdState state = idState(world, id);
        if (state == IdState::Free) continue;  // most ids are: the digest of an empty world stays cheap
        digest.mix(id);
        digest.mix(static_cast<int64_t>(state));
        if (state != IdState::Alive) continue;
        const GameObject& object = *registry.findObject(id);
        digest.mix(object.kind);
        digest.mix(object.side);
        digest.mix(object.figure ? static_cast<int64_t>(object.figure->code) : -1);
        if (parts & kDigestTiles) {
            digest.mix(object.figure ? object.figure->tileX : -1);
            digest.mix(object.figure ? object.figure->tileY : -1);
        }
        const auto holder = holders.find(id);
        digest.mix(holder == holders.end() ? -1 : holder->second);
        digest.mix(object.inside);
        if (object.kind == kUnit) mixUnit(digest, static_cast<const Unit&>(object), parts);
        else if (object.kind == kBuilding) mixBuilding(digest, static_cast<const Building&>(object), parts);
    }
    if (parts & kDigestSides) mixSides(digest, world);
    return digest.value();
}

}  // namespace world
