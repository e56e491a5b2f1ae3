// The selection groups over a real object registry with stand-in objects that record how they
// were selected; the spell hotkeys in both copies (the screen's and the current hero's record);
// the event places.
#include "net/control_authority.h"
#include "rules/hero_record.h"
#include "ui/selection_groups.h"
#include "world/game_object.h"
#include "world/object_registry.h"
#include "world/world_state.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// How an object was selected: 'S' alone, 'A' added; with or without its sound.
struct SelectCall {
    int32_t id;
    char how;
    bool sound;
    // Lets a whole log be compared with the expected calls in one check, order included.
    bool operator==(const SelectCall&) const = default;
};

// The overrides do the registry's part of selecting and write each call to the fixture's log, so a
// test sees both the resulting selection and the way it came about.
class Member final : public world::GameObject {
public:
    // Only a reference to the log is kept, so it must outlive the member's last selection call.
    Member(world::WorldState& w, int32_t memberId, int16_t memberSide, std::vector<SelectCall>& log)
        : GameObject(w), log_(log) {
        id = memberId;
        side = memberSide;
        kind = world::kBuilding;  // counts one in the selection measure
    }
    // The old selection is cleared before this object is added, which is why a group's first
    // object must come through here and the rest through toggleSelect.
    bool selectAlone(bool withSound) override {
        world().registry().deselectAll();
        world().registry().addToSelection(*this);
        log_.push_back({id, 'S', withSound});
        return true;
    }
    // Despite the name it only adds. That is enough here, since the members are added after
    // selectAlone has emptied the selection.
    bool toggleSelect(bool withSound) override {
        world().registry().addToSelection(*this);
        log_.push_back({id, 'A', withSound});
        return true;
    }
    bool deselect() override {
        world().registry().removeFromSelection(*this);
        return true;
    }
    int16_t hitPoints() const override { return hp; }
    // Alive by default; a test sets 0 to make the object dead while it stays registered.
    int16_t hp = 10;

private:
    std::vector<SelectCall>& log_;
};

class SelectionGroupsTest : public ::testing::Test {
protected:
    // The current world, the local side and the hero record are global, so each is saved before it
    // is changed. Local side 0 matches the default side of add().
    void SetUp() override {
        savedWorld_ = world::currentWorld();
        world_ = std::make_unique<world::WorldState>();
        world::setCurrentWorld(world_.get());
        savedLocal_ = game::ownControlState().localSide;
        game::ownControlState().localSide = 0;
        savedHero_ = std::make_unique<rules::HeroRecord>(rules::currentHero());
    }
    // The selection is a list linked through the objects themselves, so it is emptied before they
    // are destroyed. The members go while their world still exists, and the globals are put back
    // last.
    void TearDown() override {
        registry().deselectAll();
        members_.clear();
        world::setCurrentWorld(savedWorld_);
        game::ownControlState().localSide = savedLocal_;
        rules::currentHero() = *savedHero_;
    }
    world::ObjectRegistry& registry() { return world_->registry(); }
    // Registering the id is needed because the groups store ids, not pointers, and find the
    // objects again through the registry.
    Member& add(int32_t id, int16_t side = 0) {
        members_.push_back(std::make_unique<Member>(*world_, id, side, log_));
        registry().registerId(*members_.back());
        return *members_.back();
    }
    // Selects the objects so that the first given is the selection's first object.
    void selectOnly(const std::vector<Member*>& objects) {
        registry().deselectAll();
        // addToSelection puts an object at the front, so the list is added backwards: for {a, b},
        // b goes in first and a ends up as the first object.
        for (auto it = objects.rbegin(); it != objects.rend(); ++it) registry().addToSelection(**it);
    }
    std::vector<int32_t> selectedIds() {
        std::vector<int32_t> ids;
        for (world::GameObject* o = registry().firstObject(); o; o = o->selNext) ids.push_back(o->id);
        return ids;
    }
    // The hotkeys lie in the record as 16-bit values, hence two bytes for each step of i.
    static int16_t heroHotkey(int i) { return rules::currentHero().i16(rules::heroRevision().layout.spellHotkeys + 2 * i); }

    std::unique_ptr<world::WorldState> world_;
    world::WorldState* savedWorld_ = nullptr;
    int16_t savedLocal_ = 0;
    std::unique_ptr<rules::HeroRecord> savedHero_;
    std::vector<std::unique_ptr<Member>> members_;
    std::vector<SelectCall> log_;
    ui::SelectionGroups groups;
};

// Ids 100 to 139 are selected and 32 slots take 100 to 131. Object 131 is therefore the last one
// found in the group, and 132 belongs to none.
TEST_F(SelectionGroupsTest, StoringFortyKeepsTheFirstThirtyTwoInSelectionOrder) {
    std::vector<Member*> selection;
    for (int i = 0; i < 40; ++i) selection.push_back(&add(100 + i));
    selectOnly(selection);
    groups.storeGroup(3);
    // A reference, so the checks after the second storeGroup see the new contents.
    const ui::SelectionGroup& g = groups.groups[3];
    EXPECT_EQ(g.used, 1);
    for (int slot = 0; slot < ui::kGroupSlots; ++slot) EXPECT_EQ(g.ids[slot], 100 + slot) << slot;
    EXPECT_EQ(groups.groupOfObject(131), 3);
    EXPECT_EQ(groups.groupOfObject(132), -1);

    // Storing a smaller selection over it empties the slots after it.
    selectOnly({selection[5], selection[6]});
    groups.storeGroup(3);
    EXPECT_EQ(g.ids[1], 106);
    EXPECT_EQ(g.ids[2], -1);
    EXPECT_EQ(g.sides[2], 0);
}

TEST_F(SelectionGroupsTest, OnlyTheLocalSidesSelectionIsStored) {
    Member& enemy = add(2100, 1);
    Member& own = add(5);
    // The side of the first selected object decides. With the enemy first nothing is stored; with
    // the own object first the whole selection is, and the enemy keeps its side 1 in the second
    // slot.
    selectOnly({&enemy, &own});
    groups.storeGroup(1);
    EXPECT_EQ(groups.groups[1].used, 0);
    selectOnly({&own, &enemy});
    groups.storeGroup(1);
    EXPECT_EQ(groups.groups[1].used, 1);
    EXPECT_EQ(groups.groups[1].sides[1], 1);
    groups.storeGroup(10);  // no such group
    groups.storeGroup(-1);
}

TEST_F(SelectionGroupsTest, SelectingDropsTheDeadAndSelectsTheFirstFoundWithItsSound) {
    struct Case {
        const char* name;
        // Both kinds must be dropped: a dead object is still found by its id but has no hit
        // points, while a gone one isn't found at all.
        std::vector<int16_t> hitPoints;  // of members 10, 11, 12; 0 dead, -1 gone from the world
        std::vector<SelectCall> calls;
        std::vector<int32_t> idsAfter;
        bool usedAfter;
        std::vector<int32_t> selected;  // after the call, newest first
    };
    // In "first died" slot 0 becomes -1, so 11 is the first one found: it is selected alone with
    // sound and 12 is added silently. The selection then reads 12, 11, because each addition goes
    // to the front.
    const Case cases[] = {
        {"all alive", {5, 5, 5}, {{10, 'S', true}, {11, 'A', false}, {12, 'A', false}}, {10, 11, 12}, true, {12, 11, 10}},
        {"first died", {0, 5, 5}, {{11, 'S', true}, {12, 'A', false}}, {-1, 11, 12}, true, {12, 11}},
        {"middle gone", {5, -1, 5}, {{10, 'S', true}, {12, 'A', false}}, {10, -1, 12}, true, {12, 10}},
        {"all dead", {0, 0, -1}, {}, {-1, -1, -1}, false, {40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The members refer to the old world, so they are destroyed before it is replaced.
        members_.clear();
        world_ = std::make_unique<world::WorldState>();
        world::setCurrentWorld(world_.get());
        log_.clear();
        std::vector<Member*> all;
        for (int i = 0; i < 3; ++i) all.push_back(&add(10 + i));
        Member& other = add(40);
        selectOnly(all);
        groups.storeGroup(2);
        for (int i = 0; i < 3; ++i) {
            // Only the registry's entry is removed. The object itself stays in members_, so the
            // pointers in the list remain valid.
            if (c.hitPoints[i] < 0) registry().clearIdObject(10 + i);
            else all[i]->hp = c.hitPoints[i];
        }
        // Another object is selected first, to show whether selectGroup replaced the selection or,
        // with all dead, left 40 in place.
        selectOnly({&other});
        groups.selectGroup(2);
        EXPECT_EQ(log_, c.calls);
        const ui::SelectionGroup& g = groups.groups[2];
        EXPECT_EQ(std::vector<int32_t>(g.ids, g.ids + 3), c.idsAfter);
        EXPECT_EQ(g.used != 0, c.usedAfter);
        // A group left unused changes nothing: the old selection stays.
        EXPECT_EQ(selectedIds(), c.selected);
        log_.clear();
        // A second call on a group that has emptied must make no selection calls.
        groups.selectGroup(2);
        if (!c.usedAfter) {
            EXPECT_TRUE(log_.empty());
        }
        // Empties the selection before the next round destroys the objects linked in it.
        registry().deselectAll();
    }
}

// The match must hold both ways: each living member is selected, and no selected object is from
// outside the group.
TEST_F(SelectionGroupsTest, GroupIsSelectedOnlyWhenSelectionAndLivingMembersAgree) {
    Member& a = add(1);
    Member& b = add(2);
    Member& c = add(3);
    Member& stranger = add(4);
    selectOnly({&a, &b, &c});
    groups.storeGroup(0);
    EXPECT_TRUE(groups.isGroupSelected(0));
    EXPECT_FALSE(groups.isGroupSelected(1));

    selectOnly({&a, &b});  // a living member not selected
    EXPECT_FALSE(groups.isGroupSelected(0));
    c.hp = 0;  // ...unless it died
    EXPECT_TRUE(groups.isGroupSelected(0));
    selectOnly({&a, &b, &stranger});  // a selected object outside the group
    EXPECT_FALSE(groups.isGroupSelected(0));
    // Member c is still dead, and selecting a and b alone matched above, so the false below comes
    // from the changed local side only.
    game::ownControlState().localSide = 1;  // the selection is no longer the local side's
    selectOnly({&a, &b});
    EXPECT_FALSE(groups.isGroupSelected(0));
}

TEST_F(SelectionGroupsTest, ReplacedIdTakesTheFirstSlotInEveryUsedGroup) {
    Member& a = add(7);
    Member& b = add(8);
    selectOnly({&a, &b});
    groups.storeGroup(0);
    groups.storeGroup(4);
    groups.groups[4].ids[1] = 7;  // the id twice: only the first slot changes
    // The id is written straight into the slot without storing, so the group's used mark stays 0.
    groups.groups[6].ids[0] = 7;  // an unused group is left alone
    groups.replaceInSelectionGroups(7, 900);
    EXPECT_EQ(groups.groups[0].ids[0], 900);
    EXPECT_EQ(groups.groups[4].ids[0], 900);
    EXPECT_EQ(groups.groups[4].ids[1], 7);
    EXPECT_EQ(groups.groups[6].ids[0], 7);
    EXPECT_EQ(groups.groups[0].sides[0], 0);
    // Groups 0 and 4 both hold 900 now, and the lower number is returned.
    EXPECT_EQ(groups.groupOfObject(900), 0);
}

// A spell sits on one key at most and a key holds one spell, so binding may change two entries,
// and the hero's record must follow each time.
TEST_F(SelectionGroupsTest, SpellHotkeysBindInBothCopies) {
    struct Bind {
        int hotkey, spell;
    };
    struct Case {
        const char* name;
        std::vector<Bind> binds;
        std::vector<int16_t> hotkeys;
    };
    // Hotkeys count from 0, so F3 is 2 and F5 is 4. Binding spell 9 to 4 sets 2 back to -1.
    const Case cases[] = {
        {"F3 then F5 clears F3", {{2, 9}, {4, 9}}, {-1, -1, -1, -1, 9, -1, -1, -1}},
        {"two spells", {{0, 1}, {7, 2}}, {1, -1, -1, -1, -1, -1, -1, 2}},
        {"rebinding a key replaces its spell", {{3, 1}, {3, 2}}, {-1, -1, -1, 2, -1, -1, -1, -1}},
        {"a key outside F1-F8 changes nothing", {{0, 4}, {8, 4}, {-1, 4}}, {4, -1, -1, -1, -1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        groups.clearAll();
        // Binding -1 clears a key in both copies, so no case starts with leftovers in the hero's
        // record.
        for (int i = 0; i < 8; ++i) groups.bindSpellHotkey(i, -1);
        for (const Bind& b : c.binds) groups.bindSpellHotkey(b.hotkey, b.spell);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(groups.spellHotkey(i), c.hotkeys[i]) << i;
            EXPECT_EQ(heroHotkey(i), c.hotkeys[i]) << i;
        }
    }
    // The answer counts from 1, with 0 for a spell without a key. The last case left spell 4 on
    // hotkey 0, which reads as 1 for F1.
    EXPECT_EQ(groups.spellHotkeyOf(2), 0);
    EXPECT_EQ(groups.spellHotkeyOf(4), 1);
}

TEST_F(SelectionGroupsTest, HotkeysFromTheHeroRecordAreChecked) {
    // Spell numbers for twelve spells run from 0 to 11, so 11 and 0 are valid and stay, and only
    // -1 means an empty key.
    const int16_t stored[8] = {3, -1, 12, -2, 11, 3, 0, 32000};
    for (int i = 0; i < 8; ++i) rules::currentHero().put16(rules::heroRevision().layout.spellHotkeys + 2 * i, stored[i]);
    groups.bindSpellHotkeysFromHero(12);
    // 12, -2 and 32000 are no spells of twelve; 3 on F6 takes it off F1.
    const int16_t expected[8] = {-1, -1, -1, -1, 11, 3, 0, -1};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(groups.spellHotkey(i), expected[i]) << i;
        // The cleaned values are written back, so the bad numbers are gone from the hero's record
        // too.
        EXPECT_EQ(heroHotkey(i), expected[i]) << i;
    }
    EXPECT_EQ(groups.spellHotkeyOf(3), 6);
}

TEST_F(SelectionGroupsTest, NineAlertsKeepTheNewestEight) {
    // Set to values other than 0, so that the reset by a new event place can be seen at the end.
    groups.lastJumpTime = 5000;
    groups.lastJumpIndex = 3;
    for (int i = 1; i <= 9; ++i) groups.recordEventPlace(i, 100 + i);
    for (int p = 0; p < ui::kEventPlaceCount; ++p) {
        EXPECT_EQ(groups.places[p].used, 1);
        // The newest place comes first: slot 0 holds event 9 at (9, 109), slot 7 holds event 2 at
        // (2, 102), and event 1 has dropped out.
        EXPECT_EQ(groups.places[p].x, 9 - p);
        EXPECT_EQ(groups.places[p].y, 109 - p);
    }
    EXPECT_EQ(groups.lastJumpTime, 0);
    EXPECT_EQ(groups.lastJumpIndex, 0);
}

}  // namespace
