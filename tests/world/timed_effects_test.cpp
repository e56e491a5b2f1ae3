#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "figure_fixture.h"
#include "world/figures/animated_effect.h"
#include "world/object_pool.h"
#include "world/timed_effects.h"
#include "world/unit.h"

namespace {

using namespace world;

struct Spec {
    int16_t key;
    int32_t kind;
    int32_t strength;
    uint32_t expiry = 1000;
};

class TimedEffectsTest : public testsupport::FigureTest {
protected:
    void SetUp() override {
        FigureTest::SetUp();
        owner = unit(0);
        ASSERT_NE(owner, nullptr);
        owner->figure->placeFigureAtTile(3, 3, owner);
    }

    // A looping visual attached to the unit's figure.
    AnimatedEffect* visual(Unit& u) {
        AnimatedEffect* effect = pool().spawnAnimatedEffect();
        effect->initTyped(rules::makeTypeCode("EZ01"), 0, 0, 0, 0, -1);
        effect->placeAt(u.figure->pixelX, u.figure->pixelY, nullptr);
        u.figure->addChildFigure(effect);
        return effect;
    }

    TimedEffect* add(const Spec& s, Figure* shown = nullptr, Unit* u = nullptr) {
        Unit& target = u ? *u : *owner;
        TimedEffect* node = newTimedEffect({s.kind, s.strength, 0, 0, 0, 0}, s.expiry, &target, shown, s.key);
        EXPECT_TRUE(addTimedEffect(target.timedEffects, node));
        return node;
    }

    // The list as "key/kind/strength" from head to tail, checked against its back links.
    static std::string listed(const TimedEffectList& list) {
        std::string out;
        const TimedEffect* last = nullptr;
        for (const TimedEffect* n = list.head; n; n = n->next) {
            EXPECT_EQ(n->prev, last);
            last = n;
            out += (out.empty() ? "" : " ") + std::to_string(n->key) + "/" + std::to_string(n->record.kind) + "/" +
                   std::to_string(n->record.strength);
        }
        EXPECT_EQ(list.tail, last);
        return out;
    }

    static bool isChild(const Figure& parent, const Figure* figure) {
        for (const Figure* c = parent.firstChild; c; c = c->nextSibling)
            if (c == figure) return true;
        return false;
    }

    Unit* owner = nullptr;
};

// Adding replaces the first node of the same key and kind (its visual ends: it leaves the unit's
// figure and plays out its cycle) and appends the new node at the tail; another key or another
// kind keeps both.
TEST_F(TimedEffectsTest, AddingReplacesOnlyTheSameKeyAndKind) {
    const struct {
        const char* what;
        Spec second;
        const char* list;
        bool firstVisualEnds;
    } cases[] = {
        {"same key and kind", {7, 3, 9}, "2/5/1 7/3/9", true},
        {"same kind, other key", {8, 3, 9}, "7/3/4 2/5/1 8/3/9", false},
        {"same key, other kind", {7, 4, 9}, "7/3/4 2/5/1 7/4/9", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Unit* u = unit(0);
        u->figure->placeFigureAtTile(5, 5, u);
        AnimatedEffect* first = visual(*u);
        add({7, 3, 4}, first, u);
        add({2, 5, 1}, nullptr, u);
        add(c.second, nullptr, u);
        EXPECT_EQ(listed(u->timedEffects), c.list);
        EXPECT_EQ(isChild(*u->figure, first), !c.firstVisualEnds);
        EXPECT_EQ(first->playOnce, c.firstVisualEnds ? 1 : 0);
    }
    EXPECT_FALSE(addTimedEffect(owner->timedEffects, nullptr));
    EXPECT_TRUE(owner->timedEffects.empty());
}

// The strongest of a kind compares the low 16 bits of the strength as a signed value; on equal
// strength the node added first wins; kinds match as signed 16-bit values.
TEST_F(TimedEffectsTest, StrongestTakesTheGreatestStrengthAndTheEarlierOnATie) {
    const std::vector<Spec> nodes = {
        {1, 6, 3}, {2, 6, 8}, {3, 6, 8}, {4, 9, 0x10002}, {5, 9, 1}, {6, 11, 0xFFFF}, {7, 11, -3}, {8, -1, 4},
    };
    std::vector<TimedEffect*> added;
    for (const Spec& s : nodes) added.push_back(add(s));
    const struct {
        int16_t kind;
        int index;  // -1: none
    } cases[] = {{6, 1}, {9, 3}, {11, 5}, {-1, 7}, {7, -1}, {0, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        TimedEffect* node = strongestEffectNode(owner->timedEffects, c.kind);
        const EffectRecord* record = strongestEffect(owner->timedEffects, c.kind);
        if (c.index < 0) {
            EXPECT_EQ(node, nullptr);
            EXPECT_EQ(record, nullptr);
            continue;
        }
        EXPECT_EQ(node, added[static_cast<size_t>(c.index)]);
        EXPECT_EQ(record, &added[static_cast<size_t>(c.index)]->record);
    }
    EXPECT_EQ(strongestEffect(owner->timedEffects, 9)->value(), 2);
    // The first node of a key.
    add({2, 12, 1});
    EXPECT_EQ(findTimedEffectByKey(owner->timedEffects, 2), added[1]);
    EXPECT_EQ(findTimedEffectByKey(owner->timedEffects, 99), nullptr);
}

// Expiry removes every node due at or before the time; each removed node stops sound event 10
// on its owner's figure, and when some were removed and some remain it starts again on the head
// node's owner's figure.
TEST_F(TimedEffectsTest, ExpiryRemovesDueNodesWithTheirSoundEvents) {
    Unit* other = unit(0);
    other->figure->placeFigureAtTile(6, 6, other);
    AnimatedEffect* shown = visual(*owner);
    add({1, 5, 1, 200}, shown);
    add({2, 5, 1, 100});
    add({3, 5, 1, 300});
    add({4, 5, 1, 200}, nullptr, other);
    using Events = std::vector<std::tuple<Figure*, int, int>>;
    auto events = [&] {
        Events out;
        for (const auto& r : services.soundRequests) out.emplace_back(r.figure, r.on, r.event);
        services.soundRequests.clear();
        return out;
    };
    EXPECT_TRUE(expireTimedEffects(owner->timedEffects, 199));
    EXPECT_EQ(listed(owner->timedEffects), "1/5/1 3/5/1");
    EXPECT_EQ(events(), (Events{{owner->figure, 0, 10}, {owner->figure, 1, 10}}));
    EXPECT_TRUE(isChild(*owner->figure, shown));

    EXPECT_TRUE(expireTimedEffects(owner->timedEffects, 250));
    EXPECT_EQ(listed(owner->timedEffects), "3/5/1");
    EXPECT_FALSE(isChild(*owner->figure, shown));
    EXPECT_EQ(events(), (Events{{owner->figure, 0, 10}, {owner->figure, 1, 10}}));

    EXPECT_TRUE(expireTimedEffects(owner->timedEffects, 299));
    EXPECT_EQ(events(), Events{});
    EXPECT_TRUE(expireTimedEffects(owner->timedEffects, 300));
    EXPECT_TRUE(owner->timedEffects.empty());
    EXPECT_EQ(owner->timedEffects.tail, nullptr);
    EXPECT_EQ(events(), (Events{{owner->figure, 0, 10}}));

    // A node whose owner has no figure ends without a sound; the other list is untouched.
    Figure* body = other->figure;
    other->figure = nullptr;
    EXPECT_TRUE(expireTimedEffects(other->timedEffects, 1000));
    other->figure = body;
    EXPECT_EQ(events(), Events{});
    EXPECT_TRUE(other->timedEffects.empty());
}

// Removing a node of another list changes nothing; clearing ends every visual.
TEST_F(TimedEffectsTest, RemoveIgnoresForeignNodesAndClearEndsVisuals) {
    Unit* other = unit(0);
    other->figure->placeFigureAtTile(6, 6, other);
    AnimatedEffect* a = visual(*owner);
    AnimatedEffect* b = visual(*owner);
    add({1, 5, 1}, a);
    TimedEffect* kept = add({2, 5, 1}, b);
    TimedEffect* foreign = add({3, 5, 1}, nullptr, other);
    removeTimedEffect(owner->timedEffects, foreign);
    EXPECT_EQ(listed(other->timedEffects), "3/5/1");
    EXPECT_EQ(listed(owner->timedEffects), "1/5/1 2/5/1");
    removeTimedEffect(owner->timedEffects, kept);
    EXPECT_EQ(listed(owner->timedEffects), "1/5/1");
    EXPECT_FALSE(isChild(*owner->figure, b));
    clearTimedEffects(owner->timedEffects);
    EXPECT_TRUE(owner->timedEffects.empty());
    EXPECT_FALSE(isChild(*owner->figure, a));
    EXPECT_EQ(a->playOnce, 1);
}

// A visual that is no longer a looping child of the owner's figure (its parent let it go) is
// never touched through the node again: not hidden, not ended, not saved.
TEST_F(TimedEffectsTest, VisualsFollowTheUnitInsideOnlyWhileAttached) {
    AnimatedEffect* attached = visual(*owner);
    AnimatedEffect* released = visual(*owner);
    add({1, 5, 1}, attached);
    add({2, 5, 1}, released);
    owner->figure->removeChildFigure(released);
    owner->goInside();
    EXPECT_EQ(attached->hiddenWithParent, 1);
    EXPECT_EQ(released->hiddenWithParent, 0);
    owner->comeOut(-1, -1);
    EXPECT_EQ(attached->hiddenWithParent, 0);
    EXPECT_EQ(liveEffectVisual(*owner->timedEffects.tail), nullptr);
    clearTimedEffects(owner->timedEffects);
    EXPECT_EQ(released->playOnce, 0);
    EXPECT_EQ(attached->playOnce, 1);
}

}  // namespace
