#pragma once
// The campaign's two files in the saved-games folder, named after the campaign (the hero's name,
// made safe as a file name): the progress "<name>\<name>.campaign", a 232-byte block (224 in the
// earlier revision) and tagged records, and the journal "<name>\<name>.journal", XML entries.
// Both are written whole to a temporary file and renamed over the old one.
#include <cstdint>
#include <string>
#include <vector>

namespace campaign {

constexpr int kProgressBlockBytes = 232;
constexpr int kEarlierProgressBlockBytes = 224;
constexpr int kVariableRecordBytes = 76;  // after the tag "CCVA"
constexpr int kShownRecordBytes = 33;     // after the tag "CCSE"

// The two paths of the current campaign's name; empty when the name gives no file name.
std::string campaignProgressPath();
std::string campaignJournalPath();
// The saved-games folder and the campaign's folder in it, made when missing; false when they
// cannot be made.
bool makeCampaignFolder();

bool campaignProgressExists();
void deleteCampaignFiles();
// False (old file kept) when the file cannot be written whole.
bool saveCampaignProgress();
// True also without a file.
bool loadCampaignProgress();
// The codec on its own: the bytes of the current state, and applying bytes to it.
std::vector<uint8_t> encodeCampaignProgress();
void decodeCampaignProgress(const uint8_t* bytes, size_t size);

// A new campaign for the current hero: fresh data, the template journal, the hero race's initial
// diplomacy, new-campaign options, "LOC_GREYHOLM" current and revealed. False when the start
// location is missing or a file cannot be written.
bool startNewCampaign();
// The initial rating of a race by a hero of a race (0 outside the table).
int16_t initialDiplomacy(int heroRace, int race);

}  // namespace campaign
