/*
 * Builds the texts, pictures and graphic entries that the in-game windows read, mostly as plain
 * values for the caller to store. The briefing lines become the victory file's text, which
 * writeDemoVictoryTexts puts on disk. The graphic entries name images in an archive, and
 * ingameWindowPictures supplies the quest picture's bytes under the same name.
 * addVictoryWindowStrings instead changes the interface description handed to it.
 */
#include "datakit/ingame_window_data.h"

#include "datakit/hero_select_writer.h"

#include <cstdio>

#include "datakit/image_writers.h"
#include "platform/files.h"

namespace datakit {

const std::vector<std::string>& demoVictoryBriefing() {
    static const std::vector<std::string> lines = {"Hold the keep on the hill.", "No enemy may stand inside its walls.",
                                                   "The relief arrives at dawn."};
    return lines;
}

std::map<int, std::string> ingameWindowGameTexts(bool earlier) {
    // Only the four closing texts move: they take 728 to 731 when earlier is set and 740 to 743
    // otherwise.
    const int end = earlier ? 728 : 740;
    return {
        {306, "Load game"},
        {325, "Progress: %d of %d"},
        {326, "Accept"},
        {327, "That is not the answer."},
        {358, "Type the answer and press Enter"},
        {555, "Victory conditions"},
        {556, "Click or press Enter"},
        {557, "to go on"},
        {558, "Reach goal %d"},
        {559, "No victory conditions"},
        {end, "Victory!"},
        {end + 1, "Defeat"},
        {end + 2, "Click to leave the battle"},
        {end + 3, "or press Escape"},
    };
}

std::string victoryCfgText() {
    std::string text = "// The briefings of the victory conditions\n";
    const std::vector<std::string>& lines = demoVictoryBriefing();
    for (size_t i = 0; i < lines.size(); ++i) {
        char key[48];
        // Both numbers are padded to two digits, so the first key is "[Victory03_Text00] "; the
        // modulo keeps the line number from growing wider.
        std::snprintf(key, sizeof key, "[Victory%02d_Text%02d] ", kDemoBriefedCondition, static_cast<int>(i % 100));
        text += key + lines[i] + "\n";
    }
    return text;
}

std::vector<CatalogueGraphic> ingameWindowGraphics(const std::string& archive) {
    CatalogueGraphic thumbnail;
    thumbnail.number = kThumbnailGraphic;
    thumbnail.name = "Saved game thumbnail";
    thumbnail.width = 242;
    thumbnail.height = 173;
    thumbnail.keyed = true;
    thumbnail.archive = archive;
    thumbnail.image = kSaveFrameImage;
    // The size given here has to agree with the bitmap that ingameWindowPictures builds for this
    // image name.
    return {thumbnail, keyedPictureGraphic(kQuestPictureGraphic, "Quest picture", archive, kQuestPictureImage, 128, 160)};
}

std::vector<ArchiveEntrySource> ingameWindowPictures() {
    constexpr int w = 128, h = 160;
    std::vector<uint32_t> rgb(static_cast<size_t>(w) * h, 0x503418);
    // Leaves a border 6 pixels wide: x runs from 6 to 121 and y from 6 to 153.
    for (int y = 6; y < h - 6; ++y)
        for (int x = 6; x < w - 6; ++x) rgb[static_cast<size_t>(y) * w + static_cast<size_t>(x)] = 0xC8A050;
    return {ArchiveEntrySource{kQuestPictureImage, bitmap24Bytes(w, h, rgb)}};
}

void addVictoryWindowStrings(InterfaceSource& s) {
    setStringGroup(s, 172, {"Conquest", "Survival", "Last stand", "Hold the keep", "Gold rush", "Bounty hunt", "Siege",
                            "Relic hunt"});
    setStringGroup(s, 173, {"Treasure hoard", "Free for all", "Clash of races", "Hero duel", "Capture the flags"});
    setStringGroup(s, 186, {"Defeat every enemy side"});
    // The empty text takes up index 0; without it each switch would move down by one.
    setStringGroup(s, 238, {"", "Destroy every enemy building", "Slay every enemy hero", "Keep your hero alive",
                            "Hold the central keep", "Gather the most gold", "Slay the most foes", "Outlast the timer"});
}

bool writeDemoVictoryTexts(const std::string& installFolder) {
    const std::string text = victoryCfgText();
    return platform::writeFileAtomically(installFolder + "/" + kVictoryCfgFile, text.data(), text.size());
}

}  // namespace datakit
