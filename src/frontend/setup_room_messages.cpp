// The setup room's message payloads.
#include "frontend/setup_room_messages.h"

#include <cassert>

#include "rules/hero_levels.h"
#include "rules/hero_record.h"
#include "rules/hero_revision.h"

namespace frontend {
namespace {

using platform::ByteReader;
using platform::ByteWriter;

// Each payload's `encode` passes its type as `Record` by hand and a lambda that appends the
// fields. The caller names `Record` because no argument carries it; the lambda's type is deduced.
template <class Record, class Write>
RoomBytes encodeRecord(Write write) {
    RoomBytes bytes;
    bytes.reserve(Record::kBytes);
    ByteWriter out(bytes);
    write(out);
    // Checks that the fields written add up to the declared length. The assert is gone when
    // `NDEBUG` is defined, and a record of the wrong size would then be turned down by the
    // receiver's `decodeRecord`, which insists on exactly `kBytes`.
    assert(bytes.size() == Record::kBytes);
    return bytes;
}

// Reads a whole record of exactly its length; the target is left alone otherwise.
template <class Record, class Read>
bool decodeRecord(Record& target, const uint8_t* data, uint32_t length, Read read) {
    // Checked before any read, so an empty message, a cut one or one with extra bytes never
    // reaches the field lambda.
    if (!data || length != Record::kBytes) return false;
    // The fields go into a fresh default record, and the target is replaced in one assignment at
    // the end. A read that fails halfway therefore can't leave the target half old and half new.
    Record record;
    ByteReader in(data, length);
    read(in, record);
    // The length already matched, so this tests the lambda itself: reading past the end clears
    // `ok`, and reading too little leaves bytes over. A field added to `encode` but not to
    // `decode`, or the reverse, shows up here or in the assert of `encodeRecord`.
    if (!in.ok() || in.remaining() != 0) return false;
    target = record;
    return true;
}

}  // namespace

// Order and widths must mirror `readSetupSeat`. The sum is 1 + 27 for ready and name, 5 x 4 for
// the numbers, 6 flags and 2 filler bytes: 28 + 20 + 6 + 2 = 56, which is `kSetupSeatBytes`.
void writeSetupSeat(ByteWriter& out, const SetupSeat& seat) {
    out.u8(seat.ready);
    out.text(seat.name, sizeof seat.name);
    out.i32(seat.colour);
    out.i32(seat.team);
    out.i32(seat.race);
    out.i32(seat.handicap);
    out.i32(seat.netSlot);
    // The flags go out in list order, one byte each, so reordering this list changes the message
    // and needs the same change in `readSetupSeat`.
    for (uint8_t flag : {seat.teamLocked, seat.handicapLocked, seat.raceLocked, seat.aiLevelLocked,
                         seat.editorSetting1, seat.editorSetting2})
        out.u8(flag);
    // Fills the seat from 54 bytes up to 56. `SeatSnapshot` counts on the full 56 for its own
    // length.
    out.zeros(2);
}

// Has no length check or result of its own. A short read marks the reader as failed, and the
// caller, such as `decodeRecord`, has to look at that.
void readSetupSeat(ByteReader& in, SetupSeat& seat) {
    seat.ready = in.u8();
    in.text(seat.name, sizeof seat.name);
    seat.colour = in.i32();
    seat.team = in.i32();
    seat.race = in.i32();
    seat.handicap = in.i32();
    seat.netSlot = in.i32();
    // Pointers, because a braced list holds constant copies and assigning to those would not reach
    // the seat.
    for (uint8_t* flag : {&seat.teamLocked, &seat.handicapLocked, &seat.raceLocked, &seat.aiLevelLocked,
                          &seat.editorSetting1, &seat.editorSetting2})
        *flag = in.u8();
    in.skip(2);
}

// Nine bytes: four switches, the 16-bit points at offset 4, then three more switches. The odd size
// is why the messages that carry this block add one zero byte after it.
void writeAdvancedOptions(ByteWriter& out, const core::AdvancedOptions& options) {
    out.u8(options.randomWeather);
    out.u8(options.resignationKillsSide);
    out.u8(options.aiCanResign);
    out.u8(options.tournamentMode);
    out.i16(options.tournamentModePoints);
    out.u8(options.iAmTheGreatest);
    out.u8(options.thoughTowers);
    out.u8(options.noItems);
}

void readAdvancedOptions(ByteReader& in, core::AdvancedOptions& options) {
    options.randomWeather = in.u8();
    options.resignationKillsSide = in.u8();
    options.aiCanResign = in.u8();
    options.tournamentMode = in.u8();
    options.tournamentModePoints = in.i16();
    options.iAmTheGreatest = in.u8();
    options.thoughTowers = in.u8();
    options.noItems = in.u8();
}

// 3 x 2 + 50 + 2 x 4 + 2 + 1 + 1 = 68 bytes. The numbers that default to -1 are written as signed
// values, so -1 comes back as -1 on the other side.
RoomBytes SeatUpdate::encode() const {
    return encodeRecord<SeatUpdate>([&](ByteWriter& out) {
        out.i16(seat);
        out.i16(change);
        out.i16(value);
        out.text(name, sizeof name);
        out.i32(netSlot);
        out.i32(heroLevel);
        out.i16(computerLevel);
        out.u8(freedByHost);
        out.u8(0);
    });
}
bool SeatUpdate::decode(const uint8_t* data, uint32_t length) {
    return decodeRecord(*this, data, length, [](ByteReader& in, SeatUpdate& r) {
        r.seat = in.i16();
        r.change = in.i16();
        r.value = in.i16();
        in.text(r.name, sizeof r.name);
        r.netSlot = in.i32();
        r.heroLevel = in.i32();
        r.computerLevel = in.i16();
        r.freedByHost = in.u8();
        in.skip(1);
    });
}

RoomBytes SlotNumber::encode() const {
    return encodeRecord<SlotNumber>([&](ByteWriter& out) { out.u16(value); });
}
bool SlotNumber::decode(const uint8_t* data, uint32_t length) {
    return decodeRecord(*this, data, length, [](ByteReader& in, SlotNumber& r) { r.value = in.u16(); });
}

RoomBytes RoomOptions::encode() const {
    return encodeRecord<RoomOptions>([&](ByteWriter& out) { game::writeGameOptions(out, options); });
}
bool RoomOptions::decode(const uint8_t* data, uint32_t length) {
    return decodeRecord(*this, data, length, [](ByteReader& in, RoomOptions& r) {
        // The lambda has no return value to report a refusal with, so it skips one byte more than
        // the whole record holds. That can't succeed, and `decodeRecord` then returns false with
        // the target untouched.
        if (!game::readGameOptions(in, r.options)) in.skip(kBytes + 1);
    });
}

// Two 16-bit numbers and a whole seat: 2 + 2 + 56 = 60 bytes. A change to the seat's layout
// changes this message too.
RoomBytes SeatSnapshot::encode() const {
    return encodeRecord<SeatSnapshot>([&](ByteWriter& out) {
        out.u16(seat);
        out.u16(computerLevel);
        writeSetupSeat(out, record);
    });
}
bool SeatSnapshot::decode(const uint8_t* data, uint32_t length) {
    return decodeRecord(*this, data, length, [](ByteReader& in, SeatSnapshot& r) {
        r.seat = in.u16();
        r.computerLevel = in.u16();
        readSetupSeat(in, r.record);
    });
}

RoomBytes OptionChange::encode() const {
    return encodeRecord<OptionChange>([&](ByteWriter& out) {
        out.u16(index);
        out.u16(value);
    });
}
bool OptionChange::decode(const uint8_t* data, uint32_t length) {
    return decodeRecord(*this, data, length, [](ByteReader& in, OptionChange& r) {
        r.index = in.u16();
        r.value = in.u16();
    });
}

// Doesn't go through `encodeRecord`, because the length depends on the running revision: 6 x 4 =
// 24 bytes of kinds, plus 6 x 42 = 252 bytes of heroes in the current one, 276 together.
RoomBytes JoinAnswer::encode() const {
    const bool current = core::revision().id == core::RevisionId::Current;
    RoomBytes bytes;
    ByteWriter out(bytes);
    for (int32_t kind : kinds) out.i32(kind);
    // The revision decides here, not `withHeroes`. A record decoded from the short form and
    // encoded again under the current revision gains six heroes at their defaults.
    if (current) {
        for (const game::ScenarioSideSettings& hero : heroes) game::writeScenarioSideSettings(out, hero);
    }
    return bytes;
}
bool JoinAnswer::decode(const uint8_t* data, uint32_t length) {
    // Two lengths are valid, so the checks of `decodeRecord` are repeated here by hand, with the
    // same promise that a refused message leaves this record alone.
    if (!data || (length != kBytes && length != kEarlierBytes)) return false;
    JoinAnswer record;
    ByteReader in(data, length);
    for (int32_t& kind : record.kinds) kind = in.i32();
    // The length is the sole sign of which form arrived; the payload has no marker. With 24 bytes
    // the heroes of the new record stay at their defaults and replace those held before.
    record.withHeroes = length == kBytes;
    if (record.withHeroes) {
        for (game::ScenarioSideSettings& hero : record.heroes) {
            // Returning straight away is enough here, since the values read so far sit in the
            // local record.
            if (!game::readScenarioSideSettings(in, hero)) return false;
        }
    }
    if (!in.ok()) return false;
    *this = record;
    return true;
}

RoomBytes SendAway::encode() const {
    return encodeRecord<SendAway>([&](ByteWriter& out) {
        out.i32(seat);
        out.i32(slot);
    });
}
bool SendAway::decode(const uint8_t* data, uint32_t length) {
    return decodeRecord(*this, data, length, [](ByteReader& in, SendAway& r) {
        r.seat = in.i32();
        r.slot = in.i32();
    });
}

// The text field goes out at its full 100 bytes however short the line is, so the flag is found at
// offset 100: 102 bytes in all.
RoomBytes RoomChatLine::encode() const {
    return encodeRecord<RoomChatLine>([&](ByteWriter& out) {
        out.text(text, sizeof text);
        out.u16(readySeatsOnly);
    });
}
bool RoomChatLine::decode(const uint8_t* data, uint32_t length) {
    return decodeRecord(*this, data, length, [](ByteReader& in, RoomChatLine& r) {
        in.text(r.text, sizeof r.text);
        r.readySeatsOnly = in.u16();
    });
}

RoomBytes RoomScenarioInfo::encode() const {
    return encodeRecord<RoomScenarioInfo>([&](ByteWriter& out) {
        out.text(name, sizeof name);
        // Two filler bytes after the 100-byte name put `buildLevel` at offset 102 and the 32-bit
        // `listLine` at 104.
        out.zeros(2);
        out.i16(buildLevel);
        out.i32(listLine);
        out.i32(checksum);
        // Six 16-bit settings, 12 bytes, ending the record at 124. The last five stand in the same
        // order as in `RandomMapLaunch`, which has no game speed.
        for (uint16_t value : {gameSpeed, critterLevel, temples, mapSize, resourceLevel, terrainType}) out.u16(value);
    });
}
bool RoomScenarioInfo::decode(const uint8_t* data, uint32_t length) {
    return decodeRecord(*this, data, length, [](ByteReader& in, RoomScenarioInfo& r) {
        in.text(r.name, sizeof r.name);
        in.skip(2);
        r.buildLevel = in.i16();
        r.listLine = in.i32();
        r.checksum = in.i32();
        // This list must keep the order of the one in `encode`. All six have the same type, so two
        // swapped entries would still pass the length checks and just exchange their values.
        for (uint16_t* value : {&r.gameSpeed, &r.critterLevel, &r.temples, &r.mapSize, &r.resourceLevel, &r.terrainType})
            *value = in.u16();
    });
}

RoomBytes ScenarioChunk::encode() const {
    return encodeRecord<ScenarioChunk>([&](ByteWriter& out) {
        out.u16(pieces);
        out.u16(index);
        // The whole 1002-byte block is sent even when the piece is shorter, which keeps the
        // message at 2 + 2 + 1002 + 2 + 2 = 1010 bytes. `validBytes` says how much of it counts.
        out.bytes(data.data(), data.size());
        out.u16(validBytes);
        out.u16(addressee);
    });
}
// The parameter is called `bytes` because `data` is a member here. `validBytes` is copied as sent
// and can exceed 1002, so compare it with the block's size before using it as a length.
bool ScenarioChunk::decode(const uint8_t* bytes, uint32_t length) {
    return decodeRecord(*this, bytes, length, [](ByteReader& in, ScenarioChunk& r) {
        r.pieces = in.u16();
        r.index = in.u16();
        in.bytes(r.data.data(), r.data.size());
        r.validBytes = in.u16();
        r.addressee = in.u16();
    });
}

RoomBytes ScenarioAnswer::encode() const {
    return encodeRecord<ScenarioAnswer>([&](ByteWriter& out) {
        out.u16(slot);
        out.u16(hasIt);
    });
}
bool ScenarioAnswer::decode(const uint8_t* data, uint32_t length) {
    return decodeRecord(*this, data, length, [](ByteReader& in, ScenarioAnswer& r) {
        r.slot = in.u16();
        r.hasIt = in.u16();
    });
}

RoomBytes LaunchAck::encode() const {
    return encodeRecord<LaunchAck>([&](ByteWriter& out) { out.u32(seat); });
}
bool LaunchAck::decode(const uint8_t* data, uint32_t length) {
    return decodeRecord(*this, data, length, [](ByteReader& in, LaunchAck& r) { r.seat = in.u32(); });
}

// 4 bytes of seed, 5 x 2 of settings and 2 of filler make 16.
RoomBytes RandomMapLaunch::encode() const {
    return encodeRecord<RandomMapLaunch>([&](ByteWriter& out) {
        out.u32(seed);
        for (uint16_t value : {critterLevel, temples, mapSize, resourceLevel, terrainType}) out.u16(value);
        out.zeros(2);
    });
}
bool RandomMapLaunch::decode(const uint8_t* data, uint32_t length) {
    return decodeRecord(*this, data, length, [](ByteReader& in, RandomMapLaunch& r) {
        r.seed = in.u32();
        for (uint16_t* value : {&r.critterLevel, &r.temples, &r.mapSize, &r.resourceLevel, &r.terrainType}) *value = in.u16();
        in.skip(2);
    });
}

// 6 x 2 bytes of computer levels, 6 x 2 of hero levels, the 9-byte options and one zero: 34 bytes.
// Both level lists run in seat order.
RoomBytes JoinLevels::encode() const {
    return encodeRecord<JoinLevels>([&](ByteWriter& out) {
        for (int16_t level : computerLevels) out.i16(level);
        for (int16_t level : heroLevels) out.i16(level);
        writeAdvancedOptions(out, advanced);
        out.zeros(1);
    });
}
bool JoinLevels::decode(const uint8_t* data, uint32_t length) {
    return decodeRecord(*this, data, length, [](ByteReader& in, JoinLevels& r) {
        for (int16_t& level : r.computerLevels) level = in.i16();
        for (int16_t& level : r.heroLevels) level = in.i16();
        readAdvancedOptions(in, r.advanced);
        in.skip(1);
    });
}

// `requesterSlot` is 32 bits wide here but 16 in `HeroSummary`, where a field of the same name and
// a time stamp appear again.
RoomBytes HeroQuery::encode() const {
    return encodeRecord<HeroQuery>([&](ByteWriter& out) {
        out.i32(requesterSlot);
        out.i32(seat);
        out.u32(timeStamp);
    });
}
bool HeroQuery::decode(const uint8_t* data, uint32_t length) {
    return decodeRecord(*this, data, length, [](ByteReader& in, HeroQuery& r) {
        r.requesterSlot = in.i32();
        r.seat = in.i32();
        r.timeStamp = in.u32();
    });
}

// The numbers in `value20`, `value24`, `values40` and the like are byte offsets in this payload.
// For example, the level ends at 34, two filler bytes follow, `experience` takes 36 to 39 and
// `values40` starts at 40. A field inserted or widened in the middle would make the later names
// wrong.
RoomBytes HeroSummary::encode() const {
    return encodeRecord<HeroSummary>([&](ByteWriter& out) {
        out.text(name, sizeof name);
        out.i32(value20);
        out.i32(value24);
        out.u16(value28);
        out.u16(value30);
        out.u16(heroLevel);
        out.zeros(2);
        out.i32(experience);
        for (uint16_t value : values40) out.u16(value);
        out.zeros(2);
        out.i32(lastBonusItem);
        out.i32(bonusWeight);
        for (uint16_t value : values60) out.u16(value);
        out.u16(requesterSlot);
        out.zeros(2);
        out.u32(timeStamp);
        // Copied as raw bytes from offset 88 to 167, with no field-by-field conversion.
        // `heroSummaryValid` later reads the slots out of this block with a `ByteReader`.
        out.bytes(skills, sizeof skills);
        out.u16(value168);
        out.zeros(2);
    });
}
// Checks the length and nothing about the hero; call `heroSummaryValid` on the result before
// showing it.
bool HeroSummary::decode(const uint8_t* data, uint32_t length) {
    return decodeRecord(*this, data, length, [](ByteReader& in, HeroSummary& r) {
        in.text(r.name, sizeof r.name);
        r.value20 = in.i32();
        r.value24 = in.i32();
        r.value28 = in.u16();
        r.value30 = in.u16();
        r.heroLevel = in.u16();
        in.skip(2);
        r.experience = in.i32();
        for (uint16_t& value : r.values40) value = in.u16();
        in.skip(2);
        r.lastBonusItem = in.i32();
        r.bonusWeight = in.i32();
        for (uint16_t& value : r.values60) value = in.u16();
        r.requesterSlot = in.u16();
        in.skip(2);
        r.timeStamp = in.u32();
        in.bytes(r.skills, sizeof r.skills);
        r.value168 = in.u16();
        in.skip(2);
    });
}

RoomBytes SeatRequest::encode() const {
    return encodeRecord<SeatRequest>([&](ByteWriter& out) {
        out.i32(requesterSlot);
        out.i16(seat);
        out.text(heroName, sizeof heroName);
        out.i16(heroLevel);
        // Six filler bytes bring 4 + 2 + 46 + 2 = 54 up to the fixed 60.
        out.zeros(6);
    });
}
bool SeatRequest::decode(const uint8_t* data, uint32_t length) {
    return decodeRecord(*this, data, length, [](ByteReader& in, SeatRequest& r) {
        r.requesterSlot = in.i32();
        r.seat = in.i16();
        in.text(r.heroName, sizeof r.heroName);
        r.heroLevel = in.i16();
        in.skip(6);
    });
}

// The same 42-byte settings block that `JoinAnswer` repeats six times, here once behind a 16-bit
// seat: 44 bytes.
RoomBytes SideSettingsUpdate::encode() const {
    return encodeRecord<SideSettingsUpdate>([&](ByteWriter& out) {
        out.i16(seat);
        game::writeScenarioSideSettings(out, settings);
    });
}
bool SideSettingsUpdate::decode(const uint8_t* data, uint32_t length) {
    return decodeRecord(*this, data, length, [](ByteReader& in, SideSettingsUpdate& r) {
        r.seat = in.i16();
        // Same forced failure as in `RoomOptions::decode`: the impossible skip turns a refused
        // settings block into a refused message.
        if (!game::readScenarioSideSettings(in, r.settings)) in.skip(kBytes + 1);
    });
}

RoomBytes RankingsVote::encode() const {
    return encodeRecord<RankingsVote>([&](ByteWriter& out) {
        out.u16(seat);
        out.u16(vote);
    });
}
bool RankingsVote::decode(const uint8_t* data, uint32_t length) {
    return decodeRecord(*this, data, length, [](ByteReader& in, RankingsVote& r) {
        r.seat = in.u16();
        r.vote = in.u16();
    });
}

// Both numbers are signed, so the default seat of -1 survives the trip.
RoomBytes RollCallAnswer::encode() const {
    return encodeRecord<RollCallAnswer>([&](ByteWriter& out) {
        out.i32(slot);
        out.i32(seat);
    });
}
bool RollCallAnswer::decode(const uint8_t* data, uint32_t length) {
    return decodeRecord(*this, data, length, [](ByteReader& in, RollCallAnswer& r) {
        r.slot = in.i32();
        r.seat = in.i32();
    });
}

// The seed and one race per seat: 4 + 6 x 2 = 16 bytes.
RoomBytes RaceRolls::encode() const {
    return encodeRecord<RaceRolls>([&](ByteWriter& out) {
        out.u32(seed);
        for (int16_t race : races) out.i16(race);
    });
}
bool RaceRolls::decode(const uint8_t* data, uint32_t length) {
    return decodeRecord(*this, data, length, [](ByteReader& in, RaceRolls& r) {
        r.seed = in.u32();
        for (int16_t& race : r.races) race = in.i16();
    });
}

// The 9-byte options block and one filler byte, 10 in all, laid out as at the end of `JoinLevels`.
RoomBytes AdvancedOptionsMessage::encode() const {
    return encodeRecord<AdvancedOptionsMessage>([&](ByteWriter& out) {
        writeAdvancedOptions(out, options);
        out.zeros(1);
    });
}
bool AdvancedOptionsMessage::decode(const uint8_t* data, uint32_t length) {
    return decodeRecord(*this, data, length, [](ByteReader& in, AdvancedOptionsMessage& r) {
        readAdvancedOptions(in, r.options);
        in.skip(1);
    });
}

RoomBytes OptionSwitches::encode() const {
    return encodeRecord<OptionSwitches>([&](ByteWriter& out) {
        // The two arrays are interleaved: switch 0's on and lock bytes, then switch 1's, so switch
        // 3 sits at offsets 6 and 7. The length of 14 is a literal in the header, and a new
        // `kOptionSwitchCount` needs it changed as well, or the assert fails and `decode` refuses
        // every message.
        for (int i = 0; i < game::kOptionSwitchCount; ++i) {
            out.u8(on[i]);
            out.u8(locked[i]);
        }
    });
}
bool OptionSwitches::decode(const uint8_t* data, uint32_t length) {
    return decodeRecord(*this, data, length, [](ByteReader& in, OptionSwitches& r) {
        for (int i = 0; i < game::kOptionSwitchCount; ++i) {
            r.on[i] = in.u8();
            r.locked[i] = in.u8();
        }
    });
}

}  // namespace frontend

namespace frontend {

namespace {
// The highest skill code of a revision without a named limit.
constexpr int kTopUnlimitedSkill = 127;
// Upper limit for `values40[0]`; 999 itself still passes.
constexpr int kTopPortrait = 999;
}  // namespace

// Checks what can be checked without knowing the hero: the numbers must fit the tables of the
// running revision. The same summary can therefore pass under one revision and fail under another.
bool heroSummaryValid(const HeroSummary& summary) {
    const rules::HeroRevision& revision = rules::heroRevision();
    // Races and classes count from 0, so a value equal to the count is already out of range: with
    // 8 races, 7 passes and 8 fails. These fields are unsigned and need no test for negatives. The
    // level counts from 1, and 0 is refused.
    if (summary.values40[0] > kTopPortrait || summary.value28 >= revision.races || summary.value30 >= revision.heroClasses ||
        summary.heroLevel < 1 || summary.heroLevel > rules::kTopHeroLevel)
        return false;
    // A negative `lastNamedSkill` means the revision sets no limit, and codes up to 127 are then
    // accepted.
    const int topSkill = revision.lastNamedSkill >= 0 ? revision.lastNamedSkill : kTopUnlimitedSkill;
    // Each slot takes 8 bytes: a 32-bit code, two bytes passed over and a 16-bit level. The 80
    // bytes have room for ten.
    ByteReader in(summary.skills, sizeof summary.skills);
    for (int slot = 0; slot < rules::HeroRecord::kSkillSlots; ++slot) {
        const int32_t code = in.i32();
        in.skip(2);
        const int16_t level = in.i16();
        // An empty slot is skipped whatever its level says, and the loop goes on, since a filled
        // slot may follow an empty one.
        if (code == 0) continue;
        // The code is signed, so negative ones are caught by the lower limit. One bad slot refuses
        // the whole summary; a level of 0 is accepted.
        if (code < 1 || code > topSkill || level < 0) return false;
    }
    return true;
}

}  // namespace frontend
