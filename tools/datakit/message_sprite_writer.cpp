#include "datakit/message_sprite_writer.h"

namespace datakit {

std::vector<ArchiveEntrySource> demoMessageLineSpriteEntries(const std::string&) { return {}; }

const std::vector<std::string>& demoMessageLineSpriteCodes() {
    static const std::vector<std::string> codes;
    return codes;
}

}  // namespace datakit
