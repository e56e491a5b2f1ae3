// Critical effect and ability commands of units: their payloads and what every machine does.
#include "world/critical_commands.h"

#include <algorithm>

#include "core/game_text.h"
#include "platform/byte_io.h"
#include "rules/resources.h"
#include "world/experience.h"
#include "world/figures/figure.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/unit_critical_effects.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace world {

namespace {

constexpr uint16_t kRageCode = 514;
constexpr uint16_t kFearCode = 516;
constexpr uint16_t kPetrifyCode = 526;
constexpr uint16_t kAssassinationCode = 527;
constexpr int16_t kAssassinationReward = 100;
constexpr uint16_t kCrystallizeCode = 532;
constexpr uint16_t kSlowCode = 542;
constexpr uint16_t kManaDrainCode = 543;
constexpr uint16_t kWoundCode = 544;
constexpr uint16_t kStunCode = 545;
constexpr uint16_t kExperienceDrainCode = 547;
constexpr uint16_t kArmourPenaltyCode = 548;

constexpr int kSpecialStateResource = 0;
constexpr int kSpecialStateCost = 10;

constexpr size_t kGroupListsBytes = 2 + kCriticalGroupMax * 2 + kCriticalGroupMax * 4;  // 194

// Null when there is no registry, or when the id names nothing, something other than a unit, or an
// object of another side. The kind test is what makes the cast valid, and callers treat null as
// nothing to do.
Unit* findUnit(int32_t id, int side) {
    ObjectRegistry* registry = objectRegistry();
    GameObject* object = registry ? registry->findObject(id, side) : nullptr;
    if (!object || object->kind != kUnit || object->side != side) return nullptr;
    return static_cast<Unit*>(object);
}

// The units a group command names, in order, each once its id has passed the repair check; the
// reader stands after the lists. False for a count outside 0-32: the command does nothing.
bool readGroup(platform::ByteReader& in, std::vector<Unit*>& units) {
    const int count = in.i16();
    int16_t ids[kCriticalGroupMax];
    // All 32 ids and then all 32 sides are read whatever the count, because `packUnitGroup` writes
    // every slot. The tail of a group command therefore starts at byte 194 even for a single unit.
    for (int16_t& id : ids) id = in.i16();
    int32_t sides[kCriticalGroupMax];
    for (int32_t& side : sides) side = in.i32();
    // The count is tested before it indexes the two arrays.
    if (!in.ok() || count < 0 || count > kCriticalGroupMax) return false;
    for (int i = 0; i < count; ++i) {
        // An entry that fails is left out and the rest of the group still goes on, so the result
        // may be shorter than the count, or empty.
        if (sides[i] < 0 || sides[i] > kNeutralSide || !unitServices().checkUnitSync(ids[i])) continue;
        if (Unit* unit = findUnit(ids[i], sides[i])) units.push_back(unit);
    }
    return true;
}

// The special state of 514: its side needs 10 of its first resource, which a side the computer
// does not play pays (setRage).
void switchSpecialState(Unit& unit) {
    if (!unit.timedStateAble || unit.timedStateOn) return;
    // The stock is looked up anew for each unit of a group, so the order in the payload decides
    // who is served when it runs low. A stock of exactly 10 is enough.
    if (unitServices().resourceStock(unit.side, kSpecialStateResource) < kSpecialStateCost) return;
    setRage(unit, true);
}

// A stone or crystal group: each unit dies with the killer; the reward goes to the killer's side
// as one of its resources, and a killer unit shows its text.
void turnGroup(platform::ByteReader& in, bool stone) {
    std::vector<Unit*> units;
    const bool named = readGroup(in, units);
    const int16_t killerSide = in.i16();
    const int16_t killerId = in.i16();
    const int16_t reward = in.i16();
    // The three tail values are read before this test, so a payload cut short anywhere changes no
    // unit.
    if (!named || !in.ok()) return;
    for (Unit* unit : units) {
        if (stone) petrify(*unit, killerSide, killerId);
        else crystallize(*unit, killerSide, killerId);
    }
    // The reward is given once for the command, not for each unit. It goes to resource index 3 for
    // stone and 2 for crystal.
    if (reward != 0 && killerSide >= 0 && killerSide <= kNeutralSide) {
        int16_t amounts[rules::kResources] = {};
        amounts[stone ? 3 : 2] = reward;
        rules::addResources(killerSide, amounts);
    }
    // The killer is looked up only after the group is dealt with; if it is no longer found, or is
    // not a unit, just the text is left out.
    if (Unit* killer = findUnit(killerId, killerSide))
        experienceServices().showText(*killer, core::gameText(stone ? 1207 : 1208), 4, 1000);
}

}  // namespace

// Lays out the count, 32 ids of 16 bits, 32 sides of 32 bits, then the tail, in the order
// `readGroup` expects. Units beyond the 32nd are dropped, and unused slots are written as zero so
// that the tail keeps its place. The first `count` pointers must not be null.
std::vector<uint8_t> packUnitGroup(const Unit* const* units, int count, const std::vector<uint8_t>& tail) {
    count = std::clamp(count, 0, kCriticalGroupMax);
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.i16(static_cast<int16_t>(count));
    for (int i = 0; i < kCriticalGroupMax; ++i) out.i16(static_cast<int16_t>(i < count ? units[i]->id : 0));
    for (int i = 0; i < kCriticalGroupMax; ++i) out.i32(i < count ? units[i]->side : 0);
    out.bytes(tail.data(), tail.size());
    return payload;
}

std::vector<uint8_t> packCriticalEffect(uint16_t code, const Unit& target, int value, const Unit& attacker) {
    return packCriticalEffect(code, target, value, attacker.side, attacker.id);
}

// Packs an effect on one target. Each layout is the one `applyCriticalCommand` reads for that
// code, so the two change together. A code without a case, 514 among them, gives an empty payload.
std::vector<uint8_t> packCriticalEffect(uint16_t code, const Unit& target, int value, int attackerSide,
                                        int32_t attackerId) {
    const Unit* group[1] = {&target};
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    switch (code) {
        // The value is the effect's level here; the receiver ignores the whole command when it is
        // above 2.
        case kFearCode: return packUnitGroup(group, 1, {static_cast<uint8_t>(value)});
        case kPetrifyCode:
        case kCrystallizeCode: {
            std::vector<uint8_t> tail;
            platform::ByteWriter t(tail);
            t.i16(static_cast<int16_t>(attackerSide));
            t.i16(static_cast<int16_t>(attackerId));
            // A reward of zero, which makes `turnGroup` skip the payment.
            t.i16(0);
            return packUnitGroup(group, 1, tail);
        }
        case kAssassinationCode: {
            // The victim's place (its tile and the figure's pixel within it), the killer and the
            // reward.
            const int x = target.tileX(), y = target.tileY();
            const Figure* body = target.figure;
            out.i16(static_cast<int16_t>(x));
            out.i16(static_cast<int16_t>(y));
            // The offset within the tile is the figure's pixel minus the tile's first pixel: at
            // tile 10, a `pixelX` of 10 * kTileWidth + 5 gives 5. Without a figure the middle of
            // the tile is used.
            out.i16(static_cast<int16_t>(body ? body->pixelX - x * kTileWidth : kTileWidth / 2));
            out.i16(static_cast<int16_t>(body ? body->pixelY - y * kTileHeight : kTileHeight / 2));
            out.i16(static_cast<int16_t>(attackerId));
            out.i16(static_cast<int16_t>(attackerSide));
            out.i16(kAssassinationReward);
            return payload;
        }
        case kWoundCode:
            // Here the side comes before the id, the reverse of the short layout below. The
            // attacker's side, a zero word and the attacker's id fill 8 bytes, which puts the
            // value at byte 14 of 15.
            out.i32(target.side);
            out.i16(static_cast<int16_t>(target.id));
            out.i16(static_cast<int16_t>(attackerSide));
            out.u16(0);
            out.i32(attackerId);
            out.u8(static_cast<uint8_t>(value));
            return payload;
        case kSlowCode:
        case kManaDrainCode:
        case kStunCode:
        case kExperienceDrainCode:
        case kArmourPenaltyCode:
            // Five codes share this layout of 7 bytes: id, side, value. The attacker is not sent.
            out.i16(static_cast<int16_t>(target.id));
            out.i32(target.side);
            out.u8(static_cast<uint8_t>(value));
            return payload;
        default: return {};
    }
}

void applyCriticalCommand(uint16_t code, const uint8_t* payload, uint32_t length) {
    // Commands that arrive while no world or registry exists are dropped.
    if (!payload || !currentWorld() || !objectRegistry()) return;
    platform::ByteReader in(payload, length);
    switch (code) {
        case kRageCode:
        case kFearCode: {
            std::vector<Unit*> units;
            const bool named = readGroup(in, units);
            // Only 516 has a level byte after the lists; reading one for 514 would make its
            // payload count as cut short.
            const int level = code == kFearCode ? in.u8() : 0;
            if (!named || !in.ok() || level > 2) return;
            for (Unit* unit : units) {
                if (code == kRageCode) switchSpecialState(*unit);
                else startProfileEffect(*unit, level);
            }
            return;
        }
        case kPetrifyCode:
        case kCrystallizeCode: turnGroup(in, code == kPetrifyCode); return;
        case kWoundCode: {
            const int32_t side = in.i32();
            const int16_t id = in.i16();
            // Passes over the attacker's side, the zero word and the attacker's id.
            in.skip(8);
            const uint8_t value = in.u8();
            if (!in.ok() || !unitServices().checkUnitSync(id)) return;
            if (Unit* unit = findUnit(id, side)) woundEffect(*unit, value);
            return;
        }
        default: break;
    }
    // The cases above have all returned, so what follows reads the short layout. An unknown code
    // gets this far too, but matches nothing in the second switch.
    const int16_t id = in.i16();
    const int32_t side = in.i32();
    const uint8_t value = in.u8();
    if (!in.ok() || !unitServices().checkUnitSync(id)) return;
    Unit* unit = findUnit(id, side);
    if (!unit) return;
    switch (code) {
        // The slow effect takes no value, yet its byte must be present or the test above refuses
        // the command.
        case kSlowCode: iceEffect(*unit); break;
        case kManaDrainCode: manaDrain(*unit, value); break;
        case kStunCode: stunEffect(*unit, value); break;
        case kExperienceDrainCode: experienceDrain(*unit, value); break;
        case kArmourPenaltyCode: armourPenalty(*unit, value); break;
        default: break;
    }
}

namespace {

// A handler is a plain function pointer and is not told its code, so each code gets its own
// instance with the code built in. The sender is not used.
template <uint16_t Code>
void onCritical(const uint8_t* payload, uint32_t length, int32_t) {
    applyCriticalCommand(Code, payload, length);
}

}  // namespace

// A new effect needs a line here and a case in `applyCriticalCommand`; one that
// `packCriticalEffect` should build needs a case there as well. The results of `install` are not
// looked at.
void registerCriticalCommandHandlers(InstallCommandHandler install) {
    install(kRageCode, &onCritical<kRageCode>);
    install(kFearCode, &onCritical<kFearCode>);
    install(kPetrifyCode, &onCritical<kPetrifyCode>);
    install(kCrystallizeCode, &onCritical<kCrystallizeCode>);
    install(kSlowCode, &onCritical<kSlowCode>);
    install(kManaDrainCode, &onCritical<kManaDrainCode>);
    install(kWoundCode, &onCritical<kWoundCode>);
    install(kStunCode, &onCritical<kStunCode>);
    install(kExperienceDrainCode, &onCritical<kExperienceDrainCode>);
    install(kArmourPenaltyCode, &onCritical<kArmourPenaltyCode>);
}

}  // namespace world
