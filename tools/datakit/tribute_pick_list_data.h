#pragma once
// The tribute window's and the behaviour profile pick list's graphics and texts: "EMDA" the
// tribute window (450 x 431, wells for the amounts, resources, players and the summary line) and
// "EMDB" the pick list's background strip (200 x 16, five frames: top, second, middle, before
// the last, last), for the demo's first effect archive; the window's texts. The demo's conversation scripts lie in the language's campaign archive and loose in
// the scenario folder.
#include <map>
#include <string>
#include <vector>

#include "datakit/archive_writer.h"

namespace datakit {

constexpr int kTributePanelIndex = 213;  // the tribute window's fill
inline constexpr const char* kDemoArchiveConversation = "Welcome.nis";  // in English/Campaign35.xcr
inline constexpr const char* kDemoLooseConversation = "Ford.nis";       // in Scenario/

std::map<int, std::string> tributePickListGameTexts(bool earlier);
const std::vector<std::string>& tributePickListSpriteCodes();
// "<code>.ANI" and its picture for one of the codes above; empty for any other code.
std::vector<ArchiveEntrySource> tributePickListSpriteEntries(const std::string& code);
// The language archive's conversation entries, and the loose script written into the scenario folder.
std::vector<ArchiveEntrySource> demoConversationEntries();
bool writeDemoLooseConversation(const std::string& installFolder);

}  // namespace datakit
