/*
 * Runs the sound sets and the voice bank against an in-memory engine that records the bank entries
 * and the voices held, so that exact ids, file names, load order and evictions can be checked. The
 * fixture points the audio module at a new recording engine for each test and puts a few type
 * codes into the global rules tables, from which the voice file names are built. Each test calls
 * the audio functions and compares their results with the engine's records. Audio state,
 * preferences and rules tables are shared by the whole process, so setup saves the values it
 * overwrites there and teardown puts them back.
 */
#include "audio/sound_sets.h"
#include "core/command_line.h"
#include "core/revision.h"
#include "core/settings.h"
#include "game/game_setup.h"
#include "rules/side_hero_record.h"
#include "rules/type_code.h"
#include "rules/type_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// An engine with a 200-entry bank and 30 voices that keeps what the sets hold.
class SetEngine final : public audio::SoundSetEngine {
public:
    // Two entries may carry the same id, because loading rejects no duplicates. A set that loads a
    // sound twice therefore shows up as a count of two in entries().
    struct Entry {
        int32_t id;
        std::string file;
        int16_t source;
    };
    struct Voice {
        int32_t id;
        int32_t priority;
        bool noSteal;
        // Starts at -1, so a test that reads 90 or 127 knows the sets really called setVoiceVolume
        // on this voice.
        int volume = -1;
    };

    int loadBankSound(const char* fileName, int32_t soundId, int16_t source) override {
        // Presence in the missing map is what counts; the bool stored under the name is not read.
        if (bank.size() >= 200 || missing.count(fileName)) return -1;
        bank.push_back({soundId, fileName, source});
        loads.push_back(fileName);
        // This index holds only until an unload, since erasing from the vector moves the later
        // entries down. The lookups below go by id for that reason.
        return static_cast<int>(bank.size()) - 1;
    }
    int unloadBankSound(int32_t soundId, int) override {
        for (auto it = bank.begin(); it != bank.end(); ++it) {
            // One call removes one entry, the first match. An id loaded twice would leave a copy
            // behind, and the checks for an empty bank would fail.
            if (it->id == soundId) {
                bank.erase(it);
                unloads.push_back(soundId);
                return 0;
            }
        }
        return -1;
    }
    int allocateVoice(int32_t soundId, int32_t priority, bool, bool noSteal) override {
        // A voice needs its sound in the bank first, so a set that allocates before it loads gets
        // -1.
        if (entries(soundId) == 0) return -1;
        // Hands out the lowest free number, so a released voice is the next to be reused once no
        // lower one is free.
        for (int v = 0; v < 30; ++v) {
            if (!voices.count(v)) {
                voices[v] = Voice{soundId, priority, noSteal};
                return v;
            }
        }
        return -1;
    }
    int releaseVoice(int voice) override {
        voices.erase(voice);
        return 0;
    }
    int setVoiceVolume(int voice, int volume) override {
        // Checked before the subscript below, because operator[] on a map would create the absent
        // voice and upset the counts of held voices.
        if (!voices.count(voice)) return -1;
        voices[voice].volume = volume;
        return 0;
    }

    int entries(int32_t id) const {
        return static_cast<int>(std::count_if(bank.begin(), bank.end(), [id](const Entry& e) { return e.id == id; }));
    }
    const Entry* entry(int32_t id) const {
        for (const Entry& e : bank) {
            if (e.id == id) return &e;
        }
        return nullptr;
    }

    std::vector<Entry> bank;
    std::map<int, Voice> voices;
    std::vector<std::string> loads;
    std::vector<int32_t> unloads;
    std::map<std::string, bool> missing;
};

class SoundSets : public ::testing::Test {
protected:
    void SetUp() override {
        savedOptions = core::preferences();
        core::resetCommandLineState();
        core::preferences().overallVolume = 90;
        // The reset comes before the new engine is installed, so state left by an earlier test is
        // dropped without a call reaching this test's records.
        audio::resetSoundSets();
        audio::setSoundSetEngine(&engine);
        rules::TypeTables& tables = rules::typeTables();
        savedCounts[0] = tables.armyCount;
        savedCounts[1] = tables.buildingCount;
        savedCounts[2] = tables.featureCount;
        // Four places of each table are saved because the codes below reach at most index 3, in
        // the buildings.
        for (int i = 0; i < 4; ++i) {
            savedArmy[i] = tables.armies[i].code;
            savedBuilding[i] = tables.buildings[i].code;
            savedFeature[i] = tables.features[i].code;
        }
        savedHero = rules::sideHeroRecord(2).heroTypeCode;
        savedLocal = game::localPlayer();
        // With three army types, a type number from 3 up stands for a side's hero: type 5 means
        // side 5 - 3 = 2, whose hero code is set below to AHHK.
        tables.armyCount = 3;
        tables.armies[0].code = rules::makeTypeCode("AHSW");
        tables.armies[1].code = rules::makeTypeCode("ADA2");
        tables.armies[2].code = rules::makeTypeCode("AHKN");
        tables.buildings[0].code = rules::makeTypeCode("BHB1");
        tables.buildings[1].code = rules::makeTypeCode("BWB2");
        tables.buildings[2].code = rules::makeTypeCode("BWL3");
        tables.buildings[3].code = rules::makeTypeCode("BHT7");
        tables.features[0].code = rules::makeTypeCode("FTRE");
        rules::sideHeroRecord(2).heroTypeCode = rules::makeTypeCode("AHHK");
        game::localPlayer() = 2;
    }
    void TearDown() override {
        // Reset while the engine is still installed, then clear the pointer: the engine is a
        // member of this fixture and dies with it, so the audio module must not keep its address.
        audio::resetSoundSets();
        audio::setSoundSetEngine(nullptr);
        rules::TypeTables& tables = rules::typeTables();
        tables.armyCount = savedCounts[0];
        tables.buildingCount = savedCounts[1];
        tables.featureCount = savedCounts[2];
        for (int i = 0; i < 4; ++i) {
            tables.armies[i].code = savedArmy[i];
            tables.buildings[i].code = savedBuilding[i];
            tables.features[i].code = savedFeature[i];
        }
        rules::sideHeroRecord(2).heroTypeCode = savedHero;
        game::localPlayer() = savedLocal;
        core::preferences() = savedOptions;
        core::resetCommandLineState();
        // Tests switch to the earlier revision, which changes ids and slot bases; the next test
        // expects the current ones.
        core::setRevision(core::RevisionId::Current);
    }

    SetEngine engine;
    core::Preferences savedOptions;
    uint16_t savedCounts[3] = {};
    rules::TypeCode savedArmy[4] = {}, savedBuilding[4] = {}, savedFeature[4] = {};
    rules::TypeCode savedHero = 0;
    int16_t savedLocal = 0;
};

struct SetVoiceCase {
    int position;
    int32_t id;
    const char* file;
};
// Thirteen positions but twelve ids: NewClick.wav, id 3, serves both the click and the screen
// click position, each with a voice of its own.
constexpr SetVoiceCase kSetVoices[] = {
    {audio::kBoomVoice, 0, "Boom.wav"},          {audio::kClickVoice, 3, "NewClick.wav"},
    {audio::kErrorVoice, 21, "Error.wav"},       {audio::kHighlightVoice, 4, "Highlight.wav"},
    {audio::kHighlightLeftVoice, 5, "HighlightL.wav"}, {audio::kHighlightRightVoice, 6, "HighlightR.wav"},
    {audio::kFadeVoice, 9, "Fade.wav"},          {audio::kStatPopVoice, 10, "StatPop.wav"},
    {audio::kScreenClickVoice, 3, "NewClick.wav"}, {audio::kSoftVoice, 19, "FthSoft.wav"},
    {audio::kSliderVoice, 20, "SlideOpt.wav"},   {audio::kPageTurnVoice, 1, "PageTurn.wav"},
    {audio::kPageTurn2Voice, 2, "PageTurn2.wav"},
};

TEST_F(SoundSets, InterfaceSetsTakeTheirIdsAndVoices) {
    EXPECT_TRUE(audio::resetInterfaceVoices());
    // A second reset in a row reports false, as the first has already done the work.
    EXPECT_FALSE(audio::resetInterfaceVoices());
    EXPECT_TRUE(audio::loadInterfaceSounds(false));
    EXPECT_TRUE(audio::loadScreenSounds(false));
    EXPECT_TRUE(audio::loadSliderSound());
    const audio::InterfaceVoices& voices = audio::interfaceVoices();
    for (const SetVoiceCase& c : kSetVoices) {
        SCOPED_TRACE(c.file);
        const int voice = voices[c.position];
        ASSERT_TRUE(engine.voices.count(voice));
        const SetEngine::Voice& v = engine.voices[voice];
        EXPECT_EQ(v.id, c.id);
        EXPECT_EQ(v.priority, 20);
        EXPECT_TRUE(v.noSteal);
        EXPECT_EQ(v.volume, 90);
        ASSERT_NE(engine.entry(c.id), nullptr);
        EXPECT_EQ(engine.entry(c.id)->file, c.file);
        EXPECT_EQ(engine.entry(c.id)->source, 0);
    }
    // The slider set is loaded here too, so all 13 positions hold a voice, while the shared id 3
    // leaves 12 bank entries.
    EXPECT_EQ(engine.voices.size(), 13u);
    EXPECT_EQ(engine.bank.size(), 12u);
    int unused = 0;
    for (int position = 0; position < audio::InterfaceVoices::kCount; ++position) unused += voices[position] == -1;
    EXPECT_EQ(unused, audio::InterfaceVoices::kCount - 13);

    // A preference above the range is cut to 127 when the volumes are applied, and this must reach
    // every voice already held.
    core::preferences().overallVolume = 300;
    audio::applyInterfaceVolumes();
    for (const auto& [voice, v] : engine.voices) EXPECT_EQ(v.volume, 127) << voice;

    audio::unloadSliderSound();
    audio::unloadScreenSounds();
    audio::unloadInterfaceSounds();
    EXPECT_TRUE(engine.voices.empty());
    EXPECT_TRUE(engine.bank.empty());
    // The reference taken before loading is read again here, so it must show the live table, with
    // each position back at -1.
    for (int position = 0; position < audio::InterfaceVoices::kCount; ++position) EXPECT_EQ(voices[position], -1);
}

TEST_F(SoundSets, EnteringTheSetupRoomTenTimesHoldsOneVoicePerPositionAndOneEntryPerId) {
    audio::resetInterfaceVoices();
    audio::loadInterfaceSounds(false);
    // Forced reloads have to release the old voices and entries before taking new ones. With a
    // leak of 12 voices a round, the engine's 30 would run out in the third round.
    for (int entry = 0; entry < 10; ++entry) {
        audio::loadInterfaceSounds(true);
        audio::loadScreenSounds(true);
        audio::loadInterfaceSounds(false);  // loaded: nothing happens
    }
    // Without the slider set there are 13 - 1 = 12 positions, and 12 - 1 = 11 ids.
    EXPECT_EQ(engine.voices.size(), 12u);
    for (int32_t id : {0, 3, 21, 4, 5, 6, 9, 10, 19, 1, 2}) EXPECT_EQ(engine.entries(id), 1) << id;
    EXPECT_EQ(engine.bank.size(), 11u);
    std::vector<int> held;
    for (const SetVoiceCase& c : kSetVoices) {
        if (c.position == audio::kSliderVoice) continue;
        held.push_back(audio::interfaceVoices()[c.position]);
        EXPECT_TRUE(engine.voices.count(held.back())) << c.file;
    }
    // std::unique finds only neighbouring duplicates, so the voice numbers are sorted first.
    std::sort(held.begin(), held.end());
    EXPECT_EQ(std::unique(held.begin(), held.end()), held.end()) << "no two positions share a voice";
}

// The order of ids carries meaning for the checks: indexes 0 to 2 come before the movement sounds,
// the next movementEntries rows fill the movement table from 0, and the two falling sounds and
// EggDestroy.wav follow. The earlier revision has no Bike.wav, so its movement run is one shorter
// and the ids of the other sounds are one lower, except 7 and 8.
struct LevelCase {
    core::RevisionId revision;
    std::vector<std::pair<int32_t, const char*>> ids;  // in load order
    int movementEntries;
    int32_t fast, slow;
};

TEST_F(SoundSets, LevelSetIdsInBothRevisions) {
    const LevelCase cases[] = {
        {core::RevisionId::Current,
         {{53, "Scream.wav"}, {54, "Trot.wav"}, {55, "Trot.wav"}, {50, "Walk.wav"}, {45, "Stomp.wav"}, {48, "Trot.wav"},
          {31, "Flap.wav"}, {41, "Soar.wav"}, {44, "Splash.wav"}, {49, "Wagon.wav"}, {36, "Pad.wav"}, {29, "Fire.wav"},
          {42, "Sparkles.wav"}, {27, "Clank.wav"}, {38, "Skeleton.wav"}, {39, "SplashMove.wav"}, {40, "MarshMove.wav"},
          {26, "Bike.wav"}, {56, "Falling0.wav"}, {57, "Falling1.wav"}, {58, "EggDestroy.wav"}, {60, "HeartBeatFast.wav"},
          {59, "HeartBeatSlow.wav"}, {7, "Fire.wav"}, {8, "Build.wav"}},
         15, 60, 59},
        {core::RevisionId::Earlier,
         {{52, "Scream.wav"}, {53, "Trot.wav"}, {54, "Trot.wav"}, {49, "Walk.wav"}, {44, "Stomp.wav"}, {47, "Trot.wav"},
          {30, "Flap.wav"}, {40, "Soar.wav"}, {43, "Splash.wav"}, {48, "Wagon.wav"}, {35, "Pad.wav"}, {28, "Fire.wav"},
          {41, "Sparkles.wav"}, {26, "Clank.wav"}, {37, "Skeleton.wav"}, {38, "SplashMove.wav"}, {39, "MarshMove.wav"},
          {55, "Falling0.wav"}, {56, "Falling1.wav"}, {57, "EggDestroy.wav"}, {59, "HeartBeatFast.wav"},
          {58, "HeartBeatSlow.wav"}, {7, "Fire.wav"}, {8, "Build.wav"}},
         14, 59, 58},
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.revision == core::RevisionId::Current ? "current" : "earlier");
        core::setRevision(c.revision);
        audio::resetSoundSets();
        engine.bank.clear();
        // A made-up cached voice, planted so that the check after loading proves the level load
        // clears the caches.
        audio::typeVoiceCaches().army[5] = 3;
        EXPECT_TRUE(audio::loadLevelSounds(false, true));
        EXPECT_EQ(audio::typeVoiceCaches().army[5], -1);
        ASSERT_EQ(engine.bank.size(), c.ids.size());
        for (size_t i = 0; i < c.ids.size(); ++i) {
            EXPECT_EQ(engine.bank[i].id, c.ids[i].first) << i;
            EXPECT_EQ(engine.bank[i].file, c.ids[i].second) << i;
        }
        const audio::MovementSounds& movement = audio::movementSounds();
        for (int e = 0; e < c.movementEntries; ++e) EXPECT_EQ(movement[e], c.ids[3 + e].first) << e;
        for (int e = c.movementEntries; e < 30; ++e) EXPECT_EQ(movement[e], -1) << e;
        // Entries 30 and 32 sit apart from the movement run. In the current revision they take
        // ids[3 + 15], which is 56 for Falling0.wav, and ids[5 + 15], which is 58 for
        // EggDestroy.wav.
        EXPECT_EQ(movement[30], c.ids[3 + c.movementEntries].first);
        EXPECT_EQ(movement[32], c.ids[5 + c.movementEntries].first);
        EXPECT_EQ(audio::heartbeatSounds().fast, c.fast);
        EXPECT_EQ(audio::heartbeatSounds().slow, c.slow);
        EXPECT_TRUE(audio::voiceBank().ready);
        EXPECT_EQ(audio::voiceBank().capacity, 40);

        // A second game loads nothing twice; a voice bank sound goes with the set.
        ASSERT_GE(audio::voiceBankId(6, 1, 0, false, nullptr), 0);
        EXPECT_TRUE(audio::loadLevelSounds(false, true));
        // The voice requested above made the bank one larger, 26 entries in the current revision;
        // being back at 25 shows that loading the level again dropped it.
        EXPECT_EQ(engine.bank.size(), c.ids.size());
        for (const auto& [id, file] : c.ids) EXPECT_EQ(engine.entries(id), 1) << file;
        EXPECT_TRUE(audio::unloadLevelSounds());
        EXPECT_TRUE(engine.bank.empty());
        EXPECT_FALSE(audio::voiceBank().ready);

        // The editor's set: the fire and build sounds only.
        EXPECT_TRUE(audio::loadLevelSounds(true, true));
        ASSERT_EQ(engine.bank.size(), 2u);
        EXPECT_EQ(engine.bank[0].id, 7);
        EXPECT_EQ(engine.bank[1].id, 8);
        EXPECT_TRUE(audio::unloadLevelSounds());
        EXPECT_TRUE(engine.bank.empty());
    }
}

// One request to the voice bank and its expected result. A voiceName replaces the type's code in
// the file name and moves the sound to the slots of a custom set.
struct NameCase {
    int kind, type, variant;
    const char* voiceName;
    const char* file;
    int16_t source;
    int32_t currentId;
};

TEST_F(SoundSets, VoiceBankNamesAndIds) {
    // An id is 200 plus a slot, and a slot is the kind's base plus an offset from type and
    // variant. Kind 2 starts at 940 with four slots a type, so type 5, variant 1 gives 940 + 5 * 4
    // + 1 = 961 and id 1161. Kind 7 has six a type: 5260 + 3 * 6 + 2 = 5280. Custom sets start at
    // 5442 with 11 slots each, given out by first use: Brom takes the first set and keeps it for
    // his second request, Vela takes the next.
    const NameCase cases[] = {
        {0, 0, 0, nullptr, "BHBX.wav", 0, 200},                   // a level family shares one file
        {0, 1, 0, nullptr, "BWB2.wav", 0, 201},                   // 'W' second, third not 'L': digit kept
        {1, 1, 0, nullptr, "BWBXAmbient.wav", 0, 200 + 331},      // the ambient always takes 'X'
        {0, 2, 0, nullptr, "BWLX.wav", 0, 202},
        {0, 3, 0, nullptr, "BHT7.wav", 0, 203},                   // 7 is no level digit
        {2, 0, 2, nullptr, "AHSWSelect2.wav", 4, 200 + 942},
        {3, 1, 4, nullptr, "ADA2Order4.wav", 4, 200 + 2060 + 8},
        {2, 5, 1, nullptr, "AHHKSelect1.wav", 4, 200 + 940 + 21},  // type past the army types: side 2's hero
        {5, 9, 0, nullptr, "AHHKReady.wav", 4, 200 + 669},         // the local player's hero
        {4, 0, 0, nullptr, "FTREAmbient.wav", 0, 200 + 4580},
        {6, 5, 0, nullptr, "SS05.wav", 0, 200 + 5105},
        {6, 12, 0, nullptr, "SS12.wav", 0, 200 + 5112},
        {7, 3, 2, nullptr, "Attack32.wav", 0, 200 + 5260 + 20},
        {8, 4, 0, nullptr, "Death4.wav", 0, 200 + 5354},
        {9, 2, 0, nullptr, "AHKNDeathblow.wav", 4, 200 + 3182},
        {11, 0, 0, nullptr, "AHSWAmbient.wav", 4, 200 + 3460},
        {12, 0, 1, nullptr, "AHSWCantBuild.wav", 4, 200 + 3741},
        {13, 0, 3, nullptr, "AHSWSpell3.wav", 4, 200 + 5402},
        {14, 1, 0, nullptr, "ADA2Conversion.wav", 4, 200 + 4301},
        {15, 0, 0, nullptr, "AHSWMana.wav", 4, 200 + 5403},
        {16, 7, 0, nullptr, "Missile7.wav", 0, 200 + 5411},
        {2, 0, 3, "Brom", "BromSelect3.wav", 4, 200 + 5442 + 3},
        {3, 0, 2, "Brom", "BromOrder2.wav", 4, 200 + 5442 + 6},
        {14, 0, 0, "Vela", "VelaConversion.wav", 4, 200 + 5442 + 11 + 9},
    };
    // The 24 rows fit in 40 places, so nothing is evicted while the table runs and each entry can
    // still be looked up.
    audio::initVoiceBank(40);
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(audio::voiceBankId(c.kind, c.type, c.variant, false, c.voiceName), c.currentId);
        ASSERT_NE(engine.entry(c.currentId), nullptr);
        EXPECT_EQ(engine.entry(c.currentId)->file, c.file);
        EXPECT_EQ(engine.entry(c.currentId)->source, c.source);
    }
    EXPECT_EQ(audio::voiceBankId(2, 0, 2, false, nullptr), 200 + 942) << "the same request, the same id";
    EXPECT_EQ(engine.entries(200 + 942), 1);

    // The announcer's voice follows the language and the SystemVoice preference.
    struct Announcer {
        int16_t language, systemVoice;
        const char* file;
    };
    // The F file is chosen only when both numbers are 0; changing either one gives the plain name.
    for (const Announcer& a : {Announcer{0, 0, "SystemF3.wav"}, Announcer{0, 1, "System3.wav"}, Announcer{1, 0, "System3.wav"}}) {
        core::languageSelection().number = a.language;
        core::preferences().systemVoice = a.systemVoice;
        char name[32];
        int16_t source = -1;
        ASSERT_TRUE(audio::voiceBankFileName(10, 3, 0, nullptr, name, sizeof name, source));
        EXPECT_STREQ(name, a.file);
        EXPECT_EQ(source, 1);
    }
    EXPECT_EQ(audio::voiceBankId(10, 3, 0, false, nullptr), 200 + 5373);

    // The earlier revision's slot bases.
    audio::clearVoiceBank();
    // The bank is emptied before the switch, since the slot numbers in use belong to the current
    // revision's layout, and set up again after it.
    core::setRevision(core::RevisionId::Earlier);
    audio::initVoiceBank(40);
    EXPECT_EQ(audio::voiceBankId(2, 0, 2, false, nullptr), 200 + 1440 + 2);
    EXPECT_EQ(audio::voiceBankId(6, 5, 0, false, nullptr), 200 + 8197);
    EXPECT_EQ(audio::voiceBankId(16, 7, 0, false, nullptr), 200 + 8473);
    // Clearing also frees the custom sets: Brom gets the first one again, at this revision's base
    // 8504.
    EXPECT_EQ(audio::voiceBankId(2, 0, 3, false, "Brom"), 200 + 8504 + 3);
    EXPECT_EQ(audio::voiceBankId(2, 300, 1, false, nullptr), -3) << "no hero of side 297";
}

TEST_F(SoundSets, VoiceBankRefusesWhatIsOutOfItsKindsRange) {
    EXPECT_EQ(audio::voiceBankId(6, 1, 0, false, nullptr), -3) << "not ready";
    audio::initVoiceBank(40);
    struct Case {
        int kind, type, variant;
    };
    // Most rows lie one past a limit. Type 279 with variant 4 passes each limit alone, yet its
    // slot would be 940 + 279 * 4 + 4 = 2060, the first slot of kind 3, so type and variant must
    // be checked together.
    const Case refused[] = {
        {-1, 0, 0}, {17, 0, 0}, {0, -1, 0}, {0, 330, 0}, {2, 280, 1}, {2, 279, 4}, {2, 0, 5}, {3, 279, 4}, {4, 520, 0},
        {6, 160, 0},  {7, 15, 0}, {7, 0, 6},  {8, 20, 0},  {10, 30, 0}, {12, 0, 2},  {13, 0, 0}, {13, 0, 4}, {16, 38, 0},
        {6, -4, 0},
    };
    for (const Case& c : refused) {
        EXPECT_EQ(audio::voiceBankId(c.kind, c.type, c.variant, false, nullptr), -3) << c.kind << " " << c.type << " " << c.variant;
    }
    EXPECT_TRUE(engine.bank.empty()) << "nothing was loaded for a refused request";
    EXPECT_EQ(audio::voiceBank().used, 0);

    // Each new name claims a whole custom set even for a single sound, so this many names use them
    // all up.
    for (int i = 0; i < audio::kCustomVoiceSets; ++i) {
        EXPECT_GE(audio::voiceBankId(9, 0, 0, false, ("Hero" + std::to_string(i)).c_str()), 0);
    }
    EXPECT_EQ(audio::voiceBankId(9, 0, 0, false, "Ninth"), -3) << "every custom set is taken";
    engine.missing["SS01.wav"] = true;
    EXPECT_EQ(audio::voiceBankId(6, 1, 0, false, nullptr), -3) << "a missing file";
    // A failed load must leave the slot unmarked, or later requests would return an id that has no
    // sound behind it.
    EXPECT_FALSE(audio::voiceBank().slots[5101].loaded);
}

TEST_F(SoundSets, RecentSoundsAreRefusedAndTheLongestIdleIsEvicted) {
    audio::initVoiceBank(40);
    const int32_t id = audio::voiceBankId(2, 0, 2, false, nullptr);
    ASSERT_GT(id, 0);
    // The fourth argument asks for the recency check. A sound heard too recently gives -1,
    // distinct from the -3 of a refused request; with false, as in the call above, age does not
    // matter.
    EXPECT_EQ(audio::voiceBankId(2, 0, 2, true, nullptr), -1);
    for (int step = 0; step < 20; ++step) audio::ageVoiceBank();
    EXPECT_EQ(audio::voiceBankId(2, 0, 2, true, nullptr), -1) << "heard within 20 steps";
    audio::ageVoiceBank();
    EXPECT_EQ(audio::voiceBankId(2, 0, 2, true, nullptr), id) << "21 steps later it plays again";
    EXPECT_EQ(audio::voiceBankId(2, 0, 2, true, nullptr), -1) << "and its age starts over";
    EXPECT_TRUE(audio::unloadVoiceSlot(2, 0, 2, -1, nullptr));
    EXPECT_EQ(engine.entries(id), 0);
    EXPECT_EQ(audio::voiceBank().used, 0);

    // 40 sounds, each older than the next; the first is heard again, so the second is the oldest.
    for (int type = 0; type < 40; ++type) {
        // Ageing after each load leaves type t at 40 - t steps: type 0 at 40, type 1 at 39, type
        // 39 at 1.
        ASSERT_EQ(audio::voiceBankId(6, type, 0, false, nullptr), 200 + 5100 + type);
        audio::ageVoiceBank();
    }
    EXPECT_EQ(audio::voiceBank().used, 40);
    // A request for a loaded sound renews its age even without the recency check, so type 1, at 39
    // steps, becomes the longest idle.
    EXPECT_EQ(audio::voiceBankId(6, 0, 0, false, nullptr), 200 + 5100);
    // Read before the next request, which evicts this slot and hands its place on.
    const int16_t place = audio::voiceBank().slots[5101].lruPosition;
    // Drops the unload recorded by the first half of the test, so the list compared below holds
    // the eviction alone.
    engine.unloads.clear();
    EXPECT_EQ(audio::voiceBankId(6, 40, 0, false, nullptr), 200 + 5140);
    EXPECT_EQ(engine.unloads, std::vector<int32_t>{200 + 5101});
    EXPECT_FALSE(audio::voiceBank().slots[5101].loaded);
    EXPECT_TRUE(audio::voiceBank().slots[5100].loaded);
    EXPECT_EQ(audio::voiceBank().slots[5140].lruPosition, place) << "the new sound takes the evicted place";
    EXPECT_EQ(audio::voiceBank().used, 40);
    EXPECT_EQ(engine.bank.size(), 40u);

    EXPECT_TRUE(audio::clearVoiceBank());
    EXPECT_TRUE(engine.bank.empty());
    // Clearing also ends readiness: even a valid request is refused until initVoiceBank runs
    // again.
    EXPECT_EQ(audio::voiceBankId(6, 0, 0, false, nullptr), -3);
}

}  // namespace
