#pragma once
// The small drawing steps the control panel's regions share: the panel's graphic slots, the
// pieces of the interface sheet, the damage-kind icons, the progress frame and an object's
// sprite. Every call draws into the back buffer under the caller's clip box and display lock.
#include <cstdint>

namespace world {
class GameObject;
}

namespace ui {

struct ControlPanel;

// Graphic slots of the panel's drawing.
constexpr int kPanelBitmapSlot = 85;
constexpr int kCardButtonsSlot = 188;
constexpr int kCardIconsSlot = 189;
constexpr int kPanelButtonsSlot = 461;
constexpr int kLevelUpPictureSlot = 132;
constexpr int kEmptyPortraitSlot = 19;
constexpr int kPortraitFrameSlot = 20;
constexpr int kHeroBarsSlot = 21;
constexpr int kBadgesSlot = 102;
constexpr int kProgressFrameSlot = 191;
constexpr int kProductionPanelSlot = 190;
constexpr int kCombatPageSlot = 392;
constexpr int kDamageIconsSlot = 393;
constexpr int kOwnPictureSlot = 464;
constexpr int kGarrisonPageSlot = 479;
constexpr int kPiecesSlot = 321;

// Fonts of the panel.
constexpr int kPanelSmallFont = 2;
constexpr int kPanelNameFont = 5;
constexpr int kPanelLargeNumberFont = 17;

constexpr int kProgressFrameSize = 36;
constexpr int kDamageIconWidth = 24, kDamageIconHeight = 20;

// The piece (sx, sy, w, h) of the interface sheet (slot 321) at (x, y), with the colour key.
void drawPanelPiece(int sx, int sy, int w, int h, int x, int y);
// The panel bitmap's pixels under the screen rectangle (screen (x, y) shows bitmap pixel
// (x, y - yBase + 45)); keyed copies leave the key's pixels as they are.
void restorePanelBackground(const ControlPanel& panel, int x, int y, int w, int h, bool keyed);
// The damage-kind icon of kind 0-7 (kind 11 shows kind 3's) at (x, y); any other kind draws
// nothing and answers false.
bool drawDamageKindIcon(int kind, int x, int y);
// The progress frame at (x, y) with its picture blacked out from the top by 100 - percent, and
// "percent%" centred 18 right and 14 below the frame's corner.
void drawProgressFrame(int x, int y, int percent);
// An animation's first frame (action 0) with its hot spot at (x, y), in the draw mode and the
// team colours of `side` (-1 none), clipped to the clip box; nothing for an animation below 0.
void drawAnimationFrame(int animation, int x, int y, int mode, int side);
// The object's own animation (its figure's), as drawAnimationFrame.
void drawObjectSprite(const world::GameObject& object, int x, int y, int mode);
// Text in the panel's fonts: left, right-aligned (x the right edge) and centred on x.
void panelTextLeft(int font, int x, int y, const char* text);
void panelTextRight(int font, int x, int y, const char* text);
void panelTextCentred(int font, int x, int y, const char* text);
int panelTextWidth(int font, const char* text);

}  // namespace ui
