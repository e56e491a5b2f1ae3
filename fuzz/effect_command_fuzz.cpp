// The effect command's payload on arbitrary bytes. The first byte's bit 0 picks the revision; with
// bit 1 clear the rest is the payload as it stands, with it set the rest is repeated over 321
// bytes so that every field gets read and checked. Every byte of the record is a field, so a
// payload that loads must pack back to the same bytes; a refused one leaves the command alone.
#include "spells/effect_command.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const core::RevisionId revision = (data[0] & 1) ? core::RevisionId::Earlier : core::RevisionId::Current;
    const uint8_t* rest = data + 1;
    const size_t restSize = size - 1;
    std::vector<uint8_t> payload;
    if ((data[0] & 2) == 0) {
        payload.assign(rest, rest + restSize);
    } else {
        for (size_t i = 0; i < spells::kEffectCommandBytes; ++i) payload.push_back(rest[i % restSize]);
    }
    spells::EffectCommand command;
    command.spellKey = 201;
    const spells::EffectCommand before = command;
    const uint32_t length = static_cast<uint32_t>(std::min<size_t>(payload.size(), UINT32_MAX));
    if (!spells::unpackEffectCommand(payload.data(), length, command, revision)) {
        if (!(command == before)) __builtin_trap();
        return 0;
    }
    if (payload.size() != spells::kEffectCommandBytes) __builtin_trap();
    if (command.recordCount > spells::kEffectRecordMax || command.targetCount > spells::kEffectTargetMax)
        __builtin_trap();
    for (int i = 0; i < command.targetCount; ++i)
        if (command.targetSides[static_cast<size_t>(i)] > spells::kEffectSideMax) __builtin_trap();
    if (!command.isCasterless() &&
        (command.casterSide > spells::kEffectSideMax || !spells::isEffectAction(command.action, revision)))
        __builtin_trap();
    const auto packed = spells::packEffectCommand(command);
    if (!std::equal(packed.begin(), packed.end(), payload.begin())) __builtin_trap();
    return 0;
}
