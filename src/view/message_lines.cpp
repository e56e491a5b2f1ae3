// Message lines and chat.
#include "view/message_lines.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "core/app_globals.h"
#include "game/game_setup.h"
#include "gfx/display.h"
#include "gfx/sprite_draw.h"
#include "gfx/sprite_set.h"
#include "net/command_executor.h"
#include "net/control_authority.h"
#include "net/net_session.h"
#include "net/player_commands.h"
#include "platform/byte_io.h"
#include "view/back_buffer_lock.h"
#include "view/game_view.h"
#include "view/world_effects.h"
#include "world/game_services.h"

namespace view {

namespace {

constexpr int kTextTop = 5;     // the text's top below the box's
// Worked for "ETX2": centred at 160, the text may reach 160 - 4 = 156 pixels to each side, so it
// is at most 312 wide and starts no further left than 4.
constexpr int kTextMargin = 4;  // kept clear at the box's edges so the text stays inside it

// The global line's box by screen width (800, 1024, 1280, 1600) and position kind.
constexpr int kScreenWidths[] = {800, 1024, 1280, 1600};
// Indexed by screen column, then kind, then x and y. The values count from the view's corner,
// which drawLine adds: kind 2 on a 1280 screen is {480, 475}.
constexpr int32_t kGlobalPositions[4][kMessagePositionKinds][2] = {
    {{160, 275}, {20, 380}, {240, 275}, {20, 380}},
    {{272, 345}, {20, 480}, {352, 345}, {20, 480}},
    {{400, 475}, {20, 730}, {480, 475}, {20, 730}},
    {{560, 555}, {20, 910}, {640, 555}, {20, 910}},
};

// How a kind's box is drawn: its sprite, the text's alignment (0 left, 1 centred), where the text
// starts or is centred, and how wide it may be to stay inside the box.
struct LineStyle {
    const char* sprite;
    int alignment;
    int textX;
    int maxTextWidth;
};
constexpr LineStyle kStyles[kMessagePositionKinds] = {
    {"ETX0", 1, 240, kMessageBoxWidth - 2 * kTextMargin},
    {"ETX1", 0, 30, kMessageBoxWidth - 30 - kTextMargin},
    {"ETX2", 1, 160, 2 * (160 - kTextMargin)},
    {"ETX3", 0, 30, kMessageBoxWidth - 30 - kTextMargin},
};
// Player lines use this style whatever kind showMessageLine was given, and chat being typed shows
// in the same style on the global line.
constexpr int kPlayerLineKind = 1;

// Characters above 126 that chat accepts (accented letters of the game's code page).
constexpr int kChatExtraCharacters[] = {196, 214, 220, 223, 224, 226, 228, 231, 232, 233, 234, 235,
                                        238, 239, 241, 244, 246, 249, 251, 252};
// The key has to come in as an unsigned code: a letter such as 228 passed as a negative char would
// be refused.
bool chatCharacter(int key) {
    if (key >= 32 && key <= 126) return true;
    return std::find(std::begin(kChatExtraCharacters), std::end(kChatExtraCharacters), key) !=
           std::end(kChatExtraCharacters);
}

bool teamRamp(int colour) { return colour >= 0 && colour < gfx::kTeamColourRampCount; }

// A text copied into a line's field: at most 79 characters (fewer at an earlier zero).
void copyLineText(char (&out)[kMessageTextBytes], const char* text) {
    // strnlen stops at 79, so the source needs no zero within its first 79 characters. A null text
    // empties the field, and the zero fill behind the text removes what a longer earlier text left
    // there.
    const size_t length = text ? strnlen(text, kMessageTextBytes - 1) : 0;
    std::memcpy(out, text ? text : "", length);
    std::memset(out + length, 0, kMessageTextBytes - length);
}

// Without a display the width is -1, which is below any positive limit, so the callers neither cut
// the text nor refuse a character.
int textWidth(const char* text) {
    gfx::Display* display = core::appGlobals().display;
    return display ? display->textWidth(kMessageLineFont, text) : -1;
}

bool playerSide(int side) { return side >= 0 && side < kPlayerMessageLines; }

// The display lock for one drawing step, when there is a display (the frame holds it already).
class DisplayHold {
public:
    DisplayHold() : display_(core::appGlobals().display) {
        if (display_) display_->displayLock().lock();
    }
    ~DisplayHold() {
        if (display_) display_->displayLock().unlock();
    }
    DisplayHold(const DisplayHold&) = delete;
    DisplayHold& operator=(const DisplayHold&) = delete;

private:
    // Kept from the constructor so that the destructor unlocks the very display that was locked.
    // Copying is deleted because a copy would unlock a second time.
    gfx::Display* display_;
};

}  // namespace

// The field order and sizes must match unpackChatLine, which refuses any payload that is not
// exactly kChatLineBytes long. The same bytes are used with and without a network session.
std::vector<uint8_t> packChatLine(const ChatLine& line) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    out.text(line.text, kMessageTextBytes);
    out.i16(line.sender);
    out.bytes(line.recipients, kChatRecipients);
    out.zeros(1);
    return bytes;
}

// On false the line may be partly filled, so the caller has to drop it, as receiveChatLine does.
bool unpackChatLine(const uint8_t* payload, uint32_t length, ChatLine& line) {
    if (!payload || length != kChatLineBytes) return false;
    platform::ByteReader in(payload, length);
    in.text(line.text, kMessageTextBytes);  // a text without a zero is cut at 79
    line.sender = in.i16();
    in.bytes(line.recipients, kChatRecipients);
    in.skip(1);
    return in.ok();
}

MessageLines::MessageLines(WorldEffects& owner) : owner_(owner) {
    // The save buffers get the size of a full box once. drawLine only ever saves a clipped box,
    // which is no larger, so it copies into them without resizing.
    globalSaved_.pixels.resize(static_cast<size_t>(kMessageBoxWidth) * kMessageBoxHeight);
    for (SavedBackground& saved : playerSaved_) saved.pixels.resize(globalSaved_.pixels.size());
}

// Resets all lines and the typed chat, and picks the global positions for the screen width at the
// time of the call; another width needs another call.
void MessageLines::construct() {
    global_ = MessageLine{};
    for (int p = 0; p < kPlayerMessageLines; ++p) {
        players_[p] = MessageLine{};
        players_[p].x = 20;
        // Player lines stand 30 pixels apart: player 0 at y 60, player 2 at y 120.
        players_[p].y = 60 + 30 * p;
    }
    // The column of the widest listed screen width the screen has (800 for a narrower one).
    const int width = owner_.view().screenRect().width;
    // The widths ascend, so the last match is the widest. A width of 1152 passes 800 and 1024 and
    // ends at column 1.
    size_t column = 0;
    for (size_t c = 0; c < std::size(kScreenWidths); ++c)
        if (width >= kScreenWidths[c]) column = c;
    for (int kind = 0; kind < kMessagePositionKinds; ++kind) {
        positions_[kind][0] = kGlobalPositions[column][kind][0];
        positions_[kind][1] = kGlobalPositions[column][kind][1];
    }
    std::memset(chat_, 0, sizeof chat_);
    chatLength_ = 0;
}

// Any number that is no player side means the global line, so callers need no range check of their
// own.
MessageLine& MessageLines::lineOf(int player) { return playerSide(player) ? players_[player] : global_; }

const MessageLine& MessageLines::playerLine(int player) const { return playerSide(player) ? players_[player] : global_; }

void MessageLines::globalLinePosition(int kind, int& x, int& y) const {
    x = y = 0;
    if (kind < 0 || kind >= kMessagePositionKinds) return;
    x = positions_[kind][0];
    y = positions_[kind][1];
}

// For a player line the kind and colour are ignored: drawMessageLines takes the fixed style and
// the colour from the player's header. A bad kind for the global line leaves that line as it was.
void MessageLines::showMessageLine(int kind, int time, int colour, int player) {
    const bool global = !playerSide(player);
    if (global && (kind < 0 || kind >= kMessagePositionKinds)) return;
    MessageLine& line = lineOf(player);
    if (global) {
        line.kind = kind;
        // -2 keeps the colour; so does a value that is no team colour ramp.
        if (colour != -2 && teamRamp(colour)) line.colour = static_cast<int16_t>(colour);
    }
    line.shown = 1;
    line.hideCountdown = 0;
    // The counter is in drawn frames, and the cap keeps the product from overflowing. Both -1 and
    // a time of 0 give a counter that countDown leaves alone, so the line stays until it is
    // hidden.
    line.displayCounter = time == -1 ? -1 : std::min(time, INT_MAX / kMessageFramesPerTime) * kMessageFramesPerTime;
}

void MessageLines::setMessageLineText(const char* text, int player) { copyLineText(lineOf(player).text, text); }

// No pixels change here. drawnLastFrame stays set, so the next restoreMessageLineBackgrounds still
// removes the box, and the countdown keeps stepMessageLineTimers returning true meanwhile.
void MessageLines::hideMessageLine(int player) {
    MessageLine& line = lineOf(player);
    line.shown = 0;
    line.hideCountdown = kMessageHideFrames;
}

void MessageLines::restoreMessageLineBackgrounds(GameView&) {
    // In the reverse order of drawing, so boxes that overlap come back right.
    DisplayHold hold;
    BackBufferLock back;
    const auto restore = [&back](MessageLine& line, const SavedBackground& saved) {
        if (!line.drawnLastFrame) return;
        // Cleared before the checks, so each save is used at most once. If the buffer is not
        // locked or is now too small for the saved area, the save is dropped instead of being
        // copied past the edge.
        line.drawnLastFrame = 0;
        if (!back.locked() || saved.x + saved.width > back.width || saved.y + saved.height > back.height) return;
        for (int row = 0; row < saved.height; ++row)
            std::memcpy(back.row(saved.y + row) + saved.x, &saved.pixels[static_cast<size_t>(row) * saved.width],
                        static_cast<size_t>(saved.width) * sizeof(uint16_t));
    };
    // drawMessageLines draws the global line first and then the players upwards, so a later save
    // can hold pixels of an earlier box. Undoing the last box first lets the earlier saves
    // overwrite those pixels.
    for (int p = kPlayerMessageLines - 1; p >= 0; --p) restore(players_[p], playerSaved_[p]);
    restore(global_, globalSaved_);
}

// Saves the pixels under the box, then draws the sprite and the text over them. The background
// must have been restored since the last draw, or the save would hold the old box.
void MessageLines::drawLine(GameView& view, MessageLine& line, SavedBackground& saved, int x, int y, int sprite,
                            int ramp, int alignment, int textX, int maxTextWidth) {
    const ViewRect& area = view.viewRect();
    const int left = area.x + x, top = area.y + y;
    gfx::Display* display = core::appGlobals().display;
    {
        // Save what the box covers inside the view.
        BackBufferLock back;
        if (!back.locked()) return;
        const int x0 = std::max({left, area.x, 0}), y0 = std::max({top, area.y, 0});
        const int x1 = std::min({left + kMessageBoxWidth, area.x + area.width, back.width});
        const int y1 = std::min({top + kMessageBoxHeight, area.y + area.height, back.height});
        // A box wholly outside the view is neither saved nor drawn.
        if (x1 <= x0 || y1 <= y0) return;
        saved.x = x0;
        saved.y = y0;
        saved.width = x1 - x0;
        saved.height = y1 - y0;
        // Rows are packed at the clipped width, not the box width; the restore uses the same
        // stride.
        for (int row = 0; row < saved.height; ++row)
            std::memcpy(&saved.pixels[static_cast<size_t>(row) * saved.width], back.row(y0 + row) + x0,
                        static_cast<size_t>(saved.width) * sizeof(uint16_t));
    }
    // Set only once the save is complete, so a draw that returned early never leads to a restore
    // from stale pixels.
    line.drawnLastFrame = 1;

    gfx::SpriteSet& sprites = gfx::mainSpriteSet();
    const int index = sprites.findAnimation(gfx::spriteCode(kStyles[sprite].sprite));
    // A missing sprite only leaves out the box; the text is still drawn.
    if (index >= 0) {
        gfx::drawSprite(sprites, static_cast<int16_t>(index), 0, static_cast<int16_t>(ramp), 0, 0, left, top, 0, area.x,
                        area.y, area.width, area.height, -1, -1, -1);
    }
    // The text is cut at its end until it fits inside the box: the save-under covers the box only.
    char text[kMessageTextBytes];
    std::memcpy(text, line.text, sizeof text);
    text[kMessageTextBytes - 1] = '\0';
    // Works on the copy, so the line keeps its full text. The whole text is measured again after
    // each character dropped.
    for (size_t length = std::strlen(text); length > 0 && textWidth(text) > maxTextWidth;) text[--length] = '\0';
    if (display && text[0]) display->drawText(kMessageLineFont, 0, left + textX, top + kTextTop, text, alignment, 0);
}

// Runs once for each drawMessageLines call that finds the line shown, so the time on screen
// depends on the frame rate. At zero the counter becomes -1, the untimed state, and the line
// hides.
void MessageLines::countDown(MessageLine& line, int player) {
    if (line.displayCounter <= 0) return;
    if (--line.displayCounter == 0) {
        line.displayCounter = -1;
        hideMessageLine(player);
    }
}

void MessageLines::drawMessageLines(GameView& view) {
    DisplayHold hold;
    if (global_.shown && global_.kind >= 0 && global_.kind < kMessagePositionKinds) {
        const LineStyle& style = kStyles[global_.kind];
        drawLine(view, global_, globalSaved_, positions_[global_.kind][0], positions_[global_.kind][1], global_.kind,
                 teamRamp(global_.colour) ? global_.colour : kFallbackLineRamp, style.alignment, style.textX,
                 style.maxTextWidth);
        global_.kindDrawn = global_.kind;
        countDown(global_, kGlobalMessageLine);
    }
    for (int p = 0; p < kPlayerMessageLines; ++p) {
        MessageLine& line = players_[p];
        if (!line.shown) continue;
        // Read on every draw, so a changed player colour shows at once.
        const int colour = game::playerHeader(p).colour;
        const LineStyle& style = kStyles[kPlayerLineKind];
        drawLine(view, line, playerSaved_[p], line.x, line.y, kPlayerLineKind, teamRamp(colour) ? colour : kFallbackLineRamp,
                 style.alignment, style.textX, style.maxTextWidth);
        countDown(line, p);
    }
}

// True while any line is shown or still counting down after hiding. A hidden line with a countdown
// of 2 gives true for two calls, including the one that reaches 0, and false on the third.
bool MessageLines::stepMessageLineTimers() {
    bool whole = false;
    const auto step = [&whole](MessageLine& line) {
        if (line.hideCountdown == 0) return;
        --line.hideCountdown;
        whole = true;
    };
    step(global_);
    for (MessageLine& line : players_) {
        step(line);
        if (line.shown) whole = true;
    }
    return whole || global_.shown;
}

// Shows the typed text with no time limit. Without a valid local side the line keeps its colour.
void MessageLines::showGlobalChatLine() {
    const int32_t side = net::localSide();
    showMessageLine(kPlayerLineKind, -1, net::validSide(side) ? game::playerHeader(side).colour : -2,
                    kGlobalMessageLine);
    setMessageLineText(chat_, kGlobalMessageLine);
}

// Key 8 deletes the last character, key 0 shows the line without typing anything, and other keys
// are added if accepted. Deleting updates the text but does not bring back a hidden line.
void MessageLines::typeChatChar(int key) {
    if (key == 8) {
        if (chatLength_ > 0) chat_[--chatLength_] = '\0';
        setMessageLineText(chat_, kGlobalMessageLine);
        return;
    }
    if (key == 0) {
        showGlobalChatLine();
        return;
    }
    if (!chatCharacter(key) || chatLength_ >= kChatMaxCharacters) return;
    chat_[chatLength_++] = static_cast<char>(key);
    chat_[chatLength_] = '\0';
    // The character has to be in the buffer before the width can be measured; if the text gets too
    // wide it is taken out again and the shown line stays unchanged.
    if (textWidth(chat_) >= kChatMaxWidth) {
        chat_[--chatLength_] = '\0';
        return;
    }
    showGlobalChatLine();
}

// Target 0 is everyone, 1 the allies and 2 the sides that are not allied. The typed text is only
// read here; sendChatLine clears it.
bool MessageLines::composeChatLine(int to, ChatLine& line) const {
    if (to < 0 || to > 2) return false;
    // A single space counts as empty, but two spaces are sent.
    if (chatLength_ == 0 || std::strcmp(chat_, " ") == 0) return false;
    const int32_t local = net::localSide();
    if (!playerSide(local)) return false;
    line = ChatLine{};
    copyLineText(line.text, chat_);
    line.sender = static_cast<int16_t>(local);
    for (int side = 0; side < kChatRecipients; ++side) {
        bool recipient = true;
        if (to != 0) {
            const bool allied = world::sidesAllied(local, side);
            // Only targets 1 and 2 leave out inactive and computer sides; target 0 flags every
            // side.
            recipient = game::playerHeader(side).active && !net::computerSideFlags()[static_cast<size_t>(side)] &&
                      (to == 1 ? allied : !allied);
        }
        // The condition groups as (recipient or own side), so the sender is always flagged. If
        // side 2 is allied only with an active human side 4, target 1 flags just 2 and 4.
        line.recipients[side] = recipient || side == local ? 1 : 0;
    }
    return true;
}

void MessageLines::sendChatLine(int to) {
    // Hidden first, so the line closes even when there is nothing to send. In that case the typed
    // text is kept.
    hideMessageLine(kGlobalMessageLine);
    ChatLine line;
    if (!composeChatLine(to, line)) return;
    std::memset(chat_, 0, sizeof chat_);
    chatLength_ = 0;
    const std::vector<uint8_t> payload = packChatLine(line);
    if (net::NetSession* session = net::activeSession()) {
        session->sendCommand(0, net::kChatLineCode, payload.data(), static_cast<uint32_t>(payload.size()),
                             net::executeCommand, false, 0, 0, false, true);
    } else {
        // A game without a network session: the line only reaches this machine.
        receiveChatLine(payload.data(), static_cast<uint32_t>(payload.size()), 0);
    }
}

void MessageLines::receiveChatLine(const uint8_t* payload, uint32_t length, int32_t) {
    ChatLine line;
    if (!unpackChatLine(payload, length, line)) return;
    // The sender names a player side (the code table has checked that the sending machine acts
    // for it); the line is for this machine's side only when its flag is set.
    if (!playerSide(line.sender)) return;
    const int32_t local = net::localSide();
    // The side is checked before it is used as an index into the flags.
    if (!net::validSide(local) || !line.recipients[local]) return;
    const game::SideGameState& sender = game::sideGameState(line.sender);
    // The name may fill its whole field without a zero, so its length is bounded.
    std::string text(sender.playerName, strnlen(sender.playerName, game::kPlayerNameBytes));
    text += ": ";
    text += line.text;
    // The joined text is cut at 79 characters: a name of 10 and the separator take 12, leaving 67
    // for the message. It replaces whatever the sender's line still showed, and the time starts
    // anew.
    setMessageLineText(text.c_str(), line.sender);
    showMessageLine(kPlayerLineKind, 15, game::playerHeader(line.sender).colour, line.sender);
}

}  // namespace view
