// The side hero record commands (first cut: nothing is sent yet).
#include "net/hero_record_commands.h"

namespace net {

void sendSideHeroRecord(const rules::SideHeroRecord& /*record*/, int /*side*/) {}
void sendHeroStats(int /*side*/) {}

}  // namespace net
