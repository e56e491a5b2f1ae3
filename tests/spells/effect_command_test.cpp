// The effect command's 321-byte record: every field at its offset, the datakit writer's bytes
// equal to the codec's, a round trip, and the payloads a receiver must refuse.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "datakit/effect_command_writer.h"
#include "spells/effect_command.h"

namespace {

using core::RevisionId;
using spells::EffectCommand;

// A resolved command with every field set, each to a value no other field holds.
EffectCommand filledCommand() {
    EffectCommand c;
    c.casterId = 0x1234;
    c.casterSide = 5;
    // Offset 3 holds 1 in a default command, so the 0 here shows that the byte is really written.
    c.resolveOnHost = 0;
    c.recordCount = 2;
    c.targetCount = 24;
    c.spellKey = 0xA7;
    c.soundNumber = 11;
    c.radius = 15;
    c.sideFilter = 2;
    c.kindFilter = 1;
    c.includeCaster = 1;
    c.hpFilter = 4;
    // The remainder keeps sides between 0 and 6, which unpacking accepts, so this command can also
    // make the round trip. The values fall from -100 to -123, which checks the sign of 16-bit
    // numbers.
    for (size_t i = 0; i < 24; ++i) {
        c.targetSides[i] = static_cast<uint8_t>(i % 7);
        c.targetIds[i] = static_cast<int16_t>(0x0700 + i);
        c.values[i] = static_cast<int16_t>(-100 - static_cast<int>(i));
        c.targetX[i] = static_cast<int16_t>(0x0300 + i);
        c.targetY[i] = static_cast<int16_t>(0x0500 + i);
    }
    c.records[0] = {23, -2, 40, 3, 7, 0x324D4D45};
    c.records[1] = {25, 0x12345678, 0, 0, 0, -1};
    c.attachedVisual = 0x34355A45;
    c.duration = 30000;
    c.casterVisual = 0x33355A45;
    c.targetVisual = 0x32315A45;
    c.action = 47;
    c.tint = -1;
    c.typeCode = 0x58494541;
    c.hpStamp = 0xFEDCBA98;
    c.excludeFlags = 0x08000000;
    c.requireFlags = 0x00010002;
    c.pointX = 300;
    c.pointY = 270;
    return c;
}

// Copies the command into the writer's own struct member by member, so both encoders get equal
// input and only their byte layouts are compared. A field added to the command needs a line here
// too, or the writer would encode its default instead.
datakit::EffectCommandFields fieldsOf(const EffectCommand& c) {
    datakit::EffectCommandFields f;
    f.casterId = c.casterId;
    f.casterSide = c.casterSide;
    f.resolveOnHost = c.resolveOnHost;
    f.recordCount = c.recordCount;
    f.targetCount = c.targetCount;
    f.spellKey = c.spellKey;
    f.soundNumber = c.soundNumber;
    f.radius = c.radius;
    f.sideFilter = c.sideFilter;
    f.kindFilter = c.kindFilter;
    f.includeCaster = c.includeCaster;
    f.hpFilter = c.hpFilter;
    f.targetSides = c.targetSides;
    f.targetIds = c.targetIds;
    for (size_t r = 0; r < 2; ++r) {
        const spells::EffectRecord& e = c.records[r];
        f.records[r] = {e.kind, e.strength, e.param1, e.param2, e.param3, e.param4};
    }
    f.attachedVisual = c.attachedVisual;
    f.duration = c.duration;
    f.casterVisual = c.casterVisual;
    f.targetVisual = c.targetVisual;
    f.action = c.action;
    f.tint = c.tint;
    f.values = c.values;
    f.targetX = c.targetX;
    f.targetY = c.targetY;
    f.typeCode = c.typeCode;
    f.hpStamp = c.hpStamp;
    f.excludeFlags = c.excludeFlags;
    f.requireFlags = c.requireFlags;
    f.pointX = c.pointX;
    f.pointY = c.pointY;
    return f;
}

// Joins width bytes starting at offset at, lowest byte first, so 34 12 reads as 0x1234. The result
// is not sign-extended: a two-byte -1 comes back as 0xFFFF. The width may be at most 4, and at +
// width must stay within the 321 bytes.
uint32_t readLe(const std::array<uint8_t, spells::kEffectCommandBytes>& b, size_t at, size_t width) {
    uint32_t v = 0;
    // The cast comes before the shift because a byte would otherwise be promoted to int, and 0x80
    // or more shifted by 24 reaches its sign bit.
    for (size_t i = 0; i < width; ++i) v |= static_cast<uint32_t>(b[at + i]) << (8 * i);
    return v;
}

TEST(EffectCommandRecord, EveryFieldSitsAtItsOffset) {
    const auto bytes = spells::packEffectCommand(filledCommand());
    static_assert(sizeof bytes == 321);
    struct Field {
        size_t offset, width;
        uint32_t value;
    };
    // Negative values are listed as their bit patterns at the field's width: -2 as 0xFFFFFFFE in
    // four bytes, -100 as 0xFF9C in two. Arrays are probed at their ends, so a wrong element size
    // or count shows: the ids start at 37, and the last is at 37 + 2 * 23 = 83 with 0x0700 + 23 =
    // 0x0717.
    const Field fields[] = {
        {0, 2, 0x1234},        {2, 1, 5},          {3, 1, 0},          {4, 1, 2},
        {5, 1, 24},            {6, 1, 0xA7},       {7, 1, 11},         {8, 1, 15},
        {9, 1, 2},             {10, 1, 1},         {11, 1, 1},         {12, 1, 4},
        {13, 1, 0},            {14, 1, 1},         {36, 1, 23 % 7},    {37, 2, 0x0700},
        {39, 2, 0x0701},       {83, 2, 0x0717},    {85, 4, 23},        {89, 4, 0xFFFFFFFE},
        {93, 4, 40},           {97, 4, 3},         {101, 4, 7},        {105, 4, 0x324D4D45},
        {109, 4, 25},          {113, 4, 0x12345678}, {129, 4, 0xFFFFFFFF}, {133, 4, 0x34355A45},
        {137, 4, 30000},       {141, 4, 0x33355A45}, {145, 4, 0x32315A45}, {149, 2, 47},
        {151, 2, 0xFFFF},      {153, 2, 0xFF9C},   {155, 2, 0xFF9B},   {199, 2, 0xFF85},
        {201, 2, 0x0300},      {247, 2, 0x0317},   {249, 2, 0x0500},   {295, 2, 0x0517},
        {297, 4, 0x58494541},  {301, 4, 0xFEDCBA98}, {305, 4, 0x08000000}, {309, 4, 0x00010002},
        {313, 4, 300},         {317, 4, 270},
    };
    for (const Field& f : fields)
        EXPECT_EQ(readLe(bytes, f.offset, f.width), f.value) << "offset " << f.offset;
}

TEST(EffectCommandRecord, WriterBytesEqualTheCodecsAndRoundTrip) {
    EffectCommand request;  // a plain request: caster, action and two values
    request.casterId = 812;
    request.casterSide = 2;
    request.spellKey = 3;
    request.soundNumber = 11;
    request.casterVisual = 0x33355A45;
    request.action = 20;
    request.values[0] = 110;
    request.values[1] = 1;
    for (const EffectCommand& c : {filledCommand(), request, EffectCommand{}}) {
        const auto packed = spells::packEffectCommand(c);
        const std::vector<uint8_t> written = datakit::effectCommandPayload(fieldsOf(c));
        // Unpacking below is told 321 bytes outright, so a shorter vector has to stop the test
        // here before it is read past its end.
        ASSERT_EQ(written.size(), spells::kEffectCommandBytes);
        EXPECT_EQ(written, std::vector<uint8_t>(packed.begin(), packed.end()));
        EffectCommand back;
        // None of the three commands has caster 99. Without this mark, an unpack that wrote
        // nothing would still pass for the default command, since back would already equal it.
        back.casterId = 99;
        // The filled command uses action 47, which only the current revision accepts; the earlier
        // one already refuses 41.
        ASSERT_TRUE(spells::unpackEffectCommand(written.data(), 321, back, RevisionId::Current));
        EXPECT_EQ(back, c);
    }
    // A default request has no caster and no tint; nothing else is set.
    const auto empty = spells::packEffectCommand(EffectCommand{});
    EXPECT_EQ(readLe(empty, 0, 2), 0xFFFFu);
    EXPECT_EQ(readLe(empty, 151, 2), 0xFFFFu);
    EXPECT_EQ(empty[3], 1);
}

TEST(EffectCommandRecord, PayloadsOfAnotherLengthAreRefused) {
    std::vector<uint8_t> bytes = datakit::effectCommandPayload(fieldsOf(filledCommand()));
    // The extra byte makes the buffer 322 long, so the longest length tried below is backed by
    // real memory.
    bytes.push_back(0);
    const EffectCommand before;
    EffectCommand c;
    for (uint32_t length : {0u, 1u, 320u, 322u}) {
        EXPECT_FALSE(spells::unpackEffectCommand(bytes.data(), length, c)) << length;
        EXPECT_EQ(c, before);
    }
    // The length is right here, so only the null pointer can cause the refusal.
    EXPECT_FALSE(spells::unpackEffectCommand(nullptr, 321, c));
}

TEST(EffectCommandRecord, ValuesTheReceiversIndexWithAreChecked) {
    using Fields = datakit::EffectCommandFields;
    struct Case {
        const char* what;
        void (*change)(Fields&);
        RevisionId revision;
        bool accepted;
    };
    // Limits are tried from both sides: 24 targets pass and 25 fail, side 6 passes and 7 fails.
    // Target sides are checked only up to targetCount: with a count of 3, index 2 matters and
    // index 3 does not. Action 100 is accepted apart from the run that ends at 47, or at 40 in the
    // earlier revision, so 99 and 101 fail.
    const Case cases[] = {
        {"two records, 24 targets",
         [](Fields& f) { f.recordCount = 2; f.targetCount = 24; }, RevisionId::Current, true},
        {"three records", [](Fields& f) { f.recordCount = 3; }, RevisionId::Current, false},
        {"25 targets", [](Fields& f) { f.targetCount = 25; }, RevisionId::Current, false},
        {"255 targets", [](Fields& f) { f.targetCount = 255; }, RevisionId::Current, false},
        {"caster side 6", [](Fields& f) { f.casterSide = 6; }, RevisionId::Current, true},
        {"caster side 7", [](Fields& f) { f.casterSide = 7; }, RevisionId::Current, false},
        {"side 7 of the last counted target",
         [](Fields& f) { f.targetCount = 3; f.targetSides[2] = 7; }, RevisionId::Current, false},
        {"side 200 past the count",
         [](Fields& f) { f.targetCount = 3; f.targetSides[3] = 200; }, RevisionId::Current, true},
        {"any target id",
         [](Fields& f) { f.targetCount = 2; f.targetIds = {-32768, 32767}; }, RevisionId::Current, true},
        {"action 47", [](Fields& f) { f.action = 47; }, RevisionId::Current, true},
        {"action 48", [](Fields& f) { f.action = 48; }, RevisionId::Current, false},
        {"action 100", [](Fields& f) { f.action = 100; }, RevisionId::Current, true},
        {"action 99", [](Fields& f) { f.action = 99; }, RevisionId::Current, false},
        {"action 101", [](Fields& f) { f.action = 101; }, RevisionId::Current, false},
        {"action -1", [](Fields& f) { f.action = -1; }, RevisionId::Current, false},
        {"earlier: action 40", [](Fields& f) { f.action = 40; }, RevisionId::Earlier, true},
        {"earlier: action 41", [](Fields& f) { f.action = 41; }, RevisionId::Earlier, false},
        {"earlier: action 100", [](Fields& f) { f.action = 100; }, RevisionId::Earlier, true},
        // The caster-less form reads neither the caster's side nor the action.
        {"no caster: side 9, action 999",
         [](Fields& f) { f.casterId = -1; f.casterSide = 9; f.action = 999; }, RevisionId::Current, true},
        {"no caster: 25 targets", [](Fields& f) { f.casterId = -1; f.targetCount = 25; }, RevisionId::Current, false},
        // Filters, tiles and tints beyond what the actions know are theirs to ignore.
        {"filters past their values",
         [](Fields& f) { f.sideFilter = 9; f.kindFilter = 9; f.hpFilter = 9; f.tint = -300; f.pointX = 0xFFFFFFFF; },
         RevisionId::Current, true},
    };
    for (const Case& test : cases) {
        Fields fields;
        // The base has to be acceptable by itself, so that a refusal comes from the change alone.
        // It names a caster because the side and the action go unchecked when casterId is -1.
        fields.casterId = 40;
        fields.casterSide = 1;
        fields.action = 2;
        // Applied last, so a case can override the base, as the caster-less ones do by setting
        // casterId to -1.
        test.change(fields);
        const std::vector<uint8_t> bytes = datakit::effectCommandPayload(fields);
        EffectCommand c;
        c.spellKey = 77;
        EXPECT_EQ(spells::unpackEffectCommand(bytes.data(), 321, c, test.revision), test.accepted) << test.what;
        if (test.accepted) {
            EXPECT_EQ(c.action, fields.action) << test.what;
            // Byte 0 is the low byte of casterId: 40 for the base, 0xFF without a caster.
            EXPECT_EQ(spells::packEffectCommand(c)[0], bytes[0]) << test.what;
        } else {
            EXPECT_EQ(c.spellKey, 77) << test.what << ": a refused payload leaves the command alone";
        }
    }
}

}  // namespace
