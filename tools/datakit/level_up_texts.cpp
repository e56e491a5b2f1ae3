/*
 * Supplies one format text, the same for both revisions.
 */
#include "datakit/level_up_texts.h"

namespace datakit {

std::map<int, std::string> levelUpGameTexts(bool /*earlier*/) { return {{kLevelUpText, "Level %d!"}}; }

}  // namespace datakit
