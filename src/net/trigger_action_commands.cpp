// The trigger action commands.
#include "net/trigger_action_commands.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/game_text.h"
#include "core/text_format.h"
#include "game/game_setup.h"
#include "net/command_executor.h"
#include "net/control_authority.h"
#include "net/net_session.h"
#include "net/play_services.h"
#include "platform/byte_io.h"
#include "platform/fixed_bytes.h"
#include "platform/paths.h"
#include "rules/resources.h"
#include "rules/side_hero_record.h"
#include "rules/type_records.h"
#include "world/feature.h"
#include "world/figures/feature_figure.h"
#include "world/figures/figure_base.h"
#include "world/figures/figure_map.h"
#include "world/figures/figure_services.h"
#include "world/game_services.h"
#include "world/movement_grid.h"
#include "world/object_pool.h"
#include "world/object_registry.h"
#include "world/side_tick.h"
#include "world/unit.h"
#include "world/unit_mana.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace net {
namespace {

// Bounds the loops over sides and the check in playerSide, so side 6 is passed over when windows,
// defeats and remaining players are worked out.
constexpr int kPlayerSides = 6;  // sides 0-5 are played; 6 is the neutral side
// This value lies outside the played range, so playerSide rejects it. applyRevealArea therefore
// compares against it separately instead of going through playerSide.
constexpr int kAnyoneSide = kNeutralSide;  // 462 for side 6 reveals for everybody
constexpr int kDefeatLineTimeUnits = 3;
constexpr int kCountdownLineTimeUnits = 5;
constexpr int kSideLine = 1;
constexpr int kGlobalLine = 0;
constexpr int kNoSwitch = -1;

// Takes the side as it came off the wire, where it may be negative or too large, and must pass
// before the side is used as an index. Sides 0 and 5 pass; -1 and 6 do not.
bool playerSide(int32_t side) { return side >= 0 && side < kPlayerSides; }

// The world every handler needs: none while no game runs, or after an abandon freed it.
world::WorldState* runningWorld() { return world::currentWorld(); }

// Coordinates arrive as full 32-bit values, so handlers ask this before they place, reveal or
// centre on anything.
bool tileOnMap(world::WorldState& world, int32_t x, int32_t y) { return world.grid().inside(x, y); }

// A command from the host (every command of a local game is this machine's).
bool fromHost(int32_t sender) {
    // Without a session, or with one that has no players, nobody else could have sent the command,
    // so it counts as the host's.
    const NetSession* session = activeSession();
    if (!session || session->sessionPlayerCount() <= 0) return true;
    const int32_t host = session->hostPlayerId();
    // A host id of 0 means no host is known. Testing it first keeps a sender id of 0 from being
    // taken for the host.
    return host != 0 && sender == host;
}

// Gives null for a side outside 0-5, which lets applyShowMessageWindow use the result as its side
// check. The pointer leads into the shared control state, so changes through it last beyond the
// handler.
game::OpenMessageWindows* openWindowsOf(int side) {
    if (!playerSide(side)) return nullptr;
    return &game::controlState().game.messageWindows[static_cast<size_t>(side)];
}

// A confirming window joins its side's list; when the list is full the oldest is forgotten.
void rememberOpenWindow(game::OpenMessageWindows& windows, int32_t actionSlot, int32_t triggerIndex) {
    auto free = std::find_if(windows.begin(), windows.end(), [](const game::OpenMessageWindow& w) { return !w.open; });
    if (free == windows.end()) {
        std::rotate(windows.begin(), windows.begin() + 1, windows.end());
        free = windows.end() - 1;
    }
    *free = game::OpenMessageWindow{1, actionSlot, triggerIndex};
}

// The open window of a side the sender may answer for that waits for these values, or null.
game::OpenMessageWindow* answeredWindow(const TriggerCallCommand& c, int32_t sender) {
    // The host is matched against the windows of every side, any other sender only against sides
    // it acts for. The first match in side order is returned, and the caller clears it. The
    // dereference below needs no null check because the loop stays within 0-5.
    for (int side = 0; side < kPlayerSides; ++side) {
        if (!fromHost(sender) && !senderActsForSide(sender, side)) continue;
        for (game::OpenMessageWindow& window : *openWindowsOf(side))
            if (window.open && window.triggerIndex == c.triggerIndex && window.actionSlot == c.actionSlot)
                return &window;
    }
    return nullptr;
}

// A key trigger fires on its player's machine alone, which opens its message window there: its
// answer comes from a machine that plays a side the trigger fires for.
bool answersOwnKeyTrigger(const TriggerCallCommand& c, int32_t sender) {
    // Needed beside answeredWindow because such a window was opened on one machine only and so has
    // no entry in the shared lists. The trigger must be a key trigger for the very side the sender
    // acts for; either condition alone is not enough.
    for (int side = 0; side < kPlayerSides; ++side)
        if (senderActsForSide(sender, side) && playServices().isKeyTriggerFor(c.triggerIndex, side)) return true;
    return false;
}

// Every sender below ends here. The senders change no game state themselves: the effect comes from
// the apply function that handles the same code.
void send(uint16_t code, const uint8_t* payload, uint32_t length, bool guaranteed = true) {
    world::unitServices().sendCommand(code, payload, length, guaranteed);
}
// Takes the length from the array type, so the announced length cannot differ from the packed
// payload. The unpack functions depend on that, since they refuse any other length.
template <size_t N>
void send(uint16_t code, const std::array<uint8_t, N>& payload, bool guaranteed = true) {
    send(code, payload.data(), static_cast<uint32_t>(N), guaranteed);
}

// Clamps instead of wrapping: 40000 becomes 32767, where a plain cast would turn it into -25536
// and reverse the sign of an amount. The 64-bit parameter lets callers add two values first
// without overflow.
int16_t saturated16(int64_t value) {
    return static_cast<int16_t>(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX));
}

// ---- 450

// What every end of the game does first: the popup closes (unless it is the kind that stays)
// and the control panel shows the selection's card again.
void closeForGameEnd() {
    // The kept kind of popup is left open here, just as applyShowMessageWindow refuses to replace
    // it later.
    PlayServices& play = playServices();
    if (play.openPopupKind() != kMessagePopupKindKept) play.closePopup();
    play.resetPanelModeFromSelection();
    play.rebuildCommandCard();
}

// The game is decided for this machine's player, once.
void endGameForLocalPlayer(bool won) {
    // The first outcome to reach this point decides the game. Later ones, such as a defeat
    // arriving after a victory, are dropped, so the ending cannot start twice.
    if (game::gameOverFlag()) return;
    playServices().markGameOver();
    // Only a loss marks the local side as out. After a victory the flag stays clear, so
    // sideStillIn goes on counting the winner.
    if (!won) game::sideGameState(localSide()).out = 1;
    closeForGameEnd();
    if (won) {
        playServices().startVictory();
    } else {
        playServices().startDefeat();
    }
}

// A side counts while its slot is active and it has not been marked out, so unused slots never
// hold up the end of a game.
bool sideStillIn(int side) { return game::playerHeader(side).active && !game::sideGameState(side).out; }

// Another side is defeated: it leaves the game, or it was the last opponent and this machine's
// player has won.
void otherSideDefeated(int side) {
    game::SideGameState& state = game::sideGameState(side);
    // A repeated defeat of the same side stops here, so its message line and the handover of its
    // objects happen once.
    if (state.out) return;
    const int local = localSide();
    // Looks for any side still in besides the local one and the one just defeated. Allied sides
    // count as well, because only the side number is compared.
    bool opponentLeft = false;
    for (int s = 0; s < kPlayerSides && !opponentLeft; ++s)
        opponentLeft = s != local && s != side && sideStillIn(s);
    // With sides 0 and 1 in play and side 0 local, the defeat of side 1 leaves nobody else, so the
    // local player wins. In that case the function returns before side 1 is marked out, announced
    // or handed over. A local player who is already out cannot win this way and falls through to
    // the ordinary defeat.
    if (!opponentLeft && !game::sideGameState(local).out) {
        endGameForLocalPlayer(true);
        return;
    }
    // Must be set before the count below, which would otherwise still include the defeated side.
    state.out = 1;
    state.victory.shown = 0;
    // Counts the local side too. If sides 0, 1 and 3 remain after side 2 falls, the count is 3 and
    // the line is shown. If the local player is already out and one side remains, the count is 1
    // and nothing is announced.
    int stillIn = 0;
    for (int s = 0; s < kPlayerSides; ++s) stillIn += sideStillIn(s) ? 1 : 0;
    if (stillIn > 1) {
        // The stored name is copied as a fixed block that may fill all its bytes. The extra zeroed
        // byte ends the string even then.
        char name[game::kPlayerNameBytes + 1] = {};
        std::memcpy(name, state.playerName, game::kPlayerNameBytes);
        const std::string text = core::formatText(core::gameText(kDefeatedText), {name});
        playServices().showMessageLine(side, text, kSideLine, kDefeatLineTimeUnits, game::playerHeader(side).colour);
        if (side != local)
            playServices().announce(world::sidesAllied(side, local) ? kAllyDefeatedEvent : kEnemyDefeatedEvent);
    }
    // The host hands the side's objects over; its commands reach every machine.
    if (isHost()) world::abandonSide(runningWorld()->registry(), side);
}

// ---- 461

// One step of a scrolling view on one axis: 2 tiles while more than 1 away, else the last one.
int stepTowards(int from, int to) {
    // Never oversteps: from 10 to 15 the positions are 12, 14 and 15. Distances of 1, 0 and -1 all
    // land exactly on the target, which is what lets the loop in scrollViewTo end.
    const int distance = to - from;
    if (distance > 1) return from + 2;
    if (distance < -1) return from - 2;
    return to;
}

void scrollViewTo(int x, int y) {
    PlayServices& play = playServices();
    int cx = 0, cy = 0;
    // With no current centre there is no starting point for a scroll, so the view jumps straight
    // to the target.
    if (!play.viewCentre(cx, cy)) {
        play.centreViewOn(x, y);
        return;
    }
    // Both axes step together and the shorter one waits at its target: a move of 5 by 1 tiles
    // takes three frames. The position is advanced from cx and cy and not read back from the view,
    // so a view that stops short of the requested centre cannot keep the loop running. The handler
    // does not return until the scroll is finished.
    while (cx != x || cy != y) {
        cx = stepTowards(cx, x);
        cy = stepTowards(cy, y);
        play.centreViewOn(cx, cy);
        play.updateView();
        play.renderFrame();
        // The pause is left out after the last step, so no time is lost once the target is
        // reached.
        if (cx != x || cy != y) play.sleep(kViewScrollPauseMs);
    }
}

// ---- 454

world::Feature* placeFeature(world::WorldState& world, rules::TypeCode code, int x, int y) {
    // Returns null when the pool, the figure map or room for either object is missing, and then
    // leaves nothing half built. The footprint is not marked here; the caller does that once the
    // other objects have marked theirs.
    world::ObjectPool* pool = world.objectPool();
    world::FigureMap* map = world::figureMap();
    if (!pool || !map) return nullptr;
    // The figure comes first because the feature is created around it.
    world::FeatureFigure* figure = pool->spawnFeatureFigure();
    if (!figure) return nullptr;
    figure->init(code, 0, 0, 0, -1);
    world::Feature* feature = pool->spawnFeature(world::kNeutralSide, figure);
    if (!feature) {
        // The figure has no feature to belong to at this point, so it must go back to the pool
        // here or its place would stay taken.
        pool->releaseByType(figure);
        return nullptr;
    }
    // Turns the tile into the pixel at its centre: tile 3 with a width of 40, for example, would
    // give 3 * 40 + 20 = 140.
    const int px = x * world::kTileWidth + world::kTileWidth / 2;
    const int py = y * world::kTileHeight + world::kTileHeight / 2;
    figure->placeAt(px, py, feature);
    // The owner shows whether placeAt did its work. When it did, this block is skipped, so the
    // figure is not put into the row a second time.
    if (figure->owner != feature) {
        // Without a game view the figure is put in its row here.
        figure->owner = feature;
        figure->pixelX = static_cast<int16_t>(px);
        figure->pixelY = static_cast<int16_t>(py);
        figure->tileX = static_cast<int16_t>(x);
        figure->tileY = static_cast<int16_t>(y);
        // Comes after the position fields are set, since the row the figure belongs in follows
        // from its position.
        map->insertFigureInRow(figure);
    }
    return feature;
}

}  // namespace

// ---- writers and readers

std::array<uint8_t, 3> packSideOutcome(const SideOutcomeCommand& c) {
    // All the packers work alike: fields are appended in call order without padding, here 2 + 1 =
    // 3 bytes. The matching unpack function reads the same order and tests the same total, so a
    // changed field means changing both functions and both sizes.
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    out.i16(c.side);
    out.u8(c.won);
    return platform::fixedBytes<3>(bytes);
}

std::array<uint8_t, 10> packGiveResources(const GiveResourcesCommand& c) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    out.i16(c.side);
    for (int16_t amount : c.amounts) out.i16(amount);
    return platform::fixedBytes<10>(bytes);
}

std::array<uint8_t, 2> packTriggerSwitches(int16_t word) {
    // Written by hand with the low byte first, to suit the i16 read in unpackTriggerSwitches:
    // 0x1234 goes out as 0x34, 0x12.
    return {static_cast<uint8_t>(word & 0xFF), static_cast<uint8_t>(static_cast<uint16_t>(word) >> 8)};
}

std::array<uint8_t, 6> packPlayerTriggerAction(const PlayerTriggerActionCommand& c) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    // The side sits between the two values on the wire, whereas sendPlayerTriggerAction takes it
    // as its first argument.
    out.i16(c.firstValue);
    out.i16(c.side);
    out.i16(c.secondValue);
    return platform::fixedBytes<6>(bytes);
}

std::array<uint8_t, 10> packSpawnFeature(const SpawnFeatureCommand& c) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    out.i16(c.featureIndex);
    out.i32(c.x);
    out.i32(c.y);
    return platform::fixedBytes<10>(bytes);
}

std::array<uint8_t, 7> packAddMana(const AddManaCommand& c) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    out.i16(c.side);
    out.i16(c.mana);
    out.u8(c.toHero);
    out.i16(c.unitId);
    return platform::fixedBytes<7>(bytes);
}

std::array<uint8_t, 3> packStartRain(const StartRainCommand& c) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    out.u8(c.lightning);
    out.i16(c.strength);
    return platform::fixedBytes<3>(bytes);
}

std::array<uint8_t, 1> packLightningFlash() { return {1}; }

std::array<uint8_t, 3> packDayNight(const DayNightCommand& c) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    out.u8(c.toNight);
    out.i16(c.stepLength);
    return platform::fixedBytes<3>(bytes);
}

std::array<uint8_t, 45> packMessageWindow(const MessageWindowCommand& c) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    // The fixed fields take 1 + 4 + 4 + 2 + 2 before the name and 2 after it, 15 bytes in all.
    // That leaves 30 of the 45 for the name, which is sent at full width whatever its text length.
    out.u8(c.confirm);
    out.i32(c.actionSlot);
    out.i32(c.triggerIndex);
    out.i16(c.parameter);
    out.i16(c.actionType);
    out.bytes(c.name.data(), c.name.size());
    out.i16(c.side);
    return platform::fixedBytes<45>(bytes);
}

std::array<uint8_t, 8> packTriggerCall(const TriggerCallCommand& c) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    out.i32(c.triggerIndex);
    out.i32(c.actionSlot);
    return platform::fixedBytes<8>(bytes);
}

std::array<uint8_t, 11> packMoveView(const MoveViewCommand& c) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    out.i32(c.x);
    out.i32(c.y);
    out.u8(c.scroll);
    out.i16(c.side);
    return platform::fixedBytes<11>(bytes);
}

std::array<uint8_t, 14> packRevealArea(const RevealAreaCommand& c) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    out.i32(c.x);
    out.i32(c.y);
    out.i32(c.radius);
    out.i16(c.side);
    return platform::fixedBytes<14>(bytes);
}

std::array<uint8_t, 7> packTriggerFired(const TriggerFiredCommand& c) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    out.i32(c.triggerIndex);
    out.u8(c.firedByte);
    out.i16(c.firedCount);
    return platform::fixedBytes<7>(bytes);
}

std::array<uint8_t, 6> packCountdownAdd(const CountdownAddCommand& c) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    out.i32(c.seconds);
    out.i16(c.triggerIndex);
    return platform::fixedBytes<6>(bytes);
}

bool unpackSideOutcome(const uint8_t* payload, uint32_t length, SideOutcomeCommand& c) {
    // Every unpack function demands the exact length before reading. On a wrong length it returns
    // false with the command untouched, and the handler then drops the packet without any effect.
    if (length != 3) return false;
    platform::ByteReader in(payload, length);
    c.side = in.i16();
    c.won = in.u8();
    return in.ok();
}

bool unpackGiveResources(const uint8_t* payload, uint32_t length, GiveResourcesCommand& c) {
    if (length != 10) return false;
    platform::ByteReader in(payload, length);
    c.side = in.i16();
    for (int16_t& amount : c.amounts) amount = in.i16();
    return in.ok();
}

bool unpackTriggerSwitches(const uint8_t* payload, uint32_t length, int16_t& word) {
    if (length != 2) return false;
    platform::ByteReader in(payload, length);
    word = in.i16();
    return in.ok();
}

bool unpackPlayerTriggerAction(const uint8_t* payload, uint32_t length, PlayerTriggerActionCommand& c) {
    if (length != 6) return false;
    platform::ByteReader in(payload, length);
    c.firstValue = in.i16();
    c.side = in.i16();
    c.secondValue = in.i16();
    return in.ok();
}

bool unpackSpawnFeature(const uint8_t* payload, uint32_t length, SpawnFeatureCommand& c) {
    if (length != 10) return false;
    platform::ByteReader in(payload, length);
    c.featureIndex = in.i16();
    c.x = in.i32();
    c.y = in.i32();
    return in.ok();
}

bool unpackAddMana(const uint8_t* payload, uint32_t length, AddManaCommand& c) {
    if (length != 7) return false;
    platform::ByteReader in(payload, length);
    c.side = in.i16();
    c.mana = in.i16();
    c.toHero = in.u8();
    c.unitId = in.i16();
    return in.ok();
}

bool unpackStartRain(const uint8_t* payload, uint32_t length, StartRainCommand& c) {
    if (length != 3) return false;
    platform::ByteReader in(payload, length);
    c.lightning = in.u8();
    c.strength = in.i16();
    return in.ok();
}

bool unpackDayNight(const uint8_t* payload, uint32_t length, DayNightCommand& c) {
    if (length != 3) return false;
    platform::ByteReader in(payload, length);
    c.toNight = in.u8();
    c.stepLength = in.i16();
    return in.ok();
}

bool unpackMessageWindow(const uint8_t* payload, uint32_t length, MessageWindowCommand& c) {
    if (length != 45) return false;
    platform::ByteReader in(payload, length);
    c.confirm = in.u8();
    c.actionSlot = in.i32();
    c.triggerIndex = in.i32();
    c.parameter = in.i16();
    c.actionType = in.i16();
    // Copies the raw bytes, which may lack a terminating zero. The text should be taken through
    // messageName, which copes with that, and not read from the array directly.
    in.bytes(c.name.data(), c.name.size());
    c.side = in.i16();
    return in.ok();
}

bool unpackTriggerCall(const uint8_t* payload, uint32_t length, TriggerCallCommand& c) {
    if (length != 8) return false;
    platform::ByteReader in(payload, length);
    c.triggerIndex = in.i32();
    c.actionSlot = in.i32();
    return in.ok();
}

bool unpackMoveView(const uint8_t* payload, uint32_t length, MoveViewCommand& c) {
    if (length != 11) return false;
    platform::ByteReader in(payload, length);
    c.x = in.i32();
    c.y = in.i32();
    c.scroll = in.u8();
    c.side = in.i16();
    return in.ok();
}

bool unpackRevealArea(const uint8_t* payload, uint32_t length, RevealAreaCommand& c) {
    if (length != 14) return false;
    platform::ByteReader in(payload, length);
    c.x = in.i32();
    c.y = in.i32();
    c.radius = in.i32();
    c.side = in.i16();
    return in.ok();
}

bool unpackTriggerFired(const uint8_t* payload, uint32_t length, TriggerFiredCommand& c) {
    if (length != 7) return false;
    platform::ByteReader in(payload, length);
    c.triggerIndex = in.i32();
    c.firedByte = in.u8();
    c.firedCount = in.i16();
    return in.ok();
}

bool unpackCountdownAdd(const uint8_t* payload, uint32_t length, CountdownAddCommand& c) {
    if (length != 6) return false;
    platform::ByteReader in(payload, length);
    c.seconds = in.i32();
    c.triggerIndex = in.i16();
    return in.ok();
}

namespace {
std::string cutMessageName(const MessageWindowCommand& c) {
    // Reads at most one byte less than the array holds, so a name without a terminator is cut at
    // 29 characters instead of being read past its end.
    return std::string(c.name.data(), strnlen(c.name.data(), c.name.size() - 1));
}
}  // namespace

std::string messageName(const MessageWindowCommand& c) {
    std::string name = cutMessageName(c);
    // The name comes from another machine and is used to open a window, so one that fails the file
    // name check becomes empty. Callers who must tell that apart from a name that was empty to
    // begin with ask usableMessageName first.
    return platform::isSafeFileName(name) ? name : std::string();
}

bool usableMessageName(const MessageWindowCommand& c) {
    const std::string name = cutMessageName(c);
    // An empty name is allowed and the window still opens. Only a name that is present but fails
    // the check makes the handler refuse the command.
    return name.empty() || platform::isSafeFileName(name);
}

// ---- senders

void sendSideOutcome(int side, bool won) {
    send(kSideOutcomeCode, packSideOutcome({static_cast<int16_t>(side), static_cast<uint8_t>(won ? 1 : 0)}));
}

void sendGiveResources(int side, const int16_t amounts[4]) {
    GiveResourcesCommand c;
    c.side = static_cast<int16_t>(side);
    std::copy(amounts, amounts + 4, c.amounts);
    // The one sender here that passes false for guaranteed delivery; the others leave the default
    // of true.
    send(kGiveResourcesCode, packGiveResources(c), false);
}

void sendTriggerSwitches(int16_t word) { send(kTriggerSwitchesCode, packTriggerSwitches(word)); }

void sendPlayerTriggerAction(int side, int firstValue, int secondValue) {
    send(kPlayerTriggerActionCode,
         packPlayerTriggerAction({static_cast<int16_t>(firstValue), static_cast<int16_t>(side),
                                  static_cast<int16_t>(secondValue)}));
}

void sendSpawnFeature(int featureIndex, int x, int y) {
    send(kSpawnFeatureCode, packSpawnFeature({static_cast<int16_t>(featureIndex), x, y}));
}

void sendAddMana(int side, int mana, bool toHero, int32_t unitId) {
    // The amount is clamped to 16 bits because a wrapped value could turn a gift into a loss. The
    // unit id is simply narrowed to the 16 bits it has on the wire.
    send(kAddManaCode, packAddMana({static_cast<int16_t>(side), saturated16(mana), static_cast<uint8_t>(toHero ? 1 : 0),
                                    static_cast<int16_t>(unitId)}));
}

void sendStartRain(bool lightning, int strength) {
    send(kStartRainCode, packStartRain({static_cast<uint8_t>(lightning ? 1 : 0), static_cast<int16_t>(strength)}));
}

void sendLightningFlash() { send(kLightningFlashCode, packLightningFlash()); }

void sendDayNight(bool toNight, int stepLength) {
    send(kDayNightCode, packDayNight({static_cast<uint8_t>(toNight ? 1 : 0), saturated16(stepLength)}));
}

void sendMessageWindow(const MessageWindowCommand& c) { send(kMessageWindowCode, packMessageWindow(c)); }

void sendTriggerCall(int32_t triggerIndex, int32_t actionSlot) {
    send(kTriggerCallCode, packTriggerCall({triggerIndex, actionSlot}));
}

void sendMoveView(int side, int x, int y, bool scroll) {
    send(kMoveViewCode, packMoveView({x, y, static_cast<uint8_t>(scroll ? 1 : 0), static_cast<int16_t>(side)}));
}

void sendRevealArea(int side, int x, int y, int radius) {
    send(kRevealAreaCode, packRevealArea({x, y, radius, static_cast<int16_t>(side)}));
}

void sendTriggerFired(int triggerIndex, uint8_t firedByte, int16_t firedCount) {
    send(kTriggerFiredCode, packTriggerFired({triggerIndex, firedByte, firedCount}));
}

void sendCountdownAdd(int triggerIndex, int32_t seconds) {
    send(kCountdownAddCode, packCountdownAdd({seconds, static_cast<int16_t>(triggerIndex)}));
}

// ---- handlers

void applySideOutcome(const uint8_t* payload, uint32_t length, int32_t) {
    SideOutcomeCommand c;
    if (!runningWorld() || !unpackSideOutcome(payload, length, c)) return;
    // Only 0 and 1 are accepted as the outcome, so a malformed byte is dropped instead of being
    // read as a victory.
    if (!playerSide(c.side) || c.won > 1) return;
    const int local = localSide();
    if (c.side == local) {
        // The local side's own outcome is taken as it stands. For another side, a win ends the
        // game here at once, shared by an ally and lost by an opponent, while a defeat may leave
        // this game running.
        endGameForLocalPlayer(c.won != 0);
    } else if (c.won) {
        // Another side has won: with it, when it is an ally, else against it.
        endGameForLocalPlayer(world::sidesAllied(local, c.side));
    } else {
        otherSideDefeated(c.side);
    }
}

void applyGiveResources(const uint8_t* payload, uint32_t length, int32_t) {
    GiveResourcesCommand c;
    // The world is tested first, as in every handler here, because a command can still arrive when
    // no game is running. The side must be valid before it reaches the resource table.
    if (!runningWorld() || !unpackGiveResources(payload, length, c) || !validSide(c.side)) return;
    rules::addResources(c.side, c.amounts);
}

void applyTriggerSwitches(const uint8_t* payload, uint32_t length, int32_t) {
    int16_t word = 0;
    if (!runningWorld() || !unpackTriggerSwitches(payload, length, word)) return;
    playServices().setTriggerSwitchWord(word);
}

void applyPlayerTriggerAction(const uint8_t* payload, uint32_t length, int32_t) {
    PlayerTriggerActionCommand c;
    if (!runningWorld() || !unpackPlayerTriggerAction(payload, length, c)) return;
    // Acts only on the machine that plays the named side, and not when that machine is the host.
    if (!playerSide(c.side) || c.side != localSide() || isHost()) return;
    // The first value is the action slot, the second the trigger: a sound action of the table.
    PlayServices& play = playServices();
    // Limits what a received command can start: any action type other than playing a sound is
    // ignored. Note the order of arguments, trigger before action slot, the reverse of their order
    // in the payload.
    if (play.triggerActionType(c.secondValue, c.firstValue) != kPlaySoundActionType) return;
    play.runPlayerTriggerAction(c.side, c.secondValue, c.firstValue);
}

void applySpawnFeature(const uint8_t* payload, uint32_t length, int32_t) {
    SpawnFeatureCommand c;
    world::WorldState* world = runningWorld();
    if (!world || !unpackSpawnFeature(payload, length, c)) return;
    const rules::TypeTables& tables = rules::typeTables();
    // Takes the smaller of the loaded count and the table's fixed size, so an index that passes
    // the check below is inside the table even if the count is larger.
    const int rows = std::min<int>(tables.featureCount, rules::kFeatureTypeRows);
    // The tile check also matters to placeFeature, which narrows tile and pixel positions to 16
    // bits.
    if (c.featureIndex < 0 || c.featureIndex >= rows || !tileOnMap(*world, c.x, c.y)) return;
    world::Feature* feature = placeFeature(*world, tables.features[c.featureIndex].code, c.x, c.y);
    if (!feature) return;
    PlayServices& play = playServices();
    play.requestFullRedraw();
    // Every object marks the grid again; the new feature (outside the side lists) marks its
    // footprint after them.
    world->registry().remarkAllObjects();
    // Marking before remarkAllObjects would not do: the feature is in no side list, so that pass
    // would not mark it again.
    feature->markFootprint(1);
    play.redrawMinimapFeatures();
    play.markMinimapForUpdate();
}

void applyAddMana(const uint8_t* payload, uint32_t length, int32_t) {
    AddManaCommand c;
    world::WorldState* world = runningWorld();
    if (!world || !unpackAddMana(payload, length, c) || !validSide(c.side)) return;
    world::ObjectRegistry& registry = world->registry();
    // A side without a hero falls through to the unit branch even when the hero was asked for, so
    // the unit id in the command still counts then.
    if (c.toHero && registry.sideHero[c.side]) {
        rules::SideHeroRecord& record = rules::sideHeroRecord(c.side);
        // Summed in 64 bits and then clamped: 32000 + 1000 is stored as 32767 and does not wrap to
        // a negative amount.
        record.mana = saturated16(static_cast<int64_t>(record.mana) + c.mana);
        return;
    }
    if (!checkUnitSync(c.unitId)) return;
    world::GameObject* object = registry.findObject(c.unitId, c.side);
    // The kind must be tested before the cast below, which performs no check of its own. The side
    // is compared again on the object that was found.
    if (!object || object->side != c.side || object->kind != world::kUnit) return;
    world::addMana(static_cast<world::Unit&>(*object), c.mana, false);
}

void applyStartRain(const uint8_t* payload, uint32_t length, int32_t) {
    StartRainCommand c;
    if (!runningWorld() || !unpackStartRain(payload, length, c)) return;
    PlayServices& play = playServices();
    // Any nonzero byte selects the storm variant; the strength then picks one of three levels, 0
    // being the lightest.
    const bool storm = c.lightning != 0;
    switch (c.strength) {
        case 0:
            storm ? play.startLightStorm() : play.startLightRain();
            break;
        case 1:
            storm ? play.startMediumStorm() : play.startMediumRain();
            break;
        case 2:
            storm ? play.startHeavyStorm() : play.startHeavyRain();
            break;
        default:  // other strengths start nothing
            break;
    }
}

void applyLightningFlash(const uint8_t*, uint32_t length, int32_t) {
    // The scenario action behind it is the lightning flash.
    if (!runningWorld() || length != 1) return;
    // The payload byte is never read; its length of one is the only thing checked.
    playServices().lightningFlash();
}

void applyDayNight(const uint8_t* payload, uint32_t length, int32_t) {
    DayNightCommand c;
    if (!runningWorld() || !unpackDayNight(payload, length, c)) return;
    PlayServices& play = playServices();
    const bool day = play.isDay();
    // A request for the state that already holds does nothing, so a repeated command does not
    // begin the change again. Values other than 0 and 1 match neither branch.
    if (c.toNight == 1 && day) {
        play.beginNightfall(c.stepLength);
    } else if (c.toNight == 0 && !day) {
        play.beginDaybreak(c.stepLength);
    }
}

void applyShowMessageWindow(const uint8_t* payload, uint32_t length, int32_t) {
    MessageWindowCommand c;
    if (!runningWorld() || !unpackMessageWindow(payload, length, c)) return;
    game::OpenMessageWindows* windows = openWindowsOf(c.side);
    // Both checks stand before anything is recorded, so a refused command leaves no entry that a
    // later answer could match.
    if (!windows || !usableMessageName(c)) return;
    PlayServices& play = playServices();
    // A confirming window answers for a switch-setting message action of the table.
    if (c.confirm && play.triggerActionType(c.triggerIndex, c.actionSlot) != kSwitchMessageActionType) return;
    // Every machine keeps what the window will answer, so that the host can tell a real answer.
    if (c.confirm) rememberOpenWindow(*windows, c.actionSlot, c.triggerIndex);
    // Machines of other sides stop here, having only noted the window. The same note is kept where
    // the kept popup prevents the window from opening just below.
    if (c.side != localSide()) return;
    // The game-over window stays: the player must be able to leave the game.
    if (play.openPopupKind() == kMessagePopupKindKept) return;
    play.closePopup();
    play.openTriggerMessageWindow(messageName(c), c.confirm, c.actionSlot, c.triggerIndex);
    play.rebuildCommandCard();
    // The sound needs both the matching action type and a parameter of 1; the window itself opens
    // either way.
    if (c.actionType == kBingActionType && c.parameter == 1) play.playSoundFile("Bing.wav", play.soundVolume());
}

void applyTriggerCall(const uint8_t* payload, uint32_t length, int32_t sender) {
    TriggerCallCommand c;
    if (!runningWorld() || !unpackTriggerCall(payload, length, c)) return;
    PlayServices& play = playServices();
    if (play.triggerActionType(c.triggerIndex, c.actionSlot) != kSwitchMessageActionType) return;
    // A player's answer matches an open window of a side the sender plays, and closes it.
    if (game::OpenMessageWindow* answered = answeredWindow(c, sender)) {
        *answered = game::OpenMessageWindow{};
    } else if (!fromHost(sender) && !answersOwnKeyTrigger(c, sender)) {
        // Reached when no open window matches, the sender is not the host and it has no key
        // trigger of its own for this. As a matched entry is cleared above, a second copy of a
        // player's answer normally ends here too.
        return;
    }
    play.runTriggerCall(c.triggerIndex, c.actionSlot, 1);
}

void applyMoveView(const uint8_t* payload, uint32_t length, int32_t) {
    MoveViewCommand c;
    world::WorldState* world = runningWorld();
    if (!world || !unpackMoveView(payload, length, c)) return;
    // A command for another side, a tile off the map or a scroll byte above 1 is dropped whole;
    // the view does not move to a corrected position.
    if (c.side != localSide() || !tileOnMap(*world, c.x, c.y) || c.scroll > 1) return;
    if (c.scroll) {
        scrollViewTo(c.x, c.y);
    } else {
        playServices().centreViewOn(c.x, c.y);
    }
}

void applyRevealArea(const uint8_t* payload, uint32_t length, int32_t) {
    RevealAreaCommand c;
    world::WorldState* world = runningWorld();
    if (!world || !unpackRevealArea(payload, length, c)) return;
    if ((c.side != localSide() && c.side != kAnyoneSide) || !tileOnMap(*world, c.x, c.y)) return;
    // A negative radius becomes 0 and a huge one is cut to the maximum, so the size of the
    // revealed area stays bounded whatever the payload says. The command is still carried out.
    const int radius = std::clamp(c.radius, 0, kMaxRevealRadius);
    world::figureServices().revealSight(c.x, c.y, radius, 0, 4, 0);
}

void applyTriggerFired(const uint8_t* payload, uint32_t length, int32_t) {
    TriggerFiredCommand c;
    // The host ignores the command, so its own record of fired triggers is never overwritten by
    // it.
    if (!runningWorld() || !unpackTriggerFired(payload, length, c) || isHost()) return;
    PlayServices& play = playServices();
    // The index is checked against the triggers this machine has loaded, since it goes on to
    // select the one to change.
    if (c.triggerIndex < 0 || c.triggerIndex >= play.triggerCount()) return;
    play.setTriggerFired(c.triggerIndex, c.firedByte, c.firedCount);
}

void applyCountdownAdd(const uint8_t* payload, uint32_t length, int32_t) {
    CountdownAddCommand c;
    if (!runningWorld() || !unpackCountdownAdd(payload, length, c)) return;
    PlayServices& play = playServices();
    if (c.triggerIndex < 0 || c.triggerIndex >= play.triggerCount()) return;
    // Added in 64 bits and clamped before storing: a timer already at the 32-bit maximum stays
    // there when 60 seconds are added, where a plain sum would overflow. Negative seconds shorten
    // it.
    const int64_t timer = static_cast<int64_t>(play.triggerTimer(c.triggerIndex)) + c.seconds;
    play.setTriggerTimer(c.triggerIndex, static_cast<int32_t>(std::clamp<int64_t>(timer, INT32_MIN, INT32_MAX)));
    play.stampCountdownTimes();
    play.startCountdown(c.seconds, kNoSwitch);
    play.showMessageLine(-1, core::gameText(kCountdownExtendedText), kGlobalLine, kCountdownLineTimeUnits, 0);
}

void registerTriggerActionCommands() {
    // Each command sent above has its handler entered here. A new command needs its pack and
    // unpack pair, a sender, an apply function and a line in this list.
    registerCommandHandler(kSideOutcomeCode, &applySideOutcome);
    registerCommandHandler(kGiveResourcesCode, &applyGiveResources);
    registerCommandHandler(kTriggerSwitchesCode, &applyTriggerSwitches);
    registerCommandHandler(kPlayerTriggerActionCode, &applyPlayerTriggerAction);
    registerCommandHandler(kSpawnFeatureCode, &applySpawnFeature);
    registerCommandHandler(kAddManaCode, &applyAddMana);
    registerCommandHandler(kStartRainCode, &applyStartRain);
    registerCommandHandler(kLightningFlashCode, &applyLightningFlash);
    registerCommandHandler(kDayNightCode, &applyDayNight);
    registerCommandHandler(kMessageWindowCode, &applyShowMessageWindow);
    registerCommandHandler(kTriggerCallCode, &applyTriggerCall);
    registerCommandHandler(kMoveViewCode, &applyMoveView);
    registerCommandHandler(kRevealAreaCode, &applyRevealArea);
    registerCommandHandler(kTriggerFiredCode, &applyTriggerFired);
    registerCommandHandler(kCountdownAddCode, &applyCountdownAdd);
}

}  // namespace net
