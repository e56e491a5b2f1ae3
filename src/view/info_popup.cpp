#include "view/info_popup.h"

#include "view/game_view.h"

namespace view {

uint32_t& infoPopupHideTime() {
    static uint32_t hideTime = 0;
    return hideTime;
}

void InfoPopup::constructInfoPopup(int) {}
void InfoPopup::setInfoPopup(int icon, const char*, const char*, const char*, const char*, const char*, int value,
                             int valueIcon) {
    shown_ = 1;
    icon_ = static_cast<int16_t>(icon);
    value_ = static_cast<int16_t>(value);
    valueIcon_ = static_cast<int16_t>(valueIcon);
}
void InfoPopup::armInfoPopupTimeout() {}
void InfoPopup::invalidateInfoPopup() {}
void InfoPopup::drawInfoPopup(const ViewRect&) {}

}  // namespace view
