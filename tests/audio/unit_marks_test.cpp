// The marks a unit's conditions leave on its figure in the running game: the stun's visual lives
// and ends with its timed effect, an attached mark goes when it is removed (a timed effect's
// visual of the same code stays), and a unit's sound plays only where the view shows it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spells/effect_services.h"
#include "world/figures/animated_effect.h"
#include "world/object_pool.h"
#include "world/timed_effects.h"
#include "world/unit.h"
#include "world/unit_critical_effects.h"
#include "world/unit_services.h"
#include "world/world_fixture.h"

namespace {

// Visuals as the view makes them: effects from the pool at the object, not attached to it.
class PoolEffects : public spells::EffectServices {
public:
    explicit PoolEffects(world::ObjectPool& pool) : pool_(pool) {}
    world::Figure* spawnVisualOnObject(world::GameObject&, rules::TypeCode code, bool looping, int, bool) override {
        world::AnimatedEffect* effect = pool_.spawnAnimatedEffect();
        if (!effect) return nullptr;
        effect->code = code;
        effect->playOnce = looping ? 0 : 1;
        return effect;
    }
    void playSoundAtTile(const char* file, int, int) override { sounds.push_back(file); }
    bool tileInView(int, int) override { return inView; }

    bool inView = true;
    std::vector<std::string> sounds;

private:
    world::ObjectPool& pool_;
};

class UnitMarks : public testsupport::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        spells::setEffectServices(&fx);
    }
    void TearDown() override {
        spells::setEffectServices(nullptr);
        WorldTest::TearDown();
    }
    int children(const world::Unit& u, const char* code) const {
        int n = 0;
        for (const world::Figure* c = u.figure->firstChild; c; c = c->nextSibling) n += c->code == rules::makeTypeCode(code);
        return n;
    }

    PoolEffects fx{pool()};
};

TEST_F(UnitMarks, TheStunsVisualEndsWithItsEffectAndRemovedMarksGo) {
    world::Unit* u = unit(0);
    ASSERT_NE(u, nullptr);
    world::stunEffect(*u, 3);
    ASSERT_NE(u->timedEffects.head, nullptr);
    EXPECT_EQ(u->timedEffects.head->record.kind, 70);
    EXPECT_NE(world::liveEffectVisual(*u->timedEffects.head), nullptr) << "the stun holds its visual";
    EXPECT_EQ(children(*u, "EZ10"), 1);

    // A mark attached by a condition, and one of the same code that a timed effect holds.
    world::UnitServices& services = world::unitServices();
    services.showUnitEffect(*u, "EZ38", true);
    services.addTimedEffectWithVisual(*u, 71, 1, u->timedEffects.head->expiry + 60000, "EZ38");
    EXPECT_EQ(children(*u, "EZ38"), 2);
    services.removeUnitEffect(*u, "EZ38");
    EXPECT_EQ(children(*u, "EZ38"), 1) << "the timed effect's own visual stays";

    world::expireTimedEffects(u->timedEffects, u->timedEffects.head->expiry);
    EXPECT_EQ(children(*u, "EZ10"), 0) << "the stun's visual ended with it";
    EXPECT_EQ(children(*u, "EZ38"), 1);

    EXPECT_EQ(fx.sounds, std::vector<std::string>{"CrushCrit.wav"}) << "the stun's sound in view";
    fx.sounds.clear();
    services.unitSound(*u, "CrushCrit.wav");
    fx.inView = false;
    services.unitSound(*u, "IceCrit.wav");
    EXPECT_EQ(fx.sounds, std::vector<std::string>{"CrushCrit.wav"});
}

}  // namespace
