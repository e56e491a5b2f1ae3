/*
 * Builds the bytes of unit profile files and the game texts that name the built-in profiles.
 * unitProfileFileBytes lays the header fields and one encoded record into a zeroed buffer of fixed
 * size, so unused bytes need no writing. writeDemoUnitProfiles fills in one guard profile, derives
 * two variants from copies of it and writes all three. unitProfileGameTexts stands apart from that
 * path and just returns a table.
 */
#include "datakit/unit_profile_writer.h"

#include <algorithm>
#include <cstring>

#include "ai/unit_profile_set.h"
#include "platform/files.h"

namespace datakit {
namespace {

// Copies at most field - 1 bytes, so the field's last byte keeps the zero the buffer was filled
// with and ends the text: a 10-byte field takes 9 characters. The field must be at least 1 wide,
// since field - 1 would wrap at 0.
void putText(std::vector<uint8_t>& bytes, size_t at, size_t field, const std::string& text) {
    const size_t n = std::min(text.size(), field - 1);
    std::memcpy(bytes.data() + at, text.data(), n);
}
// Low byte first: 1204 (0x04B4) is stored as B4 04.
void put16(std::vector<uint8_t>& bytes, size_t at, int16_t value) {
    bytes[at] = static_cast<uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

// Fights enemies in reach within the leash square; walks back home otherwise.
ai::UnitProfile guardRecord(const UnitProfileFile& file) {
    ai::UnitProfile p;
    p.leash = file.leash;
    ai::ProfileRule& rule = p.rules[0];
    rule.conditions[0] = {ai::kEnemyInReach, ai::kSubjectSelf, 1, 0, 1, 1};
    rule.action = {1, ai::kAttackNearSubject, 0, ai::kSubjectSelf};
    rule.priority = 100;
    rule.enabled = 1;
    p.defaultAction = {1, ai::kGoHome, 0, ai::kSubjectSelf};
    p.icon = file.icon;
    return p;
}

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
    // In this pair the name has the even number, while the pairs above start on odd ones.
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
    // A given record is used whole; file.leash and file.icon then have no effect.
    const ai::UnitProfile record = file.profile ? *file.profile : guardRecord(file);
    ai::encodeUnitProfile(record, bytes.data() + ai::kProfileHeaderSize);
    // This can shorten the file but not lengthen it, so the default SIZE_MAX keeps everything.
    if (file.keptBytes < bytes.size()) bytes.resize(file.keptBytes);
    return bytes;
}

bool writeDemoUnitProfiles(const std::string& installFolder) {
    UnitProfileFile guard;
    guard.name = kDemoProfileHeaderName;
    guard.description = "Keeps watch near its post.";
    guard.icon = kDemoProfileIcon;
    guard.leash = 10;
    const std::string folder = installFolder + "/CustomUnitAI/";
    std::vector<uint8_t> bytes = unitProfileFileBytes(guard);
    bool ok = platform::writeFileAtomically(folder + kDemoProfileFile, bytes.data(), bytes.size());
    // Files the game passes over: a record of the wrong size and a later version.
    UnitProfileFile shortRecord = guard;
    shortRecord.name = "Short";
    // Only the size stated in the header changes; the record behind it is still encoded at full
    // length.
    shortRecord.recordSize = 1203;
    bytes = unitProfileFileBytes(shortRecord);
    // Once a write has failed, ok stays false and the later files are not attempted.
    ok = ok && platform::writeFileAtomically(folder + kDemoShortProfileFile, bytes.data(), bytes.size());
    // Copied from guard, not from shortRecord, so the record size is the normal one and the
    // version alone marks the file as different.
    UnitProfileFile future = guard;
    future.name = "Future";
    future.version = 2;
    bytes = unitProfileFileBytes(future);
    return ok && platform::writeFileAtomically(folder + kDemoFutureProfileFile, bytes.data(), bytes.size());
}

}  // namespace datakit
