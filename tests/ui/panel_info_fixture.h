/*
 * Feeds the information area's drawing code with values chosen by the test and checks what reaches
 * the back buffer. A test sets the fake services' public fields, calls draw with a page mode, then
 * inspects recorded texts, badges and picture requests along with the pixels. SetUp publishes the
 * display and the services through globals, which TearDown sets back to null. The drawing sheets
 * are painted before the back buffer is flooded with a sentinel colour, so a changed pixel stands
 * out from an untouched one. Records and pixels pile up over several draws in one test, because
 * draw clears neither.
 */
#pragma once
// The control panel's information area over a headless 800 x 600 display whose catalogue holds the
// panel's sheets in flat colours (the interface pieces in a pattern that tells every pixel apart),
// an 800-pixel panel layout, and page values that the test sets. Texts are recorded as they are
// drawn (there are no fonts), each character 6 pixels wide.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/app_globals.h"
#include "gfx/display_fixture.h"
#include "gfx/images.h"
#include "ui/control_panel.h"
#include "ui/panel_draw_parts.h"
#include "ui/panel_info_draw.h"

namespace panelinfotest {

// One drawText call with its arguments as given; alignment is kept as the raw number, so tests
// compare it without interpretation.
struct DrawnText {
    int font, x, y;
    std::string text;
    int alignment;
};

// Keeps the object's address and not a copy, so a test can check that the badge belongs to the
// very object it put in the grid.
struct DrawnBadge {
    const world::GameObject* object;
    int x, y;
};

// The four value getters copy their struct out even when the matching flag is false, so a page
// that ignored the returned answer would show the test's values instead of blanks.
class FakeInfoServices : public ui::InfoAreaServices {
public:
    bool hasUnit = false, hasBuilding = false, hasCombat = false, hasHero = false;
    ui::UnitInfoValues unit;
    ui::BuildingInfoValues building;
    ui::CombatInfoValues combat;
    ui::HeroInfoValues hero;
    // Cell number to object, not owned here; the test keeps the objects alive. A cell without an
    // entry reads as null, which stands for an empty place.
    std::map<int, world::GameObject*> grid;
    bool profileAgrees = false;
    int profile = 0;
    int haste = 0, discount = 0;
    bool video = false;
    bool pictureLoads = true;
    // File names in the order asked, recorded before the outcome is known, so a refused load
    // (pictureLoads false) still leaves its name here.
    std::vector<std::string> picturesAsked;
    std::vector<DrawnText> texts;
    std::vector<DrawnBadge> badges;

    bool unitValues(ui::UnitInfoValues& out) override {
        out = unit;
        return hasUnit;
    }
    bool buildingValues(ui::BuildingInfoValues& out) override {
        out = building;
        return hasBuilding;
    }
    bool combatValues(ui::CombatInfoValues& out) override {
        out = combat;
        return hasCombat;
    }
    bool heroValues(ui::HeroInfoValues& out) override {
        out = hero;
        return hasHero;
    }
    world::GameObject* gridObject(int cell) override {
        auto it = grid.find(cell);
        return it == grid.end() ? nullptr : it->second;
    }
    bool commonProfile(int& value) override {
        value = profile;
        return profileAgrees;
    }
    int armyHaste() override { return haste; }
    int heroDiscount() override { return discount; }
    bool speechVideoPlaying() override { return video; }
    // "T<n>" followed by " %d" for the texts the pages format.
    const char* gameText(int number) override {
        // The text is built on the first request and kept. Map nodes do not move when others are
        // added, so a pointer returned for one number stays valid while further texts are fetched.
        std::string& t = gameTexts_[number];
        if (t.empty()) {
            t = "T" + std::to_string(number);
            // The format specifiers must agree in type and order with the arguments the pages
            // pass. Number 265 gives "T265 %d", while 1160 gives "T1160 %.2f %d"; a number outside
            // these lists gives the bare "T<n>".
            if (number == 265 || number == 273 || number == 276 || number == 900 || (number >= 1157 && number <= 1159))
                t += " %d";
            if (number == 686 || number == 687) t += " %.1f";
            if (number == 1160) t += " %.2f %d";
            // Deliberately long: at 6 pixels a character it exceeds 400 pixels, more than the 342
            // of the area, so it cannot fit on one line.
            if (number == 901) t += " %d saves %.0f of every hundred in the prices of the units the hero leads";
        }
        return t.c_str();
    }
    std::string interfaceString(int group, int index) override {
        return "S" + std::to_string(group) + "/" + std::to_string(index);
    }
    bool loadOwnPicture(const char* fileName) override {
        picturesAsked.emplace_back(fileName);
        return pictureLoads;
    }
    void drawBadge(world::GameObject& object, int x, int y) override { badges.push_back({&object, x, y}); }
    // The text is copied into a std::string, so the caller may reuse its formatting buffer for the
    // next line.
    void drawText(int font, int x, int y, const char* text, int alignment) override {
        texts.push_back({font, x, y, text, alignment});
    }
    // The font is ignored, so expected positions can be worked out by hand: "T265" is 4 characters
    // and measures 24 pixels.
    int textWidth(int, const char* text) override { return 6 * static_cast<int>(std::string(text).size()); }

    // The recorded text that starts with the prefix; null when none.
    const DrawnText* textStarting(const std::string& prefix) const {
        // Searches in drawing order and returns the first match, so "T90" would also find "T900"
        // or "T901". The pointer leads into texts and may dangle once another text is recorded.
        for (const DrawnText& t : texts)
            if (t.text.rfind(prefix, 0) == 0) return &t;
        return nullptr;
    }

    const DrawnText* textEqual(const std::string& text) const {
        for (const DrawnText& t : texts)
            if (t.text == text) return &t;
        return nullptr;
    }

private:
    std::map<int, std::string> gameTexts_;
};

// Runs once for each device case, which supplies the pixel format and the row padding; expected
// colours therefore go through buildColour with rgb555 instead of being fixed numbers.
class PanelInfoDrawTest : public ::testing::TestWithParam<gfxtest::DeviceCase> {
protected:
    // Screen rectangle of the area, with exclusive far edges: x runs from 304 to 645 and y from
    // 452 to 595.
    static constexpr int kAreaX = 304, kAreaY = 452, kAreaWidth = 342, kAreaHeight = 144;

    void SetUp() override {
        datakit::CatalogueSource catalogue;
        // Graphic n is the catalogue's entry n - 1 (0 is the back buffer).
        catalogue.graphics.assign(479, gfxtest::picture("", 8, 8));
        // Replaces the 8 x 8 placeholder of a slot with a sheet of the given size; slot n lives at
        // index n - 1, so slot 0 must not be passed.
        auto sized = [&](int slot, int w, int h) { catalogue.graphics[static_cast<std::size_t>(slot - 1)] = gfxtest::picture("", w, h); };
        sized(ui::kPiecesSlot, 344, 180);
        sized(ui::kDamageIconsSlot, 192, 20);
        sized(ui::kProgressFrameSlot, 36, 36);
        sized(ui::kProductionPanelSlot, 302, 78);
        sized(ui::kCombatPageSlot, 309, 129);
        sized(ui::kGarrisonPageSlot, 309, 129);
        sized(ui::kBadgesSlot, 656, 669);
        sized(ui::kOwnPictureSlot, 200, 200);
        sized(ui::kPowerupsSmallSlot, 320, 50);
        ASSERT_TRUE(harness.open(catalogue, {}, GetParam().format, GetParam().padding, 1));
        core::appGlobals().display = harness.display.get();
        // Must be read before any painting, since the colour helpers below build their values from
        // it.
        rgb555 = harness.display->isRgb555();
        paintPieces();
        paintDamageIcons();
        harness.fillGraphic(ui::kProgressFrameSlot, frameColour());
        for (int slot : {ui::kProductionPanelSlot, ui::kCombatPageSlot, ui::kGarrisonPageSlot, ui::kBadgesSlot,
                         ui::kPowerupsSmallSlot})
            harness.fillGraphic(slot, gfx::buildColour(0, 160, 40, rgb555));
        harness.fillGraphic(ui::kOwnPictureSlot, pictureColour());
        ui::setPanelLayout(panel, 800);
        // Taken after the sheets are painted and just before drawing can begin; the back buffer
        // then holds this one colour everywhere.
        sentinel = gfx::buildColour(40, 80, 120, rgb555);
        harness.fillGraphic(0, sentinel);
        ui::setInfoAreaServices(&services);
    }
    void TearDown() override {
        // The services are a member of this fixture, so the global pointer would dangle after the
        // test if it were left set.
        ui::setInfoAreaServices(nullptr);
        core::appGlobals().display = nullptr;
    }

    // The interface pieces: every pixel its own colour (red by x, green by y, blue by both).
    static uint16_t pieceColour(int x, int y, bool rgb555) {
        // Steps of 8 survive the 5-bit channels of either format. Pixel (33, 2) gets red 8, green
        // 16 and blue 24, and since its neighbours differ, a piece drawn one pixel off does not
        // match.
        return gfx::buildColour((x % 32) * 8, (y % 32) * 8, ((x / 32) * 3 + (y / 32) * 7) % 31 * 8, rgb555);
    }
    void paintPieces() {
        harness.fillGraphic(ui::kPiecesSlot, 0);
        int pitch = 0;
        uint16_t* pixels = harness.display->lockGraphic(ui::kPiecesSlot, nullptr, &pitch);
        ASSERT_NE(pixels, nullptr);
        for (int y = 0; y < 180; ++y) {
            // The pitch is in bytes and may include padding, so the row address is computed on a
            // byte pointer; stepping by the width would skew the rows on padded devices.
            auto* row = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(pixels) + y * pitch);
            for (int x = 0; x < 344; ++x) row[x] = pieceColour(x, y, rgb555);
        }
        harness.display->unlockGraphic(ui::kPiecesSlot);
    }
    // Damage-kind icon k in its own colour.
    uint16_t damageColour(int kind) const { return gfx::buildColour(200, 8 * kind, 16, rgb555); }
    uint16_t frameColour() const { return gfx::buildColour(160, 160, 0, rgb555); }
    uint16_t pictureColour() const { return gfx::buildColour(0, 0, 232, rgb555); }
    uint16_t black() const { return gfx::buildColour(0, 0, 0, rgb555); }
    void paintDamageIcons() {
        harness.fillGraphic(ui::kDamageIconsSlot, 0);
        int pitch = 0;
        uint16_t* pixels = harness.display->lockGraphic(ui::kDamageIconsSlot, nullptr, &pitch);
        ASSERT_NE(pixels, nullptr);
        for (int y = 0; y < 20; ++y) {
            auto* row = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(pixels) + y * pitch);
            // Icons are 24 pixels wide, so the 192-pixel sheet holds kinds 0 to 7; x = 50 falls in
            // kind 2, whose green is 16.
            for (int x = 0; x < 192; ++x) row[x] = damageColour(x / 24);
        }
        harness.display->unlockGraphic(ui::kDamageIconsSlot);
    }

    uint16_t pixel(int x, int y) const { return harness.backPixel(x, y); }
    // Whether the piece (sx, sy, w, h) of the interface sheet lies at the screen place (x, y).
    bool pieceAt(int sx, int sy, int w, int h, int x, int y) const {
        // Demands an exact match over the whole rectangle, so a piece that is partly covered by a
        // later drawing counts as absent.
        for (int dy = 0; dy < h; ++dy)
            for (int dx = 0; dx < w; ++dx)
                if (pixel(x + dx, y + dy) != pieceColour(sx + dx, sy + dy, rgb555)) return false;
        return true;
    }
    // Whether every pixel of the rectangle still holds the sentinel.
    bool untouched(int x, int y, int w, int h) const {
        for (int dy = 0; dy < h; ++dy)
            for (int dx = 0; dx < w; ++dx)
                if (pixel(x + dx, y + dy) != sentinel) return false;
        return true;
    }
    // The first pixel outside the information area that changed, as "x,y"; empty when none.
    std::string changedOutsideArea() const {
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) {
                // The lower edges belong to the area and the upper ones do not: x = 645 is inside,
                // x = 646 is outside.
                const bool inside = x >= kAreaX && x < kAreaX + kAreaWidth && y >= kAreaY && y < kAreaY + kAreaHeight;
                if (!inside && pixel(x, y) != sentinel) return std::to_string(x) + "," + std::to_string(y);
            }
        return {};
    }
    void draw(int mode) {
        // The page is chosen through the panel's own value table, the place drawInfoArea reads, so
        // the mode must be stored before the call.
        panel.panelValues[ui::kInfoMode] = static_cast<int16_t>(mode);
        ui::drawInfoArea(panel);
    }

    gfxtest::DisplayHarness harness;
    ui::ControlPanel panel;
    FakeInfoServices services;
    bool rgb555 = false;
    uint16_t sentinel = 0;
};

}  // namespace panelinfotest
