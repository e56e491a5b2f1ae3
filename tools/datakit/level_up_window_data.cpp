// Procedural level-up windows: a panel with a rim, a well for the title and one well for each
// row of minus and plus buttons, the accept button's place below.
#include "datakit/level_up_window_data.h"

#include "datakit/frame_strip.h"

namespace datakit {
namespace {

constexpr uint8_t kPanel = kLevelUpPanelIndex, kRow = kLevelUpRowIndex;
constexpr uint8_t kRim = 221, kRimDark = 218;

// rows: the first row's top and each column's left edge (two columns for the skills).
FrameStrip window(int width, int height, int rows, int columns, int acceptX, int acceptY) {
    FrameStrip sheet(width, height, 1);
    sheet.draw(0, [&](const Plot& plot) {
        fillRect(plot, 0, 0, width, height, kPanel);
        fillRect(plot, 0, 0, width, 2, kRim);
        fillRect(plot, 0, 0, 2, height, kRim);
        fillRect(plot, 0, height - 2, width, height, kRimDark);
        fillRect(plot, width - 2, 0, width, height, kRimDark);
        fillRect(plot, 20, 14, width - 20, 44, kRimDark);  // the title
        const int columnWidth = (width - 40) / columns;
        for (int r = 0; r < rows; ++r) {
            const int left = 20 + columnWidth * (r % columns), top = 170 + 37 * (r / columns);
            fillRect(plot, left + 45, top, left + columnWidth - 8, top + 34, kRow);
        }
        fillRect(plot, acceptX - 2, acceptY - 2, acceptX + 182, acceptY + 38, kRimDark);
    });
    return sheet;
}

}  // namespace

std::map<int, std::string> levelUpWindowGameTexts(bool earlier) {
    // The attribute names (38-41) are the object information's.
    std::map<int, std::string> texts = {
        {300, "Accept"},
        {693, "Combat value: %d"},
        {694, "Damage: %d"},
        {695, "Hit points: +%d"},
        {696, "Strikes: %d"},
        {697, "Speed: %d (recovery x%.2f)"},
        {698, "Resistance: %d"},
        {699, "Armour: %d"},
        {700, "Recovery time: %d"},
        {701, "Mana: +%d"},
        {702, "Mana regeneration: %d"},
        {703, "Mana reserve: %d"},
        {704, "Spell power: +%d"},
        {705, "Haste: %d"},
        {706, "Discount: %d (%.0f%%)"},
        {707, "Surcharge: %d (%.0f%%)"},
        {708, "Largest retinue: %d"},
        {709, "Retinue places: %d"},
        {710, "Strength %d"},
        {711, "Dexterity %d"},
        {712, "Intelligence %d"},
        {713, "Charisma %d"},
        {1209, "Needs hero level %d"},
    };
    // The names of the demo heroes' skills (codes 1, 2 and 10, 12, 14 and 17, spell schools) at
    // 771 + code; the earlier revision's names would lie among its level-up texts, so it has none.
    if (!earlier) {
        texts[771 + 1] = "Combat";
        texts[771 + 2] = "Vitality";
        texts[771 + 10] = "Fire Magic";
        texts[771 + 12] = "Air Magic";
        texts[771 + 14] = "Life Magic";
        texts[771 + 17] = "Light Magic";
    }
    return texts;
}

const std::vector<std::string>& demoLevelUpWindowSpriteCodes() {
    static const std::vector<std::string> codes = {"EMD1", "EMD2"};
    return codes;
}

std::vector<ArchiveEntrySource> demoLevelUpWindowSpriteEntries(const std::string& code) {
    if (code == "EMD1") return window(430, 417, 4, 1, 80, 348).entries(code);
    if (code == "EMD2") return window(640, 440, 10, 2, 104, 370).entries(code);
    return {};
}

}  // namespace datakit
