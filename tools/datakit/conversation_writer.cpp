/*
 * Builds the XML text of a conversation script by joining strings, and holds the demo's own script
 * as data. Characters come first, then the messages that refer to them by id, then the optional
 * flag; names, conditions and texts pass through escaped on the way.
 */
#include "datakit/conversation_writer.h"

namespace datakit {
namespace {

// Works in a single pass, so the ampersands it inserts are not escaped again. Apostrophes can stay
// as they are because the attributes are written in double quotes.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace

std::string conversationScriptText(const ConversationScriptSource& script) {
    std::string out = "<?xml version=\"1.0\"?>\r\n<NIS>\r\n";
    for (const ConversationCharacter& c : script.characters)
        out += "  <Character id=\"" + std::to_string(c.id) + "\" portrait=\"" + std::to_string(c.portrait) + "\">" +
               escaped(c.name) + "</Character>\r\n";
    for (const ConversationMessage& m : script.messages) {
        out += "  <Message";
        if (!m.condition.empty()) out += " condition=\"" + escaped(m.condition) + "\"";
        out += " character=\"" + std::to_string(m.character) + "\">" + escaped(m.text) + "</Message>\r\n";
    }
    // Zero is a valid flag id; only negative values leave the element out.
    if (script.flag >= 0) out += "  <Flag id=\"" + std::to_string(script.flag) + "\"/>\r\n";
    out += "</NIS>\r\n";
    return out;
}

ConversationScriptSource demoConversation() {
    ConversationScriptSource s;
    s.characters = {{1, 2, "Captain Brannoc"}, {2, 3, "Sela the Scout"}};
    // The third and fourth messages are alternatives for the same moment, with opposite
    // conditions. The messages with an empty condition are written without the attribute.
    s.messages = {
        {0, "", "The ford is ours. Where do the raiders hide?"},
        {1, "", "Beyond the eastern ridge, my lord. They watch the river by night and strike at dawn."},
        {2, "not mortal", "They fear you, undying one. Use that."},
        {2, "mortal", "Take the high path. Their scouts never look up."},
        {1, "", "The men are ready when you are."},
    };
    s.flag = 3;
    return s;
}

}  // namespace datakit
