/*
 * Shows the hero's spells as a popup and turns clicks, digit keys and function keys into casts and
 * hotkey bindings. Handlers subtract the window's origin from a screen point, rowAt and castable
 * turn it into a spell of the shown school, and beginCast takes over from there. The window keeps
 * its own copy of the subject record, whose affordable flags onTick recomputes from the hero's
 * mana. The shown school and the tick counter live in spells::pendingCast(), so they outlast the
 * window. A click starts the cast on press and closes the book on release, while a digit key
 * closes the book first and then casts.
 */
#include "ui/spell_book_window.h"

#include <cstdio>
#include <memory>

#include "core/game_text.h"
#include "net/control_authority.h"
#include "platform/clock.h"
#include "rules/side_hero_record.h"
#include "rules/special_skills.h"
#include "spells/pending_cast.h"
#include "spells/spell_revision.h"
#include "spells/spell_texts.h"
#include "ui/command_card.h"
#include "ui/ingame_window_parts.h"
#include "ui/key_map.h"
#include "ui/screen_state.h"
#include "view/game_view.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/unit_mana.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace ui {
namespace {

constexpr int kKeyEscape = 27;
constexpr int kKeyF1 = 266, kKeyF8 = 273;
constexpr int kFirstSchoolKeyAction = 2;  // actions 2-17: the 16 school keys
constexpr WidthPlaces kPlaces = {{494, 285}, {334, 185}, {206, 90}, {94, 2}};
constexpr int kCloseX = 288, kCloseY = 382, kCloseSize = 30;
// The school arrows (inclusive bounds).
constexpr int kPreviousLeft = 51, kPreviousRight = 120, kPreviousTop = 20, kPreviousBottom = 81;
constexpr int kNextLeft = 479, kNextRight = 548, kNextTop = 19, kNextBottom = 80;
// The spell rows: hit-tested over x 45-268, y 100-329; the cursor area reaches x 492.
constexpr int kRowsLeft = 45, kRowsRight = 268, kRowsTop = 100, kRowsBottom = 329, kCursorRight = 492;
// Ten rows of 23 pixels fill y 100-329 exactly: the last pixel gives (329 - 100) / 23 = 9. A
// change of the step or the bounds has to keep the two in line.
constexpr int kRowStep = 23;
constexpr int kIconX = 47, kIconY = 104, kNameX = 73, kNameY = 102;
constexpr int kManaText = 904, kLevelText = 905;
constexpr int kPaneX = 443, kPaneFont = 11;
constexpr int kCostY = 109;
constexpr int kDescriptionY[spells::kSpellDescriptionLines] = {134, 152, 170, 188};
constexpr int kChanceY[4] = {220, 238, 256, 274};
constexpr int kHotkeyY = 300;
constexpr uint32_t kAnimationStepMs = 100;
constexpr int kAnimationFrames = 17;
// At 100 ms a step this makes about one look a second.
constexpr int kRefreshEvery = 10;  // animation steps between two looks at the mana

uint32_t nowMs() { return platform::timeGetTime(); }
int localSide() { return static_cast<int>(net::localSide()); }
int schoolCount() { return spells::spellRevision().schoolCount; }
int spellCount() { return spells::spellRevision().spellCount; }

world::Unit* livingLocalHero() { return world::currentLivingHero(localSide()); }

// The local side's hero record's level in a school.
int schoolLevel(int school) {
    if (school < 0 || school >= rules::SideHeroRecord::kSchools) return 0;
    return rules::sideHeroRecord(localSide()).spellSchools[school];
}

// The range check comes first, so the tier is never asked for a spell outside the current
// revision.
bool spellKnown(int spell) { return spell >= 0 && spell < spellCount() && rules::knownSpellTier(localSide(), spell) > 0; }

bool inside(int rx, int ry, int left, int top, int right, int bottom) {
    return rx >= left && rx <= right && ry >= top && ry <= bottom;
}

}  // namespace

int16_t& lastSpellSchool() { return spells::pendingCast().lastSpellSchool; }

int16_t& spellBookTickCounter() { return spells::pendingCast().bookTicks; }

// Text that does not fit is cut. The format "%d: %d%%" with the numbers 3 and 70 gives "3: 70%".
void fillTextNumbers(char* out, size_t size, const char* format, const int* numbers, int count) {
    size_t n = 0;
    int next = 0;
    auto put = [&](char c) {
        // One byte stays free for the terminator, and with size 0 nothing is written at all.
        if (n + 1 < size) out[n++] = c;
    };
    for (const char* p = format ? format : ""; *p; ++p) {
        if (p[0] == '%' && p[1] == '%') {
            put('%');
            ++p;
        } else if (p[0] == '%' && p[1] == 'd' && next < count) {
            char digits[16];
            std::snprintf(digits, sizeof digits, "%d", numbers[next++]);
            for (const char* d = digits; *d; ++d) put(*d);
            ++p;
        } else {
            // A lone '%' at the end of the text also lands here: the tests above then read the
            // terminator as p[1], which matches neither case.
            put(*p);
        }
    }
    if (size > 0) out[n] = '\0';
}

// ---- the window

SpellBookWindow::SpellBookWindow(const SpellBookRecord& record) : PopupWindow(kSpellBookWidth, kSpellBookHeight, 0, 0) {
    popupKind = kPopupSpellBook;
    placeByScreenWidth(*this, kPlaces);
    backgroundAnimation = popupAnimation("EMDS");
    closeButtonAnimation = popupAnimation("EMDC");
    iconAnimation = popupAnimation("EMDI");
    school = lastSpellSchool();
    // The remembered school may lie outside the current revision's count, so it is checked before
    // it serves as an index.
    if (school < 0 || school >= schoolCount()) school = 0;
    nextTick = nowMs() + kAnimationStepMs;
    // The last school stays while the living hero has a level in it; otherwise the strongest.
    if (!livingLocalHero() || schoolLevel(school) <= 0) {
        // The strict comparison lets the lowest school win a tie: levels 0, 3, 5, 5 choose school
        // 2. When no school has a level, the current one stays.
        int best = school, bestLevel = 0;
        for (int s = 0; s < schoolCount(); ++s)
            if (schoolLevel(s) > bestLevel) best = s, bestLevel = schoolLevel(s);
        school = static_cast<int16_t>(best);
        lastSpellSchool() = school;
    }
    hoverRow = -1;
    subject = record;
    // Flags that came with the record are dropped; the refresh below computes them from the
    // present mana.
    subject.affordable.fill(0);
    refreshAffordableSpells();
    openedAt = nowMs();
}

// The hero is looked up by id at each call instead of being kept as a pointer, so callers must
// expect null once the object is gone. The kind is checked before the cast to Unit.
world::Unit* SpellBookWindow::caster() const {
    world::ObjectRegistry* registry = world::objectRegistry();
    world::GameObject* object = registry ? registry->findObject(subject.heroId, localSide()) : nullptr;
    return object && object->kind == world::kUnit ? static_cast<world::Unit*>(object) : nullptr;
}

bool SpellBookWindow::refreshAffordableSpells() {
    bool changed = false;
    world::Unit* hero = livingLocalHero();
    const int mana = hero ? world::unitServices().heroMana(localSide()) : 0;
    for (int spell = 0; spell < kSpellBookSpells; ++spell) {
        // Without a living hero, and for spells beyond the revision's count, the flag becomes 0;
        // the hero test must stay first because the cost dereferences it. The flag says nothing
        // about whether the spell is known, which is why castable tests both arrays.
        const uint8_t affordable = hero && spell < spellCount() && mana >= world::spellManaCost(*hero, spell) ? 1 : 0;
        uint8_t& flag = subject.affordable[static_cast<size_t>(spell)];
        changed = changed || flag != affordable;
        flag = affordable;
    }
    return changed;
}

bool SpellBookWindow::castable(int row) const {
    // rowAt's -1 ends here, so its result can be passed on unchecked.
    if (row < 0 || row >= kSpellBookRows) return false;
    const size_t spell = static_cast<size_t>(school * kSpellsPerSchool + row);
    return spell < subject.spells.size() && subject.spells[spell] && subject.affordable[spell];
}

int SpellBookWindow::rowAt(int px, int py) const {
    const int rx = px - x, ry = py - y;
    if (!inside(rx, ry, kRowsLeft, kRowsTop, kRowsRight, kRowsBottom)) return -1;
    // With the bounds checked, the division gives the row directly: 46 pixels below the top edge
    // is 46 / 23 = row 2.
    const int row = (ry - kRowsTop) / kRowStep;
    return row < kSpellBookRows ? row : -1;
}

bool SpellBookWindow::overCloseButton(int px, int py) const {
    return overPart(*this, px, py, kCloseX, kCloseY, kCloseSize, kCloseSize);
}

// The first pair is the given level with its own percentage, and each lower level adds 50 points,
// up to 100. The list ends at 100 percent, at level 1 or after four pairs. Level 4 at 30 percent
// gives 4/30, 3/80 and 2/100. At least one pair is written, even for a count of 0.
int SpellBookWindow::chanceLines(int count, int percent, int (&levels)[4], int (&percents)[4]) {
    int lines = 0;
    levels[lines] = count;
    percents[lines++] = percent;
    for (int level = count - 1; percent < 100 && lines < 4 && level > 0; --level) {
        percent = percent < 50 ? percent + 50 : 100;
        levels[lines] = level;
        percents[lines++] = percent;
    }
    return lines;
}

// Moves to the next school whose first spell is known. hoverRow stays, so the right pane goes on
// to the same row of the new school.
void SpellBookWindow::stepSchool(int direction) {
    const int schools = schoolCount();
    int s = school;
    // The step limit ends the search when no school has its first spell known.
    for (int step = 0; step < kSpellBookSchools; ++step) {
        // Adding the count before the modulo keeps the value from going negative: with 16 schools,
        // going back from 0 gives (0 - 1 + 16) % 16 = 15.
        s = (s + direction + schools) % schools;
        if (spellKnown(s * kSpellsPerSchool)) break;
    }
    school = static_cast<int16_t>(s);
    lastSpellSchool() = school;
    invalidate();
}

bool SpellBookWindow::onMouseMove(const InterfaceEvent& event) {
    if (dragBoxGuard()) return false;
    hideInfoOverPopup(*this, event);
    // The look is compared before and after, so that moving within the button does not repaint the
    // window each time.
    const uint8_t look = closeButton.look;
    closeButton.hover(overCloseButton(event.x, event.y));
    if (closeButton.look != look) invalidate();
    const int row = rowAt(event.x, event.y);
    // Leaving the rows does not clear hoverRow: the pane keeps the last spell, and F1-F8 can still
    // bind it.
    if (row >= 0 && row != hoverRow) {
        hoverRow = static_cast<int16_t>(row);
        invalidate();
    }
    return false;
}

bool SpellBookWindow::onButtonDown(const InterfaceEvent& event) {
    if (dragBoxGuard()) return false;
    if (overCloseButton(event.x, event.y)) return closeButton.press(*this);
    const int rx = event.x - x, ry = event.y - y;
    if (contains(event.x, event.y) && inside(rx, ry, kPreviousLeft, kPreviousTop, kPreviousRight, kPreviousBottom)) {
        stepSchool(-1);
        return true;
    }
    if (contains(event.x, event.y) && inside(rx, ry, kNextLeft, kNextTop, kNextRight, kNextBottom)) {
        stepSchool(1);
        return true;
    }
    if (!contains(event.x, event.y)) return false;
    closeButton.pressedInside = 1;
    const int row = rowAt(event.x, event.y);
    if (castable(row)) {
        world::Unit* hero = caster();
        // Set before the call and whatever beginCast answers, so the next release closes the book.
        // The caster may be null here, which beginCast refuses. Passing this window lets a cast at
        // a map point call keepPanelModeOnClose before that release.
        castStarted = 1;
        beginCast(hero, school * kSpellsPerSchool + row, this);
    }
    return true;
}

bool SpellBookWindow::onButtonUp(const InterfaceEvent& event) {
    // This comes before the drag box guard, so the release after a cast closes the book in any
    // case.
    if (castStarted) {
        closeButton.pressedOnButton = closeButton.pressedInside = 0;
        // After a cast that waits for a map point the panel is already in its picking mode;
        // restoring the old panel would undo that.
        if (keepPanelMode) closePopup();
        else closeAndRestorePanel();
        return true;
    }
    if (dragBoxGuard()) return false;
    return releaseClosingOnButton(*this, closeButton, overCloseButton(event.x, event.y), event);
}

bool SpellBookWindow::onTick(const InterfaceEvent& event) {
    hideInfoOverPopup(*this, event);
    const uint32_t now = nowMs();
    // The signed difference stays right when the 32-bit clock wraps: now = 5 against nextTick =
    // 0xFFFFFFF0 gives 21, which is due.
    if (static_cast<int32_t>(now - nextTick) >= 0) {
        // Counted from now and not from the missed time, so a long pause is followed by one step,
        // not a burst.
        nextTick = now + kAnimationStepMs;
        animationCounter = static_cast<int16_t>((animationCounter + 1) % kAnimationFrames);
        if (view::GameView* gv = view::gameView()) gv->addDirtyRect(x + 58 + 45 * school, y + 78, 27, 30, true);
        int16_t& counter = spellBookTickCounter();
        counter = static_cast<int16_t>((counter + 1) % kRefreshEvery);
        // Repaints when a flag changed; a changed mana figure alone is caught by checkSubject.
        if (counter == 0 && refreshAffordableSpells()) invalidate();
    }
    return false;
}

// The keys are tried in a fixed order: F1-F8, Escape, the school keys, then the digits. A digit
// assigned as a school key therefore changes the school and casts nothing.
bool SpellBookWindow::onKey(const InterfaceEvent& event) {
    const int key = event.control;
    if (key >= kKeyF1 && key <= kKeyF8) {
        const int spell = school * kSpellsPerSchool + hoverRow;
        // The hoverRow test must come first, since -1 would give a wrong index. Being known is
        // enough here: a spell too dear at the moment can still be bound.
        if (hoverRow < 0 || !subject.spells[static_cast<size_t>(spell)]) return false;
        // F1-F8 become hotkey slots 0-7.
        screenState().groups.bindSpellHotkey(key - kKeyF1, spell);
        invalidate();
        return true;
    }
    if (key == kKeyEscape) {
        closeAndRestorePanel();
        return true;
    }
    for (int s = 0; s < kSpellBookSchools; ++s) {
        const int16_t code = actionKeyCode(kFirstSchoolKeyAction + s);
        // Actions without a key are passed over, so they match no event.
        if (code == kNoKeyCode || code != key) continue;
        if (s < schoolCount() && subject.schools[static_cast<size_t>(s)]) {
            school = static_cast<int16_t>(s);
            lastSpellSchool() = school;
            // The pane is emptied until the pointer reaches a row again, unlike after a click on
            // an arrow.
            hoverRow = -1;
            invalidate();
        }
        // The key counts as used even when the hero lacks that school.
        return true;
    }
    // The delay holds back just the digits; the keys handled above act at once.
    if (nowMs() - openedAt < kSpellBookKeyDelayMs) return false;
    if (key < '0' || key > '9') return false;
    // The digits follow the keyboard: '1' is row 0, '9' is row 8 and '0' is row 9.
    const int row = key == '0' ? 9 : key - '1';
    const int spell = school * kSpellsPerSchool + row;
    world::Unit* hero = livingLocalHero();
    // Affordability is left to beginCast, which plays the hero's voice when the mana is short.
    if (!hero || !subject.spells[static_cast<size_t>(spell)]) return false;
    hoverRow = static_cast<int16_t>(row);
    // The book closes first, because restoring the panel after beginCast would overwrite the
    // picking mode it may set. From here on just the locals hero and spell are used, and beginCast
    // gets no book.
    closeAndRestorePanel();
    beginCast(hero, spell, nullptr);
    return true;
}

bool SpellBookWindow::onSetCursor(const InterfaceEvent& event) {
    // relativeX and relativeY are compared with the window as screen points, like x and y in the
    // other handlers.
    const int px = event.relativeX, py = event.relativeY;
    if (!contains(px, py)) return false;
    const int rx = px - x, ry = py - y;
    if (overCloseButton(px, py)) setPopupCursor(2);
    else if (inside(rx, ry, kRowsLeft, kRowsTop, kCursorRight, kRowsBottom)) setPopupCursor(1);
    else setPopupCursor(4);
    return true;
}

void SpellBookWindow::draw(int clipX, int clipY, int clipWidth, int clipHeight) {
    world::Unit* hero = caster();
    // Both early returns come before a drawing has begun, so endPopupDraw is not owed.
    if (!hero) return;
    if (!beginPopupDraw(*this, clipX, clipY, clipWidth, clipHeight)) return;
    const int side = localSide();
    drawPopupSprite(*this, backgroundAnimation, 0, 0, 0, 0);
    drawPopupSprite(*this, closeButtonAnimation, 0, closeButton.look, kCloseX, kCloseY);

    char text[96];
    world::UnitServices& services = world::unitServices();
    // Kept so that checkSubject can tell when the painted figure is out of date.
    shownMana = static_cast<int16_t>(services.heroMana(side));
    drawPopupText(*this, 2, 158, 365, core::gameText(kManaText), 1);
    std::snprintf(text, sizeof text, "%d/%d", shownMana, services.heroMaxMana(side));
    drawPopupText(*this, 5, 158, 387, text, 1);
    drawPopupText(*this, 2, 432, 365, core::gameText(kLevelText), 1);
    std::snprintf(text, sizeof text, "%+d", hero->sideHeroTableValue(school));
    drawPopupText(*this, 5, 432, 387, text, 1);
    drawPopupText(*this, 1, 296, 32, spells::schoolName(school, true), 1);

    for (int row = 0; row < kSpellBookRows; ++row) {
        const int spell = school * kSpellsPerSchool + row;
        const bool known = subject.spells[static_cast<size_t>(spell)] != 0;
        const int iconY = kIconY + kRowStep * row;
        drawPopupSprite(*this, iconAnimation, 0, known ? school : kUnknownSpellIconFrame, kIconX, iconY);
        drawPopupSprite(*this, iconAnimation, 0, row, kIconX, iconY);
        // Font 11 marks a row that cannot be cast, 10 the castable row last pointed at, and 9 the
        // other castable rows.
        const int font = castable(row) ? (row == hoverRow ? 10 : 9) : 11;
        drawPopupText(*this, font, kNameX, kNameY + kRowStep * row, spells::spellName(spell), 0);
    }

    if (hoverRow >= 0) {
        const int spell = school * kSpellsPerSchool + hoverRow;
        // Cost and description are shown for unknown spells too; the chances further down need a
        // known one.
        const int cost = world::spellManaCost(*hero, spell);
        fillTextNumbers(text, sizeof text, spells::spellDialogText(spells::kManaCostText), &cost, 1);
        drawPopupText(*this, kPaneFont, kPaneX, kCostY, text, 1);
        if (const spells::SpellText* texts = spells::spellText(spell))
            for (int line = 0; line < spells::kSpellDescriptionLines; ++line)
                drawPopupText(*this, kPaneFont, kPaneX, kDescriptionY[line], texts->lines[line], 1);
        if (subject.spells[static_cast<size_t>(spell)]) {
            int16_t count = 0, percent = 0;
            rules::castingChance(side, hero->sideHeroTableValue(school), spell, count, percent, hero->spellPower());
            int levels[4], percents[4];
            // At most four lines come back, matching the four places in kChanceY.
            const int lines = chanceLines(count, percent, levels, percents);
            for (int line = 0; line < lines; ++line) {
                const int numbers[2] = {levels[line], percents[line]};
                fillTextNumbers(text, sizeof text, spells::spellDialogText(spells::kCastChanceText), numbers, 2);
                drawPopupText(*this, kPaneFont, kPaneX, kChanceY[line], text, 1);
            }
        }
        if (const int hotkey = screenState().groups.spellHotkeyOf(spell); hotkey > 0) {
            fillTextNumbers(text, sizeof text, spells::spellTexts().hotkeyText, &hotkey, 1);
            drawPopupText(*this, kPaneFont, kPaneX, kHotkeyY, text, 1);
        }
    }
    endPopupDraw();
    drawHelpBalloon(*this, clipX, clipY, clipWidth, clipHeight);
}

// Closes the book when the side's hero is gone or dead, and otherwise asks for a repaint while the
// mana differs from the painted figure. The next full draw stores the new figure, which ends the
// requests.
void SpellBookWindow::checkSubject() {
    world::ObjectRegistry* registry = world::objectRegistry();
    const int side = localSide();
    world::Unit* hero = registry && world::ObjectRegistry::validSide(side) ? registry->sideHero[side] : nullptr;
    if (!hero || hero->hitPoints() <= 0) {
        closePopup();
        return;
    }
    if (world::unitServices().heroMana(side) != shownMana) invalidate();
}

PopupWindow* constructSpellBookWindow(const SpellBookRecord& subject) {
    auto window = std::make_unique<SpellBookWindow>(subject);
    // The pointer is taken before ownership moves to openPopup; afterwards it serves to tell
    // whether this window got the slot.
    SpellBookWindow* made = window.get();
    return openPopup(std::move(window)) == made ? made : nullptr;
}

}  // namespace ui
