// The trigger actions: the dispatcher, the actions that travel as commands, the sounds, texts,
// windows and the countdown. The actions on the world's objects are in
// trigger_actions_world.cpp.
#include "campaign/trigger_actions.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "audio/sound_engine.h"
#include "campaign/game_outcome.h"
#include "campaign/trigger_action_targets.h"
#include "campaign/trigger_runtime.h"
#include "core/cfg_reader.h"
#include "game/game_setup.h"
#include "net/control_authority.h"
#include "net/net_session.h"
#include "net/play_services.h"
#include "net/player_commands.h"
#include "net/trigger_action_commands.h"
#include "platform/byte_io.h"
#include "platform/paths.h"
#include "rules/type_code.h"
#include "spells/effect_command.h"
#include "ui/card_commands.h"
#include "ui/conversation_window.h"
#include "ui/popup_window.h"
#include "ui/tutorial_text.h"
#include "view/world_effects.h"
#include "world/figures/figure_map.h"
#include "world/figures/figure_services.h"
#include "world/object_registry.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace campaign {
namespace {

// Decides how the actions that travel as commands are carried out. In kSend they go out through
// the net layer; in kLocalApply the message, view move and reveal actions are applied here for
// this machine's own side; in a mode that is neither, these three do nothing. The default is
// kSend, so whoever switches the mode for a firing must put it back, or later firings stay silent.
TriggerCommandMode gCommandMode = TriggerCommandMode::kSend;
// Replaceable through setConversationOpener, which turns null into the built-in player.
ConversationOpener gConversationOpener = &ui::playConversation;

// Compared with a strict less-than on each axis, so 24 tiles away counts as near and 25 does not.
// The reach is a square around the view centre, not a circle.
constexpr int kSoundReachTiles = 25;
// Highest value2 a sound action may carry, and the one that marks a loose file named with its
// folder.
constexpr int kLooseSoundSource = 3;
constexpr const char kLooseSoundFolder[] = "Data\\";
// The size of the array counts the closing zero, hence the minus one: "Data" and one backslash
// give 5.
constexpr size_t kLooseSoundFolderLength = sizeof kLooseSoundFolder - 1;
constexpr const char* kBingSound = "Bing.wav";
// -1 passes the check as well as the switches 0-15, so setTriggerSwitch can be handed -1 by a
// switch action.
constexpr int kLowestSwitch = -1;
constexpr int kHighestSwitch = 15;

bool validSwitch(int number) { return number >= kLowestSwitch && number <= kHighestSwitch; }

// The message window, view move and reveal of a guest's key trigger for this machine's own side
// are applied here alone, through the same handlers the commands reach.
bool appliesLocally(int player) {
    return gCommandMode == TriggerCommandMode::kLocalApply && player == net::localSide();
}

// The player id handed to the handlers as the sender; 0 when no session is active, so a game
// without a network still has a sender.
int32_t thisMachine() {
    const net::NetSession* session = net::activeSession();
    return session ? session->localPlayerId() : 0;
}

// Packs nothing itself: the caller passes the same bytes that would have gone over the wire, so
// the handler reads one layout whichever way the action arrives. N is fixed by the packed type, so
// the length always matches the data.
template <size_t N>
void applyHere(void (*apply)(const uint8_t*, uint32_t, int32_t), const std::array<uint8_t, N>& payload) {
    apply(payload.data(), static_cast<uint32_t>(N), thisMachine());
}

void sendCommand(uint16_t code, const std::vector<uint8_t>& payload) {
    world::unitServices().sendCommand(code, payload.data(), static_cast<uint32_t>(payload.size()), true);
}

// Plays at the player's current sound volume, read at the moment of the call.
void playBing() {
    net::PlayServices& play = net::playServices();
    play.playSoundFile(kBingSound, play.soundVolume());
}

// Asked before weather and light commands are sent. It tests only the sending machine, so nothing
// goes out when this one has no world effects.
bool worldEffectsExist() { return view::worldEffects() != nullptr; }

// The ending actions: on the firing machine, while the action's player is still in the game.
void runEnding(const TriggerAction& action, bool victory) {
    // Side 6 is let through here, unlike in sideInPlay. The range check stands before the state
    // lookup because the player value comes straight from the trigger data.
    if (action.player < 0 || action.player > kPlayerSideCount) return;
    // A side that is already out gets no second ending, so a later trigger can't start another
    // victory or defeat for it.
    if (game::sideGameState(action.player).out) return;
    net::PlayServices& play = net::playServices();
    // The panel mode is reset before the command card is rebuilt, and both happen before the
    // ending starts.
    play.resetPanelModeFromSelection();
    play.rebuildCommandCard();
    if (victory)
        startVictory();
    else
        startDefeat();
}

// The score counter command: the player in the second value, an operation and its value.
void sendCounter(int triggerIndex, int slot, int type, int16_t operation, bool withAmount) {
    // The type is checked again here, so each of the four counter actions sends only for a slot
    // that really holds its own type. For example, an add action with value2 2 and amount 50 sends
    // side 2, operation 2, value 50.
    const TriggerAction* action = actionOfType(triggerIndex, slot, type);
    if (!action || !sendsCommands()) return;
    net::VictoryCounterChange change;
    change.side = action->value2;
    change.operation = operation;
    // Showing and hiding carry no amount; 0 is sent whatever the action's data holds.
    change.value = withAmount ? action->amount : 0;
    sendCommand(net::kVictoryCounterCode, net::packVictoryCounter(change));
}

// The caster-less effect of a visual-effect action: its visual, sound and filters by kind.
struct VisualEffectRow {
    const char* visual;
    uint8_t targetCount;
    uint8_t spellKey;
    uint8_t sound;
    uint8_t sideFilter;
    uint8_t hpFilter;
};
// The action's parameter is the index into this table, so the order of the rows is part of the map
// data's meaning: moving a row changes what existing triggers show. Parameter 3, for example,
// picks "EZ00" with target count 1, spell key 63, sound 2 and both filters 0. New rows belong at
// the end; the range check follows the table's size.
constexpr VisualEffectRow kVisualEffects[] = {
    {"EZ06", 0, 27, 47, 2, 4}, {"EZ07", 0, 21, 23, 2, 4}, {"EZ09", 0, 39, 9, 2, 4},
    {"EZ00", 1, 63, 2, 0, 0},  {"EZ11", 1, 63, 9, 0, 0},  {"EZ02", 1, 63, 2, 0, 0},
};

}  // namespace

// ---- what the actions share

const TriggerAction* actionOfType(int triggerIndex, int slot, int type) {
    // The index is held against the in-use count rather than the table's size, so entries past
    // that count are never read. The pointer returned leads into the trigger table itself and is
    // good only as long as that table stays as it is.
    if (triggerIndex < 0 || triggerIndex >= activeTriggerCount() || slot < 0 || slot >= kTriggerActionSlots)
        return nullptr;
    const TriggerAction& action = triggerTable().triggers[triggerIndex].actions[slot];
    return action.inUse && action.type == type ? &action : nullptr;
}

bool triggerActionIs(int triggerIndex, int slot, int type) { return actionOfType(triggerIndex, slot, type) != nullptr; }

bool inTargetSet(const TriggerAction& action, int side) {
    // An action player of 6 is accepted: with kinds 1 and 3 it matches no side, since side is at
    // most 5, and with kinds 2 and 4 it matches all six.
    if (side < 0 || side >= kPlayerSideCount || action.player < 0 || action.player > kPlayerSideCount) return false;
    switch (action.targetKind) {
        case 0: return true;
        case 1: case 3: return side == action.player;
        // For action player 2 this gives sides 0, 1, 3, 4 and 5.
        case 2: case 4: return side != action.player;
        default: return false;
    }
}

bool sideInPlay(int side) {
    // The range test comes first and short-circuits, so the header and state lookups never see a
    // side outside 0-5.
    return side >= 0 && side < kPlayerSideCount && game::playerHeader(side).active == 1 &&
           !game::sideGameState(side).out;
}

std::string actionText(const TriggerAction& action) {
    // The length is bounded by the field because a text that fills it has no closing zero to stop
    // at.
    return std::string(action.text, strnlen(action.text, sizeof action.text));
}

bool sendsCommands() { return gCommandMode == TriggerCommandMode::kSend; }

void setTriggerCommandMode(TriggerCommandMode mode) { gCommandMode = mode; }
TriggerCommandMode triggerCommandMode() { return gCommandMode; }
// Passing null restores the default opener, so the stored pointer is never null.
void setConversationOpener(ConversationOpener opener) { gConversationOpener = opener ? opener : &ui::playConversation; }

// ---- the dispatcher

void runTriggerAction(TriggerRuntime&, int triggerIndex, int slot, int player) {
    // The same bounds as in actionOfType, needed here because the type isn't known yet. The
    // handlers look their action up again by index and type, so each can also be called without
    // going through this dispatcher. The player is passed on only where the result belongs to one
    // player or a caster side.
    if (triggerIndex < 0 || triggerIndex >= activeTriggerCount() || slot < 0 || slot >= kTriggerActionSlots) return;
    const TriggerAction& action = triggerTable().triggers[triggerIndex].actions[slot];
    if (!action.inUse) return;
    switch (action.type) {
        case kActionDamage: runActionDamage(triggerIndex, slot); return;
        case kActionGiveResource: runActionResources(triggerIndex, slot); return;
        case kActionSetSwitch: runActionSwitch(triggerIndex, slot, 0); return;
        case kActionVictory: runEnding(action, true); return;
        case kActionDefeat: runEnding(action, false); return;
        case kActionCreateUnits: runActionCreateUnits(triggerIndex, slot); return;
        case kActionVisualEffect: runActionVisualEffect(triggerIndex, slot, player); return;
        case kActionPlaySound: runActionPlaySound(triggerIndex, slot, player); return;
        case kActionPlaceFeature: runActionPlaceFeature(triggerIndex, slot); return;
        case kActionRemoveFeature: runActionRemoveFeature(triggerIndex, slot); return;
        case kActionAddMana: runActionAddMana(triggerIndex, slot); return;
        case kActionRain: runActionRain(triggerIndex, slot); return;
        case kActionLightningFlash: runActionLightning(triggerIndex, slot); return;
        case kActionDayNight: runActionDayNight(triggerIndex, slot); return;
        // Takes no account of the action's player or of the command mode.
        case kActionLeaveAsDefeat: leaveGameAsDefeat(); return;
        case kActionCreateNamedUnit: runActionCreateNamedUnit(triggerIndex, slot); return;
        case kActionMessage:
        // Both message types share one handler, which opens the window only; no switch is changed
        // on this path.
        case kActionMessageSetsSwitch: runActionMessage(triggerIndex, slot, player); return;
        case kActionMoveView: runActionMoveView(triggerIndex, slot, player); return;
        case kActionRedrawNamed: runActionRedrawNamed(triggerIndex, slot); return;
        case kActionReveal: runActionReveal(triggerIndex, slot, player); return;
        case kActionConversation: runActionConversation(triggerIndex, slot); return;
        case kActionCountdown: runActionCountdown(triggerIndex, slot); return;
        case kActionKillNamedUnit: runActionKillNamedUnit(triggerIndex, slot); return;
        case kActionTutorialText: runActionTutorialText(triggerIndex, slot, player); return;
        case kActionSetPlayerLevel: runActionPlayerValue(triggerIndex, slot); return;
        case kActionShowScoreCounter: runActionCounterOn(triggerIndex, slot); return;
        case kActionHideScoreCounter: runActionCounterOff(triggerIndex, slot); return;
        case kActionSetScoreCounter: runActionCounterSet(triggerIndex, slot); return;
        case kActionAddScoreCounter: runActionCounterAdd(triggerIndex, slot); return;
        default: return;  // 8-11, 19 and unknown types do nothing
    }
}

// ---- switches and the countdown (this machine only)

void runActionSwitch(int triggerIndex, int slot, int) {
    TriggerRuntime* runtime = triggerRuntime();
    const TriggerAction* action = actionOfType(triggerIndex, slot, kActionSetSwitch);
    // The fallback lets the same code serve a message action that sets a switch. The dispatcher
    // never comes here with that type, so that case is reached only by a direct call.
    if (!action) action = actionOfType(triggerIndex, slot, kActionMessageSetsSwitch);
    if (!runtime || !action || !validSwitch(action->amount)) return;
    // Parameter 1 clears the switch numbered by the amount; any other sets it.
    setTriggerSwitch(*runtime, action->amount, action->parameter != 1);
}

void runActionCountdown(int triggerIndex, int slot) {
    const TriggerAction* action = actionOfType(triggerIndex, slot, kActionCountdown);
    if (!action) return;
    // Minutes become seconds: 2 gives 120. The product is formed in 64 bits and then clamped, so a
    // large count can't overflow and a negative one becomes 0.
    const int64_t seconds = std::clamp<int64_t>(int64_t{action->value2} * 60, 0, INT32_MAX);
    // A number outside 0-15 becomes -1 rather than cancelling the countdown, so the clock still
    // starts.
    const int triggerSwitch = action->amount >= 0 && action->amount <= kHighestSwitch ? action->amount : -1;
    net::playServices().startCountdown(static_cast<int32_t>(seconds), triggerSwitch);
}

// ---- commands to every machine

void runActionResources(int triggerIndex, int slot) {
    const TriggerAction* action = actionOfType(triggerIndex, slot, kActionGiveResource);
    if (!action || !sendsCommands()) return;
    int16_t amounts[4] = {};
    // The parameter picks which of the four amounts is filled: parameter 2 with amount 100 gives
    // 0, 0, 100, 0. A parameter outside 0-3 leaves all four at zero, and the commands still go
    // out.
    if (action->parameter >= 0 && action->parameter < 4) amounts[action->parameter] = action->amount;
    // One command for each targeted side, whether or not that side is in play; sideInPlay isn't
    // asked here.
    for (int side = 0; side < kPlayerSideCount; ++side)
        if (inTargetSet(*action, side)) net::sendGiveResources(side, amounts);
}

void runActionAddMana(int triggerIndex, int slot) {
    const TriggerAction* action = actionOfType(triggerIndex, slot, kActionAddMana);
    world::ObjectRegistry* registry = world::objectRegistry();
    if (!action || !sendsCommands()) return;
    for (int side = 0; side < kPlayerSideCount; ++side) {
        if (!inTargetSet(*action, side)) continue;
        // For the narrower target kinds a side without a hero in the registry is passed over, and
        // with no registry none is served. Kind 0 skips this test and sends for all six sides.
        if (action->targetKind != 0 && !(registry && registry->sideHero[side])) continue;
        net::sendAddMana(side, action->amount, true, 0);
    }
}

void runActionRain(int triggerIndex, int slot) {
    const TriggerAction* action = actionOfType(triggerIndex, slot, kActionRain);
    if (!action || !sendsCommands() || !worldEffectsExist()) return;
    // Only parameter 1 gives true; every other value gives false.
    net::sendStartRain(action->parameter == 1, action->amount);
}

void runActionLightning(int triggerIndex, int slot) {
    if (!actionOfType(triggerIndex, slot, kActionLightningFlash) || !sendsCommands() || !worldEffectsExist()) return;
    net::sendLightningFlash();
}

void runActionDayNight(int triggerIndex, int slot) {
    const TriggerAction* action = actionOfType(triggerIndex, slot, kActionDayNight);
    if (!action || !sendsCommands() || !worldEffectsExist()) return;
    // Here 0 is the value that gives true, the reverse of the habit in the rain action, where 1
    // does.
    net::sendDayNight(action->parameter == 0, action->amount);
}

void runActionPlayerValue(int triggerIndex, int slot) {
    const TriggerAction* action = actionOfType(triggerIndex, slot, kActionSetPlayerLevel);
    if (!action || !sendsCommands()) return;
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    // The order of these two writes is the layout of the command, side value first and 16 bits
    // each; changing it on one end only would swap the fields for the receiver.
    out.i16(action->value2);
    out.i16(action->amount);
    sendCommand(net::kPlayerTypeCode, payload);
}

void runActionCounterOn(int triggerIndex, int slot) { sendCounter(triggerIndex, slot, kActionShowScoreCounter, 1, false); }
void runActionCounterOff(int triggerIndex, int slot) { sendCounter(triggerIndex, slot, kActionHideScoreCounter, 0, false); }
void runActionCounterSet(int triggerIndex, int slot) { sendCounter(triggerIndex, slot, kActionSetScoreCounter, 3, true); }
void runActionCounterAdd(int triggerIndex, int slot) { sendCounter(triggerIndex, slot, kActionAddScoreCounter, 2, true); }

void runActionVisualEffect(int triggerIndex, int slot, int player) {
    const TriggerAction* action = actionOfType(triggerIndex, slot, kActionVisualEffect);
    // The firing player becomes the caster side and is narrowed to a byte below, so it must be
    // within 0-6 first. Side 6 is allowed, although the sound action refuses it.
    if (!action || !sendsCommands() || player < 0 || player > kPlayerSideCount) return;
    if (action->parameter < 0 || action->parameter >= static_cast<int32_t>(std::size(kVisualEffects))) return;
    const VisualEffectRow& row = kVisualEffects[action->parameter];
    spells::EffectCommand command;
    // No figure casts the effect, so the side has to be given explicitly from the firing player.
    command.casterId = spells::kNoCaster;
    command.casterSide = static_cast<uint8_t>(player);
    command.resolveOnHost = 1;
    command.targetCount = row.targetCount;
    command.spellKey = row.spellKey;
    command.soundNumber = row.sound;
    command.sideFilter = row.sideFilter;
    command.hpFilter = row.hpFilter;
    command.casterVisual = rules::makeTypeCode(row.visual);
    command.duration = 0;
    command.pointX = static_cast<uint32_t>(action->pointX);
    command.pointY = static_cast<uint32_t>(action->pointY);
    ui::sendEffectCommand(command);
}

// ---- commands for one player

void runActionMessage(int triggerIndex, int slot, int player) {
    const TriggerAction* action = actionOfType(triggerIndex, slot, kActionMessage);
    // Which of the two types matched is remembered before the second lookup replaces the null. A
    // plain message is sent with slot and trigger index -1, while one that sets a switch carries
    // its own slot and index, so the window can be traced back to its action.
    const bool setsSwitch = !action;
    if (!action) action = actionOfType(triggerIndex, slot, kActionMessageSetsSwitch);
    if (!action) return;
    net::MessageWindowCommand c;
    c.confirm = setsSwitch ? 1 : 0;
    c.actionSlot = setsSwitch ? slot : -1;
    c.triggerIndex = setsSwitch ? triggerIndex : -1;
    c.parameter = static_cast<int16_t>(action->parameter);
    c.actionType = static_cast<int16_t>(action->type);
    const std::string name = actionText(*action);
    // At most one byte less than the field is copied, so a long name is cut short and never
    // reaches the last byte.
    std::memcpy(c.name.data(), name.data(), std::min(name.size(), c.name.size() - 1));
    c.side = static_cast<int16_t>(player);
    // A firing that neither sends nor applies for this machine's side falls through both branches
    // and shows nothing.
    if (sendsCommands())
        net::sendMessageWindow(c);
    else if (appliesLocally(player))
        applyHere(&net::applyShowMessageWindow, net::packMessageWindow(c));
}

void runActionMoveView(int triggerIndex, int slot, int player) {
    const TriggerAction* action = actionOfType(triggerIndex, slot, kActionMoveView);
    if (!action) return;
    // Any parameter but 0 asks for a smooth move.
    const bool smooth = action->parameter != 0;
    if (sendsCommands())
        net::sendMoveView(player, action->pointX, action->pointY, smooth);
    else if (appliesLocally(player))
        applyHere(&net::applyMoveView, net::packMoveView({action->pointX, action->pointY, static_cast<uint8_t>(smooth),
                                                          static_cast<int16_t>(player)}));
}

void runActionReveal(int triggerIndex, int slot, int player) {
    const TriggerAction* action = actionOfType(triggerIndex, slot, kActionReveal);
    // A negative action player means every player the trigger fires for; otherwise only the
    // matching one is served. With action player 2, a firing for player 3 reveals nothing.
    if (!action || (action->player >= 0 && action->player != player)) return;
    if (sendsCommands())
        net::sendRevealArea(player, action->pointX, action->pointY, action->amount);
    else if (appliesLocally(player))
        applyHere(&net::applyRevealArea,
                  net::packRevealArea({action->pointX, action->pointY, action->amount, static_cast<int16_t>(player)}));
}

// ---- sounds

void runActionPlaySound(int triggerIndex, int slot, int player) {
    const TriggerAction* action = actionOfType(triggerIndex, slot, kActionPlaySound);
    // Only the played sides 0-5 hear sounds; the neutral side 6 is turned away.
    if (!action || player < 0 || player >= kPlayerSideCount) return;
    // The sound is played directly when the firing is for this machine's own side, whatever the
    // command mode; the command at the end is a separate step.
    if (player == net::localSide()) {
        // Only the finder's sources; a loose file must still be a bare name in the data folder.
        const std::string text = actionText(*action);
        bool playable = action->value2 >= 0 && action->value2 <= kLooseSoundSource;
        // The name must be longer than the folder prefix, begin with it in any letter case, and
        // leave a plain file name after it. A text of "Data", a backslash and "horn" passes; the
        // bare prefix alone, at 5 characters, does not.
        if (action->value2 == kLooseSoundSource)
            playable = text.size() > kLooseSoundFolderLength &&
                       platform::equalsNoCase(std::string_view(text).substr(0, kLooseSoundFolderLength),
                                              kLooseSoundFolder) &&
                       platform::isSafeFileName(std::string_view(text).substr(kLooseSoundFolderLength));
        if (playable) {
            const world::SoundView view = world::figureServices().soundView();
            int volumeClass = 0, panClass = 0;
            // Parameter 1 places the sound at the action's point; any other value plays it as if
            // it came from the centre of the view.
            if (action->parameter == 1) {
                // The coordinates are widened to 64 bits before subtracting, so extreme values in
                // the trigger data can't overflow.
                if (std::abs(int64_t{action->pointX} - view.centreX) < kSoundReachTiles &&
                    std::abs(int64_t{action->pointY} - view.centreY) < kSoundReachTiles) {
                    volumeClass = world::soundDistanceIndex(view, action->pointX, action->pointY);
                    panClass = world::soundPanIndex(view, action->pointX);
                }
            } else {
                volumeClass = world::soundDistanceIndex(view, view.centreX, view.centreY);
                panClass = world::soundPanIndex(view, view.centreX);
            }
            // The stored text holds no extension, so it is added here for every source.
            const std::string name = text + ".wav";
            const int voice = audio::playSoundFile(name.c_str(), 0, false, 64.0f, 127, action->value2);
            audio::SoundEngine* engine = audio::soundEngine();
            const world::FigureMap* figures = world::figureMap();
            // A negative voice means nothing started, and the volume and pan tables live in the
            // figure map, so all three must be present before the voice is adjusted.
            if (voice >= 0 && engine && figures) {
                // Amount 1 keeps the volume the voice started with, while the pan below is set in
                // either case.
                if (action->amount != 1)
                    engine->setVoiceVolume(voice, figures->sounds.distanceVolumes[static_cast<size_t>(volumeClass)]);
                engine->setVoicePan(voice, figures->sounds.panTable[static_cast<size_t>(panClass)]);
            }
        }
    }
    // Stands outside the local branch so that the host also passes on firings for other players.
    // Only the host in send mode does so, which keeps guests from repeating the command.
    if (sendsCommands() && net::isHost()) net::sendPlayerTriggerAction(player, slot, triggerIndex);
}

// ---- windows and texts

void runActionConversation(int triggerIndex, int slot) {
    const TriggerAction* action = actionOfType(triggerIndex, slot, kActionConversation);
    if (!action || !gConversationOpener) return;
    const std::string name = actionText(*action);
    // Checked before any window is touched, so a bad or empty name leaves the open popup as it
    // was.
    if (name.empty() || !platform::isSafeFileName(name)) return;
    // The game-over window stays: the player must still be able to leave.
    if (ui::openPopupKind() != ui::kPopupGameOver) ui::closePopup();
    // Asked again because the step above merely skips closing the game-over window and doesn't
    // leave the method.
    if (ui::openPopupKind() == ui::kPopupGameOver) return;
    gConversationOpener(name.c_str());
}

void runActionTutorialText(int triggerIndex, int slot, int) {
    const TriggerAction* action = actionOfType(triggerIndex, slot, kActionTutorialText);
    if (!action) return;
    // The text hangs on the popup that is open at this moment. With none open the action is
    // dropped, and it is not kept for the next one.
    ui::PopupWindow* popup = ui::openPopupWindow();
    if (!popup) return;
    std::string text;
    // A text that can't be read ends the action before the balloon and the sound, so the bing is
    // never heard without its text.
    if (!ui::readTutorialText(actionText(*action).c_str(), text)) return;
    ui::attachHelpBalloon(*popup, text.c_str());
    if (action->parameter == 1) playBing();
}

}  // namespace campaign
