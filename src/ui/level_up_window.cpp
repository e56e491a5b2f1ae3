/*
 * Lets the player spend the current hero's free attribute or skill points with pairs of minus and
 * plus buttons. One window class serves both kinds, told apart by variant, which picks the layout,
 * the rows and the rules for enabling buttons. Clicks change only the window's added and
 * pointsLeft; the hero's record is written when the accept button is released, so closing the
 * window drops the choices. Both accept methods end in finishCommit, which stores the hero, closes
 * the window, may open the skill variant next, and sends the hero's stats. The handlers rely on
 * the kDisabled states, so updateEnabling must run after each change of points.
 */
#include "ui/level_up_window.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "core/app_globals.h"
#include "core/game_text.h"
#include "core/log_file.h"
#include "gfx/display.h"
#include "gfx/sprite_draw.h"
#include "gfx/sprite_set.h"
#include "net/control_authority.h"
#include "net/hero_record_commands.h"
#include "net/play_services.h"
#include "rules/hero_help_texts.h"
#include "rules/hero_files.h"
#include "rules/hero_record.h"
#include "rules/hero_skills.h"
#include "rules/side_hero_record.h"
#include "ui/command_card.h"
#include "ui/control_panel.h"
#include "ui/object_info.h"
#include "view/game_view.h"
#include "view/info_popup.h"
#include "view/view_overlays.h"
#include "world/object_registry.h"

namespace ui {
namespace {

constexpr int kButtonSize = 32;
constexpr int kCloseSize = 30;
constexpr int kAcceptWidth = 180, kAcceptHeight = 36;
constexpr int kRowStep = 37;
constexpr int kMinusGraphic = 134, kPlusGraphic = 133;
constexpr int kAcceptGraphic = 16, kPortraitGraphic = 14, kPortraitSize = 98;
constexpr int kAcceptText = 300, kFirstAttributeName = 38;
constexpr int kCursorActive = 2, kCursorInside = 4;
constexpr int kTooltipGap = 16, kTooltipMargin = 8, kTooltipBottomRoom = 30;
constexpr int kTooltipRed = 210, kTooltipGreen = 180, kTooltipBlue = 100;

// The window's place is in screen pixels, one pair for each known screen width and one for the
// rest. The close, accept and text positions are relative to the window.
struct VariantLayout {
    int width, height;
    int xAt1600, yAt1600, xAt1280, yAt1280, xAt1024, yAt1024, xOther, yOther;
    int closeX, closeY;
    int acceptX, acceptY;
    int acceptTextX, acceptTextY;
    int buttons;
    const char* background;
};

// Attributes come first and skills second, as layoutOf expects. The button count is two per row: 8
// for four attributes, 20 for ten skill rows.
constexpr VariantLayout kLayouts[2] = {
    {430, 417, 585, 360, 425, 200, 297, 100, 185, 20, 80, 348, 161, 344, 251, 355, 8, "EMD1"},
    {640, 440, 480, 305, 320, 217, 192, 89, 80, 2, 104, 370, 318, 366, 408, 377, 20, "EMD2"},
};

// A variant other than kLevelUpSkills counts as attributes, the same rule the constructor uses for
// its own field.
const VariantLayout& layoutOf(int variant) { return kLayouts[variant == kLevelUpSkills ? 1 : 0]; }

// Only these exact widths have a place of their own; a width of 1440, for instance, takes xOther.
int placeX(const VariantLayout& l, int screenWidth) {
    if (screenWidth == 1600) return l.xAt1600;
    if (screenWidth == 1280) return l.xAt1280;
    if (screenWidth == 1024) return l.xAt1024;
    return l.xOther;
}

// The vertical place is chosen by the screen's width too, so both coordinates come from the same
// entry.
int placeY(const VariantLayout& l, int screenWidth) {
    if (screenWidth == 1600) return l.yAt1600;
    if (screenWidth == 1280) return l.yAt1280;
    if (screenWidth == 1024) return l.yAt1024;
    return l.yOther;
}


// The right and bottom edges are outside, so a minus and a plus button that touch never both claim
// a point.
bool inBox(int rx, int ry, int left, int top, int w, int h) {
    return rx >= left && ry >= top && rx < left + w && ry < top + h;
}

int localSide() { return net::localSide(); }

void clickSound() { net::playServices().playInterfaceClick(); }

void redrawInfoPopup() {
    if (view::GameView* gv = view::gameView()) gv->overlays().infoPopup().invalidateInfoPopup();
}

gfx::Display* display() { return core::appGlobals().display; }

std::string interfaceText(int group, int index) { return objectInfoServices().interfaceString(group, index); }

// A text from the data with its first number conversion (%d, %i, %ld) replaced by a value; "%%"
// gives "%" and any other conversion stays as written, so the data never picks an argument.
std::string withNumber(const std::string& pattern, long value) {
    std::string out;
    bool done = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        // Ordinary characters, and a percent sign at the very end, are copied as they are. This
        // also keeps pattern[i + 1] in range below.
        if (pattern[i] != '%' || i + 1 >= pattern.size()) {
            out += pattern[i];
            continue;
        }
        // Counts the characters after the percent sign up to the conversion letter, two for "%ld".
        // With the value 5, "Level %ld of %d" becomes "Level 5 of %d", as only the first
        // conversion is replaced.
        const size_t length = pattern[i + 1] == 'l' && i + 2 < pattern.size() ? 2 : 1;
        const char conversion = pattern[i + length];
        if (pattern[i + 1] == '%') {
            out += '%';
            ++i;
        } else if (!done && (conversion == 'd' || conversion == 'i')) {
            out += std::to_string(value);
            done = true;
            i += length;
        } else {
            // Copies just the percent sign; the characters after it go through the loop as
            // ordinary text.
            out += pattern[i];
        }
    }
    return out;
}

}  // namespace

// The base class needs size and place before variant is set, so they come from the argument. The
// place is worked out once, from the screen width at opening.
LevelUpWindow::LevelUpWindow(int which)
    : PopupWindow(layoutOf(which).width, layoutOf(which).height, placeX(layoutOf(which), popupScreenWidth()),
                  placeY(layoutOf(which), popupScreenWidth())) {
    variant = which == kLevelUpSkills ? kLevelUpSkills : kLevelUpAttributes;
    popupKind = kPopupLevelUp;
    buttonCount = static_cast<int16_t>(layoutOf(variant).buttons);
    const rules::HeroRecord& hero = rules::currentHero();
    // A working copy: the hero keeps its own count until the points are accepted.
    pointsLeft = variant == kLevelUpSkills ? hero.skillPoints() : hero.attributePoints();
    backgroundAnimation = popupAnimation(layoutOf(variant).background);
    closeButtonAnimation = popupAnimation("EMDC");
    // Comes last because it reads the button count, the variant and the points left.
    updateEnabling();
}

// Attribute rows are always in use; a skill row whose code is 0 is an empty slot, with no buttons,
// no text and no hits.
bool LevelUpWindow::skillSlotUsed(int row) const {
    return variant != kLevelUpSkills || rules::currentHero().skill(row).code != 0;
}

// Buttons are numbered in pairs, even for minus and odd for plus, with button / 2 as the row.
// Skills run in two columns, odd rows on the right: button 7 is the plus of row 3, at 312 + 32 =
// 344 across and 166 + 37 = 203 down. Among the attributes it is at 101 and 172 + 111 = 283.
void LevelUpWindow::buttonPlace(int button, int& rx, int& ry) const {
    const int row = button / 2, plus = button % 2;
    if (variant == kLevelUpSkills) {
        rx = (row % 2 == 0 ? 75 : 312) + plus * kButtonSize;
        ry = 166 + kRowStep * (row / 2);
    } else {
        rx = plus ? 101 : 69;
        ry = 172 + kRowStep * row;
    }
}

// Takes screen coordinates and gives -1 when no button is hit. Disabled buttons are found too,
// which lets the tooltip show for them, so callers must check the state before acting.
int LevelUpWindow::buttonAt(int px, int py) const {
    const int rx = px - x, ry = py - y;
    for (int b = 0; b < buttonCount; ++b) {
        if (!skillSlotUsed(b / 2)) continue;
        int bx = 0, by = 0;
        buttonPlace(b, bx, by);
        if (inBox(rx, ry, bx, by, kButtonSize, kButtonSize)) return b;
    }
    return -1;
}

bool LevelUpWindow::overClose(int px, int py) const {
    const VariantLayout& l = layoutOf(variant);
    return inBox(px - x, py - y, l.closeX, l.closeY, kCloseSize, kCloseSize);
}

bool LevelUpWindow::overAccept(int px, int py) const {
    const VariantLayout& l = layoutOf(variant);
    return inBox(px - x, py - y, l.acceptX, l.acceptY, kAcceptWidth, kAcceptHeight);
}

void LevelUpWindow::updateEnabling() {
    const rules::HeroRecord& hero = rules::currentHero();
    for (int b = 0; b < buttonCount; ++b) {
        const int row = b / 2;
        // Minus works only on points added in this window, so a row cannot drop below the hero's
        // present value. Plus works only while points are left.
        bool off = b % 2 ? pointsLeft <= 0 : added[row] < 1;
        if (variant == kLevelUpSkills) {
            // A skill's two buttons also stay off while the slot is empty or the hero's level is
            // below the one it requires.
            const rules::SkillSlot slot = hero.skill(row);
            off = off || slot.code == 0 || hero.level() < slot.requiredLevel;
        }
        if (off)
            buttonStates[b] = kDisabled;
        else if (buttonStates[b] == kDisabled)
            buttonStates[b] = kNormal;
    }
}

// Clears hover and pressed looks but leaves disabled buttons alone, as those belong to
// updateEnabling.
void LevelUpWindow::resetStates() {
    for (int b = 0; b < buttonCount; ++b)
        if (buttonStates[b] != kDisabled) buttonStates[b] = kNormal;
}

// The help text functions write straight into tooltipLines, so the line sizes must be equal and
// the attribute text must fit.
static_assert(LevelUpWindow::kTooltipLineSize == rules::kHelpTextLineSize &&
              LevelUpWindow::kTooltipLines >= rules::kAttributeHelpLines);

void LevelUpWindow::showTooltip(int row, int mouseX, int mouseY) {
    // Clears the whole text first, because a shorter help text would otherwise leave lines of the
    // previous row behind.
    for (auto& line : tooltipLines) line[0] = '\0';
    const rules::HeroRecord& hero = rules::currentHero();
    int boxHeight = 202;
    if (variant == kLevelUpSkills) {
        const rules::SkillSlot slot = hero.skill(row);
        // Counts the points not yet accepted, so the help describes the level as it would be after
        // accepting.
        const int level = slot.level + added[row];
        if (hero.level() >= slot.requiredLevel) {
            rules::skillHelpText(slot.code, level, tooltipLines);
            // The third line decides the height: the box is taller when it holds text.
            boxHeight = tooltipLines[2][0] ? 106 : 70;
        } else {
            rules::skillRaiseHelpText(slot.code, level, slot.requiredLevel, tooltipLines);
            boxHeight = 76;
        }
    } else {
        rules::attributeHelpText(row, hero.attribute(row) + added[row], tooltipLines);
    }
    int widest = 0;
    for (const auto& line : tooltipLines)
        if (line[0]) widest = std::max(widest, objectInfoServices().textWidth(20, line));
    tooltipWidth = static_cast<int16_t>(widest + kTooltipGap);
    tooltipHeight = static_cast<int16_t>(boxHeight);
    // The box goes to the left of the mouse but never nearer than 8 to the edge. A widest line of
    // 200 gives a width of 216, so a mouse at 300 puts the box at 68, and one at 150 puts it at 8.
    tooltipX = static_cast<int16_t>(std::max(kTooltipMargin, mouseX - tooltipWidth - kTooltipGap));
    const view::GameView* gv = view::gameView();
    const int viewHeight = gv ? gv->viewHeightPixels() : 600;
    // Near the bottom the box goes above the mouse: in a view 600 high, with the mouse at 400 and
    // a box of 202, 602 passes the limit of 570 and the top becomes 198. The height of 600 also
    // stands in when there is no game view.
    tooltipY = static_cast<int16_t>(mouseY + boxHeight >= viewHeight - kTooltipBottomRoom ? mouseY - boxHeight : mouseY);
    tooltipRow = static_cast<int16_t>(row);
    tooltipShown = 1;
}

void LevelUpWindow::hideTooltip() {
    if (!tooltipShown) return;
    // Must come before the flag is cleared, because invalidate() asks for the view's redraw only
    // while the tooltip is shown.
    invalidate();
    tooltipShown = 0;
    tooltipRow = -1;
}

bool LevelUpWindow::onMouseMove(const InterfaceEvent& event) {
    if (dragBoxGuard()) return false;
    hideInfoOverPopup(*this, event);
    const int px = event.x, py = event.y;
    const int button = buttonAt(px, py);
    // While a plus or minus button is held, the close and accept looks stay as they are. While one
    // of those two is held, the other does not light up.
    if (pressedButton < 0) {
        if (overClose(px, py) && !acceptPressed)
            buttonLook = closePressed ? kLookClosePressed : kLookCloseHover;
        else if (overAccept(px, py) && !closePressed)
            buttonLook = acceptPressed ? kLookAcceptPressed : kLookAcceptHover;
        else
            buttonLook = kLookNone;
    }
    // Only plus buttons have a tooltip; moving to a minus button hides it.
    if (button >= 0 && button % 2)
        showTooltip(button / 2, px, py);
    else
        hideTooltip();
    // With close or accept held, the plus and minus buttons keep their looks.
    if (closePressed || acceptPressed) {
        invalidate();
        return false;
    }
    if (button < 0) {
        resetStates();
        // Dragging off a held button turns it from pressed to hovered, but the press lives on and
        // moving back presses it again.
        if (pressedButton >= 0 && buttonStates[pressedButton] != kDisabled) buttonStates[pressedButton] = kHovered;
    } else if (pressedButton >= 0) {
        // A different button under the mouse is ignored while one is held.
        if (button == pressedButton && buttonStates[button] != kDisabled) {
            resetStates();
            buttonStates[button] = kPressed;
        }
    } else {
        resetStates();
        if (buttonStates[button] != kDisabled) buttonStates[button] = kHovered;
    }
    invalidate();
    return false;
}

// A press only arms a control; the action follows in onButtonUp if the release is over the same
// one. Close and accept are tested before the window's own area.
bool LevelUpWindow::onButtonDown(const InterfaceEvent& event) {
    if (dragBoxGuard()) return false;
    const int px = event.x, py = event.y;
    if (overClose(px, py)) {
        closePressed = 1;
        buttonLook = kLookClosePressed;
        invalidate();
        return true;
    }
    if (overAccept(px, py)) {
        acceptPressed = 1;
        buttonLook = kLookAcceptPressed;
        invalidate();
        return true;
    }
    if (!contains(px, py)) return false;
    pressedInside = 1;
    const int button = buttonAt(px, py);
    // A click on a disabled button or on bare background changes no state here but is still
    // reported as handled.
    if (button >= 0 && buttonStates[button] != kDisabled) {
        resetStates();
        pressedButton = static_cast<int16_t>(button);
        buttonStates[button] = kPressed;
        updateCommandCard();
        invalidate();
    }
    return true;
}

bool LevelUpWindow::onButtonUp(const InterfaceEvent& event) {
    if (dragBoxGuard()) return false;
    const int px = event.x, py = event.y;
    if (acceptPressed && overAccept(px, py)) {
        clickSound();
        if (variant == kLevelUpSkills)
            acceptSkillPoints();
        else
            acceptAttributePoints();
        // The accept methods close the window, so no member may be touched after them; hence the
        // immediate return.
        return true;
    }
    if (closePressed && overClose(px, py)) {
        clickSound();
        closeAndRestorePanel();
        objectInfoText(nullptr);
        return true;
    }
    // A release away from the armed control cancels it, and so does one that ends a plus or minus
    // click.
    pressedInside = acceptPressed = closePressed = 0;
    buttonLook = overClose(px, py) ? kLookCloseHover : overAccept(px, py) ? kLookAcceptHover : kLookNone;
    if (pressedButton >= 0 && buttonAt(px, py) == pressedButton && buttonStates[pressedButton] != kDisabled) {
        clickSound();
        const int row = pressedButton / 2;
        // A point moves between added and pointsLeft, so their total stays the same. With 3
        // points, two clicks on plus give 2 added and 1 left, and one on minus then gives 1 and 2.
        const int16_t step = pressedButton % 2 ? 1 : -1;
        added[row] = static_cast<int16_t>(added[row] + step);
        pointsLeft = static_cast<int16_t>(pointsLeft - step);
    }
    updateEnabling();
    // Takes away the pressed look, which updateEnabling leaves on a button that is still enabled.
    resetStates();
    pressedButton = -1;
    invalidate();
    return contains(px, py);
}

bool LevelUpWindow::onTick(const InterfaceEvent& event) {
    hideInfoOverPopup(*this, event);
    invalidate();
    return false;
}

bool LevelUpWindow::onKey(const InterfaceEvent& event) {
    if (!closePopupOnEscape(event)) return false;
    redrawInfoPopup();
    return true;
}

bool LevelUpWindow::onSetCursor(const InterfaceEvent& event) {
    const int px = event.relativeX, py = event.relativeY;
    if (!contains(px, py)) return false;
    setPopupCursor(overClose(px, py) || buttonAt(px, py) >= 0 ? kCursorActive : kCursorInside);
    return true;
}

// Closes the window when the local side no longer has a living hero; points not yet accepted are
// dropped.
void LevelUpWindow::checkSubject() {
    if (world::currentLivingHero(localSide())) return;
    closeAndRestorePanel();
    redrawInfoPopup();
}

void LevelUpWindow::invalidate() {
    // The tooltip is placed by the mouse and can reach beyond the window, so redrawing the window
    // alone would leave parts of it on the view.
    if (tooltipShown)
        if (view::GameView* gv = view::gameView()) gv->requestRedraw();
    PopupWindow::invalidate();
}

void LevelUpWindow::acceptAttributePoints() {
    rules::HeroRecord& hero = rules::currentHero();
    rules::SideHeroRecord& side = rules::sideHeroRecord(localSide());
    hero.setAttributePoints(pointsLeft);
    for (int r = 0; r < 4; ++r) {
        hero.setAttribute(r, hero.attribute(r) + added[r]);
        // The side's record takes the value read back from the hero, so both hold the same number
        // after setAttribute.
        side.attributes[r] = static_cast<int16_t>(hero.attribute(r));
    }
    finishCommit();
}

void LevelUpWindow::acceptSkillPoints() {
    rules::HeroRecord& hero = rules::currentHero();
    rules::SideHeroRecord& side = rules::sideHeroRecord(localSide());
    hero.setSkillPoints(pointsLeft);
    for (int n = 0; n < rules::HeroRecord::kSkillSlots; ++n) {
        // The slot is read whole, raised and written back, which keeps its code and required
        // level. Empty slots are passed over.
        rules::SkillSlot slot = hero.skill(n);
        if (slot.code == 0) continue;
        slot.level = static_cast<int16_t>(slot.level + added[n]);
        hero.setSkill(n, slot);
        side.skills[n].level = slot.level;
    }
    finishCommit();
}

void LevelUpWindow::finishCommit() {
    rules::HeroRecord& hero = rules::currentHero();
    // The pending mark goes only when both kinds of points are used up, and before the store
    // below, so the stored hero carries the new state.
    if (hero.attributePoints() <= 0 && hero.skillPoints() <= 0) hero.setLevelUpPending(false);
    // A failed store keeps the archive as it was; the game goes on with the spent points.
    if (!rules::storeCurrentHero() && !rules::lastHeroStoreSucceeded())
        core::logPrintf(core::startupLog(), "The hero \"%s\" could not be stored after its level-up", hero.name());
    // The window may be freed by the close when it runs outside the slot's dispatch.
    const bool skillsNext = variant == kLevelUpAttributes && hero.skillPoints() > 0;
    closeAndRestorePanel();
    if (ControlPanel* panel = controlPanel()) markPanelDirty(*panel, kRegionHero);
    redrawInfoPopup();
    // Spending attributes leads straight on to the skill window if skill points remain. It is
    // opened after the old window has closed.
    if (skillsNext) {
        openPopup(std::make_unique<LevelUpWindow>(kLevelUpSkills));
        updateCommandCard();
    }
    net::sendHeroStats(localSide());
}

// The window and its tooltip are painted in two separate passes, each with its own clip box, so
// the tooltip is drawn even when beginPopupDraw turns the window's pass down.
void LevelUpWindow::draw(int clipX, int clipY, int clipWidth, int clipHeight) {
    gfx::Display* d = display();
    if (!d) return;
    if (beginPopupDraw(*this, clipX, clipY, clipWidth, clipHeight)) {
        int boxX = 0, boxY = 0, boxWidth = 0, boxHeight = 0;
        d->getClipBox(boxX, boxY, boxWidth, boxHeight);
        const auto sprite = [&](int16_t animation, int frame, int px, int py) {
            // A negative animation number draws nothing, so a missing picture does not stop the
            // rest of the window.
            if (animation < 0) return;
            gfx::drawSprite(gfx::mainSpriteSet(), animation, 0, -1, 0, static_cast<int16_t>(frame), px, py, 0, boxX,
                            boxY, boxWidth, boxHeight, -1, -1, 0);
        };
        const VariantLayout& l = layoutOf(variant);
        const rules::HeroRecord& hero = rules::currentHero();
        sprite(backgroundAnimation, 0, x, y);
        const int closeFrame = buttonLook == kLookCloseHover ? 1 : buttonLook == kLookClosePressed ? 2 : 0;
        sprite(closeButtonAnimation, closeFrame, x + l.closeX, y + l.closeY);
        // The three looks lie below one another in the graphic, one accept height of 36 apart.
        const int acceptRow = buttonLook == kLookAcceptHover ? 36 : buttonLook == kLookAcceptPressed ? 72 : 0;
        d->blitGraphicKeyed(kAcceptGraphic, 0, acceptRow, kAcceptWidth, kAcceptHeight, 0, x + l.acceptX,
                            y + l.acceptY);
        if (const char* accept = core::gameText(kAcceptText)) d->drawTextCentred(17, x + l.acceptTextX, y + l.acceptTextY, accept);
        d->blitGraphicKeyed(kPortraitGraphic, 0, 0, kPortraitSize, kPortraitSize, 0, x + 73, y + 42);

        char text[256];
        d->drawTextLeft(1, x + 189, y + 34, withNumber(interfaceText(5, 4), hero.level()).c_str());
        d->drawTextLeft(2, x + 193, y + 80, interfaceText(5, variant == kLevelUpSkills ? 6 : 5).c_str());
        d->drawTextLeft(2, x + 193, y + 95, withNumber(interfaceText(5, 7), pointsLeft).c_str());
        std::snprintf(text, sizeof text, "%s %ld", interfaceText(6, 6).c_str(), static_cast<long>(hero.experience()));
        d->drawTextLeft(2, x + 193, y + 110, text);
        std::snprintf(text, sizeof text, "%s %ld", interfaceText(6, 7).c_str(),
                      static_cast<long>(hero.nextLevelExperience()));
        d->drawTextLeft(2, x + 193, y + 125, text);

        for (int b = 0; b < buttonCount; ++b) {
            if (!skillSlotUsed(b / 2)) continue;
            int bx = 0, by = 0;
            buttonPlace(b, bx, by);
            // The state's number picks the row of the graphic, 32 pixels each, so the order of the
            // states must match the order of the pictures.
            d->blitGraphicKeyed(b % 2 ? kPlusGraphic : kMinusGraphic, 0, kButtonSize * buttonStates[b], kButtonSize,
                                kButtonSize, 0, x + bx, y + by);
        }
        const int rows = variant == kLevelUpSkills ? rules::HeroRecord::kSkillSlots : 4;
        for (int r = 0; r < rows; ++r) {
            if (variant == kLevelUpAttributes) {
                std::snprintf(text, sizeof text, "%d", static_cast<int>(hero.attribute(r) + added[r]));
                d->drawTextLeft(5, x + 151, y + 180 + kRowStep * r, text);
                if (const char* name = core::gameText(kFirstAttributeName + r))
                    d->drawTextLeft(5, x + 188, y + 180 + kRowStep * r, name);
                continue;
            }
            const rules::SkillSlot slot = hero.skill(r);
            if (slot.code == 0) continue;
            // The right column is shifted by 237, the same distance as between the button columns
            // at 75 and 312. Row 3 thus has its text at y + 174 + 37 = y + 211, 8 below its
            // buttons' top.
            const int shift = r % 2 ? 237 : 0, rowY = y + 174 + kRowStep * (r / 2);
            // Shows the level with its sign and with the added points: level 2 and one more reads
            // "+3".
            std::snprintf(text, sizeof text, "%+d", slot.level + added[r]);
            d->drawTextLeft(5, x + 151 + shift, rowY, text);
            char name[128] = {};
            rules::skillName(slot.code, name, sizeof name);
            d->drawTextLeft(5, x + 181 + shift, rowY, name);
        }
        endPopupDraw();
    }
    if (tooltipShown) {
        // Replaces the clip box, since one cut to the window would cut off the part of the tooltip
        // outside it.
        d->setClipBox(tooltipX, tooltipY, tooltipWidth, tooltipHeight);
        d->fillColouredRect(0, tooltipX, tooltipY, tooltipWidth, tooltipHeight, 0, 0, 0);
        d->drawColouredFrame(0, tooltipX, tooltipY, tooltipWidth, tooltipHeight, kTooltipRed, kTooltipGreen,
                             kTooltipBlue);
        const int middle = tooltipY + tooltipHeight / 2;
        d->drawColouredLine(0, tooltipX, middle, tooltipX + tooltipWidth - 1, middle, kTooltipRed, kTooltipGreen,
                            kTooltipBlue);
        static constexpr int kGaps[kTooltipLines] = {0, 20, 16, 16, 16, 36, 20, 16, 16, 16};
        int lineY = tooltipY + 6;
        for (int i = 0; i < kTooltipLines; ++i) {
            lineY += kGaps[i];
            if (tooltipLines[i][0])
                d->drawTextCentred(i == 0 || i == 5 ? 6 : 20, tooltipX + tooltipWidth / 2, lineY, tooltipLines[i]);
        }
        endPopupDraw();
    }
}

bool openLevelUpWindow(int variant) {
    auto window = std::make_unique<LevelUpWindow>(variant);
    // The address is kept only for the comparison below, as the pointer itself is moved away; it
    // must not be followed, because a window that was not opened may be gone.
    const PopupWindow* made = window.get();
    const bool opened = openPopup(std::move(window)) == made;
    updateCommandCard();
    return opened;
}

}  // namespace ui
