// The keys of the game screen over a world with a view: which action key a key runs by the open
// popup, ability keys before the action keys and their search through the users and buildings,
// the selection groups and the event places, the spell hotkeys, the chat line, the command card
// by the keypad and Escape, the order queues, the recruiting buildings by Tab and the wheel,
// the quick save run by the main loop, and nothing while input is off or the game paused.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "audio/announcer.h"
#include "core/game_clock.h"
#include "core/game_text.h"
#include "core/revision.h"
#include "datakit/cfg_table_writer.h"
#include "frontend/front_end.h"
#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "map_action_fixture.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "rules/building_config.h"
#include "rules/research.h"
#include "rules/side_hero_record.h"
#include "support/temp_folder.h"
#include "ui/card_services.h"
#include "ui/command_card.h"
#include "ui/game_keys.h"
#include "ui/interface_manager.h"
#include "ui/key_map.h"
#include "ui/message_window.h"
#include "ui/object_info.h"
#include "ui/popup_window.h"
#include "ui/unit_card_actions.h"
#include "view/view_overlays.h"
#include "world/building_rows.h"

namespace {

using ui::AbilityRoutine;

constexpr int32_t kShiftTab = 11, kTab = 9, kEnter = 13, kEscape = 27, kEnd = 265, kPageUp = 260;
constexpr int32_t kF1 = 266, kAltS = 483;

struct AbilityCall {
    AbilityRoutine routine;
    world::GameObject* user;
    int power;
    bool atTile;
    bool operator==(const AbilityCall&) const = default;
};

class RecordingCardServices : public ui::CardServices {
public:
    void runAbility(AbilityRoutine routine, world::GameObject* user, int power) override {
        abilities.push_back({routine, user, power, false});
    }
    void runSummon(AbilityRoutine routine, world::GameObject* user, int, int, int power) override {
        abilities.push_back({routine, user, power, true});
    }
    void beginCast(world::Unit* hero, int spell, int mode) override { casts.push_back({hero, spell, mode}); }
    void openSpellBookWindow(const ui::SpellBookRecord&) override { ++spellBooks; }
    bool saveGame() override {
        ++saves;
        return saveWorks;
    }

    struct Cast {
        world::Unit* hero;
        int spell, mode;
        bool operator==(const Cast&) const = default;
    };
    std::vector<AbilityCall> abilities;
    std::vector<Cast> casts;
    int spellBooks = 0, saves = 0;
    bool saveWorks = true;
};

class PausingScreenServices : public testsupport::RecordingScreenServices {
public:
    using RecordingScreenServices::RecordingScreenServices;
    bool gamePaused() const override { return paused; }
    bool paused = false;
};

// A popup of a kind, doing nothing.
class KindPopup : public ui::PopupWindow {
public:
    explicit KindPopup(uint8_t kind) : ui::PopupWindow(100, 100, 0, 0) { popupKind = kind; }
    void draw(int, int, int, int) override {}
};

// Card presses: the position of each handler run.
std::vector<int> pressed;
void recordPress(int position) { pressed.push_back(position); }

class GameKeys : public testsupport::MapActionTest {
protected:
    void SetUp() override {
        MapActionTest::SetUp();
        ui::setGameScreenServices(&screenServices);
        ui::setCardServices(&card);
        platform::setClock(&clock);
        ui::setBuiltInKeyMap(ui::keyMap());
        ui::clearCommandCard();
        ui::resetGameKeys();
        pressed.clear();
        audio::announcementsMade().clear();
        ui::gameScreen().inputEnabled = 1;
        ui::gameScreen().gameScreenState = 2;
        game::gameMode() = game::kSinglePlayer;
        core::preferences().spacebarPauses = 0;
    }
    void TearDown() override {
        view_.overlays().popup().closePopup();
        ui::runDeferredScreenActions();
        ui::resetGameKeys();
        ui::clearCommandCard();
        rules::researchState() = rules::ResearchState{};
        rules::sideHeroRecord(0) = rules::SideHeroRecord{};
        for (int word = 0; word < 4; ++word) game::playerResources(0)[word] = 0;
        core::freeGameText();
        ui::setCardServices(nullptr);
        platform::setClock(nullptr);
        MapActionTest::TearDown();
    }

    bool key(int32_t code, int32_t flags = 0) { return ui::handleGameKey(code, flags); }

    world::Unit& caster(const char* code, int x, int y, int mana) {
        world::Unit& u = soldier(x, y, 0, 10, code);
        u.maxMana = 200;
        u.mana = static_cast<int16_t>(mana);
        return u;
    }
    world::Unit& makeHero(int x, int y) {
        world::Unit& h = hero(x, y);
        registry().sideHero[0] = &h;
        return h;
    }
    world::Building& ownSite(const char* code, int x, int y) {
        world::Building& b = site(code, x, y);
        if (!b.inSideList) b.joinSideList();
        return b;
    }
    void ownUpgrade(const char* code) {
        rules::ResearchState& state = rules::researchState();
        state.lists[0][state.counts[0]++] = rules::makeTypeCode(code);
    }
    // The view's scroll target puts the tile in its centre.
    bool centredOn(int x, int y) const {
        return view_.scrollTargetX() + view_.viewWidthTiles() / 2 == x &&
               view_.scrollTargetY() + view_.viewHeightTiles() / 2 == y;
    }
    int sentCount(uint16_t code) const { return services.codesSent(code); }

    platform::ManualClock clock{50000};
    PausingScreenServices screenServices{stage_.services};
    RecordingCardServices card;
};

// "s" is action key 1 (kind-3 popup), 3 (kind-2 popup) and 29 (the spell book): only with no
// popup does the spell book open. "a" is action 8 (kind-2 popup) and 24 (card icon 3).
TEST_F(GameKeys, ActionKeysFollowTheOpenPopupsKind) {
    world::Unit& hero = makeHero(20, 20);
    rules::sideHeroRecord(0).spellSchools[0] = 10;
    ui::SpellBookRecord record;
    const int spellBook = ui::spellBookContents(&hero, &record) ? 1 : 0;
    ui::setCardButton(4, recordPress, 3, true);
    const struct {
        const char* name;
        int popup;  // -1 none
        int spellBooks;
        std::vector<int> presses;
    } cases[] = {
        {"no popup", -1, spellBook, {4}},
        {"list popup", 2, 0, {}},
        {"question popup", 3, 0, {4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        card.spellBooks = 0;
        pressed.clear();
        if (c.popup >= 0) view_.overlays().popup().openPopup(std::make_unique<KindPopup>(c.popup));
        EXPECT_TRUE(key('s'));
        EXPECT_TRUE(key('a'));
        EXPECT_EQ(card.spellBooks, c.spellBooks);
        EXPECT_EQ(pressed, c.presses);
        view_.overlays().popup().closePopup();
    }
}

// Upper-case "A" is ability key 55 and action key 48: an "AIMX" with 100 mana uses its ability
// (the mana spent and told to every machine) and the card is not pressed; without the mana the
// card's icon 3 is.
TEST_F(GameKeys, AbilityKeysComeBeforeTheActionKeys) {
    ui::setCardButton(2, recordPress, 3, true);
    world::Unit& weak = caster("AIMX", 5, 5, 99);
    EXPECT_TRUE(key('A'));
    EXPECT_EQ(pressed, std::vector<int>{2});
    EXPECT_TRUE(card.abilities.empty());
    EXPECT_EQ(weak.mana, 99);

    pressed.clear();
    world::Unit& strong = caster("AIMX", 6, 6, 100);
    EXPECT_TRUE(key('A'));
    EXPECT_TRUE(pressed.empty());
    ASSERT_EQ(card.abilities.size(), 1u);
    EXPECT_EQ(card.abilities[0], (AbilityCall{AbilityRoutine::abilityEffectEZ32, &strong, 1, false}));
    EXPECT_EQ(strong.mana, 0);
    EXPECT_EQ(sentCount(517), 1);
}

// The earlier revision has no ability keys 48-55: "A" presses the card's icon 3 even for an
// "AIMX" with the mana.
TEST_F(GameKeys, TheEarlierRevisionHasNoLaterAbilityKeys) {
    struct EarlierRevision {
        EarlierRevision() { core::setRevision(core::RevisionId::Earlier); }
        ~EarlierRevision() { core::setRevision(core::RevisionId::Current); }
    } earlier;
    ui::setBuiltInKeyMap(ui::keyMap());
    ui::setCardButton(2, recordPress, 3, true);
    world::Unit& user = caster("AIMX", 5, 5, 100);
    EXPECT_TRUE(key('A'));
    EXPECT_EQ(pressed, std::vector<int>{2});
    EXPECT_TRUE(card.abilities.empty());
    EXPECT_EQ(user.mana, 100);
}

// A selected user comes first; without one the user in view highest up (then leftmost); a unit
// out of view, of another side or without the mana is never one. Summons run at the user's tile.
TEST_F(GameKeys, AbilityUsersComeFromTheSelectionThenTheViewRowByRow) {
    world::Unit& lowLeft = caster("AKNX", 5, 12, 100);
    world::Unit& highRight = caster("AKNX", 9, 8, 100);
    caster("AKNX", 3, 8, 10);                  // too little mana
    soldier(2, 8, 1, 10, "AKNX").mana = 100;   // another side
    caster("AKNX", 30, 2, 100);                // out of view
    EXPECT_EQ(ui::findAbilityUser(rules::makeTypeCode("AKNX"), 40, false), &highRight);
    select({&lowLeft});
    EXPECT_EQ(ui::findAbilityUser(rules::makeTypeCode("AKNX"), 40, true), &lowLeft);
    select({});
    EXPECT_EQ(ui::findAbilityUser(rules::makeTypeCode("AKNX"), 40, true), nullptr);
    EXPECT_EQ(ui::findAbilityUser(rules::makeTypeCode("AKNX"), 101, false), nullptr);

    // Key 7 ("N", 40 mana) on the user; key 6 ("Z") is a summon that needs army room for its
    // creature (one place).
    const_cast<rules::ArmyType&>(striker("AUBX")).size = 1;
    EXPECT_TRUE(ui::runAbilityKey(7));
    EXPECT_EQ(card.abilities.back(), (AbilityCall{AbilityRoutine::castSpell45, &highRight, 1, false}));
    EXPECT_EQ(highRight.mana, 60);
    EXPECT_FALSE(ui::runAbilityKey(6));
    registry().armyLimit[0] = 10;
    EXPECT_TRUE(ui::runAbilityKey(6));
    EXPECT_EQ(card.abilities.back(), (AbilityCall{AbilityRoutine::castSpell41, &highRight, 1, true}));
}

TEST_F(GameKeys, AbilityPowerGrowsEveryFiveLevels) {
    const std::pair<int, int> cases[] = {{0, 1}, {3, 1}, {4, 2}, {8, 2}, {9, 3}, {14, 4}, {19, 5}};
    for (const auto& [level, power] : cases) EXPECT_EQ(ui::abilityPower(level), power) << "level " << level;
}

// "W" is ability key 36 (a "BKL" building, word 0 above 749), 46 (a "BPSS" building, word 2
// above 199) and 48 (an "AJJX" with 90 mana): the buildings' keys do not end the search, so the
// unit's ability runs after both buildings were tried (here both refused for want of resources).
TEST_F(GameKeys, BuildingAbilitiesDoNotEndTheSearch) {
    ownUpgrade("PCWR");
    ownUpgrade("PSWS");
    ownSite("BKL2", 30, 20);
    ownSite("BPSS", 34, 20);
    world::Unit& user = caster("AJJX", 10, 10, 90);
    EXPECT_TRUE(key('W'));
    EXPECT_EQ(audio::announcementsMade(), (std::vector<int>{17, 20}));
    ASSERT_EQ(card.abilities.size(), 1u);
    EXPECT_EQ(card.abilities[0].routine, AbilityRoutine::castSpell98);
    EXPECT_EQ(card.abilities[0].user, &user);

    // Key 42: a "BKR" building with "PFAX" and word 2 above 499 pays 500 from word 2 (510) and
    // depletes at the upgrade's level; the key still counts as not used.
    ownUpgrade("PFA1");  // level 2 of the family
    world::Building& bkr = ownSite("BKR1", 26, 26);
    game::playerResources(0)[2] = 500;
    services.sent.clear();
    card.abilities.clear();
    EXPECT_FALSE(ui::runAbilityKey(42));
    ASSERT_EQ(services.sent.size(), 1u);
    EXPECT_EQ(services.sent[0].first, 510);
    EXPECT_EQ(services.sent[0].second[8] | services.sent[0].second[9] << 8, 500);
    EXPECT_EQ(card.abilities, (std::vector<AbilityCall>{{AbilityRoutine::depleteTargetStock, &bkr, 2, false}}));
    game::playerResources(0)[2] = 499;
    EXPECT_FALSE(ui::runAbilityKey(42));
    EXPECT_EQ(services.sent.size(), 1u);
    EXPECT_EQ(audio::announcementsMade().back(), 20);
}

// Ability key 13 ("V"): every selected caster with 35 mana acts and the key goes on; without
// one a found caster acts alone and the key is used.
TEST_F(GameKeys, TheGroupAbilityTakesEverySelectedCaster) {
    world::Unit& a = caster("ASWM", 20, 20, 40);
    world::Unit& b = caster("AQSX", 21, 20, 35);
    world::Unit& poor = caster("AKGX", 22, 20, 34);
    select({&a, &b, &poor});
    EXPECT_FALSE(ui::runAbilityKey(13));
    EXPECT_EQ(card.abilities.size(), 2u);
    EXPECT_EQ(a.mana, 5);
    EXPECT_EQ(b.mana, 0);
    EXPECT_EQ(sentCount(517), 2);

    world::Unit& ready = caster("AKGX", 12, 10, 35);
    card.abilities.clear();
    EXPECT_TRUE(ui::runAbilityKey(13));
    EXPECT_EQ(card.abilities, (std::vector<AbilityCall>{{AbilityRoutine::castSpell36, &ready, 1, false}}));
}

// Ctrl+3 stores group 3, a later 3 selects it, a second 3 centres the view on it.
TEST_F(GameKeys, DigitKeysStoreSelectAndCentreGroups) {
    world::Unit& a = soldier(30, 20);
    world::Unit& b = soldier(31, 21);
    world::Unit& other = soldier(10, 30);
    select({&a, &b});
    EXPECT_TRUE(key(303));
    select({&other});
    view_.centreViewOn(12, 20);
    EXPECT_TRUE(key('3'));
    EXPECT_TRUE(a.isSelected());
    EXPECT_TRUE(b.isSelected());
    EXPECT_FALSE(other.isSelected());
    EXPECT_TRUE(centredOn(12, 20));
    EXPECT_TRUE(key('3'));
    world::GameObject* first = registry().firstObject();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(centredOn(first->figure->tileX, first->figure->tileY));
}

// F1 runs its spell when the hero knows it; unbound or unknown, the key goes on to the action
// keys (here F1 bound to action key 20, card icon 32).
TEST_F(GameKeys, SpellHotkeysCastOrGoOn) {
    world::Unit& hero = makeHero(20, 20);
    ui::keyMap().actionKeys[20].code = kF1;
    ui::setCardButton(0, recordPress, 32, true);
    EXPECT_TRUE(key(kF1));
    EXPECT_EQ(pressed, std::vector<int>{0});
    EXPECT_TRUE(card.casts.empty());

    ui::screenState().groups.hotkeys[0] = 3;
    pressed.clear();
    EXPECT_TRUE(key(kF1));  // not known: goes on
    EXPECT_EQ(pressed, std::vector<int>{0});

    rules::sideHeroRecord(0).spellSchools[0] = 10;
    pressed.clear();
    EXPECT_TRUE(key(kF1));
    EXPECT_TRUE(pressed.empty());
    EXPECT_EQ(card.casts, (std::vector<RecordingCardServices::Cast>{{&hero, 3, 0}}));
}

// The event-place key three times within 2 seconds each visits places 0, 1 and 2; after a pause
// of more than 2 seconds it starts at place 0 again. Space does the same while it does not pause.
TEST_F(GameKeys, EventPlacesAreVisitedInTurnWithinTwoSeconds) {
    ui::SelectionGroups& groups = ui::screenState().groups;
    groups.recordEventPlace(40, 24);
    groups.recordEventPlace(30, 22);
    groups.recordEventPlace(20, 20);  // place 0
    const struct {
        uint32_t wait;
        int32_t key;
        int x, y;
    } steps[] = {{0, kPageUp, 20, 20}, {1000, kPageUp, 30, 22}, {1999, kPageUp, 40, 24},
                 {2001, kPageUp, 20, 20}, {500, ' ', 30, 22}, {100, ' ', 40, 24}, {100, ' ', 20, 20}};
    int n = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(n++);
        clock.advance(s.wait);
        EXPECT_TRUE(key(s.key));
        EXPECT_TRUE(centredOn(s.x, s.y));
    }
}

// While the chat line is open every key edits it, Escape included; only Enter closes and sends.
TEST_F(GameKeys, TheChatLineTakesEveryKeyUntilEnter) {
    ui::setCardButton(0, recordPress, 1, true);
    EXPECT_TRUE(key(kEnter));
    EXPECT_EQ(ui::chatState().chatOpen, 1);
    EXPECT_EQ(ui::chatState().chatTarget, 0);
    for (int32_t k : {int32_t{'h'}, int32_t{'i'}, kEscape, int32_t{'1'}, int32_t{'A'}}) EXPECT_TRUE(key(k));
    EXPECT_TRUE(pressed.empty());
    EXPECT_STREQ(effects_.messageLines().chatText(), "hi1A");
    EXPECT_TRUE(key(kEnter));
    EXPECT_EQ(ui::chatState().chatOpen, 0);
    EXPECT_EQ(effects_.messageLines().chatLength(), 0);
    EXPECT_TRUE(key(kEscape));
    EXPECT_EQ(pressed, std::vector<int>{0});

    // Ctrl+Enter and Shift+Enter open it for allies and enemies only in a multiplayer game.
    EXPECT_FALSE(key(-2));
    EXPECT_EQ(ui::chatState().chatOpen, 0);
    game::gameMode() = game::kMultiplayer;
    EXPECT_TRUE(key(-1));
    EXPECT_EQ(ui::chatState().chatTarget, 2);
}

// Keypad 1-9 press the card's positions 6, 7, 8, 3, 4, 5, 0, 1, 2; a disabled button is not
// pressed; in ability-button mode the press goes to the ability buttons.
TEST_F(GameKeys, TheKeypadPressesTheCardByPosition) {
    for (int position = 0; position < ui::kCardButtons; ++position) ui::setCardButton(position, recordPress, 40, true);
    for (int32_t k = 501; k <= 509; ++k) EXPECT_TRUE(key(k));
    EXPECT_EQ(pressed, (std::vector<int>{6, 7, 8, 3, 4, 5, 0, 1, 2}));
    pressed.clear();
    ui::setCardButton(6, recordPress, 40, false);
    EXPECT_FALSE(key(501));
    EXPECT_FALSE(key(500));
    EXPECT_TRUE(pressed.empty());
}

// Escape presses icon 1, else icon 16; Shift+Escape drops the last queued order of the selected
// units, End keeps only the first; with nothing to do the key is not used.
TEST_F(GameKeys, EscapeAndEndActOnTheCardAndTheOrderQueues) {
    EXPECT_FALSE(key(kEscape));
    ui::setCardButton(5, recordPress, 16, true);
    EXPECT_TRUE(key(kEscape));
    ui::setCardButton(3, recordPress, 1, true);
    EXPECT_TRUE(key(kEscape));
    EXPECT_EQ(pressed, (std::vector<int>{5, 3}));

    pressed.clear();
    world::Unit& u = soldier(10, 10);
    select({&u});
    for (int x : {12, 14, 16}) u.orderMoveTo(x, 10, 0, 0, false, world::kPlaceAppend);
    ASSERT_EQ(testsupport::queueTypes(u).size(), 3u);
    EXPECT_TRUE(key(kEscape, ui::kFlagShift));
    EXPECT_EQ(testsupport::queueTiles(u), (std::vector<std::pair<int, int>>{{12, 10}, {14, 10}}));
    EXPECT_TRUE(pressed.empty());
    EXPECT_TRUE(key(kEnd));
    EXPECT_EQ(testsupport::queueTiles(u), (std::vector<std::pair<int, int>>{{12, 10}}));
    EXPECT_FALSE(key(kEnd));
    EXPECT_FALSE(key(kEscape, ui::kFlagShift));
}

// Tab and the wheel step through the own buildings that recruit, wrapping; Shift+Tab and the
// other wheel direction step back; Ctrl+Tab only stops at those that take a rally point. The
// building found is selected and the view centred on it.
TEST_F(GameKeys, TabAndTheWheelStepThroughRecruitingBuildings) {
    testsupport::BuildingRows rows;
    for (const char* c : {"BREC", "BRAL", "BNOT"}) rows.add(c, 1, 1);
    std::vector<std::string> lines;
    const struct {
        const char* code;
        const char* rally;
        const char* recruits;
    } types[] = {{"BREC", "", "H"}, {"BRAL", "H", "H"}, {"BNOT", "H", ""}};
    for (const auto& t : types) {
        datakit::BuildingCfgRow row;
        row.code = t.code;
        row.races = "H";
        row.name = t.code;
        row.rallyPoint = t.rally;
        row.recruits = t.recruits;
        lines.push_back(datakit::buildingCfgRow(row));
    }
    testsupport::TempFolder folder;
    const std::string content = datakit::cfgFileContent(
        {{"[BUILDINGS]", lines}, {"[HEADINGS]", {"    Buildings"}}, {"[LIST]", {}}, {"[RULES]", {}},
         {"[PRODUCTION]", {}}, {"[CONSTRUCTION]", {}}, {"[DEPENDENCIES]", {}}});
    auto file = platform::Stream::open(folder.write("Building.cfg", content), "r");
    ASSERT_TRUE(file && rules::readBuildingTable(file.get()));

    ownSite("BREC", 10, 20);
    world::Building& none = ownSite("BNOT", 30, 20);
    world::Building& ral = ownSite("BRAL", 40, 24);
    // The side's list order decides the steps.
    std::vector<world::GameObject*> order;
    for (world::GameObject* o = registry().sideList(0); o; o = o->sideNext)
        if (o->kind == world::kBuilding) order.push_back(o);
    ASSERT_EQ(order.size(), 3u);
    const auto recruiting = [&](bool forward) {
        std::vector<world::GameObject*> r;
        for (world::GameObject* o : order)
            if (o != &none) r.push_back(o);
        if (!forward) std::reverse(r.begin(), r.end());
        return r;
    };

    ui::gameScreen().screenOpen = 1;
    const auto wheel = [](int kind) {
        ui::InterfaceEvent e;
        e.kind = kind;
        ui::gameScreenCallback(e);
    };
    const struct {
        const char* name;
        std::function<void()> press;
        bool forward;
    } cases[] = {
        {"Tab", [&] { EXPECT_TRUE(key(kTab)); }, true},
        {"Shift+Tab", [&] { EXPECT_TRUE(key(kShiftTab)); }, false},
        {"wheel down", [&] { wheel(ui::kEventWheelDown); }, true},
        {"wheel up", [&] { wheel(ui::kEventWheelUp); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        registry().deselectAll();
        const std::vector<world::GameObject*> expected = recruiting(c.forward);
        for (int round = 0; round < 3; ++round) {
            c.press();
            world::GameObject* want = expected[static_cast<size_t>(round % 2)];
            EXPECT_EQ(registry().firstObject(), want);
            EXPECT_EQ(registry().countObjects(), 1);
            EXPECT_TRUE(centredOn(want->figure->tileX, want->figure->tileY));
        }
    }
    // Ctrl+Tab and Ctrl+Shift+Tab: only the building with a rally point.
    registry().deselectAll();
    for (int32_t k : {310, 311, 310}) {
        EXPECT_TRUE(key(k));
        EXPECT_EQ(registry().firstObject(), &ral);
    }
    ui::gameScreen().screenOpen = 0;
}

// The fixed keys and action keys that change the game's speed, the tooltip level and the pause,
// and that move the view: each from a known state, with the global line's text where one shows.
TEST_F(GameKeys, SpeedTooltipPauseAndViewKeys) {
    const std::string texts = "1000\r\n[0067] Tips 0\r\n[0068] Tips 1\r\n[0069] Tips 2\r\n[0088] Paused\r\n"
                              "[0090] Speed 2\r\n[0091] Speed 3\r\n[0092] Speed 4\r\n[0093] Speed 5\r\n";
    ASSERT_TRUE(core::parseGameText(texts.data(), texts.size()));
    world::Unit& u = soldier(33, 17);
    game::playerHeader(0).startX = 44;
    game::playerHeader(0).startY = 28;
    const struct {
        const char* name;
        int16_t speed;
        int mode;
        int32_t key;
        int16_t speedAfter;
        const char* line;  // null: the line keeps its text
    } cases[] = {
        {"+ faster", 3, game::kSinglePlayer, '+', 4, "Speed 4"},
        {"= faster", 4, game::kSinglePlayer, '=', 5, "Speed 5"},
        {"= at the top", 5, game::kSinglePlayer, '=', 5, "Speed 5"},
        {"+ while paused", 0, game::kSinglePlayer, '+', 0, nullptr},
        {"- slower", 3, game::kSinglePlayer, '-', 2, "Speed 2"},
        {"- at the bottom", 1, game::kSinglePlayer, '-', 1, nullptr},
        {"+ in a multiplayer game", 3, game::kMultiplayer, '+', 3, nullptr},
        {"F12 pauses", 3, game::kSinglePlayer, 277, 0, "Paused"},
        {"F12 in a multiplayer game", 3, game::kMultiplayer, 277, 3, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        core::gameClock().speed = c.speed;
        game::gameMode() = static_cast<game::GameModeValue>(c.mode);
        effects_.messageLines().setMessageLineText("", -1);
        EXPECT_TRUE(key(c.key));
        EXPECT_EQ(core::gameClock().speed, c.speedAfter);
        EXPECT_STREQ(effects_.messageLines().globalLine().text, c.line ? c.line : "");
    }
    core::gameClock().speed = core::kDefaultGameSpeed;
    game::gameMode() = game::kSinglePlayer;

    // Alt+H steps the tooltip level 0, 1, 2, 0 and names it.
    ui::setTooltipLevel(1);
    EXPECT_TRUE(key(472));
    EXPECT_EQ(ui::tooltipLevel(), 2);
    EXPECT_STREQ(effects_.messageLines().globalLine().text, "Tips 2");
    EXPECT_TRUE(key(472));
    EXPECT_EQ(ui::tooltipLevel(), 0);

    // Home: the side's start; "`": the selection's first object.
    EXPECT_TRUE(key(264));
    EXPECT_TRUE(centredOn(44, 28));
    game::playerHeader(0) = game::PlayerHeader{};
    select({&u});
    EXPECT_TRUE(key('`'));
    EXPECT_TRUE(centredOn(33, 17));
}

// Ctrl+A, Ctrl+Z, Ctrl+S and Ctrl+T: the own units nearest the view's centre take the selection,
// on the whole map or in the view widened by a tile at the left and top, of any type or of the
// type of the selection's first unit. With the view at the map's corner its widened rectangle
// starts at tile 0 (a unit left of the view's centre is still found).
TEST_F(GameKeys, CtrlKeysSelectTheOwnUnitsNearTheView) {
    const auto put = [&](int x, int y, int16_t side, const char* code) -> world::Unit& {
        world::Unit& u = soldier(x, y, side, 10, code);
        u.figure->replaceAtOwnTile();
        return u;
    };
    world::Unit& nearA = put(10, 7, 0, "AFOO");
    world::Unit& nearB = put(3, 4, 0, "ABAR");
    world::Unit& farA = put(28, 25, 0, "AFOO");
    world::Unit& farB = put(30, 3, 0, "ABAR");
    put(11, 7, 1, "AFOO");  // another side's
    const auto selected = [&] {
        std::vector<world::GameObject*> out;
        for (world::GameObject* o : std::initializer_list<world::GameObject*>{&nearA, &nearB, &farA, &farB})
            if (o->isSelected()) out.push_back(o);
        return out;
    };
    const struct {
        const char* name;
        int32_t key;
        std::vector<world::GameObject*> expected;
    } cases[] = {
        {"Ctrl+A", 1, {&nearA, &nearB, &farA, &farB}},
        {"Ctrl+Z", 26, {&nearA, &farA}},
        {"Ctrl+S", 19, {&nearA, &nearB}},
        {"Ctrl+T", 20, {&nearA}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        select({&nearA});
        EXPECT_TRUE(key(c.key));
        EXPECT_EQ(selected(), c.expected);
        EXPECT_EQ(registry().countObjects(), static_cast<int>(c.expected.size()));
    }
}

// With input off or the game paused by a network player no key does anything.
TEST_F(GameKeys, NothingWithInputOffOrANetworkPause) {
    ui::setCardButton(0, recordPress, 1, true);
    ui::gameScreen().inputEnabled = 0;
    EXPECT_FALSE(key(kEscape));
    EXPECT_FALSE(key(kEnter));
    ui::gameScreen().inputEnabled = 1;
    screenServices.paused = true;
    EXPECT_FALSE(key(kEscape));
    EXPECT_FALSE(key(kEnter));
    EXPECT_TRUE(pressed.empty());
    EXPECT_EQ(ui::chatState().chatOpen, 0);
    screenServices.paused = false;
    EXPECT_TRUE(key(kEscape));
    EXPECT_EQ(pressed, std::vector<int>{0});
}

// Alt+S queues the save for the main loop: nothing is saved inside the key event; afterwards the
// save ran once and the global line shows text 304, or 305 when it failed. No popup, no
// multiplayer and no tutorial game may be running.
TEST_F(GameKeys, QuickSaveRunsFromTheMainLoopAndReportsItsResult) {
    const std::string texts = "1000\r\n[0304] Game saved\r\n[0305] Saving failed\r\n[0765] Save replaced\r\n";
    ASSERT_TRUE(core::parseGameText(texts.data(), texts.size()));
    const struct {
        const char* name;
        bool works;
        const char* line;
    } cases[] = {{"saved", true, "Game saved"}, {"failed", false, "Saving failed"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        card.saves = 0;
        card.saveWorks = c.works;
        EXPECT_TRUE(key(kAltS));
        EXPECT_EQ(card.saves, 0);
        ui::runDeferredScreenActions();
        EXPECT_EQ(card.saves, 1);
        EXPECT_STREQ(effects_.messageLines().globalLine().text, c.line);
        EXPECT_EQ(effects_.messageLines().globalLine().kind, 2);
    }
    card.saves = 0;
    view_.overlays().popup().openPopup(std::make_unique<KindPopup>(9));
    EXPECT_TRUE(key(kAltS));
    view_.overlays().popup().closePopup();
    game::gameMode() = game::kMultiplayer;
    EXPECT_TRUE(key(kAltS));
    game::gameMode() = game::kTutorial;
    EXPECT_TRUE(key(kAltS));
    ui::runDeferredScreenActions();
    EXPECT_EQ(card.saves, 0);
}

// The quit and leave keys open their confirmations with their game texts, the objectives key
// the notice. The quit key first closes an open popup; the leave key opens nothing over one.
TEST_F(GameKeys, QuitLeaveAndObjectivesKeysOpenTheirWindows) {
    const std::string texts =
        "1000\r\n[0189] Objectives\r\n[0308] Leave\r\n[0313] Sure?\r\n[0314] Really?\r\n[0321] Quit\r\n"
        "[0381] OK\r\n[0382] Cancel\r\n[0383] Quit now?\r\n[0384] Unsaved\r\n";
    ASSERT_TRUE(core::parseGameText(texts.data(), texts.size()));
    const auto actionKey = [&](int action) { return key(ui::keyMap().actionKeys[action].code); };
    const struct {
        int action;
        int32_t kind;
        const char *title, *line1, *line2;
    } cases[] = {{35, ui::kMessageQuitProgram, "Quit", "Quit now?", "Unsaved"},
                 {36, ui::kMessageLeaveGame, "Leave", "Sure?", "Really?"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        actionKey(c.action);
        auto* window = dynamic_cast<ui::MessageWindow*>(view_.overlays().popup().openPopupWindow());
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->messageAction, c.kind);
        EXPECT_STREQ(window->title, c.title);
        EXPECT_STREQ(window->lines[0], c.line1);
        EXPECT_STREQ(window->lines[1], c.line2);
        EXPECT_STREQ(window->lines[2], "");
        EXPECT_STREQ(window->labels[0], "Cancel");
        EXPECT_STREQ(window->labels[1], "OK");
        EXPECT_EQ(window->buttonCount, 2);
        view_.overlays().popup().closePopup();
    }
    view_.overlays().popup().openPopup(std::make_unique<KindPopup>(9));
    actionKey(36);
    EXPECT_EQ(view_.overlays().popup().openPopupKind(), 9);
    actionKey(35);
    EXPECT_NE(dynamic_cast<ui::MessageWindow*>(view_.overlays().popup().openPopupWindow()), nullptr);
    view_.overlays().popup().closePopup();

    actionKey(60);
    auto* notice = dynamic_cast<ui::NoticeWindow*>(view_.overlays().popup().openPopupWindow());
    ASSERT_NE(notice, nullptr);
    EXPECT_STREQ(notice->title, "Objectives");
}

}  // namespace
