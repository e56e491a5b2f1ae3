#pragma once
// Message lines and chat: one-line text boxes over the world view, one per player (0-5) and one
// global line for the local player's notices and the chat being typed, drawn into the back buffer
// after the world with a save-under. Chat is typed into the global line and sent as command 290.
//
// For now: the parts below are declared and show nothing; the message lines are built next.
#include <cstdint>
#include <string>

namespace view {

class GameView;
class WorldEffects;

class MessageLines {
public:
    explicit MessageLines(WorldEffects& owner) : owner_(owner) {}

    // The defaults of a new game and the global line's positions for the screen width.
    void construct();

    void showMessageLine(int kind, int time, int colour, int player);
    void setMessageLineText(const char* text, int player);
    void hideMessageLine(int player);
    // Per frame, from the frame rendering.
    void restoreMessageLineBackgrounds(GameView& view);
    void drawMessageLines(GameView& view);
    bool stepMessageLineTimers();

    // Chat.
    void typeChatChar(int key);
    void sendChatLine(int to);
    // The handler of command 290 (payload, its length and the sender's player id).
    void receiveChatLine(const uint8_t* payload, uint32_t length, int32_t sender);

private:
    WorldEffects& owner_;
};

}  // namespace view
