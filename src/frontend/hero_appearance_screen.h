#pragma once
// The hero appearance screen (screen 27), opened from the create-hero screen: the new hero's
// portrait, battle figure (and with it its unit type), voice set, whether it dies for good, and
// an optional password, kept as a salted hash. Every change goes straight into the edited record;
// an animated preview of the chosen figure stands beside the choices.
#include "ui/interface_event.h"

#include <array>
#include <cstdint>

namespace rules {
struct HeroRecord;
}

namespace frontend {

constexpr int kHeroAppearanceScreen = 27;
constexpr int kHeroAppearanceDepth = 10000;
constexpr int kAppearanceTitle = 12012;
constexpr int kAppearanceNotes = 12039;      // lines 0-4
constexpr int kDeathRuleText = 12015;        // lines 0-4
constexpr int kAppearancePick = 328;         // index 0 voice set, 1 death rule
constexpr int kAppearancePrevious = 58;      // index 0 portrait, 1 figure
constexpr int kAppearanceNext = 59;
constexpr int kAppearanceOk = 311;
constexpr int kAppearanceCancel = 310;
constexpr int kPasswordField = 3019;
constexpr int kHeroPreviewDraw = 21043;
constexpr int kPreviewX = 500, kPreviewY = 180;
constexpr int kPreviewAction = 1, kPreviewDirection = 3;
constexpr int kAppearanceHelpScreen = 3;
constexpr int kAppearanceTextGroup = 7;
constexpr int kDeathRuleCaptionGroup = 234;  // 234/0 normal, 234/3 permanent
constexpr int kDeathRuleTextGroup = 235;
constexpr int kDeathRuleFont = 5;
constexpr int kDeathRuleWidth = 200;
constexpr int kDeathRuleLines = 5;
constexpr int kPreviewRampEntries = 15;

void openHeroAppearance(rules::HeroRecord& record);
void closeHeroAppearance();
bool isHeroAppearanceOpen();
int onHeroAppearanceEvent(ui::InterfaceEvent& event);

// Previous (-1) or next (+1) portrait or figure of the record's race, wrapping at both ends.
void stepPortrait(int step);
void stepFigure(int step);
// The two pick menus: line i of the death rules (0 or 1) and of the race's voice sets.
void setPermanentDeath(int value);
void setVoiceSet(int index);

// The preview: the figure shown, its frame, and one timer tick of its animation.
int previewFigure();
int previewFrame();
void advancePreview();
void drawHeroPreview(const ui::CustomDrawRequest& request);

// The preview's team colour ramp for a 5-5-5 or 5-6-5 back buffer.
std::array<uint16_t, kPreviewRampEntries> previewColourRamp(bool rgb555);

}  // namespace frontend
