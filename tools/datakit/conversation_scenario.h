#pragma once
// The demo conversation scenario: the demo map for two sides under its own title, whose trigger
// table plays the demo conversation (the campaign archive's "Welcome.nis") a second into the game,
// and the pictures the conversation window shows: catalogue graphic 75, which the window points
// at "PortraitNN.bmp" of the speaker, and a face for each of the script's characters.
#include <cstdint>
#include <string>
#include <vector>

#include "campaign/trigger_table.h"
#include "datakit/archive_writer.h"
#include "datakit/catalogue_writer.h"

namespace datakit {

inline constexpr const char* kConversationScenarioTitle = "Ford Council";
// The trigger that starts the conversation, and the game second it fires at.
inline constexpr int kConversationTrigger = 1;
inline constexpr int kConversationSecond = 1;
// The catalogue graphic the window draws the speaker's portrait from (98 x 98).
inline constexpr int kConversationPortraitGraphic = 75;
inline constexpr int kConversationPortraitSide = 98;

// Trigger 0 the standard trigger a game start fills; trigger 1 the conversation, once, for side 0.
void fillCouncilTriggers(campaign::TriggerTable& table);

// Graphic 75 (pointing at the first portrait until a conversation names another).
std::vector<CatalogueGraphic> conversationGraphics(const std::string& archive);
// "PortraitNN.bmp" for every character of the demo conversation: a face (hair, eyes, mouth) over
// shoulders, each character in colours of its own.
std::vector<ArchiveEntrySource> conversationPortraits();
// The 98 x 98 pixels (0xRRGGBB, rows from the top) of a portrait number of those characters;
// empty for any other number.
std::vector<uint32_t> conversationFace(int portrait);

}  // namespace datakit
