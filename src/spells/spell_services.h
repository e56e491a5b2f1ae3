#pragma once
// What spell execution asks of the rest of the program: the game time, the local player's side,
// the floating texts and the failure burst over a caster's figure, the control panel's notice and
// the announcer, the windows a spell opens. One replaceable service object answers (the default
// answers are in audio/spells_spell_service_answers.cpp, those that open windows in
// frontend/spells_window_service_answers.cpp); tests install their own with `setSpellServices`.
#include <cstdint>

namespace world {
class ArmyFigure;
class Figure;
}  // namespace world

namespace spells {

class SpellServices {
public:
    virtual ~SpellServices() = default;

    // Game time in ms.
    virtual int32_t now();
    virtual int localSide();
    // A floating text over an army figure in a colour kind for a time (`showUnitText`).
    virtual void showUnitText(world::ArmyFigure& figure, const char* text, int kind, int ms);
    // The particle burst of a failed cast: at the figure's pixel position less its drawing
    // offset, in the row below the figure's tile.
    virtual void castFailureBurst(world::Figure& figure);
    // The control panel, when it exists, is told that an object changed (kind, side, id).
    virtual void notifyPanel(int kind, int side, int32_t id);
    // Announcement 2 (no army room) to the local player, its rate limit reset first.
    virtual void announceNoArmyRoom();
    // An exchange window titled with a spell's name at a rate, closing after one exchange, made
    // the open popup (an open one is kept), and the command card rebuilt.
    virtual void openSpellExchangeWindow(int spellId, int rate);
};

SpellServices& spellServices();
// Installs a replacement (null restores the default); the caller keeps ownership.
void setSpellServices(SpellServices* services);

}  // namespace spells
