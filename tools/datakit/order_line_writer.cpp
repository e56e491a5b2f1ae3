#include "datakit/order_line_writer.h"

namespace datakit {

std::vector<ArchiveEntrySource> demoOrderMarkerSpriteEntries(const std::string&) { return {}; }

const std::vector<std::string>& demoOrderMarkerSpriteCodes() {
    static const std::vector<std::string> codes;
    return codes;
}

}  // namespace datakit
