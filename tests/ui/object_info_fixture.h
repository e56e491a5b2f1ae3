/*
 * Lets a test write the answers the builders will receive as plain data and then read back what
 * the builders did. A test fills the record kept for an object's address and the loose fields; the
 * builders reach both through the services pointer that SetUp installs. Calls that close or open a
 * popup, reset the panel mode or rebuild the command card come back as names in one ordered list.
 * Tooltip level, revision and game texts are process-wide, so the fixture sets or resets them
 * around a test.
 */
#pragma once
// The object information and tooltip builders over services a test sets up: game texts "T<n>"
// (formats where the builders format), interface strings "S<group>/<index>", text 10 pixels a
// character, and objects that are only tokens whose answers the fixture holds.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/game_text.h"
#include "core/revision.h"
#include "datakit/game_text_writer.h"
#include "ui/object_info.h"
#include "ui/popup_window.h"
#include "view/game_view.h"
#include "view/view_overlays.h"
#include "world/game_object.h"
#include "world/world_state.h"

namespace objinfotest {

// The defaults describe an object that is present, of kind 0 and on side 0, which is also the
// default local side. Tests fill this with designated initialisers, which must follow the
// declaration order, so moving a member breaks them.
struct ObjectAnswers {
    bool presence = true;
    int key = 0;
    int kind = 0;
    bool hero = false;
    int hitPoints = 10;
    int value = 0, icon = 0;
    int side = 0;
    std::string name;
    int level = 0;
    int stateFlags = 0;
    int stateValues[2] = {};
};

class FakeServices : public ui::ObjectInfoServices {
public:
    // Keyed by address, so two objects with equal answers still have separate records.
    std::map<const world::GameObject*, ObjectAnswers> objects;
    view::InfoPopup* popup = nullptr;
    int heroClass = 0, heroTitleNumber = -1;
    int local = 0;
    world::GameObject* hero = nullptr;
    int race = 0, armyRoom = 0, count = 0;
    std::map<std::string, int> upgrades;
    // The key is split after its fourth character, so the first code must be exactly four
    // characters long; "AAAABBBB" answers for the pair AAAA, BBBB.
    std::map<std::string, std::array<int16_t, 4>> costs;  // by "A" + "B"
    bool rulesFlag = false;
    std::map<int, world::GameObject*> grid;
    world::GameObject* firstUnit = nullptr;
    bool hasProfile = false;
    std::string profileName, profileDescription;
    std::string schoolPrefix = "School";
    int mode = 0;
    bool running = false;
    uint8_t optionByte41 = 0;
    bool ended = false;
    int type = 0;
    int width = 800, height = 600, pointerX = 0, pointerY = 0;
    std::vector<std::string> calls;
    // Takes ownership in openPopup, so a window can still be examined after the call that made it
    // has returned. A second opening destroys the first window.
    std::unique_ptr<ui::PopupWindow> opened;

    // An object that was not set up gets a default record here instead of an error. The reference
    // stays valid while further objects are added, because map entries do not move.
    ObjectAnswers& of(world::GameObject& o) { return objects[&o]; }

    bool getMapPresence(world::GameObject& o, int& key) override {
        key = of(o).key;
        return of(o).presence;
    }
    int objectKind(world::GameObject& o) override { return of(o).kind; }
    int hitPoints(world::GameObject& o) override { return of(o).hitPoints; }
    void attackValues(world::GameObject& o, int& value, int& icon) override {
        value = of(o).value;
        icon = of(o).icon;
    }
    bool heroFlag(world::GameObject& o) override { return of(o).hero; }
    std::string unitDisplayName(world::GameObject& o) override { return of(o).name; }
    int unitLevel(world::GameObject& o) override { return of(o).level; }
    const char* typeHelpText(int key, int line) override {
        helpTexts.push_back("H" + std::to_string(key) + "." + std::to_string(line));
        return helpTexts.back().c_str();
    }
    void sideHeroRecord(int, int& classNumber, int& title) override {
        classNumber = heroClass;
        title = heroTitleNumber;
    }
    std::string classDisplayName(int n) override { return "C" + std::to_string(n); }
    int objectSide(world::GameObject& o) override { return of(o).side; }
    int localSide() override { return local; }
    world::GameObject* sideHeroObject(int) override { return hero; }
    int localRace() override { return race; }
    int freeArmyRoom() override { return armyRoom; }
    // Without a matching pair the result is false and out keeps what the caller had in it.
    bool typeCost(rules::TypeCode a, rules::TypeCode b, int16_t out[4]) override {
        for (auto& [pair, c] : costs) {
            if (rules::makeTypeCode(pair.substr(0, 4).c_str()) == a && rules::makeTypeCode(pair.substr(4).c_str()) == b) {
                std::copy(c.begin(), c.end(), out);
                return true;
            }
        }
        return false;
    }
    int hasUpgrade(rules::TypeCode code) override {
        for (auto& [name, level] : upgrades)
            if (rules::makeTypeCode(name.c_str()) == code) return level;
        return 0;
    }
    bool tooltipRulesFlag() override { return rulesFlag; }
    int countObjects() override { return count; }
    // The count comes first because indexing the map for an empty cell would add an entry to it.
    world::GameObject* selectionGridSlot(int cell) override { return grid.count(cell) ? grid[cell] : nullptr; }
    world::GameObject* firstSelectedUnit() override { return firstUnit; }
    int unitStateFlags(world::GameObject& o) override { return of(o).stateFlags; }
    int unitStateValue(world::GameObject& o, int which) override { return of(o).stateValues[which]; }
    bool selectionProfile(std::string& name, std::string& description) override {
        name = profileName;
        description = profileDescription;
        return hasProfile;
    }
    std::string spellSchoolName(int school) override { return schoolPrefix + std::to_string(school); }
    int gameMode() override { return mode; }
    bool worldRunning() override { return running; }
    uint8_t gameOptionByte(int offset) override { return offset == 41 ? optionByte41 : 0; }
    bool localGameEnded() override { return ended; }
    int gameType() override { return type; }
    std::string interfaceString(int group, int index) override {
        return "S" + std::to_string(group) + "/" + std::to_string(index);
    }
    int displayWidth() override { return width; }
    int displayHeight() override { return height; }
    void pointerPosition(int& x, int& y) override {
        x = pointerX;
        y = pointerY;
    }
    int textWidth(int, const char* text) override { return static_cast<int>(std::strlen(text)) * 10; }
    view::InfoPopup* infoPopup() override { return popup; }
    void closePopup() override { calls.push_back("closePopup"); }
    void resetPanelModeFromSelection() override { calls.push_back("panelMode"); }
    void rebuildCommandCard() override { calls.push_back("rebuild"); }
    void openPopup(std::unique_ptr<ui::PopupWindow> p) override {
        calls.push_back("openPopup");
        opened = std::move(p);
    }

private:
    std::deque<std::string> helpTexts;
};

// Game texts "T<n>" for 1-1299, the formats the builders use.
inline std::map<int, std::string> testGameTexts() {
    std::map<int, std::string> texts;
    // Runs before the formats below, which overwrite their plain entries. Number 734 turns from
    // "T734" into "V%d %s", so level 7 with title "S9/5" reads "V7 S9/5".
    for (int n = 1; n < 1300; ++n) texts[n] = "T" + std::to_string(n);
    texts[25] = "L%d %s";
    texts[26] = "X%d";
    texts[103] = "N%d";
    texts[124] = "M%d";
    texts[419] = "R%d";
    texts[734] = "V%d %s";
    texts[1257] = "G%d";
    return texts;
}

// ASSERT_TRUE needs a function returning void, and on failure it leaves just this helper, not the
// calling test.
inline void loadTexts(const std::map<int, std::string>& texts) {
    const std::string content = datakit::gameTextFileContent(texts);
    ASSERT_TRUE(core::parseGameText(content.data(), content.size()));
}

class ObjectInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        loadTexts(testGameTexts());
        ui::setObjectInfoServices(&services);
        ui::setTooltipLevel(2);
    }
    // The services pointer refers to a member of this fixture and must be cleared before the
    // fixture is destroyed. The revision is reset because a test may have switched to the earlier
    // one.
    void TearDown() override {
        ui::setObjectInfoServices(nullptr);
        ui::setTooltipLevel(2);
        core::setRevision(core::RevisionId::Current);
        core::freeGameText();
    }

    // One state shared by the tests of this fixture; objects need it for their construction.
    world::WorldState& worldState() {
        static world::WorldState state;
        return state;
    }

    FakeServices services;
    ui::TooltipText text;
};

}  // namespace objinfotest
