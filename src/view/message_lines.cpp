// For now: the message lines' declared parts; nothing is shown until they are built.
#include "view/message_lines.h"

#include "view/world_effects.h"

namespace view {

void MessageLines::construct() {}
void MessageLines::showMessageLine(int, int, int, int) {}
void MessageLines::setMessageLineText(const char*, int) {}
void MessageLines::hideMessageLine(int) {}
void MessageLines::restoreMessageLineBackgrounds(GameView&) {}
void MessageLines::drawMessageLines(GameView&) {}
bool MessageLines::stepMessageLineTimers() { return false; }
void MessageLines::typeChatChar(int) {}
void MessageLines::sendChatLine(int) {}
void MessageLines::receiveChatLine(const uint8_t*, uint32_t, int32_t) {}

}  // namespace view
