// Saved games: the envelope's sizes and checks, the atomic replacement of the file, the header's
// bytes, title, time and thumbnail, the check of a file's chunks before any load, and the chunks
// read after the world.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ai/computer_player.h"
#include "ai/computer_player_set.h"
#include "ai/computer_player_state.h"
#include "campaign/campaign.h"
#include "campaign/campaign_battle_map.h"
#include "campaign/trigger_runtime.h"
#include "core/dice.h"
#include "core/revision.h"
#include "core/settings.h"
#include "datakit/ai_state_writer.h"
#include "frontend/game_state_region.h"
#include "game/game_mode.h"
#include "game/game_setup.h"
#include "frontend/retinue.h"
#include "frontend/saved_game.h"
#include "platform/byte_io.h"
#include "platform/files.h"
#include "rules/fixed_state_region.h"
#include "rules/resources.h"
#include "support/temp_folder.h"
#include "ui/screen_state_chunk.h"
#include "view/fog_map.h"
#include "view/weather_chunk.h"
#include "world/marker_groups.h"
#include "world/object_registry.h"
#include "world/save_chunk.h"

namespace {

using Bytes = std::vector<uint8_t>;
using world::chunkTag;

// The bytes follow from the index alone, so a decrypted copy can be checked against a fresh call.
// Without the shifted term the pattern would repeat every 256 bytes. With it byte 0 is 0, byte 256
// is 1 and byte 2048 is 8, so blocks delivered in the wrong order show up.
Bytes pattern(size_t size) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 131 + (i >> 8));
    return bytes;
}

// The result of the read is not checked here, so a caller has to compare the size or the content
// it gets back.
Bytes readFile(const std::string& path) {
    std::vector<unsigned char> bytes;
    platform::readWholeFile(path, bytes);
    return Bytes(bytes.begin(), bytes.end());
}

// A failed ASSERT in a helper returns from the helper alone; the calling test runs on with the
// failure recorded.
void writeFile(const std::string& path, const Bytes& bytes) {
    ASSERT_TRUE(platform::writeFileAtomically(path, bytes.data(), bytes.size()));
}

TEST(SaveEnvelope, SizesAndRoundTrips) {
    // Every started block of 2048 plain bytes costs four more bytes in the file. 2048 is one
    // block, 2048 + 4 = 2052; 2049 starts a second, 2049 + 8 = 2057; nothing at all makes an empty
    // file.
    const struct {
        size_t plain, file;
    } cases[] = {{0, 0}, {1, 5}, {2047, 2051}, {2048, 2052}, {2049, 2057}, {4096, 4104}};
    for (const auto& c : cases) {
        const Bytes plain = pattern(c.plain);
        const Bytes file = frontend::encryptSaveBytes(plain.data(), plain.size());
        EXPECT_EQ(file.size(), c.file) << c.plain;
        Bytes back;
        // SIZE_MAX as the limit asks for the whole file; the header test further down passes a
        // smaller limit and gets a prefix.
        ASSERT_TRUE(frontend::decryptSaveBytes(file.data(), file.size(), SIZE_MAX, back)) << c.plain;
        EXPECT_EQ(back, plain) << c.plain;
        // The comparison takes 16 bytes of each side, more than the plain texts of 0 and 1 byte
        // hold. File bytes 0 to 3 are the first block's check value, so the enciphered data is
        // compared from byte 4.
        if (c.plain >= 16) {
            EXPECT_NE(Bytes(file.begin() + 4, file.begin() + 20), Bytes(plain.begin(), plain.begin() + 16));
        }
    }
}

TEST(SaveEnvelope, AFlippedByteFailsTheWholeFile) {
    const Bytes plain = pattern(5000);
    // 5000 bytes make blocks of 2048, 2048 and 904, so the file has 5012 bytes. Offset 1 lies in
    // the first check value, 2054 in the second one (2052 to 2055), and 5011 is the end of the
    // short last block.
    const Bytes file = frontend::encryptSaveBytes(plain.data(), plain.size());
    // A check value, a first block's byte, the last block's last byte.
    for (size_t at : {size_t{1}, size_t{100}, size_t{2052 + 2}, file.size() - 1}) {
        Bytes damaged = file;
        damaged[at] ^= 0x10;
        Bytes back;
        EXPECT_FALSE(frontend::decryptSaveBytes(damaged.data(), damaged.size(), SIZE_MAX, back)) << at;
    }
}

TEST(SaveEnvelope, TheHeaderReadStopsAfterFortyTwoBlocks) {
    // 100000 bytes fill 49 blocks, well beyond what the header needs. 41 blocks would give 83968
    // bytes, short of the header's last field, which reaches offset 84039, so the 42nd has to be
    // read as well.
    const Bytes plain = pattern(100000);
    Bytes file = frontend::encryptSaveBytes(plain.data(), plain.size());
    file[42 * 2052 + 10] ^= 1;  // inside the 43rd block
    Bytes back;
    // The limit is rounded up to whole blocks, hence 42 * 2048 = 86016 bytes come back. The
    // changed byte at 86194 lies behind them and must not be looked at.
    ASSERT_TRUE(frontend::decryptSaveBytes(file.data(), file.size(), frontend::kSaveHeaderSizeBytes, back));
    EXPECT_EQ(back.size(), 42u * 2048);
    EXPECT_TRUE(std::equal(back.begin(), back.end(), plain.begin()));
    // The same file without the limit is refused, which shows that the changed byte does count
    // once its block is read.
    EXPECT_FALSE(frontend::decryptSaveBytes(file.data(), file.size(), SIZE_MAX, back));
}

TEST(SaveEnvelope, TheKeyIsASetting) {
    EXPECT_EQ(frontend::saveFileKey().size(), 24u);
    const Bytes plain = pattern(300);
    const Bytes file = frontend::encryptSaveBytes(plain.data(), plain.size());
    // The replacement has 24 characters like the default. It is set after encrypting, so the file
    // is written under one key and read under the other.
    frontend::setSaveFileKey("another key of 24 chars!");
    Bytes back;
    ASSERT_TRUE(frontend::decryptSaveBytes(file.data(), file.size(), SIZE_MAX, back));  // the check covers the enciphered bytes
    EXPECT_NE(back, plain);
    // The key outlives the test, so the default goes back for the tests that follow.
    frontend::setSaveFileKey(frontend::kDefaultSaveKey);
}

class SaveFiles : public ::testing::Test {
protected:
    // gtest runs TearDown after a fatal failure too, so a write failure armed by one test does not
    // carry over into the next.
    void TearDown() override { frontend::failSaveWriteForTest(0); }
    testsupport::TempFolder folder_;
};

TEST_F(SaveFiles, FilesRoundTripAndAFailedCheckWritesNothing) {
    const Bytes plain = pattern(6000);
    writeFile(folder_ / "plain", plain);
    // 6000 bytes are three blocks, so the file grows by 12 bytes to 6012.
    ASSERT_TRUE(frontend::encryptSaveFile((folder_ / "plain").c_str(), (folder_ / "Hero.ZQ3").c_str()));
    EXPECT_EQ(readFile(folder_ / "Hero.ZQ3").size(), 6012u);
    ASSERT_TRUE(frontend::decryptSaveFile((folder_ / "Hero.ZQ3").c_str(), (folder_ / "back").c_str()));
    EXPECT_EQ(readFile(folder_ / "back"), plain);
    // A limit of 100 still yields one complete block, because a block can be checked and
    // deciphered only as a whole.
    ASSERT_TRUE(frontend::decryptSaveHeader((folder_ / "Hero.ZQ3").c_str(), (folder_ / "head").c_str(), 100));
    EXPECT_EQ(readFile(folder_ / "head").size(), 2048u);

    Bytes damaged = readFile(folder_ / "Hero.ZQ3");
    // Byte 3000 belongs to the second block (file bytes 2052 to 4103). The first block is still
    // good, so this also shows that no partial output is left when a later block fails.
    damaged[3000] ^= 4;
    writeFile(folder_ / "Bad.ZQ3", damaged);
    EXPECT_FALSE(frontend::decryptSaveFile((folder_ / "Bad.ZQ3").c_str(), (folder_ / "out").c_str()));
    EXPECT_FALSE(platform::fileExists(folder_ / "out"));
}

TEST_F(SaveFiles, AFailedWriteKeepsTheOldSaveAndLeavesNoTemporaryFile) {
    const Bytes old = pattern(100);
    writeFile(folder_ / "Hero.ZQ3", old);
    writeFile(folder_ / "plain", pattern(5000));  // three blocks: six writes
    // Three blocks and six writes mean two writes per block. Failing each of them in turn covers a
    // break at the start, between blocks and at the very end; the old save has to survive byte for
    // byte each time.
    for (int n = 1; n <= 6; ++n) {
        frontend::failSaveWriteForTest(n);
        EXPECT_FALSE(frontend::encryptSaveFile((folder_ / "plain").c_str(), (folder_ / "Hero.ZQ3").c_str())) << n;
        EXPECT_EQ(readFile(folder_ / "Hero.ZQ3"), old) << n;
        EXPECT_FALSE(platform::fileExists(folder_ / "Hero.ZQ3.tmp")) << n;
    }
    // With the seventh write armed and only six made, the save goes through. That shows the loop
    // above reached every write. The file then has 5000 + 12 bytes.
    frontend::failSaveWriteForTest(7);
    EXPECT_TRUE(frontend::encryptSaveFile((folder_ / "plain").c_str(), (folder_ / "Hero.ZQ3").c_str()));
    EXPECT_EQ(readFile(folder_ / "Hero.ZQ3").size(), 5012u);
    EXPECT_FALSE(platform::fileExists(folder_ / "Hero.ZQ3.tmp"));
}

// ---- the header

TEST(SaveHeaderBytes, FieldsAtTheirOffsets) {
    // The header lives on the heap because its thumbnail alone takes 173 * 242 * 2 = 83732 bytes.
    auto header = std::make_unique<ui::SaveHeader>();
    header->gameMode = 2;
    header->gameClock = 0x01020304;
    header->die = 32000;
    header->setupPlayerCount = 3;
    header->localSide = 4;
    header->displayClass = 1;
    header->viewColumn = 77;
    header->viewRow = 88;
    header->countdownElapsed = 5000;
    header->countdownDuration = 60000;
    header->countdownValue = 9;
    header->victoryCounters[0] = 0xAB;
    header->thumbnail[0][0] = 0x1234;
    header->thumbnail[172][241] = 0xF00F;
    std::strcpy(header->title, "Hero  -  Map");
    std::strcpy(header->time, "12:00:00");
    // The filler makes a byte the writer skips visible: offset 84039, the end of the time field,
    // must read 0 and not 0xEE.
    Bytes bytes(frontend::kSaveHeaderSizeBytes, 0xEE);
    frontend::writeSaveHeader(bytes.data(), *header);
    platform::ByteReader at(bytes);
    // The thumbnail starts at 50, so its last pixel is at 50 + (172 * 242 + 241) * 2 = 83780 and
    // the title follows at 83782. The title's 128 bytes put the time at 83910, and its 130 bytes
    // end at 84039. The values at 16 and 34 are not set by this test; they have to be there
    // anyway.
    const struct {
        size_t offset;
        int width;
        int64_t value;
    } fields[] = {{0, 2, 2},    {4, 4, 0x01020304}, {8, 2, 32000}, {10, 2, 3},    {12, 2, 4},       {14, 2, 1},
                  {16, 2, 3},   {18, 2, 77},        {20, 2, 88},   {24, 4, 5000}, {28, 4, 60000},   {32, 2, 9},
                  {34, 1, 1},   {36, 1, 0xAB},      {50, 2, 0x1234}, {83780, 2, 0xF00F}, {83782, 1, 'H'}, {83910, 1, '1'},
                  {84039, 1, 0}};
    for (const auto& f : fields) {
        // Each field gets a reader over just its own width, so one wrong offset does not shift the
        // fields checked after it.
        platform::ByteReader r(bytes.data() + f.offset, static_cast<size_t>(f.width));
        const int64_t value = f.width == 1 ? r.u8() : f.width == 2 ? r.u16() : static_cast<int64_t>(r.u32());
        EXPECT_EQ(value, f.value) << f.offset;
    }
    auto back = std::make_unique<ui::SaveHeader>();
    ASSERT_TRUE(frontend::readSaveHeaderBytes(bytes.data(), bytes.size(), *back));
    EXPECT_EQ(std::memcmp(back->thumbnail, header->thumbnail, sizeof header->thumbnail), 0);
    EXPECT_STREQ(back->title, "Hero  -  Map");
    EXPECT_EQ(back->viewRow, 88);
    // One byte less than the header's size is refused, even though only the tail of the time field
    // is missing.
    EXPECT_FALSE(frontend::readSaveHeaderBytes(bytes.data(), bytes.size() - 1, *back));
}

TEST(SaveHeaderBytes, TitleAndTimeTextsAreCutToTheirFields) {
    char title[ui::kSaveTitleSize];
    frontend::formatSaveTitle(title, sizeof title, "Aldric", "The Long March");
    EXPECT_STREQ(title, "Aldric  -  The Long March");
    // The name alone is longer than the field, so the map's title is lost entirely: 127 characters
    // stay, plus the terminator.
    frontend::formatSaveTitle(title, sizeof title, std::string(200, 'x').c_str(), "Map");
    EXPECT_EQ(std::strlen(title), 127u);

    std::tm time{};
    // A tm counts years from 1900 and months from 0, so 126 and 11 mean December 2026, and weekday
    // 6 is Saturday. The weekday is set by hand because nothing here derives it from the date.
    time.tm_year = 126;
    time.tm_mon = 11;
    time.tm_mday = 5;
    time.tm_wday = 6;
    time.tm_hour = 9;
    time.tm_min = 7;
    time.tm_sec = 3;
    char text[ui::kSaveTimeSize];
    // The last argument chooses the date's form: true gives names with the month before the day,
    // false gives numbers with the day first.
    frontend::formatSaveTime(text, sizeof text, time, true);
    EXPECT_STREQ(text, "09:07:03  -  Sat, Dec 05, 2026");
    frontend::formatSaveTime(text, sizeof text, time, false);
    EXPECT_STREQ(text, "09:07:03  -  05/12/2026");

    // A long text from a file stays terminated inside its field.
    auto header = std::make_unique<ui::SaveHeader>();
    // No byte here is a terminator, so both texts fill their fields completely. The reader must
    // end them itself: 127 of 128 characters remain for the title and 129 of 130 for the time.
    Bytes bytes(frontend::kSaveHeaderSizeBytes, 'A');
    ASSERT_TRUE(frontend::readSaveHeaderBytes(bytes.data(), bytes.size(), *header));
    EXPECT_EQ(std::strlen(header->title), 127u);
    EXPECT_EQ(std::strlen(header->time), 129u);
}

// A 484 x 346 picture of one pixel value, with one 2 x 2 block of four different pixels.
TEST(SaveThumbnail, AveragesPerChannelLaysTheFrameAndStoresFiveSixFive) {
    struct Case {
        bool rgb555;
        uint16_t block[4];
        uint16_t stored;
    };
    // Each channel is averaged on its own and rounded down: red (31 + 31) / 4 = 15, blue (1 + 2 +
    // 3 + 4) / 4 = 2. Green has six bits when stored, so the five-bit average of 15 from a 5-5-5
    // picture is doubled to 30. Averaging whole pixel words would let one channel run into the
    // next.
    const Case cases[] = {
        // 5-6-5: red 31,31,0,0 -> 15; green 63,0,63,0 -> 31; blue 1,2,3,4 -> 2.
        {false, {0xF800 | 0x07E0 | 1, 0xF800 | 2, 0x07E0 | 3, 4}, static_cast<uint16_t>(15 << 11 | 31 << 5 | 2)},
        // 5-5-5: red 31,31,0,0 -> 15; green 31,0,31,0 -> 15; blue 1,2,3,4 -> 2; stored as 5-6-5.
        {true, {0x7C00 | 0x03E0 | 1, 0x7C00 | 2, 0x03E0 | 3, 4}, static_cast<uint16_t>(15 << 11 | 30 << 5 | 2)},
    };
    for (const Case& c : cases) {
        // The surface is larger than the picture and the picture is inset, so mixing up the row
        // length and the picture's width, or dropping the offset, moves the block and fails the
        // test.
        const int width = 500, height = 400, left = 4, top = 6;
        std::vector<uint16_t> pixels(static_cast<size_t>(width * height), 0);
        auto at = [&](int x, int y) -> uint16_t& { return pixels[static_cast<size_t>(y * width + x)]; };
        // The block starts at column 20, row 10 of the picture. Halving gives thumbnail column 10,
        // row 5, which is read back as thumbnail[5][10].
        at(left + 20, top + 10) = c.block[0];
        at(left + 21, top + 10) = c.block[1];
        at(left + 20, top + 11) = c.block[2];
        at(left + 21, top + 11) = c.block[3];
        // A 20 x 10 frame, black but for one pixel.
        std::vector<uint16_t> frame(200, 0);
        // Row 3, column 2 of the frame lands unscaled on thumbnail[3][2]: the picture is shrunk,
        // the frame is not.
        frame[3 * 20 + 2] = 0x001F;
        auto thumb = std::make_unique<ui::SaveHeader>();
        frontend::shrinkThumbnail(pixels.data(), width, width, height, left, top, c.rgb555, frame.data(), 20, 20, 10,
                                  thumb->thumbnail);
        EXPECT_EQ(thumb->thumbnail[5][10], c.stored) << c.rgb555;
        EXPECT_EQ(thumb->thumbnail[3][2], 0x001F) << c.rgb555;  // the frame's pixel, in both forms blue 31
        EXPECT_EQ(thumb->thumbnail[0][0], 0) << c.rgb555;       // black frame pixels let the picture through
        EXPECT_EQ(thumb->thumbnail[172][241], 0) << c.rgb555;
    }
}

// ---- the check before a load

Bytes chunk(uint32_t tag, size_t body) {
    Bytes out;
    platform::ByteWriter w(out);
    world::writeChunkHead(w, tag, static_cast<uint32_t>(body + 8));
    w.zeros(body);
    return out;
}

// The name only serves the tests for finding or skipping a part. What reaches the file is the
// bytes, and the save header counts as a part too.
struct Part {
    const char* name;
    Bytes bytes;
};

// The order of the parts is the order the check demands, and several tests address them by index
// (3 SDIG, 5 MAPH, 6 SDIS, 11 SREC, 15 SGPS), so a part inserted in the middle shifts those tests.
// The revision changes the sizes of SGDC, SFWC and SGCL. Each call also resets the global retinue
// state.
std::vector<Part> soundParts(core::RevisionId revision) {
    const bool earlier = revision == core::RevisionId::Earlier;
    return {
        {"header", Bytes(frontend::kSaveHeaderSizeBytes)},
        {"SSHC", chunk(frontend::kScenarioHeaderTag, 352)},
        {"SGDC", chunk(rules::kFixedStateRegionTag, frontend::gameStateRegionSize(revision))},
        {"SDIG", chunk(ui::kScreenStateChunkTag, ui::kScreenStateBodySize)},
        {"SAIE", chunk(frontend::kComputerPlayersEndTag, 0)},
        {"MAPH", chunk(chunkTag("MAPH"), 64)},
        {"SDIS", [] {
             // This chunk's size field does not hold its length. It carries a fixed word in its
             // low two bytes with the upper two zero, and the same chunk with its true length
             // there is refused as damaged.
             Bytes b = chunk(chunkTag("SDIS"), world::kIdTablePayloadSize);
             b[4] = static_cast<uint8_t>(world::kIdTableSizeWord);
             b[5] = static_cast<uint8_t>(world::kIdTableSizeWord >> 8);
             b[6] = b[7] = 0;
             return b;
         }()},
        {"SLRM", chunk(chunkTag("SLRM"), 12)},
        {"SSHM", chunk(chunkTag("SSHM"), 12)},
        {"SDSF", chunk(chunkTag("SDSF"), 40)},
        {"SEVC", chunk(campaign::kTriggerRuntimeChunk, 8)},
        {"SREC", [] {
             // Nothing chosen, nothing bought.
             frontend::retinueState() = {};
             // This body comes from the real writer rather than from zeros, so it follows the
             // writer's layout.
             Bytes b;
             platform::ByteWriter w(b);
             frontend::saveRetinueChunk(w);
             return b;
         }()},
        {"SOLC", chunk(view::kWeatherChunkTag, view::kWeatherChunkBodySize)},
        {"SFWC", chunk(view::kFogChunkTag, (earlier ? view::kFogChunkLengthEarlier : view::kFogChunkLength) - 8)},
        {"SGCL", chunk(chunkTag("SGCL"), (earlier ? world::kEarlierMarkerChunkSize : world::kMarkerChunkSize) - 8)},
        {"SGPS", chunk(frontend::kPlaySettingsTag, 178)},
        {"SGDR", chunk(frontend::kGameDiceTag, frontend::kGameDiceChunkSize - 8)},
    };
}

// Leaving a part out closes the gap: the chunks after it move up, as in a file that never had it.
Bytes joinParts(const std::vector<Part>& parts, const char* skip = nullptr) {
    Bytes out;
    for (const Part& p : parts)
        if (!skip || std::strcmp(p.name, skip) != 0) out.insert(out.end(), p.bytes.begin(), p.bytes.end());
    return out;
}

TEST(SaveCheck, ASoundFileAndEachMissingRequiredChunk) {
    const std::vector<Part> parts = soundParts(core::RevisionId::Current);
    const Bytes sound = joinParts(parts);
    EXPECT_EQ(frontend::checkSaveBytes(sound.data(), sound.size()).status, frontend::SaveCheckStatus::Sound);
    // Each row drops one chunk from the sound file. A missing required chunk damages the file; a
    // missing optional one leaves it sound, and the loader has to cope without it. The header and
    // SAIE are not among the rows.
    const struct {
        const char* skipped;
        bool required;
    } cases[] = {{"SSHC", false}, {"SGDC", true}, {"SDIG", true}, {"MAPH", true}, {"SDIS", true}, {"SLRM", false},
                 {"SSHM", false}, {"SDSF", false}, {"SEVC", true}, {"SREC", true}, {"SOLC", true}, {"SFWC", true},
                 {"SGCL", false}, {"SGPS", false}, {"SGDR", false}};
    for (const auto& c : cases) {
        const Bytes file = joinParts(parts, c.skipped);
        EXPECT_EQ(frontend::checkSaveBytes(file.data(), file.size()).status,
                  c.required ? frontend::SaveCheckStatus::Damaged : frontend::SaveCheckStatus::Sound)
            << c.skipped;
    }
}

// The retinue's chunk is 80 bytes of sound values, or the file is damaged.
TEST(SaveCheck, TheRetinueChunkOfAnotherLengthOrWithBadValues) {
    const std::vector<Part> parts = soundParts(core::RevisionId::Current);
    const size_t srec = 11;
    // The index is tied to the order in soundParts; this stops the test if the list has shifted,
    // before the cases change the wrong chunk.
    ASSERT_STREQ(parts[srec].name, "SREC");
    // The body starts at byte 8 of the chunk and its numbers are little-endian. 0xFF in byte 3
    // sets the sign of the first 32-bit count, and 0x84, 0x03 read as 0x0384 = 900. A sound body
    // has 80 - 8 = 72 bytes, so 76 is four too many.
    const struct {
        const char* what;
        std::function<void(Bytes&)> change;
    } cases[] = {
        {"empty", [](Bytes& b) { b = chunk(frontend::kRetinueTag, 0); }},
        {"four bytes more", [](Bytes& b) { b = chunk(frontend::kRetinueTag, 76); }},
        {"a negative count", [](Bytes& b) { b[8 + 3] = 0xFF; }},
        {"a flag of 3", [](Bytes& b) { b[8 + 64] = 3; }},
        {"type 900", [](Bytes& b) { b[8 + 32] = 0x84; b[8 + 33] = 0x03; b[8 + 34] = b[8 + 35] = 0; }},
    };
    for (const auto& c : cases) {
        std::vector<Part> changed = parts;
        c.change(changed[srec].bytes);
        const Bytes file = joinParts(changed);
        EXPECT_EQ(frontend::checkSaveBytes(file.data(), file.size()).status, frontend::SaveCheckStatus::Damaged) << c.what;
    }
}

// A computer player of a side with one construction at (site, site), then the end head.
Bytes computerPlayers(int side, int site) {
    datakit::AiStatePlayer player;
    player.side = static_cast<int16_t>(side);
    player.roster = {{100, 0x41, -1}};
    const auto at = static_cast<int16_t>(site);
    // The request names 100, the id of the single roster entry, so the two belong together. The
    // site fills all four coordinates, which lets one argument push the whole construction off the
    // largest map.
    player.requests = {{0, 100, 0x42, 2, 0, {at, at, at, at}}};
    return datakit::aiStateBytes({player}, false);
}

TEST(SaveCheck, BadHeadsSizesOrderAndTheOtherRevision) {
    const std::vector<Part> parts = soundParts(core::RevisionId::Current);
    struct Case {
        const char* what;
        void (*change)(std::vector<Part>&);
        frontend::SaveCheckStatus expected;
    };
    // The size field is at bytes 4 to 7 of a chunk. Setting byte 4 of MAPH (size 72) to 4 makes it
    // smaller than its own head, and 0x7F in byte 6 adds over 8 million, far past the end. SGPS
    // may be shorter than its 178 bytes but not longer. The end head of the computer players is
    // the last 8 bytes of their part.
    const Case cases[] = {
        {"size below a head", [](std::vector<Part>& p) { p[5].bytes[4] = 4; }, frontend::SaveCheckStatus::Damaged},
        {"size past the end", [](std::vector<Part>& p) { p.back().bytes[6] = 0x7F; }, frontend::SaveCheckStatus::Damaged},
        {"SDIS with a size word of its length", [](std::vector<Part>& p) { p[6].bytes = chunk(chunkTag("SDIS"), world::kIdTablePayloadSize); },
         frontend::SaveCheckStatus::Damaged},
        {"SDIG one byte short", [](std::vector<Part>& p) { p[3].bytes = chunk(ui::kScreenStateChunkTag, 2059); },
         frontend::SaveCheckStatus::Damaged},
        {"SEVC and SREC swapped", [](std::vector<Part>& p) { std::swap(p[10], p[11]); }, frontend::SaveCheckStatus::Damaged},
        {"an unknown chunk at the end", [](std::vector<Part>& p) { p.push_back({"XXXX", chunk(chunkTag("XXXX"), 4)}); },
         frontend::SaveCheckStatus::Damaged},
        {"SGPS longer", [](std::vector<Part>& p) { p[15].bytes = chunk(frontend::kPlaySettingsTag, 179); },
         frontend::SaveCheckStatus::Damaged},
        {"SGPS short", [](std::vector<Part>& p) { p[15].bytes = chunk(frontend::kPlaySettingsTag, 20); },
         frontend::SaveCheckStatus::Sound},
        {"a cut last head", [](std::vector<Part>& p) { p.back().bytes.resize(5); }, frontend::SaveCheckStatus::Damaged},
        // The computer players' heads carry no length: the sequence is walked whole.
        {"a computer player", [](std::vector<Part>& p) { p[4].bytes = computerPlayers(2, 0); }, frontend::SaveCheckStatus::Sound},
        {"a computer player of side 9", [](std::vector<Part>& p) { p[4].bytes = computerPlayers(9, 0); },
         frontend::SaveCheckStatus::Damaged},
        {"a computer player's site past the largest map",
         [](std::vector<Part>& p) { p[4].bytes = computerPlayers(2, 512); }, frontend::SaveCheckStatus::Damaged},
        {"a computer player without the end head",
         [](std::vector<Part>& p) { p[4].bytes = computerPlayers(2, 0); p[4].bytes.erase(p[4].bytes.end() - 8, p[4].bytes.end()); },
         frontend::SaveCheckStatus::Damaged},
        {"the item bookkeeping too short for its table",
         [](std::vector<Part>& p) { p.push_back({"SGIP", chunk(frontend::kItemBookTag, 100)}); }, frontend::SaveCheckStatus::Damaged},
        {"the other revision's region",
         [](std::vector<Part>& p) {
             // A region of exactly the other revision's size is recognised and reported as such,
             // not as damage, so the player can be told why the file does not load.
             p[2].bytes = chunk(rules::kFixedStateRegionTag, frontend::gameStateRegionSize(core::RevisionId::Earlier));
         },
         frontend::SaveCheckStatus::OtherRevision},
    };
    for (const Case& c : cases) {
        // Every case changes a fresh copy, so no damage carries over to the next one.
        std::vector<Part> changed = parts;
        c.change(changed);
        const Bytes file = joinParts(changed);
        EXPECT_EQ(frontend::checkSaveBytes(file.data(), file.size()).status, c.expected) << c.what;
    }
    // 1000 bytes do not even hold the header, so there is no first chunk to look at.
    const Bytes shortFile(1000);
    EXPECT_EQ(frontend::checkSaveBytes(shortFile.data(), shortFile.size()).status, frontend::SaveCheckStatus::Damaged);
}

TEST(SaveCheck, TheEarlierRevisionRefusesCurrentFiles) {
    // The check measures a file against the revision set at that moment, so the same two files
    // would swap their results under the current one.
    core::setRevision(core::RevisionId::Earlier);
    const Bytes earlier = joinParts(soundParts(core::RevisionId::Earlier));
    const Bytes current = joinParts(soundParts(core::RevisionId::Current));
    EXPECT_EQ(frontend::checkSaveBytes(earlier.data(), earlier.size()).status, frontend::SaveCheckStatus::Sound);
    EXPECT_EQ(frontend::checkSaveBytes(current.data(), current.size()).status, frontend::SaveCheckStatus::OtherRevision);
    // The revision is global. The checks above are EXPECTs, which do not leave the test, so this
    // line is reached even when one of them fails.
    core::setRevision(core::RevisionId::Current);
}

// ---- the chunks read after the world

TEST(SaveLateChunks, PlaySettingsKeptResetOrReadAndTheDiceRestored) {
    core::AdvancedOptions set;
    set.randomWeather = 1;
    set.resignationKillsSide = 0;
    set.aiCanResign = 1;
    set.tournamentModePoints = 300;
    set.thoughTowers = 1;
    set.noItems = 1;

    std::vector<Part> parts = soundParts(core::RevisionId::Current);
    // No "SGPS": the options stay.
    core::advancedOptions() = set;
    {
        const Bytes file = joinParts(parts, "SGPS");
        const frontend::SaveCheck check = frontend::checkSaveBytes(file.data(), file.size());
        ASSERT_EQ(check.status, frontend::SaveCheckStatus::Sound);
        // The late chunks are applied with the result of the check, so a file has to be checked
        // and found sound first. Here the running options must come through untouched.
        EXPECT_TRUE(frontend::applyLateChunks(file.data(), file.size(), check));
        EXPECT_EQ(core::advancedOptions(), set);
    }
    // Cut short: reset, ThoughTowers kept.
    {
        // 100 bytes are fewer than the chunk's 178. The check accepts that, but the options are
        // then not read in part: they are reset as a whole.
        parts[15].bytes = chunk(frontend::kPlaySettingsTag, 100);
        const Bytes file = joinParts(parts);
        const frontend::SaveCheck check = frontend::checkSaveBytes(file.data(), file.size());
        ASSERT_EQ(check.status, frontend::SaveCheckStatus::Sound);
        EXPECT_TRUE(frontend::applyLateChunks(file.data(), file.size(), check));
        // The expected options are the defaults with resignationKillsSide set to 1, although it
        // was 0 before. thoughTowers keeps the 1 it had in the running options.
        core::AdvancedOptions reset;
        reset.resignationKillsSide = 1;
        reset.thoughTowers = 1;
        EXPECT_EQ(core::advancedOptions(), reset);
    }
    core::advancedOptions() = {};
}

TEST(SaveLateChunks, DiceAndIncomeComeBackAsSaved) {
    core::dice().setDiceState(0x11111111u, 0x22222222u);
    rules::incomeSlices().nextIncome = 123456;
    rules::incomeSlices().slices[3].amounts[2] = 77;
    std::vector<Part> parts = soundParts(core::RevisionId::Current);
    Bytes diceChunk;
    {
        // What the writer stores, read back through the file check.
        auto tailOf = [] {
            // The chunk is built from the live dice and income, so it has to be made before they
            // are overwritten below. Fields follow each other without padding: two dice words,
            // then for each slice its flag, due time and amounts, and at the end the active flag
            // and the next income.
            Bytes out;
            platform::ByteWriter w(out);
            world::writeChunkHead(w, frontend::kGameDiceTag, frontend::kGameDiceChunkSize);
            w.u32(core::dice().getDiceWord0());
            w.u32(core::dice().getDiceWord1());
            for (const rules::IncomeSlice& s : rules::incomeSlices().slices) {
                w.u8(s.done);
                w.i32(s.due);
                for (int16_t a : s.amounts) w.i16(a);
            }
            w.u8(rules::incomeSlices().active);
            w.i32(rules::incomeSlices().nextIncome);
            return out;
        };
        diceChunk = tailOf();
    }
    // SGDR is the last part in soundParts, so back() replaces the zero-filled dice chunk.
    parts.back().bytes = diceChunk;
    const Bytes file = joinParts(parts);
    const frontend::SaveCheck check = frontend::checkSaveBytes(file.data(), file.size());
    ASSERT_EQ(check.status, frontend::SaveCheckStatus::Sound);
    // The live values are overwritten so that the ones compared below can only have come from the
    // file.
    core::dice().setDiceState(5, 6);
    rules::incomeSlices() = {};
    EXPECT_TRUE(frontend::applyLateChunks(file.data(), file.size(), check));
    EXPECT_EQ(core::dice().getDiceWord0(), 0x11111111u);
    EXPECT_EQ(core::dice().getDiceWord1(), 0x22222222u);
    EXPECT_EQ(rules::incomeSlices().nextIncome, 123456);
    EXPECT_EQ(rules::incomeSlices().slices[3].amounts[2], 77);
    rules::incomeSlices() = {};
}

}  // namespace

// ---- the writer over a small world

#include "core/game_clock.h"
#include "core/user_folders.h"
#include "frontend/game_lifecycle.h"
#include "platform/shell_folders.h"
#include "rules/hero_record.h"
#include "view/game_view.h"
#include "view/world_effects.h"
#include "world/figures/figure_map.h"
#include "world/world_state.h"

namespace {

// The fixture builds by hand the little that a save reads: user folders, a 64 x 64 map with its
// movement grid and figures, fog, effects and a named hero. The program reaches these through
// global pointers, so SetUp points them at the members and TearDown clears them before the members
// are destroyed. No session or scenario is started.
class SaveWriter : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder overrides come before the user folders are set up, so that the saves land in
        // the test's own folders and not in the user's documents.
        platform::setDocumentsFolderOverride(documents_.path());
        platform::setTempFolderOverride(temp_.path());
        core::setupUserFolders(true);
        view_.setMapSize(64, 64);
        view::gameView() = &view_;
        world::setCurrentWorld(&world_);
        world_.grid().createMovementGrid(&view_, 64, 64);
        figures_.initFigureMap(64);
        world::setFigureMap(&figures_);
        fog_ = std::make_unique<view::FogMap>();
        fog_->constructFogMap(1, 0, view_);
        view::fogMap() = fog_.get();
        effects_ = std::make_unique<view::WorldEffects>(view_, false);
        view::worldEffects() = effects_.get();
        rules::currentHero().setName("Aldric");
    }
    void TearDown() override {
        view::worldEffects() = nullptr;
        view::fogMap() = nullptr;
        figures_.releaseAllFigures();
        world::setFigureMap(nullptr);
        world::setCurrentWorld(nullptr);
        view::gameView() = nullptr;
        rules::currentHero().setName("");
        // The clock and the play time are global and some tests change them; left standing they
        // would add to the play time of a later test's save.
        core::setGameClock(0);
        game::elapsedPlayTime() = 0;
        game::playStartClock() = 0;
        platform::setDocumentsFolderOverride("");
        platform::setTempFolderOverride("");
    }
    Bytes plainSave() {
        Bytes plain;
        const Bytes file = readFile(frontend::savedGamePath());
        // ASSERT cannot be used in a function that returns a value, so a failed decryption is
        // recorded and the test goes on with whatever was read.
        EXPECT_TRUE(frontend::decryptSaveBytes(file.data(), file.size(), SIZE_MAX, plain));
        return plain;
    }

    // Members are destroyed in reverse order, so the effects and the fog go before the view they
    // were built on, and the folders go last.
    testsupport::TempFolder documents_, temp_;
    view::GameView view_;
    world::WorldState world_;
    world::FigureMap figures_;
    std::unique_ptr<view::FogMap> fog_;
    std::unique_ptr<view::WorldEffects> effects_;
};

// The tag is noted before the chunk is measured, so a chunk that cannot be measured still appears
// as the last entry and a failed comparison names it. The computer players and their end head
// count as one step, so they give a single tag.
std::vector<std::string> chunkTags(const Bytes& plain) {
    std::vector<std::string> tags;
    uint32_t previous = 0;
    for (size_t at = frontend::kSaveHeaderSizeBytes; at + 8 <= plain.size();) {
        tags.emplace_back(reinterpret_cast<const char*>(plain.data() + at), 4);
        const size_t size = frontend::saveChunkExtent(plain.data(), plain.size(), at, previous);
        if (size == 0) break;
        previous = platform::ByteReader(plain.data() + at, 4).u32();
        at += size;
    }
    return tags;
}

TEST_F(SaveWriter, WritesTheChunksInOrderAndTheCheckFindsThemSound) {
    ASSERT_TRUE(frontend::saveGame());
    EXPECT_FALSE(platform::fileExists(frontend::saveWorkFilePath()));
    EXPECT_FALSE(platform::fileExists(frontend::savedGamePath() + ".tmp"));
    const Bytes plain = plainSave();
    // SDSF is missing because this small world has nothing to put in it, and SAIE stands alone
    // because there are no computer players. Both would look different after a real battle.
    const std::vector<std::string> expected = {"SSHC", "SGDC", "SDIG", "SAIE", "MAPH", "SDIS", "SLRM", "SSHM",
                                               "SEVC", "SREC", "SOLC", "SFWC", "SGCL", "SGPS", "SGDR", "SGIP"};
    EXPECT_EQ(chunkTags(plain), expected);
    EXPECT_EQ(frontend::checkSaveBytes(plain.data(), plain.size()).status, frontend::SaveCheckStatus::Sound);
    auto header = std::make_unique<ui::SaveHeader>();
    ASSERT_TRUE(frontend::readSaveHeader(*header));
    // rfind with position 0 can match only at the very start, so this tests the beginning of the
    // title and leaves the map's name open.
    EXPECT_EQ(std::string(header->title).rfind("Aldric  -  ", 0), 0u);
    EXPECT_GE(header->die, 1);
    EXPECT_LE(header->die, 32000);
    EXPECT_EQ(header->formatValue, 3);
    EXPECT_FALSE(platform::fileExists(frontend::saveWorkFilePath()));
}

// A campaign game's save begins with the battle map's code; the check takes it.
TEST_F(SaveWriter, ACampaignGameWritesTheBattleMapCodeFirst) {
    campaign::Campaign& state = campaign::campaignState();
    state.mapCount = 1;
    campaign::copyField(state.maps[0].code, "mire_fight");
    campaign::setCurrentBattleMapIndex(0);
    game::gameMode() = game::kCampaign;
    const bool saved = frontend::saveGame();
    // The global state is put back before the result is asserted, because a failed ASSERT leaves
    // the test at once and later tests would then run in campaign mode.
    game::gameMode() = game::kSinglePlayer;
    campaign::setCurrentBattleMapIndex(-1);
    campaign::resetCampaign();
    ASSERT_TRUE(saved);
    const Bytes plain = plainSave();
    EXPECT_EQ(chunkTags(plain).front(), "SGCC");
    // 18 bytes cover the tag, the size and the ten letters of the code. The size of 72 is the
    // 8-byte head and 64 bytes of body.
    const Bytes head(plain.begin() + frontend::kSaveHeaderSizeBytes, plain.begin() + frontend::kSaveHeaderSizeBytes + 18);
    EXPECT_EQ(head, (Bytes{'S', 'G', 'C', 'C', 72, 0, 0, 0, 'm', 'i', 'r', 'e', '_', 'f', 'i', 'g', 'h', 't'}));
    const frontend::SaveCheck check = frontend::checkSaveBytes(plain.data(), plain.size());
    EXPECT_EQ(check.status, frontend::SaveCheckStatus::Sound);
    EXPECT_TRUE(check.campaign);
}

// The computer players' state follows "SDIG"; a write of it that fails fails the whole save and
// the saved game before it stays as it was.
TEST_F(SaveWriter, AFailedWriteOfTheComputerPlayersKeepsTheOldSave) {
    const game::PlayerHeader header = game::playerHeader(2);
    // Side 2 is made active and given to the computer before the players are created, since they
    // are made from the seats as they stand then.
    game::playerHeader(2).active = 1;
    game::playerHeader(2).race = 0;
    game::setComputerSlot(2, true);
    auto set = std::make_unique<ai::ComputerPlayerSet>();
    set->createComputerPlayers();
    ASSERT_NE(set->player(2), nullptr);
    set->player(2)->roster = {{.id = 41, .code = 0x31}};
    set->player(2)->planner().personalityPath = "ai\\first.aix";
    // The set is handed over here, so the local pointer is empty afterwards and the test goes
    // through the global one.
    ai::exchangeComputerPlayerSet(std::move(set));

    ASSERT_TRUE(frontend::saveGame());
    const Bytes old = readFile(frontend::savedGamePath());
    const Bytes plain = plainSave();
    const std::vector<std::string> tags = chunkTags(plain);
    ASSERT_GE(tags.size(), 4u);
    // With a player present the sequence begins with SAIH, and the next tag is already MAPH: the
    // player's record and the end head lie inside that one step.
    EXPECT_EQ(tags[3], "SAIH");
    EXPECT_EQ(tags[4], "MAPH");
    EXPECT_EQ(frontend::checkSaveBytes(plain.data(), plain.size()).status, frontend::SaveCheckStatus::Sound);

    // The path is changed so that a new save would differ from the old one; otherwise a file
    // replaced by mistake could pass for the old one.
    ai::computerPlayerSet()->player(2)->planner().personalityPath = "ai\\second.aix";
    for (int n = 1; n <= 3; ++n) {  // the player's head, its record, the end head
        SCOPED_TRACE(n);
        ai::failComputerPlayerWriteForTest(n);
        EXPECT_FALSE(frontend::saveGame());
        EXPECT_EQ(readFile(frontend::savedGamePath()), old);
        EXPECT_FALSE(platform::fileExists(frontend::saveWorkFilePath()));
    }
    ai::exchangeComputerPlayerSet(nullptr);
    game::setComputerSlot(2, false);
    game::playerHeader(2) = header;
}

TEST_F(SaveWriter, PlayTimeIsCountedOnceAndTheSharedDiceDoNotMove) {
    // The save adds the time since the play start to the total and moves the start up to now:
    // 61000 - 1000 = 60000, then 61000 - 61000 = 0 for the second save. Without moving the start,
    // each save would count the same minute again.
    game::playStartClock() = 1000;
    core::setGameClock(61000);
    core::dice().setDiceState(7, 9);
    ASSERT_TRUE(frontend::saveGame());
    EXPECT_EQ(game::elapsedPlayTime(), 60000);
    EXPECT_EQ(game::playStartClock(), 61000);
    ASSERT_TRUE(frontend::saveGame());  // a second save at the same time adds nothing
    EXPECT_EQ(game::elapsedPlayTime(), 60000);
    // Each header gets a rolled number, but it must not come from the shared dice: a save would
    // otherwise change the course of the battle.
    EXPECT_EQ(core::dice().getDiceWord0(), 7u);
    EXPECT_EQ(core::dice().getDiceWord1(), 9u);
}

TEST_F(SaveWriter, NoSaveWithoutAWorldOrAName) {
    view::fogMap() = nullptr;
    EXPECT_FALSE(frontend::saveGame());
    // The fog map is back before the name is cleared, so the second refusal can be due to the name
    // alone.
    view::fogMap() = fog_.get();
    rules::currentHero().setName("");
    EXPECT_FALSE(frontend::saveGame());
}

TEST_F(SaveWriter, ALoadRefusedByTheCheckLeavesTheGameAsItWas) {
    ASSERT_TRUE(frontend::saveGame());
    // Damaged: the running game's records stay; another revision's file says so.
    Bytes plain = plainSave();
    const Bytes sound = plain;
    // The bytes are cut before they are enciphered again, so the envelope's checks pass and it is
    // the last chunk, now running past the end, that gives the damage away.
    plain.resize(plain.size() - 3);
    Bytes file = frontend::encryptSaveBytes(plain.data(), plain.size());
    writeFile(frontend::savedGamePath(), file);
    EXPECT_FALSE(frontend::loadGame(1));
    EXPECT_EQ(frontend::lastLoadResult(), frontend::SaveLoadResult::Damaged);
    // The pointers still name the fixture's own objects, so the refusal came before anything was
    // torn down.
    EXPECT_EQ(view::gameView(), &view_);
    EXPECT_EQ(world::currentWorld(), &world_);
    EXPECT_EQ(view::fogMap(), fog_.get());

    file = readFile(frontend::savedGamePath());
    // This time the finished file is changed. Byte 5000 is in the third block, whose check value
    // no longer fits, so the result is Unreadable and the chunks are never reached.
    file[5000] ^= 1;
    writeFile(frontend::savedGamePath(), file);
    EXPECT_FALSE(frontend::loadGame(1));
    EXPECT_EQ(frontend::lastLoadResult(), frontend::SaveLoadResult::Unreadable);

    core::setRevision(core::RevisionId::Earlier);
    // The untouched save is used here, so the revision is the one reason left for a refusal.
    file = frontend::encryptSaveBytes(sound.data(), sound.size());
    writeFile(frontend::savedGamePath(), file);
    EXPECT_FALSE(frontend::loadGame(1));
    EXPECT_EQ(frontend::lastLoadResult(), frontend::SaveLoadResult::OtherRevision);
    core::setRevision(core::RevisionId::Current);
    EXPECT_FALSE(platform::fileExists(frontend::saveWorkFilePath()));
}

}  // namespace
