// The computer players' saved state: the writer, the parse and check of a stored sequence, and
// the load that applies it.
#include "ai/computer_player_state.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "ai/army_group_list.h"
#include "ai/computer_player_set.h"
#include "core/revision.h"
#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "platform/byte_io.h"
#include "platform/files.h"

namespace ai {
namespace {

// The revision changes the size of a research record, so a sequence has to be read under the
// revision that wrote it.
bool earlierRevision() { return core::revision().id == core::RevisionId::Earlier; }

// Where each kind's site weight, capacity and workers lie in the 21 counter bytes.
struct CounterPlace {
    int kind, weight, capacity, workers;
};
// The kinds lie in the order 2, 0, 3, 1, and the last group is spaced differently from the others,
// so the offsets are listed rather than computed. Bytes that no entry names, such as 1, 2 and 15,
// are written as 0 and ignored on reading.
constexpr CounterPlace kCounterPlaces[kResourceKinds] = {{2, 0, 3, 4}, {0, 5, 8, 9}, {3, 10, 13, 14}, {1, 16, 18, 19}};
constexpr int kKeepConstructionByte = 20;

int failingWrite = 0;  // tests: the nth write of the next save fails

bool fileWrite(platform::File& file, const std::vector<uint8_t>& bytes) {
    // The counter runs down once per write and fails the one that brings it to 0; at 0 it is off
    // and writes go through.
    if (failingWrite > 0 && --failingWrite == 0) return false;
    return file.write(bytes.data(), bytes.size()) == static_cast<int64_t>(bytes.size());
}

// The second word is always 0 and is skipped by `readHead`, so a head takes 8 bytes.
void writeHead(platform::ByteWriter& out, uint32_t tag) {
    out.u32(tag);
    out.u32(0);
}

void writeFlags(platform::ByteWriter& out, const uint8_t* flags, int count) { out.bytes(flags, static_cast<size_t>(count)); }

// The fields and fillers add up to 32 bytes. `readUnitOption` skips the same fillers in the same
// places, so a change to one needs the same change in the other.
void writeUnitOption(platform::ByteWriter& out, const UnitOption& o) {
    out.u32(o.code);
    out.i16(o.position);
    out.i16(o.weight);
    out.i16(o.bonusWeight);
    out.u8(0);
    out.u8(o.enabled);
    out.zeros(3);
    out.u8(static_cast<uint8_t>(o.ordered));
    out.u8(static_cast<uint8_t>(o.owned));
    out.zeros(3);
    out.i32(o.lastOrder);
    out.i32(o.interval);
    out.u8(o.inUse);
    out.u8(0);
    out.i16(o.value);
}

// The part before the flag arrays is 28 bytes. The arrays are as long as the option limits, so
// their length follows the limits while the record keeps its size.
void writeBuildingOption(platform::ByteWriter& out, const BuildingOption& o) {
    const int units = unitOptionLimit(), research = researchOptionLimit();
    out.u32(o.code);
    out.i16(o.position);
    out.i16(0);
    out.u8(static_cast<uint8_t>(o.owned));
    out.u8(static_cast<uint8_t>(o.underWay));
    out.i16(o.wanted);
    out.u8(o.available);
    out.zeros(3);
    out.i32(o.lastOrder);
    out.i32(o.interval);
    out.u8(o.inUse);
    out.u8(0);
    out.i16(o.value);
    writeFlags(out, o.neededByUnit, units);
    writeFlags(out, o.neededByResearch, research);
    writeFlags(out, o.producesUnit, units);
    out.u8(o.constructible);
    // The filler is what remains after 28 bytes, two unit arrays, one research array and the last
    // flag. Their sum must not exceed the record size, or the unsigned subtraction wraps to a huge
    // count.
    out.zeros(kBuildingOptionBytes - static_cast<size_t>(28 + 2 * units + research + 1));
}

void writeResearchOption(platform::ByteWriter& out, const ResearchOption& o) {
    const int units = unitOptionLimit(), research = researchOptionLimit();
    out.u32(o.code);
    out.i16(o.position);
    out.u8(o.inUse);
    out.u8(0);
    out.i16(o.weight);
    out.u8(o.researched);
    out.u8(o.underWay);
    out.u8(o.researchable);
    out.zeros(3);
    out.i32(o.lastOrder);
    out.i32(o.interval);
    writeFlags(out, o.neededByUnit, units);
    writeFlags(out, o.neededByResearch, research);
    // The fixed part is 24 bytes, so the two flag arrays together may take at most 80 bytes in a
    // 104-byte record and 84 in a 108-byte one.
    out.zeros(researchOptionBytes() - static_cast<size_t>(24 + units + research));
}

// ---- reading

bool isFlag(uint8_t value) { return value <= 1; }

// The whole array is taken from the reader before the check, so a bad flag does not leave the
// reader in the middle of a record.
bool flagsRead(platform::ByteReader& in, uint8_t* flags, int count) {
    in.bytes(flags, static_cast<size_t>(count));
    return std::all_of(flags, flags + count, isFlag);
}

bool readUnitOption(platform::ByteReader& in, UnitOption& o) {
    o.code = in.u32();
    o.position = in.i16();
    o.weight = in.i16();
    o.bonusWeight = in.i16();
    in.skip(1);
    o.enabled = in.u8();
    in.skip(3);
    o.ordered = in.u8();
    o.owned = in.u8();
    in.skip(3);
    o.lastOrder = in.i32();
    o.interval = in.i32();
    o.inUse = in.u8();
    in.skip(1);
    o.value = in.i16();
    // Only the two flags are checked here; counts, weights and times are accepted as stored.
    return isFlag(o.enabled) && isFlag(o.inUse);
}

bool readBuildingOption(platform::ByteReader& in, BuildingOption& o) {
    const int units = unitOptionLimit(), research = researchOptionLimit();
    o.code = in.u32();
    o.position = in.i16();
    in.skip(2);
    o.owned = in.u8();
    o.underWay = in.u8();
    o.wanted = in.i16();
    o.available = in.u8();
    in.skip(3);
    o.lastOrder = in.i32();
    o.interval = in.i32();
    o.inUse = in.u8();
    in.skip(1);
    o.value = in.i16();
    bool sound = flagsRead(in, o.neededByUnit, units);
    // The read stands before `&& sound` so that it runs even after a bad flag. The other way
    // round, the short circuit would skip the array and the fields after it would be read from the
    // wrong place.
    sound = flagsRead(in, o.neededByResearch, research) && sound;
    sound = flagsRead(in, o.producesUnit, units) && sound;
    o.constructible = in.u8();
    in.skip(kBuildingOptionBytes - static_cast<size_t>(28 + 2 * units + research + 1));
    return sound && isFlag(o.available) && isFlag(o.inUse) && isFlag(o.constructible);
}

bool readResearchOption(platform::ByteReader& in, ResearchOption& o) {
    const int units = unitOptionLimit(), research = researchOptionLimit();
    o.code = in.u32();
    o.position = in.i16();
    o.inUse = in.u8();
    in.skip(1);
    o.weight = in.i16();
    o.researched = in.u8();
    o.underWay = in.u8();
    o.researchable = in.u8();
    in.skip(3);
    o.lastOrder = in.i32();
    o.interval = in.i32();
    bool sound = flagsRead(in, o.neededByUnit, units);
    sound = flagsRead(in, o.neededByResearch, research) && sound;
    in.skip(researchOptionBytes() - static_cast<size_t>(24 + units + research));
    // Here `underWay` must be 0 or 1, while in a building option it is a count and goes unchecked.
    return sound && isFlag(o.inUse) && isFlag(o.researched) && isFlag(o.underWay) && isFlag(o.researchable);
}

// A head: the tag, then a word nobody reads. False when the reader ran out.
bool readHead(platform::ByteReader& in, uint32_t& tag) {
    tag = in.u32();
    in.u32();
    return !in.failed();
}

// -1 stands for no object; otherwise ids run from 0 to 13999.
bool objectIdValid(int16_t id) { return id >= -1 && id < kRosterIdLimit; }

// A place is none (both -1) or a tile of the map.
bool placeValid(int16_t x, int16_t y, const StateMapSize& map) {
    // Just one coordinate at -1 is refused: (-1, 5) is neither none nor a tile. On a map 100 wide,
    // x may be at most 99.
    if (x == -1 && y == -1) return true;
    return x >= 0 && y >= 0 && x < map.width && y < map.height;
}

// Applies to each stored request before it can reach a player. A construction request holds two
// places in its first four values and a gathering request one in its first two; for other kinds
// the values are not checked.
bool requestValid(const ProductionRequest& r, const StateMapSize& map) {
    if (r.kind > kRequestTransform || r.step > 3 || !isFlag(r.done) || !objectIdValid(r.executor)) return false;
    if (r.kind == kRequestConstruct)
        return placeValid(r.values[0], r.values[1], map) && placeValid(r.values[2], r.values[3], map);
    if (r.kind == kRequestGather) return placeValid(r.values[0], r.values[1], map);
    return true;
}

// Reads heads of one list ("SAUH"/"SAMH" items up to the end tag); each item by `item`.
template <typename Item>
bool readList(platform::ByteReader& in, uint32_t itemTag, uint32_t endTag, Item item) {
    // The list has no stored count, so only the end tag closes it. An unknown tag, a refused item
    // or the end of the data fails the whole list, and as each pass uses up a head the loop cannot
    // run on forever.
    for (;;) {
        uint32_t tag = 0;
        if (!readHead(in, tag)) return false;
        if (tag == endTag) return true;
        if (tag != itemTag || !item()) return false;
    }
}

// Reads what `writeComputerPlayer` wrote after the side number, which the caller has already
// taken, and in the same order.
bool parsePlayer(platform::ByteReader& in, const StateMapSize& map, StoredComputerPlayer& p) {
    uint8_t counters[kResourceCounterBytes];
    in.bytes(counters, sizeof counters);
    for (const CounterPlace& c : kCounterPlaces) {
        p.siteWeight[c.kind] = counters[c.weight];
        p.capacity[c.kind] = counters[c.capacity];
        p.workers[c.kind] = counters[c.workers];
    }
    p.keepConstruction = counters[kKeepConstructionByte];
    bool sound = isFlag(p.keepConstruction);
    // Reading goes on after an unsound option, and the verdict falls once the three tables are
    // through.
    for (int i = 0; i < unitOptionLimit(); ++i) sound = readUnitOption(in, p.unitOptions[i]) && sound;
    for (int i = 0; i < buildingOptionLimit(); ++i) sound = readBuildingOption(in, p.buildingOptions[i]) && sound;
    for (int i = 0; i < researchOptionLimit(); ++i) sound = readResearchOption(in, p.researchOptions[i]) && sound;
    if (!sound || in.failed()) return false;

    const bool roster = readList(in, kRosterHeadTag, kRosterEndTag, [&] {
        RosterEntry e;
        e.id = in.i16();
        in.skip(2);
        e.code = in.u32();
        in.skip(8);  // reserved, then the request link, which means nothing in a file
        const int16_t slot = in.i16();
        // A group slot out of range is turned into -1 and the entry kept, whereas a bad object id
        // refuses the whole sequence.
        e.groupSlot = slot >= 0 && slot <= kLargestGroupSlot ? slot : static_cast<int16_t>(-1);
        in.skip(2);
        p.roster.push_back(e);
        return !in.failed() && objectIdValid(e.id);
    });
    if (!roster) return false;
    const bool requests = readList(in, kRequestHeadTag, kRequestEndTag, [&] {
        ProductionRequest r;
        r.kind = in.u8();
        in.skip(1);
        r.executor = in.i16();
        r.code = in.u32();
        r.step = in.u8();
        r.done = in.u8();
        for (int16_t& v : r.values) v = in.i16();
        in.skip(2);
        p.requests.push_back(r);
        return !in.failed() && requestValid(r, map);
    });
    if (!requests) return false;
    char path[kPersonalityPathBytes];
    in.bytes(path, sizeof path);
    // The path needs a terminator inside its field; bytes after the first zero are ignored.
    const void* end = std::memchr(path, 0, sizeof path);
    if (in.failed() || !end) return false;
    p.personalityPath.assign(path, static_cast<size_t>(static_cast<const char*>(end) - path));
    return true;
}

// Code, position and use must agree entry by entry, so that stored counts and times land on the
// same types the player's own tables list. The remaining fields are state and may differ.
bool optionsMatch(const ProductionPlanner& own, const StoredComputerPlayer& p) {
    for (int i = 0; i < unitOptionLimit(); ++i) {
        const UnitOption &a = own.unitOptions[i], &b = p.unitOptions[i];
        if (a.code != b.code || a.position != b.position || a.inUse != b.inUse) return false;
    }
    for (int i = 0; i < buildingOptionLimit(); ++i) {
        const BuildingOption &a = own.buildingOptions[i], &b = p.buildingOptions[i];
        if (a.code != b.code || a.position != b.position || a.inUse != b.inUse) return false;
    }
    for (int i = 0; i < researchOptionLimit(); ++i) {
        const ResearchOption &a = own.researchOptions[i], &b = p.researchOptions[i];
        if (a.code != b.code || a.position != b.position || a.inUse != b.inUse) return false;
    }
    return true;
}

// Both writers go through here and so save the same players in slot order. A null set yields no
// player, which leaves a sequence of just the end head.
template <typename Each>
void forEachSavedPlayer(const ComputerPlayerSet* set, Each each) {
    if (!set) return;
    for (int slot = 0; slot < kComputerSlots; ++slot) {
        const ComputerPlayer* player = set->player(slot);
        if (player && game::isComputerSlot(slot)) each(*player);
    }
}

}  // namespace

size_t researchOptionBytes() { return earlierRevision() ? 104 : 108; }

// The size of a record with an empty roster and no requests: 2 bytes for the side, the counters,
// the options, the two list end heads and the path. Each roster entry adds 28 bytes, 8 of them its
// head; the player's own head is not counted.
size_t fixedPlayerRecordBytes() {
    return 2 + kResourceCounterBytes + kUnitOptionBytes * static_cast<size_t>(unitOptionLimit()) +
           kBuildingOptionBytes * static_cast<size_t>(buildingOptionLimit()) +
           researchOptionBytes() * static_cast<size_t>(researchOptionLimit()) + 2 * kStateHeadBytes + kPersonalityPathBytes;
}

// The head before the record is left to the caller. The main enemy, the grudges and the home place
// are not written, so a load leaves them as they are in the player.
void writeComputerPlayer(const ComputerPlayer& player, platform::ByteWriter& out) {
    const ProductionPlanner& planner = player.planner();
    out.i16(static_cast<int16_t>(player.side()));
    uint8_t counters[kResourceCounterBytes] = {};
    for (const CounterPlace& c : kCounterPlaces) {
        counters[c.weight] = planner.siteWeight[c.kind];
        counters[c.capacity] = planner.capacity[c.kind];
        counters[c.workers] = planner.workers[c.kind];
    }
    counters[kKeepConstructionByte] = player.keepConstruction;
    out.bytes(counters, sizeof counters);
    for (int i = 0; i < unitOptionLimit(); ++i) writeUnitOption(out, planner.unitOptions[i]);
    for (int i = 0; i < buildingOptionLimit(); ++i) writeBuildingOption(out, planner.buildingOptions[i]);
    for (int i = 0; i < researchOptionLimit(); ++i) writeResearchOption(out, planner.researchOptions[i]);
    for (const RosterEntry& e : player.roster) {
        writeHead(out, kRosterHeadTag);
        out.i16(e.id);
        out.zeros(2);
        out.u32(e.code);
        // The request link is a pointer and is written as zeros; the load finds it again through
        // the request's executor id.
        out.zeros(8);
        out.i16(e.groupSlot);
        out.zeros(2);
    }
    writeHead(out, kRosterEndTag);
    for (const ProductionRequest* r = player.requests.head(); r; r = r->next) {
        writeHead(out, kRequestHeadTag);
        out.u8(r->kind);
        out.u8(0);
        out.i16(r->executor);
        out.u32(r->code);
        out.u8(r->step);
        out.u8(r->done);
        for (int16_t v : r->values) out.i16(v);
        out.zeros(2);
    }
    writeHead(out, kRequestEndTag);
    out.text(planner.personalityPath, kPersonalityPathBytes);
}

// Gives the same bytes as `saveComputerPlayers`, gathered in a buffer instead of written piece by
// piece.
void writeComputerPlayers(const ComputerPlayerSet* set, platform::ByteWriter& out) {
    forEachSavedPlayer(set, [&](const ComputerPlayer& player) {
        writeHead(out, kPlayerHeadTag);
        writeComputerPlayer(player, out);
    });
    writeHead(out, kPlayersEndTag);
}

bool saveComputerPlayer(const ComputerPlayer& player, platform::File& file) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    writeComputerPlayer(player, out);
    return fileWrite(file, bytes);
}

bool saveComputerPlayers(const ComputerPlayerSet* set, platform::File& file) {
    auto head = [&](uint32_t tag) {
        std::vector<uint8_t> bytes;
        platform::ByteWriter out(bytes);
        writeHead(out, tag);
        return fileWrite(file, bytes);
    };
    bool ok = true;
    // Once a write has failed, the short circuit keeps later players from being written after the
    // gap, though the loop still visits them.
    forEachSavedPlayer(set, [&](const ComputerPlayer& player) { ok = ok && head(kPlayerHeadTag) && saveComputerPlayer(player, file); });
    ok = ok && head(kPlayersEndTag);
    // Cleared after each save, so a number larger than the count of writes does not carry over
    // into the next one.
    failingWrite = 0;
    return ok;
}

// Heads and records count as separate writes: with one player saved, 1 fails its head, 2 its
// record and 3 the end head.
void failComputerPlayerWriteForTest(int n) { failingWrite = n; }

// On failure `out` may still hold the players parsed before the fault, so its contents count only
// when the answer is true.
bool parseComputerPlayers(platform::ByteReader& in, const StateMapSize& map, std::vector<StoredComputerPlayer>& out) {
    out.clear();
    for (;;) {
        uint32_t tag = 0;
        if (!readHead(in, tag)) return false;
        if (tag == kPlayersEndTag) return true;
        if (tag != kPlayerHeadTag) return false;
        // The record carries whole option tables, so it is kept off the stack.
        auto player = std::make_unique<StoredComputerPlayer>();
        player->side = in.i16();
        if (in.failed() || player->side < 0 || player->side >= kComputerSlots) return false;
        if (!parsePlayer(in, map, *player)) return false;
        out.push_back(std::move(*player));
    }
}

// A valid sequence has at least its 8-byte end head, so 0 can only mean that the bytes do not
// parse.
size_t computerPlayersExtent(const uint8_t* bytes, size_t count, const StateMapSize& map) {
    platform::ByteReader in(bytes, count);
    std::vector<StoredComputerPlayer> players;
    return parseComputerPlayers(in, map, players) ? in.position() : 0;
}

// Without a set only an empty sequence fits, which is why the load may use the set's players once
// this has passed.
bool storedPlayersFit(const ComputerPlayerSet* set, const std::vector<StoredComputerPlayer>& stored) {
    return std::all_of(stored.begin(), stored.end(), [&](const StoredComputerPlayer& p) {
        const ComputerPlayer* player = set ? set->player(p.side) : nullptr;
        return player && game::isComputerSlot(p.side) && optionsMatch(player->planner(), p);
    });
}

// Expects a record that `storedPlayersFit` has accepted, as nothing is checked here and the
// player's tables are overwritten at once.
void loadComputerPlayer(ComputerPlayer& player, const StoredComputerPlayer& stored) {
    ProductionPlanner& planner = player.planner();
    std::copy(std::begin(stored.siteWeight), std::end(stored.siteWeight), std::begin(planner.siteWeight));
    std::copy(std::begin(stored.capacity), std::end(stored.capacity), std::begin(planner.capacity));
    std::copy(std::begin(stored.workers), std::end(stored.workers), std::begin(planner.workers));
    player.keepConstruction = stored.keepConstruction;
    std::copy_n(stored.unitOptions, unitOptionLimit(), planner.unitOptions);
    std::copy_n(stored.buildingOptions, buildingOptionLimit(), planner.buildingOptions);
    std::copy_n(stored.researchOptions, researchOptionLimit(), planner.researchOptions);

    // What the player held before gives back its construction sites.
    for (ProductionRequest* r = player.requests.head(); r; r = r->next)
        if (r->kind == kRequestConstruct) releaseFootprint(*r);
    // Comes after the loop above, which still needs the requests to release their sites. Old
    // roster entries may point at these requests until the roster is replaced just below.
    player.requests.clear();
    // Each entry went to the head of the roster as it was read.
    player.roster.assign(stored.roster.rbegin(), stored.roster.rend());
    // The entries now stand in the reverse of the file: stored ids 5, 7, 9 become 9, 7, 5.
    for (RosterEntry& e : player.roster) e.request = nullptr;
    for (const ProductionRequest& saved : stored.requests) {
        auto* request = new ProductionRequest(saved);
        // The copied list links belong to the stored record and are reset before the request joins
        // the player's own list.
        request->next = request->prev = nullptr;
        const auto executor = std::find_if(player.roster.begin(), player.roster.end(),
                                           [&](const RosterEntry& e) { return e.id == request->executor; });
        // A request whose executor is not in the roster stays open without a linked entry. When
        // two requests name the same executor, the later one takes the link.
        if (executor != player.roster.end()) executor->request = request;
        player.requests.push(request);
    }
    if (!player.armyGroups) player.armyGroups = std::make_unique<ArmyGroupList>(player);
    planner.personalityPath = stored.personalityPath;
    // The once-only unit follows the rules' bar of the side's level 'L' entries.
    planner.onceOnlyBuilt = game::playerBarFlagL(player.side()) != 0 ? 1 : 0;
}

// Loading releases the old sites but reserves none, so this pass has to follow it. Finished
// requests and those without a chosen site are left out.
void reserveConstructionSites(ComputerPlayerSet* set) {
    for (int slot = 0; set && slot < kComputerSlots; ++slot) {
        ComputerPlayer* player = set->player(slot);
        for (ProductionRequest* r = player ? player->requests.head() : nullptr; r; r = r->next)
            if (r->kind == kRequestConstruct && !r->done && r->siteX() != -1) reserveFootprint(*r, r->siteX(), r->siteY());
    }
}

bool loadComputerPlayers(ComputerPlayerSet* set, platform::ByteReader& in, const StateMapSize& map) {
    // Works on a copy of the reader, so a sequence that does not parse or fit leaves both the
    // players and the caller's position unchanged.
    platform::ByteReader trial = in;
    std::vector<StoredComputerPlayer> stored;
    if (!parseComputerPlayers(trial, map, stored) || !storedPlayersFit(set, stored)) return false;
    for (const StoredComputerPlayer& p : stored) loadComputerPlayer(*set->player(p.side), p);
    in = trial;
    return true;
}

bool loadComputerPlayers(ComputerPlayerSet* set, platform::File& file, const StateMapSize& map) {
    const int64_t start = file.seek(0, platform::SeekCurrent);
    const int64_t size = file.size();
    if (start < 0 || size < start) return false;
    // Takes the rest of the file, because the length of the sequence is known only after parsing.
    std::vector<uint8_t> rest(static_cast<size_t>(size - start));
    if (!rest.empty() && file.read(rest.data(), rest.size()) != static_cast<int64_t>(rest.size())) {
        file.seek(start, platform::SeekBegin);
        return false;
    }
    platform::ByteReader in(rest.data(), rest.size());
    const bool loaded = loadComputerPlayers(set, in, map);
    // The parsed length counts from `start`: with start 500 and a sequence of 300 bytes the file
    // is left at 800, ready for what follows. After a failure it goes back to 500.
    file.seek(start + (loaded ? static_cast<int64_t>(in.position()) : 0), platform::SeekBegin);
    return loaded;
}

}  // namespace ai
