#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "figure_fixture.h"
#include "world/figures/animated_effect.h"
#include "rules/rule_services.h"
#include "world/building.h"
#include "world/building_services.h"
#include "world/object_pool.h"
#include "world/object_registry.h"
#include "world/save_chunk.h"
#include "world/timed_effects.h"
#include "world/unit.h"
#include "world/unit_services.h"

namespace {

using namespace world;

struct EffectEntry {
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
    AnimatedEffect* visual(Unit& u, int32_t serial = -1) {
        AnimatedEffect* effect = pool().spawnAnimatedEffect();
        effect->initTyped(rules::makeTypeCode("EZ01"), 0, 0, 0, 0, serial);
        effect->placeAt(u.figure->pixelX, u.figure->pixelY, nullptr);
        u.figure->addChildFigure(effect);
        return effect;
    }

    TimedEffect* add(const EffectEntry& s, Figure* shown = nullptr, Unit* u = nullptr) {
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
        EffectEntry second;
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
    const std::vector<EffectEntry> nodes = {
        {1, 6, 3}, {2, 6, 8}, {3, 6, 8}, {4, 9, 0x10002}, {5, 9, 1}, {6, 11, 0xFFFF}, {7, 11, -3}, {8, -1, 4},
    };
    std::vector<TimedEffect*> added;
    for (const EffectEntry& s : nodes) added.push_back(add(s));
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

using Bytes = std::vector<uint8_t>;

Bytes savedChunks(const TimedEffectList& list) {
    Bytes out;
    platform::ByteWriter writer(out);
    for (const TimedEffect* n = list.head; n; n = n->next) EXPECT_TRUE(saveTimedEffect(*n, writer));
    return out;
}

// One effect without a visual, byte for byte; a visual is written as its figure's serial.
TEST_F(TimedEffectsTest, SavedChunkHasItsExactBytes) {
    add({36, 1, 5, 60000});
    Bytes expected = {0x53, 0x53, 0x50, 0x43, 0x34, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0};
    expected.insert(expected.end(), 16, 0);
    const Bytes tail = {0x60, 0xEA, 0, 0, 0, 0, 0, 0, 0x24, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(savedChunks(owner->timedEffects), expected);
    clearTimedEffects(owner->timedEffects);
    add({-2, 23, 0x00012345, 0xA0B0C0D0}, visual(*owner, 0x01020304));
    owner->timedEffects.head->record.param4 = 0x31304345;
    const Bytes b = savedChunks(owner->timedEffects);
    ASSERT_EQ(b.size(), kTimedEffectChunkSize);
    EXPECT_EQ(Bytes(b.begin() + 12, b.begin() + 16), (Bytes{0x45, 0x23, 1, 0}));
    EXPECT_EQ(Bytes(b.begin() + 28, b.begin() + 32), (Bytes{0x45, 0x43, 0x30, 0x31}));
    EXPECT_EQ(Bytes(b.begin() + 32, b.begin() + 36), (Bytes{0xD0, 0xC0, 0xB0, 0xA0}));
    EXPECT_EQ(Bytes(b.begin() + 40, b.begin() + 44), (Bytes{0xFE, 0xFF, 0, 0}));
    EXPECT_EQ(Bytes(b.begin() + 48, b.end()), (Bytes{4, 3, 2, 1}));
}

// Saved and read into a unit whose figure has the saved visuals back (as the army figure's child
// effects are read before the unit): every effect keeps key, record, expiry, place and visual,
// and each starts sound event 10 on the unit's figure. Reading stops at the first other chunk.
TEST_F(TimedEffectsTest, EffectsComeBackInOrderWithTheirVisuals) {
    add({4, 6, 8, 5000}, visual(*owner, 501));
    add({9, 23, -3, 70000});
    add({255, 7, 2, 900}, visual(*owner, 502));
    owner->timedEffects.tail->prev->record = {23, 12, 30, 2, 14, 0x31304345};
    Bytes bytes = savedChunks(owner->timedEffects);
    const Bytes after = {0x53, 0x44, 0x4F, 0x51, 8, 0, 0, 0};
    bytes.insert(bytes.end(), after.begin(), after.end());

    Unit* copy = unit(0);
    copy->figure->placeFigureAtTile(8, 8, copy);
    AnimatedEffect* second = visual(*copy, 502);
    AnimatedEffect* first = visual(*copy, 501);
    services.soundRequests.clear();
    platform::ByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(readTimedEffectChunks(*copy, in));
    EXPECT_EQ(in.remaining(), after.size());
    EXPECT_EQ(listed(copy->timedEffects), listed(owner->timedEffects));
    std::vector<Figure*> visuals;
    for (const TimedEffect *a = owner->timedEffects.head, *b = copy->timedEffects.head; a && b; a = a->next, b = b->next) {
        EXPECT_EQ(b->record, a->record);
        EXPECT_EQ(b->expiry, a->expiry);
        EXPECT_EQ(b->owner, copy);
        visuals.push_back(b->visual);
    }
    EXPECT_EQ(visuals, (std::vector<Figure*>{first, nullptr, second}));
    EXPECT_EQ(services.soundRequests.size(), 3u);
    for (const auto& r : services.soundRequests)
        EXPECT_EQ(std::make_tuple(r.figure, r.on, r.event), std::make_tuple(copy->figure, 1, 10));
    EXPECT_EQ(savedChunks(copy->timedEffects), Bytes(bytes.begin(), bytes.end() - static_cast<long>(after.size())));
}

// A chunk whose size word is not 52, or that runs past the end, is refused with the reader
// failed; the chunks before it stay read.
TEST_F(TimedEffectsTest, ChunkOfAnotherSizeIsRefused) {
    add({1, 2, 3});
    const Bytes good = savedChunks(owner->timedEffects);
    const struct {
        const char* what;
        uint32_t size;
        size_t cut;  // bytes dropped from the end
    } cases[] = {{"short size", 51, 0}, {"long size", 53, 0}, {"zero size", 0, 0}, {"head only", 8, 0}, {"cut", 52, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = good;
        Bytes bad = good;
        bad[4] = static_cast<uint8_t>(c.size);
        b.insert(b.end(), bad.begin(), bad.end() - static_cast<long>(c.cut));
        Unit* target = unit(0);
        platform::ByteReader in(b.data(), b.size());
        EXPECT_FALSE(readTimedEffectChunks(*target, in));
        EXPECT_TRUE(in.failed());
        EXPECT_EQ(listed(target->timedEffects), "1/2/3");
    }
}

// A saved figure number finds only a looping child effect of the unit's own figure that no
// earlier node holds; anything else (the unit's own figure, another unit's visual, a one-shot
// child, an unknown number) gives no visual, and ending such a node leaves the figure alone.
TEST_F(TimedEffectsTest, FigureNumberThatIsNoFreeChildGivesNoVisual) {
    Unit* other = unit(0);
    other->figure->placeFigureAtTile(6, 6, other);
    owner->figure->serial = 900;
    AnimatedEffect* foreign = visual(*other, 901);
    AnimatedEffect* once = visual(*owner, 902);
    once->playOnce = 1;
    AnimatedEffect* mine = visual(*owner, 903);
    const struct {
        int16_t key;
        int32_t serial;
        Figure* found;
    } cases[] = {{1, 903, mine}, {2, 903, nullptr}, {3, 900, nullptr}, {4, 901, nullptr}, {5, 902, nullptr}, {6, 77, nullptr}};
    Bytes bytes;
    for (const auto& c : cases) {
        TimedEffect node;
        initTimedEffect(node, {5, 1, 0, 0, 0, 0}, 1000, owner, nullptr, c.key);
        platform::ByteWriter out(bytes);
        saveTimedEffect(node, out);
        for (int i = 0; i < 4; ++i) bytes[bytes.size() - 4 + static_cast<size_t>(i)] = static_cast<uint8_t>(c.serial >> (8 * i));
    }
    platform::ByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(readTimedEffectChunks(*owner, in));
    const TimedEffect* n = owner->timedEffects.head;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->key, c.key);
        EXPECT_EQ(n->visual, c.found);
        n = n->next;
    }
    clearTimedEffects(owner->timedEffects);
    EXPECT_EQ(mine->playOnce, 1);
    EXPECT_TRUE(isChild(*other->figure, foreign));
    EXPECT_EQ(foreign->playOnce, 0);
    EXPECT_TRUE(isChild(*owner->figure, once));
    EXPECT_EQ(owner->figure->type, kArmyFigure);
}

// The program's own unit, rule and building services answer from the unit's list: the strongest
// strength of a kind (0 or -1 when none, as each says), the latest end of a kind, the unit
// routines' own effects (one per kind), expiry and removal.
TEST_F(TimedEffectsTest, ServicesAnswerFromTheUnitsList) {
    UnitServices defaults;
    setUnitServices(&defaults);
    Building* keep = building(0);
    add({4, 6, 0x10007, 4000});
    add({5, 6, 3, 9000});
    EXPECT_EQ(defaults.strongestEffect(*owner, 6), 7);
    EXPECT_EQ(defaults.strongestEffect(*owner, 8), 0);
    EXPECT_EQ(defaults.strongestEffect(*keep, 6), 0);
    EXPECT_EQ(defaults.timedEffectEnd(*owner, 6), 9000);
    EXPECT_EQ(defaults.timedEffectEnd(*owner, 8), 0);
    defaults.addTimedEffect(*owner, 48, 6, 8000);
    defaults.addTimedEffect(*owner, 48, 6, 12000);
    defaults.addTimedEffect(*owner, 70, 10, 3000);
    EXPECT_EQ(listed(owner->timedEffects), "4/6/65543 5/6/3 -1/48/6 -1/70/10");
    EXPECT_EQ(defaults.timedEffectEnd(*owner, 48), 12000);

    owner->stats.hitPoints = 10;
    registry().sideHero[0] = owner;
    EXPECT_EQ(rules::ruleServices().heroEffectStrength(0, 6), 7);
    EXPECT_EQ(rules::ruleServices().heroEffectStrength(0, 9), -1);
    EXPECT_EQ(rules::ruleServices().heroEffectStrength(1, 6), -1);
    EXPECT_EQ(buildingServices().heroEffectStrength(0, 70), 10);
    EXPECT_EQ(buildingServices().heroEffectStrength(0, 130), 0);

    defaults.expireTimedEffects(*owner, 8000);
    EXPECT_EQ(listed(owner->timedEffects), "5/6/3 -1/48/6");
    defaults.removeTimedEffects(*owner);
    EXPECT_TRUE(owner->timedEffects.empty());
    registry().sideHero[0] = nullptr;
    setUnitServices(nullptr);
}

}  // namespace
