// The side hero record (300) and hero statistics (700) commands, and the exact bytes of every
// hero record and item command payload: each field of 300 lands at its record offset in both
// revisions while the bytes it does not list stay as they were.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/revision.h"
#include "datakit/item_command_writer.h"
#include "net/command_table.h"
#include "net/hero_record_commands.h"
#include "net/item_records.h"
#include "net/play_services.h"
#include "rules/side_hero_record.h"
#include "world/experience.h"
#include "world/world_state.h"
#include "support/revision_scope.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A record whose every byte differs from its neighbours' (decoded from a pattern).
rules::SideHeroRecord patternRecord(uint8_t seed) {
    Bytes bytes(rules::SideHeroRecord::kSize);
    // With seed 3 the bytes run 3, 10, 17 and so on, wrapping at 256. Because 7 is odd, a value
    // comes back only after 256 bytes, so data written a few bytes off its place shows up in a
    // comparison.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
    bytes[393] = 0;  // the record's one padding byte is always written as zero
    rules::SideHeroRecord record;
    // EXPECT rather than ASSERT, because a fatal gtest assertion can stand only in a function that
    // returns void.
    EXPECT_TRUE(rules::decodeSideHeroRecord(bytes, record));
    return record;
}

// The tests compare records in this encoded form, so a difference is found by record offset, even
// in bytes that no test names as a field.
Bytes encoded(const rules::SideHeroRecord& record) {
    Bytes bytes;
    rules::encodeSideHeroRecord(record, bytes);
    return bytes;
}

// Low byte first: -100 is 0xFF9C, so 0x9C goes to at and 0xFF to at + 1. There is no range check;
// the caller's vector must already reach past at + 1.
void put16(Bytes& b, size_t at, int v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void put32(Bytes& b, size_t at, int32_t v) {
    // The cast to unsigned makes the shift bring in zeros for negative values too. -3 becomes FD
    // FF FF FF, and 0x01020304 becomes 04 03 02 01.
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

// One fixed set of values in which only the side varies. Array elements step by one (attributes 10
// to 13, block320 500 to 516, skills 200 down to 121), so a shifted or swapped element gives a
// wrong byte.
datakit::SideHeroFields heroFields(int side) {
    datakit::SideHeroFields f;
    f.side = static_cast<int16_t>(side);
    f.name = "Varnholt the Grey";
    f.value20 = -3;
    f.value24 = 1234;
    f.value388 = 0x01020304;
    f.value392 = 1;
    for (int i = 0; i < 4; ++i) f.attributes[i] = static_cast<int16_t>(10 + i);
    for (int i = 0; i < 7; ++i) f.values398[i] = static_cast<int16_t>(-100 - i);
    for (int i = 0; i < 17; ++i) f.block320[i] = static_cast<int16_t>(500 + i);
    f.value354 = 77;
    f.value356 = 66;
    f.experience = 4321;
    f.level = 6;
    f.value62 = 12;
    f.value60 = 3;
    f.value44 = 5000;
    f.value382 = 0x0101;
    f.value384 = 0x0202;
    f.value386 = 0x0303;
    for (int i = 0; i < 80; ++i) f.skills[i] = static_cast<uint8_t>(200 - i);
    return f;
}

// The record bytes a 300 with these fields must give, from the record as it was.
Bytes expectedRecord(Bytes record, const datakit::SideHeroFields& f, bool earlier) {
    // The whole 20-byte name field is cleared first, so nothing of the old name survives behind a
    // shorter one. The 17 characters of the sample name leave offsets 17 to 19 at zero.
    std::fill(record.begin(), record.begin() + 20, uint8_t{0});
    // At most 19 characters are copied, which keeps offset 19 as the terminator.
    std::memcpy(record.data(), f.name.data(), std::min<size_t>(f.name.size(), 19));
    put32(record, 20, f.value20);
    put32(record, 24, f.value24);
    put32(record, 388, f.value388);
    record[392] = f.value392;
    for (int i = 0; i < 4; ++i) put16(record, 28 + 2 * static_cast<size_t>(i), f.attributes[i]);
    for (int i = 0; i < 7; ++i) put16(record, 398 + 2 * static_cast<size_t>(i), f.values398[i]);
    // Seventeen values fill offsets 320 to 353, right up to the field at 354. The earlier revision
    // carries 13, ending at 345, so offsets 346 to 353 must keep their old bytes.
    for (int i = 0; i < (earlier ? 13 : 17); ++i) put16(record, 320 + 2 * static_cast<size_t>(i), f.block320[i]);
    put16(record, 354, f.value354);
    put16(record, 356, f.value356);
    put32(record, 36, f.experience);
    put16(record, 40, f.level);
    // The payload fields hold no value for offset 48. The receiver derives it from the level, so
    // the expected bytes must do the same; a change to the experience table moves both sides
    // together.
    put32(record, 48, rules::experienceForLevel(f.level));
    put16(record, 62, f.value62);
    put16(record, 60, f.value60);
    put32(record, 44, f.value44);
    put16(record, 382, f.value382);
    put16(record, 384, f.value384);
    put16(record, 386, f.value386);
    // The skills travel as one raw block of 80 bytes, covering offsets 64 to 143.
    std::memcpy(record.data() + 64, f.skills, 80);
    return record;
}

using testsupport::RevisionScope;

class RecordingPanel : public net::PlayServices {
public:
    // Keeps the regions in call order, so a test can check both which parts were redrawn and in
    // what sequence.
    void redrawPanelRegion(int region) override { regions.push_back(region); }
    std::vector<int> regions;
};

// A world and saved hero records, put back afterwards.
class HeroRecordCommands : public ::testing::Test {
protected:
    // The side hero records are shared by the whole program, so they are copied before a test
    // overwrites them. The world and panel are registered by address and belong to this fixture.
    void SetUp() override {
        saved_ = rules::sideHeroRecords();
        world::setCurrentWorld(&world_);
        net::setPlayServices(&panel);
    }
    // Both pointers are cleared here, while the fixture's members still exist; otherwise later
    // code could reach a destroyed world or panel.
    void TearDown() override {
        net::setPlayServices(nullptr);
        world::setCurrentWorld(nullptr);
        rules::sideHeroRecords() = saved_;
    }
    RecordingPanel panel;

private:
    rules::SideHeroRecords saved_;
    world::WorldState world_;
};

// For each revision a 300 is applied to a patterned record, and the result is compared with the
// old bytes patched by expectedRecord.
TEST_F(HeroRecordCommands, EachFieldLandsAtItsRecordOffsetAndNothingElseChangesInBothRevisions) {
    for (const auto revision : {core::RevisionId::Current, core::RevisionId::Earlier}) {
        SCOPED_TRACE(revision == core::RevisionId::Earlier ? "earlier" : "current");
        // Must come before the table lookup and the apply call, since the length expected for 300
        // depends on the active revision.
        RevisionScope scope(revision);
        const bool earlier = revision == core::RevisionId::Earlier;
        const Bytes payload = datakit::sideHeroRecordPayload(heroFields(2), earlier);
        // The 8 bytes between the two lengths are the four extra 16-bit values of block320.
        ASSERT_EQ(payload.size(), earlier ? 337u : 345u);
        ASSERT_EQ(net::findCommandEntry(300)->length, payload.size());
        rules::SideHeroRecord record = patternRecord(3);
        const Bytes before = encoded(record);
        ASSERT_TRUE(net::applySideHeroRecordTo(payload.data(), static_cast<uint32_t>(payload.size()), record));
        const Bytes after = encoded(record);
        const Bytes expected = expectedRecord(before, heroFields(2), earlier);
        // Comparing byte by byte lets a failure name the exact record offset.
        for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i], expected[i]) << "record offset " << i;
        // The other revision's length changes nothing.
        const Bytes other = datakit::sideHeroRecordPayload(heroFields(2), !earlier);
        EXPECT_FALSE(net::applySideHeroRecordTo(other.data(), static_cast<uint32_t>(other.size()), record));
        EXPECT_EQ(encoded(record), after);
    }
}

TEST_F(HeroRecordCommands, TheSenderPacksWhatTheReceiverWritesBackAndTheNameIsAlwaysTerminated) {
    for (const auto revision : {core::RevisionId::Current, core::RevisionId::Earlier}) {
        RevisionScope scope(revision);
        const bool earlier = revision == core::RevisionId::Earlier;
        // The writer of the tools and the game's sender agree byte for byte.
        const Bytes written = datakit::sideHeroRecordPayload(heroFields(4), earlier);
        rules::SideHeroRecord source;
        ASSERT_TRUE(net::applySideHeroRecordTo(written.data(), static_cast<uint32_t>(written.size()), source));
        // The side is handed over separately because applySideHeroRecordTo fills a record chosen
        // by its caller, and the record does not say whose it is.
        EXPECT_EQ(net::packSideHeroRecord(source, 4), written);
    }
    datakit::SideHeroFields f = heroFields(1);
    // Twenty characters take up offsets 0 to 19. The receiver must keep 19 of them and put a zero
    // in the last byte.
    f.name = std::string(20, 'K');  // fills the field without a terminator
    const Bytes payload = datakit::sideHeroRecordPayload(f, false);
    rules::SideHeroRecord record = patternRecord(9);
    ASSERT_TRUE(net::applySideHeroRecordTo(payload.data(), static_cast<uint32_t>(payload.size()), record));
    // strnlen stops at the field's end, so a missing terminator would give 20 characters and a
    // failed check rather than a read past the name.
    EXPECT_EQ(std::string(record.name, strnlen(record.name, sizeof record.name)), std::string(19, 'K'));
    EXPECT_EQ(record.name[19], '\0');
}

TEST_F(HeroRecordCommands, ASideOutsideZeroToSixChangesNoRecord) {
    // A different seed for each side makes the seven records differ, so a write to the wrong side
    // cannot go unnoticed.
    for (int side = 0; side < 7; ++side) rules::sideHeroRecord(side) = patternRecord(static_cast<uint8_t>(side));
    std::vector<Bytes> before;
    for (int side = 0; side < 7; ++side) before.push_back(encoded(rules::sideHeroRecord(side)));
    // The first number past the range, a negative one, and one too large for a single byte.
    for (int side : {7, -1, 300}) {
        const Bytes payload = datakit::sideHeroRecordPayload(heroFields(side), false);
        // Unlike applySideHeroRecordTo, this call picks the record from the side inside the
        // payload, so the result is judged by the records themselves.
        net::applySideHeroRecord(payload.data(), static_cast<uint32_t>(payload.size()), 100);
    }
    for (int side = 0; side < 7; ++side) EXPECT_EQ(encoded(rules::sideHeroRecord(side)), before[static_cast<size_t>(side)]);
    // Side 2 is taken.
    const Bytes payload = datakit::sideHeroRecordPayload(heroFields(2), false);
    // The same kind of payload with a valid side does take effect, which shows that the side was
    // the reason the others were ignored.
    net::applySideHeroRecord(payload.data(), static_cast<uint32_t>(payload.size()), 100);
    EXPECT_EQ(std::string(rules::sideHeroRecord(2).name), "Varnholt the Grey");
    EXPECT_EQ(rules::sideHeroRecord(2).levelExperience, rules::experienceForLevel(6));
}

TEST_F(HeroRecordCommands, HeroStatsSetAttributesLevelAndSkillLevelsAndRedrawTheHeroParts) {
    rules::sideHeroRecord(3) = patternRecord(5);
    // The codes are read before the command is applied, from the first, second and last skill, to
    // prove later that only the levels moved.
    const int32_t codes[3] = {rules::sideHeroRecord(3).skills[0].code, rules::sideHeroRecord(3).skills[1].code,
                              rules::sideHeroRecord(3).skills[9].code};
    const Bytes payload = datakit::heroStatsPayload(3, {9, 8, 7, 6}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 12);
    net::applyHeroStats(payload.data(), static_cast<uint32_t>(payload.size()), 100);
    const rules::SideHeroRecord& r = rules::sideHeroRecord(3);
    EXPECT_EQ(r.attributes[0], 9);
    EXPECT_EQ(r.attributes[3], 6);
    EXPECT_EQ(r.level, 12);
    // The levels sent are 1 to 10, so skill s must hold s + 1; an off-by-one in the order would
    // fail here.
    for (int s = 0; s < 10; ++s) EXPECT_EQ(r.skills[s].level, s + 1);
    EXPECT_EQ(r.skills[0].code, codes[0]);  // the skills themselves stay
    EXPECT_EQ(r.skills[1].code, codes[1]);
    EXPECT_EQ(r.skills[9].code, codes[2]);
    EXPECT_EQ(panel.regions, (std::vector<int>{2, 3}));
    // What a side's record gives is what 700 carries.
    const auto packed = net::packHeroStats(net::heroStatsOf(3));
    EXPECT_EQ(Bytes(packed.begin(), packed.end()), payload);

    const Bytes side7 = datakit::heroStatsPayload(7, {1, 1, 1, 1}, {}, 1);
    net::applyHeroStats(side7.data(), static_cast<uint32_t>(side7.size()), 100);
    // Still the two redraws from side 3: a refused side must not touch the panel either.
    EXPECT_EQ(panel.regions.size(), 2u);
}

// Every payload the tools write reads back and packs again to the same bytes, at the length the
// code table gives; a byte more or less is refused.
TEST(ItemCommandPayloads, EveryPayloadRoundTripsExactly) {
    using namespace net;
    datakit::PutItemFields put;
    put.item = datakit::itemSlotOf(3, 17, 15);
    // All four bytes differ and the top bit is set, so a wrong byte order or a narrowed field
    // would change the value.
    put.item.values[2] = 0xDEADBEEF;
    put.unique = 17;
    put.slot = 9;
    put.holderId = 2005;
    put.holderIsPile = false;
    put.keepUnique = true;
    put.count = -2;
    put.side = 1;
    put.writeHeroRecord = true;
    const datakit::PileFigureValues figure{5, 6, 2, 3, 4};
    // Each case pairs a command code with the tool-written payload and a function that unpacks and
    // repacks it. The values include negatives and 70000, which does not fit in 16 bits, so a
    // field cut short comes back changed.
    const struct {
        uint16_t code;
        Bytes bytes;
        std::function<Bytes(const Bytes&)> repack;
    } cases[] = {
        {700, datakit::heroStatsPayload(1, {1, -2, 3, 4}, {5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, 15),
         [](const Bytes& b) { HeroStatsCommand c; EXPECT_TRUE(unpackHeroStats(b.data(), static_cast<uint32_t>(b.size()), c)); auto p = packHeroStats(c); return Bytes(p.begin(), p.end()); }},
        {400, datakit::itemFromTablePayload(7, 1, 12001, -1, 3, 2),
         [](const Bytes& b) { ItemFromTableCommand c; EXPECT_TRUE(unpackItemFromTable(b.data(), static_cast<uint32_t>(b.size()), c)); auto p = packItemFromTable(c); return Bytes(p.begin(), p.end()); }},
        {401, datakit::itemPilePayload(40, 30, 12002, true, 4, 2, &figure),
         [](const Bytes& b) { ItemPileCommand c; EXPECT_TRUE(unpackItemPile(b.data(), static_cast<uint32_t>(b.size()), c)); auto p = packItemPile(c); return Bytes(p.begin(), p.end()); }},
        {402, datakit::itemTransferPayload(true, 12003, 2, 1, 44, true, 3),
         [](const Bytes& b) { ItemTransferCommand c; EXPECT_TRUE(unpackItemTransfer(b.data(), static_cast<uint32_t>(b.size()), c)); auto p = packItemTransfer(c); return Bytes(p.begin(), p.end()); }},
        {403, datakit::putItemPayload(put),
         [](const Bytes& b) { PutItemCommand c; EXPECT_TRUE(unpackPutItem(b.data(), static_cast<uint32_t>(b.size()), c)); auto p = packPutItem(c); return Bytes(p.begin(), p.end()); }},
        {404, datakit::takeItemPayload(true, 12004, 1, -1, 0),
         [](const Bytes& b) { TakeItemCommand c; EXPECT_TRUE(unpackTakeItem(b.data(), static_cast<uint32_t>(b.size()), c)); auto p = packTakeItem(c); return Bytes(p.begin(), p.end()); }},
        {405, datakit::pileHiddenPayload(true, 12005, -1),
         [](const Bytes& b) { PileHiddenCommand c; EXPECT_TRUE(unpackPileHidden(b.data(), static_cast<uint32_t>(b.size()), c)); auto p = packPileHidden(c); return Bytes(p.begin(), p.end()); }},
        {406, datakit::pileValuePayload(200, 12006),
         [](const Bytes& b) { PileValueCommand c; EXPECT_TRUE(unpackPileValue(b.data(), static_cast<uint32_t>(b.size()), c)); auto p = packPileValue(c); return Bytes(p.begin(), p.end()); }},
        {407, datakit::pileCountPayload(12007, -5),
         [](const Bytes& b) { PileCountCommand c; EXPECT_TRUE(unpackPileCount(b.data(), static_cast<uint32_t>(b.size()), c)); auto p = packPileCount(c); return Bytes(p.begin(), p.end()); }},
        {408, datakit::dropItemsPayload(-1, 70000, -3),
         [](const Bytes& b) { DropItemsCommand c; EXPECT_TRUE(unpackDropItems(b.data(), static_cast<uint32_t>(b.size()), c)); auto p = packDropItems(c); return Bytes(p.begin(), p.end()); }},
        {409, datakit::clearCarriedPayload(-300),
         [](const Bytes& b) { int16_t side = 0; EXPECT_TRUE(unpackClearCarried(b.data(), static_cast<uint32_t>(b.size()), side)); auto p = packClearCarried(side); return Bytes(p.begin(), p.end()); }},
    };
    for (const auto& c : cases) {
        // Adds the command code to failures, including those raised inside the repack functions.
        SCOPED_TRACE(c.code);
        EXPECT_EQ(c.bytes.size(), net::findCommandEntry(c.code)->length);
        EXPECT_EQ(c.repack(c.bytes), c.bytes);
    }
    // Named fields are where the tools put them.
    PutItemCommand c;
    // A round trip would still pass if unpack and pack misplaced two fields in the same way, so
    // 403 is also checked field by field.
    const Bytes bytes = datakit::putItemPayload(put);
    ASSERT_TRUE(unpackPutItem(bytes.data(), static_cast<uint32_t>(bytes.size()), c));
    EXPECT_EQ(c.item.itemIndex(), 3);
    // The item's own unique number comes from the second argument of itemSlotOf and is separate
    // from the command's unique field; both are 17 here.
    EXPECT_EQ(slotUnique(c.item), 17);
    EXPECT_EQ(c.item.values[2], 0xDEADBEEFu);
    EXPECT_EQ(c.unique, 17);
    EXPECT_EQ(c.slot, 9);
    EXPECT_EQ(c.holderId, 2005);
    EXPECT_EQ(c.holderIsPile, 0);
    EXPECT_EQ(c.keepUnique, 1);
    EXPECT_EQ(c.count, -2);
    EXPECT_EQ(c.side, 1);
    EXPECT_EQ(c.writeHeroRecord, 1);
    Bytes longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(unpackPutItem(longer.data(), static_cast<uint32_t>(longer.size()), c));
    // The buffer is unchanged and only the stated length is one short, so the refusal rests on the
    // length argument.
    EXPECT_FALSE(unpackPutItem(bytes.data(), static_cast<uint32_t>(bytes.size() - 1), c));
}

}  // namespace
