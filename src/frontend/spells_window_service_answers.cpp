// The answers of spell execution's services that open windows.
#include "spells/spell_services.h"
#include "spells/spell_texts.h"
#include "ui/exchange_window.h"
#include "ui/game_screen_services.h"

namespace spells {

void SpellServices::openSpellExchangeWindow(int spellId, int rate) {
    ui::openExchangeWindow(spellName(spellId), rate, true);
    ui::gameScreenServices().rebuildCommandCard();
}

}  // namespace spells
