// Target modes, placements, army room codes and the casting chance's tries.
#include "spells/cast_targets.h"

#include <algorithm>
#include <initializer_list>

#include "core/revision.h"
#include "rules/special_skills.h"
#include "spells/spell_revision.h"
#include "world/figures/figure.h"
#include "world/figures/figure_map.h"
#include "world/free_tile.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace spells {

namespace {

using rules::makeTypeCode;

constexpr int kPlacementReach = 19;  // the largest building search radius
constexpr int kLastEarlierSpell = 151;

bool among(int id, std::initializer_list<int> ids) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// How a spell is placed: near a building of a code (falling back to the caster), near the caster,
// or not at all.
enum class Placement : uint8_t { None, NearBuilding, NearCaster };

// The defaults describe a spell that needs no target. Rows with mode 7 or a NearBuilding placement
// must carry a code, because it goes to makeTypeCode without a null check.
struct ModeRow {
    int16_t mode = kCastNoTarget;
    Placement placement = Placement::None;
    const char* code = nullptr;  // the building (mode 7: to place; 8 and 11: to stand by)
};

// Single spells are matched first and the grouped summons after them. An id found in neither gets
// the default row.
ModeRow modeOf(int spellId, int level) {
    // The earlier revision's spells end at 151.
    if (core::revision().id == core::RevisionId::Earlier && spellId > kLastEarlierSpell) return {};
    switch (spellId) {
    case 11: return {kCastBuildingPoint, Placement::None, "BMCP"};
    case 25: return {kCastBuildingPoint, Placement::None, "BWBR"};
    case 42: return {kCastBuildingPoint, Placement::None, "BMBP"};
    case 86: return {kCastBuildingPoint, Placement::None, "BWIC"};
    case 152: return {kCastBuildingPoint, Placement::None, "BWT0"};
    case 66:
    // The level picks the building: up to 1 the first code, 2 the second, 3 and above the third.
    case 76: return {kCastBuildingPoint, Placement::None, level <= 1 ? "BWGC" : level == 2 ? "BWGS" : "BWGI"};
    case 47: return {kCastSummon, Placement::None, nullptr};
    case 28: return {kCastWeather, Placement::None, nullptr};
    case 29: return {kCastElements, Placement::NearCaster, nullptr};
    case 49: return {kCastUndead, Placement::NearBuilding, "BMBP"};
    case 78: return {kCastItem, Placement::None, nullptr};
    case 157: return {kCastSiege, Placement::NearCaster, nullptr};
    default: break;
    }
    if (among(spellId, {10, 14, 17, 19})) return {kCastSummon, Placement::NearBuilding, "BMCP"};
    if (among(spellId, {40, 41, 43})) return {kCastSummon, Placement::NearBuilding, "BMBP"};
    if (among(spellId, {15, 20, 24, 27, 34, 35, 37, 58, 63, 68, 79, 102, 107, 109, 116, 137, 140, 141, 146, 150, 151,
                        156}))
        return {kCastSummon, Placement::NearCaster, nullptr};
    return {};
}

struct RoomRow {
    int16_t spellId;
    const char* code;
};

// These are exactly the ids that modeOf gives a summon, elements, undead or siege mode, so a
// change to one list concerns the other.
constexpr RoomRow kRoomCodes[] = {
    {10, "AVBX"},  {14, "AAIM"},  {15, "AAEY"},  {17, "AVIX"},  {19, "AADE"},  {20, "AASP"},  {24, "AEDX"},
    {27, "AWJX"},  {29, "AAEA"},  {34, "AHKX"},  {35, "AADR"},  {37, "AUXX"},  {40, "AUIX"},  {41, "AUBX"},
    {43, "AUJX"},  {47, "AUIX"},  {49, "AUGX"},  {58, "AAEF"},  {63, "AAIX"},  {68, "AAGX"},  {79, "AAEE"},
    {102, "AAWA"}, {107, "ALGX"}, {109, "AKLX"}, {116, "AHGW"}, {137, "AUKX"}, {140, "AQRX"}, {141, "AOSX"},
    {146, "AQHX"}, {150, "ADBX"}, {151, "ADSX"}, {156, "ADOX"}, {157, "ADNX"},
};

// A roll of 1 to 5 less 3 gives an offset of -2 to 2 tiles.
int16_t jitter() { return static_cast<int16_t>(world::unitServices().localRoll(1, 5) - 3); }

// The start tile of a placement and its level bonus, then the free tile nearest it.
void place(const world::Unit& caster, const ModeRow& row, CastTargetPlan& out) {
    int x = caster.tileX(), y = caster.tileY();
    bool byBuilding = false;
    if (row.placement == Placement::NearBuilding) {
        const world::FigureMap* figures = world::figureMap();
        // The search goes no further than the caster sees and never beyond 19: a sight of 8 gives
        // 8, a sight of 25 gives 19.
        const int reach = std::min(caster.sightRange(), kPlacementReach);
        if (const world::Figure* found = figures ? figures->nearestFigureWithCode(makeTypeCode(row.code), x, y, reach)
                                                 : nullptr) {
            x = found->tileX;
            y = found->tileY;
            byBuilding = true;
        }
    }
    // Reached both by spells placed near the caster and by those whose building was not found. The
    // axes are rolled separately.
    if (!byBuilding) {
        x += jitter();
        y += jitter();
    }
    // Standing by the building earns one level. It is only reported in the plan; nothing is added
    // to a level here.
    out.levelBonus = byBuilding ? 1 : 0;
    int freeX = 0, freeY = 0;
    // If no free tile is found, the start tile is kept, so the plan still names a position.
    if (world::placeUnit(x, y, freeX, freeY, 0, 1)) {
        x = freeX;
        y = freeY;
    }
    out.tileX = static_cast<int16_t>(x);
    out.tileY = static_cast<int16_t>(y);
}

}  // namespace

// Resets the plan in every case and returns false for a spell without a target mode. The meaning
// of targetObject and choice depends on the mode chosen.
bool spellTargetMode(int spellId, CastTargetPlan& out, int32_t casterId, int casterSide, int level) {
    const ModeRow row = modeOf(spellId, level);
    out = CastTargetPlan{};
    if (row.mode == kCastNoTarget) return false;
    out.mode = row.mode;
    world::ObjectRegistry* registry = world::objectRegistry();
    world::GameObject* object = registry ? registry->findObject(casterId, casterSide) : nullptr;
    // The caster stays null unless the object is a unit of the given side; the plan is still made,
    // but without a placement.
    const world::Unit* caster =
        object && object->kind == world::kUnit && object->side == casterSide ? static_cast<world::Unit*>(object) : nullptr;
    // Gives -1 when there is no registry.
    const auto reserveId = [&] { return registry ? registry->reserveSideId(casterSide) : -1; };
    switch (row.mode) {
    case kCastBuildingPoint:
        out.side = static_cast<int16_t>(casterSide);
        // Here targetObject holds the building code, so the reserved id goes into choice; the
        // summons keep theirs in targetObject.
        out.targetObject = static_cast<int32_t>(makeTypeCode(row.code));
        out.choice = reserveId();
        break;
    case kCastItem:
        out.side = static_cast<int16_t>(casterSide);
        // For items the level itself travels in targetObject, and no id is reserved.
        out.targetObject = level;
        break;
    case kCastWeather: break;
    default:
        // The summons and the creature choices.
        if (caster && row.placement != Placement::None) place(*caster, row, out);
        out.targetObject = reserveId();
        break;
    }
    return true;
}

// Returns 0 for a spell without a room code, which canAffordUnit counts as a unit of size 1.
rules::TypeCode castRoomCode(int spellId) {
    if (core::revision().id == core::RevisionId::Earlier && spellId > kLastEarlierSpell) return 0;
    for (const RoomRow& row : kRoomCodes)
        if (row.spellId == spellId) return makeTypeCode(row.code);
    return 0;
}

// Tries the highest level first and makes each lower one 50 points easier. With count 3 and
// percent 20, level 3 needs a roll up to 20, level 2 up to 70, and level 1 up to 120, which a roll
// of 1 to 100 cannot miss. A count of 0 or less gives -1 without rolling.
int castLevel(int count, int percent, const std::function<int()>& d100) {
    for (int n = count; n > 0; --n) {
        if (d100() <= percent) return n;
        percent += 50;
    }
    return -1;
}

int rollCastLevel(const world::Unit& caster, int spellId) {
    const int side = caster.side;
    const world::ObjectRegistry* registry = world::objectRegistry();
    // The side is checked before it indexes sideHero. Without a hero the spell power below counts
    // as 0.
    const world::Unit* hero = registry && world::ObjectRegistry::validSide(side) ? registry->sideHero[side] : nullptr;
    int16_t count = 0, percent = 0;
    // The table value is looked up by groups of ten spells, so spell 47 uses entry 4. The call
    // supplies the count and percent that castLevel then rolls against.
    rules::castingChance(side, caster.sideHeroTableValue(spellId / 10), spellId, count, percent,
                         hero ? hero->spellPower() : 0);
    return castLevel(count, percent, [] { return world::unitServices().localRoll(1, 100); });
}

}  // namespace spells
