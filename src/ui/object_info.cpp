/*
 * Builds the texts and costs of tooltips and of the object information popup, and works out where
 * a tooltip box goes on the screen. World, rules, strings and display are reached through a
 * replaceable services object, whose default methods ask the running game. A tooltip builder
 * clears its `TooltipText`, stops if the stored level is 0 or below, then fills lines and costs
 * from tables or computed cases. `placeTooltip` measures that result and sets the box near the
 * pointer. A builder may return true with a blank text, which `placeTooltip` then refuses. The
 * level and the installed services are shared by the whole program.
 */
#include "ui/object_info.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/app_globals.h"
#include "core/game_text.h"
#include "core/text_fitting.h"
#include "core/text_format.h"
#include "core/text_metrics.h"
#include "game/game_in_play.h"
#include "game/game_mode.h"
#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "game/game_setup_state.h"
#include "gfx/display.h"
#include "net/play_services.h"
#include "rules/costs.h"
#include "rules/help_texts.h"
#include "rules/research.h"
#include "rules/side_hero_record.h"
#include "ui/interface_manager.h"
#include "ui/popup_window.h"
#include "ui/ui_revision.h"
#include "view/game_view.h"
#include "view/info_popup.h"
#include "view/view_overlays.h"
#include "world/experience.h"
#include "world/figures/figure_base.h"
#include "world/unit.h"
#include "world/world_state.h"

namespace ui {

namespace {

constexpr int kShortLevel = 1;
constexpr int kFullLevel = 2;
// Upper bound of the command range in the earlier revision; `validCommand` refuses 106 to 118
// there although the tables below have rows for some of them.
constexpr int kLastEarlierCommand = 105;
constexpr int kLastCommand = 118;
constexpr int kMultiplayerMode = 1;
constexpr int kTutorialMode = 3;
constexpr int kTitlesPerGroup = 8;
constexpr int kHeroTitleGroup = 8;
constexpr int kWrapWidth = 280;

// Returned by reference so that the setter and the readers share one static. It starts at the full
// level; 0 or below switches the tooltip builders off, 1 gives the short form and 2 or more the
// full one.
int16_t& levelSetting() {
    static int16_t level = kFullLevel;
    return level;
}

// Null means that no replacement is installed and the defaults answer. The pointer is not owned,
// so whoever installs an object must keep it alive while it is installed.
ObjectInfoServices*& installedServices() {
    static ObjectInfoServices* services = nullptr;
    return services;
}

bool full() { return levelSetting() >= kFullLevel; }

// Copies a text into a fixed field, cut and terminated.
void copyField(char (&field)[kTooltipTextLength + 1], const char* text) {
    // A null text counts as empty. The field has one byte more than `kTooltipTextLength`, so the
    // terminator fits even when the text is cut. The cut is by bytes, not by drawn width.
    if (!text) text = "";
    const size_t length = std::min(std::strlen(text), static_cast<size_t>(kTooltipTextLength));
    std::memcpy(field, text, length);
    field[length] = '\0';
}
void copyField(char (&field)[kTooltipTextLength + 1], const std::string& text) { copyField(field, text.c_str()); }

void gameTextInto(char (&field)[kTooltipTextLength + 1], int number) { copyField(field, core::gameText(number)); }

// A game text used as a format with one number, into a field.
void formatInto(char (&field)[kTooltipTextLength + 1], int number, int value) {
    core::formatText(field, sizeof field, core::gameText(number), {value});
}

// The cost fields are 16-bit, so a large product is held at the limit instead of wrapping to a
// negative cost: 700 objects at 50 each make 35000, which is stored as 32767.
int16_t toCost(long value) { return static_cast<int16_t>(std::clamp<long>(value, INT16_MIN, INT16_MAX)); }

rules::TypeCode code(const char* text) { return rules::makeTypeCode(text); }

bool upgraded(const char* text) { return objectInfoServices().hasUpgrade(code(text)) != 0; }

// One resource of a type pair's cost (index 0-3), 0 when the pair has none.
int pairCost(const char* a, const char* b, int resource) {
    // The array starts at zero and the result of a failed lookup is 0, so a missing pair shows up
    // as a blank cost and not as a failed tooltip.
    int16_t costs[4] = {};
    if (!objectInfoServices().typeCost(code(a), code(b), costs)) return 0;
    return costs[resource];
}

// A line that goes into line 2 at the short level and into line 3 at the full level.
void extraLine(TooltipText& out, int number) {
    if (full())
        gameTextInto(out.line3, number);
    else
        gameTextInto(out.line2, number);
}

// The rows made of plain texts and one constant.
enum Shown : uint8_t { kNone, kAlways, kFull, kUnavailable, kUnavailableExtra };
// `kCost1` to `kCost4` must stay consecutive: `slot - kCost1` is used as the index into the cost
// array, so `kCost3` means `cost[2]`.
enum Slot : uint8_t { kNoValue, kCost1, kCost2, kCost3, kCost4, kValue5 };

// One command's tooltip as data. Title and lines are game text numbers, the two `Shown` values say
// under which condition a line is written, and `value` goes into the field chosen by `slot`.
struct PlainRow {
    int16_t command;
    int16_t title;
    int16_t line2;
    Shown line2Shown;
    int16_t line3;
    Shown line3Shown;
    Slot slot;
    int16_t value;
};

constexpr PlainRow kPlainRows[] = {
    {1, 1, 0, kNone, 0, kNone, kNoValue, 0},
    {2, 2, 0, kNone, 0, kNone, kNoValue, 0},
    {3, 3, 0, kNone, 0, kNone, kNoValue, 0},
    {4, 4, 0, kNone, 0, kNone, kNoValue, 0},
    {5, 141, 0, kNone, 0, kNone, kNoValue, 0},
    {6, 5, 0, kNone, 0, kNone, kNoValue, 0},
    {7, 10, 0, kNone, 0, kNone, kNoValue, 0},
    {8, 11, 0, kNone, 0, kNone, kNoValue, 0},
    {10, 234, 235, kAlways, 236, kUnavailable, kNoValue, 0},
    {12, 224, 225, kFull, 0, kNone, kValue5, 20},
    {16, 14, 0, kNone, 0, kNone, kNoValue, 0},
    {17, 7, 0, kNone, 0, kNone, kNoValue, 0},
    {18, 6, 0, kNone, 0, kNone, kNoValue, 0},
    {19, 13, 0, kNone, 0, kNone, kNoValue, 0},
    {21, 71, 0, kNone, 0, kNone, kNoValue, 0},
    {24, 156, 157, kAlways, 158, kUnavailable, kCost3, 400},
    {25, 222, 223, kFull, 0, kNone, kValue5, 25},
    {27, 70, 0, kNone, 0, kNone, kNoValue, 0},
    {28, 357, 0, kNone, 0, kNone, kNoValue, 0},
    {29, 116, 117, kAlways, 118, kUnavailable, kNoValue, 0},
    {31, 8, 0, kNone, 0, kNone, kNoValue, 0},
    {32, 9, 0, kNone, 0, kNone, kNoValue, 0},
    {33, 12, 0, kNone, 0, kNone, kNoValue, 0},
    {34, 359, 0, kNone, 0, kNone, kNoValue, 0},
    {35, 360, 0, kNone, 0, kNone, kNoValue, 0},
    {36, 361, 0, kNone, 0, kNone, kNoValue, 0},
    {37, 362, 0, kNone, 0, kNone, kNoValue, 0},
    {38, 363, 0, kNone, 0, kNone, kNoValue, 0},
    {39, 364, 0, kNone, 0, kNone, kNoValue, 0},
    {40, 365, 0, kNone, 0, kNone, kNoValue, 0},
    {41, 366, 0, kNone, 0, kNone, kNoValue, 0},
    {42, 20, 0, kNone, 0, kNone, kNoValue, 0},
    {43, 19, 0, kNone, 0, kNone, kNoValue, 0},
    {49, 159, 160, kFull, 0, kNone, kValue5, 30},
    {51, 152, 153, kAlways, 154, kUnavailable, kCost3, 200},
    {52, 218, 219, kFull, 0, kNone, kValue5, 25},
    {53, 220, 221, kFull, 0, kNone, kValue5, 20},
    {54, 134, 135, kFull, 0, kNone, kValue5, 45},
    {57, 161, 162, kFull, 0, kNone, kValue5, 40},
    {58, 163, 164, kFull, 0, kNone, kValue5, 30},
    {59, 165, 166, kFull, 0, kNone, kValue5, 40},
    {60, 167, 168, kFull, 0, kNone, kValue5, 20},
    {61, 169, 170, kFull, 0, kNone, kValue5, 50},
    {62, 171, 172, kFull, 0, kNone, kValue5, 40},
    {63, 173, 174, kFull, 0, kNone, kValue5, 25},
    {64, 175, 176, kFull, 0, kNone, kValue5, 50},
    {65, 228, 229, kFull, 0, kNone, kValue5, 35},
    {66, 230, 231, kFull, 0, kNone, kValue5, 45},
    {67, 232, 233, kFull, 0, kNone, kValue5, 40},
    {69, 409, 411, kFull, 410, kUnavailableExtra, kValue5, 40},
    {70, 412, 414, kFull, 413, kUnavailableExtra, kValue5, 100},
    {71, 420, 422, kFull, 421, kUnavailableExtra, kCost3, 80},
    {72, 415, 416, kFull, 0, kNone, kValue5, 30},
    {73, 423, 425, kFull, 424, kUnavailableExtra, kCost3, 125},
    {74, 426, 428, kFull, 427, kUnavailableExtra, kCost3, 250},
    {75, 429, 431, kFull, 430, kUnavailableExtra, kValue5, 40},
    {76, 526, 527, kAlways, 0, kNone, kNoValue, 0},
    {77, 689, 690, kFull, 0, kNone, kValue5, 40},
    {78, 691, 692, kFull, 0, kNone, kValue5, 100},
    {79, 732, 733, kFull, 0, kNone, kValue5, 40},
    {80, 738, 739, kFull, 0, kNone, kValue5, 40},
    {81, 906, 907, kFull, 0, kNone, kValue5, 50},
    {82, 911, 912, kFull, 0, kNone, kValue5, 55},
    {83, 913, 914, kFull, 0, kNone, kValue5, 30},
    {84, 915, 916, kAlways, 917, kUnavailable, kCost3, 1000},
    {85, 918, 919, kFull, 0, kNone, kValue5, 35},
    {86, 945, 946, kFull, 0, kNone, kValue5, 45},
    {87, 943, 944, kFull, 0, kNone, kValue5, 30},
    {88, 923, 924, kFull, 0, kNone, kValue5, 25},
    {89, 929, 930, kFull, 0, kNone, kValue5, 45},
    {90, 941, 942, kFull, 0, kNone, kValue5, 75},
    {91, 920, 921, kAlways, 922, kUnavailable, kCost1, 750},
    {92, 927, 928, kFull, 0, kNone, kValue5, 30},
    {93, 925, 926, kFull, 0, kNone, kValue5, 40},
    {94, 931, 932, kFull, 0, kNone, kValue5, 100},
    {96, 1166, 1167, kAlways, 1168, kUnavailable, kCost3, 200},
    {97, 1164, 1165, kFull, 0, kNone, kValue5, 45},
    {98, 1212, 1213, kFull, 0, kNone, kValue5, 90},
    {105, 1233, 1235, kFull, 1234, kUnavailableExtra, kCost3, 1000},
    {106, 1236, 1237, kFull, 0, kNone, kValue5, 100},
    {107, 1240, 1241, kFull, 0, kNone, kValue5, 90},
    {108, 1243, 1244, kFull, 0, kNone, kValue5, 90},
    {109, 1246, 1247, kFull, 0, kNone, kValue5, 90},
    {110, 1249, 1250, kFull, 0, kNone, kValue5, 90},
    {112, 1259, 1260, kFull, 0, kNone, kValue5, 100},
};

// `kNoValue` matches neither branch and leaves the zeros from the earlier clear, which count as no
// value to show.
void setSlot(TooltipText& out, Slot slot, int value) {
    if (slot >= kCost1 && slot <= kCost4)
        out.cost[slot - kCost1] = toCost(value);
    else if (slot == kValue5)
        out.value5 = toCost(value);
}

// Whether a line of a plain row shows; an unavailable extra line has its own placement.
bool shows(Shown shown, bool available) {
    // `kUnavailableExtra` falls into the default and gives false here; `plainRow` tests for it
    // before asking, since its line depends on the level as well as on availability.
    switch (shown) {
        case kAlways: return true;
        case kFull: return full();
        case kUnavailable: return !available;
        default: return false;
    }
}

void plainRow(const PlainRow& row, TooltipText& out, bool available) {
    gameTextInto(out.title, row.title);
    if (shows(row.line2Shown, available)) gameTextInto(out.line2, row.line2);
    if (row.line3Shown == kUnavailableExtra) {
        if (!available) extraLine(out, row.line3);
    } else if (shows(row.line3Shown, available)) {
        gameTextInto(out.line3, row.line3);
    }
    setSlot(out, row.slot, row.value);
}

// Rows 44-48 and 55: one cost of a type pair times the selection.
struct PairRow {
    int16_t command;
    int16_t title;
    int16_t line2;
    // `a` is the type whose cost is asked for and `b` the type it is made from; they reach
    // `typeCost` as `code` and `from`, so swapping them asks for a different cost.
    const char* a;
    const char* b;
    // Serves twice: it picks the resource that is read from the pair's cost and the tooltip field
    // that receives the product. It must therefore be one of the four cost slots, not `kNoValue`
    // or `kValue5`.
    Slot slot;
};
constexpr PairRow kPairRows[] = {
    {44, 106, 111, "AUKX", "AUIX", kCost3}, {45, 107, 112, "AUXX", "AUKX", kCost3},
    {46, 105, 110, "AUJX", "AUIX", kCost2}, {47, 108, 113, "AULX", "AUJX", kCost2},
    {48, 109, 114, "AUMX", "AUJX", kCost3}, {55, 407, 408, "AUAX", "AULX", kCost2},
};

// Rows 99-104: resources 1 and 3 of a type pair times the selection.
struct ConversionRow {
    int16_t command;
    int16_t title;
    int16_t line2;
    const char* a;
    const char* b;
};
// These rows fill the first and third cost together, which a `PairRow` with its single slot cannot
// express.
constexpr ConversionRow kConversionRows[] = {
    {99, 1215, 1216, "ANSX", "ANLX"},  {100, 1218, 1219, "ANFX", "ANLX"}, {101, 1221, 1222, "ANGX", "ANLX"},
    {102, 1224, 1225, "AADB", "ANSX"}, {103, 1227, 1228, "AADR", "ANFX"}, {104, 1230, 1231, "AADG", "ANGX"},
};

// The rows whose values or lines are computed; false for a command that has none.
bool computedRow(int command, TooltipText& out, bool available) {
    // Commands with special rules are handled by the switch; the others fall through to the two
    // pair tables. As with plain rows, `out` must be clear on entry, because several branches
    // leave lines unwritten.
    ObjectInfoServices& s = objectInfoServices();
    switch (command) {
        case 9:
            gameTextInto(out.title, 149);
            out.cost[2] = 40;
            gameTextInto(out.line2, 150);
            // When the command is unavailable, the reason shown depends on whether the upgrade is
            // already there: 155 with it, 151 without it.
            if (!available) gameTextInto(out.line3, upgraded("PROD") ? 155 : 151);
            return true;
        case 13:
            gameTextInto(out.title, 146);
            // The division comes first and drops the remainder, so the cost counts full groups of
            // four: 3 objects cost nothing, and 4 to 7 objects cost one pair price.
            out.cost[2] = toCost(static_cast<long>(s.countObjects() / 4) * pairCost("AEAX", "AEBX", 2));
            gameTextInto(out.line2, 147);
            if (!available) gameTextInto(out.line3, 148);
            return true;
        case 14:
            gameTextInto(out.title, 100);
            if (!available) {
                gameTextInto(out.line2, 115);
            } else {
                gameTextInto(out.line2, 101);
                gameTextInto(out.line3, 102);
            }
            return true;
        case 20:
            gameTextInto(out.title, 63);
            if (!available) {
                gameTextInto(out.line2, upgraded("PSLH") ? 104 : 64);
            } else {
                // The room can be negative when the army is over its limit, so it is held between
                // 0 and 10 before it is priced. Room for 3 shows a cost of 75 and the number 3;
                // room for 15 shows 250 and 10.
                const int n = std::clamp(s.freeArmyRoom(), 0, 10);
                out.cost[0] = toCost(25 * n);
                formatInto(out.line2, 103, n);
            }
            return true;
        case 22:
            gameTextInto(out.title, 96);
            out.cost[0] = toCost(static_cast<long>(s.countObjects()) * 10);
            if (!available) {
                gameTextInto(out.line2, 99);
            } else {
                gameTextInto(out.line2, 97);
                gameTextInto(out.line3, 98);
            }
            return true;
        case 23:
            gameTextInto(out.title, 213);
            out.cost[2] = 100;
            gameTextInto(out.line2, 214);
            if (!available) gameTextInto(out.line3, upgraded("PDKC") ? 216 : 215);
            return true;
        case 26:
        case 111: {
            const bool first = command == 26;
            const int count = s.countObjects();
            gameTextInto(out.title, first ? 123 : 1256);
            out.cost[2] = toCost(static_cast<long>(count) * 5);
            formatInto(out.line2, first ? 124 : 1257, count * 4);
            if (!available && !upgraded(first ? "PSAC" : "PWER")) gameTextInto(out.line3, first ? 125 : 1258);
            return true;
        }
        case 30:
            gameTextInto(out.title, 139);
            out.value5 = 35;
            if (full()) {
                gameTextInto(out.line2, 140);
                // The extra line is for race 13 alone, and only while the upgrade is missing; it
                // does not depend on `available`.
                if (s.localRace() == 13 && !upgraded("PBLE")) gameTextInto(out.line3, 528);
            }
            return true;
        case 50:
            gameTextInto(out.title, 142);
            gameTextInto(out.line2, 143);
            gameTextInto(out.line3, available ? 144 : 145);
            return true;
        case 68: {
            gameTextInto(out.title, 417);
            const int room = s.freeArmyRoom();
            // A full army is treated like an unavailable command even if `available` is true, and
            // `extraLine` then picks 561 instead of 418. Otherwise room for 5 shows a cost of 150,
            // and the number is capped at 8, which costs 240.
            if (!available || room <= 0) {
                if (full()) gameTextInto(out.line2, 560);
                extraLine(out, available ? 561 : 418);
            } else {
                const int n = std::clamp(room, 0, 8);
                out.cost[0] = toCost(30 * n);
                formatInto(out.line2, 419, n);
            }
            return true;
        }
        case 95: {
            gameTextInto(out.title, 933);
            out.cost[2] = 500;
            const int t = s.hasUpgrade(code("PFAX"));
            gameTextInto(out.line2, 933 + t);
            if (t < 1) gameTextInto(out.line3, 938);
            return true;
        }
        case 114:
            if (full()) {
                gameTextInto(out.line2, 73);
                gameTextInto(out.line3, 74);
            }
            return true;
        case 115:
        case 116:
        case 117:
        case 118:
            if (full()) {
                // The texts lie three numbers apart for each command: 115 uses 76 and 77, 116 uses
                // 79 and 80, and 118 uses 85 and 86. At the short level the result is still true,
                // but the text stays blank.
                const int d = 76 + 3 * (command - 115);
                gameTextInto(out.line2, d);
                gameTextInto(out.line3, d + 1);
            }
            return true;
        default: break;
    }
    for (const PairRow& row : kPairRows) {
        if (row.command != command) continue;
        gameTextInto(out.title, row.title);
        // The slot is turned into a resource index for the lookup, so row 44 with `kCost3` reads
        // resource 2 and writes `cost[2]`. With 5 objects and a pair cost of 30 that is 150.
        setSlot(out, row.slot, s.countObjects() * pairCost(row.a, row.b, row.slot - kCost1));
        if (!available) gameTextInto(out.line2, row.line2);
        return true;
    }
    for (const ConversionRow& row : kConversionRows) {
        if (row.command != command) continue;
        gameTextInto(out.title, row.title);
        const int count = s.countObjects();
        // The count is widened before the multiplication, and `toCost` then limits the product to
        // the 16-bit field.
        out.cost[0] = toCost(static_cast<long>(count) * pairCost(row.a, row.b, 0));
        out.cost[2] = toCost(static_cast<long>(count) * pairCost(row.a, row.b, 2));
        if (!available) gameTextInto(out.line2, row.line2);
        return true;
    }
    return false;
}

// Panel button numbers 1-23 of group 0 and their titles.
constexpr int16_t kHeroButtonTitles[24] = {0,  38, 40, 39, 41, 42, 43, 46, 48, 47, 50, 44,
                                           45, 51, 49, 52, 53, 54, 55, 56, 57, 59, 58, 60};

// The unit rank for levels 0-19: a new rank every second level, the last at level 19.
constexpr int8_t kRankTable[] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 10};
// The experience a unit of levels 0-18 needs for the next level.
constexpr int16_t kLevelExperience[] = {5,   10,  20,  40,  70,  110, 160, 220, 280, 350,
                                        430, 520, 610, 700, 800, 900, 1100, 1300, 1500};
// Text number of rank 0. The ranks' names follow it one by one, so rank 2 is text 179.
constexpr int kRankTitleText = 177;
constexpr int kMaxRankEntry = 20;

const PlainRow* findPlainRow(int command) {
    for (const PlainRow& row : kPlainRows)
        if (row.command == command) return &row;
    return nullptr;
}

bool validCommand(int command) {
    // The range check comes before the table search, so a command above the revision's limit gets
    // no tooltip even if a row exists for it.
    return command >= 1 && command <= (earlierRevision() ? kLastEarlierCommand : kLastCommand);
}

}  // namespace

// --- level and text records -------------------------------------------------------------------

void setTooltipLevel(int16_t level) { levelSetting() = level; }
int16_t tooltipLevel() { return levelSetting(); }

void TooltipText::clear() {
    // Setting the first byte is enough to make the strings empty; the old bytes behind it remain.
    // The row writers depend on this reset, because they write just the lines that are to show.
    title[0] = line2[0] = line3[0] = '\0';
    std::fill(std::begin(cost), std::end(cost), int16_t{0});
    value5 = 0;
}

// --- services ---------------------------------------------------------------------------------

ObjectInfoServices& objectInfoServices() {
    // The defaults object is made on first use and lives until the program ends. The installed
    // pointer is read again on each call, so a replacement takes effect at once, and installing
    // null brings the defaults back.
    static ObjectInfoServices defaults;
    ObjectInfoServices* s = installedServices();
    return s ? *s : defaults;
}

void setObjectInfoServices(ObjectInfoServices* services) { installedServices() = services; }

namespace {
// The kind is checked before the cast, so an object of another kind gives null and the callers
// answer false, 0 or an empty name.
world::Unit* asUnit(world::GameObject& object) {
    return object.getKind() == world::kUnit ? static_cast<world::Unit*>(&object) : nullptr;
}
world::ObjectRegistry* registry() {
    // Null while no world exists; the service methods that use it test for this and return a
    // neutral answer.
    world::WorldState* w = world::currentWorld();
    return w ? &w->registry() : nullptr;
}
}  // namespace

bool ObjectInfoServices::getMapPresence(world::GameObject& object, int& typeKey) {
    // An object without a figure has no presence, and `typeKey` is then left unchanged. Otherwise
    // the figure's animation number is the key that later selects the help texts and the popup's
    // icon.
    if (!object.figure) return false;
    typeKey = object.figure->animation;
    return true;
}
int ObjectInfoServices::objectKind(world::GameObject& object) { return object.getKind(); }
int ObjectInfoServices::hitPoints(world::GameObject& object) { return object.hitPoints(); }
void ObjectInfoServices::attackValues(world::GameObject& object, int& value, int& icon) {
    // Starts at zero, so entries that `attackRecord` leaves alone read as 0. Entry 0 is passed on
    // as the value and entry 1 as the icon.
    int16_t record[3] = {};
    object.attackRecord(record, 1);
    value = record[0];
    icon = record[1];
}
bool ObjectInfoServices::heroFlag(world::GameObject& object) {
    world::Unit* unit = asUnit(object);
    return unit && unit->isHero();
}
std::string ObjectInfoServices::unitDisplayName(world::GameObject& object) {
    world::Unit* unit = asUnit(object);
    return unit ? std::string(unit->unitName()) : std::string();
}
int ObjectInfoServices::unitLevel(world::GameObject& object) {
    world::Unit* unit = asUnit(object);
    return unit ? world::unitLevel(*unit) : 0;
}
const char* ObjectInfoServices::typeHelpText(int typeKey, int line) { return rules::helpLine(typeKey, line); }
void ObjectInfoServices::sideHeroRecord(int side, int& classNumber, int& title) {
    classNumber = rules::sideHeroRecord(side).heroClass;
    // None: the side hero record keeps no title number yet.
    title = -1;
}
// None: hero class names are not loaded yet.
std::string ObjectInfoServices::classDisplayName(int) { return {}; }
int ObjectInfoServices::objectSide(world::GameObject& object) { return object.side; }
int ObjectInfoServices::localSide() { return game::localPlayer(); }
world::GameObject* ObjectInfoServices::sideHeroObject(int side) {
    world::ObjectRegistry* r = registry();
    // The side is checked before it is used as an index into the registry's array.
    return r && world::ObjectRegistry::validSide(side) ? r->sideHero[side] : nullptr;
}
int ObjectInfoServices::localRace() { return game::playerHeader(localSide()).race; }
int ObjectInfoServices::freeArmyRoom() {
    world::ObjectRegistry* r = registry();
    const int side = localSide();
    if (!r || !world::ObjectRegistry::validSide(side)) return 0;
    // Can be negative when the army is larger than its limit; the callers clamp it or test for 0
    // and below.
    return r->armyLimit[side] - r->armySize[side];
}
bool ObjectInfoServices::typeCost(rules::TypeCode code, rules::TypeCode from, int16_t costs[4]) {
    rules::CostRecord record;
    rules::CostQuery query;
    query.code = code;
    query.builder = from;
    query.player = static_cast<int16_t>(localSide());
    // The query carries a pointer to the local record, which `rules::typeCost` fills. On failure
    // `costs` keeps what the caller put there, which is why `pairCost` zeroes its array first.
    query.record = &record;
    if (!rules::typeCost(query)) return false;
    std::copy(std::begin(record.costs), std::end(record.costs), costs);
    return true;
}
int ObjectInfoServices::hasUpgrade(rules::TypeCode code) { return rules::hasUpgrade(localSide(), code); }
// None: the rules data's tooltip flag is not read yet.
bool ObjectInfoServices::tooltipRulesFlag() { return false; }
int ObjectInfoServices::countObjects() {
    world::ObjectRegistry* r = registry();
    return r ? r->countObjects() : 0;
}
world::GameObject* ObjectInfoServices::selectionGridSlot(int cell) {
    world::ObjectRegistry* r = registry();
    return r ? r->selectionGridSlot(cell) : nullptr;
}
world::GameObject* ObjectInfoServices::firstSelectedUnit() {
    world::ObjectRegistry* r = registry();
    world::GameObject* first = r ? r->firstObject() : nullptr;
    // Looks at the first selected object alone: if that is not a unit, the result is null even
    // when a unit comes later in the selection.
    return first && first->getKind() == world::kUnit ? first : nullptr;
}
// None: the units' status conditions and state values are not kept yet.
int ObjectInfoServices::unitStateFlags(world::GameObject&) { return 0; }
int ObjectInfoServices::unitStateValue(world::GameObject&, int) { return 0; }
// None: the selection's behaviour profile is not asked for yet.
bool ObjectInfoServices::selectionProfile(std::string&, std::string&) { return false; }
// None: the spell schools' names are not loaded yet.
std::string ObjectInfoServices::spellSchoolName(int) { return {}; }
int ObjectInfoServices::gameMode() { return game::gameMode(); }
bool ObjectInfoServices::worldRunning() { return game::worldRunning() != 0; }
uint8_t ObjectInfoServices::gameOptionByte(int offset) { return game::gameOptionByte(offset); }
bool ObjectInfoServices::localGameEnded() { return game::gameOverFlag() != 0; }
int ObjectInfoServices::gameType() { return game::gameOptions().victoryCondition; }
std::string ObjectInfoServices::interfaceString(int group, int index) { return interfaceStringOrEmpty(group, index); }
int ObjectInfoServices::displayWidth() {
    gfx::Display* d = core::appGlobals().display;
    // Without a display an 800 by 600 screen is assumed, so that tooltip placement still has
    // usable numbers.
    return d ? d->screenWidth() : 800;
}
int ObjectInfoServices::displayHeight() {
    gfx::Display* d = core::appGlobals().display;
    return d ? d->screenHeight() : 600;
}
void ObjectInfoServices::pointerPosition(int& x, int& y) {
    // Set first, so the caller gets a defined point even when there is no display to ask.
    x = y = 0;
    if (gfx::Display* d = core::appGlobals().display) d->getMousePosition(x, y);
}
int ObjectInfoServices::textWidth(int font, const char* text) { return core::textWidth(font, text); }
view::InfoPopup* ObjectInfoServices::infoPopup() {
    view::GameView* v = view::gameView();
    return v ? &v->overlays().infoPopup() : nullptr;
}
void ObjectInfoServices::closePopup() {
    if (view::GameView* v = view::gameView()) v->overlays().popup().closePopup();
}
// The control panel answers these through the play services once it exists.
void ObjectInfoServices::resetPanelModeFromSelection() { net::playServices().resetPanelModeFromSelection(); }
void ObjectInfoServices::rebuildCommandCard() { net::playServices().rebuildCommandCard(); }
void ObjectInfoServices::openPopup(std::unique_ptr<PopupWindow> popup) {
    // Ownership passes to the overlay's popup. Without a game view the popup is destroyed when
    // this function returns.
    if (view::GameView* v = view::gameView()) v->overlays().popup().openPopup(std::move(popup));
}

// --- information popup ------------------------------------------------------------------------

std::string heroTitle(int title) {
    // Titles are stored eight to a group from group 8 on, so title 10 is entry 2 of group 9. A
    // number out of range, such as the -1 for no title, gives an empty string.
    if (title < 0 || title >= kHeroTitleCount) return {};
    return objectInfoServices().interfaceString(kHeroTitleGroup + title / kTitlesPerGroup, title % kTitlesPerGroup);
}

int rankEntry(int level) {
    // The level is clamped to the table before indexing: level 5 gives rank 2, level 30 counts as
    // 19 and gives rank 10, and a negative level gives rank 0.
    constexpr int last = static_cast<int>(std::size(kRankTable)) - 1;
    return std::clamp<int>(kRankTable[std::clamp(level, 0, last)], 0, kMaxRankEntry);
}

int levelExperience(int level) {
    // Clamped the same way, so levels above 18 repeat the last value of 1500; `rankField` does not
    // ask for those.
    constexpr int last = static_cast<int>(std::size(kLevelExperience)) - 1;
    return kLevelExperience[std::clamp(level, 0, last)];
}

ObjectInfo buildObjectInfo(world::GameObject& object, int key) {
    ObjectInfoServices& s = objectInfoServices();
    ObjectInfo info;
    info.key = key;
    s.attackValues(object, info.value, info.valueIcon);
    // Everything but a hero unit takes its texts from the type's help lines. The kind is tested
    // first, so `heroFlag` is asked only for kind 0.
    if (s.objectKind(object) != 0 || !s.heroFlag(object)) {
        for (int i = 0; i < 5; ++i) {
            // Help lines are numbered from 1 while `texts` starts at 0. A missing line becomes an
            // empty string, because a `std::string` must not be assigned a null pointer.
            const char* text = s.typeHelpText(key, i + 1);
            info.texts[i] = text ? text : "";
        }
        return info;
    }
    int classNumber = 0, title = -1;
    s.sideHeroRecord(s.objectSide(object), classNumber, title);
    // A scratch buffer used first for the unit's name and later for the class name; its content
    // must be copied into `texts` before it is used again. Passing through it also cuts long names
    // to the tooltip length.
    char field[kTooltipTextLength + 1];
    copyField(field, s.unitDisplayName(object));
    info.texts[0] = field;
    char titleText[kTooltipTextLength + 1];
    copyField(titleText, heroTitle(title));
    char level[kTooltipTextLength + 1];
    // Text 734 is the format and takes the level and then the title. `titleText` is handed over as
    // a plain buffer, so it must stay unchanged until the call is done.
    core::formatText(level, sizeof level, core::gameText(734), {s.unitLevel(object), titleText});
    copyField(field, s.classDisplayName(classNumber));
    info.texts[1] = std::string(field) + "      " + level;
    if (earlierRevision())
        info.texts[2] = std::string(core::gameText(722)) + " " + core::gameText(724);
    else
        info.texts[2] = core::gameText(736);
    return info;
}

void objectInfoText(world::GameObject* object) {
    ObjectInfoServices& s = objectInfoServices();
    view::InfoPopup* popup = s.infoPopup();
    if (!popup) return;
    int key = 0;
    if (!object || !s.getMapPresence(*object, key)) {
        // With nothing to describe, the popup is not closed here; its timeout is started instead.
        popup->armInfoPopupTimeout();
        return;
    }
    // Keeps the popup from being rebuilt while the pointer rests on the same thing. The comparison
    // uses the key cut to 16 bits, not the object, so another object with the same key also leaves
    // the popup as it is.
    if (popup->shown() && popup->icon() == static_cast<int16_t>(key)) return;
    const ObjectInfo info = buildObjectInfo(*object, key);
    popup->setInfoPopup(info.key, info.texts[0].c_str(), info.texts[1].c_str(), info.texts[2].c_str(),
                        info.texts[3].c_str(), info.texts[4].c_str(), info.value, info.valueIcon);
}

// --- tooltips ---------------------------------------------------------------------------------

bool commandTooltip(int command, TooltipText& out, bool available) {
    // Cleared before the checks, so a false result also leaves a blank text and nothing from an
    // earlier tooltip.
    out.clear();
    if (levelSetting() <= 0 || !validCommand(command)) return false;
    if (const PlainRow* row = findPlainRow(command)) {
        plainRow(*row, out, available);
        return true;
    }
    return computedRow(command, out, available);
}

bool panelButtonTooltip(int group, int number, TooltipText& out) {
    out.clear();
    if (levelSetting() <= 0) return false;
    ObjectInfoServices& s = objectInfoServices();
    if (s.gameMode() == kTutorialMode) return false;
    // This option takes precedence over the state of the hero: while it is set, every button shows
    // the same title, whatever its group and number.
    if (s.gameOptionByte(41) != 0) {
        gameTextInto(out.title, earlierRevision() ? 737 : 749);
        return true;
    }
    world::GameObject* hero = s.sideHeroObject(s.localSide());
    // The button titles need a living hero on the local side. A missing hero and one without hit
    // points are treated alike and go on to the text below the switch.
    if (hero && s.hitPoints(*hero) > 0) {
        switch (group) {
            case 0:
                if (number == 0) {
                    // Button 0 has lines but no title, so at the short level the result is true
                    // with a blank text.
                    if (full()) {
                        gameTextInto(out.line2, 36);
                        const int late = earlierRevision() ? 759 : 771;
                        gameTextInto(out.line3, s.tooltipRulesFlag() ? late : 37);
                    }
                    return true;
                }
                if (number >= 1 && number <= 23) {
                    // Number 0 is handled above, so entry 0 of the title table is just a filler
                    // that lets the button number serve as the index.
                    gameTextInto(out.title, kHeroButtonTitles[number]);
                    return true;
                }
                if (number == 24 || number == 25) {
                    // Buttons 24 and 25 stand for schools 9 and 10, hence the 15 that is taken
                    // off.
                    copyField(out.title, s.spellSchoolName(number - 15));
                    return true;
                }
                return false;
            case 1: gameTextInto(out.title, 11); return true;
            case 2: gameTextInto(out.title, 34); return true;
            case 3: gameTextInto(out.title, 35); return true;
            default: return false;
        }
    }
    // Reached when the hero is missing or dead. In multiplayer, while the world runs and the local
    // game has not ended, no tooltip is given; otherwise text 33 is shown.
    if (s.gameMode() == kMultiplayerMode && s.worldRunning() && !s.localGameEnded()) return false;
    gameTextInto(out.title, 33);
    return true;
}

namespace {
bool rankField(TooltipText& out) {
    ObjectInfoServices& s = objectInfoServices();
    world::GameObject* unit = s.firstSelectedUnit();
    // True with a blank text: the field is known, but there is no unit to describe.
    if (!unit) return true;
    const int level = std::max(s.unitLevel(*unit), 0);
    core::formatText(out.line2, sizeof out.line2, core::gameText(25),
                     {level + 1, core::gameText(kRankTitleText + rankEntry(level))});
    // The experience table ends at level 18, so level 19 and above get the fixed text 27 instead
    // of a number.
    if (level > 18)
        gameTextInto(out.line3, 27);
    else
        formatInto(out.line3, 26, levelExperience(level));
    return true;
}

bool profileField(TooltipText& out) {
    std::string name, description;
    if (!objectInfoServices().selectionProfile(name, description)) return false;
    copyField(out.title, name);
    if (full()) {
        core::WrappedLines lines;
        // The description is wrapped at 280 pixels in the tooltip font, and just the first two
        // lines have a place; the rest of a longer text is not shown.
        core::wrapText(description.c_str(), kTooltipFont, kWrapWidth, core::kWrapLineCount, false, lines);
        copyField(out.line2, lines[0]);
        copyField(out.line3, lines[1]);
    }
    return true;
}

bool stateField(TooltipText& out) {
    ObjectInfoServices& s = objectInfoServices();
    world::GameObject* unit = s.firstSelectedUnit();
    if (!unit) return true;
    const int flags = s.unitStateFlags(*unit);
    int d = 0;
    // The order of the tests is the priority, since one state is shown: flags 4 and 1 together
    // give 372, not 368. The two state values count only when none of the four flags is set.
    if (flags & 4)
        d = 372;
    else if (flags & 8)
        d = 374;
    else if (flags & 1)
        d = 368;
    else if (flags & 2)
        d = 370;
    else if (s.unitStateValue(*unit, 0) != 0)
        d = 378;
    else if (s.unitStateValue(*unit, 1) != 0)
        d = 376;
    if (d == 0) return true;
    gameTextInto(out.title, d);
    // The texts come in pairs, the name at `d` and its description at `d + 1`.
    gameTextInto(out.line2, d + 1);
    return true;
}

void fullLines(TooltipText& out, int line2, int line3) {
    if (!full()) return;
    gameTextInto(out.line2, line2);
    // A `line3` of 0 means that there is no third line, so 0 cannot be used here as a text number.
    if (line3) gameTextInto(out.line3, line3);
}
}  // namespace

bool panelFieldTooltip(int code, int type, TooltipText& out) {
    out.clear();
    if (levelSetting() <= 0) return false;
    ObjectInfoServices& s = objectInfoServices();
    // Codes 0 to 31 are cells of the selection grid. An empty cell gives false, whereas the fixed
    // fields below return true even when they write nothing.
    if (code >= 0 && code <= 31) {
        world::GameObject* object = s.selectionGridSlot(code);
        if (!object) return false;
        copyField(out.title, s.unitDisplayName(*object));
        return true;
    }
    // The comma operator runs `fullLines` and then returns true, so at the short level the field
    // is recognised but its text stays blank.
    if (code >= 34 && code <= 39) return fullLines(out, 21, 22), true;
    if (code >= 42 && code <= 45) return fullLines(out, 127, 128), true;
    if (code >= 46 && code <= 53) return fullLines(out, 132, 133), true;
    if (code == 54) return fullLines(out, 524, 525), true;
    if (code == 40) return gameTextInto(out.title, 211), true;
    if (code == 41) return gameTextInto(out.title, 212), true;
    // Code 32 is the one field whose meaning changes with `type`; codes not handled so far, such
    // as 33, 55 or a negative one, end here.
    if (code != 32) return false;
    switch (type) {
        case 1: fullLines(out, 23, 24); return true;
        case 2: fullLines(out, 29, 0); return true;
        case 3: return rankField(out);
        case 4: fullLines(out, 28, 0); return true;
        case 5: return profileField(out);
        case 6: return stateField(out);
        default: return false;
    }
}

bool fixedTooltipA(TooltipText& out) {
    out.clear();
    if (levelSetting() <= 0) return false;
    fullLines(out, 15, 16);
    return true;
}

bool fixedTooltipB(TooltipText& out) {
    out.clear();
    if (levelSetting() <= 0) return false;
    // The title, too, is held back until the full level, so the short level gives true with a
    // blank text.
    if (full()) {
        gameTextInto(out.title, 30);
        fullLines(out, 31, 32);
    }
    return true;
}

int tooltipCostRowWidth(const TooltipText& text) {
    if (!text.anyValue()) return 0;
    // The row starts with a margin of 10, and each value shown adds 68; the 78 is both for the
    // first cost. A first cost with `value5` needs 146 pixels, and a third cost alone needs 78.
    int width = text.cost[0] ? 78 : 10;
    for (int16_t v : {text.cost[1], text.cost[2], text.cost[3], text.value5})
        if (v) width += 68;
    return width;
}

// The limits follow 153 + (width - 800) / 2: for 1024 that is 153 + 112 = 265. Widths not listed
// use the value for 800.
int tooltipLeftLimit(int displayWidth) {
    switch (displayWidth) {
        case 1024: return 265;
        case 1280: return 393;
        case 1600: return 553;
        default: return 153;
    }
}

bool placeTooltip(const TooltipText& text, TooltipBox& box) {
    ObjectInfoServices& s = objectInfoServices();
    int width = 0, height = 0;
    for (const char* line : {text.title, text.line2, text.line3}) {
        if (!line[0]) continue;
        width = std::max(width, s.textWidth(kTooltipFont, line));
        height += kTooltipLineHeight;
    }
    if (text.anyValue()) {
        height += kTooltipCostRowHeight;
        width = std::max(width, tooltipCostRowWidth(text));
    }
    // A blank text without costs needs no box. `box` is then left as it was, so the caller must
    // heed the result before using it.
    if (width < 1 || height < 1) return false;
    const int boxWidth = width + 4, boxHeight = height + 4;
    const int screenWidth = s.displayWidth(), screenHeight = s.displayHeight();
    const int left = tooltipLeftLimit(screenWidth);
    int px = 0, py = 0;
    s.pointerPosition(px, py);
    // Centres the box on a point 10 pixels left of the pointer.
    int x = px - boxWidth / 2 - 10;
    int y = py + 26;
    // On screens of 1024 pixels and wider, a box that would start at 50 or less goes to the left
    // edge at 4; otherwise it starts no further left than the limit. At width 1024, a 104 pixel
    // box with the pointer at 300 gives 238, which is moved to 265; at 100 it gives 38, which
    // becomes 4.
    if (screenWidth < 1024 || x > 50)
        x = std::max(left, std::min(x, screenWidth - width - 5));
    else
        x = 4;
    // The box stays within the bottom 148 pixels of the screen, so on a 600 pixel screen it starts
    // at 452 or lower, even if the pointer is higher up.
    const int top = screenHeight - 148;
    y = std::max(y, top);
    // If the box would run off the bottom it moves above the pointer, but not above `top`. At
    // height 600 with the pointer at 580, a 40 pixel box would end at 646 and so starts at 540.
    if (y + boxHeight > screenHeight - 1) y = std::max(py - boxHeight, top);
    box.x = x;
    box.y = y;
    box.width = boxWidth;
    box.height = boxHeight;
    box.text = text;
    return true;
}

// --- objectives texts -----------------------------------------------------------------------------

bool gameTypeTexts(int code, std::string& caption, std::string& line1, std::string& line2) {
    // Cleared first, so that a code out of range leaves three empty strings and codes without a
    // second line leave `line2` empty.
    caption.clear();
    line1.clear();
    line2.clear();
    if (code < 0 || code >= kGameTypeCount) return false;
    ObjectInfoServices& s = objectInfoServices();
    if (code < 8) {
        caption = s.interfaceString(172, code);
        line1 = s.interfaceString(196, code);
        return true;
    }
    // Codes from 8 on use the next string group of each kind, counted from 0 again: code 9 reads
    // entry 1 of groups 173 and 197.
    caption = s.interfaceString(173, code - 8);
    line1 = s.interfaceString(197, code - 8);
    if (code == 9) line2 = s.interfaceString(197, 5);
    if (code == 11) line2 = s.interfaceString(197, 4);
    // Code 12 would read entry 4 of group 197, but that entry is the second line of code 11, so
    // both of its lines are taken from entries 6 and 7 instead.
    if (code == 12) {
        line1 = s.interfaceString(197, 6);
        line2 = s.interfaceString(197, 7);
    }
    return true;
}

}  // namespace ui
