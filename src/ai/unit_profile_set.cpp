// Interim unit behaviour profile set: the profiles' texts and icons, built in and from the files.
#include "ai/unit_profile_set.h"

#include <cstring>
#include <memory>

#include "core/game_text.h"
#include "core/revision.h"
#include "core/user_folders.h"
#include "platform/byte_io.h"
#include "platform/files.h"
#include "rules/display_names.h"

namespace ai {
namespace {

constexpr int kProfileFolderKind = 4;  // the install's and the user's CustomUnitAI folders

struct BuiltInProfile {
    int nameText, descriptionText;
    int16_t icon;
};
// In index order; the earlier revision has the first nine.
constexpr BuiltInProfile kBuiltIn[] = {{537, 538, 0}, {539, 540, 1}, {541, 542, 2}, {545, 546, 3}, {547, 548, 4},
                                       {549, 550, 9}, {543, 544, 7}, {551, 552, 5}, {553, 554, 6}, {678, 679, 1}};

// A NUL-terminated text of a fixed field; a field without a NUL gives all of its bytes.
std::string fieldText(const uint8_t* field, size_t size) {
    const void* end = std::memchr(field, '\0', size);
    return std::string(reinterpret_cast<const char*>(field), end ? static_cast<const uint8_t*>(end) - field : size);
}

}  // namespace

std::vector<UnitProfileInfo> builtInUnitProfiles() {
    const size_t count = core::revision().id == core::RevisionId::Earlier ? 9 : std::size(kBuiltIn);
    std::vector<UnitProfileInfo> set;
    for (size_t i = 0; i < count; ++i)
        set.push_back({core::gameText(kBuiltIn[i].nameText), core::gameText(kBuiltIn[i].descriptionText), kBuiltIn[i].icon});
    return set;
}

bool parseUnitProfile(const uint8_t* data, size_t size, UnitProfileInfo& out) {
    // A file that ends inside its record holds no profile.
    if (!data || size < kProfileHeaderSize + kProfileRecordSize) return false;
    platform::ByteReader header(data, kProfileHeaderSize);
    header.skip(kProfileVersionAt);
    const int16_t version = header.i16();
    const bool magic = std::memcmp(data + kProfileMagicAt, kProfileMagic, std::strlen(kProfileMagic) + 1) == 0;
    header.skip(kProfileSizeAt - kProfileMagicAt);
    const int16_t recordSize = header.i16();
    if (version != 1 || !magic || recordSize != static_cast<int16_t>(kProfileRecordSize)) return false;
    out.name = fieldText(data, kProfileNameField);
    out.description = fieldText(data + kProfileNameField, kProfileDescriptionField);
    platform::ByteReader icon(data + kProfileIconAt, 2);
    out.value = icon.i16();
    return true;
}

bool readUnitProfile(const char* path, UnitProfileInfo& out) {
    if (!path) return false;
    // Binary: a record's bytes are taken as they stand (a text-mode read would drop CRs).
    std::unique_ptr<platform::Stream> file = platform::Stream::open(path, "rb");
    if (!file) return false;
    uint8_t bytes[kProfileHeaderSize + kProfileRecordSize];
    const size_t got = file->read(bytes, 1, sizeof bytes);
    if (!parseUnitProfile(bytes, got, out)) return false;
    const char* key = core::stripFolderAndExtension(path);
    if (const char* name = rules::customAiName(key); name && name[0]) out.name = name;
    if (const char* description = rules::customAiDescription(key); description && description[0]) out.description = description;
    return true;
}

void loadUnitProfileFiles(std::vector<UnitProfileInfo>& set) {
    auto files = std::make_unique<core::FileList>();  // large: kept off the stack
    files->scanFilesIntoList(kProfileFolderKind, kProfilePattern, nullptr, false);
    for (int i = 0; i < files->fileListCount() && set.size() < static_cast<size_t>(kMaxUnitProfiles); ++i) {
        UnitProfileInfo profile;
        if (readUnitProfile(files->fileListPath(i), profile)) set.push_back(std::move(profile));
    }
}

std::vector<UnitProfileInfo>* getUnitProfileSet() {
    static std::vector<UnitProfileInfo> set = [] {
        std::vector<UnitProfileInfo> created = builtInUnitProfiles();
        loadUnitProfileFiles(created);
        return created;
    }();
    return &set;
}

}  // namespace ai
