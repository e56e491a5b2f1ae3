// AI settings: the record of a player slot, its defaults, the settings files and their header.
#include "ai/ai_settings.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/user_folders.h"
#include "platform/byte_io.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "rules/display_names.h"

namespace ai {
namespace {

// The tables lie back to back: 36 unit entries of 8 bytes from 8 end at 296, 46 research entries
// from there end at 664, and 36 building values end at 952. A changed count therefore moves every
// later offset. Both revisions keep 68 bytes of scalars at the end of the body.
constexpr AiSettingsLayout kCurrentLayout{9784, 9716, 36, 46, 36, 8, 296, 664, 952, 7};
constexpr AiSettingsLayout kEarlierLayout{10520, 10452, 40, 40, 30, 8, 328, 648, 888, 17};

// Indexed by group type and stored unscaled; the army groups apply the difficulty percentage
// later, so at 130 percent type 0's 10 and 12 become 13 and 15.
constexpr int32_t kDefaultGroupMin[kAiGroupTypes] = {10, 4, 6, 7, 15, 6};
constexpr int32_t kDefaultGroupMax[kAiGroupTypes] = {12, 5, 8, 10, 7, 9};  // type 4 by revision

// Low byte first whatever the host's own order, as the body must match a file byte for byte; -1
// becomes two FF bytes.
void put16(std::span<uint8_t> body, size_t at, int16_t value) {
    body[at] = static_cast<uint8_t>(value & 0xFF);
    body[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}
// The value is made unsigned before the shifts, so a negative number is split into its four bytes
// without sign extension.
void put32(std::span<uint8_t> body, size_t at, int32_t value) {
    for (int i = 0; i < 4; ++i) body[at + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}
uint32_t get32(std::span<const uint8_t> body, size_t at) {
    platform::ByteReader in(body.data() + at, 4);
    return in.u32();
}

// Entry i of a table of `count` 8-byte entries at `at`; null outside it.
const uint8_t* entry(std::span<const uint8_t> body, size_t at, int count, int i) {
    // The range check comes before any address is formed. In the current layout research entry 2
    // lies at 296 + 2 * 8 = 312.
    if (i < 0 || i >= count) return nullptr;
    return body.data() + at + static_cast<size_t>(i) * kAiEntrySize;
}
// A byte of that entry (4: the enabled flag or the building value, 5: the weight); 0 outside.
uint8_t entryByte(std::span<const uint8_t> body, size_t at, int count, int i, size_t byte) {
    // The 0 for an index outside the table reads as "not enabled" in one caller and as weight 0 in
    // another, so neither needs its own range check.
    const uint8_t* e = entry(body, at, count, i);
    return e ? e[byte] : 0;
}

// The caller must supply at least 56 readable bytes. As the body sizes and scalar offsets differ
// between the revisions, a file of the other one fails here.
bool headerValid(const uint8_t* header, const AiSettingsLayout& layout) {
    platform::ByteReader in(header, kAiHeaderSize);
    // The declarators are evaluated left to right, so their order is the order of the values in
    // the file and must not be changed.
    const uint32_t size = in.u32(), value4 = in.u32(), value8 = in.u32(), value12 = in.u32(), scalars = in.u32();
    // Tested in the file format's order: the size, 8, 4, 12, then the scalar offset.
    if (size != layout.bodySize || value8 != kAiHeaderValue8 || value4 != kAiHeaderValue4 || value12 != kAiHeaderValue12 ||
        scalars != layout.scalarsAt)
        return false;
    // The magic up to and including its NUL.
    return std::memcmp(header + kAiMagicAt, kAiSettingsMagic, std::strlen(kAiSettingsMagic) + 1) == 0;
}

}  // namespace

// Both layouts are constants that live as long as the program, which is why a record may keep a
// plain pointer to one.
const AiSettingsLayout& aiSettingsLayout(core::RevisionId revision) {
    return revision == core::RevisionId::Earlier ? kEarlierLayout : kCurrentLayout;
}

AiSettings::AiSettings(core::RevisionId revision) : revision_(revision), layout_(&aiSettingsLayout(revision)) {}

// Reads 0 in a new record, -1 after setAiDefaults, and otherwise whatever the loaded file carries
// at body offset 4.
int16_t AiSettings::fileMarker() const {
    platform::ByteReader in(bytes_.data() + 4, 2);
    return in.i16();
}

bool AiSettings::unitEnabled(int i) const { return entryByte(body(), layout_->unitWeightsAt, layout_->unitEntries, i, 4) != 0; }
uint8_t AiSettings::unitWeight(int i) const { return entryByte(body(), layout_->unitWeightsAt, layout_->unitEntries, i, 5); }
bool AiSettings::researchEnabled(int i) const {
    return entryByte(body(), layout_->researchWeightsAt, layout_->researchEntries, i, 4) != 0;
}
uint8_t AiSettings::researchWeight(int i) const {
    return entryByte(body(), layout_->researchWeightsAt, layout_->researchEntries, i, 5);
}
// The code fills the first four bytes of the entry and the value follows in byte 4. The null test
// must come before the reader, which takes the pointer as it is.
uint32_t AiSettings::buildingValueCode(int i) const {
    const uint8_t* e = entry(body(), layout_->buildingValuesAt, layout_->buildingValues, i);
    if (!e) return 0;
    platform::ByteReader in(e, 4);
    return in.u32();
}
uint8_t AiSettings::buildingValue(int i) const {
    return entryByte(body(), layout_->buildingValuesAt, layout_->buildingValues, i, 4);
}
uint8_t AiSettings::economyTargets() const { return bytes_[layout_->economyTargetsAt]; }

// Minimums and maximums are two parallel arrays of 32-bit values. In the current layout type 2
// starts from 9716 + 8 = 9724, so its minimum is at 9744 and its maximum at 9768.
AiGroupSizes AiSettings::groupSizes(int type) const {
    if (type < 0 || type >= kAiGroupTypes) return {};
    const size_t at = layout_->scalarsAt + static_cast<size_t>(type) * 4;
    return {static_cast<int32_t>(get32(body(), at + ai_scalar::kGroupMinSize)),
            static_cast<int32_t>(get32(body(), at + ai_scalar::kGroupMaxSize))};
}

void setAiDefaults(AiSettings& settings) {
    const AiSettingsLayout& layout = settings.layout();
    std::span<uint8_t> body = settings.body();
    // Clearing comes first, so what is not set below reads 0: the four paces, the
    // garrison-all-levels flag, the economy targets and the building codes.
    std::memset(body.data(), 0, body.size());
    put16(body, 0, -1);
    put16(body, 4, -1);  // fileMarker: the built-in defaults
    // Unit and research entries share one format, so one loop serves both: byte 4 enables the
    // entry and byte 5 is its weight.
    for (const auto& [at, count] : {std::pair{layout.unitWeightsAt, layout.unitEntries}, std::pair{layout.researchWeightsAt, layout.researchEntries}}) {
        for (int i = 0; i < count; ++i) {
            body[at + static_cast<size_t>(i) * kAiEntrySize + 4] = 1;
            body[at + static_cast<size_t>(i) * kAiEntrySize + 5] = 50;
        }
    }
    // In this table byte 4 is the value itself, not an enabled flag.
    for (int i = 0; i < layout.buildingValues; ++i) body[layout.buildingValuesAt + static_cast<size_t>(i) * kAiEntrySize + 4] = 50;
    const size_t s = layout.scalarsAt;
    body[s + ai_scalar::kHeroTargetPercent] = 50;
    body[s + ai_scalar::kGarrisonPercent] = 20;
    body[s + ai_scalar::kWorkerPace] = 50;
    body[s + ai_scalar::kUnread11] = 40;
    body[s + ai_scalar::kMayMoveHome] = 1;
    body[s + ai_scalar::kHeroGuard] = 1;
    body[s + ai_scalar::kResourceGuardWeight] = 70;
    body[s + ai_scalar::kKeepGuardWeight] = 100;
    body[s + ai_scalar::kProducerGuardWeight] = 70;
    body[s + ai_scalar::kOtherGuardWeight] = 40;
    for (int t = 0; t < kAiGroupTypes; ++t) {
        const size_t at = s + static_cast<size_t>(t) * 4;
        put32(body, at + ai_scalar::kGroupMinSize, kDefaultGroupMin[t]);
        // Type 4 takes its maximum from the layout, 7 or 17, so the table's own entry for it is
        // not used.
        put32(body, at + ai_scalar::kGroupMaxSize, t == 4 ? layout.defaultGroupMax4 : kDefaultGroupMax[t]);
    }
}

bool parseAiSettings(AiSettings& settings, const uint8_t* data, size_t size) {
    const AiSettingsLayout& layout = settings.layout();
    // The size test must precede headerValid, which reads the full header, and it also keeps the
    // subtraction below from wrapping round. A current file needs 56 + 9784 = 9840 bytes; bytes
    // beyond that are ignored.
    if (!data || size < kAiHeaderSize || !headerValid(data, layout)) return false;
    // A body that ends early is refused whole: the record never holds a mix of file and old bytes.
    if (size - kAiHeaderSize < layout.bodySize) return false;
    std::memcpy(settings.body().data(), data + kAiHeaderSize, layout.bodySize);
    return true;
}

bool readAiSettings(AiSettings& settings, const char* path) {
    if (!path || !path[0]) return false;
    std::unique_ptr<platform::Stream> file = platform::Stream::open(path, "rb");
    if (!file) return false;
    // Read into scratch; the record changes only when header and body are whole.
    std::vector<uint8_t> bytes(kAiHeaderSize + settings.layout().bodySize);
    // With an element size of 1 the result is a byte count, so a short file shows up as a small
    // `got` and is refused by the parser.
    const size_t got = file->read(bytes.data(), 1, bytes.size());
    return parseAiSettings(settings, bytes.data(), got);
}

// The same pointer comes back on each request until freeAiSettings. The layout is fixed by the
// revision in force when the record is made.
AiSettings* AiSettingsStore::getAiSettings(int slot, const char* pathOrNull) {
    if (slot < 0 || slot >= kAiSettingsSlots) return nullptr;
    std::unique_ptr<AiSettings>& record = records_[static_cast<size_t>(slot)];
    if (!record) {
        record.reset(new (std::nothrow) AiSettings(core::revision().id));
        if (!record) return nullptr;
        setAiDefaults(*record);
    }
    // A failed read is not reported: the record keeps its defaults or the last file that loaded.
    // Each call with a path reads the file again.
    if (pathOrNull) readAiSettings(*record, pathOrNull);
    return record.get();
}

AiSettings* AiSettingsStore::existingAiSettings(int slot) const {
    if (slot < 0 || slot >= kAiSettingsSlots) return nullptr;
    return records_[static_cast<size_t>(slot)].get();
}

// Pointers handed out earlier become invalid here; the next getAiSettings makes a new record with
// the defaults.
void AiSettingsStore::freeAiSettings() {
    for (std::unique_ptr<AiSettings>& record : records_) record.reset();
}

std::string locatePersonality(const char* name, size_t size) {
    if (!name || size == 0) return {};
    // The search is bounded by the field size because the field need not hold a NUL.
    const void* nul = std::memchr(name, '\0', size);
    // A name that fills its field without a terminator is cut to the field, less one.
    const size_t length = nul ? static_cast<size_t>(static_cast<const char*>(nul) - name) : size - 1;
    const std::string bare(name, length);
    if (!platform::isSafeFileName(bare)) return {};
    return core::locateFile(bare.c_str(), kAiSettingsFolderKind, false);
}

bool parseAiFileHead(const uint8_t* data, size_t size, AiFileHead& out) {
    if (!data || size < kAiHeaderSize) return false;
    platform::ByteReader in(data, kAiHeaderSize);
    // The race needs no second skip: the name field starts at 30 and is 22 bytes long, so it ends
    // at 52, where the race begins.
    in.skip(kAiDisplayNameAt);
    in.text(out.displayName, kAiDisplayNameField);  // cut to 21 characters and terminated
    out.race = in.i32();
    return true;
}

bool readAiFileHead(const char* path, AiFileHead& out) {
    if (!path || !path[0]) return false;
    std::unique_ptr<platform::Stream> file = platform::Stream::open(path, "rb");
    if (!file) return false;
    uint8_t header[kAiHeaderSize];
    // The number of bytes read goes straight to the parser, which refuses fewer than 56, so a
    // partly filled header is not used.
    return parseAiFileHead(header, file->read(header, 1, sizeof header), out);
}

std::string aiFileDisplayName(const char* path) {
    if (!path) return {};
    const std::string base = core::stripFolderAndExtension(path);
    // The file is opened only when the names table has no text for the base name.
    if (const char* named = rules::computerAiDisplayName(base.c_str()); named && named[0]) return named;
    AiFileHead head;
    if (readAiFileHead(path, head) && head.displayName[0]) return head.displayName;
    return base;
}

}  // namespace ai
