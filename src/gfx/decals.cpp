// Ground decals: kinds, the decal table, tile rows, expiry and drawing.
#include "gfx/decals.h"

#include "core/dice.h"
#include "core/game_clock.h"
#include "core/revision.h"
#include "core/settings.h"
#include "gfx/sprite_draw.h"
#include "gfx/sprite_set.h"
#include "gfx/sprite_view_services.h"

#include <memory>
#include <new>

namespace gfx {
namespace {

constexpr int kTileWidth = 32;
constexpr int kTileHeight = 24;
constexpr int kAddLoadLimit = 8;    // render load at which no decals are added
constexpr int kDrawLoadLimit = 12;  // render load at which no decals are drawn
constexpr int32_t kShallowBloodLifetime = 800;

// One list head per tile row the largest map can have.
int decalRowCountForRevision() { return core::revision().id == core::RevisionId::Earlier ? 321 : 641; }

// The tables are ordinary allocations rather than program-heap blocks, so that they never
// outlive a heap that shut-down destroys.
template <typename T>
std::unique_ptr<T[]> allocateTable(int count) {
    // The trailing () value-initialises the elements, so pointers start null and slots start not
    // in use; nothrow makes a failed allocation come back as null, which initDecals tests. The
    // count must not be negative, which initDecals ensures before it calls.
    return std::unique_ptr<T[]>(new (std::nothrow) T[static_cast<size_t>(count)]());
}

// Holds no tables until initDecals succeeds; until then the capacities and the row count are 0, so
// lookups find nothing and addDecal refuses.
GroundDecals programDecals;

}  // namespace

GroundDecals::~GroundDecals() = default;

GroundDecals& groundDecals() { return programDecals; }

// The row heads and the expiry head point into decals_, so they are dropped together with it. Any
// Decal or DecalKind pointer a caller still holds is dangling after this.
void GroundDecals::freeDecals() {
    kinds_.reset();
    decals_.reset();
    decalRows_.reset();
    kindCapacity_ = decalCapacity_ = rowCount_ = 0;
    expiryHead_ = nullptr;
    kindIndexes_ = DecalKindIndexes{};
}

bool GroundDecals::initDecals(int kindCapacity, int decalCapacity) {
    freeDecals();
    if (kindCapacity <= 0 || decalCapacity <= 0) return false;
    const int rows = decalRowCountForRevision();
    kinds_ = allocateTable<DecalKind>(kindCapacity);
    decals_ = allocateTable<Decal>(decalCapacity);
    decalRows_ = allocateTable<Decal*>(rows);
    // One failed table undoes the others, so the three tables exist together or not at all, and
    // the capacities are set only once all are there.
    if (!kinds_ || !decals_ || !decalRows_) {
        freeDecals();
        return false;
    }
    kindCapacity_ = kindCapacity;
    decalCapacity_ = decalCapacity;
    rowCount_ = rows;
    return true;
}

int16_t GroundDecals::registerDecalKind(const SpriteSet& set, uint32_t code, int16_t frameRow, int32_t lifetime,
                                        int16_t frameCount, uint8_t priority, bool randomFrame) {
    // Takes the lowest free slot without looking for an equal kind, so registering the same code
    // and row twice uses two slots.
    for (int i = 0; i < kindCapacity_; ++i) {
        DecalKind& k = kinds_[i];
        if (k.inUse) continue;
        k.code = code;
        k.animationIndex = static_cast<int16_t>(set.findAnimation(code));
        k.frameRow = frameRow;
        k.frameCount = frameCount;
        k.priority = priority;
        k.lifetime = lifetime;
        k.randomFrame = randomFrame;
        k.inUse = true;
        return static_cast<int16_t>(i);
    }
    return -1;
}

// Expects a table fresh from initDecals: a second call would take further slots and overwrite the
// stored indexes. The priorities decide what may cover what: tracks (20) do not replace blood
// (50), blood does not replace breath marks (60), and the permanent marks (100) give way only to
// each other.
void GroundDecals::registerDecalKinds(const SpriteSet& set) {
    DecalKindIndexes& ids = kindIndexes_;
    for (int16_t row = 0; row < 8; ++row) ids.tracks[row] = registerDecalKind(set, spriteCode("EDFS"), row, 30000, 4, 20, true);
    for (int16_t row = 0; row < 2; ++row) ids.blood[row] = registerDecalKind(set, spriteCode("EDBL"), row, 120000, 8, 50, true);
    ids.breath = registerDecalKind(set, spriteCode("EDFS"), 8, 45000, 4, 60, true);
    const char* permanent[3] = {"EDBA", "EDBD", "EDBI"};
    // A lifetime of 0 keeps these off the expiry list, so they stay until replaced, removed or
    // freed with the tables.
    for (int i = 0; i < 3; ++i) ids.permanent[i] = registerDecalKind(set, spriteCode(permanent[i]), 0, 0, 10, 100, true);
}

const DecalKind* GroundDecals::kind(int index) const {
    return index >= 0 && index < kindCapacity_ && kinds_[index].inUse ? &kinds_[index] : nullptr;
}

Decal* GroundDecals::findFreeDecal() {
    for (int i = 0; i < decalCapacity_; ++i)
        if (!decals_[i].inUse) return &decals_[i];
    return nullptr;
}

// Runs the cheap refusals first, then fills a slot, links it into its row and, if it has a
// lifetime, into the expiry list. False means that no decal was added.
bool GroundDecals::addDecal(int kindIndex, int tileX, int tileY, const world::Figure* owner) {
    const core::Preferences& prefs = core::preferences();
    SpriteViewServices& view = spriteViewServices();
    // Rejecting negative indexes here also keeps an unregistered kind, stored as -1, from matching
    // a blood index of -1 below.
    if (view.renderLoadLevel() >= kAddLoadLimit || prefs.decals == 0 || kindIndex < 0) return false;
    const bool blood = kindIndex == kindIndexes_.blood[0] || kindIndex == kindIndexes_.blood[1];
    if (blood && prefs.blood == 0) return false;
    // Kinds and tiles come from figures and saved games: only registered kinds on tiles a map
    // can have get a decal.
    const DecalKind* k = kind(kindIndex);
    // The row count bounds both axes: with 321 rows, x and y may each run from 0 to 320. The y
    // check is what keeps the row table from being indexed out of range.
    if (!k || tileX < 0 || tileY < 0 || tileX >= rowCount_ || tileY >= rowCount_) return false;
    int32_t lifetime = k->lifetime;
    if (blood) {
        if (view.tileWalkable(tileX, tileY) == 0) return false;
        const uint8_t terrain = view.tileTerrainKind(tileX, tileY);
        // On these three terrain kinds blood lasts 800 ms instead of the 120000 ms of its kind.
        if (terrain == 3 || terrain == 5 || terrain == 6) lifetime = kShallowBloodLifetime;
    }
    Decal* decal = findFreeDecal();
    if (!decal) return false;
    *decal = Decal{};
    decal->inUse = true;
    decal->priority = k->priority;
    decal->kind = static_cast<int16_t>(kindIndex);
    decal->animationIndex = k->animationIndex;
    decal->frameRow = k->frameRow;
    decal->tileX = static_cast<int16_t>(tileX);
    decal->tileY = static_cast<int16_t>(tileY);
    decal->owner = owner;
    // One die of frameCount sides less 1 picks a column from 0 to frameCount - 1, so 4 frames give
    // 0 to 3. The guard avoids rolling a die with no sides.
    if (k->randomFrame && k->frameCount > 0) decal->frameColumn = static_cast<int16_t>(core::rollDice(1, k->frameCount, -1));
    // A refused decal is not yet in either list, so clearing inUse is enough to give the slot
    // back.
    if (!insertDecalInRow(decal)) {
        decal->inUse = false;
        return false;
    }
    invalidateDecalTile(*decal);
    // The expiry time must be set before scheduling, since the list is sorted by it and
    // removeDecal reads a non-zero time as being on that list.
    if (lifetime != 0) {
        decal->expiryTime = core::gameTime() + lifetime;
        scheduleDecalExpiry(decal);
    }
    return true;
}

// Walks the links rather than the decals, so the row head needs no special case. With decals at x
// 3, 7 and 9, a new one at 7 stops at the link held by 3; if its priority is at least that of the
// old one, the old one goes and the row becomes 3, new 7, 9.
bool GroundDecals::insertDecalInRow(Decal* decal) {
    Decal** link = &decalRows_[decal->tileY];
    while (*link && (*link)->tileX < decal->tileX) link = &(*link)->nextInRow;
    if (*link && (*link)->tileX == decal->tileX) {
        if (decal->priority < (*link)->priority) return false;
        removeDecal(*link);  // unlinks it, so *link now names the decal after it
    }
    decal->nextInRow = *link;
    *link = decal;
    return true;
}

// Equal times are passed over, so decals due at the same moment stay in the order they were added.
void GroundDecals::scheduleDecalExpiry(Decal* decal) {
    Decal** link = &expiryHead_;
    while (*link && (*link)->expiryTime <= decal->expiryTime) link = &(*link)->nextExpiring;
    decal->nextExpiring = *link;
    *link = decal;
}

// Finds the decal through its tileY, so that field must not change while the decal is linked.
void GroundDecals::unlinkFromRow(Decal* decal) {
    for (Decal** link = &decalRows_[decal->tileY]; *link; link = &(*link)->nextInRow) {
        if (*link == decal) {
            *link = decal->nextInRow;
            break;
        }
    }
    decal->nextInRow = nullptr;
}

// Safe to call twice, as a slot not in use is ignored. Both lists are left before inUse is
// cleared, because findFreeDecal may hand the slot out again from then on.
void GroundDecals::removeDecal(Decal* decal) {
    if (!decal || !decal->inUse) return;
    if (decal->expiryTime != 0) {
        for (Decal** link = &expiryHead_; *link; link = &(*link)->nextExpiring) {
            if (*link == decal) {
                *link = decal->nextExpiring;
                break;
            }
        }
        decal->nextExpiring = nullptr;
    }
    unlinkFromRow(decal);
    invalidateDecalTile(*decal);
    decal->inUse = false;
}

void GroundDecals::removeDecalsOfOwner(const world::Figure* owner) {
    if (!owner) return;
    for (int row = 0; row < rowCount_; ++row) {
        Decal* d = decalRows_[row];
        while (d) {
            // The successor is read first because removal clears nextInRow.
            Decal* next = d->nextInRow;
            if (d->owner == owner) removeDecal(d);
            d = next;
        }
    }
}

// Each removal moves the head on, which is what ends the loop. With times 100, 250 and 400 and now
// at 250, the first two go and 400 stays as the head.
void GroundDecals::expireDecals(int32_t now) {
    while (expiryHead_ && expiryHead_->expiryTime <= now) removeDecal(expiryHead_);
}

void GroundDecals::invalidateDecalTile(const Decal& decal) {
    SpriteViewServices& view = spriteViewServices();
    if (!view.gameViewExists()) return;
    const int tx = view.viewX(1);
    const int ty = view.viewY(1);
    // Lets through one tile beyond the view on each side: with the view at tile 10 and 20 tiles
    // wide, x from 9 to 30 passes. A decal at x 12 then marks the rectangle starting at pixel 64.
    if (decal.tileX < tx - 1 || decal.tileX > tx + view.viewWidthTiles() || decal.tileY < ty - 1 ||
        decal.tileY > ty + view.viewHeightTiles())
        return;
    view.addDirtyRect((decal.tileX - tx) * kTileWidth, (decal.tileY - ty) * kTileHeight, kTileWidth, kTileHeight, 1);
}

void GroundDecals::drawDecals(SpriteSet& set, const DecalArea& area, int tileX0, int tileY0, int tileX1, int tileY1) {
    SpriteViewServices& view = spriteViewServices();
    if (core::preferences().decals == 0 || view.renderLoadLevel() >= kDrawLoadLimit || !decalRows_) return;
    const int vx = view.viewX(2);
    const int vy = view.viewY(2);
    // Rows are clamped to the table because the requested area may reach past the map. Columns
    // need no clamping, as they are only compared.
    const int firstRow = tileY0 < 0 ? 0 : tileY0;
    const int lastRow = tileY1 >= rowCount_ ? rowCount_ - 1 : tileY1;
    for (int row = firstRow; row <= lastRow; ++row) {
        for (const Decal* d = decalRows_[row]; d && d->tileX <= tileX1; d = d->nextInRow) {
            // Decals left of the area are skipped, not a reason to stop, since the row is sorted
            // by rising x.
            if (d->tileX < tileX0 || !view.isCellVisible(d->tileX, d->tileY)) continue;
            // Map pixels minus the view origin give view pixels: tile x 12 with the origin at 320
            // draws at 384 - 320 = 64. The clip area is shifted by the same origin.
            drawSprite(set, d->animationIndex, 0, -1, d->frameRow, d->frameColumn, d->tileX * kTileWidth - vx,
                       d->tileY * kTileHeight - vy, 0, area.left - vx, area.top - vy, area.right - area.left,
                       area.bottom - area.top, -1, -1, -1);
        }
    }
}

const Decal* GroundDecals::decalAt(int tileX, int tileY) const {
    if (tileY < 0 || tileY >= rowCount_) return nullptr;
    // The sort order lets the search end at the first decal beyond tileX.
    for (const Decal* d = decalRows_[tileY]; d && d->tileX <= tileX; d = d->nextInRow)
        if (d->tileX == tileX) return d;
    return nullptr;
}

const Decal* GroundDecals::firstInRow(int tileY) const {
    return tileY >= 0 && tileY < rowCount_ ? decalRows_[tileY] : nullptr;
}

// Counts by scanning the whole table, so its cost follows the capacity and not the number of
// decals.
int GroundDecals::decalCount() const {
    int n = 0;
    for (int i = 0; i < decalCapacity_; ++i) n += decals_[i].inUse ? 1 : 0;
    return n;
}

}  // namespace gfx
