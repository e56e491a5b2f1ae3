// The two level-up screens: attribute points (345) and skill points (346), their counters, done
// and the tooltips of their lines.
#include <algorithm>
#include <cstdio>
#include <string>

#include "core/app_globals.h"
#include "core/game_text.h"
#include "core/text_format.h"
#include "core/text_metrics.h"
#include "frontend/hero_info.h"
#include "frontend/retinue.h"
#include "frontend/setup_room_launch.h"
#include "game/game_setup.h"
#include "gfx/display.h"
#include "net/play_services.h"
#include "rules/hero_files.h"
#include "rules/hero_levels.h"
#include "rules/hero_record.h"
#include "rules/hero_skills.h"
#include "rules/side_hero_record.h"
#include "ui/interface_manager.h"

namespace frontend {
namespace {

constexpr int kStateNormal = 0, kStateDisabled = 3;
constexpr int kAttributes = 4;
constexpr int kTournamentPoints = 10;
constexpr int kScreenWidth = 800, kScreenHeight = 600;
constexpr int kTooltipGap = 16, kEdgeMargin = 8, kPointerGap = 8, kBottomRoom = 30, kAbovePointer = 40;
constexpr int kAttributeBoxLeft = 238, kAttributeBoxHeight = 202;
constexpr int kSkillLeftColumnEdge = 133, kSkillRightColumnEdge = 370;
constexpr int kSkillHelpHeight = 70, kSkillHelpTwoPartsHeight = 106, kRaiseHelpHeight = 76;
constexpr int kIconTop = 248, kIconStep = 37, kIconHeight = 32;
constexpr int kLeftIconX0 = 165, kLeftIconX1 = 229, kRightIconX0 = 402, kRightIconX1 = 466;
constexpr int kButtonDepth = 10;
constexpr int kTooltipRed = 210, kTooltipGreen = 180, kTooltipBlue = 100;

LevelUpState levelUp;
int lastPointerX = 0, lastPointerY = 0;

ui::InterfaceManager* interface() { return core::appGlobals().interface; }
gfx::Display* display() { return core::appGlobals().display; }
std::string istr(int group, int index) { return ui::interfaceStringOrEmpty(group, index); }
void clickSound() { net::playServices().playInterfaceClick(); }
int screenNumber() { return levelUp.skills ? kSkillPointsScreen : kAttributePointsScreen; }
int lineCount() { return levelUp.skills ? rules::HeroRecord::kSkillSlots : kAttributes; }

void setLabel(int id, int line, const std::string& value) {
    if (ui::InterfaceManager* m = interface()) m->setLabelText(screenNumber(), id, line, value.c_str());
}
void setState(int id, int index, int state) {
    if (ui::InterfaceManager* m = interface()) m->setControlState(screenNumber(), id, index, state);
}

int startingPoints(bool tournament, int points, int unspent) {
    if (!tournament) return unspent;
    return points == -1 ? kTournamentPoints : points;
}

bool slotFilled(int i) { return rules::currentHero().skill(i).code != 0; }
bool slotRaisable(int i) {
    const rules::SkillSlot slot = rules::currentHero().skill(i);
    return slot.code != 0 && rules::currentHero().level() >= slot.requiredLevel;
}

void updateButtons() {
    for (int i = 0; i < lineCount(); ++i) {
        const size_t k = static_cast<size_t>(i);
        setState(kMinusButton, i, levelUp.added[k] > 0 ? kStateNormal : kStateDisabled);
        const bool plus = levelUp.points > 0 && (!levelUp.skills || slotRaisable(i));
        setState(kPlusButton, i, plus ? kStateNormal : kStateDisabled);
    }
    setState(kLevelUpDone, 0, kStateNormal);
}

void updateTexts() {
    const rules::HeroRecord& hero = rules::currentHero();
    const bool tournament = levelUp.tournament || hero.notStored();
    setLabel(kHeroNameLabel, 0, core::formatText(istr(kLevelUpTextGroup, 4).c_str(), {static_cast<int>(hero.level())}));
    setLabel(kPointsLabel, 0, istr(kLevelUpTextGroup, levelUp.skills ? 6 : 5));
    setLabel(kPointsLabel, 1, core::formatText(istr(kLevelUpTextGroup, 7).c_str(), {levelUp.points}));
    const long next = rules::experienceForLevel(static_cast<int16_t>(hero.level() + 1));
    setLabel(kPointsLabel, 2, tournament ? istr(kTournamentTextGroup, 7)
                                         : istr(kHeroCaptionGroup, 6) + " " + std::to_string(hero.experience()));
    setLabel(kPointsLabel, 3, tournament ? std::string(" ") : istr(kHeroCaptionGroup, 7) + " " + std::to_string(next));
    for (int i = 0; i < lineCount(); ++i) {
        const int added = levelUp.added[static_cast<size_t>(i)];
        if (!levelUp.skills) {
            setLabel(kAttributeValueLabel, i, std::to_string(hero.attribute(i) + added));
            setLabel(kAttributeNoteLabel, i, core::gameText(kAttributeNoteText + i));
            continue;
        }
        const rules::SkillSlot slot = hero.skill(i);
        if (slot.code == 0) continue;
        char value[16];
        std::snprintf(value, sizeof value, "%+d", slot.level + added);
        setLabel(kHeroValueLabel, i, value);
        setLabel(kSkillNameLabel, i, core::gameText(kSkillNameText + slot.code));
    }
}

void update() {
    updateButtons();
    updateTexts();
}

void redrawScreen() {
    if (ui::InterfaceManager* m = interface()) m->redrawScreen(screenNumber());
}

void hideTooltip() {
    if (!levelUp.tooltipShown) return;
    levelUp.tooltipShown = false;
    levelUp.tooltipLine = -1;
    redrawScreen();
}

int widestLine(int count) {
    int widest = 0;
    for (int i = 0; i < count; ++i)
        if (levelUp.lines[i][0]) widest = std::max(widest, core::textWidth(rules::kPopupHelpFont, levelUp.lines[i]));
    return widest;
}

void clearLines() {
    for (auto& line : levelUp.lines) line[0] = '\0';
}

void showAttributeTooltip(int i, int x, int y) {
    clearLines();
    const int value = rules::currentHero().attribute(i) + levelUp.added[static_cast<size_t>(i)];
    const int widest = rules::attributeHelpText(i, value, levelUp.lines);
    const int width = widest + kTooltipGap;
    levelUp.box = placeTooltipBox(kAttributeBoxLeft - width, width, kAttributeBoxHeight, x, y);
    levelUp.tooltipShown = true;
    levelUp.tooltipLine = i;
    redrawScreen();
}

void showSkillTooltip(int i, int x, int y) {
    const rules::SkillSlot slot = rules::currentHero().skill(i);
    if (slot.code == 0) return hideTooltip();
    clearLines();
    const int level = slot.level + levelUp.added[static_cast<size_t>(i)];
    int height = kRaiseHelpHeight;
    levelUp.raiseHelp = !(levelUp.tournament || slotRaisable(i));
    levelUp.tooltipDivider = false;
    if (levelUp.raiseHelp) {
        rules::skillRaiseHelpText(slot.code, level, slot.requiredLevel, levelUp.lines);
    } else {
        rules::skillHelpText(slot.code, level, levelUp.lines);
        levelUp.tooltipDivider = levelUp.lines[2][0] != 0;
        height = levelUp.tooltipDivider ? kSkillHelpTwoPartsHeight : kSkillHelpHeight;
    }
    const int widest = widestLine(rules::kSkillHelpLines);
    const int edge = i % 2 == 0 ? kSkillLeftColumnEdge : kSkillRightColumnEdge;
    levelUp.box = placeTooltipBox(edge - widest, widest + kTooltipGap, height, x, y);
    levelUp.tooltipShown = true;
    levelUp.tooltipLine = i;
    redrawScreen();
}

void openScreen(bool skills, bool tournament, int points) {
    ui::InterfaceManager* m = interface();
    if (!m) return;
    installHeroInfoDraws();
    const rules::HeroRecord& hero = rules::currentHero();
    levelUp = LevelUpState{};
    levelUp.skills = skills;
    levelUp.tournament = tournament;
    levelUp.points = startingPoints(tournament, points, skills ? hero.skillPoints() : hero.attributePoints());
    levelUp.startPoints = levelUp.points;
    if (gfx::Display* d = display()) d->beginFullUpdate();
    levelUp.open = m->openScreen(screenNumber(), 0, 0, kLevelUpDepth, skills ? onSkillPointsEvent : onAttributePointsEvent);
    if (levelUp.open && skills) {
        for (int i = 0; i < rules::HeroRecord::kSkillSlots; ++i) {
            const bool filled = slotFilled(i);
            for (int id : {kPlusButton, kMinusButton}) {
                m->placeControl(kSkillPointsScreen, id, i, -1, -1, filled ? kButtonDepth : 0);
                if (!filled) m->setControlState(kSkillPointsScreen, id, i, kStateDisabled);
            }
        }
    }
    if (gfx::Display* d = display()) d->endFullUpdate();
    if (!levelUp.open) return;
    update();
    m->setControlState(screenNumber(), kLevelUpIcons, 0, kStateNormal);
}

void closeScreen() {
    if (ui::InterfaceManager* m = interface()) {
        if (gfx::Display* d = display()) d->beginFullUpdate();
        m->closeScreen(screenNumber());
        if (gfx::Display* d = display()) d->endFullUpdate();
    }
    levelUp.open = false;
    levelUp.tooltipShown = false;
}

// Both kinds of unspent points gone: the level-up notice ends.
void finishHero(rules::HeroRecord& hero) {
    if (hero.attributePoints() <= 0 && hero.skillPoints() <= 0) hero.setLevelUpPending(false);
    hero.setNextLevelExperience(rules::experienceForLevel(static_cast<int16_t>(hero.level() + 1)));
    if (!levelUp.tournament) rules::storeCurrentHero();
}

void attributesDone() {
    clickSound();
    rules::HeroRecord& hero = rules::currentHero();
    for (int i = 0; i < kAttributes; ++i) hero.setAttribute(i, hero.attribute(i) + levelUp.added[static_cast<size_t>(i)]);
    hero.setAttributePoints(static_cast<int16_t>(levelUp.points));
    finishHero(hero);
    const bool tournament = levelUp.tournament;
    const int start = levelUp.startPoints;
    closeScreen();
    if (hero.skillPoints() > 0 || tournament) openSkillPoints(tournament, tournament ? start : 0);
    else openRetinueScreen(0, 0);
}

void skillsDone() {
    clickSound();
    rules::HeroRecord& hero = rules::currentHero();
    hero.setSkillPoints(static_cast<int16_t>(levelUp.points));
    rules::SideHeroRecord& side = rules::sideHeroRecord(game::localPlayer());
    for (int i = 0; i < rules::HeroRecord::kSkillSlots; ++i) {
        const int added = levelUp.added[static_cast<size_t>(i)];
        rules::SkillSlot slot = hero.skill(i);
        slot.level = static_cast<int16_t>(slot.level + added);
        hero.setSkill(i, slot);
        side.skills[i].level = static_cast<int16_t>(side.skills[i].level + added);
    }
    finishHero(hero);
    const bool tournament = levelUp.tournament;
    closeScreen();
    if (!tournament) openRetinueScreen(0, 0);
    else if (auto launch = levelUpExits().launch) launch();
    else launchGame();
}

// A click on a plus or minus button of a line; false for any other control.
bool changeCounter(const ui::InterfaceEvent& event) {
    const int i = event.index;
    if ((event.control != kPlusButton && event.control != kMinusButton) || i < 0 || i >= lineCount()) return false;
    int& added = levelUp.added[static_cast<size_t>(i)];
    if (event.control == kPlusButton) {
        if (levelUp.points <= 0 || (levelUp.skills && !slotRaisable(i))) return true;
        clickSound();
        ++added;
        --levelUp.points;
    } else {
        if (added <= 0) return true;
        clickSound();
        --added;
        ++levelUp.points;
    }
    update();
    return true;
}

}  // namespace

LevelUpState& levelUpState() { return levelUp; }
LevelUpExits& levelUpExits() {
    static LevelUpExits exits;
    return exits;
}

TooltipBox placeTooltipBox(int left, int width, int height, int pointerX, int pointerY) {
    TooltipBox box{left, pointerY - kAbovePointer, width, height};
    if (box.x + width >= kScreenWidth) box.x = std::max(kEdgeMargin, pointerX - width - kPointerGap);
    if (box.y + height >= kScreenHeight - kBottomRoom) box.y = pointerY - height;
    return box;
}

int skillIconAt(int x, int y) {
    if (y < kIconTop) return -1;
    const int row = (y - kIconTop) / kIconStep;
    if (row >= 5 || (y - kIconTop) % kIconStep >= kIconHeight) return -1;
    if (x >= kLeftIconX0 && x <= kLeftIconX1) return 2 * row;
    if (x >= kRightIconX0 && x <= kRightIconX1) return 2 * row + 1;
    return -1;
}

void openAttributePoints(bool tournament, int points) { openScreen(false, tournament, points); }
void openSkillPoints(bool tournament, int points) { openScreen(true, tournament, points); }

int onAttributePointsEvent(ui::InterfaceEvent& event) {
    if (!levelUp.open || levelUp.skills) return 1;
    switch (event.kind) {
        case ui::kEventClick:
            if (event.control == kLevelUpDone) attributesDone();
            else if (changeCounter(event) && levelUp.tooltipShown) showAttributeTooltip(levelUp.tooltipLine, lastPointerX, lastPointerY);
            return 1;
        case ui::kEventHighlightChanged:
        case ui::kEventDisabledButton:
            lastPointerX = event.x;
            lastPointerY = event.y;
            if ((event.control == kPlusButton || event.control == kMinusButton) && event.index >= 0 && event.index < kAttributes)
                showAttributeTooltip(event.index, event.x, event.y);
            else hideTooltip();
            return 1;
        case ui::kEventTick:
            if (levelUp.tooltipShown) redrawScreen();
            return 1;
        default: return 1;
    }
}

int onSkillPointsEvent(ui::InterfaceEvent& event) {
    if (!levelUp.open || !levelUp.skills) return 1;
    switch (event.kind) {
        case ui::kEventClick:
            if (event.control == kLevelUpDone) skillsDone();
            else if (changeCounter(event) && levelUp.tooltipShown) showSkillTooltip(levelUp.tooltipLine, lastPointerX, lastPointerY);
            return 1;
        case ui::kEventMove: {
            lastPointerX = event.x;
            lastPointerY = event.y;
            const int slot = skillIconAt(event.x, event.y);
            if (slot >= 0 && slotFilled(slot)) showSkillTooltip(slot, event.x, event.y);
            else hideTooltip();
            return 1;
        }
        default: return 1;
    }
}

namespace {

struct TooltipLook {
    int font;
    int advance;
};

void drawTooltip(const TooltipLook* looks, int count, bool divider) {
    gfx::Display* d = display();
    if (!d || !levelUp.open || !levelUp.tooltipShown) return;
    const TooltipBox& b = levelUp.box;
    d->fillColouredRect(0, b.x, b.y, b.width, b.height, 0, 0, 0);
    d->drawColouredFrame(0, b.x + 1, b.y + 1, b.width - 2, b.height - 2, kTooltipRed, kTooltipGreen, kTooltipBlue);
    if (divider) {
        const int y = b.y + b.height / 2;
        d->drawColouredLine(0, b.x + 8, y, b.x + b.width - 8, y, kTooltipRed, kTooltipGreen, kTooltipBlue);
    }
    int y = b.y + 6;
    for (int i = 0; i < count; ++i) {
        if (levelUp.lines[i][0]) d->drawTextCentred(looks[i].font, b.x + b.width / 2, y, levelUp.lines[i]);
        y += looks[i].advance;
    }
}

}  // namespace

void drawAttributeTooltip() {
    if (levelUp.skills) return;
    static constexpr TooltipLook kLooks[rules::kAttributeHelpLines] = {{6, 20}, {20, 16}, {20, 16}, {20, 16}, {20, 36},
                                                                       {6, 20}, {20, 16}, {20, 16}, {20, 16}, {20, 16}};
    drawTooltip(kLooks, rules::kAttributeHelpLines, true);
}

void drawSkillTooltip() {
    if (!levelUp.skills) return;
    static constexpr TooltipLook kHelp[rules::kSkillHelpLines] = {{6, 20}, {20, 36}, {6, 20}, {20, 16}};
    static constexpr TooltipLook kRaise[rules::kSkillHelpLines] = {{6, 20}, {2, 20}, {20, 16}, {20, 16}};
    drawTooltip(levelUp.raiseHelp ? kRaise : kHelp, rules::kSkillHelpLines, !levelUp.raiseHelp && levelUp.tooltipDivider);
}

}  // namespace frontend
