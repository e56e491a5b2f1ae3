#pragma once
// Lairs and shops on the neutral side for the tests of the world's lists: building services whose
// dice answer from a script per die size, the Building.cfg rows with the lair and shop flags, and
// the unit creation requests (250) read back field by field.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "building_fixture.h"
#include "platform/byte_io.h"
#include "world/game_object.h"
#include "world/unit_order_helpers.h"

namespace testsupport {

// Rolls of a die size come from its script while it lasts, then from `dice` as before.
class ScriptedDiceServices : public FakeBuildingServices {
public:
    int roll(int count, int sides) override { return next(count, sides); }
    int localRoll(int count, int sides) override { return next(count, sides); }
    bool playMode() override { return play; }
    int openPopupKind() override { return popup; }
    void closePopup() override { popup = -1; }
    void openShopWindow(world::Unit&, world::Building& shop) override { shopWindows.push_back(shop.id); }
    int findConvertibleBuildings(int, int, int, int, int32_t* ids, int max) override {
        const int n = std::min<int>(max, static_cast<int>(convertible.size()));
        std::copy(convertible.begin(), convertible.begin() + n, ids);
        return n;
    }

    std::map<int, std::deque<int>> script;  // die size -> rolls
    bool play = true;
    int popup = -1;
    std::vector<int32_t> shopWindows;
    std::vector<int32_t> convertible;  // what a conversion search finds

private:
    int next(int count, int sides) {
        auto it = script.find(sides);
        if (it == script.end() || it->second.empty()) return FakeBuildingServices::roll(count, sides);
        const int value = it->second.front();
        it->second.pop_front();
        return value;
    }
};

// One unit creation request as the host reads it.
struct CreationRequest {
    int32_t id = 0;
    int32_t side = 0;
    std::string code;
    int16_t x = 0, y = 0, experience = 0;
    uint8_t effectAtTile = 0;
    std::string name;
    int16_t moveX = 0, moveY = 0;
    std::string effect;
    int32_t lifetime = 0;
    uint8_t uncounted = 0;
    int8_t profile = 0;
};

inline std::string codeText(uint32_t code) {
    std::string text;
    for (int i = 0; i < 4; ++i) text += static_cast<char>(code >> (8 * i));
    return text;
}

inline CreationRequest readCreationRequest(const std::vector<uint8_t>& payload) {
    platform::ByteReader in(payload.data(), payload.size());
    CreationRequest r;
    r.id = in.i32();
    r.side = in.i32();
    r.code = codeText(in.u32());
    r.x = in.i16();
    r.y = in.i16();
    r.experience = in.i16();
    r.effectAtTile = in.u8();
    r.name = in.text(24);
    r.moveX = in.i16();
    r.moveY = in.i16();
    r.effect = codeText(in.u32());
    r.lifetime = in.i32();
    r.uncounted = in.u8();
    r.profile = in.i8();
    EXPECT_TRUE(in.ok());
    return r;
}

inline std::vector<CreationRequest> creationRequests(const FakeBuildingServices& services) {
    std::vector<CreationRequest> out;
    for (const auto& [code, payload] : services.sent)
        if (code == world::kSpawnUnitCode) out.push_back(readCreationRequest(payload));
    return out;
}

inline std::map<std::string, int> countByCode(const std::vector<CreationRequest>& requests) {
    std::map<std::string, int> counts;
    for (const CreationRequest& r : requests) ++counts[r.code];
    return counts;
}

class NeutralBuildingsTest : public BuildingTest {
protected:
    void SetUp() override {
        BuildingTest::SetUp();
        world::setBuildingServices(&dice);
        dice.time = 0;
        std::vector<datakit::BuildingCfgRow> rows;
        for (const char* code : {"BLBM", "BLHN", "BLTC", "BMSH", "BKH0"}) {
            datakit::BuildingCfgRow row = cfgRow(code);
            if (code[1] == 'L') row.flag142 = 'X';
            if (code[1] == 'M') row.shop = 'X';
            rows.push_back(row);
            type(code, 2, 2, 200);
        }
        // A lair code without its lair flag.
        rows.push_back(cfgRow("BLGL"));
        type("BLGL", 2, 2, 200);
        loadBuildingRows(rows);
    }
    void TearDown() override {
        world::setBuildingServices(nullptr);
        BuildingTest::TearDown();
    }

    world::Building& neutral(const char* code, int x, int y) { return placed(code, x, y, world::kNeutralSide); }

    ScriptedDiceServices dice;
};

}  // namespace testsupport
