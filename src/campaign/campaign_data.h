#pragma once
// The campaign's data files: XML locations (".loc"), actions (".act"), ambushes (".amb"), battle
// maps (".map"), the global variables ("Global.var") and bonuses ("Global.bon"), read from the
// language folder's campaign archive and from the loose folder "CampaignScenario". Archive entries
// are extracted into the program's private temporary folder, read and deleted.
//
// Every table and child list is bounded: elements past a limit are ignored, texts are cut to their
// fields, a file without its root element adds no record.
#include <cstdint>
#include <string>

#include "campaign/campaign.h"

namespace core {
class XmlReader;
struct XmlNode;
}  // namespace core

namespace campaign {

// The loose folder, under the installation folder.
constexpr const char* kCampaignFolder = "CampaignScenario";

// With the flag 0, or when the progress and journal files both exist: reset, load every file,
// resolve, read the progress. Otherwise: start a new campaign, play "Intro.bik" and answer true.
// False when a loader fails (the archive cannot be opened; the loose files are still read).
// The reset keeps the campaign's name, which names its progress and journal files.
bool loadCampaign(bool firstTime);
// The data alone, without progress: reset (keeping the name), load, resolve.
bool loadCampaignData();

// One file of a kind, added at the next free index; false when nothing was added.
bool loadLocationFile(const char* path);
bool loadActionFile(const char* path);
bool loadAmbushFile(const char* path);
bool loadMapFile(const char* path);
bool loadGlobalVariables(const char* path);
bool loadGlobalBonuses(const char* path);

// Links, ambushes, actions, maps and condition variables to indexes; links made two-way.
void resolveCampaignRefs();

// A condition element read as every campaign file reads it. A type or operation word that is
// not in the lists leaves 0, as a bonus word does.
void readCampaignCondition(core::XmlReader& reader, core::XmlNode* element, CampaignCondition& out);
// The `BonusKind` of a bonus type word; `unchanged` for a word not in the list.
int16_t bonusKindOfWord(const char* word, int16_t unchanged);

// The language folder's campaign archive and a loose file of the campaign folder, under the
// installation folder.
std::string campaignArchivePath();
std::string campaignLoosePath(const char* name);

// Copies an archive entry into the temporary folder under the name; false (nothing left behind)
// when the entry cannot be read whole. The path written is in `out`.
bool extractCampaignEntry(const char* archive, const char* entry, const char* tempName, char* out, int outSize);

}  // namespace campaign
