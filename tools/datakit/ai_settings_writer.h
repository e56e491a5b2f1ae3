#pragma once
// Computer-player settings files ("*.ai") of both revisions, and the demo's personalities in the
// install's CustomAI folder: "Aggressive.ai", whose header name "Warlord" the names file replaces
// with "Aggressive", and "Cautious.ai", shown by its header name.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ai/ai_settings.h"

namespace datakit {

inline constexpr const char* kDemoAggressiveAiFile = "Aggressive.ai";
inline constexpr const char* kDemoAggressiveAiHeaderName = "Warlord";  // the names file shows "Aggressive"
inline constexpr const char* kDemoCautiousAiFile = "Cautious.ai";
inline constexpr const char* kDemoCautiousAiHeaderName = "Cautious";

// The header as written; aiSettingsHeader gives the valid one of a revision.
struct AiSettingsHeader {
    uint32_t bodySize = 0;
    uint32_t value4 = ai::kAiHeaderValue4;
    uint32_t value8 = ai::kAiHeaderValue8;
    uint32_t value12 = ai::kAiHeaderValue12;
    uint32_t scalarsAt = 0;
    std::string magic = ai::kAiSettingsMagic;  // NUL-terminated when shorter than its 10 bytes
    std::string displayName;                   // up to 22 bytes; a 22-byte name has no NUL
    int32_t race = -1;                         // -1: any race
};
AiSettingsHeader aiSettingsHeader(core::RevisionId revision, const std::string& displayName);

// The header, then the body; cut after keptBytes when that is smaller.
std::vector<uint8_t> aiSettingsFileBytes(const AiSettingsHeader& header, std::span<const uint8_t> body,
                                         size_t keptBytes = SIZE_MAX);
// A valid file of the record's revision holding the record.
std::vector<uint8_t> aiSettingsFileBytes(const ai::AiSettings& settings, const std::string& displayName, int32_t race = -1);

// What a settings editor changes in a record (the game only reads these).
void setAiFileMarker(ai::AiSettings& settings, int16_t marker);
void setAiUnitEntry(ai::AiSettings& settings, int i, const char* code, bool enabled, uint8_t weight);
void setAiResearchEntry(ai::AiSettings& settings, int i, const char* code, bool enabled, uint8_t weight);
void setAiBuildingValue(ai::AiSettings& settings, int i, const char* code, uint8_t value);
void setAiEconomyTargets(ai::AiSettings& settings, uint8_t value);
// A scalar setting by its offset after the scalar start (ai::ai_scalar).
void setAiScalar(ai::AiSettings& settings, size_t offset, uint8_t value);
void setAiGroupSizes(ai::AiSettings& settings, int type, int32_t min, int32_t max);

// The demo personalities of a revision.
ai::AiSettings demoAggressiveAi(core::RevisionId revision);
ai::AiSettings demoCautiousAi(core::RevisionId revision);
// Writes the current revision's demo personalities into <installFolder>/CustomAI.
bool writeDemoAiSettings(const std::string& installFolder);

}  // namespace datakit
