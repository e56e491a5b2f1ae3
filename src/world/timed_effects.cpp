// Timed effects: the unit's list of effect records with their end times and visuals.
#include "world/timed_effects.h"

#include "core/game_clock.h"
#include "core/program_heap.h"
#include "world/figures/animated_effect.h"
#include "world/figures/figure_services.h"
#include "world/figures/figure_sounds.h"
#include "world/game_object.h"
#include "world/save_chunk.h"
#include "world/unit.h"

namespace world {

namespace {

// Keeps a unit's effects in a doubly linked list, answers questions about them and carries them
// through a saved game. Nodes are made by newTimedEffect, handed over with addTimedEffect and
// freed by removeTimedEffect, which expiry, replacement and clearing all go through. A node does
// not own its visual, so liveEffectVisual checks that pointer against the owner's child figures
// before it is followed. Loading needs those child figures in place first, because it finds the
// visuals among them.
constexpr uint32_t kTimedEffectTag = chunkTag("SSPC");

bool isLoopingEffect(const Figure* figure) {
    // The type test must come first, as it is what makes the cast valid.
    return figure->type == kAnimatedEffect && !static_cast<const AnimatedEffect*>(figure)->playOnce;
}

// Compares addresses only: a figure that left the parent's list may already be gone.
bool isLoopingChildOf(const Figure* parent, const Figure* figure) {
    if (!parent || !figure) return false;
    for (const Figure* child = parent->firstChild; child; child = child->nextSibling)
        if (child == figure) return isLoopingEffect(child);
    return false;
}

bool inList(const TimedEffectList& list, const TimedEffect* node) {
    for (const TimedEffect* n = list.head; n; n = n->next)
        if (n == node) return true;
    return false;
}

// The node must be in this list: a missing neighbour is taken to mean that it is the head or the
// tail. Freeing is left to the caller.
void unlink(TimedEffectList& list, TimedEffect* node) {
    if (node->prev) node->prev->next = node->next;
    else list.head = node->next;
    if (node->next) node->next->prev = node->prev;
    else list.tail = node->prev;
    node->next = node->prev = nullptr;
}

// The visual's end: it leaves its parent's children and finishes its current cycle, then removes
// itself as every ended effect does.
void endEffectVisual(TimedEffect& node) {
    // Looked up before the pointer is cleared, since the lookup reads it. A visual found here also
    // proves that the owner and its figure exist.
    Figure* visual = liveEffectVisual(node);
    node.visual = nullptr;
    if (visual) endAttachedVisual(*node.owner->figure, *visual);
}

void freeNode(TimedEffect* node) { core::deleteObject(node); }

void requestEffectSound(const GameObject* owner, int on) {
    if (owner && owner->figure) figureServices().requestObjectSound(owner->figure, on, kObjectSoundSilent);
}

void setVisualsHidden(TimedEffectList& list, bool hidden) {
    for (TimedEffect* n = list.head; n; n = n->next) {
        Figure* visual = liveEffectVisual(*n);
        if (!visual) continue;
        visual->hiddenWithParent = hidden ? 1 : 0;
        visual->invalidate();
    }
}

}  // namespace

// The field order must match readEffectRecord: six words of 4 bytes make the 24 bytes of a record.
void writeEffectRecord(platform::ByteWriter& out, const EffectRecord& r) {
    out.i32(r.kind);
    out.i32(r.strength);
    out.i32(r.param1);
    out.i32(r.param2);
    out.i32(r.param3);
    out.i32(r.param4);
}

EffectRecord readEffectRecord(platform::ByteReader& in) {
    EffectRecord r;
    r.kind = in.i32();
    r.strength = in.i32();
    r.param1 = in.i32();
    r.param2 = in.i32();
    r.param3 = in.i32();
    r.param4 = in.i32();
    return r;
}

TimedEffectList::~TimedEffectList() {
    while (TimedEffect* node = head) {
        // The head moves on first, because the node's link is gone once it is freed.
        head = node->next;
        freeNode(node);
    }
    tail = nullptr;
}

TimedEffect* newTimedEffect(const EffectRecord& record, uint32_t expiry, GameObject* owner, Figure* visual, int16_t key) {
    TimedEffect* node = core::newObject<TimedEffect>();
    if (node) initTimedEffect(*node, record, expiry, owner, visual, key);
    return node;
}

void initTimedEffect(TimedEffect& node, const EffectRecord& record, uint32_t expiry, GameObject* owner, Figure* visual,
                     int16_t key) {
    node.owner = owner;
    node.record = record;
    node.next = node.prev = nullptr;
    node.expiry = expiry;
    node.reserved[0] = node.reserved[1] = 0;
    node.visual = visual;
    node.key = key;
}

void initTimedEffectList(TimedEffectList& list) { list.head = list.tail = nullptr; }

void destroyTimedEffectList(TimedEffectList& list) { clearTimedEffects(list); }

// Replacement does not compare strength or expiry, so a weaker or shorter effect also displaces
// the old one. The search stops after a removal because n has been freed, and the tail is read
// only afterwards, as the removed node may have been the tail. The node must not be in a list
// already.
bool addTimedEffect(TimedEffectList& list, TimedEffect* node) {
    if (!node) return false;
    for (TimedEffect* n = list.head; n; n = n->next)
        if (n->key == node->key && n->record.kind == node->record.kind) {
            removeTimedEffect(list, n);
            break;
        }
    node->next = nullptr;
    node->prev = list.tail;
    if (list.tail) list.tail->next = node;
    else list.head = node;
    list.tail = node;
    return true;
}

void removeTimedEffect(TimedEffectList& list, TimedEffect* node) {
    if (!node || !inList(list, node)) return;
    unlink(list, node);
    // The visual is ended before the node is freed, since that step still reads the node's owner
    // and visual.
    endEffectVisual(*node);
    freeNode(node);
}

void clearTimedEffects(TimedEffectList& list) {
    while (list.head) removeTimedEffect(list, list.head);
}

// The next node and the owner are read before the removal frees n. An expiry of 5000 ends at now
// 5000, not after it. The result says nothing about whether an effect was removed.
bool expireTimedEffects(TimedEffectList& list, uint32_t now) {
    bool removed = false;
    for (TimedEffect* n = list.head; n;) {
        TimedEffect* next = n->next;
        if (n->expiry <= now) {
            const GameObject* owner = n->owner;
            removeTimedEffect(list, n);
            requestEffectSound(owner, 0);
            removed = true;
        }
        n = next;
    }
    // The stop requests above may have silenced a figure that still carries effects, so the sound
    // is requested once more.
    if (removed && list.head) requestEffectSound(list.head->owner, 1);
    return true;
}

// The first node of the kind is taken whatever its value, so a lone malus is found too. Values
// compare as signed 16 bits: a strength of 65535 counts as -1 and loses to 0.
TimedEffect* strongestEffectNode(const TimedEffectList& list, int16_t kind) {
    TimedEffect* best = nullptr;
    for (TimedEffect* n = list.head; n; n = n->next)
        if (n->record.kind == kind && (!best || n->record.value() > best->record.value())) best = n;
    return best;
}

// The pointer leads into the node itself and is valid only until that node is removed.
const EffectRecord* strongestEffect(const TimedEffectList& list, int16_t kind) {
    const TimedEffect* node = strongestEffectNode(list, kind);
    return node ? &node->record : nullptr;
}

// Nodes of different kinds may share a key; the one added first is returned.
TimedEffect* findTimedEffectByKey(const TimedEffectList& list, int16_t key) {
    for (TimedEffect* n = list.head; n; n = n->next)
        if (n->key == key) return n;
    return nullptr;
}

uint32_t latestTimedEffectExpiry(const TimedEffectList& list, int16_t kind) {
    uint32_t latest = 0;
    for (const TimedEffect* n = list.head; n; n = n->next)
        if (n->record.kind == kind && n->expiry > latest) latest = n->expiry;
    return latest;
}

Figure* liveEffectVisual(const TimedEffect& node) {
    if (!node.visual || !node.owner) return nullptr;
    return isLoopingChildOf(node.owner->figure, node.visual) ? node.visual : nullptr;
}

// The visual must be an AnimatedEffect, as the cast below does not check it.
void endAttachedVisual(Figure& parent, Figure& visual) {
    parent.removeChildFigure(&visual);
    auto& effect = static_cast<AnimatedEffect&>(visual);
    effect.orphan();
    if (!effect.animated) {
        // A still picture has no cycle to finish.
        effect.animated = 1;
        effect.endTime = core::gameTime();
    }
}

bool heldByTimedEffect(const TimedEffectList& list, const Figure& visual) {
    for (const TimedEffect* n = list.head; n; n = n->next)
        if (n->visual == &visual) return true;
    return false;
}

void hideEffectVisuals(TimedEffectList& list) { setVisualsHidden(list, true); }
void showEffectVisuals(TimedEffectList& list) { setVisualsHidden(list, false); }

bool saveTimedEffect(const TimedEffect& node, platform::ByteWriter& out) {
    // The size written must equal the head plus the fields below, 24 + 4 + 4 + 2 + 2 + 4 + 4 = 44
    // bytes, because the reader refuses another size.
    writeChunkHead(out, kTimedEffectTag, kTimedEffectChunkSize);
    writeEffectRecord(out, node.record);
    out.u32(node.expiry);
    out.u32(node.reserved[0]);
    out.i16(node.key);
    out.zeros(2);
    out.u32(node.reserved[1]);
    // Only a visual that is still attached gives its serial, so a figure already gone is not
    // followed here.
    const Figure* visual = liveEffectVisual(node);
    out.i32(visual ? visual->serial : kNoEffectVisual);
    return true;
}

bool readTimedEffectChunks(Unit& unit, platform::ByteReader& in) {
    for (;;) {
        // Reading goes through a copy, so a chunk of another tag stays unread in the real reader,
        // which moves on only after a whole chunk has been taken.
        platform::ByteReader peek = in;
        SaveChunk head;
        if (!readChunkHead(peek, head) || head.tag != kTimedEffectTag) return true;
        if (head.size != kTimedEffectChunkSize || peek.remaining() < kTimedEffectChunkSize - kChunkHeadSize) {
            in.skip(in.remaining() + 1);  // the reader fails with the chunk
            return false;
        }
        const EffectRecord record = readEffectRecord(peek);
        const uint32_t expiry = peek.u32();
        peek.skip(4);  // the reserved words start from zero again
        const int16_t key = peek.i16();
        peek.skip(2 + 4);
        const int32_t serial = peek.i32();
        in = peek;
        Figure* visual = nullptr;
        if (serial != kNoEffectVisual && unit.figure) {
            for (Figure* child = unit.figure->firstChild; child && !visual; child = child->nextSibling) {
                if (child->serial != serial || !isLoopingEffect(child)) continue;
                bool taken = false;
                // A child already held by another node is passed over, so two nodes do not share
                // one visual.
                for (const TimedEffect* n = unit.timedEffects.head; n && !taken; n = n->next) taken = n->visual == child;
                if (!taken) visual = child;
            }
        }
        TimedEffect* node = newTimedEffect(record, expiry, &unit, visual, key);
        // The chunk has been consumed by now, so a failed allocation loses this effect alone and
        // reading goes on.
        if (!node) continue;
        addTimedEffect(unit.timedEffects, node);
        requestEffectSound(&unit, 1);
    }
}

}  // namespace world
