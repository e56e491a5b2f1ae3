#include "datakit/unit_profile_writer.h"

#include <algorithm>
#include <cstring>

#include "ai/unit_profile_set.h"
#include "platform/files.h"

namespace datakit {
namespace {

void putText(std::vector<uint8_t>& bytes, size_t at, size_t field, const std::string& text) {
    const size_t n = std::min(text.size(), field - 1);
    std::memcpy(bytes.data() + at, text.data(), n);
}
void put16(std::vector<uint8_t>& bytes, size_t at, int16_t value) {
    bytes[at] = static_cast<uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

// Record offsets: the leash, the rules (118 bytes each: five 16-byte conditions, the action,
// the priority, enabled), the default action, the icon.
constexpr size_t kLeashAt = 2, kRulesAt = 6, kRuleActionAt = 80, kRulePriorityAt = 94, kRuleEnabledAt = 96;
constexpr size_t kDefaultActionAt = 1186, kIconAt = 1200;
constexpr int16_t kEnemyInReach = 0, kAttackNearSubject = 5, kGoHome = 9;

}  // namespace

std::map<int, std::string> unitProfileGameTexts(bool earlier) {
    std::map<int, std::string> texts = {
        {537, "Timid"}, {538, "Runs from enemies and from whoever strikes it, then returns to its post."},
        {539, "Hold Fast"}, {540, "Stays where it is and strikes only what stands next to it."},
        {541, "Defend"}, {542, "Fights enemies near its post and walks back to it afterwards."},
        {543, "Return"}, {544, "Fights enemies in reach, then goes back to where it was posted."},
        {545, "Obedient"}, {546, "Does only what it is told."},
        {547, "Berserk"}, {548, "Attacks whatever comes in reach and roams the land looking for more."},
        {549, "Wander"}, {550, "Roams the land without a care."},
        {551, "Escort"}, {552, "Follows the chosen companion and fights what threatens it."},
        {553, "Bodyguard"}, {554, "Follows the chosen companion, fights for it and uses its special ability."},
    };
    if (!earlier) {
        texts[678] = "Rampage";
        texts[679] = "Strikes at everything around it and uses its special ability.";
    }
    return texts;
}

std::vector<uint8_t> unitProfileFileBytes(const UnitProfileFile& file) {
    std::vector<uint8_t> bytes(ai::kProfileHeaderSize + ai::kProfileRecordSize, 0);
    putText(bytes, 0, ai::kProfileNameField, file.name);
    putText(bytes, ai::kProfileNameField, ai::kProfileDescriptionField, file.description);
    put16(bytes, ai::kProfileVersionAt, file.version);
    putText(bytes, ai::kProfileMagicAt, ai::kProfileSizeAt - ai::kProfileMagicAt, file.magic);
    put16(bytes, ai::kProfileSizeAt, file.recordSize);
    const size_t record = ai::kProfileHeaderSize;
    put16(bytes, record + kLeashAt, file.leash);
    // Rule 0: an enemy in reach within the leash square (condition enabled, expected true) -> attack it.
    const size_t rule = record + kRulesAt;
    put16(bytes, rule + 0, kEnemyInReach);
    bytes[rule + 4] = 1;   // within the leash
    bytes[rule + 12] = 1;  // enabled
    bytes[rule + 14] = 1;  // expected true
    bytes[rule + kRuleActionAt] = 1;
    put16(bytes, rule + kRuleActionAt + 2, kAttackNearSubject);
    put16(bytes, rule + kRulePriorityAt, 100);
    bytes[rule + kRuleEnabledAt] = 1;
    bytes[record + kDefaultActionAt] = 1;
    put16(bytes, record + kDefaultActionAt + 2, kGoHome);
    put16(bytes, record + kIconAt, file.icon);
    if (file.keptBytes < bytes.size()) bytes.resize(file.keptBytes);
    return bytes;
}

bool writeDemoUnitProfiles(const std::string& installFolder) {
    UnitProfileFile guard;
    guard.name = kDemoProfileHeaderName;
    guard.description = "Keeps watch near its post.";
    guard.icon = kDemoProfileIcon;
    guard.leash = 10;
    const std::vector<uint8_t> bytes = unitProfileFileBytes(guard);
    return platform::writeFileAtomically(installFolder + "/CustomUnitAI/" + kDemoProfileFile, bytes.data(), bytes.size());
}

}  // namespace datakit
