#pragma once
// The creations that wait for the next per-side tick: copies of the bulk creation commands (253
// for units, 271 for buildings, and the 254 and 275 resends of the id repair laid out as them).
// Each list keeps its newest copy first. They belong to one game: a new game starts them empty.
#include <cstdint>
#include <deque>
#include <vector>

namespace world {

constexpr uint32_t kCreateUnitBytes = 157;
constexpr uint32_t kCreateBuildingBytes = 156;

struct PendingCreation {
    std::vector<uint8_t> payload;  // a 253 or 271 payload, whole
};

struct PendingCreations {
    std::deque<PendingCreation> units;      // newest first
    std::deque<PendingCreation> buildings;  // newest first

    void pushUnit(const uint8_t* payload) { units.push_front({{payload, payload + kCreateUnitBytes}}); }
    void pushBuilding(const uint8_t* payload) {
        buildings.push_front({{payload, payload + kCreateBuildingBytes}});
    }
    bool empty() const { return units.empty() && buildings.empty(); }
    void clear() {
        units.clear();
        buildings.clear();
    }
};

}  // namespace world
