#pragma once
// The conversation window (popup kind 19): a scripted conversation that a scenario trigger plays,
// one message at a time in a box with the speaker's portrait and name, each box placed by its
// speaker. The game clock stands still while it is open. A click (after the first second), Enter
// or Space shows the next message whose condition holds on the current hero; after the last
// message, or on Escape, the script's trigger switch is set and the window closes (at the
// release when a button is held).
#include <cstdint>
#include <memory>

#include "core/xml_reader.h"
#include "ui/popup_window.h"

namespace ui {

constexpr int kConversationCharacters = 8;
constexpr int kConversationNameSize = 64;      // 63 characters
constexpr int kConversationMessageSize = 1024;  // 1023 characters
constexpr int kConversationConditionSize = 256;  // 255 characters
constexpr int kConversationPortraitGraphic = 75;
constexpr int kConversationWidth = 400, kConversationMinHeight = 106;

class ConversationWindow : public PopupWindow {
public:
    ConversationWindow();
    ~ConversationWindow() override;

    bool onMouseMove(const InterfaceEvent& event) override;
    bool onButtonDown(const InterfaceEvent& event) override;
    bool onButtonUp(const InterfaceEvent& event) override;
    bool onTick(const InterfaceEvent& event) override;
    bool onKey(const InterfaceEvent& event) override;
    bool onSetCursor(const InterfaceEvent& event) override;
    void draw(int x, int y, int width, int height) override;

    // Loads the named script and shows its first message (or ends at once without one).
    void startConversation(const char* name);
    // Reads a script file: the characters (character 0 is the current hero), the number of
    // messages, the closing switch and the boxes' places.
    void loadConversationScript(const char* path);
    void showNextMessage();
    void finishConversation();
    // The lines of the shown message, wrapped as drawn.
    int wrappedLineCount() const;

    uint8_t closePending = 0;
    uint8_t scriptLoaded = 0;
    int16_t messageIndex = 0;
    int16_t messageCount = 0;
    uint8_t buttonHeld = 0;
    int16_t characterCount = 0;
    int16_t portraits[kConversationCharacters] = {};
    int32_t characterX[kConversationCharacters] = {};
    int32_t characterY[kConversationCharacters] = {};
    char characterNames[kConversationCharacters][kConversationNameSize] = {};
    char messageText[kConversationMessageSize] = {};
    int16_t speaker = 0;
    int16_t flagSwitch = -1;
    uint32_t openedAt = 0;

private:
    std::unique_ptr<core::XmlReader> reader_;
    uint8_t closed_ = 0;
};

// The reader of the newest conversation window (null when none is open).
core::XmlReader* conversationReader();

// Closes any open popup but the game-over window, opens a conversation window and starts the
// script. The conversation action of the scenario triggers.
void playConversation(const char* name);

}  // namespace ui
