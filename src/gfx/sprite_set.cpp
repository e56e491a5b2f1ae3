// Sprite sets: slots, categories, ".ANI" headers, and the frame cache with its budget, ageing,
// preloading and hit tests.
#include "gfx/sprite_set.h"

#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "core/program_heap.h"
#include "core/system_info.h"
#include "gfx/display.h"
#include "platform/clock.h"

#include <cstring>
#include <memory>

namespace gfx {

namespace {

// Stride of archiveNames_: slot s has its name at s * 32, so slot 3 starts at character 96. One of
// the 32 characters is the terminator, which leaves 31 for the name.
constexpr size_t kArchiveNameSize = 32;
constexpr int32_t kPreloadReserve = 1048576;

// Puts the value together from two bytes, low byte first, and goes through uint16_t to get the
// sign: bytes FE FF give 65534, then -2.
int16_t s16(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8))); }

// An open archive entry as a frame source; the entry is closed with the source.
class ArchiveFrameSource : public FrameSource {
public:
    // The entry's size is the starting count of bytes left. A negative size stays as it is,
    // because read only counts down from zero or more, and remaining() then reports -1.
    ArchiveFrameSource(core::ArchiveManager& archives, int32_t handle)
        : archives_(archives), handle_(handle), left_(archives.archiveEntrySize(handle)) {}
    ~ArchiveFrameSource() override { archives_.closeArchiveEntry(handle_); }
    // Copying is ruled out because a copy would close the same handle a second time.
    ArchiveFrameSource(const ArchiveFrameSource&) = delete;
    ArchiveFrameSource& operator=(const ArchiveFrameSource&) = delete;

    int32_t read(void* buffer, uint32_t count) override {
        const int32_t n = archives_.readArchiveEntry(handle_, buffer, count);
        // An error and the end of the entry both come out as 0 bytes, so the caller sees a short
        // read and left_ stays unchanged.
        if (n <= 0) return 0;
        if (left_ >= 0) left_ -= n;
        return n;
    }
    int64_t remaining() const override { return left_ < 0 ? -1 : left_; }

private:
    core::ArchiveManager& archives_;
    int32_t handle_;
    int64_t left_;
};

// The code's four letters, low byte first, then the suffix.
std::string entryName(uint32_t code, const char* suffix) {
    std::string name;
    // Undoes the packing of spriteCode: 0x44434241 with the suffix "W.RLE" gives "ABCDW.RLE".
    for (int i = 0; i < 4; ++i) name += static_cast<char>((code >> (8 * i)) & 0xFF);
    return name + suffix;
}

// Read each time a picture is loaded; a picture already resident keeps the palettes it was
// converted to then. Without a display the answer is false, which selects 5-6-5.
bool backBufferIs555() {
    const Display* display = core::appGlobals().display;
    return display && display->isRgb555();
}

// Sole owner of the set in use, made empty on the first call. The functions at the end of the file
// create, replace and release the set through this reference.
std::unique_ptr<SpriteSet>& currentSet() {
    static std::unique_ptr<SpriteSet> set;
    return set;
}

}  // namespace

const char* actionSuffix(int action) {
    static const char* const kSuffixes[kSpriteActions] = {"", "W", "F", "D", "A", "Z", "C", "S", "I"};
    // An action out of range gives the same "" as action 0, so a caller that must tell them apart
    // checks the range first, as loadAnimationAction does.
    return action >= 0 && action < kSpriteActions ? kSuffixes[action] : "";
}

uint32_t spriteCode(std::string_view letters) {
    uint32_t code = 0;
    // The step through uint8_t keeps a letter above 127 from spreading its sign into the higher
    // bytes. "ABCD" gives 0x44434241; letters after the fourth are ignored and absent ones leave
    // zero bytes.
    for (size_t i = 0; i < 4 && i < letters.size(); ++i) code |= static_cast<uint32_t>(static_cast<uint8_t>(letters[i])) << (8 * i);
    return code;
}

bool parseAniHeader(const uint8_t* bytes, size_t size, AniHeader& header) {
    header = AniHeader{};
    // Nine records of 26 bytes make 234, so this one test covers every read below: the last, at p
    // + 24 of action 8, ends at byte 233.
    if (!bytes || size != kAniHeaderSize) return false;
    for (int a = 0; a < kSpriteActions; ++a) {
        const uint8_t* p = bytes + static_cast<size_t>(a) * kAniActionRecordSize;
        AniActionRecord& r = header.actions[a];
        r.present = p[0];
        r.frameCount = p[1];
        r.defaultMode1 = p[2];
        r.defaultMode2 = p[3];
        r.hotSpotX = s16(p + 4);
        r.hotSpotY = s16(p + 6);
        r.frameWidth = s16(p + 8);
        r.frameHeight = s16(p + 10);
        r.figureValueA = s16(p + 12);
        r.figureValueB = s16(p + 14);
        r.markerX = s16(p + 16);
        r.markerY = s16(p + 18);
        r.sizeClass = s16(p + 20);
        r.figureValueC = s16(p + 22);
        r.figureValueD = s16(p + 24);
    }
    return true;
}

// --- the set ----------------------------------------------------------------------------------

SpriteSet::SpriteSet(int capacity, int32_t memoryBudget) : memoryBudget_(memoryBudget) { allocateSpriteTables(capacity); }

// The pictures hang on raw pointers in loadState_, which the vector would not free by itself.
SpriteSet::~SpriteSet() { clearSpriteSet(); }

void SpriteSet::allocateSpriteTables(int capacity) {
    clearSpriteSet();
    if (capacity <= 0) return;
    // Slot numbers pass through int16_t in categoryStart_ and globalAnimationIndex, so the highest
    // capacity is the largest value of that type.
    if (capacity > 32767) capacity = 32767;
    const size_t n = static_cast<size_t>(capacity);
    headers_.assign(n, AniHeader{});
    codes_.assign(n, 0);
    loadState_.assign(n, AnimationLoadState{});
    archiveNames_.assign(n * kArchiveNameSize, '\0');
    capacity_ = capacity;
}

// Frees one picture and takes its bytes off the budget. The index and action must already be in
// range. Pointers obtained earlier from actionFrames are dead afterwards; a second call on the
// same action changes nothing.
void SpriteSet::evictAction(int index, int action) {
    AnimationLoadState& state = loadState_[static_cast<size_t>(index)];
    if (ActionFrames* frames = state.frames[action]) {
        freeFrameData(*frames);
        core::deleteObject(frames);
    }
    // Only a finished load has its size in sizes and is marked loaded, so the subtraction matches
    // what readActionFrames added.
    if (state.loaded[action]) memoryUsed_ -= state.sizes[action];
    state.frames[action] = nullptr;
    state.loaded[action] = 0;
    state.sizes[action] = 0;
}

void SpriteSet::clearSpriteSet() {
    // Goes over the whole table, not just count_ slots, and must run before the tables are
    // cleared, since they hold the only pointers to the pictures.
    for (int i = 0; i < static_cast<int>(loadState_.size()); ++i) {
        for (int a = 0; a < kSpriteActions; ++a) evictAction(i, a);
    }
    headers_.clear();
    codes_.clear();
    loadState_.clear();
    archiveNames_.clear();
    preloads_.clear();
    std::memset(categoryStart_, 0, sizeof categoryStart_);
    capacity_ = count_ = 0;
    memoryUsed_ = 0;
}

// Moves only the category starts, not the codes or headers already stored, so reserve slots before
// registering animations in later categories. Adding 10 to category 0 and then 5 to category 2 of
// an empty set gives the starts 0, 10, 10, 15, 15, 15, 15 and a count of 15.
void SpriteSet::addAnimationCount(int category, int n) {
    if (category < 0 || category >= kSpriteCategories) return;
    count_ += n;
    for (int c = category + 1; c < kSpriteCategories; ++c) categoryStart_[c] = static_cast<int16_t>(categoryStart_[c] + n);
}

void SpriteSet::registerAnimation(int category, int n, uint32_t code, const char* archiveName) {
    if (category < 0 || category >= kSpriteCategories) return;
    const int slot = categoryStart_[category] + n;
    // The limit is the set's capacity, not the number reserved for the category: an n at or past
    // that number reaches the slots of the next category.
    if (slot < 0 || slot >= capacity_) return;
    const size_t s = static_cast<size_t>(slot);
    // Stored before the archive is touched, so findAnimation finds the slot even when its header
    // cannot be read.
    codes_[s] = code;
    headers_[s] = AniHeader{};
    // Without its ".ANI" entry the slot keeps an all-zero header and no archive name: every action
    // reads as absent and no frame file is looked for.
    char* name = &archiveNames_[s * kArchiveNameSize];
    name[0] = '\0';
    core::ArchiveManager* archives = core::appGlobals().archives;
    if (!archiveName || !archives) return;
    const int32_t handle = archives->openArchiveEntry(archiveName, entryName(code, ".ANI").c_str());
    if (handle < 0) return;
    uint8_t bytes[kAniHeaderSize];
    const int32_t got = archives->readArchiveEntry(handle, bytes, sizeof bytes);
    archives->closeArchiveEntry(handle);
    // A header that reads short stays all zero: every action absent.
    if (got == static_cast<int32_t>(kAniHeaderSize)) parseAniHeader(bytes, sizeof bytes, headers_[s]);
    // A longer name is cut to 31 characters; strncpy writes no terminator in that case, so the
    // next line sets it.
    std::strncpy(name, archiveName, kArchiveNameSize - 1);
    name[kArchiveNameSize - 1] = '\0';
}

int SpriteSet::findAnimation(uint32_t code) const {
    // Both limits are needed: addAnimationCount does not hold count_ to the capacity, while codes_
    // has only capacity_ entries. A reserved slot not yet registered has code 0 and matches a
    // search for 0.
    for (int i = 0; i < count_ && i < capacity_; ++i) {
        if (codes_[static_cast<size_t>(i)] == code) return i;
    }
    return -1;
}

uint32_t SpriteSet::animationCode(int index) const {
    return validSlot(index) && index < capacity_ ? codes_[static_cast<size_t>(index)] : 0;
}

const AniHeader* SpriteSet::header(int index) const {
    return validSlot(index) && index < capacity_ ? &headers_[static_cast<size_t>(index)] : nullptr;
}

const AniActionRecord* SpriteSet::actionRecord(int index, int action) const {
    const AniHeader* h = header(index);
    if (!h || action < 0 || action >= kSpriteActions || !h->actions[action].present) return nullptr;
    return &h->actions[action];
}

void SpriteSet::animationBounds(int index, int action, int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const {
    left = top = right = bottom = 0;
    const AniActionRecord* r = actionRecord(index, action);
    if (!r) return;
    // A 40 by 60 frame with its hot spot at (20, 50) gives left -20, top -50, right 20, bottom 10;
    // right and bottom lie one past the last pixel.
    left = -r->hotSpotX;
    top = -r->hotSpotY;
    right = r->frameWidth - r->hotSpotX;
    bottom = r->frameHeight - r->hotSpotY;
}

int SpriteSet::actionFrameCount(int index, int action) const {
    const AniActionRecord* r = actionRecord(index, action);
    return r ? r->frameCount : 0;
}

int SpriteSet::actionSizeClass(int index, int action) const {
    const AniActionRecord* r = actionRecord(index, action);
    return r ? r->sizeClass : 0;
}

void SpriteSet::actionMarkerOffset(int index, int action, int16_t& x, int16_t& y) const {
    const AniActionRecord* r = actionRecord(index, action);
    x = r ? r->markerX : 0;
    y = r ? r->markerY : 0;
}

int SpriteSet::globalAnimationIndex(int category, int n) const {
    if (category < 0 || category >= kSpriteCategories) return 0;
    return static_cast<int16_t>(categoryStart_[category] + n);
}

int SpriteSet::localAnimationIndex(int index) const {
    // Searches from the last category down, so the highest start not above the index wins. With
    // starts 0, 10, 10, 15, 15, 15, 15, index 12 falls in category 2 and gives 2. A negative index
    // matches no category and comes back unchanged.
    for (int c = kSpriteCategories - 1; c >= 0; --c) {
        if (categoryStart_[c] <= index) return index - categoryStart_[c];
    }
    return index;
}

int SpriteSet::categoryStart(int category) const {
    return category >= 0 && category < kSpriteCategories ? categoryStart_[category] : 0;
}

const char* SpriteSet::animationArchive(int index) const {
    if (index < 0 || index >= capacity_) return "";
    return &archiveNames_[static_cast<size_t>(index) * kArchiveNameSize];
}

// An unknown code becomes index -1, for which animationArchive returns "".
const char* SpriteSet::archiveOfAnimationCode(uint32_t code) const { return animationArchive(findAnimation(code)); }

const AnimationLoadState* SpriteSet::loadState(int index) const {
    return validSlot(index) && index < capacity_ ? &loadState_[static_cast<size_t>(index)] : nullptr;
}

int SpriteSet::categoryCount(int category) const {
    if (category < 0 || category >= kSpriteCategories) return 0;
    // The last category has no following start, so it ends at count_.
    const int end = category + 1 < kSpriteCategories ? categoryStart_[category + 1] : count_;
    return end - categoryStart_[category];
}

const SpriteSet::Slot* SpriteSet::slot(int category, int n) const {
    if (n < 0 || n >= categoryCount(category)) return nullptr;
    const int index = categoryStart_[category] + n;
    if (index >= capacity_) return nullptr;
    // There is one view per set and the next call overwrites it; copy the Slot to keep two. Its
    // archive points into archiveNames_ and lasts no longer than the tables.
    slotView_.code = codes_[static_cast<size_t>(index)];
    slotView_.archive = animationArchive(index);
    return &slotView_;
}

// --- frame cache ------------------------------------------------------------------------------

ActionFrames* SpriteSet::actionFrames(int index, int action) const {
    const AnimationLoadState* state = loadState(index);
    if (!state || action < 0 || action >= kSpriteActions || !state->loaded[action]) return nullptr;
    return state->frames[action];
}

// Evicts the oldest picture, one per pass, until needed bytes fit. With a budget of 8,000,000 and
// 300,000 needed, it goes on until at most 7,700,000 are used. A request larger than the whole
// budget empties the cache and still returns false. The sums are 64-bit so that they cannot
// overflow.
bool SpriteSet::makeRoom(int32_t needed) {
    while (static_cast<int64_t>(memoryBudget_) < static_cast<int64_t>(memoryUsed_) + needed) {
        int bestSlot = -1, bestAction = -1;
        int16_t bestAge = 0;
        for (int i = 0; i < count_ && i < capacity_; ++i) {
            const AnimationLoadState& state = loadState_[static_cast<size_t>(i)];
            for (int a = 0; a < kSpriteActions; ++a) {
                // A picture still being read has its pointer set but is not yet marked loaded, so
                // it is passed over and cannot be evicted by its own request for room.
                if (!state.loaded[a] || !state.frames[a]) continue;
                const int16_t age = static_cast<int16_t>(state.frames[a]->age);
                // The first candidate is taken whatever its age. On equal ages the earlier one
                // stays, so the lowest slot and then the lowest action goes first.
                if (bestSlot < 0 || age > bestAge) {
                    bestSlot = i;
                    bestAction = a;
                    bestAge = age;
                }
            }
        }
        if (bestSlot < 0) return false;
        evictAction(bestSlot, bestAction);
    }
    return true;
}

int32_t SpriteSet::readActionFrames(FrameSource& source, ActionFrames& frames) {
    const MakeRoom room = [this](int32_t needed) { return makeRoom(needed); };
    const int32_t counted = readFrameFile(source, frames, backBufferIs555(), room);
    if (counted <= 0) return counted;
    // Added before the run index asks for room, so that request is measured against a total that
    // already includes the picture.
    memoryUsed_ += counted;
    // The run index that drawing reads, counted with the picture when the budget holds it.
    const int32_t indexBytes = frames.kind == kFrameBitmap ? 0 : attachRleRunIndex(frames, room);
    memoryUsed_ += indexBytes;
    // The sum equals what was added to memoryUsed_; the caller must keep it in sizes for
    // evictAction to subtract later. A failed read returns earlier and adds nothing.
    return counted + indexBytes;
}

bool SpriteSet::loadAnimationAction(int index, int action) {
    if (!validSlot(index) || index >= capacity_ || action < 0 || action >= kSpriteActions) return false;
    AnimationLoadState& state = loadState_[static_cast<size_t>(index)];
    if (state.loaded[action] && state.frames[action]) {
        // Marks the picture as just used, which puts it among the last to be evicted.
        state.frames[action]->age = 0;
        return true;
    }
    core::ArchiveManager* archives = core::appGlobals().archives;
    if (!archives) return false;
    const char* archive = animationArchive(index);
    const uint32_t code = codes_[static_cast<size_t>(index)];
    // For code "ABCD" and action 1 this tries "ABCDW.RLE", then "ABCDW.BMP". The name only finds
    // the entry; readFrameFile goes by the magic in the data.
    int32_t handle = archives->openArchiveEntry(archive, entryName(code, (std::string(actionSuffix(action)) + ".RLE").c_str()).c_str());
    if (handle < 0) handle = archives->openArchiveEntry(archive, entryName(code, (std::string(actionSuffix(action)) + ".BMP").c_str()).c_str());
    if (handle < 0) return false;
    // From here on the source owns the handle, so every return below closes the entry.
    ArchiveFrameSource source(*archives, handle);
    ActionFrames* frames = core::newObject<ActionFrames>();
    if (!frames) return false;
    state.frames[action] = frames;
    const int32_t counted = readActionFrames(source, *frames);
    if (counted <= 0) {
        // A failure leaves the action as if never asked for. It is not remembered, so the next
        // call opens the archive again.
        freeFrameData(*frames);
        core::deleteObject(frames);
        state.frames[action] = nullptr;
        state.loaded[action] = 0;
        return false;
    }
    state.loaded[action] = 1;
    state.sizes[action] = counted;
    frames->age = 0;
    return true;
}

void SpriteSet::ageSpriteFrames() {
    const int32_t now = static_cast<int32_t>(platform::timeGetTime());
    // A next time of 0 means no ageing has happened yet, so the first call ages at once. After a
    // call at 50,000 ms, calls before 61,000 return here. However long the gap, one call adds only
    // one period.
    if (now < nextAgeingTime_ && nextAgeingTime_ != 0) return;
    for (int i = 0; i < static_cast<int>(loadState_.size()); ++i) {
        AnimationLoadState& state = loadState_[static_cast<size_t>(i)];
        for (int a = 0; a < kSpriteActions; ++a) {
            if (state.loaded[a] && state.frames[a]) ++state.frames[a]->age;
        }
    }
    nextAgeingTime_ = static_cast<int32_t>(static_cast<uint32_t>(now) + kSpriteAgeingPeriodMs);
}

bool SpriteSet::preloadAnimation(uint32_t code, int actionMask) {
    // Recorded before the lookup, so requests for unknown codes are listed too.
    preloads_.push_back({code, actionMask});
    const int index = findAnimation(code);
    // False is kept for a budget that is nearly full; an unknown code, like a picture that fails
    // to load, does not count as that.
    if (index < 0) return true;
    for (int a = 0; a < kSpriteActions; ++a) {
        // Bit a of the mask stands for action a: mask 5 asks for actions 0 and 2.
        if (!(actionMask & (1 << a)) || !headers_[static_cast<size_t>(index)].actions[a].present) continue;
        loadAnimationAction(index, a);
        // Less than 1 MiB of the budget left: stop preloading.
        if (static_cast<int64_t>(memoryUsed_) + kPreloadReserve > memoryBudget_) return false;
    }
    return true;
}

bool SpriteSet::spriteHitTest(int index, int action, int frameRow, int frameColumn, int32_t x, int32_t y, bool countEffects) {
    // Makes the picture resident and resets its age, so actionFrames below returns it.
    if (!loadAnimationAction(index, action)) return false;
    const AniActionRecord& r = headers_[static_cast<size_t>(index)].actions[action];
    if (x < 0 || y < 0 || x >= r.frameWidth || y >= r.frameHeight) return false;
    // Top-left corner of the frame in the picture: row 1, column 2 of 40 by 60 frames starts at
    // (80, 60). It is worked out in 64 bits so that an origin beyond the picture is turned away
    // before it is narrowed to 32 bits.
    int64_t originX = static_cast<int64_t>(frameColumn) * r.frameWidth;
    int64_t originY = static_cast<int64_t>(frameRow) * r.frameHeight;
    // These columns of the sheet do not follow the grid. They start at fixed places below the
    // first frame row, whatever frameRow is: column 2 at (33, frameHeight), column 4 at (0,
    // frameHeight + 140).
    if (action == 8 && frameColumn >= 1 && frameColumn <= 4) {
        static const int32_t kSheetX[4] = {0, 33, 0, 0};
        static const int32_t kSheetY[4] = {0, 0, 50, 140};
        originX = kSheetX[frameColumn - 1];
        originY = r.frameHeight + kSheetY[frameColumn - 1];
    }
    const ActionFrames& frames = *actionFrames(index, action);
    // A frame whose rectangle lies outside the picture is never hit.
    if (originX > frames.width || originY > frames.height ||
        !frameRectInside(frames, static_cast<int32_t>(originX), static_cast<int32_t>(originY), r.frameWidth, r.frameHeight)) {
        return false;
    }
    const int32_t sx = static_cast<int32_t>(originX) + x, sy = static_cast<int32_t>(originY) + y;
    if (frames.kind == kFrameBitmap) {
        return frames.data[static_cast<size_t>(sy) * static_cast<size_t>(frames.width) + static_cast<size_t>(sx)] != kRunMarker;
    }
    RleRowReader reader;
    // The reader is placed exactly on column sx, so the first run it returns covers the pixel in
    // question and pixels[0] is that pixel's index. For sx 300 it starts at strip 2 and skips 44
    // pixels.
    if (!reader.seek(frames, sx, sy)) return false;
    const RleRun run = reader.next();
    if (run.kind == RleRun::kShadow) return countEffects;
    if (run.kind != RleRun::kPixels) return false;
    // Indexes 247 to 254 count as a hit only on request, as shadow does; lower ones, including 239
    // to 246, always hit. The bitmap branch above makes no such distinction.
    return run.pixels[0] >= 247 ? countEffects : true;
}

// --- the set in use ---------------------------------------------------------------------------

SpriteSet& createMainSpriteSet(int capacity, int32_t memoryBudget) {
    auto& set = currentSet();
    // The old set goes first, so its pictures are freed before the new tables are allocated.
    // References to the old set are dead from here on.
    set.reset();
    set = std::make_unique<SpriteSet>(capacity, memoryBudget);
    return *set;
}

SpriteSet& createWorldSpriteSet() { return createMainSpriteSet(kWorldSpriteSlots, core::memoryBudgets().spriteBudget); }

void releaseMainSpriteSet() { currentSet().reset(); }

SpriteSet& mainSpriteSet() {
    auto& set = currentSet();
    // A capacity of 0 is what clearSpriteSet leaves behind; such a set is replaced by a new
    // object, not refilled.
    if (!set || set->capacity() == 0) return createWorldSpriteSet();
    return *set;
}

}  // namespace gfx
