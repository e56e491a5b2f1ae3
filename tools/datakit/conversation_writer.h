#pragma once
// Conversation scripts (".nis"): the XML text of a script from its characters, messages and
// closing trigger switch.
#include <string>
#include <vector>

namespace datakit {

struct ConversationCharacter {
    int id = 0;
    int portrait = 0;
    std::string name;
};

struct ConversationMessage {
    int character = 0;
    std::string condition;  // empty: no condition attribute
    std::string text;
};

struct ConversationScriptSource {
    std::vector<ConversationCharacter> characters;
    std::vector<ConversationMessage> messages;
    int flag = -1;  // -1: no Flag element
};

std::string conversationScriptText(const ConversationScriptSource& script);

// The demo's conversation, played by a demo trigger.
ConversationScriptSource demoConversation();

}  // namespace datakit
