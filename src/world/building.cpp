// The building object: set-up, selection, footprint, construction, damage, repair, destruction
// and the per-second tick.
#include "world/building.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/revision.h"
#include "rules/building_config.h"
#include "rules/type_records.h"
#include "world/building_look.h"
#include "world/building_services.h"
#include "world/figures/figure_base.h"
#include "world/map_queries.h"
#include "world/movement_grid.h"
#include "world/net_step.h"
#include "world/object_registry.h"
#include "world/path_finder.h"
#include "world/sector_graph.h"
#include "world/unit.h"
#include "world/unit_order_helpers.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace world {

namespace {

constexpr int16_t kLifeSetUp = 6;
// Game milliseconds before a site without a builder may lose its next hit point.
constexpr int32_t kDecayStep = 250;
// How long a beaten building stays disabled under the neutral side: two minutes for a special
// building, four for a resource building with stock left.
constexpr int32_t kSpecialReturnMs = 120000;
constexpr int32_t kResourceReturnMs = 240000;
constexpr int kPlunderPerRate = 75;
constexpr int kEjectedUnitLoss = 30;
constexpr int kFinishSound = 8;

rules::TypeCode code4(const char* text) { return rules::makeTypeCode(text); }

bool codeIn(rules::TypeCode code, std::initializer_list<const char*> codes) {
    for (const char* c : codes)
        if (code == code4(c)) return true;
    return false;
}

// The three letters of a family and a digit 0-4: "BKG0".."BKG4".
bool inFamily(rules::TypeCode code, const char* prefix) {
    const char digit = rules::typeCodeLetter(code, 3);
    if (digit < '0' || digit > '4') return false;
    for (int i = 0; i < 3; ++i)
        if (rules::typeCodeLetter(code, i) != prefix[i]) return false;
    return true;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Limits instead of wrapping round: 40000 becomes 32767, where a plain cast would give a negative
// number.
int16_t clamp16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// Ticks past a span: a span of 0 (or less) counts as complete.
int spanPercent(int32_t now, int32_t start, int32_t end) {
    // Worked in 64 bits because the product with 100 would overflow 32 bits after about 21 million
    // ms. The result is not limited to 0-100: with start 1000 and end 5000, time 2000 gives 25 and
    // time 7000 gives 150, so callers clamp it where they need to.
    const int64_t span = static_cast<int64_t>(end) - start;
    if (span <= 0) return 100;
    return static_cast<int>((static_cast<int64_t>(now) - start) * 100 / span);
}

// Codes whose destruction pays no plunder.
bool paysNoPlunder(rules::TypeCode code) {
    if (inFamily(code, "BKC")) return true;
    return codeIn(code, {"BWG0", "BWG1", "BWG2", "BTDR", "BWN0", "BWN1", "BWN2", "BTIN", "BWE0", "BWE1", "BWE2",
                         "BTCE", "BWBR", "BWIC", "BASH", "BWRA", "BADH", "BADC", "BAEH", "BASP", "BPHP", "BWTZ",
                         "BMEG", "BMBP", "BMCP", "BTEL", "BAWH"});
}

}  // namespace

// The answer steers destruction: special buildings turn neutral and come back later. BASH and BAWH
// are not in the earlier revision's set, so there they are destroyed for good unless they produce
// resources.
bool hasSpecialBuildingCode(rules::TypeCode code) {
    if (core::revision().id == core::RevisionId::Earlier) return codeIn(code, {"BTCE", "BTEL", "BTIN", "BTDR"});
    return codeIn(code, {"BTCE", "BASH", "BTEL", "BTIN", "BTDR", "BAWH"});
}
bool isKeepCode(rules::TypeCode code) { return upper(rules::typeCodeLetter(code, 1)) == 'K'; }
bool isResourceBuildingCode(rules::TypeCode code) { return upper(rules::typeCodeLetter(code, 1)) == 'R'; }

Building::~Building() = default;

// Puts the object back to its state before set-up. Ids and sides use -1 or 255 for "none", as 0 is
// a valid value. Clearing typeRegistered makes the next tick of a finished building enable its
// type again, and the type search comes last because it needs the figure's code.
void Building::resetBuilding() {
    productionQueue.clearRecordList();
    stats = BuildingStats{};
    typeIndex = 0;
    garrisonCount = 0;
    underConstruction = 0;
    constructionValue = 0;
    constructionPercent = 0;
    constructionStage = 0;
    builder = nullptr;
    constructionStart = constructionEnd = 0;
    std::fill(std::begin(clearedValues), std::end(clearedValues), int16_t{0});
    decayAt = 0;
    std::fill(std::begin(garrison), std::end(garrison), int16_t{0});
    builderIdAfterLoad = -1;
    finishSoundPlayed = 0;
    repair = BuildingRepair{};
    disabled = 0;
    disabledUntil = 0;
    exhausted = 0;
    expiresAt = 0;
    questSite = 0;
    quest.offer.reset();
    quest.offerActive = quest.questResting = 0;
    quest.questTimer = 0;
    hasTarget = 0;
    targetSide = 255;
    targetId = -1;
    targetOrdered = 0;
    nextShot = 0;
    targetScan = 0;
    shotInterval = 0;
    conversionMark = 0;
    typeRegistered = 0;
    for (LaunchSlot& slot : launchSlots) slot = LaunchSlot{};
    hpStamp = furtherStamp = 0;
    repeatProduction = 0;
    converting = 0;
    conversionRadius = 0;
    conversionEnd = conversionStart = 0;
    unitProfileSet = 0;
    unitProfile = unitProfileValue = -1;
    lair = 0;
    damageStages = 0;
    shownSide = kNeutralSide;
    look_ = nullptr;
    findTypeIndex();
}

// An unknown code leaves index 0, which is also a real row. That is why type() compares the row's
// code with the building's own before it hands the row out.
void Building::findTypeIndex() {
    typeIndex = 0;
    const rules::TypeTables& tables = rules::typeTables();
    const rules::TypeCode own = code();
    for (int i = 0; i < tables.buildingCount; ++i)
        if (tables.buildings[i].code == own) {
            typeIndex = static_cast<int16_t>(i);
            return;
        }
}

void Building::initStats(const BuildingStats& newStats) {
    stats = newStats;
    // The name arrives with the stats and may fill its array, so the last character is forced to
    // zero before buildingName reads it as a string.
    stats.customName[kCustomNameSize - 1] = 0;
    lifeState = kLifeSetUp;
    findTypeIndex();
    const rules::TypeCode own = code();
    const rules::BuildingRecord* row = record();
    questSite = row ? row->questSite : 0;
    quest.code = own;
    quest.id = id;
    quest.side = side;
    shotInterval = shotIntervalOfClass(stats.fireRateClass);
    // -1 marks a building that takes a rally point but has no garrison capacity. Code that walks
    // the garrison therefore tests for a count above 0, not for a count other than 0.
    garrisonCount = takesRallyPoint() && (!row || row->garrison <= 0) ? int16_t{-1} : int16_t{0};
    const bool earlier = core::revision().id == core::RevisionId::Earlier;
    if (codeIn(own, {"BPHE", "BPCA", "BPMT", "BPHO"}) || (!earlier && own == code4("BPDC")) || inFamily(own, "BKG") ||
        inFamily(own, "BKR") || inFamily(own, "BKL"))
        typeFlag = 1;
    lair = row ? row->flag142 : 0;
    if (figure) {
        int radius = 0, second = 0, third = 0, fourth = 0;
        rules::sightRadiusOfClass(stats.sightClass, radius, second, third, fourth);
        figure->sightRadius = static_cast<int16_t>(radius);
        figure->sightValues[0] = static_cast<int16_t>(second);
        figure->sightValues[1] = static_cast<int16_t>(third);
    }
}

void Building::release() {
    productionQueue.clearRecordList();
    quest.offer.reset();
    quest.offerActive = 0;
    look_ = nullptr;
}

// The figure holds the type code. Without a figure the code is 0, so anything that depends on the
// type must cope with finding no row.
rules::TypeCode Building::code() const { return figure ? figure->code : 0; }

// Null when the stored index no longer belongs to the building's code, for instance after the code
// changed without findTypeIndex. Callers have to handle null.
const rules::BuildingType* Building::type() const {
    const rules::TypeTables& tables = rules::typeTables();
    if (typeIndex < 0 || typeIndex >= tables.buildingCount) return nullptr;
    const rules::BuildingType* t = &tables.buildings[typeIndex];
    return t->code == code() ? t : nullptr;
}

const rules::BuildingRecord* Building::record() const {
    const rules::TypeCode own = code();
    const int row = rules::buildingRowIndex(own);
    const rules::BuildingRecord* r = rules::buildingRecord(row);
    return r && r->code == own ? r : nullptr;
}

// ---- selection

bool Building::selectAlone(bool withSound) {
    // A dead building, or one outside the registry, is refused before the present selection is
    // touched, so a failed call leaves the selection as it was.
    if (isDead() || !objectRegistry()) return false;
    ObjectRegistry& registry = world().registry();
    registry.deselectAll();
    registry.addToSelection(*this);
    if (look_) look_->refreshLook();
    BuildingServices& services = buildingServices();
    services.setPanelValues();
    if (withSound) services.objectSound(*this, 4, 1);
    return true;
}

bool Building::deselect() {
    if (!selected) return false;
    if (look_) look_->refreshLook();
    return leaveSelection();
}

bool Building::isFirstSelected() const { return world().registry().firstObject() == this; }

// ---- footprint

namespace {

// Calls the work for the blocked cells of the footprint. A set bit in a row's mask is an open cell
// and is skipped. Columns are centred on the figure's tile, rows start on it: width 5 at tile 20
// covers 18 to 22, width 4 covers 19 to 22. Without a type or figure nothing is called.
template <typename CellWork>
void forFootprintCells(const Building& building, CellWork work) {
    const rules::BuildingType* t = building.type();
    if (!t || !building.figure) return;
    const rules::Footprint& f = t->footprint;
    const int x0 = building.figure->tileX - (f.width - 1) / 2;
    const int y0 = building.figure->tileY;
    for (int r = 0; r < f.height && r < rules::kFootprintRows; ++r)
        for (int c = 0; c < f.width && c < 16; ++c)
            if (!(f.rowMask[r] >> c & 1u)) work(x0 + c, y0 + r);
}

// Path sectors are rebuilt only when they exist already and belong to this very grid. The whole
// rectangle is handed over, open cells included, so this must run after the cells were marked or
// cleared.
void rebuildSectorsUnder(const Building& building, MovementGrid& grid) {
    PathContext* context = unitPathContext();
    const rules::BuildingType* t = building.type();
    if (!context || &context->grid != &grid || !context->sectors.built() || !t || !building.figure) return;
    const int x0 = building.figure->tileX - (t->footprint.width - 1) / 2;
    context->sectors.rebuildSectors(x0, building.figure->tileY, t->footprint.width, t->footprint.height);
}

}  // namespace

// Puts the building on the grid and removes the map features beneath it. Features are collected
// first and deleted afterwards, so the cells do not change during the walk. The cells are marked
// once the features are gone, and the sectors are rebuilt last from the finished grid.
void Building::markFootprint(int) {
    MovementGrid& grid = world().grid();
    bool deletedFeature = false;
    std::vector<GameObject*> covered;
    forFootprintCells(*this, [&](int x, int y) {
        const GridCell* cell = grid.cellAt(x, y, 0);
        // A feature may cover several cells, so it is listed once; otherwise the loop below would
        // delete it again.
        if (cell && cell->object && cell->object->kind == kFeature &&
            std::find(covered.begin(), covered.end(), cell->object) == covered.end())
            covered.push_back(cell->object);
    });
    for (GameObject* feature : covered) {
        // The grid lets go of the feature first, so no cell is left pointing to a deleted object.
        grid.forgetObject(feature);
        world().registry().deleteObjectByLogic(*feature);
        deletedFeature = true;
    }
    if (deletedFeature) buildingServices().closeInventoryPopup();
    markFootprintQuiet();
    rebuildSectorsUnder(*this, grid);
}

void Building::clearFootprint() {
    clearFootprintQuiet();
    rebuildSectorsUnder(*this, world().grid());
}

// The quiet forms change the cells only: features stay and path sectors are not rebuilt, which is
// left to the caller.
void Building::markFootprintQuiet() {
    MovementGrid& grid = world().grid();
    forFootprintCells(*this, [&](int x, int y) { grid.markBuildingCell(*this, x, y); });
}

void Building::clearFootprintQuiet() {
    MovementGrid& grid = world().grid();
    forFootprintCells(*this, [&](int x, int y) { grid.clearBuildingCell(*this, x, y); });
}

// ---- hit points

void Building::setHitPoints(int16_t hp) { stats.hp = std::clamp<int16_t>(hp, 0, std::max<int16_t>(stats.maxHp, 0)); }

// Mode 0 is the type's base value, mode 1 the building's present maximum, mode 2 the bonus between
// them: a maximum of 600 over a base of 500 gives 500, 600 and 100. Custom stats replace the base,
// so modes 0 and 1 agree and there is no bonus.
int16_t Building::maxHitPoints(int mode) const {
    const rules::BuildingType* t = type();
    const int16_t typeHp = t ? t->baseStats[rules::kHitPoints] : int16_t{0};
    if (stats.customStats) return mode == 0 || mode == 1 ? stats.maxHp : int16_t{0};
    switch (mode) {
    case 0: return typeHp;
    case 1: return stats.maxHp;
    case 2: return static_cast<int16_t>(stats.maxHp - typeHp);
    default: return 0;
    }
}

// The stamp of a hit-point value sent for the building: the sender's clock, or one past the
// building's last stamp when the clock has not moved on since (two blows in one frame), so that
// every machine takes each value, in order.
uint32_t Building::nextHitPointStamp(uint32_t clock) {
    const auto last = static_cast<uint32_t>(hpStamp);
    // With the last stamp at 5000 and the clock still at 5000 the value gets 5001, and another in
    // the same frame 5002.
    const uint32_t stamp = stampIsNewer(clock, last) ? clock : last + 1;
    hpStamp = static_cast<int32_t>(stamp);
    return stamp;
}

// Stores the new value and sends it out, with the damage worked out from the old one. Nothing is
// destroyed here: damage stages and destruction follow in damageBuilding. A BMFL building in game
// type 12 ignores the call altogether.
void Building::setBuildingHitPoints(int16_t hp, GameObject* attacker, int) {
    BuildingServices& services = buildingServices();
    if (code() == code4("BMFL") && services.gameType() == 12) return;
    // Lair and shop are told before the check for lost hit points, so they also hear of blows on a
    // building that has none left.
    services.lairAttacked(id);
    services.shopAttacked(id, attacker ? attacker->side : kNeutralSide);
    // The command's no-damage byte is set only for a change forced on a building already
    // without hit points, so that the host's damage step does not count the blow twice.
    uint8_t noDamage = 0;
    if (stats.hp <= 0) {
        if (!(services.isHost() && services.multiplayer())) return;
        noDamage = 1;
    }
    // Falling from 40 to 25 is a damage of 15. A raised value counts as 0, so it neither sprays
    // particles nor counts as harm.
    const int damage = std::max(0, stats.hp - hp);
    stats.hp = hp;
    bloodSpray(damage);
    // Without an attacker the building names itself as the source, so the side and id fields still
    // hold a real object.
    const GameObject& from = attacker ? *attacker : *this;
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.i16(static_cast<int16_t>(id));
    out.u8(static_cast<uint8_t>(side));
    out.u8(static_cast<uint8_t>(from.side));
    out.i16(static_cast<int16_t>(from.id));
    out.i16(stats.hp);
    out.i16(clamp16(damage));
    out.u32(nextHitPointStamp(services.stampClock()));
    out.u8(noDamage);
    services.sendCommand(kCmdHitPoints, payload.data(), static_cast<uint32_t>(payload.size()), false);
    // Every attacker's damage: a computer player keeps a grudge against whoever hurts its side.
    if (attacker) services.noteDamageFromSide(attacker->side, side, damage);
}

void Building::bloodSpray(int damage) {
    BuildingServices& services = buildingServices();
    if (!services.bloodOn() || damage <= 0 || !figure) return;
    const rules::BuildingType* t = type();
    const int material = t ? t->soundKind : 0;
    const int colour = material == 1 ? 1 : material == 2 ? 4 : 64;
    // A quarter of the damage plus 10 particles: a blow of 40 gives 20.
    services.particleBurst(*this, (damage >> 2) + 10, colour, figure->tileX, figure->tileY + 1);
}

void Building::showDamageStage(int stage) {
    // One bit for each stage makes sure its flame is started once, however often the threshold is
    // crossed again before the stage is removed.
    if (damageStages & (1u << stage)) return;
    damageStages = static_cast<uint8_t>(damageStages | 1u << stage);
    if (look_) look_->startFlame(stage);
}

// Expects the new hit points before they are stored. With a maximum of 400 the thresholds are 300,
// 200 and 100, so healing to 250 puts out stages 2 and 1 and leaves stage 0 burning.
void Building::removeDamageStagesBelow(int hp) {
    const int max = stats.maxHp;
    const int thresholds[3] = {3 * max / 4, max / 2, max / 4};
    for (int stage = 2; stage >= 0; --stage)
        if ((damageStages & (1u << stage)) && hp > thresholds[stage]) {
            damageStages = static_cast<uint8_t>(damageStages & ~(1u << stage));
            if (look_) look_->removeFlame(stage);
        }
}

// Runs after the hit points were lowered: it adds the damage back to learn where the building
// stood, lights the stages crossed on the way down, and destroys the building at zero.
void Building::damageBuilding(GameObject* attacker, int damage) {
    BuildingServices& services = buildingServices();
    if (damage > 0) {
        if (converting) cancelConversion();
        services.notifyPanel(1, side, id);
        if (selected && look_) look_->refreshLook();
    }
    const int max = stats.maxHp;
    // Maximum 400, damage 150 and 190 left means 340 before the blow: 300 and 200 were both
    // crossed, so a single blow lights stages 0 and 1.
    const int before = stats.hp + damage;
    const int hp = stats.hp;
    // A site under construction starts low and grows through the thresholds, so it shows no
    // flames.
    if (!underConstruction) {
        if (before > 3 * max / 4 && 3 * max / 4 >= hp) showDamageStage(0);
        if (before > max / 2 && max / 2 >= hp) showDamageStage(1);
        if (before > max / 4 && max / 4 >= hp) showDamageStage(2);
    }
    if (stats.hp < 1) {
        // Quiet when the building had no hit points before and this call brings no damage.
        // Rewards, plunder and the destruction display are then left out.
        const bool quiet = before <= 0 && damage <= 0;
        stats.hp = 0;
        destroyBuilding(attacker, quiet, attacker ? attacker->side : -1);
        return;
    }
    // Alerts are for the local player's own buildings when another side hits them outside the
    // view. Damage of 1 raises none.
    if (side == services.localSide() && attacker && attacker->side != side && damage >= 2 && figure &&
        !services.tileInView(figure->tileX, figure->tileY, 10)) {
        const int x = figure->tileX, y = figure->tileY;
        services.announce(services.nearLastAlert(x, y) ? 0 : 28, x, y);
        services.flashMinimapAt(x, y, true);
    }
}

void Building::healBuilding(int amount) {
    const int hp = std::min<int>(stats.hp + amount, maxHitPoints(1));
    removeDamageStagesBelow(hp);
    stats.hp = static_cast<int16_t>(hp);
    if (look_) look_->refreshLook();
    if (amount != 0) buildingServices().notifyPanel(1, side, id);
}

// A new repair replaces a running one and starts counting its applied share from 0. The span comes
// in seconds and the end is kept in ms. A building at full hit points starts none.
void Building::startRepair(int amount, int value, int seconds) {
    if (stats.hp >= maxHitPoints(1)) return;
    const int32_t now = buildingServices().now();
    repair.active = 1;
    repair.amount = clamp16(amount);
    repair.duration = clamp16(seconds);
    repair.value = clamp16(value);
    repair.applied = 0;
    repair.start = now;
    repair.end = now + std::max(0, seconds) * 1000;
    repair.percent = 0;
    buildingServices().notifyPanel(1, side, id);
}

// Works out how much of the repair is due by now and adds only what was not yet given, so the
// total does not depend on how often the tick runs and damage taken meanwhile is kept. A time of 0
// means the current game time.
void Building::repairTick(int32_t now) {
    if (!repair.active) return;
    if (now == 0) now = buildingServices().now();
    const int max = maxHitPoints(1);
    auto endRepair = [&] {
        repair.active = 0;
        if (look_) look_->removeRepairDisplay();
    };
    if (stats.hp >= max) {
        endRepair();
        return;
    }
    repair.percent = spanPercent(now, repair.start, repair.end);
    // For an amount of 200, at 25 percent 50 points are due; if 30 were applied before, this tick
    // adds 20.
    const int target = repair.amount * std::clamp(repair.percent, 0, 100) / 100;
    const int old = stats.hp;
    const int hp = std::min(stats.hp + target - repair.applied, max);
    removeDamageStagesBelow(hp);
    stats.hp = static_cast<int16_t>(hp);
    repair.applied = static_cast<int16_t>(target);
    if (repair.percent >= 100 || stats.hp >= max) endRepair();
    if (stats.hp != old) buildingServices().notifyPanel(1, side, id);
}

// ---- construction

void Building::startConstruction(GameObject* newBuilder, int32_t start, int32_t end) {
    // Progress starts at 1 percent, the same lower limit constructionTick uses, so growth is
    // counted from there. The decay time is the start time, so a site that loses its builder
    // begins to decay on its next tick.
    underConstruction = 1;
    constructionPercent = 1;
    constructionStage = 0;
    builder = newBuilder;
    constructionStart = start;
    constructionEnd = end;
    decayAt = start;
    finishSoundPlayed = 0;
}

// A site without a builder decays, one at 100 percent waits for the host's completion, and one in
// between grows with the clock. It tells the panel itself and returns false, so tick does not
// notify a second time for it.
bool Building::constructionTick(int32_t now) {
    BuildingServices& services = buildingServices();
    if (!builder) {
        // One point is lost per tick at the most, however much time has passed. Only the host
        // lowers the value, as setBuildingHitPoints sends it to the others; other machines just
        // move their timer on.
        if (now >= decayAt) {
            if (services.isHost()) setBuildingHitPoints(static_cast<int16_t>(stats.hp - 1), nullptr, 0);
            decayAt = now + kDecayStep;
        }
        return false;
    }
    // The percentage tested is that of the previous tick. A building quick enough to jump from 89
    // to 95 plays no sound.
    if (constructionPercent >= 90 && constructionPercent <= 94 && !finishSoundPlayed) {
        if (side == services.localSide()) services.playBankSound(kFinishSound, 100);
        finishSoundPlayed = 1;
    }
    // The flag stays set here; completeConstruction clears it. Until that happens the host sends
    // the hit points again on each tick.
    if (constructionPercent >= 100) {
        // The host's hit points complete the construction on every machine.
        if (services.isHost()) services.sendConstructionHitPoints(id);
        if (services.tutorial()) world().registry().deselectAll();
        return false;
    }
    if (isDead()) return false;
    const int old = constructionPercent;
    const int now100 = std::clamp(spanPercent(now, constructionStart, constructionEnd), 1, 100);
    const int max = stats.maxHp;
    const int oldHp = stats.hp;
    // The difference of two rounded totals, so rounding does not add up over many ticks: with a
    // maximum of 250, going from 10 to 13 percent gives 32 - 25 = 7. Damage taken while building
    // is not made good.
    const int grown = max * now100 / 100 - max * old / 100;
    stats.hp = static_cast<int16_t>(std::min(stats.hp + grown, std::max(max, static_cast<int>(stats.hp))));
    if (stats.hp > max) stats.hp = static_cast<int16_t>(max);
    constructionPercent = static_cast<int16_t>(now100);
    // Stages change on the crossing, not on the value, so each is shown once. A jump from 30 to 70
    // percent passes through both and ends at stage 2.
    if (old < 34 && now100 >= 34) {
        constructionStage = 1;
        if (look_) look_->showConstructionStage(1);
    }
    if (old < 67 && now100 >= 67) {
        constructionStage = 2;
        if (look_) look_->showConstructionStage(2);
    }
    if (stats.hp != oldHp || now100 != old) {
        services.notifyPanel(1, side, id);
        if (look_) look_->refreshLook();
    }
    return false;
}

void Building::completeConstruction() {
    BuildingServices& services = buildingServices();
    finishSoundPlayed = 0;
    // Cleared before the army limit is refreshed below, because armySupport answers 0 for a
    // building still under construction.
    underConstruction = 0;
    constructionStage = 0;
    services.countBuildingStatistic(stats.typeRow, 1, side, -1, producesResources());
    if (look_) look_->leaveConstruction();
    if (figure && side == services.localSide()) services.flashMinimapAt(figure->tileX, figure->tileY, false);
    if (GameObject* unit = builder) {
        // The link is dropped before the unit comes out, so the building no longer holds it while
        // it is being placed.
        builder = nullptr;
        if (unit->side >= 0 && unit->side <= 5) {
            unit->comeOut(-1, -1);
            if (unit->side == services.localSide()) {
                services.objectSound(*unit, 13, 1);
                if (unit->figure) services.flashMinimapAt(unit->figure->tileX, unit->figure->tileY, false);
            }
        }
    }
    services.refreshArmyLimit(side);
    // Production paused by the construction goes on with the same percentage, its start and end
    // moved around the present time: a span of 40000 at 25 percent starts 10000 ms ago and ends in
    // 30000 ms.
    if (stats.productionPaused) {
        const int32_t now = services.now();
        const int64_t span = static_cast<int64_t>(stats.productionEnd) - stats.productionStart;
        stats.productionStart = static_cast<int32_t>(now - span * stats.productionPercent / 100);
        stats.productionEnd = static_cast<int32_t>(now + (100 - stats.productionPercent) * span / 100);
        stats.productionPaused = 0;
    }
    services.countQuestProgress(3, side, *this);
}

// Takes the service order from the worker and announces that it leaves. The builder pointer and
// the construction state are not changed here; that is left to the command.
void Building::releaseBuilder() {
    if (!underConstruction || !builder) return;
    BuildingServices& services = buildingServices();
    GameObject* unit = builder;
    if (unit->kind == kUnit) {
        Unit& worker = static_cast<Unit&>(*unit);
        if (const ListRecord* head = worker.orders.head(); head && head->order.type == kOrderService)
            worker.orders.removeRecord(worker.orders.head());
    }
    const int32_t now = services.now();
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.i32(id);
    out.i16(stats.hp);
    out.i16(static_cast<int16_t>(figure ? figure->frame : 0));
    // Times go out as the remaining and the whole span, not as clock values, so they do not depend
    // on the sender's clock reading.
    out.i32(constructionEnd - now);
    out.i32(constructionEnd - constructionStart);
    out.u8(1);
    out.zeros(4);
    out.i32(unit->id);
    out.u8(constructionStage);
    services.sendCommand(kCmdConstructionLeave, payload.data(), static_cast<uint32_t>(payload.size()), true);
}

// Maximum and present hit points both rise by 100, so the missing amount stays the same: 350 of
// 500 becomes 450 of 600. An unknown code or a missing figure returns false with nothing changed.
bool Building::upgradeBuilding(rules::TypeCode newCode) {
    const rules::TypeTables& tables = rules::typeTables();
    int row = -1;
    for (int i = 0; i < tables.buildingCount; ++i)
        if (tables.buildings[i].code == newCode) {
            row = i;
            break;
        }
    if (row < 0 || !figure) return false;
    stats.typeRow = static_cast<int16_t>(row);
    stats.upgradeCount = static_cast<uint8_t>(stats.upgradeCount + 1);
    stats.maxHp = clamp16(stats.maxHp + 100);
    stats.hp = clamp16(stats.hp + 100);
    // The index and the figure's code have to change together, since type() gives null as long as
    // they disagree.
    typeIndex = static_cast<int16_t>(row);
    if (look_) look_->changeCode(newCode);
    else figure->code = newCode;
    return true;
}

// ---- side

void Building::leaveSide() {
    // The base class call comes last because the steps before it still need the old side. The type
    // is disabled only for a finished building, matching tick, which does not enable it during
    // construction.
    clearFootprint();
    if (!underConstruction && side >= 0 && side < kSideCount) buildingServices().disableType(side, code());
    productionQueue.clearRecordList();
    GameObject::leaveSide();
}

// Not a question of diplomacy: the answer is the race flag the building's type row holds for the
// given number. Neutral buildings and codes without a row give false.
bool Building::alliedWith(int other) const {
    if (side == kNeutralSide) return false;
    const rules::BuildingRecord* row = record();
    if (!row) return false;
    return rules::buildingRaceFlag1(rules::buildingRowIndex(code()), other);
}

// ---- queries

std::string Building::buildingName() const {
    if (!buildingServices().tutorial() && stats.customStats && stats.customName[0]) return stats.customName;
    const rules::BuildingRecord* row = record();
    if (!row) return {};
    // The row's name may fill its array without a closing zero, so its length is limited. A level
    // other than 0 is added to the name, as in "Tower - 2".
    std::string name(row->name, strnlen(row->name, sizeof row->name));
    if (row->level != 0) {
        char text[64];
        std::snprintf(text, sizeof text, "%s - %d", name.c_str(), row->level);
        name = text;
    }
    return name;
}

// Finds where units leave: by default below the footprint, moved towards the rally point if there
// is one. With height 4 the default row is the figure's tile plus 3.
void Building::exitTile(int& x, int& y) const {
    const rules::BuildingType* t = type();
    const int w = t ? t->footprint.width : 1;
    const int h = t ? t->footprint.height : 1;
    const int x0 = figure ? figure->tileX : 0;
    const int y0 = (figure ? figure->tileY : 0) - h / 4 + h;
    x = x0;
    y = y0;
    if (stats.rallyX < 0) return;
    int rx = x0, ry = y0;
    // A rally point within 3 tiles on an axis does not move the exit on that axis. For width 4 at
    // tile 20, a rally at 23 keeps 20 and one at 30 gives 22.
    if (stats.rallyX > x0 + 3) rx = x0 + w / 2;
    else if (stats.rallyX < x0 - 3) rx = x0 - w / 2;
    if (stats.rallyY > y0 + 3) ry = y0 + h / 2;
    else if (stats.rallyY < y0 - 3) ry = y0 - h / 2;
    const MapQueries* map = world().grid().view;
    // A tile at another ground height is not taken; the default exit stays.
    if (map && world().grid().inside(rx, ry) && world().grid().inside(x0, y0) &&
        map->tileHeight(rx, ry) != map->tileHeight(x0, y0))
        return;
    x = rx;
    y = ry;
}

void Building::centreTile(int& x, int& y) const {
    const rules::BuildingType* t = type();
    x = figure ? figure->tileX : 0;
    y = (figure ? figure->tileY : 0) + (t ? t->footprint.height / 4 : 0);
}

bool Building::isSpecial() const { return hasSpecialBuildingCode(code()); }
// Buildings that are neither special nor resource buildings die for good; the others go to the
// neutral side in turnNeutral.
bool Building::isDestructible() const { return !isSpecial() && !producesResources(); }

int16_t Building::armySupport() const {
    if (underConstruction) return 0;
    const rules::BuildingRecord* row = record();
    return row ? row->digitC : int16_t{0};
}

bool Building::hardenedAgainst(rules::TypeCode spriteCode) const {
    return codeIn(spriteCode, {"EMA0", "EMA1", "EMA3", "EMA4", "EMA5", "EMA6", "EMS0", "EMM3", "EMM5", "EMF8", "EMAP",
                               "EMFP"});
}

// Must run when an object goes away, so that no production record or builder pointer is left to
// it. The garrison keeps ids, not pointers, so only units of the building's own side are looked
// for there.
void Building::forgetObject(const GameObject& object) {
    productionQueue.dropRecordTarget(&object);
    if (builder == &object) builder = nullptr;
    if (object.kind != kUnit || object.side != side || garrisonCount <= 0) return;
    const int count = std::min<int>(garrisonCount, kGarrisonSlots);
    for (int i = 0; i < count; ++i) {
        if (garrison[i] != object.id) continue;
        // Later ids move down to keep the used slots together: 7, 9, 12 without 9 becomes 7, 12,
        // 0.
        for (int j = i; j + 1 < count; ++j) garrison[j] = garrison[j + 1];
        garrison[count - 1] = 0;
        --garrisonCount;
        return;
    }
}

// ---- destruction

void Building::payPlunder(GameObject* attacker, int) {
    // The reward depends on the attacker's race alone, not on the building. Without an attacker,
    // or for a race not listed, nothing is paid.
    BuildingServices& services = buildingServices();
    if (!attacker) return;
    const int attackerRace = services.race(attacker->side);
    int16_t amounts[4] = {};
    const bool earlier = core::revision().id == core::RevisionId::Earlier;
    switch (attackerRace) {
    case 3: amounts[0] = 100; break;
    case 4: amounts[1] = 100; break;
    case 5: amounts[3] = 100; break;
    case 16:
        if (!earlier) amounts[3] = 100;
        break;
    case 18:
        if (earlier) break;
        // Searched from the highest level down, so the best research held decides: level 3 pays
        // 400 of each resource, level 0 pays 100, and none pays nothing.
        for (int level = 4; level >= 0; --level) {
            char research[5] = {'P', 'P', 'L', static_cast<char>('0' + level), 0};
            if (services.holdsResearch(attacker->side, code4(research))) {
                std::fill(std::begin(amounts), std::end(amounts), static_cast<int16_t>(100 * (level + 1)));
                break;
            }
        }
        break;
    default: break;
    }
    if (amounts[0] || amounts[1] || amounts[2] || amounts[3]) services.addResources(attacker->side, amounts);
}

// Ends a building that does not come back: the host turns out the garrison, then the building is
// marked dead and its id is given up. A quiet destruction skips the garrison step.
void Building::destroyGarrisonAndRubble(GameObject* attacker, bool quiet) {
    BuildingServices& services = buildingServices();
    const rules::BuildingRecord* row = record();
    const bool hasCapacity = row && row->garrison > 0;
    if (services.isHost() && hasCapacity && garrisonCount > 0 && !quiet) {
        // The units are looked up before the eject command, so the loss dealt afterwards does not
        // depend on what the garrison slots hold by then.
        std::vector<Unit*> held;
        for (int i = 0; i < std::min<int>(garrisonCount, kGarrisonSlots); ++i) {
            GameObject* o = world().registry().findObject(garrison[i], side);
            if (o && o->kind == kUnit) held.push_back(static_cast<Unit*>(o));
        }
        sendEjectGarrison(-1, 1);
        for (Unit* unit : held)
            unit->setHitPoints(static_cast<int16_t>(std::max(0, unit->hitPoints() - kEjectedUnitLoss)), attacker, 0);
    }
    lifeState = kLifeDead;
    if (id >= 0) world().registry().clearIdObject(id);
    const rules::BuildingType* t = type();
    if (t && figure) {
        // One less than the footprint's shorter side. A building one tile wide or high gets 0 and
        // leaves no effects, which also keeps 0 out of the rolls below.
        const int a = std::min(t->footprint.width - 1, t->footprint.height - 1);
        const int r = services.roll(1, 3) + 2;
        const int count = a < r ? a : services.roll(1, 3) + 2;
        for (int i = 0; i < count && a > 0; ++i) {
            const int x = figure->tileX + services.roll(1, a) - a / 2;
            const int y = figure->tileY + services.roll(1, a) - 1;
            services.spawnEffect(code4("ESMR"), x, y);
        }
    }
    if (services.isHost()) {
        const int32_t now = services.now();
        services.markIdGone(id, now);
        services.sendIdSlotState(id, attacker ? attacker->id : -1);
    }
}

// Hands a special or resource building to the neutral side. Special ones and resource buildings
// with stock left are disabled for a while and return through disabledTick; an exhausted resource
// building dies.
void Building::turnNeutral(GameObject* attacker, int oldSide) {
    BuildingServices& services = buildingServices();
    ObjectRegistry& registry = world().registry();
    const int32_t now = services.now();
    // The side list has to be left while the old side is still set and joined after the new one
    // is, or the building would be sought in the wrong list.
    leaveSideList();
    side = kNeutralSide;
    // ownerSide changes at once only if the local player can see the building; otherwise it keeps
    // its old value.
    if (!look_ || look_->visibleToLocalPlayer()) ownerSide = kNeutralSide;
    stats.player = kNeutralSide;
    joinSideList();
    if (id >= 0) registry.setIdSide(id, kNeutralSide);
    if (producesResources()) {
        int16_t plunder[4] = {};
        bool hadStock = false, remains = false;
        for (int k = 0; k < 4; ++k) {
            if (stats.resourceLeft[k] <= 0) continue;
            hadStock = true;
            // The stock loses twice what is plundered. At rate 4 up to 300 are taken: from a stock
            // of 1000, 400 are left; a stock of 500 drops to 0.
            plunder[k] = static_cast<int16_t>(std::min<int>(kPlunderPerRate * stats.resourceRate[k], stats.resourceLeft[k]));
            stats.resourceLeft[k] = static_cast<int16_t>(std::max(0, stats.resourceLeft[k] - 2 * plunder[k]));
            if (stats.resourceLeft[k] > 0) remains = true;
        }
        garrisonCount = 0;
        if (hadStock && remains) {
            if (look_) look_->showState(kLookDisabledResource, 0);
            disabled = 1;
            stats.hp = 0;
            disabledUntil = now + kResourceReturnMs;
            // The attacker's side is paid first. If there is none, or the building itself is
            // named, the former owner gets the plunder as long as it is a player side.
            int receiver = -1;
            if (attacker && attacker != this) receiver = attacker->side;
            else if (oldSide >= 0 && oldSide <= 5) receiver = oldSide;
            if (receiver >= 0 && receiver < kSideCount) services.addResources(receiver, plunder);
            if (services.multiplayer() && services.isHost()) {
                std::vector<uint8_t> payload;
                platform::ByteWriter out(payload);
                out.u8(static_cast<uint8_t>(services.localSide()));
                out.i16(static_cast<int16_t>(id));
                for (int i = 0; i < 3; ++i) out.i16(-1);
                out.i16(remainingResource());
                out.zeros(6);
                services.sendCommand(kCmdResourceStock, payload.data(), static_cast<uint32_t>(payload.size()), false);
            }
        } else {
            lifeState = kLifeDead;
        }
    } else {
        if (look_) look_->showState(kLookWorking, 0);
        disabled = 1;
        disabledUntil = now + kSpecialReturnMs;
        cancelProduction();
    }
    if (services.isHost()) {
        const auto payload = packObjectDestroyed(id, attacker ? attacker->id : -1);
        services.sendCommand(kCmdBuildingDestroyed, payload.data(), static_cast<uint32_t>(payload.size()), true);
    }
}

// Settles accounts first and decides the building's end last. Lair, shop, builder and selection
// are released while the building still has its old side, then statistics, experience and plunder
// are given, and only then does it die or turn neutral.
void Building::destroyBuilding(GameObject* attacker, bool quiet, int attackerSide) {
    BuildingServices& services = buildingServices();
    const rules::TypeCode own = code();
    const int oldSide = side;
    if (own == code4("BPSP")) services.decrementSpecialCount(own);
    services.lairDestroyed(id);
    services.shopClosed(id);
    repair.active = 0;
    const bool resources = producesResources();
    if (!resources && !quiet) services.countBuildingStatistic(stats.typeRow, 0, side, -1, resources);
    // A builder inside is set down beside the site, and its build order is removed so that it does
    // not go on with a building that is gone.
    if (underConstruction && builder) {
        GameObject* unit = builder;
        builder = nullptr;
        if (unit->kind == kUnit && figure) {
            Unit& worker = static_cast<Unit&>(*unit);
            int cx = 0, cy = 0;
            centreTile(cx, cy);
            worker.comeOut(figure->tileX, cy);
            if (const ListRecord* head = worker.orders.head(); head && head->order.type == kOrderBuild)
                worker.orders.removeRecord(worker.orders.head());
        }
    }
    deselect();
    if (!quiet && look_) look_->playDestruction();

    if (attacker && !quiet) {
        const bool unitAttacker = attacker->kind == kUnit;
        if (!resources || services.tutorial())
            services.countBuildingStatistic(stats.typeRow, 2, attacker->side, side, resources);
        if (unitAttacker) {
            const int amount = buildingCanAttack() ? 4 : 3;
            services.gainExperience(*attacker, amount);
            services.gainHeroExperience(attacker->side, amount, attacker);
            if (!resources && !paysNoPlunder(own)) payPlunder(attacker, attackerSide);
        }
        if (side >= 0 && side <= 5) services.countQuestProgress(1, attacker->side, *this);
    } else if (!attacker && attackerSide >= 0 && attackerSide <= 5 && attackerSide != side) {
        services.countBuildingStatistic(stats.typeRow, 2, attackerSide, side, resources);
    }

    if (isDestructible()) {
        destroyGarrisonAndRubble(attacker, quiet);
        return;
    }
    // Special and resource buildings keep their side when the destruction is quiet.
    if (quiet) return;
    turnNeutral(attacker, oldSide);
}

// ---- tick

void Building::disabledTick(int32_t now) {
    if (!disabled) return;
    // The return restores full hit points and clears the damage bits, so later damage can light
    // the stages again.
    if (now > disabledUntil) {
        if (look_) look_->clearState(isSpecial());
        disabled = 0;
        stats.hp = stats.maxHp;
        damageStages = 0;
        constructionStage = 0;
        disabledUntil = 0;
        if (look_) look_->refreshLook();
        return;
    }
    if (!isSpecial() || !look_) return;
    // While disabled, constructionStage holds the look being shown. Of the 120000 ms, stage 0
    // lasts until 80000 are left, stage 1 until 40000, then stage 2. Comparing with the stored
    // stage calls showState just once per change.
    const int32_t left = disabledUntil - now;
    if (left < 40000 && constructionStage != 2) {
        constructionStage = 2;
        look_->showState(kLookWorking, 2);
    } else if (left < 80000 && left >= 40000 && constructionStage != 1) {
        constructionStage = 1;
        look_->showState(kLookWorking, 1);
    }
}

// An expiry time of 0 means the building stays. True tells the caller that it was removed.
bool Building::expiryTick(int32_t now) {
    if (!expiresAt || now <= expiresAt) return false;
    BuildingServices& services = buildingServices();
    if (services.effectsOn() && figure) services.particleBurst(*this, 8, 0, figure->tileX, figure->tileY);
    services.removalEffect(*this);
    if (code() == code4("BMEG") && figure) {
        // Limited by the free army room: with room for 2, two units are requested; with none, no
        // request is made.
        const int count = std::clamp(services.armyRoom(side), 0, 4);
        if (count > 0) services.requestUnits(side, code4("AKKX"), count, figure->tileX, figure->tileY, code4("ESSP"));
    }
    services.notifyPanel(1, side, id);
    world().registry().deleteObjectByLogic(*this);
    return true;
}

// Runs construction or tower fire first, then production, the return from being disabled, expiry,
// repair, the quest site and conversion. Changes are gathered so that the panel is told once at
// the end.
bool Building::tick(int32_t now) {
    BuildingServices& services = buildingServices();
    bool changed = false;
    if (underConstruction) {
        changed |= constructionTick(now);
    } else {
        // The type is enabled on the first tick after the building is finished; the flag keeps
        // later ticks from doing it again.
        if (!typeRegistered) {
            typeRegistered = 1;
            if (side >= 0 && side < kSideCount) services.enableType(side, code());
        }
        if (buildingCanAttack() && hasTarget) towerTick(now);
    }
    changed |= productionTick(now);
    disabledTick(now);
    // The building may no longer exist after this, so nothing of it may be touched and the tick
    // ends here.
    if (expiryTick(now)) return true;
    repairTick(now);
    // Side, tile and code are copied anew on each tick, because the building can change side or be
    // upgraded after set-up.
    if (questSite) {
        quest.id = id;
        quest.side = side;
        if (figure) {
            quest.tileX = figure->tileX;
            quest.tileY = figure->tileY;
        }
        quest.code = code();
        rules::questSiteTick(quest);
    }
    changed |= conversionTick(now);
    if (changed) services.notifyPanel(1, side, id);
    return true;
}

}  // namespace world
