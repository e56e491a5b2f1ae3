/*
 * Adds the campaign options window and the equipment window to an interface source and supplies
 * the one backdrop picture the second needs. Controls are registered under their ids, a local
 * screen then places them by id, and the finished screen is copied into the source as the last
 * step. The painted backdrop and the slot buttons both read equipmentSlotBox, so they line up
 * without a second table. The backdrop's size and file name are shared constants, since the
 * control, the catalogue graphic and the archive entry have to agree.
 */
#include "datakit/campaign_options_writer.h"

#include "campaign/campaign_equipment.h"
#include "campaign/campaign_options.h"
#include "rules/equipment_slots.h"
#include "datakit/campaign_screens_writer.h"
#include "datakit/image_writers.h"
#include "datakit/main_menu_writer.h"

namespace datakit {
namespace {

using namespace campaign;

// Positions here count from the options window's corner. Row r has its value button at y 70 + 50 *
// r, so row 3 stands at 220.
constexpr int kOptionsWidth = 640, kOptionsHeight = 340;
constexpr int kRowTop = 70, kRowStep = 50, kLabelX = 40, kValueX = 300;
constexpr int kValueWidth = 280, kValueHeight = 30;
constexpr int kEquipmentWidth = 800, kEquipmentHeight = 570;
// The equipment screen's backdrop: the panel with a sunken box for each slot, the hero's own
// (worn and carried) warm, the storage cool.
constexpr int32_t kEquipmentBackdropGraphic = 736;
constexpr const char* kEquipmentBackdropFile = "EquipmentBackdrop.bmp";

// Fills the picture with the panel colour, then paints the slot boxes over it. Pixels are
// 0xRRGGBB, with (x, y) at index y * width + x.
std::vector<uint32_t> equipmentBackdropPixels() {
    const auto colour = [](const XciColour& c) { return uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2]; };
    std::vector<uint32_t> rgb(static_cast<size_t>(kEquipmentWidth * kEquipmentHeight), colour(kCampaignPanelColour));
    for (int slot = 0; slot < kEquipmentScreenSlots; ++slot) {
        const SlotBox& box = equipmentSlotBox(slot);
        // Slot numbers below kEquipmentSlots are the hero's own; from there up they are storage.
        const bool stored = slot >= rules::kEquipmentSlots;
        const uint32_t rim = stored ? 0x7890A8 : 0xB09060, well = stored ? 0x1C2430 : 0x2C2218;
        for (int y = box.y - 2; y < box.y + box.height + 2; ++y)
            for (int x = box.x - 2; x < box.x + box.width + 2; ++x) {
                // The rim reaches 2 pixels beyond the box, so for a box at the picture's edge
                // these loops leave the picture. Without the test, such an x would land in a
                // neighbouring row and such a y outside the array.
                if (x < 0 || y < 0 || x >= kEquipmentWidth || y >= kEquipmentHeight) continue;
                const bool inside = x >= box.x && y >= box.y && x < box.x + box.width && y < box.y + box.height;
                rgb[static_cast<size_t>(y * kEquipmentWidth + x)] = inside ? well : rim;
            }
    }
    return rgb;
}

void addStrings(InterfaceSource& s) {
    setStringEntries(s, kNarrowResolutionGroup, 0, {"800 x 600", "1024 x 768"});
    setStringEntries(s, kWideResolutionGroup, 1, {"1280 x 1024", "1600 x 1200"});
    setStringEntries(s, kOptionsLabelGroup, 0,
                     {"Restart the campaign", "Difficulty:", "Map scroll speed:", "Battle resolution:", "Dialog sounds:", "Off", "On"});
    setStringEntries(s, kOptionsValueGroup, 0, {"Easy", "Normal", "Hard", "Slow", "Medium", "Fast"});
}

void addOptionsWindow(InterfaceSource& s, bool screenMarks) {
    addControlOnce(s, colourPanelControl(campaignPanelId(kCampaignOptionsWindow), "Campaign options", kOptionsWidth, kOptionsHeight, kCampaignPanelColour));
    addControlOnce(s, labelControl(kOptionsTitleLabel, "Campaign options title", 400, 4));
    addControlOnce(s, labelControl(kOptionRowLabel, "Campaign option label", 240, 2));
    addControlOnce(s, captionButtonControl(kOptionValueButton, "Campaign option value", kValueWidth, kValueHeight, -1, 0));
    addControlOnce(s, captionButtonControl(kOptionsRestartButton, "Campaign restart", 160, 30, kOptionsLabelGroup, 0));
    XciScreen w = xciScreen(kCampaignOptionsWindow, "Campaign options", {{campaignPanelId(kCampaignOptionsWindow), 0, 0, 0, 0, 0, 0}},
                            kScreenKeys | kScreenMoves);
    w.placements.push_back({kOptionsTitleLabel, 0, 120, 20, 1, 0, 0});
    // The same two controls are placed again on each row, and the row number as placement index
    // tells the copies apart. A label sits 5 pixels lower than its button, at 75 against 70 in row
    // 0.
    for (int row = 0; row < kOptionRows; ++row) {
        w.placements.push_back({kOptionRowLabel, row, kLabelX, kRowTop + kRowStep * row + 5, 1, 0, 0});
        w.placements.push_back({kOptionValueButton, row, kValueX, kRowTop + kRowStep * row, 1, 0, 0});
    }
    // The header gives these points in screen coordinates, while placements count from the
    // window's corner, so the window's position is taken off.
    const auto at = [&w](int32_t control, const ScreenPoint& p) {
        w.placements.push_back({control, 0, p.x - kCampaignOptionsX, p.y - kCampaignOptionsY, 1, 0, 0});
    };
    at(kOptionsOkButton, kCampaignOptionsOk);
    at(kOptionsRestartButton, kCampaignOptionsRestart);
    at(kOptionsCloseButton, kCampaignOptionsClose);
    addScreenMark(s, w, screenMarks, campaignMarkId(kCampaignOptionsWindow), "Campaign options mark", kCampaignOptionsMark, 2);
    // The source gets a copy: a placement or mark added to w after this line would not reach it.
    s.screens.push_back(w);
}

// The equipment screen: the backdrop, the background's click area (index 50), the slot buttons
// on the slot table and the painter over them.
void addEquipmentWindow(InterfaceSource& s, bool screenMarks) {
    addControlOnce(s, pictureControl(campaignPanelId(kEquipmentWindow), "Equipment", kEquipmentBackdropGraphic, kEquipmentWidth, kEquipmentHeight));
    addControlOnce(s, xciControl(kEquipmentBackground, "Equipment background", 0, 5, kEquipmentWidth, kEquipmentHeight));
    addControlOnce(s, captionButtonControl(kTallSlotButton, "Equipment tall slot", 70, 110, -1, 0));
    addControlOnce(s, captionButtonControl(kSquareSlotButton, "Equipment square slot", 70, 70, -1, 0));
    addControlOnce(s, xciControl(kEquipmentDraw, "Equipment items", 7, 25, kEquipmentWidth, kEquipmentHeight));
    XciScreen w = xciScreen(kEquipmentWindow, "Equipment",
                            {{campaignPanelId(kEquipmentWindow), 0, 0, 0, 0, 0, 0}, {kEquipmentBackground, kEquipmentBackgroundIndex, 0, 0, 1, 0, 0}},
                            kScreenKeys | kScreenMoves | kScreenTicks);
    // The slot number doubles as the placement's index. Layer 2 puts the buttons above the click
    // area on layer 1 and below the item painter on layer 3.
    for (int slot = 0; slot < kEquipmentScreenSlots; ++slot) {
        const SlotBox& box = equipmentSlotBox(slot);
        w.placements.push_back({slotButton(slot), slot, box.x, box.y, 2, 0, 0});
    }
    w.placements.push_back({kEquipmentDraw, 0, 0, 0, 3, 0, 0});
    w.placements.push_back({kEquipmentCloseButton, 0, kEquipmentClose.x - kEquipmentX, kEquipmentClose.y - kEquipmentY, 4, 0, 0});
    addScreenMark(s, w, screenMarks, campaignMarkId(kEquipmentWindow), "Equipment mark", kEquipmentMark, 4);
    s.screens.push_back(w);
}

}  // namespace

// Turns a row's place in the window back into screen coordinates; it has to use the same row
// constants as addOptionsWindow.
ScreenPoint campaignOptionValueButton(int row) { return {kCampaignOptionsX + kValueX, kCampaignOptionsY + kRowTop + kRowStep * row}; }

void addCampaignOptionsInterface(InterfaceSource& s, bool screenMarks) {
    addStrings(s);
    addOptionsWindow(s, screenMarks);
    addEquipmentWindow(s, screenMarks);
}

// The item pictures (731), the frames and sparkles (102) and the game texts of item sets come
// with the trading screens and the inventory.
std::vector<CatalogueGraphic> campaignOptionsGraphics(const std::string& archive) {
    CatalogueGraphic backdrop = keyedPictureGraphic(kEquipmentBackdropGraphic, "Equipment backdrop", archive, kEquipmentBackdropFile,
                                                    kEquipmentWidth, kEquipmentHeight);
    // The backdrop fills its whole rectangle, so no colour in it is to be taken as see-through.
    backdrop.keyed = false;
    return {backdrop};
}
std::vector<ArchiveEntrySource> campaignOptionsPictures() {
    // The entry's name is how the catalogue graphic finds its picture, hence the shared file name.
    return {{kEquipmentBackdropFile, bitmap24Bytes(kEquipmentWidth, kEquipmentHeight, equipmentBackdropPixels())}};
}
std::map<int, std::string> campaignOptionsGameTexts() { return {}; }

}  // namespace datakit
