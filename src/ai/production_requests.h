#pragma once
// The computer player's tasks: each turn an idle object of its roster may take one (a building
// produces a unit, a research or its own next level; a builder raises a building; a unit
// transforms into another type; a worker carries resources from a resource building). A task is
// a `ProductionRequest`, linked to the object's roster entry and stepped every turn until it
// ends. Also here: the construction sites and their footprint reservations, the player's home
// site, and the merge of four workers into one stronger unit.
//
// The turn calls `runRequests` (stepping, then assigning), `cancelRequest` when an object left
// the roster and `mergeFourUnits` when the planner asks for it. Rolls come from this machine's
// own generator and times from the game clock: computer players run on the host only.
#include <cstddef>
#include <cstdint>

#include "rules/type_code.h"

namespace world {
class Unit;
}

namespace ai {

class ComputerPlayer;
struct RosterEntry;
struct TilePoint;

enum RequestKind : uint8_t { kRequestConstruct = 0, kRequestProduce = 1, kRequestGather = 2, kRequestTransform = 3 };

// One task. The first 20 bytes are the stored record of a saved game, field by field in this
// order and width; the list links follow them.
struct ProductionRequest {
    uint8_t kind = kRequestProduce;
    uint8_t reserved0 = 0;
    int16_t executor = -1;       // id of the roster object that carries it out
    uint32_t code = 0;           // what to build, produce or become; kind 2: the resource building's id
    uint8_t step = 0;            // 0 new, then 1-3
    uint8_t done = 0;            // the request ended and its counts were released
    // Kind 0: the requested position (x, y) and the chosen site (x, y); kind 2: the site's tile;
    // kind 3: the least stock of the four resources the transformation needs.
    int16_t values[4] = {-1, -1, -1, -1};
    uint16_t reserved1 = 0;

    ProductionRequest* next = nullptr;  // toward the tail (older)
    ProductionRequest* prev = nullptr;  // toward the head (newer)

    int16_t requestedX() const { return values[0]; }
    int16_t requestedY() const { return values[1]; }
    int16_t siteX() const { return values[2]; }
    int16_t siteY() const { return values[3]; }
};
constexpr size_t kStoredRequestBytes = 20;

// A player's requests, newest first, linked both ways; the list owns them.
class RequestList {
public:
    RequestList() = default;
    ~RequestList() { clear(); }
    RequestList(const RequestList&) = delete;
    RequestList& operator=(const RequestList&) = delete;

    ProductionRequest* head() const { return head_; }
    int size() const;
    bool contains(const ProductionRequest* request) const;
    // Links a request at the head; the list takes it over.
    void push(ProductionRequest* request);
    // Unlinks a request of the list and frees it; false (nothing freed) for one not in the list.
    bool drop(ProductionRequest* request);
    // Frees every request without releasing anything.
    void clear();

private:
    ProductionRequest* head_ = nullptr;
};

// ---- the turn's calls

// Assigning false: the open requests step, and those that ended are dropped. Assigning true:
// the idle roster objects are given tasks, each stepped once at once.
void runRequests(ComputerPlayer& player, bool assign);
// A request whose object left the roster: its counts are released by kind and it is freed;
// every roster link to it is cleared.
void cancelRequest(ComputerPlayer& player, ProductionRequest* request);
// Four idle workers of the merging race come together into one (needs the upgrade and the stock).
void mergeFourUnits(ComputerPlayer& player);

// ---- the parts

// A new request for the entry's object, or null; the caller owns it.
ProductionRequest* chooseTask(ComputerPlayer& player, const RosterEntry& entry);
// One step; true while the request continues, false when it ended.
bool stepRequest(ComputerPlayer& player, ProductionRequest& request);
void pushRequest(ComputerPlayer& player, ProductionRequest* request);
void dropRequest(ComputerPlayer& player, ProductionRequest* request);
// Releases what a started request holds: construction and production counts, a carrier count.
void releaseRequestCounts(ComputerPlayer& player, ProductionRequest& request);
void cancelBuild(ComputerPlayer& player, ProductionRequest& request);
void cancelProduce(ComputerPlayer& player, ProductionRequest& request);

// The codes a unit may transform into, at most three; answers how many.
int transformTargets(rules::TypeCode code, rules::TypeCode out[3]);
// The side has a way to make workers other than its hero.
bool hasWorkerSource(ComputerPlayer& player);

TilePoint constructionSite(ComputerPlayer& player, rules::TypeCode code);
TilePoint homeSite(ComputerPlayer& player);
// A new home away from the main enemy; (-1, -1) when none, and for every call within 5000 ms of
// the last pick of any computer player of the game.
TilePoint pickNewHomeSite(ComputerPlayer& player);
// A site for the building near (x, y) that the builder can reach, searched in rings of areas.
TilePoint findSiteNear(rules::TypeCode code, int x, int y, const world::Unit& builder);
void reserveFootprint(ProductionRequest& request, int x, int y);
void releaseFootprint(ProductionRequest& request);

// Sends the transformation (500) when the unit is there, outside, its code is not already the
// target and the side holds the least stock; true when sent.
bool transformUnit(int side, int32_t unitId, rules::TypeCode code, const int16_t minimumStock[4]);

// The game time of the last home pick is shared by every player of the set; the interval.
constexpr int32_t kHomePickInterval = 5000;

}  // namespace ai
