// The default answers of the play services: the game's control panel, popups, minimap, view
// overlays and world effects, its sound sets, and the campaign's trigger table, runtime and
// actions.
#include "net/play_services.h"

#include "audio/announcer.h"
#include "audio/sound_engine.h"
#include "audio/sound_sets.h"
#include "campaign/game_outcome.h"
#include "campaign/trigger_actions.h"
#include "campaign/trigger_runtime.h"
#include "campaign/trigger_table.h"
#include "core/app_globals.h"
#include "platform/clock.h"
#include "ui/command_card.h"
#include "ui/control_panel.h"
#include "ui/game_over_window.h"
#include "ui/game_screen.h"
#include "ui/interface_event.h"
#include "ui/interface_manager.h"
#include "ui/inventory_window.h"
#include "ui/screen_state.h"
#include "ui/shop_window.h"
#include "ui/tutorial_window.h"
#include "ui/victory_conditions_window.h"
#include "view/game_view.h"
#include "view/minimap.h"
#include "view/view_overlays.h"
#include "view/world_effects.h"

namespace net {

namespace {
constexpr uint16_t kKeyTriggerCondition = 32;  // a key pressed

// Null while no game view exists. The popup and countdown methods below fetch the overlays anew on
// each call and test the pointer, so without a view a request does nothing and a query gives a
// neutral answer.
view::ViewOverlays* overlays() {
    view::GameView* view = view::gameView();
    return view ? &view->overlays() : nullptr;
}
}  // namespace

void PlayServices::playInterfaceClick() {
    // A negative handle in the click's slot, or no sound engine, leaves the click silent; neither
    // case is reported to the caller.
    const int32_t voice = audio::interfaceVoices()[audio::kClickVoice];
    if (audio::SoundEngine* engine = audio::soundEngine(); engine && voice >= 0) engine->playVoice(voice, 0, 0);
}

bool PlayServices::announce(int code) { return audio::announce(code); }
void PlayServices::shopEntrySold(int32_t shopId, int entry) { ui::shopEntrySold(shopId, entry); }
void PlayServices::shopEntryRestocked(int32_t shopId, int entry, int16_t item) {
    ui::shopEntryRestocked(shopId, entry, item);
}
void PlayServices::markGameOver() { campaign::markGameOver(); }
void PlayServices::markAllPlayersReady() { ui::gameScreen().allPlayersReady = 1; }

// The start handshake's screens on the program's interface manager.
void PlayServices::openScreen(int screen, int x, int y, int depth, int (*handler)(ui::InterfaceEvent& event)) {
    // Without an interface manager the request is dropped, as in closeScreen and the four setters
    // below. The caller gets no sign that no screen was opened.
    if (ui::InterfaceManager* manager = core::appGlobals().interface) manager->openScreen(screen, x, y, depth, handler);
}
void PlayServices::closeScreen(int screen) {
    if (ui::InterfaceManager* manager = core::appGlobals().interface) manager->closeScreen(screen);
}
void PlayServices::setLabelAlignment(int screen, int label, int index, int alignment) {
    if (ui::InterfaceManager* manager = core::appGlobals().interface)
        manager->setLabelAlignment(screen, label, index, alignment);
}
void PlayServices::setLabelText(int screen, int label, int index, const char* text) {
    if (ui::InterfaceManager* manager = core::appGlobals().interface) manager->setLabelText(screen, label, index, text);
}
void PlayServices::setControlPictureOffset(int screen, int control, int index, int x, int y) {
    if (ui::InterfaceManager* manager = core::appGlobals().interface)
        manager->setControlPictureOffset(screen, control, index, x, y);
}
void PlayServices::setControlState(int screen, int control, int index, int state) {
    if (ui::InterfaceManager* manager = core::appGlobals().interface)
        manager->setControlState(screen, control, index, state);
}
// The event's kind and control number are all that is compared, so the caller has to know already
// which screen the event belongs to.
bool PlayServices::isClickOn(const ui::InterfaceEvent& event, int control) const {
    return event.kind == ui::kEventClick && event.control == control;
}

void PlayServices::startVictory() { campaign::startVictory(); }
void PlayServices::startDefeat() { campaign::startDefeat(); }
void PlayServices::openTriggerMessageWindow(const std::string& name, int confirm, int32_t actionSlot,
                                            int32_t triggerIndex) {
    // The trigger index goes before the action slot here, the reverse of this method's own
    // parameters. Both are 32-bit integers, so a swapped pair would still compile.
    ui::openTutorialWindow(name, confirm != 0, triggerIndex, actionSlot);
}
void PlayServices::showStartWindow() { ui::openVictoryConditionsWindow(false); }
// With the game-over popup open this runs ui::endGameFromPicture; with another popup or none it
// does nothing.
void PlayServices::refreshGameOverWindow() {
    if (ui::openPopupKind() == ui::kPopupGameOver) ui::endGameFromPicture();
}

// The trigger actions, table and runtime of the game.
void PlayServices::runPlayerTriggerAction(int side, int triggerIndex, int actionSlot) {
    // The side moves from first to last place, and as all three are integers the compiler would
    // not notice a mix-up. The slot's type is not tested here; triggerActionType gives it.
    campaign::runActionPlaySound(triggerIndex, actionSlot, side);
}
void PlayServices::runTriggerCall(int32_t triggerIndex, int32_t actionSlot, int flag) {
    campaign::runActionSwitch(triggerIndex, actionSlot, flag);
}
// Gives -1 for an unused slot as well as for an index or slot out of range. The limit is the
// number of active triggers: with 5 active, index 4 is the last one read and index 5 gives -1.
int PlayServices::triggerActionType(int32_t index, int32_t slot) const {
    if (index < 0 || index >= campaign::activeTriggerCount() || slot < 0 || slot >= campaign::kTriggerActionSlots)
        return -1;
    const campaign::TriggerAction& action = campaign::triggerTable().triggers[index].actions[slot];
    return action.inUse ? action.type : -1;
}
// A trigger for every player answers true for each side. Whether it has already fired is not
// looked at, so a caller that cares has to test that itself.
bool PlayServices::isKeyTriggerFor(int32_t index, int side) const {
    if (index < 0 || index >= campaign::activeTriggerCount()) return false;
    const campaign::Trigger& trigger = campaign::triggerTable().triggers[index];
    return trigger.condition == kKeyTriggerCondition &&
           (trigger.player == campaign::kEveryPlayer || trigger.player == side);
}
int PlayServices::triggerCount() const { return campaign::activeTriggerCount(); }
// Overwrites the fired mark and the count with the given values. It neither runs the trigger's
// actions nor compares the values with the present ones.
void PlayServices::setTriggerFired(int index, uint8_t firedByte, int16_t firedCount) {
    if (index < 0 || index >= campaign::activeTriggerCount()) return;
    campaign::Trigger& trigger = campaign::triggerTable().triggers[index];
    trigger.done = firedByte;
    trigger.firedCount = firedCount;
}
// The 0 for an index out of range looks the same as a trigger whose time is 0; triggerCount tells
// the two apart.
int32_t PlayServices::triggerTimer(int index) const {
    if (index < 0 || index >= campaign::activeTriggerCount()) return 0;
    return campaign::triggerTable().triggers[index].time;
}
void PlayServices::setTriggerTimer(int index, int32_t seconds) {
    if (index < 0 || index >= campaign::activeTriggerCount()) return;
    campaign::triggerTable().triggers[index].time = seconds;
}
void PlayServices::setTriggerSwitchWord(int16_t word) {
    // Replaces all the switches at once. The cast keeps the bit pattern of the signed word, so -1
    // arrives as 65535 with all 16 bits set. Without a trigger runtime the word is lost.
    if (campaign::TriggerRuntime* runtime = campaign::triggerRuntime()) runtime->switches = static_cast<uint16_t>(word);
}

void PlayServices::rebuildCommandCard() {
    if (ui::ControlPanel* panel = ui::controlPanel()) ui::rebuildCommandCard(*panel, false);
}
// Takes the mode from the kind of the current selection, where setPanelMode takes it from the
// caller.
void PlayServices::resetPanelModeFromSelection() {
    if (ui::ControlPanel* panel = ui::controlPanel()) ui::setPanelValue(*panel, ui::kPanelMode, ui::selectionKind());
}
void PlayServices::setPanelMode(int mode) {
    if (ui::ControlPanel* panel = ui::controlPanel()) ui::setPanelValue(*panel, ui::kPanelMode, static_cast<int16_t>(mode));
}
void PlayServices::redrawPanelRegion(int region) {
    ui::ControlPanel* panel = ui::controlPanel();
    if (!panel) return;
    // The region -1 stands for the whole panel; other values are passed on without a range check.
    if (region == -1) ui::markPanelAllDirty(*panel);
    else ui::markPanelDirty(*panel, region);
}
bool PlayServices::controlPanelExists() const { return ui::controlPanel() != nullptr; }
// Gives the info mode and the panel mode the same value, so the two agree afterwards; setPanelMode
// changes the panel mode alone.
void PlayServices::setSelectionPanel(int mode) {
    ui::ControlPanel* panel = ui::controlPanel();
    if (!panel) return;
    ui::setPanelValue(*panel, ui::kInfoMode, static_cast<int16_t>(mode));
    ui::setPanelValue(*panel, ui::kPanelMode, static_cast<int16_t>(mode));
}
void PlayServices::notifyPanel(int kind, int side, int32_t id) {
    if (ui::ControlPanel* panel = ui::controlPanel())
        ui::onPanelNotification(*panel, ui::PanelNotice{static_cast<int16_t>(kind), side, id});
}

void PlayServices::flashMinimap(int tileX, int tileY, bool remember) {
    if (ui::ControlPanel* panel = ui::controlPanel()) ui::flashMinimapAt(*panel, tileX, tileY, remember);
}

// Asks the popup of the view's overlays and gives -1 without a view. refreshGameOverWindow asks
// ui::openPopupKind instead.
int PlayServices::openPopupKind() const {
    const view::ViewOverlays* o = overlays();
    return o ? o->popup().openPopupKind() : -1;
}
void PlayServices::itemTakeRefused(uint16_t, int32_t, int) {
    // The three arguments are ignored: whichever inventory window is open is told of the refusal,
    // and with none open nothing happens.
    if (ui::InventoryWindow* window = ui::openInventory()) window->takeRefused();
}

void PlayServices::closePopup() {
    if (view::ViewOverlays* o = overlays()) o->popup().closePopup();
}
void PlayServices::stampCountdownTimes() {
    if (view::ViewOverlays* o = overlays()) o->countdown().stampCountdownTimes();
}
void PlayServices::startCountdown(int32_t seconds, int triggerSwitch) {
    if (view::ViewOverlays* o = overlays()) o->countdown().startCountdown(seconds, triggerSwitch);
}
// Passes -1 in the place of the trigger switch and goes through the two-argument form, so both
// forms share its test for a view.
void PlayServices::startCountdown(int seconds) { startCountdown(static_cast<int32_t>(seconds), -1); }
bool PlayServices::countdownShown() const {
    const view::ViewOverlays* o = overlays();
    return o && o->countdown().isCountdownShown();
}
// The 0 given without a view does not tell whether a countdown is shown; countdownShown answers
// that. The same holds for countdownElapsed.
int32_t PlayServices::countdownDuration() const {
    const view::ViewOverlays* o = overlays();
    return o ? o->countdown().countdownDuration() : 0;
}
int32_t PlayServices::countdownElapsed() const {
    const view::ViewOverlays* o = overlays();
    return o ? o->countdown().countdownElapsed() : 0;
}
// Takes milliseconds where startCountdown takes seconds: a countdown of a minute and a half is 90
// there and 90000 here.
void PlayServices::setCountdownDuration(int32_t ms) {
    if (view::ViewOverlays* o = overlays()) o->countdown().setCountdownDuration(ms);
}
void PlayServices::setCountdownElapsed(int32_t ms) {
    if (view::ViewOverlays* o = overlays()) o->countdown().setCountdownElapsed(ms);
}

bool PlayServices::isGameTimerArmed() const { return ui::isGameTimerArmed(); }
int PlayServices::gameTimerSeconds() const { return ui::gameTimerSeconds(); }

void PlayServices::sleep(uint32_t ms) { platform::sleepMs(ms); }
void PlayServices::redrawMinimapFeatures() { view::drawMinimapFeatureIcons(); }
void PlayServices::markMinimapForUpdate() { view::markMinimapDirty(); }
// The minimap is the one screen closed here; an open popup needs closePopup.
void PlayServices::closeGameScreens() { view::closeMinimap(); }
void PlayServices::replaceInSelectionGroups(int32_t oldId, int32_t newId) {
    ui::screenState().groups.replaceInSelectionGroups(oldId, newId);
}

void PlayServices::showMessageLine(int side, const std::string& text, int positionKind, int timeUnits, int colour) {
    view::WorldEffects* effects = view::worldEffects();
    if (!effects) return;
    view::MessageLines& lines = effects->messageLines();
    // The text is stored under the side first, because showMessageLine is given the side but no
    // text and relies on what was stored. Passing a C string cuts the text at an embedded zero
    // byte.
    lines.setMessageLineText(text.c_str(), side);
    lines.showMessageLine(positionKind, timeUnits, colour, side);
}

namespace {
// Calls the step with the weather of the current world effects, or skips it when there are none.
// The weather requests below share this one test, so a request made before the effects exist is
// lost and not kept for later.
template <typename Step>
void withWeather(Step step) {
    if (view::WorldEffects* effects = view::worldEffects()) step(effects->weather());
}
}  // namespace

void PlayServices::startLightRain() { withWeather([](view::Weather& w) { w.startLightRain(); }); }
void PlayServices::startMediumRain() { withWeather([](view::Weather& w) { w.startMediumRain(); }); }
void PlayServices::startHeavyRain() { withWeather([](view::Weather& w) { w.startHeavyRain(); }); }
void PlayServices::startLightStorm() { withWeather([](view::Weather& w) { w.startLightStorm(); }); }
void PlayServices::startMediumStorm() { withWeather([](view::Weather& w) { w.startMediumStorm(); }); }
void PlayServices::startHeavyStorm() { withWeather([](view::Weather& w) { w.startHeavyStorm(); }); }
void PlayServices::stopPrecipitation() { withWeather([](view::Weather& w) { w.stopPrecipitation(); }); }
void PlayServices::lightningFlash() { withWeather([](view::Weather& w) { w.requestLightningFlash(); }); }
void PlayServices::applyWeatherKind(int kind) { withWeather([kind](view::Weather& w) { w.applyWeatherKind(kind); }); }

bool PlayServices::isPrecipitating() const {
    const view::WorldEffects* effects = view::worldEffects();
    return effects && effects->weather().isPrecipitating();
}

bool PlayServices::dayNightFading() const {
    const view::WorldEffects* effects = view::worldEffects();
    // True for a fade in either direction, towards day or towards night; without world effects
    // there is no fade to report.
    return effects && effects->dayNight().state().fadeDirection != view::DayNight::kFadeNone;
}

bool PlayServices::isDay() const {
    const view::WorldEffects* effects = view::worldEffects();
    // Without world effects the answer is day, so callers see daylight as the normal state, while
    // isPrecipitating and dayNightFading answer false in that case.
    return !effects || effects->dayNight().isDay();
}

void PlayServices::beginDaybreak(int stepLength) {
    if (view::WorldEffects* effects = view::worldEffects()) effects->dayNight().beginDaybreak(stepLength);
}

void PlayServices::beginNightfall(int stepLength) {
    if (view::WorldEffects* effects = view::worldEffects()) effects->dayNight().beginNightfall(stepLength);
}

void PlayServices::receiveChatLine(const uint8_t* payload, uint32_t length, int32_t sender) {
    // A chat line that arrives while there are no world effects is dropped; nothing here holds it
    // until they exist.
    if (view::WorldEffects* effects = view::worldEffects()) effects->messageLines().receiveChatLine(payload, length, sender);
}

}  // namespace net
