// The campaign progress file: the fixed block of the changing state, then one tagged record per
// variable and per revealed location, then the end tag. Starting a new campaign.
#include "campaign/campaign_progress.h"


#include "campaign/campaign.h"
#include "campaign/campaign_data.h"
#include "campaign/campaign_journal.h"
#include "campaign/campaign_rules.h"
#include "core/settings.h"
#include "core/user_folders.h"
#include "platform/byte_io.h"
#include "platform/files.h"
#include "rules/hero_files.h"
#include "rules/hero_record.h"
#include "rules/mercenary_table.h"

namespace campaign {

namespace {

// Turns the changing part of campaignState() into bytes and back, and sets up a fresh campaign.
// Saving encodes the state and writes the file atomically; loading lays the file's values over
// campaign data that must already be there, because locations and variables are found by code or
// name and not by the stored indexes. The block has no field names, so encodeCampaignProgress and
// readBlock must keep the same order and widths, as must the record writers and the two apply
// functions. startNewCampaign saves twice, before the journal template is copied and after the
// start values are set.
constexpr char kVariableTag[4] = {'C', 'C', 'V', 'A'};
constexpr char kShownTag[4] = {'C', 'C', 'S', 'E'};
constexpr char kEndTag[4] = {'C', 'C', 'E', 'N'};
constexpr const char* kStartLocation = "LOC_GREYHOLM";
constexpr int kPendingCodeBytes = 32;
constexpr int kPendingAmbushCodeBytes = 35;
// A variable record adds up as 1 + 1 + 2 + 2 + 32 for the location's code + 34 for the name + 4
// for the value = 76 bytes, which is kVariableRecordBytes. A change of this width changes the file
// format.
constexpr int kVariableNameFieldBytes = 34;

// Rows: the hero's race; columns: the race rated.
constexpr int16_t kInitialDiplomacy[kCampaignRaces][kCampaignRaces] = {
    {20, 10, -10, 0, 0, -1, 7, 4, -5, 0, -1, -5, 4, -1, 0, 0, -1, -5, 0, 0},
    {10, 20, -3, 0, -1, -5, -5, -4, -4, 0, -1, -2, 10, 0, 0, -10, -10, -5, -10, -20},
    {-10, -2, 20, 0, 0, 0, -8, -2, 7, -1, 7, 8, -5, 0, 6, 4, 0, 0, -4, 0},
    {1, 7, 2, 20, 4, 1, -1, 5, -2, -8, -6, 0, 0, 0, -10, 0, 0, 0, -2, 3},
    {0, -5, 3, 5, 20, 7, -2, -1, 0, -5, -5, 1, 0, 3, 0, 4, 2, 0, -10, 10},
    {-3, -8, 0, 4, 3, 20, -6, -4, 8, -2, 5, 0, -9, 0, 0, 4, 20, 20, -4, -3},
    {8, -4, -7, -1, -2, -3, 20, 10, -6, 6, -4, -5, 3, 0, 0, -1, -6, -6, 3, -10},
    {3, -5, -4, -2, -2, -2, 10, 20, -5, 7, 0, 0, 3, 0, -6, 0, -6, -6, 0, -5},
    {-5, 0, 4, 0, 4, 7, -10, -6, 20, -1, 3, 9, 0, 0, 0, 0, 2, 5, -3, -5},
    {0, 0, -3, 0, -1, 0, 7, 5, 0, 20, -2, -6, 0, 0, 0, 0, -5, -6, 0, -3},
    {-3, -6, 7, 0, 7, 5, -5, -3, 6, -1, 20, 0, -4, 0, 0, -10, -5, -6, -3, 0},
    {-6, 0, 4, -2, 2, 3, -6, -4, 0, -7, 6, 20, -2, 0, 7, 6, 0, -1, -10, 0},
    {4, 6, -5, 5, 0, -6, 0, 0, -1, 0, 1, 0, 20, -10, 0, 0, -1, -1, 0, 0},
    {-4, -5, -1, 6, -5, 0, -1, 5, -1, -3, 5, 5, -10, 20, 0, 0, -1, -3, -4, -7},
    {-6, -10, 6, -10, 0, 0, -4, -4, 0, -2, 0, 7, -5, 0, 20, 0, 1, 0, -4, 0},
    {-2, -9, 0, 0, 0, 5, -6, -3, -1, -4, -6, 8, 0, 0, 0, 20, 1, 1, -3, 0},
    {-3, -8, 0, 4, 3, 20, -6, -4, 8, -2, 5, 0, -9, 0, 0, 4, 20, 20, -3, -3},
    {-3, -8, 0, 4, 3, 20, -6, -4, 8, -2, 5, 0, -9, 0, 0, 4, 20, 20, -3, -3},
    {8, 0, -4, 0, -2, -5, 5, 5, -6, 3, -4, -10, 3, 0, -3, -1, -6, -6, 20, -10},
    {0, -20, 3, 5, 10, 7, -2, -1, 0, -5, -5, 1, 0, 3, 0, 4, 2, 0, -10, 20},
};

// Sets how many ratings the block holds, so a file has to be read under the same limit it was
// written with; otherwise each field after the ratings would be read from the wrong place.
int ratedRaces() { return campaignLimits().ratedRaces; }

// An empty result means there is no path, and saving and loading both stop on it before they touch
// the disk.
std::string campaignFilePath(const char* extension) {
    const std::string name = rules::safeHeroName(campaignState().name);
    if (name.empty()) return {};
    return std::string(core::savedGamesFolder()) + "\\" + name + "\\" + name + extension;
}

// The tags have no closing zero, so they are written and compared by their length of four.
void writeTag(platform::ByteWriter& out, const char (&tag)[4]) { out.bytes(tag, 4); }

// The display class the options keep, as a battle resolution class 0-3.
int16_t displayClassOption() {
    const int16_t value = core::preferences().resolutionSelected;
    // A preference outside 0 to 3 counts as 0, the 800 class.
    return value >= 0 && value <= 3 ? value : 0;
}

// What a new campaign starts with; a loaded option outside its range falls back to it.
CampaignOptions newCampaignOptions() {
    CampaignOptions o;
    o.scrollSpeed = 1;
    o.difficulty = 1;
    o.dialogSounds = 1;
    o.resolution = displayClassOption();
    return o;
}

// With a highest value of 2 and a fallback of 1, a stored 0 stays 0 while 5 or -1 becomes 1.
int16_t inRangeOr(int16_t value, int16_t highest, int16_t fallback) {
    return value >= 0 && value <= highest ? value : fallback;
}

// The start location made current (and shown); nothing when the data has none.
void makeStartLocationCurrent() {
    Campaign& c = campaignState();
    const int start = findLocation(kStartLocation);
    if (start < 0) return;
    // Index and code are set together, since the code is what the next load searches by.
    c.currentLocation = static_cast<int16_t>(start);
    copyField(c.currentLocationCode, kStartLocation);
    c.locations[start].shown = 1;
}

// Reads without checking for the end: decodeCampaignProgress has compared the size with the
// block's before the call. Fields that are not used are still read, to keep the position right.
void readBlock(platform::ByteReader& in) {
    Campaign& c = campaignState();
    in.i16();  // the current location's index: found again by its code
    in.text(c.currentLocationCode, kLocationCodeBytes);
    // Gives a negative index when the data no longer has the code; decodeCampaignProgress then
    // falls back to the start location.
    c.currentLocation = static_cast<int16_t>(findLocation(c.currentLocationCode));
    const int32_t day = in.i32();
    c.day = day < 0 ? 0 : day;
    for (int r = 0; r < ratedRaces(); ++r) c.diplomacy[r] = in.i16();
    c.crowns = in.i32();
    in.bytes(c.bonusOwned, kMaxBonuses);
    // Each option is checked by itself, so one bad value does not discard the other three.
    const CampaignOptions fresh = newCampaignOptions();
    c.options.scrollSpeed = inRangeOr(in.i16(), 2, fresh.scrollSpeed);
    c.options.difficulty = inRangeOr(in.i16(), 2, fresh.difficulty);
    c.options.dialogSounds = inRangeOr(in.i16(), 1, fresh.dialogSounds);
    c.options.resolution = inRangeOr(in.i16(), 3, fresh.resolution);
    for (int16_t& companion : c.companions) {
        const int16_t value = in.i16();
        // -1 marks an empty place and is kept. A number for which the mercenary table has no band
        // is turned into -1 too.
        companion = value == -1 || rules::mercenaryTable().band(value) ? value : int16_t{-1};
    }
    for (int32_t& word : c.diceWords) word = in.i32();

    PendingBattle& p = c.pending;
    // Cleared first, so that a file without a pending battle leaves nothing of an earlier one
    // behind.
    p = PendingBattle{};
    // The kind and all three codes are read before the kind is judged, because they belong to the
    // fixed block and the tagged records start right after them.
    const uint8_t kind = in.u8();
    char actionCode[kPendingCodeBytes];
    char locationCode[kPendingCodeBytes];
    char ambushCode[kPendingAmbushCodeBytes];
    in.text(actionCode, sizeof actionCode);
    in.text(locationCode, sizeof locationCode);
    in.text(ambushCode, sizeof ambushCode);
    if (kind != kPendingAction && kind != kPendingAmbush) return;  // no pending battle
    p.kind = kind;
    copyField(p.actionCode, actionCode);
    p.action = static_cast<int16_t>(findActionByCode(actionCode));
    copyField(p.locationCode, locationCode);
    p.location = static_cast<int16_t>(findLocation(locationCode));
    if (kind == kPendingAction) {
        // code and index describe what starts the battle: here the action itself, in the other
        // branch the ambush.
        copyField(p.code, actionCode);
        p.index = p.action;
    } else {
        // A journey's battle keeps its destination in the action's field; the hero waits at the
        // journey's origin, the current location.
        copyField(p.code, ambushCode);
        p.index = static_cast<int16_t>(findAmbushByCode(ambushCode));
        p.action = -1;
        p.to = static_cast<int16_t>(findLocation(actionCode));
    }
}

// A journey's battle: the hero waits at the origin, the current location; the ambush was met on
// the origin's ambush list when it holds the ambush, else on the destination's.
void settleJourneyEnds() {
    // Needs the current location already settled, since it becomes the origin. For a journey from
    // location 4 to 9 with ambush 12, the battle is placed at 4 when 12 is on the list of 4, and
    // at 9 otherwise. An unknown origin or ambush leaves the destination in place.
    Campaign& c = campaignState();
    PendingBattle& p = c.pending;
    if (p.kind != kPendingAmbush) return;
    p.from = c.currentLocation;
    p.location = p.to;
    if (p.from < 0 || p.from >= c.locationCount || p.index < 0) return;
    const CampaignLocation& origin = c.locations[p.from];
    // The count is held to the array's size, so a larger count cannot lead the loop past the end.
    const int listed = origin.ambushCount < kMaxLocationAmbushes ? origin.ambushCount : kMaxLocationAmbushes;
    for (int k = 0; k < listed; ++k)
        if (origin.ambushIndexes[k] == p.index) p.location = p.from;
}

// Expects a whole record after its tag. A variable whose name the data does not have is dropped,
// and a variable without a record keeps the value it had before the load.
void applyVariable(const uint8_t* record) {
    platform::ByteReader in(record, kVariableRecordBytes);
    const uint8_t global = in.u8();
    in.u8();
    in.i16();  // the location's index: found by its code
    in.i16();  // the variable's index: found by its name
    char locationCode[kCodeBytes];
    char name[kVariableNameFieldBytes];
    in.text(locationCode, sizeof locationCode);
    in.text(name, sizeof name);
    const int32_t value = in.i32();
    Campaign& c = campaignState();
    if (global) {
        const int v = findGlobalVariable(name);
        if (v >= 0) c.globals[v].value = value;
        return;
    }
    const int location = findLocation(locationCode);
    const int v = findLocationVariable(location, name);
    if (v >= 0) c.locations[location].variables[v].value = value;
}

void applyShown(const uint8_t* record) {
    platform::ByteReader in(record, kShownRecordBytes);
    char code[kCodeBytes];
    in.text(code, sizeof code);
    const uint8_t shown = in.u8();
    const int location = findLocation(code);
    // Any nonzero byte counts as shown. The encoder writes records for revealed locations only, so
    // a location without a record keeps the flag it already has.
    if (location >= 0) campaignState().locations[location].shown = shown ? 1 : 0;
}

}  // namespace

std::string campaignProgressPath() { return campaignFilePath(".campaign"); }

bool makeCampaignFolder() {
    const std::string name = rules::safeHeroName(campaignState().name);
    if (name.empty()) return false;
    const std::string saved = core::savedGamesFolder();
    // The parent folder comes first, and the second call is skipped when the first fails.
    return platform::createFolder(saved) && platform::createFolder(saved + "\\" + name);
}
std::string campaignJournalPath() { return campaignFilePath(".journal"); }

// Both files must be there: a progress file without its journal, or the reverse, does not count as
// a campaign.
bool campaignProgressExists() {
    const std::string progress = campaignProgressPath();
    return !progress.empty() && platform::fileExists(progress) && platform::fileExists(campaignJournalPath());
}

// Works on the pair, so a single file left over stays where it is.
void deleteCampaignFiles() {
    if (!campaignProgressExists()) return;
    platform::deleteFile(campaignProgressPath());
    platform::deleteFile(campaignJournalPath());
}

std::vector<uint8_t> encodeCampaignProgress() {
    const Campaign& c = campaignState();
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    out.i16(c.currentLocation);
    out.text(c.currentLocationCode, kLocationCodeBytes);
    out.i32(c.day);
    for (int r = 0; r < ratedRaces(); ++r) out.i16(c.diplomacy[r]);
    out.i32(c.crowns);
    out.bytes(c.bonusOwned, kMaxBonuses);
    out.i16(c.options.scrollSpeed);
    out.i16(c.options.difficulty);
    out.i16(c.options.dialogSounds);
    out.i16(c.options.resolution);
    for (int16_t companion : c.companions) out.i16(companion);
    for (int32_t word : c.diceWords) out.i32(word);
    const PendingBattle& p = c.pending;
    // The kind decides what the code fields mean. An action's battle writes its own code first and
    // leaves the third field empty; an ambush writes the destination first and its own code third.
    const bool ambush = p.kind == kPendingAmbush;
    out.u8(p.kind);
    // A journey's battle has no action: the field carries the journey's destination.
    const bool destinationKnown = ambush && p.to >= 0 && p.to < c.locationCount;
    out.text(ambush ? (destinationKnown ? c.locations[p.to].code : "") : p.code, kPendingCodeBytes);
    out.text(p.locationCode, kPendingCodeBytes);
    out.text(ambush ? p.code : "", kPendingAmbushCodeBytes);

    // The count is held to the array's size, as are those of the locations and their variables
    // below.
    const int globals = c.globalCount < kMaxVariables ? c.globalCount : kMaxVariables;
    for (int i = 0; i < globals; ++i) {
        writeTag(out, kVariableTag);
        // The 1 marks a global variable. It has no location, so the index is -1 and the code is
        // zeros; applyVariable then searches by name alone.
        out.u8(1);
        out.u8(0);
        out.i16(-1);
        out.i16(static_cast<int16_t>(i));
        out.zeros(kCodeBytes);
        out.text(c.globals[i].name, kVariableNameFieldBytes);
        out.i32(c.globals[i].value);
    }
    const int locations = c.locationCount < kMaxLocations ? c.locationCount : kMaxLocations;
    for (int l = 0; l < locations; ++l) {
        const CampaignLocation& location = c.locations[l];
        const int variables = location.variableCount < kMaxVariables ? location.variableCount : kMaxVariables;
        for (int j = 0; j < variables; ++j) {
            writeTag(out, kVariableTag);
            out.u8(0);
            out.u8(0);
            out.i16(static_cast<int16_t>(l));
            out.i16(static_cast<int16_t>(j));
            out.text(location.code, kCodeBytes);
            out.text(location.variables[j].name, kVariableNameFieldBytes);
            out.i32(location.variables[j].value);
        }
        if (location.shown) {
            writeTag(out, kShownTag);
            out.text(location.code, kCodeBytes);
            out.u8(1);
        }
    }
    writeTag(out, kEndTag);
    return bytes;
}

void decodeCampaignProgress(const uint8_t* bytes, size_t size) {
    // The two sizes differ by 8 bytes, the room of four 16-bit ratings. Missing or shorter input
    // is not read at all: the start location is made current and the rest of the state stays as it
    // was.
    const size_t block = static_cast<size_t>(ratedRaces() == kCampaignRaces ? kProgressBlockBytes : kEarlierProgressBlockBytes);
    if (!bytes || size < block) {
        makeStartLocationCurrent();
        return;
    }
    platform::ByteReader in(bytes, size);
    readBlock(in);
    // Must come before settleJourneyEnds, which takes the current location as the journey's
    // origin.
    if (campaignState().currentLocation < 0) makeStartLocationCurrent();
    settleJourneyEnds();
    while (in.remaining() >= 4) {
        char tag[4];
        in.bytes(tag, 4);
        if (std::memcmp(tag, kEndTag, 4) == 0) return;
        const bool variable = std::memcmp(tag, kVariableTag, 4) == 0;
        const bool shown = std::memcmp(tag, kShownTag, 4) == 0;
        // An unknown tag is passed over and the next four bytes are tried as a tag, so a later
        // record is found only if it starts a multiple of four bytes further on.
        if (!variable && !shown) continue;
        const size_t length = variable ? kVariableRecordBytes : kShownRecordBytes;
        if (in.remaining() < length) return;  // the file ends inside the record
        // The pointer is taken before skip, which moves the position past the record.
        const uint8_t* record = bytes + in.position();
        in.skip(length);
        if (variable) applyVariable(record);
        else applyShown(record);
    }
}

bool saveCampaignProgress() {
    const std::string path = campaignProgressPath();
    // The folder is made on each save, so the first save of a new campaign has somewhere to go.
    if (path.empty() || !makeCampaignFolder()) return false;
    const std::vector<uint8_t> bytes = encodeCampaignProgress();
    return platform::writeFileAtomically(path, bytes.data(), bytes.size());
}

bool loadCampaignProgress() {
    const std::string path = campaignProgressPath();
    std::vector<unsigned char> bytes;
    // With no file to read, decoding is not run, so the state stays as the data left it and no
    // start location is set here.
    if (path.empty() || !platform::readWholeFile(path, bytes)) return true;
    decodeCampaignProgress(bytes.data(), bytes.size());
    return true;
}

bool startNewCampaign() {
    Campaign& c = campaignState();
    deleteCampaignFiles();
    loadCampaignData();  // from an empty campaign that keeps its name
    bool ok = saveCampaignProgress();
    // The copy stands before ok in the condition, so it is tried even when the save failed.
    ok = copyJournalTemplate() && ok;
    const int race = rules::currentHero().race();
    for (int r = 0; r < ratedRaces(); ++r) c.diplomacy[r] = initialDiplomacy(race, r);
    // Comes before newCampaignOptions, which takes the resolution from the preferences.
    core::loadOptions();
    const CampaignOptions fresh = newCampaignOptions();
    setCampaignOptions(fresh.scrollSpeed, fresh.difficulty, fresh.dialogSounds, fresh.resolution);
    const int start = findLocation(kStartLocation);
    if (start < 0) {
        // The diplomacy and options are saved even without a start location; only the result tells
        // the caller that the campaign is incomplete.
        saveCampaignProgress();
        return false;
    }
    setCurrentLocation(start, true);
    return saveCampaignProgress() && ok;
}

int16_t initialDiplomacy(int heroRace, int race) {
    const int rated = ratedRaces();
    // The bound is the number of rated races, so rows and columns past it give 0 even where the
    // table has values. The table is not symmetric: race 1 rates race 2 at -3, while race 2 rates
    // race 1 at -2.
    if (heroRace < 0 || heroRace >= rated || race < 0 || race >= rated) return 0;
    return kInitialDiplomacy[heroRace][race];
}

}  // namespace campaign
