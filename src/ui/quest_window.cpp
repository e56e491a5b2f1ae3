/*
 * Shows one quest in a popup and turns clicks and keys into accepting it, claiming its reward or
 * answering its riddle. The constructor copies the offer and, for a riddle, may also enter it in
 * the local player's quest record. From then on the mode and the riddle flag decide what the
 * handlers allow and what draw shows. A mouse press only arms the accept; the release, or Enter,
 * leads to acceptAndClose, which decides on the reward. A right riddle answer switches the window
 * to the fulfilled mode, so its reward is claimed along the same path.
 */
#include "ui/quest_window.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <string>

#include "core/app_globals.h"
#include "core/command_line.h"
#include "core/game_text.h"
#include "core/text_format.h"
#include "core/text_metrics.h"
#include "game/game_rules_state.h"
#include "gfx/display.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "rules/resources.h"
#include "rules/text_field.h"
#include "ui/command_card.h"
#include "ui/control_panel.h"
#include "ui/game_screen.h"
#include "world/building.h"
#include "world/figures/figure_base.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/world_state.h"

namespace ui {
namespace {

constexpr int kKeyEscape = 27, kKeyEnter = 13, kKeyBackspace = 8;
constexpr int kWidth = 430, kHeight = 417;
constexpr WidthPlaces kPlaces = {{970, 350}, {770, 195}, {570, 90}, {185, 24}};
constexpr int kCloseX = 79, kCloseY = 345, kCloseSize = 30;
constexpr int kAcceptX = 156, kAcceptY = 341, kAcceptWidth = 180, kAcceptHeight = 36;
constexpr int kPictureX = 78, kPictureY = 75, kPictureWidth = 128, kPictureHeight = 160;
constexpr uint32_t kTickPeriodMs = 250;
constexpr int kTitleFont = 24, kTextFont = 19, kLabelFont = 5, kHintFont = 2, kCentred = 1;
constexpr int kProgressText = 325, kAcceptText = 326, kWrongAnswerText = 327, kRiddleHintText = 358;
// States, not picture frames: draw turns 4 into frame 2, 3 into frame 1 and anything else into
// frame 0.
constexpr uint8_t kAcceptHovered = 3, kAcceptDown = 4;

int localPlayer() { return game::rulesLocalPlayer(); }

world::Unit* localHero() {
    world::ObjectRegistry* registry = world::objectRegistry();
    return registry ? registry->livingHero(localPlayer()) : nullptr;
}

// The site building while it stands.
world::Building* siteBuilding(int32_t id, int16_t side) {
    world::ObjectRegistry* registry = world::objectRegistry();
    if (!registry || id == 0) return nullptr;
    world::GameObject* object = registry->findObject(id, side);
    // The cast below is only valid for a building, so the kind is tested first. A building that is
    // not a quest site counts as no site.
    if (!object || object->getKind() != world::kBuilding) return nullptr;
    auto* building = static_cast<world::Building*>(object);
    return building->isQuestSite() ? building : nullptr;
}

// A hero without a figure gets type code 0, so the null figure is not read.
rules::QuestUnit questUnit(const world::Unit& hero) {
    return {hero.id, hero.side, true, hero.figure ? static_cast<rules::TypeCode>(hero.figure->code) : rules::TypeCode{0}};
}

}  // namespace

// Codes from 32 to 127 pass, higher ones only when listed: 228 is accepted, 229 is not. Backspace,
// Enter and Escape lie below 32 and can't end up in the answer.
bool questAnswerCharacter(int code) {
    static constexpr int kLetters[] = {196, 214, 220, 223, 224, 226, 228, 231, 232, 233, 234,
                                       235, 238, 239, 241, 244, 246, 249, 251, 252};
    if (code >= 32 && code <= 127) return true;
    for (int letter : kLetters)
        if (code == letter) return true;
    return false;
}

QuestWindow::QuestWindow(int m, const rules::QuestOffer& o, int32_t id, int16_t side)
    : PopupWindow(kWidth, kHeight, 0, 0), mode(static_cast<int16_t>(m)), offer(o) {
    popupKind = kPopupQuest;
    placeByScreenWidth(*this, kPlaces);
    backgroundAnimation = popupAnimation("EMDQ");
    closeButtonAnimation = popupAnimation("EMDC");
    acceptAnimation = popupAnimation("EMDE");
    // The texts of the copy are terminated whatever the offer held.
    offer.name[sizeof offer.name - 1] = '\0';
    offer.person[sizeof offer.person - 1] = '\0';
    offer.target[sizeof offer.target - 1] = '\0';
    for (auto& text : offer.texts) text[rules::kQuestTextSize - 1] = '\0';
    const std::string picture = offer.person;
    // The person text becomes a file name, so it must pass the name test first. When it is empty
    // or fails, the graphic's name is left as it was.
    if (gfx::Display* d = core::appGlobals().display; d && !picture.empty() && platform::isSafeFileName(picture))
        d->setGraphicImageName(kQuestPicture, (picture + ".bmp").c_str());

    // A reference: the writes below change the player's record itself.
    rules::QuestRecord& record = rules::questRecord(localPlayer());
    // A given site wins over the record's. With neither, siteId stays 0 and the later checks for a
    // standing site are skipped by onTick and checkSubject.
    if (id != 0) {
        siteId = id;
        siteSide = side;
    } else if (record.active) {
        siteId = record.siteId;
        siteSide = record.siteSide;
    }
    riddle = offer.kind == rules::kQuestAnswer ? 1 : 0;
    // A riddle has no accept button, so opening the window already takes the quest. A quest held
    // from another site is not overwritten.
    if (riddle && (!record.active || (record.siteId == siteId && record.siteSide == siteSide))) {
        const bool held = record.active != 0;
        record.active = 1;
        record.siteId = siteId;
        record.siteSide = siteSide;
        record.offer = offer;
        // Only a newly taken riddle starts its clock; opening the window again must not extend the
        // time. A limit of 90 taken at clock 5000 gives the deadline 95000, and no limit is stored
        // as 0.
        if (!held) {
            record.progress = 0;
            record.deadline = offer.timeLimit > 0 ? platform::timeGetTime() + offer.timeLimit * 1000 : 0;
        }
    }
    // The mode is the index into the texts, so one outside the array leaves the layout without
    // text.
    if (mode >= 0 && mode < rules::kQuestTexts)
        layoutPictureText(offer.texts[mode], false, layout);
    nextTick = platform::timeGetTime() + kTickPeriodMs;
}

bool QuestWindow::overCloseButton(int px, int py) const {
    return overPart(*this, px, py, kCloseX, kCloseY, kCloseSize, kCloseSize);
}

bool QuestWindow::overAcceptButton(int px, int py) const {
    return overPart(*this, px, py, kAcceptX, kAcceptY, kAcceptWidth, kAcceptHeight);
}

bool QuestWindow::acceptShown() const { return !riddle && (mode == kQuestModeOffer || mode == kQuestModeOfferMet); }

int QuestWindow::progressValue() const {
    const int player = localPlayer();
    const rules::QuestRecord& record = rules::questRecord(player);
    if (record.offer.kind == rules::kQuestResource) {
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which a plain char can hold. Upper and lower case letters name the same resource.
        const int resource = rules::resourceOfLetter(static_cast<char>(std::toupper(static_cast<unsigned char>(record.offer.target[0]))));
        const int16_t* stock = game::playerResources(player);
        if (resource >= 0 && stock) return stock[resource];
    }
    // Also reached by a resource quest whose letter is unknown or whose player has no stock.
    return record.progress;
}

// Accepts first, then closes, then grants. The announce flag only reaches acceptQuest and has no
// part in whether a reward is given.
void QuestWindow::acceptAndClose(bool announce) {
    // What this window grants is decided before it closes: the reward needs the hero alive, the
    // site standing and this site's quest held and fulfilled.
    const int grantMode = mode;
    const int player = localPlayer();
    world::Unit* hero = localHero();
    world::Building* site = siteBuilding(siteId, siteSide);
    if (site && hero && (mode == kQuestModeOffer || mode == kQuestModeOfferMet || mode == kQuestModeFulfilled))
        rules::acceptQuest(questUnit(*hero), site->quest, offer, announce);
    const bool solved = answeredRight != 0;
    closeAndRestorePanel();
    // A plain offer ends here, as do the modes that only show a quest.
    if (grantMode != kQuestModeFulfilled && grantMode != kQuestModeOfferMet) return;
    // Looked up after acceptQuest, so the checks below see the record as that call left it.
    const rules::QuestRecord& record = rules::questRecord(player);
    if (!site || !hero || hero->hitPoints() <= 0) return;
    if (!record.active || record.siteId != siteId || record.siteSide != siteSide) return;
    // A riddle answered in this window counts as fulfilled without asking questFulfilled; other
    // quests must pass that test now.
    if (!(solved || rules::questFulfilled(player, record.offer))) return;
    rules::grantQuestReward(questUnit(*hero), site->quest);
}

void QuestWindow::checkQuestAnswer() {
    // A wrong answer closes the window and shows a message; this method does not change the quest
    // record.
    if (!platform::equalsNoCase(answer, offer.target)) {
        closeAndRestorePanel();
        showGlobalText(kWrongAnswerText, 2, 3);
        return;
    }
    // Clearing the flag ends typing and the caret and makes Enter claim the reward. The separate
    // answeredRight flag is what acceptAndClose later takes as proof.
    riddle = 0;
    answeredRight = 1;
    mode = kQuestModeFulfilled;
    // The layout still holds the riddle's text and has to be built again for the new mode.
    layoutPictureText(offer.texts[mode], false, layout);
    invalidate();
}

bool QuestWindow::onMouseMove(const InterfaceEvent& event) {
    hideInfoOverPopup(*this, event);
    // Kept for comparison, so that the window is redrawn only when a button changes its look.
    const uint8_t look = closeButton.look, state = acceptState;
    closeButton.hover(overCloseButton(event.x, event.y));
    // In the fulfilled mode the whole window acts as the accept button, except for the close
    // button.
    const bool over = (acceptShown() && overAcceptButton(event.x, event.y)) ||
                      (mode == kQuestModeFulfilled && contains(event.x, event.y) && !overCloseButton(event.x, event.y));
    // Moving off the button while it is held shows it released, and moving back shows it pressed
    // again.
    acceptState = over ? (acceptPressed ? kAcceptDown : kAcceptHovered) : 0;
    if (closeButton.look != look || acceptState != state) invalidate();
    return false;
}

bool QuestWindow::onButtonDown(const InterfaceEvent& event) {
    if (dragBoxGuard()) return false;
    // Tested before the accept area, because in the fulfilled mode that area covers the whole
    // window, close button included.
    if (overCloseButton(event.x, event.y)) return closeButton.press(*this);
    if (!contains(event.x, event.y)) return false;
    if ((acceptShown() && overAcceptButton(event.x, event.y)) || mode == kQuestModeFulfilled) {
        acceptPressed = 1;
        acceptState = kAcceptDown;
        invalidate();
    }
    return true;
}

bool QuestWindow::onButtonUp(const InterfaceEvent& event) {
    if (closeButton.release(overCloseButton(event.x, event.y))) {
        closeButton = CloseButton{};
        acceptPressed = 0;
        // Closing a fulfilled quest with the button still claims its reward, only without the
        // announcement.
        if (mode == kQuestModeFulfilled) {
            acceptAndClose(false);
        } else {
            closeAndRestorePanel();
        }
        return true;
    }
    const bool pressed = acceptPressed != 0;
    // Cleared before the tests, so one press can lead to one accept at most.
    acceptPressed = 0;
    const bool onAccept = (acceptShown() && overAcceptButton(event.x, event.y)) ||
                          (mode == kQuestModeFulfilled && contains(event.x, event.y));
    // Press and release must both fall on the accept area; a press begun elsewhere does nothing
    // here.
    if (pressed && onAccept) {
        // An offer already met is accepted and rewarded in one go, so its acceptance is not
        // announced.
        acceptAndClose(mode != kQuestModeOfferMet);
        return true;
    }
    acceptState = 0;
    if (contains(event.x, event.y)) return true;
    invalidate();
    return false;
}

bool QuestWindow::onTick(const InterfaceEvent& event) {
    hideInfoOverPopup(*this, event);
    const uint32_t now = platform::timeGetTime();
    // The signed difference keeps working when the millisecond clock wraps: with nextTick
    // 4294967200 and now 100 it is 196, so the tick is due.
    if (static_cast<int32_t>(now - nextTick) < 0) return false;
    nextTick = now + kTickPeriodMs;
    if (riddle) {
        caretShown = caretShown ? 0 : 1;
        invalidate();
    }
    // The building is looked up afresh on each due tick, so a site destroyed or without an active
    // offer closes the window within about a quarter of a second.
    if (siteId != 0) {
        const world::Building* site = siteBuilding(siteId, siteSide);
        if (!site || !site->quest.offerActive) closeAndRestorePanel();
    }
    return false;
}

bool QuestWindow::onKey(const InterfaceEvent& event) {
    const int code = event.control;
    // Comes before the riddle branch, so Escape also works while typing. Unlike the close button,
    // it does not claim a fulfilled quest's reward.
    if (code == kKeyEscape) {
        closeAndRestorePanel();
        return true;
    }
    // While a riddle is open every other key is consumed, so typed letters don't act as game keys.
    if (riddle) {
        const size_t length = std::strlen(answer);
        if (code == kKeyBackspace) {
            if (length > 0) answer[length - 1] = '\0';
        } else if (code == kKeyEnter) {
            // Returns without a redraw request, because a wrong answer has already closed the
            // window. Enter on an empty answer does nothing.
            if (length > 0) checkQuestAnswer();
            return true;
        } else if (questAnswerCharacter(code) && length < kQuestAnswerLength) {
            // The last character allowed goes in at length 14; its terminator then takes index 15,
            // the end of the 16 byte array.
            answer[length] = static_cast<char>(code);
            answer[length + 1] = '\0';
        }
        invalidate();
        return true;
    }
    if (code != kKeyEnter) return false;
    if (mode == kQuestModeOffer || mode == kQuestModeOfferMet || mode == kQuestModeFulfilled)
        acceptAndClose(true);
    else
        closeAndRestorePanel();
    return true;
}

bool QuestWindow::onSetCursor(const InterfaceEvent& event) {
    const int px = event.relativeX, py = event.relativeY;
    if (!contains(px, py)) return false;
    // The same areas that onButtonDown reacts to, so the cursor shows where a press has an effect.
    const bool active = overCloseButton(px, py) || (acceptShown() && overAcceptButton(px, py)) || mode == kQuestModeFulfilled;
    setPopupCursor(active ? 2 : 4);
    return true;
}

void QuestWindow::checkSubject() {
    world::Unit* hero = localHero();
    // Without a site only the hero has to be alive.
    if (hero && hero->hitPoints() > 0 && (siteId == 0 || siteBuilding(siteId, siteSide))) return;
    closeAndRestorePanel();
}

void QuestWindow::draw(int clipX, int clipY, int clipWidth, int clipHeight) {
    if (!beginPopupDraw(*this, clipX, clipY, clipWidth, clipHeight)) return;
    gfx::Display* d = core::appGlobals().display;
    drawPopupSprite(*this, backgroundAnimation, 0, 0, 0, 0);
    drawPopupSprite(*this, closeButtonAnimation, 0, closeButton.look, kCloseX, kCloseY);
    if (d) d->blitGraphicKeyed(kQuestPicture, 0, 0, kPictureWidth, kPictureHeight, 0, x + kPictureX, y + kPictureY);
    drawPopupText(*this, kTitleFont, 213, 28, offer.name, kCentred);
    drawPictureText(*this, layout);
    if (riddle) {
        if (d) d->drawColouredFrame(0, x + kAcceptX, y + kAcceptY, kAcceptWidth, kAcceptHeight, 220, 180, 80);
        // Room for 15 characters, the caret and the terminator.
        char typed[kQuestAnswerLength + 2];
        std::snprintf(typed, sizeof typed, caretShown ? "%s_" : "%s", answer);
        drawPopupText(*this, kTextFont, 160, 353, typed, 0);
        const char* hint = core::gameText(kRiddleHintText);
        // The backing is as wide as the hint's text plus 16 pixels, so it fits whatever the text's
        // length.
        if (d && hint && hint[0]) d->fillBlendedRect(0, x + 108, y + 378, core::textWidth(kHintFont, hint) + 16, 13, 0, 0, 0, 8);
        drawPopupText(*this, kHintFont, 108, 378, hint, 0);
    } else if (mode == kQuestModeUnderWay || mode == kQuestModeHeld) {
        const rules::QuestRecord& record = rules::questRecord(localPlayer());
        const std::string line = core::formatText(core::gameText(kProgressText), {progressValue(), static_cast<int>(record.offer.targetCount)});
        drawPopupText(*this, kTextFont, 216, 317, line.c_str(), kCentred);
    }
    if (acceptShown()) {
        const int look = acceptState == kAcceptDown ? 2 : acceptState == kAcceptHovered ? 1 : 0;
        drawPopupSprite(*this, acceptAnimation, 0, look, kAcceptX, kAcceptY);
        // The label moves down one pixel with the pressed button.
        drawPopupText(*this, kLabelFont, 246, acceptState == kAcceptDown ? 354 : 353, core::gameText(kAcceptText), kCentred);
    }
    endPopupDraw();
}

PopupWindow* openQuestWindow(int mode, const rules::QuestOffer& offer, int32_t siteId, int16_t siteSide) {
    closePopup();
    auto window = std::make_unique<QuestWindow>(mode, offer, siteId, siteSide);
    QuestWindow* made = window.get();
    // Ownership passes to openPopup, so a plain pointer is kept to tell whether this very window
    // was opened.
    if (openPopup(std::move(window)) != made) return nullptr;
    refreshCommandCard(true);
    return made;
}

PopupWindow* openHeldQuestWindow() {
    const rules::QuestRecord& record = rules::questRecord(localPlayer());
    if (!record.active || !localHero()) return nullptr;
    // A copy, because opening the window may write to the record this offer comes from.
    const rules::QuestOffer offer = record.offer;
    // Site 0 makes the constructor take the site from the active record.
    return openQuestWindow(kQuestModeHeld, offer, 0, 0);
}

}  // namespace ui
