// Quest sites and player quests.
#include "rules/quests.h"

#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "core/cfg_reader.h"
#include "core/command_line.h"
#include "core/game_clock.h"
#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "platform/files.h"
#include "rules/building_config.h"
#include "rules/naming_sets.h"
#include "rules/research.h"
#include "rules/resources.h"
#include "rules/rule_services.h"
#include "rules/text_field.h"
#include "rules/type_requirements.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace rules {

namespace {

// Turns quest files into offers at quest sites, tracks the one quest each side holds, and pays out
// its rewards. A visit draws an offer if the site has no active one: the file's enabled quests are
// filtered by what the world allows, one is picked, and its texts are filled in. Accepting copies
// the offer into the side's record; game events then raise its progress until the reward is
// granted and the site rests. Sites and records are linked by site id and side, and the site tick
// moves a site between offering, resting and ready. World effects go through the installed
// QuestWorld, and the read and write functions keep fixed byte layouts.
constexpr int kQuestFileHeaderCountOffset = 6;
// Seconds used for both the offer and the rest period when a site has no offer to take them from.
constexpr int32_t kDefaultQuestSeconds = 240;

// Race to its cell of the 3 x 3 grid (row * 3 + column).
int raceCell(int race) {
    // (row, column) as listed: 0, 12 (0,0); 1, 10, 17, 18 (1,0); 2, 14, 15 (2,0); 3 (0,1);
    // 4, 13, 19 (1,1); 5 (2,1); 6 (0,2); 7, 9 (1,2); 8, 11, 16 (2,2).
    static constexpr int kRow[20] = {0, 1, 2, 0, 1, 2, 0, 1, 2, 1, 1, 2, 0, 1, 2, 2, 2, 1, 1, 1};
    static constexpr int kColumn[20] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 2, 0, 2, 0, 1, 0, 0, 2, 0, 0, 1};
    // The -1 matches no cell in drawQuestOfferFrom, so an unknown race gets no guaranteed group
    // there and all nine cells are rolled.
    if (race < 0 || race >= 20) return -1;
    // Race 7 has row 1 and column 2, which gives cell 5.
    return kRow[race] * 3 + kColumn[race];
}

void readText(platform::ByteReader& in, char* out, size_t size) { in.text(out, size); }
// Writes exactly size bytes whatever the text length, because the fields that follow depend on
// fixed offsets. The last byte is kept for the terminator: "ABCDEF" in a 6-byte field is written
// as "ABCDE" and a zero, and shorter texts are padded with zeros.
void writeText(platform::ByteWriter& out, const char* text, size_t size) {
    const size_t length = strnlen(text, size);
    for (size_t i = 0; i < size; ++i) out.u8(i < length && i + 1 < size ? static_cast<uint8_t>(text[i]) : 0);
}

// The order of the reads is the byte layout, 54 bytes in all, and is shared by quest files and
// saved offers. writeRewards must change together with it.
void readRewards(platform::ByteReader& in, QuestRewards& r) {
    for (uint8_t& flag : r.flags) flag = in.u8();
    in.skip(1);  // not read in the file, padding in an offer
    for (int16_t& amount : r.resources) amount = in.i16();
    readText(in, r.namedUnit, sizeof r.namedUnit);
    r.namedUnitExperience = in.i16();
    r.unitCount = in.i16();
    readText(in, r.unitCode, sizeof r.unitCode);
    r.unitExperience = in.i16();
    r.unitsNamed = in.u8();
    r.unitNamingSet = in.u8();
    readText(in, r.research, sizeof r.research);
    r.value70 = in.i16();
    for (int16_t& value : r.values72) value = in.i16();
    for (int16_t& item : r.items) item = in.i16();
}

void writeRewards(platform::ByteWriter& out, const QuestRewards& r) {
    for (uint8_t flag : r.flags) out.u8(flag);
    // Keeps the place of the byte that readRewards skips after the five flags.
    out.u8(0);
    for (int16_t amount : r.resources) out.i16(amount);
    writeText(out, r.namedUnit, sizeof r.namedUnit);
    out.i16(r.namedUnitExperience);
    out.i16(r.unitCount);
    writeText(out, r.unitCode, sizeof r.unitCode);
    out.i16(r.unitExperience);
    out.u8(r.unitsNamed);
    out.u8(r.unitNamingSet);
    writeText(out, r.research, sizeof r.research);
    out.i16(r.value70);
    for (int16_t value : r.values72) out.i16(value);
    for (int16_t item : r.items) out.i16(item);
}

// Takes 102 bytes, matching kQuestFileRecordSize: 30 before the rewards, 54 of rewards and 18 of
// chances. Failure is tested once at the end, so q may be partly filled when this returns false.
bool readQuestFileRecord(platform::ByteReader& in, QuestFileRecord& q) {
    q.timeLimit = in.i16();
    q.restTime = in.i16();
    readText(in, q.key, sizeof q.key);
    q.namingSet = in.u8();
    q.kind = in.i16();
    q.targetCount = in.i16();
    readText(in, q.target, sizeof q.target);
    readRewards(in, q.rewards);
    for (int16_t& chance : q.chances) chance = in.i16();
    return !in.failed();
}

// Every "~NAME~" in text replaced by the name, cut to the field.
void replaceName(char* text, size_t size, const char* name) {
    static constexpr char kMarker[] = "~NAME~";
    std::string result;
    // strnlen keeps the read inside the field even if the text has no terminator.
    const std::string source(text, strnlen(text, size));
    size_t from = 0;
    // The search runs over the untouched source and resumes behind each marker, so a name that
    // itself contains the marker is not expanded again. In "Help ~NAME~ now" the marker is found
    // at 5 and the search goes on from 11.
    for (size_t at; (at = source.find(kMarker, from)) != std::string::npos; from = at + sizeof kMarker - 1)
        result += source.substr(from, at - from) + name;
    result += source.substr(from);
    copyTextField(text, size, result.c_str());
}

// The output is emptied first, so a missing texts file, section or line leaves an empty text
// instead of old contents. The index is the quest's zero-based place in its file, written with
// three digits: quest 7 asks for a section ending in "_007_NEWQ]".
void readQuestText(platform::Stream* file, const char* code, int index, const char* field, char* out, size_t size) {
    out[0] = '\0';
    if (!file) return;
    char key[40];
    std::snprintf(key, sizeof key, "[%s_%03d_%s]", code, index, field);
    char line[core::kCfgLineSize];
    if (core::seekCfgSection(file, key) && core::readCfgLine(file, line)) copyTextField(out, size, line);
}

// A side's own objects and those of its allies are not hostile and so earn no kill or destruction
// progress.
bool hostileTo(int player, int side) { return side != player && !game::sidesAllied(player, side); }

bool codeMatches(const char* target, TypeCode code) { return makeTypeCode(target) == code; }

// These codes are refused by buildableByRace before the building table is looked at, whatever the
// player's race.
bool restrictedBuildCode(TypeCode code) {
    for (const char* text : {"BTDR", "BASH", "BTCE", "BTIN", "BTEL"})
        if (code == makeTypeCode(text)) return true;
    return false;
}

bool buildableByRace(int player, TypeCode code) {
    if (restrictedBuildCode(code) || !findPlayerTypeRecord(code)) return false;
    const int row = buildingRowIndex(code);
    // The row's code is compared with the one asked for, so a row that belongs to another building
    // does not count as a match.
    return buildingCode(row) == code && buildingHasRace(row, game::playerRace(player));
}

// The pointer lives inside a function so that it is initialised on first use, whichever code asks
// first.
QuestWorld*& installedWorld() {
    static QuestWorld* world = nullptr;
    return world;
}

}  // namespace

// Looks up the installed world on each call, so a replacement takes effect at the next call. A
// reference kept from before still points to the earlier one.
QuestWorld& questWorld() {
    static QuestWorld fallback;
    return installedWorld() ? *installedWorld() : fallback;
}
// Null brings back the default answers. The pointer is only stored, not deleted, so the caller
// must keep the object alive while it is installed.
void setQuestWorld(QuestWorld* world) { installedWorld() = world; }

bool readQuestFile(const uint8_t* data, size_t size, QuestFile& file) {
    file = QuestFile{};
    if (!data || size < static_cast<size_t>(kQuestFileHeaderSize)) return false;
    platform::ByteReader in(data, size);
    // Six bytes are skipped, then come the 2-byte count and 200 enabled bytes, which together make
    // the 208-byte header.
    in.skip(kQuestFileHeaderCountOffset);
    const int declared = in.u16();
    in.bytes(file.enabled, sizeof file.enabled);
    // A header that declares 250 quests is cut to 200, the size of the enabled table.
    const int wanted = declared < kMaxQuests ? declared : kMaxQuests;
    for (int i = 0; i < wanted; ++i) {
        // A record cut off by the end of the data ends the reading, and the whole records before
        // it are kept. The result is still true, with count lowered to match.
        if (in.remaining() < static_cast<size_t>(kQuestFileRecordSize)) break;
        QuestFileRecord quest;
        if (!readQuestFileRecord(in, quest)) break;
        file.quests.push_back(quest);
    }
    file.count = static_cast<int>(file.quests.size());
    return true;
}

// Writes 2054 bytes, kQuestOfferSize, in the same field order as readQuestOffer. Reordering one
// without the other would shift every later field.
void writeQuestOffer(platform::ByteWriter& out, const QuestOffer& o) {
    writeText(out, o.name, sizeof o.name);
    writeText(out, o.person, sizeof o.person);
    out.i16(o.timeLimit);
    out.i16(o.restTime);
    writeText(out, o.key, sizeof o.key);
    out.u8(o.namingSet);
    for (const auto& text : o.texts) writeText(out, text, kQuestTextSize);
    out.i16(o.kind);
    out.i16(o.targetCount);
    writeText(out, o.target, sizeof o.target);
    writeRewards(out, o.rewards);
    for (int16_t group : o.raceGroups) out.i16(group);
}

// Fills o directly, so after a false result its contents should not be relied on.
bool readQuestOffer(platform::ByteReader& in, QuestOffer& o) {
    readText(in, o.name, sizeof o.name);
    readText(in, o.person, sizeof o.person);
    o.timeLimit = in.i16();
    o.restTime = in.i16();
    readText(in, o.key, sizeof o.key);
    o.namingSet = in.u8();
    for (auto& text : o.texts) readText(in, text, kQuestTextSize);
    o.kind = in.i16();
    o.targetCount = in.i16();
    readText(in, o.target, sizeof o.target);
    readRewards(in, o.rewards);
    for (int16_t& group : o.raceGroups) group = in.i16();
    return !in.failed();
}

void writeQuestRecord(platform::ByteWriter& out, const QuestRecord& r) {
    out.u8(r.active);
    // Three filler bytes put the deadline at offset 4. With 16 bytes before the offer, 2054 in it
    // and two after it, the record takes 2072 bytes.
    for (int i = 0; i < 3; ++i) out.u8(0);
    out.i32(r.deadline);
    out.i16(r.progress);
    out.i16(r.siteSide);
    out.i32(r.siteId);
    writeQuestOffer(out, r.offer);
    out.u16(0);
}

bool readQuestRecord(platform::ByteReader& in, QuestRecord& r) {
    r.active = in.u8();
    in.skip(3);
    r.deadline = in.i32();
    r.progress = in.i16();
    r.siteSide = in.i16();
    r.siteId = in.i32();
    readQuestOffer(in, r.offer);
    in.skip(2);
    return !in.failed();
}

QuestRecord& questRecord(int player) {
    static QuestRecord records[kRulePlayers];
    static QuestRecord scratch;
    // The scratch record is wiped on each call with a bad side, so whatever was written to it
    // through an earlier reference is lost.
    if (!validPlayer(player)) return scratch = QuestRecord{};
    return records[player];
}

void clearQuestRecords() {
    for (int p = 0; p < kRulePlayers; ++p) {
        questRecord(p) = QuestRecord{};
        questsDone(p) = 0;
    }
}

int16_t& questsDone(int player) {
    static int16_t counts[kRulePlayers] = {};
    static int16_t scratch = 0;
    // Works like the scratch record: an increment for a side out of range lands in a throwaway
    // count.
    if (!validPlayer(player)) return scratch = 0;
    return counts[player];
}

bool loadQuestFileBytes(TypeCode code, std::vector<uint8_t>& bytes) {
    core::ArchiveManager* archives = core::appGlobals().archives;
    if (!archives) return false;
    char text[5];
    typeCodeText(code, text);
    char entry[16];
    std::snprintf(entry, sizeof entry, "%.4s.dat", text);
    const int32_t handle = archives->openArchiveEntry("Quest.xcr", entry);
    if (handle < 0) return false;
    // At most the header and 200 records are read.
    const int32_t size = archives->archiveEntrySize(handle);
    // A zero or negative entry size gives 0, which skips the read below and ends in a false
    // result.
    const uint32_t wanted = size > 0 ? static_cast<uint32_t>(size < kQuestFileMaxSize ? size : kQuestFileMaxSize) : 0;
    bytes.assign(wanted, 0);
    const int32_t got = wanted > 0 && archives->seekArchiveEntry(handle, 0, platform::SeekBegin) >= 0
                            ? archives->readArchiveEntry(handle, bytes.data(), wanted)
                            : -1;
    // Reached whether or not the seek and read worked, so an opened entry is closed on every path.
    archives->closeArchiveEntry(handle);
    // A short read keeps just the bytes received; readQuestFile then copes with a cut-off record.
    bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return got > 0;
}

// No separator is added, so the language folder has to end with its own.
std::string questTextsPath() { return std::string(core::languageSelection().folder) + "Quest.cfg"; }

// Decides whether a quest from the file makes sense for this player now. Kinds without a case,
// such as resource and answer quests, stay available unless the research test at the end rules
// them out.
bool questAvailable(int player, const QuestFileRecord& q) {
    if (!validPlayer(player)) return false;
    QuestWorld& world = questWorld();
    const TypeCode target = makeTypeCode(q.target);
    const int count = q.targetCount;
    bool available = true;
    switch (q.kind) {
        case kQuestKillUnits: {
            const int units = world.countOthers(player, 0, 0, false);
            // At least 80 percent of the wanted units must exist. For a count of 4, three units
            // give 30 against 32 and fail, while a truncated 4 * 8 / 10 would have let them pass.
            available = units > 0 && units * 10 >= count * 8;  // without truncating the share
            break;
        }
        case kQuestDestroyBuildings:
        case kQuestCaptureBuildings: available = world.countOthers(player, 1, 0, false) >= count; break;
        case kQuestKillHeroes: {
            const int heroes = world.livingHeroesOfOthers(player);
            available = heroes > 0 && heroes >= count;
            break;
        }
        case kQuestKillCode: {
            const int units = world.countOthers(player, 0, target, false);
            // The share is 90 percent here: for a count of 10, nine units are enough and eight are
            // not.
            available = units > 0 && units * 10 >= count * 9;
            break;
        }
        case kQuestDestroyCode: {
            const int buildings = world.countOthers(player, 1, target, false);
            available = buildings > 0 && buildings >= count;
            break;
        }
        case kQuestBuildCode: available = buildableByRace(player, target); break;
        case kQuestOwnCode:
            // A building the player's race cannot construct can still be asked for if enough of
            // them stand on non-allied sides, since it can be captured.
            if (!buildableByRace(player, target)) {
                const int buildings = world.countOthers(player, 1, target, true);
                available = buildings >= 1 && buildings >= count;
            }
            break;
        default: break;
    }
    // A reward of research the player already has would be worthless, so such a quest is not
    // offered.
    if (available && q.rewards.flags[kRewardResearch] && hasUpgrade(player, makeTypeCode(q.rewards.research))) available = false;
    return available;
}

bool drawQuestOfferFrom(QuestSite& site, int player, const QuestFile& file, const std::string& textsPath) {
    if (!validPlayer(player)) return false;
    RuleServices& services = ruleServices();
    // Holds indices into the file, not copies, because the index also names the quest's sections
    // in the texts file.
    std::vector<int> choices;
    for (int i = 0; i < file.count; ++i)
        if (file.enabled[i] && questAvailable(player, file.quests[i])) choices.push_back(i);
    if (choices.empty()) return false;
    // The tutorial takes the first available quest so that its course is predictable. Otherwise
    // the roll from 1 to n is shifted down to a zero-based position.
    const int pick = services.isTutorial() ? 0 : services.roll(1, static_cast<int>(choices.size())) - 1;
    if (pick < 0 || pick >= static_cast<int>(choices.size())) return false;
    const int index = choices[pick];
    const QuestFileRecord& q = file.quests[index];

    // Built apart from the site and moved in at the end, so the false returns above leave the
    // site's current offer untouched.
    auto offer = std::make_unique<QuestOffer>();
    offer->timeLimit = q.timeLimit;
    offer->restTime = q.restTime;
    std::memcpy(offer->key, q.key, sizeof offer->key);
    offer->namingSet = q.namingSet;
    offer->kind = q.kind;
    offer->targetCount = q.targetCount;
    std::memcpy(offer->target, q.target, sizeof offer->target);
    offer->rewards = q.rewards;

    char code[5];
    typeCodeText(site.code, code);
    std::unique_ptr<platform::Stream> texts = platform::Stream::open(textsPath, "r");
    char line[core::kCfgLineSize];
    readQuestText(texts.get(), code, index, "NAME", line, 256);
    copyTextField(offer->name, sizeof offer->name, line);  // a long name is cut to the field
    // Pairs each section name with its slot in texts. Slots 4 and 6 have no entry here and stay
    // empty.
    static constexpr struct {
        const char* field;
        int text;
    } kTextKeys[] = {{"NEWQ", kQuestNew}, {"INST", kQuestInstructions}, {"CONT", kQuestContinue}, {"CMPL", kQuestComplete}, {"REPT", kQuestRepeat}};
    for (const auto& key : kTextKeys) readQuestText(texts.get(), code, index, key.field, offer->texts[key.text], kQuestTextSize);
    char answer[sizeof offer->target];
    readQuestText(texts.get(), code, index, "ANSW", answer, sizeof answer);
    // An answer in the texts file replaces the target read from the quest file, so it can differ
    // by language.
    if (answer[0] != '\0') copyTextField(offer->target, sizeof offer->target, answer);

    const int own = raceCell(game::playerRace(player));
    // The player's own cell gets 100 without a roll. Any other cell compares its chance with a
    // roll of 1 to 100, so a chance of 30 succeeds on 30 or less.
    for (int cell = 0; cell < 9; ++cell)
        offer->raceGroups[cell] = cell == own || q.chances[cell] >= services.roll(1, 100) ? 100 : 0;

    site.offer = std::move(offer);
    // Has to follow the move, since the timer is worked out from the time limit of the offer now
    // held by the site.
    setQuestSiteTimer(site, 0);
    const char* person = randomNameForSet(site.offer->namingSet);
    // Copied at once because the name's buffer is reused by the next call. The copy then goes into
    // the title and all texts, so they agree with the name given to a rewarded unit.
    copyTextField(site.offer->person, sizeof site.offer->person, person ? person : "");
    replaceName(site.offer->name, sizeof site.offer->name, site.offer->person);
    for (auto& text : site.offer->texts) replaceName(text, kQuestTextSize, site.offer->person);
    return true;
}

bool drawQuestOffer(QuestSite& site, int player) {
    // A resting site refuses to draw unless the clock stands exactly at questTimer; normally
    // questSiteTick ends the rest first.
    if (site.questResting && site.questTimer != core::gameTime()) return false;
    std::vector<uint8_t> bytes;
    if (!loadQuestFileBytes(site.code, bytes)) return false;
    QuestFile file;
    if (!readQuestFile(bytes.data(), bytes.size(), file)) return false;
    return drawQuestOfferFrom(site, player, file, questTextsPath());
}

bool visitQuestSite(const QuestUnit* unit, QuestSite* site) {
    if (!unit || !site || questWorld().quiet() || !validPlayer(unit->side)) return false;
    const int player = unit->side;
    const bool local = player == game::rulesLocalPlayer();
    // The draw comes before the player's own record is looked at, so a visit can put a new offer
    // on the site even when the visitor is busy with a quest from elsewhere.
    if (!site->offer || !site->offerActive) {
        if (!drawQuestOffer(*site, player)) {
            if (local) questWorld().messageLine(187);
            return false;
        }
    }
    const QuestRecord& record = questRecord(player);
    int state;
    if (record.active) {
        // A side holds one quest at a time, so while it is active other quest sites do not
        // respond.
        if (record.siteId != site->id || record.siteSide != site->side) return false;
        // State 1 is a quest in progress and 2 a fulfilled one. For a player without a quest, 0 is
        // a plain offer and 3 a resource quest that can be paid on the spot.
        state = questFulfilled(player, record.offer) ? 2 : 1;
    } else {
        state = site->offer->kind == kQuestResource && questFulfilled(player, *site->offer) ? 3 : 0;
    }
    if (local) questWorld().openQuestWindow(state, *site->offer, *site);
    return true;
}

void acceptQuest(const QuestUnit& unit, QuestSite& site, const QuestOffer& offer, bool announceIt) {
    if (!validPlayer(unit.side)) return;
    if (unit.side == game::rulesLocalPlayer() && announceIt) ruleServices().announce(15);
    QuestRecord& record = questRecord(unit.side);
    // An active quest is not overwritten. The site's timer below is restarted in either case.
    if (!record.active) {
        record.active = 1;
        // Limits are in seconds and the game clock in milliseconds: a limit of 240 adds 240000.
        record.deadline = core::gameTime() + offer.timeLimit * 1000;
        record.progress = 0;
        record.siteId = site.id;
        record.siteSide = site.side;
        // A full copy, so the quest survives the site dropping or replacing its own offer.
        record.offer = offer;
    }
    setQuestSiteTimer(site, 0);
}

bool questFulfilled(int player, const QuestOffer& offer) {
    if (!validPlayer(player)) return false;
    switch (offer.kind) {
        case kQuestResource: {
            const int resource = resourceOfLetter(offer.target[0]);
            return resource >= 0 && game::playerResources(player)[resource] >= offer.targetCount;
        }
        // An answer quest is never fulfilled by this test, so visitQuestSite shows an accepted one
        // as in progress.
        case kQuestAnswer: return false;
        // Asks about present ownership instead of the progress count, so losing the building makes
        // the quest unfulfilled again.
        case kQuestOwnCode: return questWorld().ownsBuildingOfCode(player, makeTypeCode(offer.target));
        // The remaining kinds compare the player's own record with the offer's count, and without
        // an active quest they are not fulfilled.
        default: {
            const QuestRecord& record = questRecord(player);
            return record.active && record.progress >= offer.targetCount;
        }
    }
}

// Adds at most 1 per event, and only if the event fits the kind of the active quest. The side is
// that of the object concerned, not of the player who acted.
void countQuestProgress(int event, int player, int16_t side, TypeCode code, bool hero) {
    if (!validPlayer(player)) return;
    QuestRecord& record = questRecord(player);
    if (!record.active) return;
    const int kind = record.offer.kind;
    const bool hostile = hostileTo(player, side);
    const bool matches = codeMatches(record.offer.target, code);
    int gain = 0;
    switch (event) {
        case kQuestUnitKilled:
            gain = (kind == kQuestKillHeroes && hero && hostile) || (kind == kQuestKillUnits && hostile) ||
                   (kind == kQuestKillCode && hostile && matches);
            break;
        case kQuestBuildingDestroyed: gain = (kind == kQuestDestroyBuildings && hostile) || (kind == kQuestDestroyCode && hostile && matches); break;
        case kQuestBuildingCaptured:
            // Buildings taken from side 6 do not count for a general capture quest, but any side
            // will do when a particular building is wanted.
            gain = (kind == kQuestCaptureBuildings && side != 6 && hostile) || (kind == kQuestOwnCode && matches);
            break;
        case kQuestBuildingBuilt: gain = (kind == kQuestOwnCode || kind == kQuestBuildCode) && matches; break;
        default: break;
    }
    record.progress = static_cast<int16_t>(record.progress + gain);
}

// Does not check that the quest is fulfilled; the caller must have settled that. Payment is taken
// first, then the rewards are handed out, and the site is put to rest last.
void grantQuestReward(const QuestUnit& unit, QuestSite& site) {
    const int player = unit.side;
    if (!validPlayer(player)) return;
    QuestWorld& world = questWorld();
    const int local = game::rulesLocalPlayer();
    for (int other = 0; other < kRulePlayers; ++other) {
        QuestRecord& record = questRecord(other);
        // Other sides holding this site's quest lose it, because the first to finish takes the
        // reward.
        if (other == player || !record.active || record.siteId != site.id || record.siteSide != site.side) continue;
        record.active = 0;
        if (other == local) world.messageLine(188);
    }
    QuestRecord& record = questRecord(player);
    // The accepted copy comes first, then the site's offer for a quest paid without accepting it,
    // then whatever the record last held. The reference may point into site.offer, so neither
    // offer nor rewards may be used once questSiteTimeout has dropped it.
    const QuestOffer& offer = record.active ? record.offer : (site.offer ? *site.offer : record.offer);
    const QuestRewards& rewards = offer.rewards;
    if (offer.kind == kQuestResource) {
        const int resource = resourceOfLetter(offer.target[0]);
        if (resource >= 0) {
            int16_t amounts[4] = {};
            // Just the slot of the wanted resource is filled, so the other three are not charged.
            amounts[resource] = offer.targetCount;
            world.transferResources(player, amounts, false);
        }
    }
    if (rewards.flags[kRewardResources]) world.transferResources(player, rewards.resources, true);
    if (rewards.flags[kRewardUnits]) {
        const TypeCode code = makeTypeCode(rewards.unitCode);
        // The number of units is capped at 100 whatever the quest file says.
        for (int i = 0; i < rewards.unitCount && i < 100; ++i) {
            const char* name = rewards.unitsNamed ? randomNameForSet(rewards.unitNamingSet) : nullptr;
            world.requestUnit(player, code, rewards.unitExperience, site.tileX, site.tileY, name);
        }
    }
    if (rewards.flags[kRewardNamedUnit])
        world.requestUnit(player, makeTypeCode(rewards.namedUnit), rewards.namedUnitExperience, site.tileX, site.tileY, offer.person);
    if (rewards.flags[kRewardItem]) world.dropItem(rewards.items[0], site.tileX, site.tileY);
    if (rewards.flags[kRewardResearch]) world.sendResearch(makeTypeCode(rewards.research), player, site.tileX, site.tileY);
    record.active = 0;
    setQuestSiteTimer(site, 1);
    // Drops the offer and hides the site's display, so the next visitor after the rest gets a
    // fresh draw.
    questSiteTimeout(site, 0);
    if (player == local) {
        ruleServices().announce(16);
        world.heroQuestDone();
    }
    questsDone(player) = static_cast<int16_t>(questsDone(player) + 1);
    world.gainExperience(unit, hasUpgrade(player, makeTypeCode("POGL")) ? 40 : 20);
}

void setQuestSiteTimer(QuestSite& site, int done) {
    const int32_t now = core::gameTime();
    if (done == 0) {
        site.offerActive = 1;
        site.questResting = 0;
        // The site keeps its offer 20 seconds longer than the quest's limit: 240 gives 260000
        // milliseconds. The rest period below has no such extra.
        site.questTimer = now + ((site.offer ? site.offer->timeLimit : kDefaultQuestSeconds) + 20) * 1000;
    } else {
        site.offerActive = 0;
        site.questResting = 1;
        site.questTimer = now + (site.offer ? site.offer->restTime : kDefaultQuestSeconds) * 1000;
    }
}

void questSiteTimeout(QuestSite& site, int kind) {
    if (kind == 0) {
        site.offerActive = 0;
        site.questResting = 1;
        // The rest time must be read before the reset on the next line destroys the offer.
        site.questTimer = core::gameTime() + (site.offer ? site.offer->restTime * 1000 : kDefaultQuestSeconds * 1000);
        site.offer.reset();
        questWorld().showQuestDisplay(site, false);
    } else {
        // The rest is over and the display returns, but no offer is made until someone visits.
        site.questResting = 0;
        questWorld().showQuestDisplay(site, true);
    }
}

void questSiteTick(QuestSite& site) {
    const int32_t now = core::gameTime();
    if (site.offerActive) {
        bool held = false;
        for (int p = 0; p < kRulePlayers; ++p) {
            const QuestRecord& record = questRecord(p);
            // An offer does not expire while any side has it as an active quest. Both id and side
            // must match, so a site that changes sides no longer counts as held.
            held = held || (record.active && record.siteId == site.id && record.siteSide == site.side);
        }
        // Expiry needs the clock to be past the timer, not merely equal to it.
        if (!held && now > site.questTimer) questSiteTimeout(site, 0);
    } else if (site.questResting && now > site.questTimer) {
        questSiteTimeout(site, 1);
    }
}

}  // namespace rules
