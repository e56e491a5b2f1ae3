#pragma once
// Command 518: a unit's condition state, sent by the host to every machine. The code table
// accepts it only from the host; the host already holds the state it sent and ignores its own.
// A guest takes it for the unit the command names (id and side) unless the id fails
// checkUnitSync or the unit already holds a stamp that is not older.
#include <cstdint>

namespace net {

void applyUnitCondition(const uint8_t* payload, uint32_t length, int32_t sender);
void registerConditionStateExecutor();

}  // namespace net
