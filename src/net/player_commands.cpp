// Player, session and world-state commands.
#include "net/player_commands.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/app_globals.h"
#include "core/dice.h"
#include "core/game_text.h"
#include "core/text_format.h"
#include "game/game_in_play.h"
#include "game/game_mode.h"
#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "game/game_setup_state.h"
#include "net/command_executor.h"
#include "net/control_authority.h"
#include "net/hero_record_commands.h"
#include "net/net_session.h"
#include "net/object_commands.h"
#include "net/play_services.h"
#include "net/start_handshake.h"
#include "platform/byte_io.h"
#include "rules/game_statistics.h"
#include "rules/resources.h"
#include "rules/side_hero_record.h"
#include "world/building.h"
#include "world/building_services.h"
#include "world/figures/figure_base.h"
#include "world/game_services.h"
#include "world/object_registry.h"
#include "world/side_tick.h"
#include "world/unit.h"
#include "world/unit_order_helpers.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace net {
namespace {

constexpr int kPlayerSides = 6;  // sides 0-5 are players
// These are exact payload sizes, and the unpackers refuse any other length. Here a 16-bit side and
// four 16-bit amounts make 2 + 4 * 2 = 10.
constexpr uint32_t kResourceAmountsBytes = 10;
constexpr uint32_t kResourceStockBytes = 9;
// One side byte, four 16-bit ids and four 16-bit amounts: 1 + 8 + 8 = 17.
constexpr uint32_t kMineAmountsBytes = 17;
// The shown byte and two 32-bit times take 9 bytes, which leaves 72 for 36 counters of 16 bits.
constexpr uint32_t kTimerStateBytes = 81;
constexpr uint32_t kPlayerStatisticsBytes = 12;
// The size of the whole name record: 20 name bytes, a 16-bit side and a 16-bit value. The constant
// of the same name in namespace game is the length of the name alone.
constexpr uint32_t kPlayerNameBytes = 24;
constexpr uint32_t kVictoryCounterBytes = 6;
constexpr int kLeftGameTimeUnits = 4;
constexpr int kResignedTimeUnits = 3;
constexpr int kMessageLineOfSide = 1;
// One low bit for each side; three sides, for example, would give binary 111.
constexpr int kAllSidesMask = (1 << kSideCount) - 1;

bool hasWorld() { return world::currentWorld() != nullptr; }
bool playerSide(int32_t side) { return side >= 0 && side < kPlayerSides; }

// The callers have already checked that the payload is exactly two bytes long.
int16_t readS16(const uint8_t* payload, uint32_t length) { return platform::ByteReader(payload, length).i16(); }

// The session slot of this machine's player (the local index of the player table without one).
int localPlayerIndex() {
    const NetSession* session = activeSession();
    return session ? session->localPlayerSlot() : game::playerSideTable().localPlayerNumber;
}
int sessionPlayers() {
    const NetSession* session = activeSession();
    return session ? session->sessionPlayerCount() : 1;
}
bool gameLaunched() {
    const NetSession* session = activeSession();
    return session && session->isGameLaunched();
}

void send(uint16_t code, const std::vector<uint8_t>& payload, bool guaranteed) {
    world::unitServices().sendCommand(code, payload.data(), static_cast<uint32_t>(payload.size()), guaranteed);
}

// A game text with the side's player name on the side's message line.
void showSideText(int side, int textNumber, int timeUnits) {
    const game::SideGameState& state = game::sideGameState(side);
    // One byte longer than the stored name and zeroed, so the copy is terminated even if the name
    // fills its whole field.
    char name[game::kPlayerNameBytes + 1] = {};
    std::memcpy(name, state.playerName, game::kPlayerNameBytes);
    playServices().showMessageLine(side, core::formatText(core::gameText(textNumber), {name}), kMessageLineOfSide,
                                   timeUnits, game::playerHeader(side).colour);
}

void showDepartureText(int side, const char* name) {
    playServices().showMessageLine(side, core::formatText(core::gameText(kLeftGameText), {name ? name : ""}),
                                   kMessageLineOfSide, kLeftGameTimeUnits, game::playerHeader(side).colour);
}

void sendAllReady() {
    send(kAllPlayersInCode, std::vector<uint8_t>{0}, true);
}

// The flags are indexed by session player number, not by side. The count is clamped to the flag
// array; without a session it is 1, so flag 0 alone decides.
bool everyPlayerReady() {
    const game::ReadyState& ready = game::controlState().game.ready;
    const int count = std::clamp(sessionPlayers(), 0, game::kFlagSlots);
    for (int i = 0; i < count; ++i)
        if (!ready.flags[static_cast<size_t>(i)]) return false;
    return true;
}

// 509 and 510.
void changeResources(const uint8_t* payload, uint32_t length, bool gain) {
    // Unlike applyResourceStock, this does not ask who plays the side: the record holds a change
    // and not a total, so the machine that plays the side has to apply it as well.
    ResourceAmounts record;
    if (!hasWorld() || !unpackResourceAmounts(payload, length, record) || !validSide(record.side)) return;
    if (gain)
        rules::addResources(record.side, record.amounts);
    else
        rules::spendResources(record.side, record.amounts);
}

// Whether a remaining amount of 531 may be set for the building: a building of the command's
// side, or one the host plays (the neutral side and computer sides) when the host sent it.
bool mineBuildingAccepted(const world::Building& building, int commandSide, int32_t sender) {
    if (building.side == commandSide) return true;
    // A building whose side is played on this machine keeps the amount known here, whatever
    // another machine reports.
    if (!validSide(building.side) || controlsPlayer(building.side)) return false;
    const NetSession* session = activeSession();
    // A host id of 0 counts as no known host, so a sender of 0 cannot pass for the host.
    const bool fromHost = session && session->hostPlayerId() != 0 && sender == session->hostPlayerId();
    const bool hostPlays = building.side == kNeutralSide || computerSideFlags()[static_cast<size_t>(building.side)];
    return fromHost && hostPlays;
}

// The resource buildings of the sides, in side order, that still stand.
std::vector<int32_t> resourceBuildings(const world::ObjectRegistry& registry, int firstSide, int lastSide,
                                       bool playersOnly) {
    std::vector<int32_t> ids;
    for (int side = firstSide; side <= lastSide; ++side) {
        // For the players' round, sides that are inactive, out or played elsewhere are left out.
        // The neutral round skips this test because its caller has already checked control of the
        // side.
        if (playersOnly) {
            if (!game::playerHeader(side).active || game::sideGameState(side).out || !controlsPlayer(side))
                continue;
        }
        for (world::GameObject* o = registry.sideList(side); o; o = o->sideNext) {
            // Reaching the cap ends the whole search, so buildings of later sides are then left
            // out.
            if (static_cast<int>(ids.size()) >= kMaxMineBuildings) return ids;
            if (o->kind != world::kBuilding) continue;
            const auto& building = static_cast<const world::Building&>(*o);
            if (building.producesResources() && !building.isDead()) ids.push_back(o->id);
        }
    }
    return ids;
}

// Takes up to four buildings from the list, from the round-robin position on, and sends them.
void sendMineRound(int side, const std::vector<int32_t>& ids, int16_t& position) {
    const world::ObjectRegistry* registry = world::objectRegistry();
    if (!registry || ids.empty()) return;
    // The position survives between calls while the list is built anew each time and may have
    // shrunk, so a position past the end starts again at 0.
    if (position < 0 || position >= static_cast<int>(ids.size())) position = 0;
    MineAmounts record;
    record.side = static_cast<uint8_t>(side);
    int taken = 0;
    // With ten ids, successive calls send entries 0-3, 4-7 and 8-9; the position is then 10 and
    // the next call starts over. A round never wraps within one command.
    while (taken < kMineIdsPerCommand && position < static_cast<int>(ids.size())) {
        const int32_t id = ids[static_cast<size_t>(position++)];
        world::GameObject* o = registry->findObject(id);
        // A skipped building advances the position but takes no place in the record, so the filled
        // entries stay contiguous.
        if (!o || o->kind != world::kBuilding || static_cast<world::Building*>(o)->isDead()) continue;
        record.ids[taken] = static_cast<int16_t>(id);
        record.amounts[taken] = static_cast<world::Building*>(o)->remainingResource();
        ++taken;
    }
    // Sent without guarantee: the amounts are absolute, so a lost message is made good by a later
    // round.
    if (taken > 0) send(kMineAmountsCode, packMineAmounts(record), false);
}

// The sides whose objects the stamps reset after a host change covers: active and not out.
uint8_t activeSidesMask() {
    // Bit n stands for side n: if only sides 0 and 2 are active and not out, the mask is 5.
    uint8_t mask = 0;
    for (int side = 0; side < kSideCount; ++side) {
        if (game::playerHeader(side).active && !game::sideGameState(side).out)
            mask = static_cast<uint8_t>(mask | (1u << side));
    }
    return mask;
}

// On the new host: the units of sides that left (no longer active, or out) and that nobody plays
// any more are removed, their buildings handed to the neutral side.
void clearLeftSides(world::ObjectRegistry& registry) {
    for (int side = 0; side < kPlayerSides; ++side) {
        // A side handed to the computer is still being played, so its objects stay even though the
        // player has left.
        if (computerSideFlags()[static_cast<size_t>(side)]) continue;
        if (game::playerHeader(side).active && !game::sideGameState(side).out) continue;
        // The commands below run here at once and move objects between lists: collect first.
        std::vector<int32_t> units, buildings;
        for (world::GameObject* o = registry.sideList(side); o; o = o->sideNext) {
            if (o->kind == world::kUnit) units.push_back(o->id);
            if (o->kind == world::kBuilding) buildings.push_back(o->id);
        }
        for (int32_t id : units) {
            // Removal is a request addressed to the host, whereas the handing over of a building
            // below goes out as a guaranteed command. Both use the ids collected above and not
            // pointers, which a removal could leave dangling.
            const auto payload = world::packRemoveObject(id, side, world::kRemoveRequest);
            world::unitServices().sendCommandToHost(world::kRemoveObjectCode, payload.data(),
                                                    static_cast<uint32_t>(payload.size()));
        }
        for (int32_t id : buildings) {
            const auto payload = world::packHandBuildings(kNeutralSide, &id, 1, 1);
            world::unitServices().sendCommand(world::kHandBuildingsCommand, payload.data(),
                                              static_cast<uint32_t>(payload.size()), true);
        }
    }
}

// Later entries of the player table move down by one over the departed player's.
void removeFromPlayerTable(int index) {
    game::PlayerSideTable& table = game::playerSideTable();
    // Sides 4, 1, 3, 5 with player 1 leaving become 4, 3, 5, and the freed last entry is set to
    // -1.
    for (int i = index; i + 1 < game::kMaxSessionPlayers; ++i)
        table.sideOfPlayer[static_cast<size_t>(i)] = table.sideOfPlayer[static_cast<size_t>(i + 1)];
    table.sideOfPlayer[game::kMaxSessionPlayers - 1] = -1;
    // This machine's own number moves down with the entries; otherwise localPlayerIndex would name
    // the wrong player when there is no session.
    if (table.localPlayerNumber > index) --table.localPlayerNumber;
}

void abandonIfWorld(int side) {
    if (world::ObjectRegistry* registry = world::objectRegistry()) world::abandonSide(*registry, side);
}

}  // namespace

// ---- payloads

std::vector<uint8_t> packResourceAmounts(const ResourceAmounts& record) {
    std::vector<uint8_t> out;
    platform::ByteWriter writer(out);
    writer.i16(record.side);
    // Amounts 2 and 3 change places on the wire: 10, 20, 30, 40 is written as 10, 20, 40, 30.
    // unpackResourceAmounts uses the same order, and the two must be changed together.
    for (int r : {0, 1, 3, 2}) writer.i16(record.amounts[r]);
    return out;
}

bool unpackResourceAmounts(const uint8_t* payload, uint32_t length, ResourceAmounts& record) {
    if (length != kResourceAmountsBytes) return false;
    platform::ByteReader in(payload, length);
    record.side = in.i16();
    for (int r : {0, 1, 3, 2}) record.amounts[r] = in.i16();
    return in.ok();
}

std::vector<uint8_t> packResourceStock(const ResourceStock& record) {
    std::vector<uint8_t> out;
    platform::ByteWriter writer(out);
    writer.u8(record.side);
    // The stocks travel in plain index order, without the exchange that packResourceAmounts makes.
    for (int16_t stock : record.stocks) writer.i16(stock);
    return out;
}

bool unpackResourceStock(const uint8_t* payload, uint32_t length, ResourceStock& record) {
    if (length != kResourceStockBytes) return false;
    platform::ByteReader in(payload, length);
    record.side = in.u8();
    for (int16_t& stock : record.stocks) stock = in.i16();
    return in.ok();
}

std::vector<uint8_t> packMineAmounts(const MineAmounts& record) {
    std::vector<uint8_t> out;
    platform::ByteWriter writer(out);
    writer.u8(record.side);
    // All ids come first and then all amounts; the receiver pairs them by index, so an empty entry
    // must still be written.
    for (int16_t id : record.ids) writer.i16(id);
    for (int16_t amount : record.amounts) writer.i16(amount);
    return out;
}

bool unpackMineAmounts(const uint8_t* payload, uint32_t length, MineAmounts& record) {
    if (length != kMineAmountsBytes) return false;
    platform::ByteReader in(payload, length);
    record.side = in.u8();
    for (int16_t& id : record.ids) id = in.i16();
    for (int16_t& amount : record.amounts) amount = in.i16();
    return in.ok();
}

std::vector<uint8_t> packTimerState(const TimerState& record) {
    std::vector<uint8_t> out;
    platform::ByteWriter writer(out);
    // The counters go out group by group, followed by the shown byte and the two times;
    // unpackTimerState reads them back in the same sequence.
    for (const auto& group : record.counters.groups)
        for (int16_t value : group) writer.i16(value);
    writer.u8(record.countdownShown);
    writer.i32(record.duration);
    writer.i32(record.elapsed);
    return out;
}

bool unpackTimerState(const uint8_t* payload, uint32_t length, TimerState& record) {
    if (length != kTimerStateBytes) return false;
    platform::ByteReader in(payload, length);
    for (auto& group : record.counters.groups)
        for (int16_t& value : group) value = in.i16();
    record.countdownShown = in.u8();
    record.duration = in.i32();
    record.elapsed = in.i32();
    return in.ok();
}

std::vector<uint8_t> packPlayerStatistics(const PlayerStatistics& record) {
    std::vector<uint8_t> out;
    platform::ByteWriter writer(out);
    for (uint16_t amount : record.amounts) writer.u16(amount);
    // The side follows the amounts here, while the resource records begin with it.
    writer.i16(record.side);
    writer.i16(record.selector);
    return out;
}

bool unpackPlayerStatistics(const uint8_t* payload, uint32_t length, PlayerStatistics& record) {
    if (length != kPlayerStatisticsBytes) return false;
    platform::ByteReader in(payload, length);
    for (uint16_t& amount : record.amounts) amount = in.u16();
    record.side = in.i16();
    record.selector = in.i16();
    return in.ok();
}

std::vector<uint8_t> packPlayerName(const PlayerName& record) {
    std::vector<uint8_t> out;
    platform::ByteWriter writer(out);
    // The whole field is written, whatever the name's length, to keep the record at its fixed
    // size. It may arrive without a terminator, which applyPlayerName allows for.
    writer.bytes(reinterpret_cast<const uint8_t*>(record.name), sizeof record.name);
    writer.i16(record.side);
    writer.i16(static_cast<int16_t>(record.value));
    return out;
}

bool unpackPlayerName(const uint8_t* payload, uint32_t length, PlayerName& record) {
    if (length != kPlayerNameBytes) return false;
    platform::ByteReader in(payload, length);
    in.bytes(reinterpret_cast<uint8_t*>(record.name), sizeof record.name);
    record.side = in.i16();
    record.value = in.i16();
    return in.ok();
}

std::vector<uint8_t> packVictoryCounter(const VictoryCounterChange& record) {
    std::vector<uint8_t> out;
    platform::ByteWriter writer(out);
    writer.i16(record.side);
    writer.i16(record.operation);
    writer.i16(record.value);
    return out;
}

bool unpackVictoryCounter(const uint8_t* payload, uint32_t length, VictoryCounterChange& record) {
    if (length != kVictoryCounterBytes) return false;
    platform::ByteReader in(payload, length);
    record.side = in.i16();
    record.operation = in.i16();
    record.value = in.i16();
    return in.ok();
}

// ---- handlers

void applyChatLine(const uint8_t* payload, uint32_t length, int32_t sender) {
    if (!hasWorld() || length != 90) return;
    // Only the length is checked here; the bytes go on undecoded, together with the sender's id.
    playServices().receiveChatLine(payload, length, sender);
}

void applyAddResources(const uint8_t* payload, uint32_t length, int32_t) { changeResources(payload, length, true); }

void applySpendResources(const uint8_t* payload, uint32_t length, int32_t) {
    changeResources(payload, length, false);
}

void applyWeather(const uint8_t* payload, uint32_t length, int32_t) {
    if (!hasWorld() || length != 2) return;
    const int kind = readS16(payload, length);
    if (kind < 0 || kind >= kWeatherKinds) return;
    playServices().applyWeatherKind(kind);
}

void applyPlayerReady(const uint8_t* payload, uint32_t length, int32_t) {
    if (!hasWorld() || length != 2) return;
    // The number is a session player index and not a side; markPlayerReady checks its range.
    markPlayerReady(readS16(payload, length));
}

void applyAllReady(const uint8_t*, uint32_t, int32_t) {
    game::ReadyState& ready = game::controlState().game.ready;
    // Once per game: a repeated 513 starts nothing again.
    if (!hasWorld() || ready.allReady) return;
    // Set before the steps below, so from here on neither markPlayerReady nor compactReadyFlags
    // announces the start again.
    ready.allReady = 1;
    PlayServices& play = playServices();
    play.markAllPlayersReady();
    play.closePopup();
    play.redrawPanelRegion(-1);
    if (play.isGameTimerArmed()) play.startCountdown(play.gameTimerSeconds());
    if (game::gameMode() == game::kMultiplayer) {
        play.showStartWindow();
        sendHeroStats(localSide());
    }
}

void applyResourceStock(const uint8_t* payload, uint32_t length, int32_t) {
    ResourceStock record;
    if (!hasWorld() || !unpackResourceStock(payload, length, record) || !validSide(record.side)) return;
    // The machine that plays a side holds its true stock, and a report must not overwrite it. This
    // is the counterpart of sendResourceStock, which sends only for sides played here.
    if (controlsPlayer(record.side)) return;
    int16_t* stock = game::playerResources(record.side);
    std::copy(std::begin(record.stocks), std::end(record.stocks), stock);
}

void applyMineAmounts(const uint8_t* payload, uint32_t length, int32_t sender) {
    MineAmounts record;
    if (!hasWorld() || !unpackMineAmounts(payload, length, record) || !validSide(record.side)) return;
    if (controlsPlayer(record.side)) return;
    world::ObjectRegistry* registry = world::objectRegistry();
    if (!registry) return;
    for (int i = 0; i < kMineIdsPerCommand; ++i) {
        // A negative id marks an unused entry, as when fewer than four buildings were left in the
        // sender's round.
        if (record.ids[i] < 0) continue;
        world::GameObject* o = registry->findObject(record.ids[i]);
        if (!o || o->kind != world::kBuilding) continue;
        auto& building = static_cast<world::Building&>(*o);
        if (mineBuildingAccepted(building, record.side, sender)) building.setRemainingResource(record.amounts[i]);
    }
}

void applyTimerState(const uint8_t* payload, uint32_t length, int32_t) {
    TimerState record;
    // The host keeps its own; guests copy.
    if (!hasWorld() || isHost() || !unpackTimerState(payload, length, record)) return;
    // The counters are always taken over, but the times only when the countdown shows on both
    // machines: this command neither opens nor closes a countdown.
    game::controlState().game.timerCounters = record.counters;
    PlayServices& play = playServices();
    if (play.countdownShown() && record.countdownShown) {
        // The duration first: the elapsed time is kept within it.
        play.setCountdownDuration(record.duration);
        play.setCountdownElapsed(record.elapsed);
    }
}

// Marks the side as out, hides its victory counter and shows the message. The announcer speaks
// only when an enemy resigned and another enemy is still in play: with enemies 2 and 3, the
// resignation of 2 is announced, and that of 3 afterwards is not.
void applyResignation(const uint8_t* payload, uint32_t length, int32_t) {
    if (!hasWorld() || length != 2) return;
    const int side = readS16(payload, length);
    if (!playerSide(side)) return;
    game::SideGameState& state = game::sideGameState(side);
    state.out = 1;
    state.victory.shown = 0;
    showSideText(side, kResignedText, kResignedTimeUnits);
    const int local = localSide();
    // The resignation of the local player or of an ally gets the message line but no announcement.
    if (side == local || world::sidesAllied(side, local)) return;
    for (int other = 0; other < kPlayerSides; ++other) {
        if (other == local || other == side) continue;
        if (game::playerHeader(other).active && !game::sideGameState(other).out &&
            !world::sidesAllied(local, other)) {
            playServices().announce(kResignedEnemyEvent);
            return;
        }
    }
}

void sendResignation(int side) {
    NetSession* session = core::appGlobals().session;
    if (!session) return;
    std::vector<uint8_t> payload;
    platform::ByteWriter(payload).i16(static_cast<int16_t>(side));
    // The byte count of 2 has to match the single 16-bit side written above, since
    // applyResignation refuses any other length.
    session->sendCommand(kDestinationAll, kResignationCode, payload.data(), 2, executeCommand, true, 0, 0, true, true);
}

// The payload names the building from which the conversion starts. The command looks for
// convertible buildings around it, and the local player is alerted at most once, if one of them is
// theirs and the starting tile is out of view.
void applyConversionAlert(const uint8_t* payload, uint32_t length, int32_t) {
    if (!hasWorld() || length != 2) return;
    const int32_t id = readS16(payload, length);
    if (!checkUnitSync(id)) return;
    world::ObjectRegistry* registry = world::objectRegistry();
    world::GameObject* o = registry ? registry->findObject(id) : nullptr;
    if (!o || o->kind != world::kBuilding || !o->figure || !validSide(o->side)) return;
    const int x = o->figure->tileX, y = o->figure->tileY;
    // The search radius depends on whether the computer or a human plays the starting building's
    // side.
    const int radius = computerSideFlags()[static_cast<size_t>(o->side)] ? kConversionComputerRadius
                                                                         : kConversionHumanRadius;
    world::BuildingServices& services = world::buildingServices();
    int32_t ids[kMaxConversionAlerts] = {};
    // The returned count is clamped to the size of the array, because the loop below indexes by
    // it.
    const int count =
        std::clamp(services.findConvertibleBuildings(o->side, x, y, radius, ids, kMaxConversionAlerts), 0,
                   kMaxConversionAlerts);
    const int local = localSide();
    for (int i = 0; i < count; ++i) {
        const world::GameObject* target = registry->findObject(ids[i]);
        if (!target || target->side != local || services.tileInView(x, y, 0)) continue;
        int homeX = 0, homeY = 0;
        // Near home means within reach on both axes, a square around the home position. Without a
        // home position the alert counts as far.
        const bool nearHome = services.homePosition(local, homeX, homeY) && std::abs(x - homeX) < kHomeReach &&
                              std::abs(y - homeY) < kHomeReach;
        services.announce(nearHome ? kConversionNearHomeEvent : kConversionFarEvent, x, y);
        if (playServices().controlPanelExists()) services.flashMinimapAt(x, y, true);
        // One alert is enough, however many of the local player's buildings were found.
        return;
    }
}

void addPlayerStatistics(const uint8_t* payload, uint32_t length, int32_t) {
    PlayerStatistics record;
    if (!hasWorld() || !unpackPlayerStatistics(payload, length, record) || !validSide(record.side)) return;
    // Only an active value of exactly 1 is accepted here; the other handlers take any nonzero
    // value.
    if (game::playerHeader(record.side).active != 1 || game::sideGameState(record.side).out) return;
    // Only the low byte selects the statistic: 0x0102 selects 2.
    const int selector = record.selector & 0xFF;
    for (int r = 0; r < 4; ++r) {
        if (record.amounts[r] != 0) rules::addResourceStatistic(record.side, r, selector, record.amounts[r]);
    }
}

void applyPlayerName(const uint8_t* payload, uint32_t length, int32_t) {
    PlayerName record;
    if (!hasWorld() || !unpackPlayerName(payload, length, record) || !validSide(record.side)) return;
    // A name that fills all 20 bytes loses its last character to the terminator.
    char* name = game::sideGameState(record.side).playerName;
    // The whole field is cleared first, so a shorter name leaves nothing of the longer one before
    // it.
    std::memset(name, 0, game::kPlayerNameBytes);
    // The terminator is sought in the first 19 bytes. A four-letter name gives a length of 4; with
    // no terminator found, 19 bytes are taken and the last byte stays zero.
    const void* end = std::memchr(record.name, 0, game::kPlayerNameBytes - 1);
    const size_t taken = end ? static_cast<size_t>(static_cast<const char*>(end) - record.name)
                             : static_cast<size_t>(game::kPlayerNameBytes - 1);
    std::memcpy(name, record.name, taken);
    rules::sideHeroRecord(record.side).value20 = record.value;
}

void applyPlayerType(const uint8_t* payload, uint32_t length, int32_t) {
    if (!hasWorld() || length != 4) return;
    platform::ByteReader in(payload, length);
    const int side = in.i16();
    const int16_t type = in.i16();
    if (!validSide(side) || !game::playerHeader(side).active) return;
    // The type is stored without a range check. It changes neither the side's computer flag nor
    // its computer player, which handOverToComputer deals with.
    game::playerHeader(side).aiLevel = type;
}

void applyVictoryCounter(const uint8_t* payload, uint32_t length, int32_t) {
    VictoryCounterChange record;
    if (!hasWorld() || !unpackVictoryCounter(payload, length, record) || !validSide(record.side)) return;
    if (!game::playerHeader(record.side).active) return;
    game::VictoryCounter& counter = game::sideGameState(record.side).victory;
    // Operations 0 and 1 hide and show the counter, 2 adds and 3 sets. Adding a negative value
    // subtracts: a count of 5 with -2 becomes 3. Any other operation is ignored.
    switch (record.operation) {
        case 0:
            counter.shown = 0;
            break;
        case 1:
            counter.shown = 1;
            break;
        case 2:
            counter.count = static_cast<int16_t>(counter.count + record.value);
            break;
        case 3:
            counter.count = record.value;
            break;
        default:
            break;
    }
}

// ---- senders

void sendResourceStock(int side) {
    if (!hasWorld() || !validSide(side) || !controlsPlayer(side)) return;
    ResourceStock record;
    record.side = static_cast<uint8_t>(side);
    const int16_t* stock = game::playerResources(side);
    std::copy(stock, stock + 4, record.stocks);
    // Sent without guarantee, as it carries the full stock and the next report replaces a lost
    // one.
    send(kResourceStockCode, packResourceStock(record), false);
}

void sendMineAmounts() {
    const world::ObjectRegistry* registry = world::objectRegistry();
    if (!registry) return;
    // The host adds the neutral side's round about once in ten calls (its own roll).
    if (isHost() && core::rollMachineDice(1, kMineNeutralChanceSides, 0) == 1) sendNeutralMineAmounts(kNeutralSide);
    const std::vector<int32_t> ids = resourceBuildings(*registry, 0, kPlayerSides - 1, true);
    // Players and the neutral side keep separate round positions, so a neutral round in between
    // does not make the players' round skip buildings.
    sendMineRound(localSide(), ids, game::controlState().game.mineSync.players);
}

void sendNeutralMineAmounts(int side) {
    const world::ObjectRegistry* registry = world::objectRegistry();
    // The side must be played on this machine, because receivers accept neutral amounts only from
    // the host.
    if (!registry || !validSide(side) || !controlsPlayer(side)) return;
    const std::vector<int32_t> ids = resourceBuildings(*registry, side, side, false);
    sendMineRound(side, ids, game::controlState().game.mineSync.neutral);
}

void sendTimerState() {
    // Only the host sends, since guests copy its timers in applyTimerState.
    if (!hasWorld() || game::gameMode() != game::kMultiplayer || !isHost()) return;
    const PlayServices& play = playServices();
    TimerState record;
    record.counters = game::controlState().game.timerCounters;
    record.countdownShown = play.countdownShown() ? 1 : 0;
    record.duration = play.countdownDuration();
    record.elapsed = play.countdownElapsed();
    send(kTimerStateCode, packTimerState(record), false);
}

void statisticsTick() {
    if (!hasWorld() || game::gameMode() != game::kMultiplayer) return;
    // The neutral side is included. Sides played on other machines drop out inside
    // sendResourceStock, so each machine reports just its own.
    for (int side = 0; side <= kNeutralSide; ++side)
        if (game::playerActive(side)) sendResourceStock(side);
    sendTimerState();
}

// ---- ready flags

void markPlayerReady(int index) {
    if (index < 0 || index >= kReadyPlayers) return;
    game::ReadyState& ready = game::controlState().game.ready;
    // Every machine records the flag although only the host acts on it, so a machine that becomes
    // host later already knows who is ready.
    ready.flags[static_cast<size_t>(index)] = 1;
    // A late ready message after the start sends nothing again.
    if (!ready.allReady && isHost() && everyPlayerReady()) sendAllReady();
}

void resetReadyState() {
    game::ReadyState& ready = game::controlState().game.ready;
    // With this cleared, the next all-ready command is accepted again by applyAllReady.
    ready.allReady = 0;
    ready.value1 = 0;
    ready.value2 = 0;
    // A new game fills its ready flags again.
    ready.flags.fill(0);
}

void compactReadyFlags(int index) {
    game::ReadyState& ready = game::controlState().game.ready;
    if (ready.allReady || index < 0 || index >= game::kFlagSlots) return;
    // The players after the departed one move down by one, and their flags with them: 1, 0, 1, 1
    // without player 1 becomes 1, 1, 1, 0. For the last index the copied range is empty.
    std::copy(ready.flags.begin() + index + 1, ready.flags.end(), ready.flags.begin() + index);
    ready.flags.back() = 0;
    // The departed player may have been the only one still awaited, so the start is checked again
    // here. The machine in slot 0 may send it as well as the host.
    if (everyPlayerReady() && (isHost() || localPlayerIndex() == 0)) sendAllReady();
}

// ---- players leaving, the host changing

void handOverToComputer(int32_t side) {
    if (!playerSide(side)) return;
    computerSideFlags()[static_cast<size_t>(side)] = 1;
    game::playerHeader(side).aiLevel = game::kComputerTakeOverType;
    // Every machine marks the side as played by the computer, but only the host creates the
    // computer player that acts for it.
    if (isHost()) playServices().createComputerPlayer(side);
}

// In the setup room only the room's row goes. Otherwise the side is settled first, by computer
// take-over or, if it was already out, by abandoning its objects; after that the player table, the
// start handshake and the ready flags close the gap.
void onPlayerDeparted(int index, const char* name) {
    if (game::isSetupRoomOpen()) {
        playServices().removeSetupRoomPlayer(index);
        return;
    }
    if (index < 0 || index >= game::kMaxSessionPlayers) return;
    // The side must be read before removeFromPlayerTable moves the entries, or it would be the
    // next player's.
    const int side = game::playerSideTable().sideOfPlayer[static_cast<size_t>(index)];
    const bool running = game::worldRunning() != 0;
    // Player 0 is the host. Without it a game that is still starting, or already ending, cannot go
    // on, so the start is marked as abandoned and nothing is handed over.
    if (index == 0 && (!running || isStartWaitDialogOpen() || game::isGameEnding())) {
        setStartAbandoned(true);
        return;
    }
    const bool launched = gameLaunched();
    const bool sideInPlay = playerSide(side);
    if (launched && sideInPlay) showDepartureText(side, name);
    const bool out = sideInPlay && game::sideGameState(side).out;
    // A side still in play goes to the computer. One that is already out has nothing left to play
    // for, so the host abandons its objects.
    if (sideInPlay && !out) {
        handOverToComputer(side);
    } else if (sideInPlay && isHost()) {
        abandonIfWorld(side);
    }
    if (launched) removeFromPlayerTable(index);
    // The host that left had the side's objects to hand over; a guest does it itself.
    if (out && index == 0 && !isHost()) abandonIfWorld(side);
    if (!running) {
        playServices().removePlayer(side);
    } else if (isStartWaitDialogOpen()) {
        releaseHandshakeSlot(index);
    }
    // Comes last, because it may announce the start and asks for this machine's player index,
    // which can fall back on the table changed above.
    compactReadyFlags(index);
}

void onBecameHost() {
    if (game::isSetupRoomOpen()) {
        // In the setup room there is no world to take over, so the notice carries no player index.
        world::unitServices().sendCommand(kHostChangedCode, nullptr, 0, true);
        return;
    }
    // Once the game is decided, no stamps are reset and no computer players are made again.
    if (game::gameOverFlag()) {
        playServices().refreshGameOverWindow();
        return;
    }
    world::ObjectRegistry* registry = world::objectRegistry();
    if (!registry || !game::worldRunning()) return;
    // Only sides still in the game are reset here, while applyHostChanged resets the stamps of all
    // sides.
    registry->resetHitPointStamps(activeSidesMask());
    registry->rebaseNextFreeIds();
    playServices().rebuildComputerPlayers();
    // Every machine clears its stamps too, or the guests would refuse the new host's hit points.
    std::vector<uint8_t> payload;
    // The index refers to the player table as the receivers hold it; applyHostChanged uses it to
    // find the new host's side.
    platform::ByteWriter(payload).i32(localPlayerIndex());
    send(kHostChangedCode, payload, true);
}

void applyHostChanged(int32_t playerIndex) {
    world::ObjectRegistry* registry = world::objectRegistry();
    if (!registry || playerIndex < 0 || playerIndex >= game::kMaxSessionPlayers) return;
    game::PlayerSideTable& table = game::playerSideTable();
    // Entry 0 belongs to the host, so it takes the new host's side: with sides 3, 1, 4 and player
    // 2 as the new host, entry 0 becomes 4.
    table.sideOfPlayer[0] = table.sideOfPlayer[static_cast<size_t>(playerIndex)];
    registry->resetHitPointStamps(kAllSidesMask);
    // Only the machine named in the command clears up, so the removals and hand-overs are issued
    // once and not by every machine.
    if (playerIndex == localPlayerIndex()) clearLeftSides(*registry);
}

void registerPlayerCommands() {
    registerCommandHandler(kChatLineCode, &applyChatLine);
    registerCommandHandler(kAddResourcesCode, &applyAddResources);
    registerCommandHandler(kSpendResourcesCode, &applySpendResources);
    registerCommandHandler(kWeatherCode, &applyWeather);
    registerCommandHandler(kPlayerInGameCode, &applyPlayerReady);
    registerCommandHandler(kAllPlayersInCode, &applyAllReady);
    registerCommandHandler(kResourceStockCode, &applyResourceStock);
    registerCommandHandler(kMineAmountsCode, &applyMineAmounts);
    registerCommandHandler(kTimerStateCode, &applyTimerState);
    registerCommandHandler(kResignationCode, &applyResignation);
    registerCommandHandler(kConversionAlertCode, &applyConversionAlert);
    registerCommandHandler(kPlayerStatisticsCode, &addPlayerStatistics);
    registerCommandHandler(kSidePlayerNameCode, &applyPlayerName);
    registerCommandHandler(kPlayerTypeCode, &applyPlayerType);
    registerCommandHandler(kVictoryCounterCode, &applyVictoryCounter);
    // Besides the numbered commands, the session reports departures and a change of host through
    // these hooks, and the executor passes on the events it handles itself.
    SessionServices& session = sessionServices();
    session.onPlayerDeparted = &onPlayerDeparted;
    session.onBecameHost = &onBecameHost;
    ExecutorServices& executor = executorServices();
    executor.handOverToComputer = &handOverToComputer;
    // The services are looked up at each call, so ones installed after this registration are used
    // too.
    executor.removePlayer = [](int32_t side) { playServices().removePlayer(side); };
    executor.setStartAbandoned = &setStartAbandoned;
    executor.applyHostChanged = &applyHostChanged;
}

}  // namespace net
