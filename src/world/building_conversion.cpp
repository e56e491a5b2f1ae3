// A building's conversion of the buildings around it, and its change of side.
//
// A conversion lives on the machine that started it (the owner's, or the host for a computer
// player): the other machines hear of it through 541 and of its result through the changes of
// side (323) that the host sends for the buildings the conversion's 260 names.
#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <vector>

#include "core/revision.h"
#include "platform/byte_io.h"
#include "rules/type_records.h"
#include "world/building_conversion.h"

#include "world/building.h"
#include "world/building_look.h"
#include "world/building_services.h"
#include "world/figures/figure_base.h"
#include "world/object_registry.h"
#include "world/world_state.h"

namespace world {

namespace {

// Size of the two parallel arrays in startConversion, so at most eight targets are marked and
// listed there. It does not bound the conversion itself, which ends by radius.
constexpr int kMaxTargets = 8;
constexpr int kNoTargetText = 79;
constexpr int kQuestSideChange = 2;
constexpr int kStatLost = 0;
constexpr int kStatBuilt = 1;
constexpr int kStatCaptured = 11;
constexpr uint32_t kConversionSoundGapMs = 1000;

bool isOneOf(rules::TypeCode code, std::initializer_list<const char*> codes) {
    for (const char* c : codes)
        if (code == rules::makeTypeCode(c)) return true;
    return false;
}

// Codes that canBeConverted accepts before it looks at anything else. The earlier revision has
// only BMFL, the other one seven codes.
bool alwaysConvertible(rules::TypeCode code) {
    if (core::revision().id == core::RevisionId::Earlier) return isOneOf(code, {"BMFL"});
    return isOneOf(code, {"BNOD", "BDDH", "BDLH", "BDNH", "BMFL", "BDDS", "BFOU"});
}

// Real time of the last conversion sound of any building: it plays at most once a second.
uint32_t lastConversionSound = 0;
// Lets the first sound play whatever the clock reads; without it a clock still below 1000 would
// silence that sound, as the stored time starts at 0.
bool conversionSoundPlayed = false;

}  // namespace

// A computer side reaches further and finishes sooner: 32 and 120 seconds against 28 and 150.
void conversionParameters(BuildingServices& services, int side, int& radius, int& seconds) {
    const bool computer = services.isComputerSide(side);
    radius = computer ? 32 : 28;
    seconds = computer ? 120 : 150;
}

// Returns how many entries of ids may be read, 0 without a figure. The clamp keeps the count
// within 0 and max, because the caller indexes fixed arrays with it.
int conversionTargets(const Building& building, int32_t* ids, int max) {
    BuildingServices& services = buildingServices();
    int radius = 0, seconds = 0;
    conversionParameters(services, building.side, radius, seconds);
    const Figure* figure = building.figure;
    if (!figure) return 0;
    return std::clamp(
        services.findConvertibleBuildings(building.side, figure->tileX, figure->tileY, radius, ids, max), 0, max);
}

// Begins only when at least one target is in reach. The targets found here serve that check and
// the local display; they are not stored, and conversionTick works from the radius and the
// building's tile instead.
bool Building::startConversion() {
    // A running conversion is not restarted.
    if (converting || underConstruction || stats.production != 0 || !figure) return false;
    BuildingServices& services = buildingServices();
    int radius = 0, seconds = 0;
    conversionParameters(services, side, radius, seconds);
    int32_t ids[kMaxTargets] = {};
    const int count = conversionTargets(*this, ids, kMaxTargets);
    const bool local = side == services.localSide();
    if (count == 0) {
        if (local) services.showMessage(kNoTargetText, 'A');
        return false;
    }
    // Marks and the marker group belong to the owner's display, so only the machine where this
    // side is local makes them.
    if (local) {
        int16_t sides[kMaxTargets] = {};
        ObjectRegistry& registry = world().registry();
        for (int i = 0; i < count; ++i) {
            GameObject* target = registry.findObject(ids[i]);
            // An id the registry no longer finds keeps its place as neutral, so sides stays in
            // step with ids.
            sides[i] = target ? target->side : kNeutralSide;
            if (target && target->kind == kBuilding) static_cast<Building*>(target)->setConversionMark(1);
        }
        services.addMarkerGroup(*this, ids, sides, count, figure->tileX, figure->tileY, radius);
    }
    const int32_t now = services.now();
    converting = 1;
    conversionRadius = static_cast<int16_t>(radius);
    conversionStart = now;
    // The clock runs in milliseconds: 150 seconds end the conversion at now + 150000.
    conversionEnd = now + seconds * 1000;
    services.notifyPanel(1, side, id);
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.i16(static_cast<int16_t>(id));
    services.sendCommand(kCmdConversionWarning, payload.data(), static_cast<uint32_t>(payload.size()), true);
    return true;
}

void Building::cancelConversion() {
    converting = 0;
    buildingServices().notifyPanel(1, side, id);
}

// Percent of the time elapsed, 0 only when no conversion runs. Started at 10000 and ending at
// 160000, it gives 75000 * 100 / 150000 = 50 at 85000.
int16_t Building::conversionProgress() const {
    if (!converting) return 0;
    const int64_t span = static_cast<int64_t>(conversionEnd) - conversionStart;
    // A conversion of no length is complete.
    if (span <= 0) return 100;
    const int64_t done = (static_cast<int64_t>(buildingServices().now()) - conversionStart) * 100 / span;
    // The lower bound keeps a conversion that has just begun apart from none: over 150 seconds the
    // division yields 0 for the first 1.5 seconds. The upper bound covers the time between the end
    // and the tick that handles it.
    return static_cast<int16_t>(std::clamp<int64_t>(done, 1, 100));
}

void Building::setConversionMark(uint8_t flag) {
    if (conversionMark == flag) return;
    conversionMark = flag;
    if (look()) look()->refreshLook();
}

// The listed codes pass even under construction, disabled or garrisoned; all others must meet
// every condition below.
bool Building::canBeConverted() const {
    const rules::TypeCode c = code();
    if (alwaysConvertible(c)) return true;
    if (underConstruction) return false;
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF.
    const char role = static_cast<char>(std::toupper(static_cast<unsigned char>(rules::typeCodeLetter(c, 1))));
    if (role != 'A' && role != 'K' && role != 'P' && role != 'R' && role != 'T') return false;
    // Without garrison capacity the count is ignored, since it may then be the -1 of a rally-point
    // building.
    const bool noGarrison = garrisonCapacity(false) <= 0 || garrisonCount < 1;
    return noGarrison && stats.hp > 0 && !disabled;
}

bool Building::conversionTick(int32_t now) {
    if (!converting || now < conversionEnd || !figure) return false;
    BuildingServices& services = buildingServices();
    // Cleared whether or not anything gets converted, so the next tick does not convert again.
    converting = 0;
    services.convertBuildingsAround(side, figure->tileX, figure->tileY, conversionRadius);
    if (side == services.localSide()) {
        const uint32_t real = services.stampClock();
        // The unsigned difference stays right when the clock wraps: from 4294967196 to 900 it is
        // 1000, and the sound plays.
        if (!conversionSoundPlayed || real - lastConversionSound >= kConversionSoundGapMs) {
            services.playSoundFile("KeepConversion.wav", figure->tileX, figure->tileY);
            lastConversionSound = real;
            conversionSoundPlayed = true;
        }
        services.flashMinimapAt(figure->tileX, figure->tileY, true);
    }
    return true;
}

// Runs in a fixed order: what needs the old side is read first, then the side is switched, then
// the old owner's activities are ended.
void Building::changeSide(int newSide) {
    if (!ObjectRegistry::validSide(newSide)) return;
    BuildingServices& services = buildingServices();
    const int oldSide = side;
    const rules::TypeCode c = code();
    services.countQuestProgress(kQuestSideChange, newSide, *this);
    // While the local player cannot see the building, ownerSide keeps its former value, so the
    // capture is not given away.
    if (!look() || look()->visibleToLocalPlayer()) ownerSide = static_cast<int16_t>(newSide);
    garrisonCount = 0;
    // The side is written between leaving one list and joining the other, so each call runs under
    // the side it concerns.
    leaveSideList();
    side = static_cast<int16_t>(newSide);
    stats.player = static_cast<int16_t>(newSide);
    joinSideList();
    world().registry().setIdSide(id, newSide);
    // Restores the -1 mark that the reset to 0 above wiped out; it must therefore come after it.
    if (takesRallyPoint() && garrisonCapacity(false) <= 0) garrisonCount = -1;
    services.disableType(oldSide, c);
    services.enableType(newSide, c);
    if (figure && services.tileInView(figure->tileX, figure->tileY, 4)) services.spawnEffect(rules::makeTypeCode("EZ01"), figure->pixelX, figure->pixelY);
    const bool producer = producesResources();
    services.countBuildingStatistic(stats.typeRow, kStatCaptured, newSide, -1, producer);
    // A resource producer counts only as captured; any other building also counts as lost for the
    // old side and built for the new one.
    if (!producer) {
        services.countBuildingStatistic(stats.typeRow, kStatLost, oldSide, -1, producer);
        services.countBuildingStatistic(stats.typeRow, kStatBuilt, newSide, -1, producer);
    }
    if (isProducing()) cancelProduction();
    // The side is already the new one, so the panel notice of cancelConversion goes out for the
    // new owner.
    if (converting) cancelConversion();
    if (targetOrdered) stopTowerAttack();
    builder = nullptr;
    repeatProduction = 0;
    // A conversion's mark belongs to the side that targeted the building, not to its new owner.
    conversionMark = 0;
    setRallyPoint(-1, -1);
    if (look()) look()->refreshLook();
}

// Clearing the flag is enough, as the gap test is then skipped and the stored time is not read.
void resetConversionSoundForTest() { conversionSoundPlayed = false; }

}  // namespace world
