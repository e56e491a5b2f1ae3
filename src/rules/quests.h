#pragma once
// Quest sites and player quests: the quest files of the sites, the offers they draw, the one
// quest each player holds, its progress and its rewards.
#include "platform/byte_io.h"
#include "rules/type_code.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rules {

constexpr int kMaxQuests = 200;
constexpr int kQuestFileHeaderSize = 208;
constexpr int kQuestFileRecordSize = 102;
constexpr int kQuestFileMaxSize = kQuestFileHeaderSize + kMaxQuests * kQuestFileRecordSize;  // 20608
constexpr int kQuestOfferSize = 2054;
constexpr int kQuestRecordSize = 2072;
constexpr int kQuestTextSize = 256;
constexpr int kQuestTexts = 7;

enum QuestText { kQuestNew = 0, kQuestContinue = 1, kQuestComplete = 2, kQuestInstructions = 3, kQuestRepeat = 5 };
enum QuestKind {
    kQuestResource = 0, kQuestKillUnits = 1, kQuestDestroyBuildings = 2, kQuestCaptureBuildings = 3, kQuestAnswer = 4,
    kQuestKillHeroes = 5, kQuestKillCode = 6, kQuestDestroyCode = 7, kQuestBuildCode = 8, kQuestOwnCode = 9
};
enum QuestEvent { kQuestUnitKilled = 0, kQuestBuildingDestroyed = 1, kQuestBuildingCaptured = 2, kQuestBuildingBuilt = 3 };

// The parts shared by a quest in the file and an offer.
struct QuestRewards {
    uint8_t flags[5] = {};  // resources, named unit, units, research, item
    int16_t resources[4] = {};
    char namedUnit[6] = {};
    int16_t namedUnitExperience = 0;
    int16_t unitCount = 0;
    char unitCode[6] = {};
    int16_t unitExperience = 0;
    uint8_t unitsNamed = 0;
    uint8_t unitNamingSet = 0;
    char research[6] = {};
    int16_t value70 = 0;
    int16_t values72[3] = {};
    int16_t items[3] = {};
};
enum RewardFlag { kRewardResources = 0, kRewardNamedUnit = 1, kRewardUnits = 2, kRewardResearch = 3, kRewardItem = 4 };

struct QuestFileRecord {
    int16_t timeLimit = 0;
    int16_t restTime = 0;
    char key[5] = {};
    uint8_t namingSet = 0;
    int16_t kind = 0;
    int16_t targetCount = 0;
    char target[16] = {};
    QuestRewards rewards;
    int16_t chances[9] = {};
};

struct QuestFile {
    int count = 0;  // the smaller of the header's count, 200 and the records present
    uint8_t enabled[kMaxQuests] = {};
    std::vector<QuestFileRecord> quests;
};
// Reads a quest file's bytes; false when even the header is short.
bool readQuestFile(const uint8_t* data, size_t size, QuestFile& file);

struct QuestOffer {
    char name[80] = {};
    char person[80] = {};
    int16_t timeLimit = 0;
    int16_t restTime = 0;
    char key[5] = {};
    uint8_t namingSet = 0;
    char texts[kQuestTexts][kQuestTextSize] = {};
    int16_t kind = 0;
    int16_t targetCount = 0;
    char target[16] = {};  // for a question, the answer
    QuestRewards rewards;
    int16_t raceGroups[9] = {};  // 0 or 100
};
void writeQuestOffer(platform::ByteWriter& out, const QuestOffer& offer);
bool readQuestOffer(platform::ByteReader& in, QuestOffer& offer);

struct QuestRecord {
    uint8_t active = 0;
    int32_t deadline = 0;
    int16_t progress = 0;
    int16_t siteSide = 0;
    int32_t siteId = 0;
    QuestOffer offer;
};
void writeQuestRecord(platform::ByteWriter& out, const QuestRecord& record);
bool readQuestRecord(platform::ByteReader& in, QuestRecord& record);
// The record of a side 0-6; a cleared scratch record for any other.
QuestRecord& questRecord(int player);
void clearQuestRecords();
// The count of quests done of each side.
int16_t& questsDone(int player);

// The quest part of a site building: the building holds it and fills in its code, id, side and
// tile before each call.
struct QuestSite {
    TypeCode code = 0;
    int32_t id = 0;
    int16_t side = 6;
    int tileX = 0;
    int tileY = 0;
    std::unique_ptr<QuestOffer> offer;
    uint8_t offerActive = 0;
    uint8_t questResting = 0;
    int32_t questTimer = 0;
};

// A unit as the quest rules see it.
struct QuestUnit {
    int32_t id = 0;
    int16_t side = 0;
    bool hero = false;
    TypeCode code = 0;
};

// What the quest rules ask of the world, the screens and the commands.
// Interim: until the registry, the quest window and the command payloads are built, a test
// installs its own answers. The default answers (ui/rules_quest_world_answers.cpp) open the
// quest window and do nothing else.
class QuestWorld {
public:
    virtual ~QuestWorld() = default;
    // Objects of the sides other than `player` (all, or only the non-allied): units (kind 0) or
    // buildings (kind 1), of the code or of any code (0).
    virtual int countOthers(int player, int kind, TypeCode code, bool nonAlliedOnly);
    // Other active players still in the game whose hero lives.
    virtual int livingHeroesOfOthers(int player);
    virtual bool ownsBuildingOfCode(int player, TypeCode code);
    virtual bool quiet();
    virtual void openQuestWindow(int state, const QuestOffer& offer, const QuestSite& site);
    virtual void messageLine(int textNumber);
    // Commands 510 (take) and 509 (give) of the four amounts.
    virtual void transferResources(int player, const int16_t amounts[4], bool give);
    virtual void requestUnit(int player, TypeCode code, int experience, int tileX, int tileY, const char* name);
    virtual void dropItem(int item, int tileX, int tileY);
    virtual void sendResearch(TypeCode code, int player, int tileX, int tileY);
    virtual void gainExperience(const QuestUnit& unit, int amount);
    virtual void heroQuestDone();
    // The quest display of the site's figure.
    virtual void showQuestDisplay(const QuestSite& site, bool shown);
};
QuestWorld& questWorld();
void setQuestWorld(QuestWorld* world);

// The bytes of a site's quest file ("<code>.dat" in "Quest.xcr"); false when missing.
bool loadQuestFileBytes(TypeCode code, std::vector<uint8_t>& bytes);
// The language's quest texts path ("%sQuest.cfg").
std::string questTextsPath();

bool visitQuestSite(const QuestUnit* unit, QuestSite* site);
bool drawQuestOffer(QuestSite& site, int player);
// Draws an offer from a quest file already read (what drawQuestOffer does after reading).
bool drawQuestOfferFrom(QuestSite& site, int player, const QuestFile& file, const std::string& textsPath);
void acceptQuest(const QuestUnit& unit, QuestSite& site, const QuestOffer& offer, bool announceIt);
bool questFulfilled(int player, const QuestOffer& offer);
bool questAvailable(int player, const QuestFileRecord& quest);
void countQuestProgress(int event, int player, int16_t objectSide, TypeCode objectCode, bool objectIsHero);
void grantQuestReward(const QuestUnit& unit, QuestSite& site);
void setQuestSiteTimer(QuestSite& site, int done);
void questSiteTimeout(QuestSite& site, int kind);
// The site's part of its building's tick.
void questSiteTick(QuestSite& site);

}  // namespace rules
