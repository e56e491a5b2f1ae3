/*
 * Forwards a request to draw a control to the routine that its owner registered. The link is the
 * table customDraws, shared by both functions: registerCustomDrawRoutine fills in a row's routine,
 * and onCustomDraw finds the row by control identifier, tests its condition and calls the routine.
 * Rows start without a routine, so a control whose owner has not registered yet draws nothing.
 */
#include "ui/custom_draw.h"

#include "core/app_globals.h"
#include "game/game_mode.h"
#include "gfx/display.h"
#include "ui/game_screen_services.h"

namespace ui {
namespace {

// The owners' drawing routines by custom-draw identifier, and when each may draw.
enum class DrawCondition : uint8_t { Always, ControlPanel, RetinueScreen, AfterBattleRetinue };
struct CustomDrawEntry {
    int32_t identifier;
    DrawCondition condition;
    CustomDrawRoutine routine;
};

// Only identifiers listed here can be registered or drawn. The lookups stop at the first match, so
// an identifier must appear once; a second row for it would stay unreached.
CustomDrawEntry customDraws[] = {
    {21014, DrawCondition::Always, nullptr},             {21019, DrawCondition::Always, nullptr},
    {21039, DrawCondition::Always, nullptr},             {21043, DrawCondition::Always, nullptr},
    {21045, DrawCondition::Always, nullptr},             {21087, DrawCondition::ControlPanel, nullptr},
    {21287, DrawCondition::RetinueScreen, nullptr},      {21288, DrawCondition::RetinueScreen, nullptr},
    {21293, DrawCondition::AfterBattleRetinue, nullptr}, {21295, DrawCondition::AfterBattleRetinue, nullptr},
    {21476, DrawCondition::Always, nullptr},             {21526, DrawCondition::Always, nullptr},
    {21527, DrawCondition::Always, nullptr},             {21530, DrawCondition::Always, nullptr},
    {21535, DrawCondition::Always, nullptr},             {21539, DrawCondition::Always, nullptr},
    {21540, DrawCondition::Always, nullptr},             {21568, DrawCondition::Always, nullptr},
    {21541, DrawCondition::Always, nullptr},             {21543, DrawCondition::Always, nullptr},
    {21544, DrawCondition::Always, nullptr},             {21546, DrawCondition::Always, nullptr},
    {21548, DrawCondition::Always, nullptr},             {21549, DrawCondition::Always, nullptr},
    {21550, DrawCondition::Always, nullptr},             {21552, DrawCondition::Always, nullptr},
    {21553, DrawCondition::Always, nullptr},             {21555, DrawCondition::Always, nullptr},
    {21557, DrawCondition::Always, nullptr},             {21559, DrawCondition::Always, nullptr},
    {21560, DrawCondition::Always, nullptr},             {21562, DrawCondition::Always, nullptr},
    {21569, DrawCondition::Always, nullptr},             {21563, DrawCondition::Always, nullptr},
    {21564, DrawCondition::Always, nullptr},             {21566, DrawCondition::Always, nullptr},
    {21567, DrawCondition::Always, nullptr},
};

// A display that does not exist counts as not minimised, so the lookup still runs in that case.
bool displayMinimised() {
    const gfx::Display* display = core::appGlobals().display;
    return display && display->minimised;
}

}  // namespace

int onCustomDraw(const CustomDrawRequest& request) {
    if (displayMinimised()) return 0;
    for (const CustomDrawEntry& entry : customDraws) {
        if (entry.identifier != request.control) continue;
        bool allowed = true;
        // The condition is asked anew at each request, because the panel or screen may have opened
        // or closed since the routine was registered.
        switch (entry.condition) {
            case DrawCondition::Always: break;
            case DrawCondition::ControlPanel: allowed = gameScreenServices().controlPanelExists(); break;
            case DrawCondition::RetinueScreen: allowed = game::isRetinueScreenOpen(); break;
            case DrawCondition::AfterBattleRetinue: allowed = game::isAfterBattleRetinueOpen(); break;
        }
        // A failed condition or an empty routine skips the drawing quietly.
        if (allowed && entry.routine) entry.routine(request);
        return 0;
    }
    return 0;
}

// Replaces whatever routine the row held; null empties it again. False means that the identifier
// has no row and nothing was stored.
bool registerCustomDrawRoutine(int32_t identifier, CustomDrawRoutine routine) {
    for (CustomDrawEntry& entry : customDraws) {
        if (entry.identifier == identifier) {
            entry.routine = routine;
            return true;
        }
    }
    return false;
}

}  // namespace ui
