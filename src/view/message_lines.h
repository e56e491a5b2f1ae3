#pragma once
// Message lines and chat: one-line text boxes over the world view, one per player (0-5) for that
// player's chat and messages, and one global line for the local player's notices and the chat
// being typed. They are drawn into the back buffer after the world with a save-under, so the view
// is never redrawn for them: each frame first puts back what the boxes covered last frame, and
// while a line is shown (and four frames after it is hidden) the frame copies the whole view.
//
// A box is frame 0 of "ETX0"-"ETX3" of the main sprite set, drawn with a team colour ramp, with
// its text in font 6 five pixels below its top. The global line sits where its position kind
// and the screen width put it; player p's line at (20, 60 + 30 p). A line shows for its time in
// units of 18 frames, or until hidden (time -1).
//
// Chat is typed into the global line (at most 78 characters and narrower than 420 pixels in
// font 6) and sent to all, the allies or the enemies as command 290; a received line shows on
// the sender's line as "<player name>: <text>".
//
// Main thread only. The drawing steps take the display lock; the frame holds it already.
#include <cstdint>
#include <vector>

namespace view {

class GameView;
class WorldEffects;

constexpr int kPlayerMessageLines = 6;
constexpr int kGlobalMessageLine = -1;  // any player number outside 0-5 means the global line
constexpr int kMessageTextBytes = 80;   // 79 characters and the terminating zero
constexpr int kMessageBoxWidth = 480, kMessageBoxHeight = 30;
constexpr int kMessageLineFont = 6;
constexpr int kMessageFramesPerTime = 18;
constexpr int kMessageHideFrames = 4;  // whole-view frames after a line is hidden
constexpr int kMessagePositionKinds = 4;
constexpr int kChatMaxCharacters = 78;
constexpr int kChatMaxWidth = 420;  // pixels in font 6
// A player line whose player colour is no team colour ramp (0-7) is drawn in this one.
constexpr int kFallbackLineRamp = 6;

// Command 290's payload: 80-byte text, s16 sender side at 80, a recipient flag per side 0-6 at
// 82, one unused byte.
constexpr uint32_t kChatLineBytes = 90;
constexpr int kChatRecipients = 7;
struct ChatLine {
    char text[kMessageTextBytes] = {};
    int16_t sender = 0;
    uint8_t recipients[kChatRecipients] = {};
};
std::vector<uint8_t> packChatLine(const ChatLine& line);
// False for a payload of another length. The text is cut to 79 characters and terminated.
bool unpackChatLine(const uint8_t* payload, uint32_t length, ChatLine& line);

struct MessageLine {
    char text[kMessageTextBytes] = {};
    uint8_t shown = 0;
    int32_t x = 0, y = 0;         // a player line's box (the global line's comes from its kind)
    int32_t displayCounter = -1;  // frames left; 0 or below: stays until hidden
    uint8_t drawnLastFrame = 0;
    uint8_t hideCountdown = 0;
    // The global line only.
    int32_t kind = -1;  // position kind 0-3, -1 none
    int32_t kindDrawn = -1;
    int16_t colour = 0;  // a team colour ramp 0-7
};

class MessageLines {
public:
    explicit MessageLines(WorldEffects& owner);

    // The defaults of a new game (nothing shown, no chat) and the global line's positions for
    // the game view's screen width.
    void construct();

    // For a player 0-5: shown for time x 18 frames (-1: until hidden). The global line (any
    // other player value): only for a kind 0-3, which it takes, with the colour unless that is
    // -2 or no ramp 0-7.
    void showMessageLine(int kind, int time, int colour, int player);
    // At most 79 characters, terminated.
    void setMessageLineText(const char* text, int player);
    // Not shown; four more whole-view frames put the background back on the screen.
    void hideMessageLine(int player);

    // Per frame, from the frame rendering: put back last frame's backgrounds at the start, draw
    // the shown lines after the world (saving what they cover), then whether the whole view must
    // be copied to the screen.
    void restoreMessageLineBackgrounds(GameView& view);
    void drawMessageLines(GameView& view);
    bool stepMessageLineTimers();

    // Chat: a key typed while chatting (8 backspace, 0 shows the line, the accepted characters
    // append; others do nothing), the typed line sent (0 all, 1 allies, 2 enemies; other values
    // send nothing), and the handler of command 290 (payload, its length and the sender's
    // player id).
    void typeChatChar(int key);
    void sendChatLine(int to);
    void receiveChatLine(const uint8_t* payload, uint32_t length, int32_t sender);

    const MessageLine& globalLine() const { return global_; }
    // Player 0-5; the global line for any other number.
    const MessageLine& playerLine(int player) const;
    const char* chatText() const { return chat_; }
    int chatLength() const { return chatLength_; }
    // The top-left corner of the global line's box for a kind 0-3 (the view's pixels).
    void globalLinePosition(int kind, int& x, int& y) const;
    // The chat line that sendChatLine(to) would send now: false when it would send nothing.
    bool composeChatLine(int to, ChatLine& line) const;

private:
    // The back-buffer pixels a box covered when it was drawn, and where they were.
    struct SavedBackground {
        std::vector<uint16_t> pixels;
        int x = 0, y = 0, width = 0, height = 0;
    };

    MessageLine& lineOf(int player);
    void showGlobalChatLine();
    void drawLine(GameView& view, MessageLine& line, SavedBackground& saved, int x, int y, int sprite, int ramp,
                  int alignment, int textX, int maxTextWidth);
    void countDown(MessageLine& line, int player);

    WorldEffects& owner_;
    MessageLine global_;
    MessageLine players_[kPlayerMessageLines];
    SavedBackground globalSaved_;
    SavedBackground playerSaved_[kPlayerMessageLines];
    int32_t positions_[kMessagePositionKinds][2] = {};
    char chat_[kMessageTextBytes] = {};
    int16_t chatLength_ = 0;
};

}  // namespace view
