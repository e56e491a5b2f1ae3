#include "world/group_orders.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "rules/type_records.h"
#include "world/building.h"
#include "world/figures/figure.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/unit_services.h"

namespace world {

namespace {

// The formation table: for each kind and group size, the places in placement order, written for
// a group facing south. Rows for up to four units are set out place by place; larger rows follow
// each kind's shape:
// - kind 1, a compact block: about as many files as ranks, both 2 tiles apart and centred on
//   the destination, the places nearest the destination taken first;
// - kind 2, a wedge with its point on the destination: full ranks of 1, 3, 5 ... places,
//   2 apart, and what is left in a last rank behind them (the centre when the count is odd, then
//   pairs on the odd columns reaching out to one short of the full width), rearmost first;
// - kind 3, a loose block of files 4 apart, as many files as ranks;
// - kind 4, a broad line of two ranks up to 16 units, three beyond, places 2 apart;
// - kind 5, a file up to 9 deep, folding into as many files as that depth needs;
// - kind 6, one rank up to 12 units, then two, outermost places first;
// - kind 7, a double file up to 16 units, then as many files as a depth of 8 needs.
// In every kind but 1 the rearmost rank is the partial one and is placed first; within a rank
// the places go from the centre outwards (kind 6: from the ends inwards), right before left.
using Row = std::array<FormationOffset, kFormationMaxSize>;

struct Table {
    Row rows[kFormationKinds][kFormationMaxSize] = {};
};

struct RowBuilder {
    Row row = {};
    int count = 0;
    constexpr void add(int dx, int dy) { row[count++] = {static_cast<int8_t>(dx), static_cast<int8_t>(dy)}; }
};

constexpr int ceilDiv(int a, int b) { return (a + b - 1) / b; }

constexpr int ceilSqrt(int n) {
    int r = 0;
    while (r * r < n) ++r;
    return r;
}

// A rank of p places `gap` apart centred on the destination's column, from the centre outwards.
constexpr void centreOut(RowBuilder& b, int p, int dy, int gap) {
    if (p % 2) {
        b.add(0, dy);
        for (int j = 1; j <= p / 2; ++j) {
            b.add(j * gap, dy);
            b.add(-j * gap, dy);
        }
    } else {
        for (int j = 0; j < p / 2; ++j) {
            b.add((2 * j + 1) * gap / 2, dy);
            b.add(-(2 * j + 1) * gap / 2, dy);
        }
    }
}

// The same rank from its ends inwards.
constexpr void outerIn(RowBuilder& b, int p, int dy) {
    for (int j = p / 2; j >= 1; --j) {
        const int dx = p % 2 ? 2 * j : 2 * j - 1;
        b.add(dx, dy);
        b.add(-dx, dy);
    }
    if (p % 2) b.add(0, dy);
}

// Ranks `files` wide, 2 apart, reaching back from the destination; the rearmost takes the
// remainder and is placed first.
constexpr Row ranked(int n, int files, int gap) {
    RowBuilder b;
    const int ranks = ceilDiv(n, files);
    centreOut(b, n - files * (ranks - 1), -2 * (ranks - 1), gap);
    for (int r = ranks - 2; r >= 0; --r) centreOut(b, files, -2 * r, gap);
    return b.row;
}

constexpr int magnitude(int v) { return v < 0 ? -v : v; }

constexpr Row block(int n) {
    const int files = ceilSqrt(n), ranks = ceilDiv(n, files);
    struct {
        FormationOffset row[2 * kFormationMaxSize];
        int count = 0;
    } b = {};
    for (int r = 0; r < ranks; ++r)
        for (int f = 0; f < files; ++f)
            b.row[b.count++] = {static_cast<int8_t>(2 * f - (files - 1)), static_cast<int8_t>(2 * r - (ranks - 1))};
    // Nearest the destination first; then the flanks before ahead or behind, ahead before behind,
    // right before left.
    auto before = [](FormationOffset a, FormationOffset c) {
        const int da = a.dx * a.dx + a.dy * a.dy, dc = c.dx * c.dx + c.dy * c.dy;
        if (da != dc) return da < dc;
        if (magnitude(a.dy) != magnitude(c.dy)) return magnitude(a.dy) < magnitude(c.dy);
        if (a.dy != c.dy) return a.dy > c.dy;
        return a.dx > c.dx;
    };
    for (int i = 1; i < b.count; ++i)
        for (int j = i; j > 0 && before(b.row[j], b.row[j - 1]); --j) {
            const FormationOffset t = b.row[j];
            b.row[j] = b.row[j - 1];
            b.row[j - 1] = t;
        }
    Row row = {};
    for (int i = 0; i < n; ++i) row[i] = b.row[i];
    return row;
}

constexpr Row wedge(int n) {
    int full = 0;
    while ((full + 1) * (full + 1) <= n) ++full;
    const int rest = n - full * full;
    RowBuilder b;
    if (rest) {
        const int dy = -2 * full, pairs = rest / 2;
        if (rest % 2) b.add(0, dy);
        for (int j = 0; j < pairs; ++j) {
            const int dx = 2 * full - 2 * pairs + 1 + 2 * j;
            b.add(dx, dy);
            b.add(-dx, dy);
        }
    }
    for (int k = full - 1; k >= 0; --k) centreOut(b, 2 * k + 1, -2 * k, 2);
    return b.row;
}

constexpr Row line(int n) {
    RowBuilder b;
    if (n <= 12) {
        outerIn(b, n, 0);
    } else {
        const int front = ceilDiv(n, 2);
        outerIn(b, n - front, -2);
        outerIn(b, front, 0);
    }
    return b.row;
}

constexpr Row largeRow(int kind, int n) {
    switch (kind) {
        case 2: return wedge(n);
        case 3: return ranked(n, ceilSqrt(n), 4);
        case 4: return ranked(n, ceilDiv(n, n <= 16 ? 2 : 3), 2);
        case 5: return ranked(n, ceilDiv(n, 9), 2);
        case 6: return line(n);
        case 7: return ranked(n, n <= 16 ? 2 : ceilDiv(n, 8), 2);
        default: return block(n);
    }
}

struct SmallRows {
    int8_t places[3][4][2];  // n = 2, 3, 4
};

constexpr SmallRows kSmallRows[kFormationKinds] = {
    {{{{0, 0}, {0, 2}}, {{0, 0}, {1, 2}, {-1, 2}}, {{0, 0}, {2, 0}, {-2, 0}, {0, 2}}}},
    {{{{0, -2}, {0, 0}}, {{1, -2}, {-1, -2}, {0, 0}}, {{0, -2}, {2, -2}, {-2, -2}, {0, 0}}}},
    {{{{2, 0}, {-2, 0}}, {{4, 0}, {-4, 0}, {0, 0}}, {{2, -2}, {-2, -2}, {2, 0}, {-2, 0}}}},
    {{{{1, 0}, {-1, 0}}, {{0, -2}, {1, 0}, {-1, 0}}, {{1, -2}, {-1, -2}, {1, 0}, {-1, 0}}}},
    {{{{0, -2}, {0, 0}}, {{0, -4}, {0, -2}, {0, 0}}, {{0, -6}, {0, -4}, {0, -2}, {0, 0}}}},
    {{{{1, 0}, {-1, 0}}, {{2, 0}, {-2, 0}, {0, 0}}, {{3, 0}, {-3, 0}, {1, 0}, {-1, 0}}}},
    {{{{1, 0}, {-1, 0}}, {{0, -2}, {1, 0}, {-1, 0}}, {{1, -2}, {-1, -2}, {1, 0}, {-1, 0}}}},
};

constexpr Table buildTable() {
    Table t;
    for (int kind = 1; kind <= kFormationKinds; ++kind) {
        Row* rows = t.rows[kind - 1];
        // n = 1: every kind stands on the destination (the row is all zero).
        for (int n = 2; n <= 4; ++n)
            for (int k = 0; k < n; ++k) {
                const int8_t* place = kSmallRows[kind - 1].places[n - 2][k];
                rows[n - 1][k] = {place[0], place[1]};
            }
        for (int n = 5; n <= kFormationMaxSize; ++n) rows[n - 1] = largeRow(kind, n);
    }
    return t;
}

constexpr Table kFormationTable = buildTable();

int floorHalf(int v) { return v >= 0 ? v / 2 : -((1 - v) / 2); }

bool isUnit(const GameObject* object) { return object && object->kind == kUnit; }

int groupCount(GameObject* group) {
    int n = 0;
    for (GameObject* o = group; o; o = o->selNext) ++n;
    return n;
}

int attackValue(const GameObject& object, int field) {
    int16_t values[3] = {};
    object.attackRecord(values, 1);
    return values[field];
}

BuildingTargetHook buildingTargetHook = nullptr;

// Whether a building's type lets it take the target: a unit that flies (army flag 21) needs a
// target value of 2 or more, any other target bit 0.
bool buildingMayTarget(const Building& building, const GameObject& target) {
    const rules::BuildingType* type = building.figure ? rules::findBuildingType(building.figure->code) : nullptr;
    const int g = type ? static_cast<uint16_t>(type->targetValue152) : 0;
    if (target.kind == kUnit && (static_cast<const Unit&>(target).armyFlags >> 21 & 1u)) return g >= 2;
    return (g & 1) != 0;
}

}  // namespace

const FormationOffset* formationRow(int kind, int n) {
    if (n < 1 || n > kFormationMaxSize) return nullptr;
    if (kind < 1 || kind > kFormationKinds) kind = 1;
    return kFormationTable.rows[kind - 1][n - 1].data();
}

FormationCell turnOffset(int x, int y, FormationOffset offset, int facing) {
    const int dx = offset.dx, dy = offset.dy;
    const int hx = floorHalf(dx), hy = floorHalf(dy);
    switch (((facing % 8) + 8) % 8) {
        case 0: return {x - dx, y - dy};
        case 1: return {x + hx - hy, y - hy - hx};
        case 2: return {x - dy, y + dx};
        case 3: return {x - hy - hx, y + hy - hx};
        case 5: return {x + hy - hx, y + hx + hy};
        case 6: return {x + dy, y - dx};
        case 7: return {x + hx + hy, y + hx - hy};
        default: return {x + dx, y + dy};
    }
}

int facingChange(int dx, int dy, int current) {
    const int ax = std::abs(dx), ay = std::abs(dy);
    if (std::max(ax, ay) < 5) return current;
    const bool along = ax < ay / 2, across = ax > 2 * ay;
    if (dy > 0) {
        if (along) return 4;
        if (across) return dx > 0 ? 6 : 2;
        return dx > 0 ? 5 : 3;
    }
    if (along) return 0;
    if (across) return dx > 0 ? 6 : 2;
    return dx > 0 ? 7 : 1;
}

GameObject* nthInGroup(GameObject* group, int i) {
    if (i < 0) return nullptr;
    GameObject* o = group;
    for (; o && i > 0; --i) o = o->selNext;
    return o;
}

Unit* strongestSelectedUnit(GameObject* group) {
    if (!isUnit(group)) return nullptr;
    Unit* best = nullptr;
    int bestDamage = 0;
    for (GameObject* o = group; o; o = o->selNext) {
        if (!isUnit(o)) continue;
        const int damage = attackValue(*o, 0);
        if (!best || damage > bestDamage) {
            best = static_cast<Unit*>(o);
            bestDamage = damage;
        }
    }
    return best;
}

bool formationCells(int x, int y, FormationCells& cells, int kind, int facing, GameObject* group) {
    if (!isUnit(group)) return false;
    const int n = groupCount(group);
    if (n > kFormationMaxSize) return false;
    const FormationOffset* row = formationRow(kind, n);

    struct Member {
        int range, combat;
        bool placed;
    };
    std::array<Member, kFormationMaxSize> members = {};
    int i = 0;
    for (GameObject* o = group; o; o = o->selNext, ++i)
        members[i] = {attackValue(*o, 2), isUnit(o) ? static_cast<Unit*>(o)->combatValue(1) : 0, false};

    for (int k = 0; k < n; ++k) {
        int pick = -1;
        for (int m = 0; m < n; ++m) {
            if (members[m].placed) continue;
            if (pick < 0 || members[m].range > members[pick].range ||
                (members[m].range == members[pick].range && members[m].combat < members[pick].combat))
                pick = m;
        }
        members[pick].placed = true;
        cells[pick] = turnOffset(x, y, row[k], facing);
    }
    return true;
}

void setGroupFacing(ObjectRegistry& registry, int kind, int facing) {
    GameObject* group = registry.firstObject();
    if (!isUnit(group)) return;
    for (GameObject* o = group; o; o = o->selNext) {
        if (!isUnit(o)) continue;
        Unit& unit = static_cast<Unit&>(*o);
        unit.setFormation(kind);
        unit.setFacing(facing);
    }
}

int groupSpeed(GameObject* group) {
    int slowest = 50;
    for (GameObject* o = group; o; o = o->selNext)
        if (isUnit(o)) slowest = std::min(slowest, static_cast<Unit*>(o)->moveSpeed(1));
    return slowest == 50 ? kNoGroupSpeed : slowest;
}

void moveSelectionInFormation(ObjectRegistry& registry, int x, int y, bool keepTogether, int placement, bool fixed) {
    GameObject* group = registry.firstObject();
    if (!isUnit(group)) return;
    Unit* leader = strongestSelectedUnit(group);
    UnitServices& services = unitServices();
    int sumX = 0, sumY = 0, n = 0;
    for (GameObject* o = group; o; o = o->selNext, ++n) {
        sumX += services.objectTileX(*o);
        sumY += services.objectTileY(*o);
    }
    const int facing = facingChange(x - sumX / n, y - sumY / n, leader->facing);
    if (facing != leader->facing) setGroupFacing(registry, leader->formation, facing);

    FormationCells cells;
    if (!formationCells(x, y, cells, leader->formation, facing, group)) return;
    const int speed = keepTogether ? groupSpeed(group) : kNoGroupSpeed;
    int i = 0;
    for (GameObject* o = group; o; o = o->selNext, ++i)
        if (isUnit(o)) static_cast<Unit*>(o)->orderMoveTo(cells[i].x, cells[i].y, speed, fixed ? 0 : 1, false, placement);
}

void setBuildingTargetHook(BuildingTargetHook hook) { buildingTargetHook = hook; }

bool orderSelectionOnTarget(ObjectRegistry& registry, GameObject* target, bool keepTogether, int interruptMode,
                            bool urgent, int placement) {
    GameObject* first = registry.firstObject();
    if (!first || !target) return false;
    if (first->kind == kBuilding) {
        Building& building = static_cast<Building&>(*first);
        if (!buildingMayTarget(building, *target)) return false;
        if (buildingTargetHook) buildingTargetHook(building, target->id, target->side);
        return true;
    }
    if (!isUnit(first)) return false;
    const int speed = keepTogether ? groupSpeed(first) : kNoGroupSpeed;
    for (GameObject* o = first; o; o = o->selNext)
        if (isUnit(o)) static_cast<Unit*>(o)->orderTarget(target, speed, interruptMode, urgent, placement);
    return true;
}

bool groupPatrol(ObjectRegistry& registry, const int16_t* points, int count) {
    GameObject* group = registry.firstObject();
    if (!isUnit(group) || !points || count <= 0) return false;
    // The scatter per axis, 1d(sides) + shift, by the unit's place in the selection.
    struct Scatter {
        int fromPlace, sides, shift;
    };
    static constexpr Scatter kScatter[] = {{1, 3, -2}, {9, 5, -3}, {22, 7, -4}};
    UnitServices& services = unitServices();
    std::vector<int16_t> own(static_cast<size_t>(count) * 2);
    int k = 0;
    for (GameObject* o = group; o; o = o->selNext, ++k) {
        if (!isUnit(o)) continue;
        const Scatter* scatter = nullptr;
        for (const Scatter& s : kScatter)
            if (k >= s.fromPlace) scatter = &s;
        for (size_t j = 0; j < own.size(); ++j) {
            const int offset = scatter ? services.localRoll(1, scatter->sides) + scatter->shift : 0;
            own[j] = static_cast<int16_t>(points[j] + offset);
        }
        static_cast<Unit*>(o)->orderPatrol(own.data(), count);
    }
    return true;
}

}  // namespace world
