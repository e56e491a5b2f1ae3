/*
 * Draws the tribute window and pick list strip from plain rectangles and supplies the texts and
 * conversation scripts that go with them. Each sprite code leads to one drawing function, whose
 * sheet is turned into archive entries under that code. The conversations take two ways: one
 * becomes an archive entry, the other is written straight to disk.
 */
#include "datakit/tribute_pick_list_data.h"

#include "datakit/conversation_writer.h"
#include "datakit/frame_strip.h"
#include "platform/files.h"

namespace datakit {
namespace {

constexpr uint8_t kRim = 221, kRimDark = 218, kWell = 216;

FrameStrip tributeWindow() {
    FrameStrip sheet(450, 431, 1);
    // Rectangles are given as left, top, right, bottom, with right and bottom excluded: 429 to 431
    // is the last two rows. Later fills cover earlier ones, so the panel comes first.
    sheet.draw(0, [](const Plot& plot) {
        fillRect(plot, 0, 0, 450, 431, kTributePanelIndex);
        fillRect(plot, 0, 0, 450, 2, kRim);
        fillRect(plot, 0, 429, 450, 431, kRimDark);
        // Each row of wells leaves a gap of three pixels: here the step is 27 and the height 24,
        // and the last well covers rows 266 to 289.
        for (int n = 0; n < 6; ++n) fillRect(plot, 77, 131 + 27 * n, 122, 155 + 27 * n, kWell);    // amounts
        for (int n = 0; n < 4; ++n) fillRect(plot, 148, 123 + 46 * n, 198, 166 + 46 * n, kWell);   // resources
        for (int n = 0; n < 6; ++n) fillRect(plot, 229, 109 + 35 * n, 366, 141 + 35 * n, kWell);   // players
        fillRect(plot, 94, 334, 346, 362, kWell);                                                  // the summary
    });
    return sheet;
}

// Each frame has the side edges, but only frame 0 has the top edge and only frame 4 the bottom
// one. Stacked rows therefore join into one box, and frames 1 to 3 are identical.
FrameStrip pickListStrip() {
    FrameStrip sheet(200, 16, 5);
    for (int frame = 0; frame < 5; ++frame) {
        sheet.draw(frame, [frame](const Plot& plot) {
            fillRect(plot, 0, 0, 200, 16, kTributePanelIndex);
            fillRect(plot, 0, 0, 2, 16, kRim);
            fillRect(plot, 198, 0, 200, 16, kRimDark);
            if (frame == 0) fillRect(plot, 0, 0, 200, 2, kRim);
            if (frame == 4) fillRect(plot, 0, 14, 200, 16, kRimDark);
        });
    }
    return sheet;
}

ConversationScriptSource looseConversation() {
    ConversationScriptSource s;
    s.characters = {{1, 2, "Ferryman"}};
    s.messages = {{1, "", "The ford is shallow here. Cross before the rains."}, {0, "", "We cross at dawn."}};
    return s;
}

}  // namespace

// The argument is ignored; both values give the same texts.
std::map<int, std::string> tributePickListGameTexts(bool /*earlier*/) {
    // The resource names (250-253) are the panel's.
    return {{295, "Tribute"}, {296, "Amount"}, {297, "Resource"}, {298, "Player"}, {299, "Tribute sent"}};
}

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<std::string>& tributePickListSpriteCodes() {
    static const std::vector<std::string> codes = {"EMDA", "EMDB"};
    return codes;
}

// A code added to the list above also needs a branch here, or it yields no entries.
std::vector<ArchiveEntrySource> tributePickListSpriteEntries(const std::string& code) {
    if (code == "EMDA") return tributeWindow().entries(code);
    if (code == "EMDB") return pickListStrip().entries(code);
    return {};
}

std::vector<ArchiveEntrySource> demoConversationEntries() {
    return {archiveTextEntry(kDemoArchiveConversation, conversationScriptText(demoConversation()))};
}

// Makes no folder itself; the path expects "Scenario" inside the install folder.
bool writeDemoLooseConversation(const std::string& installFolder) {
    const std::string text = conversationScriptText(looseConversation());
    return platform::writeFileAtomically(installFolder + "/Scenario/" + kDemoLooseConversation, text.data(), text.size());
}

}  // namespace datakit
