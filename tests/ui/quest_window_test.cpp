// The quest window on a site of the map: what closing, accepting, Escape and Enter grant in each
// mode, and that nothing is granted for a dead hero, a site gone or a quest not held; the riddle's
// typing and answer; the close when the site goes; the progress value of a resource quest.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/game_rules_state.h"
#include "platform/clock.h"
#include "rules/quests.h"
#include "rules/text_field.h"
#include "ui/map_action_fixture.h"
#include "ui/quest_window.h"
#include "view/popup_slot.h"
#include "view/view_overlays.h"

namespace {

// Drives the quest window through the popup slot with presses, releases, keys and ticks, then
// reads side 0's quest record and its count of finished quests to see what was granted. A hero and
// a registered site are the shared ground: a test prepares the offer or the record, opens the
// window in a mode and sends input. Mode and input together decide whether the quest is taken,
// claimed or left alone. Time comes from a clock moved by hand, so the check for a vanished site
// is tested to the millisecond.
constexpr int kPress = 1, kRelease = 2, kTick = 9, kKey = 5;
constexpr int kEscape = 27, kEnter = 13, kBackspace = 8;

ui::InterfaceEvent event(int kind, int x, int y, int control = 0) {
    ui::InterfaceEvent e;
    e.kind = kind;
    e.x = e.relativeX = x;
    e.y = e.relativeY = y;
    e.control = control;
    return e;
}

class QuestWindowTest : public testsupport::MapActionTest {
protected:
    void SetUp() override {
        MapActionTest::SetUp();
        platform::setClock(&clock_);
        // Copied before the tests write to the rules, so that TearDown can put the old values back
        // for whatever runs next.
        savedRules_ = game::gameRulesValues();
        game::rulesLocalPlayer() = 0;
        rules::clearQuestRecords();
        rules::questsDone(0) = 0;
        hero_ = &hero(6, 6);
        registry().sideHero[0] = hero_;
        site_ = &site("BQST", 10, 10, 6);
        site_->questSite = 1;
        // The quest on the site carries the site's own id and side, the same pair that open()
        // passes and holdThisQuest() records.
        site_->quest.id = site_->id;
        site_->quest.side = site_->side;
        site_->quest.offerActive = 1;
        offer_.kind = rules::kQuestResource;
        offer_.targetCount = 10;
        rules::copyTextField(offer_.target, sizeof offer_.target, "G");
        rules::copyTextField(offer_.name, sizeof offer_.name, "The gold");
        // Resource 0 stands at 50 against a target of 10, so the side already has what the offer
        // asks for.
        game::playerResources(0)[0] = 50;
    }
    void TearDown() override {
        // The popup goes first, while the site, the hero and the clock it may look at still exist.
        slot().closePopup();
        rules::clearQuestRecords();
        registry().sideHero[0] = nullptr;
        game::gameRulesValues() = savedRules_;
        // The clock is a member of this fixture, so the platform must drop its pointer before the
        // fixture is destroyed.
        platform::setClock(nullptr);
        MapActionTest::TearDown();
    }
    view::PopupSlot& slot() { return view_.overlays().popup(); }
    // Gives null when no popup opened or when the open one is of another class, so callers check
    // the result before using it.
    ui::QuestWindow* open(int mode) {
        ui::openQuestWindow(mode, offer_, site_->id, site_->side);
        return dynamic_cast<ui::QuestWindow*>(ui::openPopupWindow());
    }
    // Writes the held quest straight into record 0, so a test can start from a quest under way
    // without first accepting it in a window.
    void holdThisQuest() {
        rules::QuestRecord& record = rules::questRecord(0);
        record.active = 1;
        record.siteId = site_->id;
        record.siteSide = site_->side;
        record.offer = offer_;
    }
    // Takes a point relative to the window and adds the window's corner, so the tests don't depend
    // on where the window is placed.
    void clickAt(const ui::PopupWindow& window, int rx, int ry) {
        slot().buttonDown(event(kPress, window.x + rx, window.y + ry));
        slot().buttonUp(event(kRelease, window.x + rx, window.y + ry));
    }
    void type(const char* keys) {
        // The cast keeps a character above 127 from becoming a negative key code where char is
        // signed.
        for (const char* k = keys; *k; ++k) slot().key(event(kKey, 0, 0, static_cast<unsigned char>(*k)));
    }
    // An active record is not enough: with the id of another site in it, this is false, which is
    // how the kHeldElsewhere cases end.
    bool heldForSite() const {
        const rules::QuestRecord& record = rules::questRecord(0);
        return record.active && record.siteId == site_->id;
    }

    platform::ManualClock clock_{1000};
    game::GameRulesValues savedRules_;
    world::Unit* hero_ = nullptr;
    world::Building* site_ = nullptr;
    rules::QuestOffer offer_;
};

TEST_F(QuestWindowTest, EachModeAcceptsAndGrantsAsItsButtonsAndKeysSay) {
    enum Action { kAccept, kClose, kEscapeKey, kEnterKey, kInside };
    enum Setup { kNothing, kHeld, kDeadHero, kHeldElsewhere, kSiteGone };
    // A claim ends the holding: accepting a met offer expects accepted false with one grant, while
    // a refused claim, as with a dead hero, leaves the quest held with none. Accepting in mode 0
    // gives the reverse of a claim, a held quest and no grant.
    const struct {
        const char* name;
        int mode;
        Setup setup;
        Action action;
        bool accepted;  // this site's quest held afterwards
        int grants;
    } cases[] = {
        {"offer: accept", 0, kNothing, kAccept, true, 0},
        {"offer: Enter", 0, kNothing, kEnterKey, true, 0},
        {"offer: close", 0, kNothing, kClose, false, 0},
        {"offer: Escape", 0, kNothing, kEscapeKey, false, 0},
        {"offer: a press off the button", 0, kNothing, kInside, false, 0},
        {"met offer: accept claims at once", 3, kNothing, kAccept, false, 1},
        {"met offer: Enter", 3, kNothing, kEnterKey, false, 1},
        {"met offer while another quest is held", 3, kHeldElsewhere, kAccept, false, 0},
        {"fulfilled: a press anywhere", 2, kHeld, kInside, false, 1},
        {"fulfilled: close button", 2, kHeld, kClose, false, 1},
        {"fulfilled: Escape", 2, kHeld, kEscapeKey, true, 0},
        {"fulfilled: dead hero", 2, kHeld, kInside, true, 0},
        {"fulfilled: site gone", 2, kHeld, kClose, true, 0},
        {"fulfilled: claimed by another", 2, kHeldElsewhere, kInside, false, 0},
        {"under way: Enter closes", 1, kHeld, kEnterKey, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so what an earlier one changed is set back here; after the
        // dead hero's case, for example, the hit points would still be 0.
        rules::clearQuestRecords();
        rules::questsDone(0) = 0;
        hero_->setHitPoints(10);
        site_->quest.offerActive = 1;
        registry().sideHero[0] = hero_;
        if (c.setup == kHeld) holdThisQuest();
        if (c.setup == kHeldElsewhere) {
            holdThisQuest();
            // The record stays active but names the next id, so the side is busy with a quest that
            // isn't this site's.
            rules::questRecord(0).siteId = site_->id + 1;
        }
        ui::QuestWindow* window = open(c.mode);
        ASSERT_NE(window, nullptr);
        // These words in the case's name switch the extra step on, so renaming a case can change
        // what it tests. Both steps come after the window has opened, because the loss must happen
        // while it is showing.
        const bool deadHero = std::string(c.name).find("dead hero") != std::string::npos;
        const bool siteGone = std::string(c.name).find("site gone") != std::string::npos;
        if (deadHero) hero_->setHitPoints(0);
        if (siteGone) registry().clearIdObject(site_->id);
        switch (c.action) {
            case kAccept: clickAt(*window, 200, 350); break;
            case kClose: clickAt(*window, 90, 355); break;
            case kEscapeKey: slot().key(event(kKey, 0, 0, kEscape)); break;
            case kEnterKey: slot().key(event(kKey, 0, 0, kEnter)); break;
            case kInside: clickAt(*window, 60, 60); break;
        }
        // A press away from the buttons closes only the fulfilled window, mode 2; in the offer,
        // mode 0, it leaves the window open.
        const bool stillOpen = c.action == kInside && c.mode != 2;
        EXPECT_EQ(ui::openPopupKind(), stillOpen ? ui::kPopupQuest : -1);
        EXPECT_EQ(heldForSite(), c.accepted);
        EXPECT_EQ(rules::questsDone(0), c.grants);
        slot().closePopup();
        // Without this the site would stay unknown to the registry in the cases that follow.
        if (siteGone) registry().registerId(*site_);
    }
}

TEST_F(QuestWindowTest, ARiddleTakesFifteenCharactersAndItsAnswerWithoutCase) {
    offer_.kind = rules::kQuestAnswer;
    rules::copyTextField(offer_.target, sizeof offer_.target, "dragon");
    ui::QuestWindow* window = open(0);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(heldForSite()) << "a riddle becomes the player's quest at once";
    // Sixteen letters are typed and the last, p, is dropped.
    type("abcdefghijklmnop");
    EXPECT_STREQ(window->answer, "abcdefghijklmno");
    // Twenty backspaces against fifteen letters: the five left over meet an empty answer and must
    // do no harm.
    for (int i = 0; i < 20; ++i) slot().key(event(kKey, 0, 0, kBackspace));
    EXPECT_STREQ(window->answer, "");
    slot().key(event(kKey, 0, 0, kEnter));
    EXPECT_EQ(ui::openPopupKind(), ui::kPopupQuest) << "Enter on an empty answer does nothing";
    type("DRaGoN");
    slot().key(event(kKey, 0, 0, kEnter));
    // The right answer doesn't grant anything by itself; it turns the same window into the
    // fulfilled one, and the press below then claims the quest.
    EXPECT_EQ(window->mode, ui::kQuestModeFulfilled);
    EXPECT_EQ(window->riddle, 0);
    clickAt(*window, 60, 60);
    EXPECT_EQ(rules::questsDone(0), 1);

    // A wrong answer closes the window and grants nothing; the quest is still held.
    rules::questsDone(0) = 0;
    // The claim ended the first holding, so opening the riddle again is what makes it held for the
    // checks below.
    window = open(0);
    type("wyvern");
    slot().key(event(kKey, 0, 0, kEnter));
    EXPECT_EQ(ui::openPopupKind(), -1);
    EXPECT_TRUE(heldForSite());
    EXPECT_EQ(rules::questsDone(0), 0);
}

TEST_F(QuestWindowTest, ClosesWithinAQuarterSecondOfItsSiteGoing) {
    ASSERT_NE(open(0), nullptr);
    registry().clearIdObject(site_->id);
    // The clock starts at 1000: the tick at 1249 must not notice the missing site, and the one at
    // 1250 must close the window.
    clock_.advance(249);
    slot().tick(event(kTick, 0, 0));
    EXPECT_EQ(ui::openPopupKind(), ui::kPopupQuest);
    clock_.advance(1);
    slot().tick(event(kTick, 0, 0));
    EXPECT_EQ(ui::openPopupKind(), -1);
    registry().registerId(*site_);
}

TEST_F(QuestWindowTest, AResourceQuestShowsTheStockOfItsLetter) {
    int16_t* stock = game::playerResources(0);
    // The four stocks become 10, 20, 30 and 40, all different from the progress of 3, so the value
    // shows which source was read.
    for (int i = 0; i < 4; ++i) stock[i] = static_cast<int16_t>(10 * (i + 1));
    const struct {
        const char* letter;
        // G, M, S and C stand for stocks 0 to 3, in either case as the small c shows; a letter
        // with no stock, X, falls back to the record's progress.
        int value;
    } cases[] = {{"G", 10}, {"M", 20}, {"S", 30}, {"C", 40}, {"c", 40}, {"X", 3}};
    for (const auto& c : cases) {
        holdThisQuest();
        rules::QuestRecord& record = rules::questRecord(0);
        record.progress = 3;
        rules::copyTextField(record.offer.target, sizeof record.offer.target, c.letter);
        // Built directly, outside the popup slot, since only the computed value matters here.
        ui::QuestWindow window(ui::kQuestModeHeld, record.offer, 0, 0);
        EXPECT_EQ(window.progressValue(), c.value) << c.letter;
    }
}

}  // namespace
