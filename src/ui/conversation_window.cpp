/*
 * Plays a conversation script in a popup, one message at a time, while the game clock stands
 * still. playConversation opens the window and then starts it; the script is loaded into the
 * window's own XML reader, and showNextMessage walks that tree again for each step, skipping
 * messages whose condition fails. Clicks, Enter and Space move on, and Escape ends it. The ways
 * out meet in finishConversation, which sets the script's trigger switch and puts off closing
 * while a mouse button is down.
 */
#include "ui/conversation_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "audio/sound_engine.h"
#include "core/app_globals.h"
#include "core/game_clock.h"
#include "core/text_fitting.h"
#include "gfx/display.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "rules/hero_record.h"
#include "rules/text_field.h"
#include "ui/control_panel.h"
#include "ui/conversation_script.h"
#include "ui/game_screen_services.h"
#include "ui/ingame_window_parts.h"
#include "view/game_view.h"

namespace ui {
namespace {

constexpr int kKeyEnter = 13, kKeySpace = 32, kKeyEscape = 27;
constexpr int kTextFont = 2, kNameFont = 6, kWrapWidth = 290, kLineStep = 17;
constexpr int kPortraitSize = 98;
constexpr uint32_t kClickDelayMs = 1000;
constexpr int kSwitches = 16;

// The program's conversation reader: the newest window's. A window closed from inside a handler
// goes after a newer one may have opened, so each window owns its reader and the clock is put
// back only when the last window holding it goes.
core::XmlReader* currentReader = nullptr;
int clockHolders = 0;
int16_t heldSpeed = 0;

gfx::Display* display() { return core::appGlobals().display; }

// An element's text cut to a field.
void copyText(const core::XmlReader& reader, core::XmlNode* element, char* out, size_t size) {
    const char* text = reader.getXmlText(element);
    rules::copyTextField(out, size, text ? text : "");
}

// An id attribute that names one of the eight characters, else -1.
int characterId(const core::XmlReader& reader, core::XmlNode* element, const char* attribute) {
    const int32_t id = reader.getXmlAttributeInt(element, attribute);
    return id >= 0 && id < kConversationCharacters ? id : -1;
}

}  // namespace

core::XmlReader* conversationReader() { return currentReader; }

ConversationWindow::ConversationWindow() : PopupWindow(kConversationWidth, kConversationMinHeight, 0, 0) {
    const view::GameView* gv = view::gameView();
    const int vw = gv ? gv->viewWidthPixels() : 800, vh = gv ? gv->viewHeightPixels() : 600;
    // This centred place lasts until showNextMessage moves the box to its speaker's position.
    x = (vw - kConversationWidth) / 2;
    y = (vh - kConversationMinHeight) / 2;
    popupKind = kPopupConversation;
    reader_ = std::make_unique<core::XmlReader>();
    currentReader = reader_.get();
    // Only the first holder saves the speed, as a second window would read the 0 set below. With
    // speed 5, window A saves 5, B opens, A goes (one holder left), and when B goes the clock
    // returns to 5.
    if (clockHolders++ == 0) heldSpeed = core::gameClock().speed;
    core::gameClock().speed = 0;
    // -1 means no portrait: showNextMessage then loads no picture and draw leaves its place empty.
    std::fill(std::begin(portraits), std::end(portraits), static_cast<int16_t>(-1));
    openedAt = platform::timeGetTime();
}

ConversationWindow::~ConversationWindow() {
    if (--clockHolders == 0) core::gameClock().speed = heldSpeed;
    // A newer window may have put its own reader here already, and that one must stay.
    if (currentReader == reader_.get()) currentReader = nullptr;
}

void ConversationWindow::startConversation(const char* name) {
    std::string path;
    const int found = extractConversationFile(name, path);
    if (found == 0) {
        finishConversation();
        return;
    }
    loadConversationScript(path.c_str());
    // The temporary copy goes before the first message is shown, so the reader must not need the
    // file once the script is loaded.
    if (found == 2) platform::deleteFile(path);
    showNextMessage();
}

void ConversationWindow::loadConversationScript(const char* path) {
    const rules::HeroRecord& hero = rules::currentHero();
    // Character 0 starts out as the current hero; a "Character" element with id 0 replaces this
    // portrait and name.
    portraits[0] = hero.i16(kHeroPortraitOffset);
    rules::copyTextField(characterNames[0], kConversationNameSize, hero.name());
    characterCount = 1;
    messageText[0] = '\0';
    core::XmlReader* reader = reader_.get();
    if (reader->setXmlFile(path) && reader->loadXmlFile()) {
        scriptLoaded = 1;
        // showNextMessage adds one before it looks, so -1 makes message 0 the first.
        messageIndex = -1;
        core::XmlNode* root = reader->findXmlElement("NIS");
        if (root && namedIgnoringCase(root->name, "NIS")) {
            // The reader itself remembers where this walk stands, as nextXmlChildNamed takes no
            // arguments. Starting another child walk inside the loop would disturb it.
            for (core::XmlNode* c = reader->firstXmlChildNamed(root, "Character"); c; c = reader->nextXmlChildNamed()) {
                const int id = characterId(*reader, c, "id");
                if (id < 0) continue;  // only eight characters
                portraits[id] = static_cast<int16_t>(reader->getXmlAttributeInt(c, "portrait"));
                copyText(*reader, c, characterNames[id], kConversationNameSize);
                // This is the highest id plus one, not the number of elements: ids 1 and 4 alone
                // give 5. It starts at 1, which also keeps the division below from dividing by
                // zero.
                characterCount = static_cast<int16_t>(std::max<int>(characterCount, id + 1));
            }
            // Without the limit a large count would wrap in 16 bits: 40000 would become -25536 and
            // end the conversation at the first message.
            messageCount = static_cast<int16_t>(std::min<int32_t>(reader->countXmlChildrenNamed(root, "Message"), INT16_MAX));
            if (core::XmlNode* flag = reader->firstXmlChildNamed(root, "Flag")) {
                const int32_t id = reader->getXmlAttributeInt(flag, "id");
                flagSwitch = static_cast<int16_t>(id >= 0 && id < kSwitches ? id : -1);
            }
        }
    }
    // The boxes step down by character; x alternates 20, 70, 20, ...
    const int step = std::min(200 / characterCount, 50);
    // All eight places are filled, because a message may name an id that has no "Character"
    // element. With five characters the step is 40, giving (20,70), (70,110), (20,150) and so on.
    characterX[0] = 20;
    characterY[0] = 70;
    for (int i = 1; i < kConversationCharacters; ++i) {
        characterY[i] = characterY[i - 1] + step;
        characterX[i] = characterX[i - 1] < 50 ? characterX[i - 1] + 50 : characterX[i - 1] - 50;
    }
}

// Wraps with the same font, width and line limit as draw, so the height fits what is drawn. The
// first empty line ends the count.
int ConversationWindow::wrappedLineCount() const {
    core::WrappedLines lines;
    core::wrapText(messageText, kTextFont, kWrapWidth, core::kWrapLineCount, false, lines);
    int count = 0;
    while (count < core::kWrapLineCount && lines[count][0]) ++count;
    return count;
}

void ConversationWindow::showNextMessage() {
    if (closed_) return;
    ++messageIndex;
    core::XmlReader* reader = reader_.get();
    core::XmlNode* root = scriptLoaded ? reader->findXmlElement("NIS") : nullptr;
    if (!scriptLoaded || !root || messageIndex >= messageCount) {
        finishConversation();
        return;
    }
    const rules::HeroRecord& hero = rules::currentHero();
    int position = 0;
    core::XmlNode* taken = nullptr;
    // One pass is enough: when the message at messageIndex is refused, the index and the position
    // both go up by one, so the very next message is tested. If 2 fails, 3 is looked at next.
    for (core::XmlNode* m = reader->firstXmlChildNamed(root, "Message"); m; m = reader->nextXmlChildNamed(), ++position) {
        if (position != messageIndex) continue;
        // A message without a "character" attribute is spoken by character 0, but one whose id is
        // outside 0 to 7 is skipped.
        bool holds = characterId(*reader, m, "character") >= 0 || !reader->hasXmlAttribute(m, "character");
        if (holds && reader->hasXmlAttribute(m, "condition")) {
            char condition[kConversationConditionSize];
            const char* text = reader->getXmlAttribute(m, "condition");
            rules::copyTextField(condition, sizeof condition, text ? text : "");
            holds = evalMessageCondition(condition, hero.race(), hero.heroClass());
        }
        if (holds) {
            taken = m;
            break;
        }
        if (++messageIndex >= messageCount) break;
    }
    if (!taken) {
        finishConversation();
        return;
    }
    speaker = static_cast<int16_t>(std::max(characterId(*reader, taken, "character"), 0));
    copyText(*reader, taken, messageText, kConversationMessageSize);
    x = characterX[speaker];
    y = characterY[speaker];
    // draw makes the same test before it blits; otherwise a speaker without a portrait would
    // appear with the previous speaker's picture.
    if (portraits[speaker] >= 0)
        if (gfx::Display* d = display()) {
            char picture[32];
            std::snprintf(picture, sizeof picture, "Portrait%02d.bmp", portraits[speaker]);
            d->setGraphicImageName(kConversationPortraitGraphic, picture);
        }
    // Five lines need 17 * 5 + 28 = 113 pixels: draw starts the text at 24, the fifth line ends at
    // 109, and 4 remain below it.
    height = std::max(kConversationMinHeight, kLineStep * wrappedLineCount() + 28);
    audio::playSoundFile("Bing.wav", 0, false, 64.0f, 127, 0);
    if (view::GameView* gv = view::gameView()) gv->requestRedraw();
}

// Escape ends here too, so a conversation cut short still sets its switch.
void ConversationWindow::finishConversation() {
    if (closed_) return;
    if (flagSwitch >= 0 && flagSwitch < kSwitches)
        gameScreenServices().setTriggerSwitch(flagSwitch, true);
    // With the button down the window stays open until onButtonUp clears buttonHeld and calls this
    // again, so the release still reaches this window.
    if (buttonHeld) {
        closePending = 1;
        return;
    }
    // Set before closing, so that a further call made on the way out returns at once.
    closed_ = 1;
    closeAndRestorePanel();
}

bool ConversationWindow::onMouseMove(const InterfaceEvent& event) { return hideInfoWhileOpen(event); }
bool ConversationWindow::onTick(const InterfaceEvent& event) { return hideInfoWhileOpen(event); }

bool ConversationWindow::onButtonDown(const InterfaceEvent&) {
    // Must be set before showNextMessage, which may finish the conversation and has to see that
    // the button is down.
    buttonHeld = 1;
    if (dragBoxGuard()) return false;
    // Clicks in the first second after opening do not advance, so a click meant for the game
    // cannot skip the first message. The time runs from the opening, not from each message, and
    // keys are not held back.
    if (platform::timeGetTime() - openedAt > kClickDelayMs) showNextMessage();
    return true;
}

bool ConversationWindow::onButtonUp(const InterfaceEvent&) {
    buttonHeld = 0;
    if (closePending) {
        finishConversation();
        return true;
    }
    closePending = 0;
    return !dragBoxGuard();
}

bool ConversationWindow::onKey(const InterfaceEvent& event) {
    if (event.control == kKeyEnter || event.control == kKeySpace)
        showNextMessage();
    else if (event.control == kKeyEscape)
        finishConversation();
    return true;
}

bool ConversationWindow::onSetCursor(const InterfaceEvent& event) { return showCursorShape2(event); }

void ConversationWindow::draw(int clipX, int clipY, int clipWidth, int clipHeight) {
    if (!beginPopupDraw(*this, clipX, clipY, clipWidth, clipHeight)) return;
    gfx::Display* d = display();
    if (d) {
        int cx, cy, cw, ch;
        d->getClipBox(cx, cy, cw, ch);
        d->setDrawColour(0, 0, 0);
        // The end column is inclusive, hence the -1: a clip box at 20 that is 10 wide is covered
        // from 20 to 29.
        for (int row = cy; row < cy + ch; ++row) d->drawBlendedHorizontalLine(0, cx, row, cx + cw - 1);
        d->drawColouredFrame(0, x, y, width, height, 0, 0, 0);
        if (speaker == 0)
            d->drawColouredFrame(0, x + 1, y + 1, width - 2, height - 2, 0, 64, 128);
        else
            d->drawColouredFrame(0, x + 1, y + 1, width - 2, height - 2, 128, 64, 0);
        if (portraits[speaker] >= 0)
            d->blitGraphic(kConversationPortraitGraphic, 0, 0, kPortraitSize, kPortraitSize, 0, x + 4, y + 4);
    }
    // The portrait takes up offsets 4 to 101, so the name at 104 and the text at 108 stay clear of
    // it.
    drawPopupText(*this, kNameFont, 104, 4, characterNames[speaker], 0);
    core::WrappedLines lines;
    core::wrapText(messageText, kTextFont, kWrapWidth, core::kWrapLineCount, false, lines);
    for (int i = 0; i < core::kWrapLineCount && lines[i][0]; ++i)
        drawPopupText(*this, kTextFont, 108, 24 + kLineStep * i, lines[i], 0);
    endPopupDraw();
}

void playConversation(const char* name) {
    if (openPopupKind() != kPopupGameOver) closePopup();
    auto window = std::make_unique<ConversationWindow>();
    ConversationWindow* made = window.get();
    // Ownership has passed to openPopup, so `made` is touched only if it really became the open
    // popup. The start comes after this because a script that is not found closes the window
    // straight away.
    if (openPopup(std::move(window)) != made) return;
    made->startConversation(name);
}

}  // namespace ui
