#pragma once
// Figure services that record what missile strikes show: effects at points and on objects,
// ground lights, world sounds and scorch marks, on a map of a given size whose terrain kinds and
// sprite pixels the test sets.
#include <array>
#include <map>
#include <utility>
#include <vector>

#include "world/figures/figure.h"
#include "world/figures/figure_services.h"
#include "world/figures/missile.h"
#include "world/object_pool.h"

namespace testsupport {

class ImpactFigureServices : public world::FigureServices {
public:
    struct PointEffect {
        rules::TypeCode code;
        int tileX, tileY;
    };
    int mapWidth() const override { return width; }
    int mapHeight() const override { return height; }
    int terrainKind(int x, int y) const override {
        const auto it = terrain.find({x, y});
        return it == terrain.end() ? 0 : it->second;
    }
    bool spriteHitTest(int, int, int, int, int, int, bool) const override { return opaque; }
    void spawnEffectAtPoint(rules::TypeCode code, int tileX, int tileY, int, int, bool) override {
        pointEffects.push_back({code, tileX, tileY});
    }
    void spawnEffectOnObject(world::GameObject* object, rules::TypeCode code, bool) override {
        objectEffects.push_back({object, code});
    }
    void spawnGroundLight(int x, int y, int colour, int brightness, int duration) override {
        lights.push_back({x, y, colour, brightness, duration});
    }
    void playWorldSound(int sound, int x, int y) override { worldSounds.push_back({sound, x, y}); }
    int scorchDecalKind() const override { return 40; }
    void addDecal(int kind, int x, int y, world::Figure*) override { decals.push_back({kind, x, y}); }

    int countPointEffects(const char* code) const {
        int n = 0;
        for (const PointEffect& e : pointEffects) n += e.code == rules::makeTypeCode(code);
        return n;
    }

    int width = 40;
    int height = 40;
    bool opaque = true;
    std::map<std::pair<int, int>, int> terrain;
    std::vector<PointEffect> pointEffects;
    std::vector<std::pair<world::GameObject*, rules::TypeCode>> objectEffects;
    std::vector<std::array<int, 5>> lights;
    std::vector<std::array<int, 3>> worldSounds;
    std::vector<std::array<int, 3>> decals;
};

// Steps every missile of the pool until its flight ends, as the figure map would, and gives it
// back to the pool; the game time runs on from `now`. Answers the missiles flown.
inline int flyMissiles(world::ObjectPool& pool, int32_t& now) {
    int flown = 0;
    for (int i = 0; i < pool.missiles.capacity(); ++i) {
        if (!pool.missiles.slotInUse(i)) continue;
        world::Missile* missile = pool.missiles.slot(i);
        ++flown;
        for (int guard = 0; guard < 1000 && missile->tick(now); ++guard) now += 50;
        pool.releaseByType(missile);
    }
    return flown;
}

}  // namespace testsupport
