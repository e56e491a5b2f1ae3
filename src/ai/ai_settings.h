#pragma once
// A computer player's personality: the AI settings record of a player slot, its built-in
// defaults, and the "*.ai" settings files in the CustomAI folders that replace them.
//
// A file is a 56-byte header (body size, three fixed values, the offset of the scalar settings,
// the magic "AIED_V1.0", a 22-byte display name and a 32-bit race) followed by the body, which
// the record holds byte for byte. The two revisions lay the body out differently and refuse each
// other's files.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "core/revision.h"

namespace ai {

constexpr int kAiSettingsSlots = 6;  // player slots 0-5; the neutral side has none
constexpr int kAiGroupTypes = 6;     // army group types 0-5
constexpr int kAiSettingsFolderKind = 3;  // the install's and the user's CustomAI folders
inline constexpr const char* kAiSettingsPattern = "*.ai";
inline constexpr const char* kAiSettingsMagic = "AIED_V1.0";

// The file header.
constexpr size_t kAiHeaderSize = 56;
constexpr size_t kAiMagicAt = 20, kAiMagicField = 10;
constexpr size_t kAiDisplayNameAt = 30, kAiDisplayNameField = 22;
constexpr size_t kAiRaceAt = 52;
constexpr uint32_t kAiHeaderValue4 = 48, kAiHeaderValue8 = 4, kAiHeaderValue12 = 4;

// The body layout of one revision. Entries of the weight and building tables are 8 bytes.
struct AiSettingsLayout {
    uint32_t bodySize;          // 9784; earlier 10520
    uint32_t scalarsAt;         // 9716; earlier 10452 (also written at header offset 16)
    int unitEntries;            // 36; earlier 40
    int researchEntries;        // 46; earlier 40
    int buildingValues;         // 36; earlier 30
    size_t unitWeightsAt;       // 8
    size_t researchWeightsAt;   // 296; earlier 328
    size_t buildingValuesAt;    // 664; earlier 648
    size_t economyTargetsAt;    // 952; earlier 888
    int32_t defaultGroupMax4;   // 7; earlier 17
};
constexpr size_t kAiEntrySize = 8;
constexpr size_t kMaxAiBodySize = 10520;

const AiSettingsLayout& aiSettingsLayout(core::RevisionId revision);

// Offsets of the scalar settings after the layout's scalarsAt.
namespace ai_scalar {
constexpr size_t kUnitPace = 4, kResearchPace = 5, kUpgradePace = 6, kDefencePace = 7;
constexpr size_t kHeroTargetPercent = 8, kGarrisonPercent = 9, kWorkerPace = 10, kUnread11 = 11;
constexpr size_t kMayMoveHome = 12, kHeroGuard = 13, kGarrisonAllLevels = 14;
constexpr size_t kResourceGuardWeight = 15, kKeepGuardWeight = 16, kProducerGuardWeight = 17, kOtherGuardWeight = 18;
constexpr size_t kGroupMinSize = 20, kGroupMaxSize = 44;  // six 32-bit values each
}  // namespace ai_scalar

struct AiGroupSizes {
    int32_t min = 0;
    int32_t max = 0;
};

// One slot's settings: the body bytes of its revision. A new record holds zeros; the store fills
// it with the defaults. Indexes outside a table answer "excluded" / 0.
class AiSettings {
public:
    explicit AiSettings(core::RevisionId revision = core::revision().id);

    core::RevisionId revision() const { return revision_; }
    const AiSettingsLayout& layout() const { return *layout_; }
    // The layout's bodySize bytes, as a file carries them.
    std::span<uint8_t> body() { return {bytes_.data(), layout_->bodySize}; }
    std::span<const uint8_t> body() const { return {bytes_.data(), layout_->bodySize}; }

    // -1: the record holds the built-in defaults; otherwise the tables come from a file.
    int16_t fileMarker() const;
    int unitEntryCount() const { return layout_->unitEntries; }
    int researchEntryCount() const { return layout_->researchEntries; }
    bool unitEnabled(int i) const;
    uint8_t unitWeight(int i) const;
    bool researchEnabled(int i) const;
    uint8_t researchWeight(int i) const;
    int buildingValueCount() const { return layout_->buildingValues; }
    uint32_t buildingValueCode(int i) const;  // a four-letter type code; 0 outside the table
    uint8_t buildingValue(int i) const;
    uint8_t economyTargets() const;
    uint8_t unitPace() const { return scalar(ai_scalar::kUnitPace); }
    uint8_t researchPace() const { return scalar(ai_scalar::kResearchPace); }
    uint8_t upgradePace() const { return scalar(ai_scalar::kUpgradePace); }
    uint8_t defencePace() const { return scalar(ai_scalar::kDefencePace); }
    uint8_t heroTargetPercent() const { return scalar(ai_scalar::kHeroTargetPercent); }
    uint8_t garrisonPercent() const { return scalar(ai_scalar::kGarrisonPercent); }
    uint8_t workerPace() const { return scalar(ai_scalar::kWorkerPace); }
    bool mayMoveHome() const { return scalar(ai_scalar::kMayMoveHome) != 0; }
    bool heroGuard() const { return scalar(ai_scalar::kHeroGuard) != 0; }
    bool garrisonAllLevels() const { return scalar(ai_scalar::kGarrisonAllLevels) != 0; }
    uint8_t resourceGuardWeight() const { return scalar(ai_scalar::kResourceGuardWeight); }
    uint8_t keepGuardWeight() const { return scalar(ai_scalar::kKeepGuardWeight); }
    uint8_t producerGuardWeight() const { return scalar(ai_scalar::kProducerGuardWeight); }
    uint8_t otherGuardWeight() const { return scalar(ai_scalar::kOtherGuardWeight); }
    // The minimum and maximum size of an army group type 0-5; {0, 0} for other types.
    AiGroupSizes groupSizes(int type) const;

private:
    uint8_t scalar(size_t offset) const { return bytes_[layout_->scalarsAt + offset]; }
    core::RevisionId revision_;
    const AiSettingsLayout* layout_;
    std::array<uint8_t, kMaxAiBodySize> bytes_{};
};

// Writes every default into the record (the rest of the body becomes zero).
void setAiDefaults(AiSettings& settings);

// True when the bytes are a settings file of the record's revision: a valid header and the whole
// body, which then replaces the record. Otherwise the record is left as it was.
bool parseAiSettings(AiSettings& settings, const uint8_t* data, size_t size);
// Reads a settings file into the record; false (record unchanged) when it cannot be opened, its
// header is not valid or its body is short.
bool readAiSettings(AiSettings& settings, const char* path);

// The six per-game records of the player slots, each made with the defaults on first request.
class AiSettingsStore {
public:
    // The slot's record (made and given the defaults on first request), re-read from the path
    // when one is given; null for a slot outside 0-5 or when no record can be made.
    AiSettings* getAiSettings(int slot, const char* pathOrNull);
    // The slot's record if it exists; never makes one.
    AiSettings* existingAiSettings(int slot) const;
    void freeAiSettings();

private:
    std::array<std::unique_ptr<AiSettings>, kAiSettingsSlots> records_;
};

// A slot's personality name as a scenario or a peer gives it (a fixed field of `size` bytes) to
// the path of its file in the CustomAI folders: the text up to the first NUL within the field,
// which must be a bare file name. Empty when it is not, or when no such file exists.
std::string locatePersonality(const char* name, size_t size);

// What the personality lists show of a settings file: the header's display name (cut to its
// field and terminated) and its race (-1: any race).
struct AiFileHead {
    char displayName[kAiDisplayNameField] = {};
    int32_t race = -1;
};
// The first 56 bytes of a file; false when fewer are there. The header is not checked further.
bool parseAiFileHead(const uint8_t* data, size_t size, AiFileHead& out);
bool readAiFileHead(const char* path, AiFileHead& out);
// The name a list shows for a file: the names table's text for its base name, else the header's
// display name, else the base name.
std::string aiFileDisplayName(const char* path);

}  // namespace ai
