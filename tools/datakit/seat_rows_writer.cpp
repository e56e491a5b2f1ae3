/*
 * Builds the demo data for six seat rows: their strings, the controls they share, one small screen
 * for each seat, a badge sheet drawn in memory and the messages about seats. The interface is
 * filled in place through the InterfaceSource, while graphics, pictures and message texts are
 * returned for the caller to store. The graphic and the picture share one file name and one pair
 * of sheet sizes, so the two must change together.
 */
#include "datakit/seat_rows_writer.h"

#include "datakit/hero_screens_writer.h"
#include "datakit/image_writers.h"
#include "datakit/main_menu_writer.h"
#include "datakit/room_screens_writer.h"
#include "datakit/screen_help_writer.h"
#include "frontend/seat_rows.h"

namespace datakit {
namespace {

constexpr const char* kBadgeImage = "SeatBadges.bmp";
constexpr int kBadgeColours = 6, kBadgeTeams = 5;
// The closed seat's badge is the last column, so the sheet ends one badge width after it: 150 + 25
// = 175 pixels wide, and 5 * 20 = 100 high.
constexpr int kBadgeSheetWidth = frontend::kClosedBadgeX + frontend::kBadgeWidth;
constexpr int kBadgeSheetHeight = kBadgeTeams * frontend::kBadgeHeight;
constexpr int kRowWidth = 460, kRowHeight = 29, kButtonHeight = 25;
// Indexed by the badge column, so the order here is the order of the colours on the sheet.
constexpr uint32_t kSideColours[kBadgeColours] = {0xD02020, 0x2040D0, 0x20A030, 0xE0C020, 0x9030B0, 0xE07020};
constexpr uint32_t kBadgeRim = 0x201810, kClosedFill = 0x606060, kClosedCross = 0xB0B0B0;

// Each row screen's own controls: its panel and its mark.
int32_t rowPanel(int seat) { return (frontend::kFirstSeatRowScreen + seat) * 100 + 1; }
// The screen number times 100 leaves room for the screen's own ids: the panel ends in 01 and the
// mark in 02, so no two seats share an id.
int32_t rowMarkControl(int seat) { return (frontend::kFirstSeatRowScreen + seat) * 100 + 2; }

// The number after the group is the first index to fill. Group 207 is written in three pieces, at
// 0-2, 4 and 6-7, so its entries 3 and 5 are not given here; closing up the pieces would move
// texts to other indexes.
void addStrings(InterfaceSource& s) {
    setStringEntries(s, 15, 0, {"Human", "Dwarf", "Undead", "Minotaur", "Barbarian", "Orc", "Elf", "Wood elf"});
    setStringEntries(s, 104, 0, {"Kobold", "Fey", "Amazon", "Vampire", "Reaver", "Lizard", "Ratling", "Paladin"});
    setStringEntries(s, 347, 0, {"Jotun", "Quill", "Centaur", "Icari"});
    setStringEntries(s, 83, 0, {"Random"});
    setStringEntries(s, 102, 0, {"Weakest", "Weaker", "Even", "Stronger", "Strongest"});
    setStringEntries(s, 103, 0, {"Close", "Closed"});
    setStringEntries(s, 214, 0, kDemoReservedWords);
    setStringEntries(s, 232, 0, {"Computer (%s)"});
    setStringEntries(s, 355, 0, {"Open"});
    // Help texts: the own seat, a computer seat, the seat-kind button of another seat.
    setStringEntries(s, 207, 0, {"Choose your race.", "Choose your handicap.", "Mark yourself ready to start."});
    setStringEntries(s, 207, 4, {"Choose your team and colour."});
    setStringEntries(s, 207, 6, {"Send this player away.", "Give up your seat or change it."});
    setStringEntries(s, 208, 0, {"Choose the computer's race.", "Choose the computer's handicap."});
    setStringEntries(s, 208, 3, {"Choose the computer's team and colour."});
    setStringEntries(s, 209, 0, {"Open this seat or give it to a computer.", "A strong computer player: change it.",
                                 "Take this seat."});
    setStringEntries(s, 209, 4, {"Close this seat or give it to a computer.", "A computer player: change it."});
    // The send-away question.
    setStringEntries(s, 287, 2, {"Send away", "Send this player away", "from the room?"});
    setStringEntries(s, 285, 2, {"No", "Yes"});
}

// The kind, race, handicap and team buttons differ in id, name and width alone; height and fonts
// are common, which keeps a row even.
XciControl rowButton(int32_t id, const char* name, int width) {
    XciControl c = xciControl(id, name, 0, 4, width, kButtonHeight);
    c.fonts = {2, 8, 7};  // disabled: the grey label font
    return c;
}

// These controls belong to no single seat: addRow places the same ids on each of the six row
// screens, so a change here shows in all rows.
void addControls(InterfaceSource& s) {
    using namespace frontend;
    addControlOnce(s, rowButton(kSeatKindButton, "Seat kind", 150));
    addControlOnce(s, rowButton(kSeatRaceButton, "Seat race", 110));
    addControlOnce(s, rowButton(kSeatHandicapButton, "Seat handicap", 80));
    addControlOnce(s, rowButton(kSeatTeamButton, "Seat team", 30));
    XciControl ready = xciControl(kSeatReadyBox, "Seat ready", 0, 1, kTipCheckSize + 4, kTipCheckSize);
    ready.fonts = {1, 1, 7};
    ready.graphic = kTipCheckGraphic;
    addControlOnce(s, ready);
    // The badge button is a clickable area over the badge picture.
    addControlOnce(s, xciControl(kSeatBadgeButton, "Seat badge button", 0, 5, kBadgeWidth, kBadgeHeight));
    addControlOnce(s, pictureControl(kSeatBadgePicture, "Seat badge", kBadgeGraphic, kBadgeWidth, kBadgeHeight));
}

// Builds the screen of one seat from the bottom up: its own panel, then the optional mark, then
// the shared controls. The screen is a local value until the end, so it must be complete before it
// is appended to the source.
void addRow(InterfaceSource& s, int seat, bool screenMarks) {
    using namespace frontend;
    addControlOnce(s, colourPanelControl(rowPanel(seat), "Seat row", kRowWidth, kRowHeight, XciColour{36, 30, 24}));
    XciScreen row;
    row.number = kFirstSeatRowScreen + seat;
    row.name = "Seat row";
    row.placements = {{rowPanel(seat), 0, 0, 0, 0, 0, 0}};
    // Without marks neither the control nor its placement is added, and the rest of the row stays
    // at the same positions.
    if (screenMarks) {
        addControlOnce(s, colourPanelControl(rowMarkControl(seat), "Seat row mark", kScreenMarkSize, kScreenMarkSize,
                                             seatRowMark(seat)));
        row.placements.push_back({rowMarkControl(seat), 0, kScreenMarkX, kScreenMarkY, 2, 0, 0});
    }
    // The columns must fit the panel's 460 pixels. The kind button ends at 22 + 150 = 172 and the
    // race button starts at 176; the badge ends at 434 + 25 = 459. The badge button has the
    // picture's position but 2 as its fifth number against the picture's 1, which puts it on top.
    row.placements.insert(row.placements.end(), {
        {kSeatKindButton, 0, 22, 2, 1, 0, 0},
        {kSeatRaceButton, 0, 176, 2, 1, 0, 0},
        {kSeatHandicapButton, 0, 290, 2, 1, 0, 0},
        {kSeatReadyBox, 0, 376, 6, 1, 0, 0},
        {kSeatTeamButton, 0, 400, 2, 1, 0, 0},
        {kSeatBadgePicture, 0, 434, 4, 1, 0, 0},
        {kSeatBadgeButton, 0, 434, 4, 2, 0, 0},
    });
    s.screens.push_back(row);
}

}  // namespace

// Red rises and blue falls by 30 per seat, so rows can be told apart by colour: seat 0 gives 60,
// 20, 230 and seat 5 gives 210, 20, 80. The sums stay within a byte for the seats 0 to 5 used
// here.
XciColour seatRowMark(int seat) {
    const uint8_t step = static_cast<uint8_t>(30 * seat);
    return XciColour{static_cast<uint8_t>(60 + step), 20, static_cast<uint8_t>(230 - step)};
}

// Call it once per source, since addRow appends its screen without looking for one with the same
// number.
void addSeatRowsInterface(InterfaceSource& s, bool screenMarks) {
    addStrings(s);
    addControls(s);
    for (int seat = 0; seat < kBadgeColours; ++seat) addRow(s, seat, screenMarks);
}

std::vector<CatalogueGraphic> seatRowGraphics(const std::string& archive) {
    CatalogueGraphic badges = keyedPictureGraphic(frontend::kBadgeGraphic, "Seat badges", archive, kBadgeImage,
                                                  kBadgeSheetWidth, kBadgeSheetHeight);
    badges.keyed = false;  // the rim shows
    return {badges};
}

// The badge sheet: colour c and team t at (25 c, 20 t), the side's colour with a rim and t light
// pips for the team; the closed seat's badge, grey with a cross, at (150, 0).
std::vector<ArchiveEntrySource> seatRowPictures() {
    using frontend::kBadgeHeight;
    using frontend::kBadgeWidth;
    // Starts all zero; below the closed badge the last column is never drawn and keeps that value.
    std::vector<uint32_t> rgb(static_cast<size_t>(kBadgeSheetWidth) * kBadgeSheetHeight, 0);
    const auto put = [&](int x, int y, uint32_t colour) {
        // There is no range check, so x and y must lie inside the sheet.
        rgb[static_cast<size_t>(y) * kBadgeSheetWidth + static_cast<size_t>(x)] = colour;
    };
    for (int team = 0; team < kBadgeTeams; ++team) {
        for (int colour = 0; colour < kBadgeColours; ++colour) {
            const int left = colour * kBadgeWidth, top = team * kBadgeHeight;
            for (int y = 0; y < kBadgeHeight; ++y) {
                for (int x = 0; x < kBadgeWidth; ++x) {
                    const bool rim = x == 0 || y == 0 || x == kBadgeWidth - 1 || y == kBadgeHeight - 1;
                    // A pip is three pixels wide in a step of five, on rows 8 to 11. Team 2 gets x
                    // 3-5 and 8-10, because (x - 3) / 5 must be below 2; team 0 gets none. The
                    // fourth pip ends at x 20, clear of the rim.
                    const bool pip = y >= 8 && y < 12 && x >= 3 && (x - 3) % 5 < 3 && (x - 3) / 5 < team;
                    put(left + x, top + y, rim ? kBadgeRim : pip ? 0xFFFFFF : kSideColours[colour]);
                }
            }
        }
    }
    for (int y = 0; y < kBadgeHeight; ++y) {
        for (int x = 0; x < kBadgeWidth; ++x) {
            const bool cross = x * kBadgeHeight == y * kBadgeWidth || x * kBadgeHeight == (kBadgeHeight - 1 - y) * kBadgeWidth;
            put(frontend::kClosedBadgeX + x, y, cross ? kClosedCross : kClosedFill);
        }
    }
    return {ArchiveEntrySource{kBadgeImage, bitmap24Bytes(kBadgeSheetWidth, kBadgeSheetHeight, rgb)}};
}

// Both sets hold the same eight texts under different numbers: the seat messages move from 745 to
// 757 and the start messages from 1140 to 1200. A text changed in one set has to be changed in the
// other too.
std::map<int, std::string> seatRowGameTexts(bool earlier) {
    if (earlier) {
        return {
            {745, "Your seat changed: please confirm that you are ready."},
            {746, "A seat changed: please confirm that you are ready."},
            {1140, "The game cannot start"},
            {1141, "Every player must be ready, at least two sides"},
            {1142, "must take part, and not all on one team."},
            {1143, "The game cannot start"},
            {1144, "Give at least one seat to a computer player"},
            {1145, "or wait for another player to join."},
        };
    }
    return {
        {757, "Your seat changed: please confirm that you are ready."},
        {758, "A seat changed: please confirm that you are ready."},
        {1200, "The game cannot start"},
        {1201, "Every player must be ready, at least two sides"},
        {1202, "must take part, and not all on one team."},
        {1203, "The game cannot start"},
        {1204, "Give at least one seat to a computer player"},
        {1205, "or wait for another player to join."},
    };
}

bool writeSeatRowFiles(const std::string&) { return true; }

}  // namespace datakit
