#pragma once
// The information box at the top of the view about the object under the pointer: up to five
// texts and an optional value line with its icon; it hides 2200 ms of game time after it was
// armed.
//
// The object information code fills it and keeps it: it refills the box only for another object
// (shown() && icon() == the object's key means it is up already). With the HelpLevel setting at 1
// or below, or outside play, the box never shows.
#include <cstdint>
#include <string>

#include "view/redraw_list.h"

namespace view {

class GameView;

constexpr uint32_t kInfoPopupHideDelayMs = 2200;
constexpr int kInfoPopupFont = 14;
constexpr int kInfoPopupTextBytes = 256;
constexpr int kInfoPopupValueTextBytes = 32;
constexpr int kInfoPopupValueFormatText = 735;  // the value line's format, "%d" style
constexpr int kInfoPopupWidth = 500;
constexpr int kInfoPopupHeight = 50;

class InfoPopup {
public:
    explicit InfoPopup(GameView& view) : view_(view) {}

    // Hidden, empty, placed for the screen width (x 470, 310, 182 or 70 for 1600, 1280, 1024 and
    // any other width; y 5; 500 x 50).
    void constructInfoPopup(int screenWidth);
    // Texts may be null (empty) and are cut at 255 characters; value 0 means no value line. The
    // value line is game text 735 (at most 79 characters) formatted with the value, cut at 31.
    void setInfoPopup(int icon, const char* text1, const char* text2, const char* text3, const char* text4,
                      const char* text5, int value, int valueIcon);
    // Adds the box to the redraw list; a shown box without a hide time hides 2200 ms from now.
    void armInfoPopupTimeout();
    // With HelpLevel below 2 hides the box, else adds it to the redraw list.
    void invalidateInfoPopup();
    void drawInfoPopup(const ViewRect& rect);

    bool shown() const { return shown_ != 0; }
    int icon() const { return icon_; }
    const char* text(int i) const { return texts_[i]; }  // 0-4
    const char* valueText() const { return valueText_; }
    int valueTextWidth() const { return valueTextWidth_; }
    int value() const { return value_; }
    int valueIcon() const { return valueIcon_; }
    ViewRect rect() const { return {x_, y_, width_, height_}; }

private:
    GameView& view_;
    uint8_t shown_ = 0;
    int16_t icon_ = 0;
    char texts_[5][kInfoPopupTextBytes] = {};
    char valueText_[kInfoPopupValueTextBytes] = {};
    int16_t valueTextWidth_ = 0;
    int16_t x_ = 70, y_ = 5, width_ = kInfoPopupWidth, height_ = kInfoPopupHeight;
    int16_t value_ = 0;
    int16_t valueIcon_ = 0;
};

// The program-wide hide time of the information popup (game time in milliseconds, 0: none).
uint32_t& infoPopupHideTime();

}  // namespace view
