#pragma once
// The `LevelUpWindow` (kind 17): the local hero spends its unspent points with plus and minus
// buttons, one pair per row. The attribute variant has four rows, one per attribute; the skill
// variant one row per skill slot (ten, a slot without a skill code has no buttons). What is spent
// stays tentative until the accept button commits it to the hero record, the side's hero record,
// the hero file and the other machines; the close button and Escape discard it.
#include <cstdint>

#include "ui/popup_window.h"

namespace ui {

enum LevelUpVariant : uint8_t { kLevelUpAttributes = 0, kLevelUpSkills = 1 };

class LevelUpWindow : public PopupWindow {
public:
    static constexpr int kMaxButtons = 20;
    static constexpr int kMaxRows = 10;
    static constexpr int kTooltipLines = 10;
    static constexpr int kTooltipLineSize = 256;

    // Button states.
    static constexpr int16_t kNormal = 0, kHovered = 1, kPressed = 2, kDisabled = 3;
    // `buttonLook` values.
    static constexpr uint8_t kLookNone = 0, kLookCloseHover = 1, kLookClosePressed = 2, kLookAcceptHover = 3,
                             kLookAcceptPressed = 4;

    explicit LevelUpWindow(int variant);

    bool onMouseMove(const InterfaceEvent& event) override;
    bool onButtonDown(const InterfaceEvent& event) override;
    bool onButtonUp(const InterfaceEvent& event) override;
    bool onTick(const InterfaceEvent& event) override;
    bool onKey(const InterfaceEvent& event) override;
    bool onSetCursor(const InterfaceEvent& event) override;
    void draw(int clipX, int clipY, int clipWidth, int clipHeight) override;
    // Closes the window unless the local player's hero lives.
    void checkSubject() override;
    void invalidate() override;

    // The commit steps of the two variants.
    void acceptAttributePoints();
    void acceptSkillPoints();

    // The plus/minus button under a screen point (-1 none; slots without a skill have none).
    int buttonAt(int px, int py) const;
    // A button's top-left corner relative to the window.
    void buttonPlace(int button, int& rx, int& ry) const;
    bool overClose(int px, int py) const;
    bool overAccept(int px, int py) const;
    // Disables and re-enables the buttons from `added`, `pointsLeft` and the hero's level.
    void updateEnabling();

    uint8_t variant = kLevelUpAttributes;
    uint8_t buttonLook = kLookNone;
    int16_t backgroundAnimation = -1;   // "EMD1" or "EMD2"
    int16_t closeButtonAnimation = -1;  // "EMDC"
    uint8_t pressedInside = 0, acceptPressed = 0, closePressed = 0;
    int16_t buttonStates[kMaxButtons] = {};
    int16_t pressedButton = -1;
    int16_t buttonCount = 8;
    int16_t added[kMaxRows] = {};
    int16_t pointsLeft = 0;
    uint8_t tooltipShown = 0;
    int16_t tooltipRow = -1;
    char tooltipLines[kTooltipLines][kTooltipLineSize] = {};
    int16_t tooltipWidth = 0, tooltipHeight = 0, tooltipX = 0, tooltipY = 0;

private:
    bool skillSlotUsed(int row) const;
    void showTooltip(int row, int mouseX, int mouseY);
    void hideTooltip();
    void resetStates();
    void finishCommit();
};

// Opens the window of a variant on the local hero in an empty popup slot and rebuilds the command
// card; false when it did not open.
bool openLevelUpWindow(int variant);

}  // namespace ui
