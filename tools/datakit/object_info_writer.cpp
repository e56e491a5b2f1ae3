#include "datakit/object_info_writer.h"

namespace datakit {

std::map<int, std::string> objectInfoGameTexts(bool /*earlier*/) { return {}; }

void addObjectInfoStrings(InterfaceSource& /*source*/) {}

}  // namespace datakit
