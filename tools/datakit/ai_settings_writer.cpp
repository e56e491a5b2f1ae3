/*
 * Builds computer-player settings records and turns them into file bytes. The setters write
 * straight into a record's body at offsets taken from its revision's layout, so one set of setters
 * serves each revision. A demo personality starts from the defaults, is changed through these
 * setters, and is then written out as a header followed by the body.
 */
#include "datakit/ai_settings_writer.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/byte_io.h"
#include "platform/files.h"
#include "rules/type_code.h"

namespace datakit {
namespace {

// Lowest byte first, with no range check: the caller must leave four bytes free from `at`.
void put32(std::span<uint8_t> bytes, size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// An entry holds its code in bytes 0-3, then the flag and the value. An index outside the table is
// ignored, so a caller may pass more entries than a revision has room for.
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
    // The header starts as zeros, so whatever the fields below leave unwritten, such as the rest
    // of a short name, reads as zero.
    std::vector<uint8_t> bytes(ai::kAiHeaderSize, 0);
    put32(bytes, 0, header.bodySize);
    put32(bytes, 4, header.value4);
    put32(bytes, 8, header.value8);
    put32(bytes, 12, header.value12);
    put32(bytes, 16, header.scalarsAt);
    // The copy stops at the field's width. Text that fills the field gets no terminator, and
    // longer text is cut instead of running into the next field.
    std::memcpy(bytes.data() + ai::kAiMagicAt, header.magic.data(), std::min(header.magic.size(), ai::kAiMagicField));
    std::memcpy(bytes.data() + ai::kAiDisplayNameAt, header.displayName.data(),
                std::min(header.displayName.size(), ai::kAiDisplayNameField));
    put32(bytes, ai::kAiRaceAt, static_cast<uint32_t>(header.race));
    bytes.insert(bytes.end(), body.begin(), body.end());
    // Can only shorten the file. The header's body size is left as given, so a cut file still
    // announces its full body.
    if (keptBytes < bytes.size()) bytes.resize(keptBytes);
    return bytes;
}

std::vector<uint8_t> aiSettingsFileBytes(const ai::AiSettings& settings, const std::string& displayName, int32_t race) {
    // The header comes from the record's own revision, so its body size and scalar start match the
    // body that follows.
    AiSettingsHeader header = aiSettingsHeader(settings.revision(), displayName);
    header.race = race;
    return aiSettingsFileBytes(header, settings.body());
}

// Stored low byte first: marker 258 becomes the bytes 2 and 1.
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
    // The value goes into the entry's fifth byte, where unit and research entries keep their
    // enabled flag; the sixth is set to 0.
    putEntry(settings, settings.layout().buildingValuesAt, settings.layout().buildingValues, i, code, value, 0);
}
void setAiEconomyTargets(ai::AiSettings& settings, uint8_t value) { settings.body()[settings.layout().economyTargetsAt] = value; }
void setAiScalar(ai::AiSettings& settings, size_t offset, uint8_t value) { settings.body()[settings.layout().scalarsAt + offset] = value; }
void setAiGroupSizes(ai::AiSettings& settings, int type, int32_t min, int32_t max) {
    if (type < 0 || type >= ai::kAiGroupTypes) return;
    // Minimum and maximum are separate runs of 32-bit numbers indexed by group type, so type 2
    // lies 8 bytes into each run.
    const size_t at = settings.layout().scalarsAt + static_cast<size_t>(type) * 4;
    put32(settings.body(), at + ai::ai_scalar::kGroupMinSize, static_cast<uint32_t>(min));
    put32(settings.body(), at + ai::ai_scalar::kGroupMaxSize, static_cast<uint32_t>(max));
}

namespace {

// A personality over the defaults: a file's tables (every entry enabled), four building values
// and the scalar settings that differ.
struct DemoPersonality {
    uint8_t workerWeight, unitWeight, researchWeight;
    const char* buildings[4];
    uint8_t buildingValues[4];
    uint8_t economyTargets;
    std::vector<std::pair<size_t, uint8_t>> scalars;
};

// Defaults go in first because everything after them is an override. Scalars come last, and
// settings not named by the personality keep their default.
ai::AiSettings demoPersonality(core::RevisionId revision, const DemoPersonality& p) {
    ai::AiSettings s(revision);
    ai::setAiDefaults(s);
    setAiFileMarker(s, 0);
    // Entry 0 takes the worker weight and all later entries share the unit weight.
    for (int i = 0; i < s.unitEntryCount(); ++i) setAiUnitEntry(s, i, nullptr, true, i == 0 ? p.workerWeight : p.unitWeight);
    for (int i = 0; i < s.researchEntryCount(); ++i) setAiResearchEntry(s, i, nullptr, true, p.researchWeight);
    for (int i = 0; i < 4; ++i) setAiBuildingValue(s, i, p.buildings[i], p.buildingValues[i]);
    setAiEconomyTargets(s, p.economyTargets);
    for (const auto& [offset, value] : p.scalars) setAiScalar(s, offset, value);
    return s;
}

}  // namespace

ai::AiSettings demoAggressiveAi(core::RevisionId revision) {
    using namespace ai::ai_scalar;
    // Soldiers first, research on the side, the keeps and barracks guarded; economy targets.
    ai::AiSettings s = demoPersonality(
        revision, {40, 90, 30, {"BHK0", "BDK0", "BHBA", "BDBA"}, {120, 120, 80, 80}, 1,
                   {{kUnitPace, 160}, {kResearchPace, 60}, {kUpgradePace, 80}, {kDefencePace, 40}, {kWorkerPace, 70},
                    {kHeroTargetPercent, 75}, {kGarrisonPercent, 10}, {kKeepGuardWeight, 80}}});
    // Smaller groups that set out sooner.
    const int32_t mins[ai::kAiGroupTypes] = {6, 3, 4, 5, 8, 4};
    const int32_t maxes[ai::kAiGroupTypes] = {9, 4, 6, 8, 10, 6};
    // Group sizes are set here because they are 32-bit values, while a personality's scalar list
    // carries single bytes. Type 0, for example, gets groups of 6 to 9.
    for (int t = 0; t < ai::kAiGroupTypes; ++t) setAiGroupSizes(s, t, mins[t], maxes[t]);
    return s;
}

// Sets no group sizes, so these stay at the defaults.
ai::AiSettings demoCautiousAi(core::RevisionId revision) {
    using namespace ai::ai_scalar;
    // Research and towers, a strong home guard, never moving home.
    return demoPersonality(
        revision, {50, 50, 70, {"BHTW", "BDTW", "BHK0", "BDK0"}, {140, 140, 140, 140}, 0,
                   {{kUnitPace, 70}, {kResearchPace, 90}, {kUpgradePace, 110}, {kDefencePace, 150}, {kWorkerPace, 60},
                    {kHeroTargetPercent, 30}, {kGarrisonPercent, 40}, {kMayMoveHome, 0}, {kGarrisonAllLevels, 1},
                    {kResourceGuardWeight, 90}, {kKeepGuardWeight, 120}, {kProducerGuardWeight, 90}, {kOtherGuardWeight, 60}}});
}

bool writeDemoAiSettings(const std::string& installFolder) {
    bool ok = true;
    const auto write = [&](const char* file, const ai::AiSettings& settings, const char* name) {
        const std::vector<uint8_t> bytes = aiSettingsFileBytes(settings, name);
        // The && stops at the first failure: if the first file cannot be written, the second is
        // not attempted and the result stays false.
        ok = ok && platform::writeFileAtomically(installFolder + "/CustomAI/" + file, bytes.data(), bytes.size());
    };
    write(kDemoAggressiveAiFile, demoAggressiveAi(core::RevisionId::Current), kDemoAggressiveAiHeaderName);
    write(kDemoCautiousAiFile, demoCautiousAi(core::RevisionId::Current), kDemoCautiousAiHeaderName);
    return ok;
}

}  // namespace datakit
