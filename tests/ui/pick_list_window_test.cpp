// The behaviour profile pick list: its rows by the number of profiles, the first 24 listed and
// sorted, its place kept inside the view, the clicks on its parts, the tooltip and its lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/unit_profile_set.h"
#include "rules/army_config.h"
#include "ui/card_services.h"
#include "ui/game_screen.h"
#include "ui/pick_list_window.h"
#include "ui/popup_fixture.h"

namespace {

// Builds the pick list over made-up sets of profiles and checks its size, place, entries, clicks
// and tooltip. makeProfiles rewrites the program's shared profile set and has the rules reload it,
// and a window created afterwards lists the result. Size, order and place are read from windows
// constructed directly, while clicks, keys and the tooltip use one opened in the view's popup
// slot. A chosen profile comes back through the card services, which the fixture points at its own
// recorder.
constexpr int kPress = 1, kRelease = 2, kKey = 5, kEscape = 27;

class ProfileChoices : public ui::CardServices {
public:
    // Keeps a list rather than the last value, so a test can tell no choice from one choice and
    // would notice a profile set twice.
    void setSelectionProfile(int profile) override { chosen.push_back(profile); }
    std::vector<int> chosen;
};

class PickListTest : public popuptest::PopupFixture {
protected:
    void SetUp() override {
        PopupFixture::SetUp();
        // A full copy, because makeProfiles clears and refills the shared set in place.
        saved_ = *ai::getUnitProfileSet();
        ui::setCardServices(&card_);
    }
    // The popup closes first, while the card services and the view holding its slot still exist.
    // The services pointer is cleared because card_ dies with the fixture, the reload must follow
    // the restored set, and the base comes last because it destroys the view that slot() reads.
    void TearDown() override {
        slot().closePopup();
        ui::setCardServices(nullptr);
        *ai::getUnitProfileSet() = saved_;
        rules::loadAttitudeProfiles();
        ui::resetGameScreen();
        PopupFixture::TearDown();
    }
    // count profiles named so that their order reverses when sorted.
    static void makeProfiles(int count, const std::string& description = "Holds its ground.") {
        std::vector<ai::UnitProfileInfo>& set = *ai::getUnitProfileSet();
        set.clear();
        // Names count down from 99 while the last field counts up from 0: three profiles are 99,
        // 98 and 97, so sorting puts index 2 first. Text order matches number order only with two
        // digits, so keep count at 90 or below.
        for (int i = 0; i < count; ++i) set.push_back({"Profile " + std::to_string(99 - i), description, static_cast<int16_t>(i)});
        rules::loadAttitudeProfiles();
    }
    ui::PickListWindow* open(int px, int py) { return dynamic_cast<ui::PickListWindow*>(ui::openPickListWindow(px, py)); }

    ProfileChoices card_;
    std::vector<ai::UnitProfileInfo> saved_;
};

TEST_F(PickListTest, RowsFollowEveryProfileAndTheFirst24AreListedSorted) {
    // The height follows the whole set, not the listed part: 30 profiles give 35 rows, 560 pixels,
    // with 24 entries.
    const struct {
        int profiles, rows, entries;
    } cases[] = {{1, 4, 1}, {2, 4, 2}, {3, 5, 3}, {10, 13, 10}, {30, 35, 24}};
    for (const auto& c : cases) {
        makeProfiles(c.profiles);
        ui::PickListWindow w(300, 300);
        EXPECT_EQ(w.rowCount, c.rows) << c.profiles;
        EXPECT_EQ(w.height, c.rows * 16) << c.profiles;
        EXPECT_EQ(w.width, 380);
        ASSERT_EQ(w.entryCount, c.entries) << c.profiles;
        // The cut to 24 comes before the sort: with 30 profiles entry 0 is index 23, not index 29,
        // whose name sorts first in the whole set.
        for (int i = 0; i < w.entryCount; ++i)
            EXPECT_EQ(w.entries[i].profileIndex, c.entries - 1 - i) << "sorted by name, " << c.profiles;
    }
    makeProfiles(3);
    std::vector<ai::UnitProfileInfo>& set = *ai::getUnitProfileSet();
    set[2].name = set[0].name;  // equal names keep their order
    rules::loadAttitudeProfiles();
    ui::PickListWindow w(300, 300);
    // Profile 98, index 1, takes entry 0, which leaves the two profiles named 99 in set order.
    EXPECT_EQ(w.entries[1].profileIndex, 0);
    EXPECT_EQ(w.entries[2].profileIndex, 2);
}

TEST_F(PickListTest, KeptInsideTheView) {
    makeProfiles(3);  // 380 x 80
    // The window goes 100 left of and 10 above the given point, then is limited to the 800 x 1056
    // view: 8 pixels stay free at the left, top and right, 48 at the bottom. For (790, 100) the
    // wanted x of 690 becomes 412. With -1, -1 it sits at the right limit, centred vertically.
    const struct {
        int px, py, x, y;
    } cases[] = {{300, 300, 200, 290}, {790, 100, 800 - 380 - 8, 90}, {20, 2, 8, 8},
                 {300, 1050, 200, 1056 - 80 - 48}, {-1, -1, 800 - 380 - 8, 1056 / 2 - 40}};
    for (const auto& c : cases) {
        ui::PickListWindow w(c.px, c.py);
        EXPECT_EQ(w.x, c.x) << c.px << "," << c.py;
        EXPECT_EQ(w.y, c.y) << c.px << "," << c.py;
    }
}

TEST_F(PickListTest, ClicksOnEntriesAndOnUndrawnParts) {
    makeProfiles(3);
    // Points are relative to the window. Entries are 18 high from y 10, so y 51 falls in the
    // third; chosen is the profile's index, not its row, hence 2 for the first entry.
    const struct {
        const char* what;
        int rx, ry;
        bool consumed;
        int chosen;  // -1 none
    } cases[] = {
        {"first entry", 50, 15, true, 2},
        {"top margin counts as row 0", 50, 2, true, 2},
        {"third entry", 100, 10 + 36 + 5, true, 0},
        {"below the entries", 50, 10 + 54 + 2, true, -1},
        {"left of the icons", 5, 15, true, -1},
        {"undrawn right part", 300, 15, true, -1},
        {"from 190", 190, 15, true, -1},
        {"outside", 400, 15, false, -1},
    };
    for (const auto& c : cases) {
        ui::PickListWindow* w = open(300, 300);
        ASSERT_NE(w, nullptr) << c.what;
        card_.chosen.clear();
        // The press goes straight to the window to read its own answer. The release goes through
        // the slot and closes the popup even at (0, 0), outside it, and after a press that was not
        // consumed.
        EXPECT_EQ(w->onButtonDown(event(kPress, w->x + c.rx, w->y + c.ry)), c.consumed) << c.what;
        EXPECT_EQ(card_.chosen, c.chosen < 0 ? std::vector<int>{} : std::vector<int>{c.chosen}) << c.what;
        slot().buttonUp(event(kRelease, 0, 0));
        EXPECT_EQ(ui::openPopupKind(), -1) << "closed at the release: " << c.what;
    }
    ui::PickListWindow* w = open(300, 300);
    ASSERT_NE(w, nullptr);
    slot().key(event(kKey, 0, 0, 'x'));
    EXPECT_EQ(ui::openPopupWindow(), w) << "keys are taken";
    slot().key(event(kKey, 0, 0, kEscape));
    EXPECT_EQ(ui::openPopupKind(), -1);
}

TEST_F(PickListTest, TheTooltipKeepsSixLinesAndStaysOnScreen) {
    std::string longText;
    // 400 characters, more than the six lines can hold, so each kept line has text.
    for (int i = 0; i < 80; ++i) longText += "word ";
    makeProfiles(3, longText);
    ui::PickListWindow* w = open(300, 300);
    ASSERT_NE(w, nullptr);
    w->onMouseMove(event(10, w->x + 50, w->y + 15));
    EXPECT_EQ(w->hoverEntry, 0);
    ASSERT_EQ(w->tooltip.shown, 1);
    EXPECT_EQ(w->tooltip.profileIndex, 2);
    for (const auto& line : w->tooltip.lines) EXPECT_NE(line[0], '\0');
    EXPECT_EQ(w->tooltip.height, 18 * 6 + 25);
    EXPECT_EQ(w->tooltip.x, w->x + 50 + 32) << "right of the pointer";
    EXPECT_EQ(w->tooltip.y, w->y + 15);

    w->tooltip.shown = 0;
    // Called directly because the pointer positions near the screen's edges lie outside this
    // window, which spans x 200 to 579. At y 1050 a tooltip 133 high would pass the view's bottom
    // at 1056, so it ends at the pointer instead.
    w->buildProfileTooltip(1, 790, 100);
    EXPECT_EQ(w->tooltip.x, 790 - (w->tooltip.width - 16) - 24) << "left of the pointer at the edge";
    w->buildProfileTooltip(1, 100, 1050);
    EXPECT_EQ(w->tooltip.y, 1050 - w->tooltip.height) << "above the pointer at the bottom";

    w->onMouseMove(event(10, w->x + 300, w->y + 15));
    EXPECT_EQ(w->hoverEntry, -1);
    EXPECT_EQ(w->tooltip.shown, 0);
}

}  // namespace
