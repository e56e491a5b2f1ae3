/*
 * Keeps and draws the info popup: up to five short texts, plus an optional number with its icon.
 * Setting it copies the texts and marks its rectangle dirty, and the drawing happens later, when a
 * redraw rectangle meets the box. Hiding is delayed: arming stores a game-clock deadline shared by
 * all popups, and a later draw notices that it has passed.
 */
#include "view/info_popup.h"

#include <cstring>

#include "core/app_globals.h"
#include "core/game_clock.h"
#include "core/game_text.h"
#include "core/settings.h"
#include "core/text_format.h"
#include "game/game_in_play.h"
#include "game/game_mode.h"
#include "gfx/display.h"
#include "view/game_view.h"
#include "view/overlay_glyphs.h"

namespace view {
namespace {

constexpr int kFormatLength = 79;  // the longest value format taken from the game texts
constexpr int kInfoBoxFrame = 0;
constexpr int kLowestShowingHelpLevel = 2;

// The popup's clock is the game's: it does not hide while the game stands still.
uint32_t now() { return static_cast<uint32_t>(core::gameTime()); }

int16_t popupX(int screenWidth) {
    // The listed positions equal (screenWidth - 660) / 2, for example (1024 - 660) / 2 = 182;
    // other widths get 70, which is the same formula at 800.
    switch (screenWidth) {
    case 1600: return 470;
    case 1280: return 310;
    case 1024: return 182;
    default: return 70;
    }
}

void copyText(char (&field)[kInfoPopupTextBytes], const char* text) {
    // Null becomes an empty text, and a longer one is cut to leave room for the terminator.
    if (!text) text = "";
    const size_t length = strnlen(text, kInfoPopupTextBytes - 1);
    std::memcpy(field, text, length);
    field[length] = '\0';
}

}  // namespace

// Zero means that no hiding is pending.
uint32_t& infoPopupHideTime() {
    static uint32_t hideTime = 0;
    return hideTime;
}

void InfoPopup::constructInfoPopup(int screenWidth) {
    shown_ = 0;
    icon_ = 0;
    std::memset(texts_, 0, sizeof texts_);
    std::memset(valueText_, 0, sizeof valueText_);
    valueTextWidth_ = 0;
    x_ = popupX(screenWidth);
    y_ = 5;
    width_ = kInfoPopupWidth;
    height_ = kInfoPopupHeight;
    value_ = valueIcon_ = 0;
}

void InfoPopup::setInfoPopup(int icon, const char* text1, const char* text2, const char* text3, const char* text4,
                             const char* text5, int value, int valueIcon) {
    shown_ = 1;
    icon_ = static_cast<int16_t>(icon);
    const char* texts[5] = {text1, text2, text3, text4, text5};
    for (int i = 0; i < 5; ++i) copyText(texts_[i], texts[i]);
    value_ = static_cast<int16_t>(value);
    valueIcon_ = static_cast<int16_t>(valueIcon);
    char format[kFormatLength + 1];
    core::gameText(kInfoPopupValueFormatText, format, kFormatLength);
    core::formatText(valueText_, sizeof valueText_, format, {value_});
    gfx::Display* display = core::appGlobals().display;
    // Measured once here because drawing places the icon and the third text after the number.
    valueTextWidth_ = static_cast<int16_t>(display ? display->textWidth(kInfoPopupFont, valueText_) : 0);
    view_.addDirtyRect(x_, y_, width_, height_, false);
}

void InfoPopup::armInfoPopupTimeout() {
    view_.addDirtyRect(x_, y_, width_, height_, false);
    // A pending deadline is kept, so repeated calls do not prolong the display.
    if (shown_ && infoPopupHideTime() == 0) infoPopupHideTime() = now() + kInfoPopupHideDelayMs;
}

void InfoPopup::invalidateInfoPopup() {
    if (core::preferences().helpLevel < kLowestShowingHelpLevel) {
        shown_ = 0;
        return;
    }
    view_.addDirtyRect(x_, y_, width_, height_, false);
}

void InfoPopup::drawInfoPopup(const ViewRect& rect) {
    if (core::preferences().helpLevel < kLowestShowingHelpLevel || !game::isPlayMode()) {
        shown_ = 0;
        return;
    }
    uint32_t& hideTime = infoPopupHideTime();
    // The signed difference keeps the comparison right when the 32-bit clock wraps. This stands
    // before the overlap test, so a draw for any rectangle can end the display.
    if (hideTime != 0 && static_cast<int32_t>(now() - hideTime) >= 0) {
        hideTime = 0;
        shown_ = 0;
    }
    if (!rectsMeet(rect, this->rect())) return;
    drawOverlayFrame(view_, OverlaySprite::InfoBox, kInfoBoxFrame, x_, y_, rect);
    // The empty box stays on view when the popup is hidden; only its contents go.
    if (!shown_) return;
    const int right = x_ + kInfoPopupWidth;
    drawOverlayText(view_, kInfoPopupFont, x_ + 5, y_ + 1, texts_[0], 0, rect);
    drawOverlayText(view_, kInfoPopupFont, x_ + 5, y_ + 17, texts_[1], 0, rect);
    drawOverlayText(view_, kInfoPopupFont, right, y_ + 17, texts_[3], 2, rect);
    int thirdX = x_ + 5;
    // Zero means no value, and the third text then starts at the left margin. With a number 20
    // pixels wide, the icon goes to x_ + 27 and the text to x_ + 57.
    if (value_ != 0) {
        drawOverlayText(view_, kInfoPopupFont, x_ + 5, y_ + 33, valueText_, 0, rect);
        drawOverlayFrame(view_, OverlaySprite::ValueIcon, valueIcon_, x_ + valueTextWidth_ + 7, y_ + 29, rect);
        thirdX = x_ + valueTextWidth_ + 37;
    }
    drawOverlayText(view_, kInfoPopupFont, thirdX, y_ + 33, texts_[2], 0, rect);
    drawOverlayText(view_, kInfoPopupFont, right, y_ + 33, texts_[4], 2, rect);
}

}  // namespace view
