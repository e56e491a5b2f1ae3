#include "datakit/screen_help_writer.h"

namespace datakit {

void addScreenHelpInterface(InterfaceSource& /*source*/) {}

bool writeDemoScreenHelp(const std::string& /*installFolder*/) { return true; }

}  // namespace datakit
