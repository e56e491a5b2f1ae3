#pragma once
// The information box at the top of the view about the object under the pointer: up to five
// texts and an optional value line with its icon; it hides 2200 ms after it was armed.
#include <cstdint>
#include <string>

#include "view/redraw_list.h"

namespace view {

class GameView;

constexpr uint32_t kInfoPopupHideDelayMs = 2200;

class InfoPopup {
public:
    explicit InfoPopup(GameView& view) : view_(view) {}

    void constructInfoPopup(int screenWidth);
    // Texts may be null (empty); value 0 means no value line.
    void setInfoPopup(int icon, const char* text1, const char* text2, const char* text3, const char* text4,
                      const char* text5, int value, int valueIcon);
    void armInfoPopupTimeout();
    void invalidateInfoPopup();
    void drawInfoPopup(const ViewRect& rect);

    bool shown() const { return shown_ != 0; }
    int icon() const { return icon_; }
    const char* text(int i) const { return texts_[i]; }  // 0-4
    const char* valueText() const { return valueText_; }
    int value() const { return value_; }
    int valueIcon() const { return valueIcon_; }
    ViewRect rect() const { return {x_, y_, width_, height_}; }

private:
    GameView& view_;
    uint8_t shown_ = 0;
    int16_t icon_ = 0;
    char texts_[5][256] = {};
    char valueText_[32] = {};
    int16_t valueTextWidth_ = 0;
    int16_t x_ = 70, y_ = 5, width_ = 500, height_ = 50;
    int16_t value_ = 0;
    int16_t valueIcon_ = 0;
};

// The program-wide hide time of the information popup (0: none).
uint32_t& infoPopupHideTime();

}  // namespace view
