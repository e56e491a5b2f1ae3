#pragma once
// The quest window (popup kind 5): one quest with its picture (graphic 388), title and the text of
// the situation it is shown in. The player accepts an offered quest, claims the reward of a
// fulfilled one, or answers a riddle quest by typing.
//
// Modes: 0 a site offers a new quest; 1 the player's quest from this site is under way; 2 it is
// fulfilled (any press inside claims the reward); 3 a new resource offer the player already meets
// (the accept claims at once); 5 the quest held, opened by its key.
//
// A reward is granted only while the local hero lives, the site stands, the player's quest record
// holds this site's quest and the quest is fulfilled (a riddle: answered right); otherwise the
// window just closes.
#include <cstdint>

#include "rules/quests.h"
#include "ui/ingame_window_parts.h"
#include "ui/popup_window.h"

namespace ui {

constexpr int kQuestPicture = 388;
constexpr int kQuestAnswerLength = 15;

enum QuestWindowMode : int16_t {
    kQuestModeOffer = 0, kQuestModeUnderWay = 1, kQuestModeFulfilled = 2, kQuestModeOfferMet = 3, kQuestModeHeld = 5,
};

class QuestWindow : public PopupWindow {
public:
    // siteId 0: no site given (the quest record's site when it is active).
    QuestWindow(int mode, const rules::QuestOffer& offer, int32_t siteId, int16_t siteSide);

    bool onMouseMove(const InterfaceEvent& event) override;
    bool onButtonDown(const InterfaceEvent& event) override;
    bool onButtonUp(const InterfaceEvent& event) override;
    bool onTick(const InterfaceEvent& event) override;
    bool onKey(const InterfaceEvent& event) override;
    bool onSetCursor(const InterfaceEvent& event) override;
    void draw(int x, int y, int width, int height) override;
    void checkSubject() override;

    bool overCloseButton(int px, int py) const;
    bool overAcceptButton(int px, int py) const;
    // Modes 0 and 3 without a riddle show the accept button.
    bool acceptShown() const;
    // The typed riddle answer against the offer's answer, without regard to case.
    void checkQuestAnswer();
    // The progress line's current value: the record's count, or a resource quest's stock.
    int progressValue() const;

    int16_t mode = 0;
    rules::QuestOffer offer;
    uint8_t riddle = 0;
    uint8_t answeredRight = 0;
    int32_t siteId = 0;
    int16_t siteSide = 0;
    int16_t backgroundAnimation = -1;   // "EMDQ"
    int16_t closeButtonAnimation = -1;  // "EMDC"
    int16_t acceptAnimation = -1;       // "EMDE"
    CloseButton closeButton;
    uint8_t acceptState = 0;  // 3 hovered, 4 pressed
    uint8_t acceptPressed = 0;
    char answer[kQuestAnswerLength + 1] = {};
    uint8_t caretShown = 0;
    uint32_t nextTick = 0;
    PictureText layout;

private:
    void acceptAndClose(bool announce);
};

// Whether a key code may be typed into a riddle answer.
bool questAnswerCharacter(int code);

// Opens the quest window as the popup (an open popup is closed first) and rebuilds the command
// card. Answers the window or null.
PopupWindow* openQuestWindow(int mode, const rules::QuestOffer& offer, int32_t siteId, int16_t siteSide);
// The quest held by the local player (its key and the panel's quest mark): mode 5, with a living
// hero and an active quest record; the quest switch of the game is the caller's.
PopupWindow* openHeldQuestWindow();

}  // namespace ui
