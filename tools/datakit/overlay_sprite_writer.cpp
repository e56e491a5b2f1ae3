#include "datakit/overlay_sprite_writer.h"

namespace datakit {

std::map<int, std::string> overlayGameTexts(bool /*earlier*/) { return {}; }

bool writeDemoOverlaySprites(const std::string& /*installFolder*/) { return true; }

}  // namespace datakit
