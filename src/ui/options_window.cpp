/*
 * Holds the settings window used during a battle. Its 23 options are numbered straight through
 * five groups, and that number ties everything together: it picks the label, the hit area, the
 * setting to store and the red frame around the current choice. Mouse events are turned into an
 * option number by optionAt, a release hands it to applyOption, and draw asks currentOption which
 * option each group now stands on. The labels and the two label fonts are shared by the whole
 * file: buildOptionTexts has to run before the first draw, while the constructor picks the fonts.
 */
#include "ui/options_window.h"

#include <memory>

#include "audio/music.h"
#include "audio/world_sounds.h"
#include "core/app_globals.h"
#include "core/command_line.h"
#include "core/game_text.h"
#include "core/settings.h"
#include "gfx/display.h"
#include "gfx/sprite_draw.h"
#include "gfx/sprite_set.h"
#include "platform/clock.h"
#include "rules/text_field.h"
#include "ui/card_services.h"
#include "ui/command_card.h"
#include "ui/game_screen_services.h"
#include "ui/interface_manager.h"
#include "view/game_view.h"
#include "view/info_popup.h"
#include "view/view_overlays.h"

namespace ui {
namespace {

constexpr int kEscape = 27;
constexpr int kHitWidth = 60, kHitHeight = 17;
constexpr int kLabelOffsetX = 29, kLabelOffsetY = 2;
constexpr int kCentreX = 217;
constexpr int kTitleText = 339, kTitleY = 25, kTitleFont = 1, kHeadingFont = 19;
constexpr int kCursorActive = 2, kCursorInside = 4;
constexpr uint32_t kTimerPeriodMs = 1000;
// Group headings (game texts) and their rows; the gamma heading without gamma control is 344.
constexpr int kHeadingTexts[5] = {340, 341, 342, 343, 345};
constexpr int kHeadingY[5] = {70, 132, 190, 251, 313};
constexpr int kNoGammaHeading = 344;
// Ascending order matters here, because groupOf searches from the last entry down for the first
// start not above the option.
constexpr int kGroupFirst[5] = {0, 5, 10, 15, 20};
constexpr int kGroupCount[5] = {5, 5, 5, 5, 3};
constexpr int kGroupY[5] = {92, 154, 212, 273, 335};
constexpr int kFiveColumns[5] = {67, 128, 189, 250, 311};
// The same places as the middle three of the five columns, so the short last row stands centred
// under the others.
constexpr int kThreeColumns[3] = {128, 189, 250};
// Game texts of the labels; the gamma labels are digits.
constexpr int kLabelTexts[kOptionCount] = {328, 329, 330, 331, 332, 333, 334, 330, 335, 336, 333, 334,
                                           330, 335, 336, 0,   0,   0,   0,   0,   294, 337, 338};

// Empty strings until buildOptionTexts runs; the window draws from this table and does not fill it
// itself.
char labels[kOptionCount][kOptionLabelSize] = {};
int hoveredFont = 6, otherFont = 5;

gfx::Display* display() { return core::appGlobals().display; }

// Option 12, for example, is below 20 and 15 but not below 10, so it belongs to group 2.
int groupOf(int option) {
    for (int g = 4; g >= 0; --g)
        if (option >= kGroupFirst[g]) return g;
    return 0;
}

void refreshInfoPopup() {
    if (view::GameView* v = view::gameView()) v->overlays().infoPopup().invalidateInfoPopup();
}

// Screen widths other than the three listed fall to the last return, here and in windowY; the two
// must list the same widths or the window lands off its place.
int windowX(int screenWidth) {
    if (screenWidth == 1600) return 950;
    if (screenWidth == 1280) return 750;
    if (screenWidth == 1024) return 550;
    return 175;
}

int windowY(int screenWidth) {
    if (screenWidth == 1600) return 350;
    if (screenWidth == 1280) return 195;
    if (screenWidth == 1024) return 95;
    return 12;
}

}  // namespace

void buildOptionTexts() {
    const gfx::Display* d = display();
    const bool gamma = d && d->hasGammaControl();
    // Options 15 to 19 are the gamma row, labelled '1' to '5', or "-" when there is no display or
    // it has no gamma control. Their entries in kLabelTexts are 0 and are not looked up.
    for (int i = 0; i < kOptionCount; ++i) {
        if (i >= 15 && i < 20) {
            const char digit[2] = {static_cast<char>('1' + i - 15), 0};
            rules::copyTextField(labels[i], kOptionLabelSize, gamma ? digit : "-");
        } else {
            rules::copyTextField(labels[i], kOptionLabelSize, core::gameText(kLabelTexts[i]));
        }
    }
}

const char* optionLabel(int option) { return option >= 0 && option < kOptionCount ? labels[option] : ""; }

// On false, hx and hy are left as they were, so callers set them first. Option 21 is column 1 of
// group 4 and gives the corner (189, 335).
bool optionCorner(int option, int& hx, int& hy) {
    if (option < 0 || option >= kOptionCount) return false;
    const int group = groupOf(option), column = option - kGroupFirst[group];
    hx = group == 4 ? kThreeColumns[column] : kFiveColumns[column];
    hy = kGroupY[group];
    return true;
}

// The inverse of applyOption. The volume is sorted into bands, so a value that is no multiple of
// 30 still finds a place: 45 gives option 7, the one that stores 60. The other groups only add
// their offset, so a setting outside its range gives a number outside the group, which draw has to
// skip.
int currentOption(int group) {
    const core::Preferences& p = core::preferences();
    switch (group) {
        case 0: return p.scrollRate - 1;
        case 1: {
            const int v = p.overallVolume;
            return v <= 0 ? 5 : v <= 30 ? 6 : v <= 60 ? 7 : v <= 90 ? 8 : 9;
        }
        case 2: return 10 + p.musicVolume;
        case 3: return 15 + p.gammaCorrection;
        case 4: return 20 + p.helpLevel;
        default: return -1;
    }
}

void applyOption(int option) {
    core::Preferences& p = core::preferences();
    if (option < 0 || option >= kOptionCount) return;
    if (option < 5) {
        p.scrollRate = static_cast<int16_t>(option + 1);
    } else if (option < 10) {
        // The five choices store 0, 30, 60, 90 and 120, the upper bounds of the bands in
        // currentOption. The preference is stored first because the calls below are not handed the
        // volume.
        p.overallVolume = static_cast<int16_t>((option - 5) * 30);
        gameScreenServices().buildDistanceVolumes();
        audio::updateTerrainAmbience(true);
    } else if (option < 15) {
        p.musicVolume = static_cast<int16_t>(option - 10);
        audio::setMusicVolume(p.musicVolume);
    } else if (option < 20) {
        p.gammaCorrection = static_cast<int16_t>(option - 15);
        // Choice 0 leaves the full level of 65535 and each step takes 8191 off, down to 32771 for
        // choice 4. Red, green and blue get the same level, so the picture darkens without a tint.
        const int level = 65535 - 8191 * p.gammaCorrection;
        if (gfx::Display* d = display()) d->setGammaRamp(level, level, level, 0);
    } else {
        p.helpLevel = static_cast<int16_t>(option - 20);
        // The help level is held in two places, and both must change together.
        helpTextLevel() = p.helpLevel;
    }
}

int hoveredOptionFont() { return hoveredFont; }
int optionFont() { return otherFont; }

OptionsWindow::OptionsWindow()
    : PopupWindow(kOptionWidth, kOptionHeight, windowX(popupScreenWidth()), windowY(popupScreenWidth())) {
    popupKind = kPopupTribute;
    backgroundAnimation = popupAnimation("EMDO");
    closeButtonAnimation = popupAnimation("EMDC");
    const core::Preferences& p = core::preferences();
    openingOverallVolume = p.overallVolume;
    openingMusicVolume = p.musicVolume;
    timer = platform::timeGetTime() + kTimerPeriodMs;
    // With any language number but 0 both fonts are 2, so a hovered label then looks like the
    // rest.
    const bool defaultLanguage = core::languageSelection().number == 0;
    hoveredFont = defaultLanguage ? 6 : 2;
    otherFont = defaultLanguage ? 5 : 2;
}

// Takes screen points and makes them relative to the window. Both edges are excluded: an area with
// its corner at 67 covers 68 to 126, and the next column begins at 129, so areas do not overlap
// and the points between them give -1.
int OptionsWindow::optionAt(int px, int py) const {
    const int rx = px - x, ry = py - y;
    for (int i = 0; i < kOptionCount; ++i) {
        int hx = 0, hy = 0;
        optionCorner(i, hx, hy);
        if (hx < rx && rx < hx + kHitWidth && hy < ry && ry < hy + kHitHeight) return i;
    }
    return -1;
}

bool OptionsWindow::onCloseButton(int px, int py) const {
    const int rx = px - x, ry = py - y;
    return rx >= kOptionCloseX && rx < kOptionCloseX + kOptionCloseSize && ry >= kOptionCloseY &&
           ry < kOptionCloseY + kOptionCloseSize;
}

bool OptionsWindow::onMouseMove(const InterfaceEvent& event) {
    hideInfoOverPopup(*this, event);
    const uint8_t look = closeButton.look;
    closeButton.hover(onCloseButton(event.x, event.y));
    const int16_t hovered = static_cast<int16_t>(optionAt(event.x, event.y));
    // Moves come often, so the window is redrawn only when the button's look or the hovered option
    // has changed.
    if (look != closeButton.look || hovered != hoveredOption) {
        hoveredOption = hovered;
        invalidate();
    }
    return false;
}

// A press changes no setting; that waits for the release in onButtonUp. The close button is tested
// before the rest of the window because it lies inside it and has its own press handling.
bool OptionsWindow::onButtonDown(const InterfaceEvent& event) {
    if (dragBoxGuard()) return false;
    if (onCloseButton(event.x, event.y)) return closeButton.press(*this);
    if (!contains(event.x, event.y)) return false;
    closeButton.pressedInside = 1;
    if (optionAt(event.x, event.y) >= 0) updateCommandCard();
    return true;
}

bool OptionsWindow::onButtonUp(const InterfaceEvent& event) {
    // The handler returns straight after closing, since the window it runs on has just been closed
    // and its members must not be touched again.
    if (closeButton.release(onCloseButton(event.x, event.y))) {
        closeOptionsWindow();
        return true;
    }
    // The option under the pointer at release is the one applied, wherever the press began.
    const int option = optionAt(event.x, event.y);
    if (option >= 0) {
        applyOption(option);
        invalidate();
        return true;
    }
    if (contains(event.x, event.y)) return true;
    invalidate();
    return false;
}

bool OptionsWindow::onTick(const InterfaceEvent& event) {
    hideInfoOverPopup(*this, event);
    timer = platform::timeGetTime() + kTimerPeriodMs;
    return false;
}

bool OptionsWindow::onKey(const InterfaceEvent& event) {
    if (event.control != kEscape) return false;
    closeOptionsWindow();
    return true;
}

bool OptionsWindow::onSetCursor(const InterfaceEvent& event) {
    // These are treated as screen points despite their name: optionAt and onCloseButton subtract
    // the window's corner themselves.
    const int px = event.relativeX, py = event.relativeY;
    if (!contains(px, py)) return false;
    setPopupCursor(onCloseButton(px, py) || optionAt(px, py) >= 0 ? kCursorActive : kCursorInside);
    return true;
}

void OptionsWindow::draw(int clipX, int clipY, int clipWidth, int clipHeight) {
    gfx::Display* d = display();
    // Once beginPopupDraw has succeeded, the code must reach endPopupDraw, so no return may be
    // added in between.
    if (!d || !beginPopupDraw(*this, clipX, clipY, clipWidth, clipHeight)) return;
    int boxX = 0, boxY = 0, boxWidth = 0, boxHeight = 0;
    d->getClipBox(boxX, boxY, boxWidth, boxHeight);
    gfx::SpriteSet& sprites = gfx::mainSpriteSet();
    // Skips an animation that was not found (below 0) and clips the sprite to the box read above.
    const auto sprite = [&](int16_t animation, int frame, int px, int py) {
        if (animation < 0) return;
        gfx::drawSprite(sprites, animation, 0, -1, 0, static_cast<int16_t>(frame), px, py, 0, boxX, boxY, boxWidth,
                        boxHeight, -1, -1, 0);
    };
    sprite(backgroundAnimation, 0, x, y);
    sprite(closeButtonAnimation, closeButton.look, x + kOptionCloseX, y + kOptionCloseY);
    d->drawTextCentred(kTitleFont, x + kCentreX, y + kTitleY, core::gameText(kTitleText));
    const bool gamma = d->hasGammaControl();
    for (int g = 0; g < 5; ++g) {
        const int text = g == 3 && !gamma ? kNoGammaHeading : kHeadingTexts[g];
        d->drawTextCentred(kHeadingFont, x + kCentreX, y + kHeadingY[g], core::gameText(text));
    }
    for (int i = 0; i < kOptionCount; ++i) {
        int hx = 0, hy = 0;
        optionCorner(i, hx, hy);
        d->drawTextCentred(i == hoveredOption ? hoveredFont : otherFont, x + hx + kLabelOffsetX,
                           y + hy + kLabelOffsetY, labels[i]);
    }
    for (int g = 0; g < 5; ++g) {
        const int option = currentOption(g);
        // A setting outside its range gets no frame instead of one in a neighbouring group.
        if (option < kGroupFirst[g] || option >= kGroupFirst[g] + kGroupCount[g]) continue;
        int hx = 0, hy = 0;
        optionCorner(option, hx, hy);
        // Two red frames, the second one pixel further out on each side, make a border two pixels
        // thick.
        d->drawColouredFrame(0, x + hx, y + hy, kHitWidth - 1, kHitHeight - 2, 255, 0, 0);
        d->drawColouredFrame(0, x + hx - 1, y + hy - 1, kHitWidth + 1, kHitHeight, 255, 0, 0);
    }
    endPopupDraw();
}

bool constructOptionsWindow() {
    closePopup();
    auto window = std::make_unique<OptionsWindow>();
    // The address is kept before the move empties `window`; comparing it with the popup that
    // openPopup returns shows whether this very window was opened.
    const PopupWindow* made = window.get();
    return openPopup(std::move(window)) == made;
}

void closeOptionsWindow() {
    // The call names no window, so it has to come before the game menu is opened in this one's
    // place.
    closeAndRestorePanel();
    cardServices().openGameMenuWindow();
    cardServices().applyOptions(false);
    refreshInfoPopup();
}

}  // namespace ui
