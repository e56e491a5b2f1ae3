// The host's target search: each filter on its own, the 24-target limit in row order, the
// sender's targets with radius 0, and what is never a target.
#include <gtest/gtest.h>

#include <vector>

#include "effect_fixture.h"
#include "world/figures/figure_map.h"

namespace {

using spells::EffectCommand;
using testsupport::EffectMachinesTest;
using testsupport::effectRequest;

constexpr int32_t kCaster = 10;

class EffectSearch : public EffectMachinesTest {
protected:
    // The caster (side 0) at (20, 30) and around it: an own wounded unit, a hostile unit, a
    // neutral unit, a hostile building, an own unit inside a building, one out of reach and an
    // own unit with type flag 0x8.
    void SetUp() override {
        unit(kCaster, 0, 20, 30);
        unit(11, 0, 21, 30, 5);
        unit(2010, 1, 22, 30);
        unit(6010, 6, 20, 32);
        building(2011, 1, 19, 30);
        unit(12, 0, 20, 31);
        unit(2012, 1, 20, 40);
        unit(13, 0, 18, 30);
        for (int m = 0; m < machines.size(); ++m) {
            machines[m].findUnit(12)->inside = 1;
            machines[m].findUnit(13)->armyFlags = 0x8;
        }
    }
    std::vector<int> search(EffectCommand c) {
        machines.asMachine(host, [&] {
            spells::searchEffectTargets(c, *host.findUnit(kCaster), 20, 30, host.figures, 64);
        });
        return {c.targetIds.begin(), c.targetIds.begin() + c.targetCount};
    }
    static std::vector<int> sorted(std::vector<int> ids) {
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

TEST_F(EffectSearch, EachFilterAlone) {
    struct Case {
        const char* what;
        void (*set)(EffectCommand&);
        std::vector<int> ids;
    } cases[] = {
        {"no filter", [](EffectCommand&) {}, {11, 13, 2010, 2011, 6010}},
        {"caster included", [](EffectCommand& c) { c.includeCaster = 1; }, {10, 11, 13, 2010, 2011, 6010}},
        {"friendly", [](EffectCommand& c) { c.sideFilter = 1; }, {11, 13}},
        {"hostile (neutral counts)", [](EffectCommand& c) { c.sideFilter = 2; }, {2010, 2011, 6010}},
        {"units", [](EffectCommand& c) { c.kindFilter = 1; }, {11, 13, 2010, 6010}},
        {"buildings", [](EffectCommand& c) { c.kindFilter = 2; }, {2011}},
        {"wounded", [](EffectCommand& c) { c.hpFilter = 2; }, {11}},
        {"unhurt", [](EffectCommand& c) { c.hpFilter = 3; }, {13, 2010, 2011, 6010}},
        {"required flags", [](EffectCommand& c) { c.requireFlags = 0x8; }, {13, 2011}},
        {"excluded flags", [](EffectCommand& c) { c.excludeFlags = 0x8; }, {11, 2010, 2011, 6010}},
        {"radius 1", [](EffectCommand& c) { c.radius = 1; }, {11, 2011}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EffectCommand c = effectRequest(kCaster, 0, 0);
        c.radius = 5;
        k.set(c);
        EXPECT_EQ(sorted(search(c)), k.ids);
    }
}

TEST_F(EffectSearch, KeepsTheFirst24InRowOrder) {
    // 30 more candidates on rows 25-27 (above the others), ten to a row.
    for (int i = 0; i < 30; ++i) unit(100 + i, 0, 10 + i % 10, 25 + i / 10);
    EffectCommand c = effectRequest(kCaster, 0, 0);
    c.radius = 12;
    c.sideFilter = 1;
    const std::vector<int> ids = search(c);
    ASSERT_EQ(ids.size(), 24u);
    std::vector<int> expected;
    for (int i = 0; i < 24; ++i) expected.push_back(100 + i);
    EXPECT_EQ(ids, expected);
}

TEST_F(EffectSearch, RadiusZeroKeepsTheSendersTargets) {
    EffectCommand c = effectRequest(kCaster, 0, 0);
    testsupport::addTarget(c, 2012, 1, 20, 40);
    testsupport::addTarget(c, 12, 0, 77, 88);
    send(host, c);
    const auto forms = resolved();
    ASSERT_EQ(forms.size(), 1u);
    EXPECT_EQ(forms[0].targetCount, 2);
    EXPECT_EQ(forms[0].targetIds, c.targetIds);
    EXPECT_EQ(forms[0].targetSides, c.targetSides);
    EXPECT_EQ(forms[0].targetX, c.targetX);
    EXPECT_EQ(forms[0].targetY, c.targetY);
}

}  // namespace
