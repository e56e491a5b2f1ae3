// The campaign's load order: the language folder's campaign archive first, then the loose folder,
// kind by kind; the global variables and bonuses loose first, else from the archive; then every
// code resolved to its index and the links made two-way.
#include "campaign/campaign_data.h"

#include <cstring>
#include <string>
#include <vector>

#include "campaign/campaign_hooks.h"
#include "campaign/campaign_progress.h"
#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "core/command_line.h"
#include "core/file_helpers.h"
#include "core/settings.h"
#include "core/user_folders.h"
#include "platform/paths.h"

namespace campaign {

namespace {

struct FileKind {
    const char* extension;
    const char* tempName;  // what an archive entry of the kind is extracted to
    bool (*load)(const char* path);
};
constexpr FileKind kRecordKinds[] = {{"loc", "TempLoc.loc", loadLocationFile},
                                     {"act", "TempAct.act", loadActionFile},
                                     {"amb", "TempAmb.amb", loadAmbushFile},
                                     {"map", "TempMap.map", loadMapFile}};

// A path under the installation folder (relative when it has none).
std::string installPath(const std::string& relative) {
    const char* install = core::installFolder();
    if (!install || !install[0]) return relative;
    char out[core::kMaxPath];
    return core::joinPath(out, install, relative.c_str()) ? std::string(out) : std::string();
}


// The language folder's campaign archive, open while the data loads; closed after unless it was
// open before.
class CampaignArchive {
public:
    CampaignArchive() {
        path_ = campaignArchivePath();
        manager_ = core::appGlobals().archives;
        if (!manager_ || path_.empty()) return;
        for (int32_t i = 0; i < manager_->slotCount() && slot_ < 0; ++i) {
            const core::ArchiveSlot* open = manager_->slot(i);
            if (open && open->open && platform::equalsNoCase(open->fullPath, path_)) slot_ = i;
        }
        if (slot_ < 0) {
            slot_ = manager_->openArchive(path_.c_str(), false, false);
            opened_ = slot_ >= 0;
        }
    }
    ~CampaignArchive() {
        if (opened_) manager_->closeArchive(slot_);
    }
    CampaignArchive(const CampaignArchive&) = delete;
    CampaignArchive& operator=(const CampaignArchive&) = delete;

    bool open() const { return slot_ >= 0; }
    const std::string& path() const { return path_; }
    std::vector<std::string> entryNames() const {
        std::vector<std::string> names;
        for (int16_t i = 0; open() && i < manager_->archiveEntryCount(slot_); ++i) {
            const char* name = manager_->archiveEntryName(slot_, i);
            if (name) names.emplace_back(name);
        }
        return names;
    }
    // Extracts the entry, loads it and deletes the copy; false when it could not be extracted.
    bool loadEntry(const char* entry, const char* tempName, bool (*load)(const char*)) const {
        char temp[core::kMaxPath];
        if (!open() || !extractCampaignEntry(path_.c_str(), entry, tempName, temp, sizeof temp)) return false;
        load(temp);
        core::deleteFile(temp);
        return true;
    }

private:
    std::string path_;
    core::ArchiveManager* manager_ = nullptr;
    int32_t slot_ = -1;
    bool opened_ = false;
};

bool endsWithNoCase(const std::string& name, const char* extension) {
    const size_t n = std::strlen(extension);
    return name.size() >= n && platform::equalsNoCase(std::string_view(name).substr(name.size() - n), extension);
}

// The loose files of the folder matching "*.<extension>", in the order the search gives them.
std::vector<std::string> looseFiles(const char* extension) {
    std::vector<std::string> names;
    const std::string pattern = campaignLoosePath((std::string("*.") + extension).c_str());
    for (const char* name = core::findFirstFile(pattern.c_str()); name; name = core::findNextFile()) {
        if (!(core::lastFindData().attributes & platform::kAttrDirectory)) names.emplace_back(name);
    }
    core::findClose();
    return names;
}

// A global file: the loose one when it exists, else the archive's entry.
void loadGlobalFile(const CampaignArchive& archive, const char* name, const char* tempName, bool (*load)(const char*)) {
    const std::string loose = campaignLoosePath(name);
    if (!loose.empty() && core::fileExists(loose.c_str())) {
        load(loose.c_str());
        return;
    }
    archive.loadEntry(name, tempName, load);
}

// Every data file in load order, then the references; false without the archive.
bool loadDataFiles() {
    const CampaignArchive archive;
    const std::vector<std::string> entries = archive.entryNames();
    for (const FileKind& kind : kRecordKinds) {
        for (const std::string& entry : entries) {
            if (endsWithNoCase(entry, kind.extension)) archive.loadEntry(entry.c_str(), kind.tempName, kind.load);
        }
        for (const std::string& name : looseFiles(kind.extension)) {
            kind.load(campaignLoosePath(name.c_str()).c_str());
        }
    }
    loadGlobalFile(archive, "Global.var", "TempVar.var", loadGlobalVariables);
    loadGlobalFile(archive, "Global.bon", "TempBon.bon", loadGlobalBonuses);
    resolveCampaignRefs();
    return archive.open();
}

// Resets the campaign, keeping its name: the progress and journal files are named after it.
void resetKeepingName() {
    char name[sizeof campaignState().name];
    std::memcpy(name, campaignState().name, sizeof name);
    resetCampaign();
    std::memcpy(campaignState().name, name, sizeof name);
}

// A condition's variable: the global of that name, else (fallback) what the caller gives.
void resolveCondition(CampaignCondition& condition, int16_t fallback) {
    if (condition.kind == kConditionDiplomacy) return;
    const int global = findGlobalVariable(condition.variable);
    condition.global = global >= 0 ? 1 : 0;
    condition.side = static_cast<int16_t>(global >= 0 ? global : fallback);
}

// B's link back to A takes A's travel time; without one, B gets a sea link to A while it has room.
void linkBack(int a, const LocationLink& link) {
    Campaign& c = campaignState();
    const int b = link.location;
    if (b < 0 || b >= c.locationCount) return;
    CampaignLocation& other = c.locations[b];
    for (int j = 0; j < other.linkCount; ++j) {
        if (other.links[j].location == a) {
            other.links[j].travelTime = link.travelTime;
            return;
        }
    }
    if (other.linkCount >= kMaxLinks) return;
    LocationLink& back = other.links[other.linkCount++];
    back = LocationLink{};
    copyField(back.code, c.locations[a].code);
    copyField(back.text, c.locations[a].name);
    back.travelTime = link.travelTime;
    back.location = static_cast<int16_t>(a);
    back.land = 0;
}

}  // namespace

std::string campaignArchivePath() { return installPath(std::string(core::languageSelection().folder) + campaignLimits().archive); }

std::string campaignLoosePath(const char* name) { return installPath(std::string(kCampaignFolder) + "\\" + name); }

bool extractCampaignEntry(const char* archive, const char* entry, const char* tempName, char* out, int outSize) {
    if (out && outSize > 0) out[0] = '\0';
    core::ArchiveManager* manager = core::appGlobals().archives;
    const char* folder = core::tempFolder();
    if (!manager || !archive || !entry || !tempName || !out || outSize <= 0 || !folder || !folder[0]) return false;
    char path[core::kMaxPath];
    if (!core::joinPath(path, folder, tempName) || static_cast<int>(std::strlen(path)) >= outSize) return false;
    core::deleteFile(path);
    if (!core::extractArchiveEntry(*manager, archive, entry, path)) {
        core::deleteFile(path);  // a copy cut short
        return false;
    }
    std::memcpy(out, path, std::strlen(path) + 1);
    return true;
}

void resolveCampaignRefs() {
    Campaign& c = campaignState();
    for (int i = 0; i < c.locationCount; ++i) {
        CampaignLocation& l = c.locations[i];
        for (int j = 0; j < l.linkCount; ++j) l.links[j].location = static_cast<int16_t>(findLocation(l.links[j].code));
        for (int j = 0; j < l.ambushCount; ++j) l.ambushIndexes[j] = static_cast<int16_t>(findAmbushByCode(l.ambushCodes[j]));
        for (int j = 0; j < l.actionCount; ++j) l.actionIndexes[j] = static_cast<int16_t>(findActionByCode(l.actionCodes[j]));
        for (int j = 0; j < l.conditionCount; ++j) {
            resolveCondition(l.conditions[j], static_cast<int16_t>(findLocationVariable(i, l.conditions[j].variable)));
        }
    }
    for (int i = 0; i < c.actionCount; ++i) {
        CampaignAction& a = c.actions[i];
        for (int j = 0; j < a.conditionCount; ++j) resolveCondition(a.conditions[j], 0);
        if (a.type == kActionBattle) a.battle.map = static_cast<int16_t>(findCampaignMap(a.battle.mapCode));
    }
    for (int i = 0; i < c.ambushCount; ++i) {
        CampaignAmbush& a = c.ambushes[i];
        a.map = static_cast<int16_t>(findCampaignMap(a.mapCode));
        for (int j = 0; j < a.conditionCount; ++j) resolveCondition(a.conditions[j], 0);
    }
    for (int a = 0; a < c.locationCount; ++a) {
        const int count = c.locations[a].linkCount;
        for (int j = 0; j < count; ++j) linkBack(a, c.locations[a].links[j]);
    }
}

bool loadCampaignData() {
    resetKeepingName();
    return loadDataFiles();
}

bool loadCampaign(bool firstTime) {
    if (firstTime && !campaignProgressExists()) {
        startNewCampaign();
        if (campaignHooks().playCutScene) campaignHooks().playCutScene("Intro.bik");
        return true;
    }
    resetKeepingName();
    const bool loaded = loadDataFiles();
    loadCampaignProgress();
    // The units' hit points read the difficulty from the settings: they follow the campaign.
    core::preferences().campaignDifficulty = campaignState().options.difficulty;
    return loaded;
}

}  // namespace campaign
