#pragma once
// The spell book window (popup kind 2): the local player's hero's spells one school at a time,
// ten rows of icons and names, the hero's mana and school level, and for the spell under the
// pointer its cost, description, chances per level and hotkey. A click on a castable spell, or
// its digit key, starts the cast.
#include <cstddef>
#include <cstdint>

#include "ui/popup_window.h"
#include "ui/spell_casting.h"
#include "ui/unit_card_actions.h"

namespace world {
class Unit;
}

namespace ui {

constexpr int kSpellBookWidth = 613, kSpellBookHeight = 445;
constexpr int kSpellBookRows = 10;
// "EMDI": frames 0-15 a school's icon, 16 the icon of a spell the hero does not know.
constexpr int kUnknownSpellIconFrame = 16;
// Keys are ignored this long after the book opens.
constexpr uint32_t kSpellBookKeyDelayMs = 150;

// The school the spell book shows first; it survives the window.
int16_t& lastSpellSchool();
// The count of animation steps of all spell books (modulo 10): every tenth step refreshes the
// affordable flags.
int16_t& spellBookTickCounter();

// Fills a text of the language folder that stands for a format: each "%d" takes the next of
// `count` numbers, "%%" gives "%"; anything else, another conversion or a "%d" beyond the
// numbers too, is copied as it stands, so that a text never reads more than the numbers given.
void fillTextNumbers(char* out, size_t size, const char* format, const int* numbers, int count);

class SpellBookWindow : public PopupWindow, public SpellCastSource {
public:
    explicit SpellBookWindow(const SpellBookRecord& subject);

    bool onMouseMove(const InterfaceEvent& event) override;
    bool onButtonDown(const InterfaceEvent& event) override;
    bool onButtonUp(const InterfaceEvent& event) override;
    bool onTick(const InterfaceEvent& event) override;
    bool onKey(const InterfaceEvent& event) override;
    bool onSetCursor(const InterfaceEvent& event) override;
    void draw(int x, int y, int width, int height) override;
    void checkSubject() override;
    // A cast that asks for a map point keeps the panel mode when the book closes.
    void keepPanelModeOnClose() override { keepPanelMode = 1; }

    // Recomputes the affordable flags from the local side's hero mana; true when any changed.
    bool refreshAffordableSpells();
    // Whether row r (0-9) of the shown school is known and affordable.
    bool castable(int row) const;
    // The spell row at a screen point (0-9), -1 outside the rows.
    int rowAt(int px, int py) const;
    bool overCloseButton(int px, int py) const;
    // The chance lines of a spell as the right pane shows them: up to four pairs of level and
    // percent; answers their count.
    static int chanceLines(int count, int percent, int (&levels)[4], int (&percents)[4]);

    uint8_t keepPanelMode = 0;
    int16_t backgroundAnimation = -1;  // "EMDS"
    int16_t closeButtonAnimation = -1;  // "EMDC"
    int16_t iconAnimation = -1;  // "EMDI"
    CloseButton closeButton;
    uint8_t castStarted = 0;
    int16_t school = 0;
    int16_t animationCounter = 0;  // 0-16, a step every 100 ms
    uint32_t nextTick = 0;
    int16_t hoverRow = -1;
    uint32_t openedAt = 0;
    int16_t shownMana = 0;
    SpellBookRecord subject;

private:
    // The caster when it still exists for the local side.
    world::Unit* caster() const;
    void stepSchool(int direction);
};

// Opens the book on a subject as the popup; answers it, or null when another popup kept the slot.
PopupWindow* constructSpellBookWindow(const SpellBookRecord& subject);

}  // namespace ui
