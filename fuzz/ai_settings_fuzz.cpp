// The AI settings reader and the personality look-up over arbitrary input. The first byte picks
// the revision (bit 0: the earlier one) and a player slot (bits 1-3, less one: -1 to 6); 32 bytes
// of a slot's personality name follow, then the bytes of the file "Fuzz.ai" in the CustomAI
// folder. A read either takes a whole valid file or leaves the record as it was; the name finds
// only a bare file of that folder; a display name always ends within its field.
#include "ai/ai_settings.h"
#include "core/revision.h"
#include "core/user_folders.h"
#include "fuzz_files.h"
#include "platform/byte_io.h"
#include "platform/paths.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t kNameField = 32;

bool validHeader(const uint8_t* file, size_t size, const ai::AiSettingsLayout& layout) {
    if (size < ai::kAiHeaderSize) return false;
    platform::ByteReader in(file, size);
    const uint32_t body = in.u32(), v4 = in.u32(), v8 = in.u32(), v12 = in.u32(), scalars = in.u32();
    return body == layout.bodySize && v4 == 48 && v8 == 4 && v12 == 4 && scalars == layout.scalarsAt &&
           std::memcmp(file + 20, "AIED_V1.0", 10) == 0;
}

// Every accessor, inside and just outside its table.
unsigned touchAll(const ai::AiSettings& s) {
    unsigned sum = static_cast<uint16_t>(s.fileMarker()) + s.economyTargets() + s.unitPace() + s.researchPace() + s.upgradePace() +
                   s.defencePace() + s.heroTargetPercent() + s.garrisonPercent() + s.workerPace() + s.mayMoveHome() +
                   s.heroGuard() + s.garrisonAllLevels() + s.resourceGuardWeight() + s.keepGuardWeight() +
                   s.producerGuardWeight() + s.otherGuardWeight();
    for (int i = -1; i <= s.unitEntryCount(); ++i) sum += s.unitEnabled(i) + s.unitWeight(i);
    for (int i = -1; i <= s.researchEntryCount(); ++i) sum += s.researchEnabled(i) + s.researchWeight(i);
    for (int i = -1; i <= s.buildingValueCount(); ++i) sum += s.buildingValueCode(i) + s.buildingValue(i);
    for (int t = -1; t <= ai::kAiGroupTypes; ++t) sum += static_cast<unsigned>(s.groupSizes(t).min + s.groupSizes(t).max);
    if (s.unitWeight(-1) || s.unitEnabled(s.unitEntryCount()) || s.buildingValueCode(s.buildingValueCount()) ||
        s.groupSizes(ai::kAiGroupTypes).max)
        __builtin_trap();
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 + kNameField) return 0;
    static const std::filesystem::path install = [] {
        const std::filesystem::path folder = fuzzfiles::scratchFolder("ai_settings");
        std::filesystem::create_directories(folder / "CustomAI");
        return folder;
    }();
    static platform::MemoryFile memory;
    const uint8_t* file = data + 1 + kNameField;
    const size_t fileSize = size - 1 - kNameField;
    const std::string& memoryPath = fuzzfiles::asMemoryFile(memory, file, fileSize);
    static const bool linked = (fuzzfiles::linkTo(memory, install / "CustomAI" / "Fuzz.ai"), true);
    (void)linked;
    std::snprintf(core::folderPaths().install, sizeof core::folderPaths().install, "%s", install.c_str());
    core::folderPaths().userFoldersCreated = false;

    const core::RevisionId revision = (data[0] & 1) ? core::RevisionId::Earlier : core::RevisionId::Current;
    core::setRevision(revision);
    const ai::AiSettingsLayout& layout = ai::aiSettingsLayout(revision);
    const int slot = ((data[0] >> 1) & 7) - 1;

    // The name: a bare file name of the CustomAI folder, or nothing.
    const std::string path = ai::locatePersonality(reinterpret_cast<const char*>(data + 1), kNameField);
    if (!path.empty()) {
        const std::string bare = core::stripFolder(path.c_str());
        if (!platform::isSafeFileName(bare) || bare.size() >= kNameField || !platform::equalsNoCase(bare, "Fuzz.ai"))
            __builtin_trap();
    }

    ai::AiSettingsStore store;
    ai::AiSettings* record = store.getAiSettings(slot, nullptr);
    if ((slot >= 0 && slot < ai::kAiSettingsSlots) != (record != nullptr)) __builtin_trap();
    if (record) {
        ai::AiSettings defaults(revision);
        ai::setAiDefaults(defaults);
        if (std::memcmp(record->body().data(), defaults.body().data(), layout.bodySize) != 0) __builtin_trap();
        if (store.getAiSettings(slot, path.empty() ? nullptr : path.c_str()) != record) __builtin_trap();
        const bool whole = validHeader(file, fileSize, layout) && fileSize - ai::kAiHeaderSize >= layout.bodySize;
        const uint8_t* expected = whole && !path.empty() ? file + ai::kAiHeaderSize : defaults.body().data();
        if (std::memcmp(record->body().data(), expected, layout.bodySize) != 0) __builtin_trap();
        // The same bytes read straight from their path, over the defaults.
        ai::AiSettings direct(revision);
        ai::setAiDefaults(direct);
        if (ai::readAiSettings(direct, memoryPath.c_str()) != whole) __builtin_trap();
        if (std::memcmp(direct.body().data(), whole ? file + ai::kAiHeaderSize : defaults.body().data(), layout.bodySize) != 0)
            __builtin_trap();
        touchAll(direct);
    }
    store.freeAiSettings();
    if (store.existingAiSettings(slot)) __builtin_trap();

    ai::AiFileHead head;
    if (ai::readAiFileHead(memoryPath.c_str(), head) != (fileSize >= ai::kAiHeaderSize)) __builtin_trap();
    if (std::memchr(head.displayName, '\0', sizeof head.displayName) == nullptr) __builtin_trap();
    core::setRevision(core::RevisionId::Current);
    return 0;
}
