#include "datakit/ai_settings_writer.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_io.h"
#include "platform/files.h"
#include "rules/type_code.h"

namespace datakit {
namespace {

void put32(std::span<uint8_t> bytes, size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

void putEntry(ai::AiSettings& settings, size_t tableAt, int count, int i, const char* code, uint8_t flag, uint8_t value) {
    if (i < 0 || i >= count) return;
    const size_t at = tableAt + static_cast<size_t>(i) * ai::kAiEntrySize;
    std::span<uint8_t> body = settings.body();
    put32(body, at, rules::makeTypeCode(code));
    body[at + 4] = flag;
    body[at + 5] = value;
}

}  // namespace

AiSettingsHeader aiSettingsHeader(core::RevisionId revision, const std::string& displayName) {
    const ai::AiSettingsLayout& layout = ai::aiSettingsLayout(revision);
    AiSettingsHeader header;
    header.bodySize = layout.bodySize;
    header.scalarsAt = layout.scalarsAt;
    header.displayName = displayName;
    return header;
}

std::vector<uint8_t> aiSettingsFileBytes(const AiSettingsHeader& header, std::span<const uint8_t> body, size_t keptBytes) {
    std::vector<uint8_t> bytes(ai::kAiHeaderSize, 0);
    put32(bytes, 0, header.bodySize);
    put32(bytes, 4, header.value4);
    put32(bytes, 8, header.value8);
    put32(bytes, 12, header.value12);
    put32(bytes, 16, header.scalarsAt);
    std::memcpy(bytes.data() + ai::kAiMagicAt, header.magic.data(), std::min(header.magic.size(), ai::kAiMagicField));
    std::memcpy(bytes.data() + ai::kAiDisplayNameAt, header.displayName.data(),
                std::min(header.displayName.size(), ai::kAiDisplayNameField));
    put32(bytes, ai::kAiRaceAt, static_cast<uint32_t>(header.race));
    bytes.insert(bytes.end(), body.begin(), body.end());
    if (keptBytes < bytes.size()) bytes.resize(keptBytes);
    return bytes;
}

std::vector<uint8_t> aiSettingsFileBytes(const ai::AiSettings& settings, const std::string& displayName, int32_t race) {
    AiSettingsHeader header = aiSettingsHeader(settings.revision(), displayName);
    header.race = race;
    return aiSettingsFileBytes(header, settings.body());
}

void setAiFileMarker(ai::AiSettings& settings, int16_t marker) {
    settings.body()[4] = static_cast<uint8_t>(marker & 0xFF);
    settings.body()[5] = static_cast<uint8_t>((marker >> 8) & 0xFF);
}
void setAiUnitEntry(ai::AiSettings& settings, int i, const char* code, bool enabled, uint8_t weight) {
    putEntry(settings, settings.layout().unitWeightsAt, settings.layout().unitEntries, i, code, enabled ? 1 : 0, weight);
}
void setAiResearchEntry(ai::AiSettings& settings, int i, const char* code, bool enabled, uint8_t weight) {
    putEntry(settings, settings.layout().researchWeightsAt, settings.layout().researchEntries, i, code, enabled ? 1 : 0, weight);
}
void setAiBuildingValue(ai::AiSettings& settings, int i, const char* code, uint8_t value) {
    putEntry(settings, settings.layout().buildingValuesAt, settings.layout().buildingValues, i, code, value, 0);
}
void setAiEconomyTargets(ai::AiSettings& settings, uint8_t value) { settings.body()[settings.layout().economyTargetsAt] = value; }
void setAiScalar(ai::AiSettings& settings, size_t offset, uint8_t value) { settings.body()[settings.layout().scalarsAt + offset] = value; }
void setAiGroupSizes(ai::AiSettings& settings, int type, int32_t min, int32_t max) {
    if (type < 0 || type >= ai::kAiGroupTypes) return;
    const size_t at = settings.layout().scalarsAt + static_cast<size_t>(type) * 4;
    put32(settings.body(), at + ai::ai_scalar::kGroupMinSize, static_cast<uint32_t>(min));
    put32(settings.body(), at + ai::ai_scalar::kGroupMaxSize, static_cast<uint32_t>(max));
}

ai::AiSettings demoAggressiveAi(core::RevisionId revision) {
    ai::AiSettings s(revision);
    ai::setAiDefaults(s);
    setAiFileMarker(s, 0);
    // Soldiers first (the options after the worker), research on the side.
    for (int i = 0; i < s.unitEntryCount(); ++i) setAiUnitEntry(s, i, nullptr, true, i == 0 ? 40 : 90);
    for (int i = 0; i < s.researchEntryCount(); ++i) setAiResearchEntry(s, i, nullptr, true, 30);
    const char* keeps[] = {"BHK0", "BDK0", "BHBA", "BDBA"};
    for (int i = 0; i < 4; ++i) setAiBuildingValue(s, i, keeps[i], i < 2 ? 120 : 80);
    setAiEconomyTargets(s, 1);
    using namespace ai::ai_scalar;
    setAiScalar(s, kUnitPace, 160);
    setAiScalar(s, kResearchPace, 60);
    setAiScalar(s, kUpgradePace, 80);
    setAiScalar(s, kDefencePace, 40);
    setAiScalar(s, kWorkerPace, 70);
    setAiScalar(s, kHeroTargetPercent, 75);
    setAiScalar(s, kGarrisonPercent, 10);
    setAiScalar(s, kKeepGuardWeight, 80);
    // Smaller groups that set out sooner.
    const int32_t mins[ai::kAiGroupTypes] = {6, 3, 4, 5, 8, 4};
    const int32_t maxes[ai::kAiGroupTypes] = {9, 4, 6, 8, 10, 6};
    for (int t = 0; t < ai::kAiGroupTypes; ++t) setAiGroupSizes(s, t, mins[t], maxes[t]);
    return s;
}

ai::AiSettings demoCautiousAi(core::RevisionId revision) {
    ai::AiSettings s(revision);
    ai::setAiDefaults(s);
    setAiFileMarker(s, 0);
    for (int i = 0; i < s.unitEntryCount(); ++i) setAiUnitEntry(s, i, nullptr, true, 50);
    for (int i = 0; i < s.researchEntryCount(); ++i) setAiResearchEntry(s, i, nullptr, true, 70);
    const char* towers[] = {"BHTW", "BDTW", "BHK0", "BDK0"};
    for (int i = 0; i < 4; ++i) setAiBuildingValue(s, i, towers[i], 140);
    using namespace ai::ai_scalar;
    setAiScalar(s, kUnitPace, 70);
    setAiScalar(s, kResearchPace, 90);
    setAiScalar(s, kUpgradePace, 110);
    setAiScalar(s, kDefencePace, 150);
    setAiScalar(s, kWorkerPace, 60);
    setAiScalar(s, kHeroTargetPercent, 30);
    setAiScalar(s, kGarrisonPercent, 40);
    setAiScalar(s, kMayMoveHome, 0);
    setAiScalar(s, kGarrisonAllLevels, 1);
    setAiScalar(s, kResourceGuardWeight, 90);
    setAiScalar(s, kKeepGuardWeight, 120);
    setAiScalar(s, kProducerGuardWeight, 90);
    setAiScalar(s, kOtherGuardWeight, 60);
    return s;
}

bool writeDemoAiSettings(const std::string& installFolder) {
    bool ok = true;
    const auto write = [&](const char* file, const ai::AiSettings& settings, const char* name) {
        const std::vector<uint8_t> bytes = aiSettingsFileBytes(settings, name);
        ok = ok && platform::writeFileAtomically(installFolder + "/CustomAI/" + file, bytes.data(), bytes.size());
    };
    write(kDemoAggressiveAiFile, demoAggressiveAi(core::RevisionId::Current), kDemoAggressiveAiHeaderName);
    write(kDemoCautiousAiFile, demoCautiousAi(core::RevisionId::Current), kDemoCautiousAiHeaderName);
    return ok;
}

}  // namespace datakit
