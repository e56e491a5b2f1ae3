/*
 * Keeps orders in a doubly linked list and turns the list into a saved chunk and back. Records are
 * copied into nodes on the way in, and removal and clearing both end in freeNode, which releases
 * the order's path with the node. Saving leaves out the target and path pointers, so a loaded list
 * carries ids until resolveOrderTargets binds them, which needs the objects in the registry first.
 * The changed flag tells a reader that the front may differ; removeRecord and keepFirstRecord
 * leave it alone.
 */
#include "world/record_list.h"

#include "core/program_heap.h"
#include "world/object_registry.h"
#include "world/path_finder.h"
#include "world/save_chunk.h"

namespace world {

namespace {

constexpr uint32_t kQueueTag = chunkTag("SDOQ");
constexpr uint32_t kOrderTag = chunkTag("SDOO");
constexpr uint32_t kEndTag = chunkTag("SDOE");

// Orders whose target is an object, bound by id after loading.
bool targetsObject(int16_t type) { return type == 6 || type == 11 || type == 15 || type == 19; }

}  // namespace

// The widths add up to kStoredOrderSize: 8 bytes for the first four fields, 4 for the id, 4 for
// the from pair, 2 for the two single bytes and 6 for the last three. The sequence must match
// readStoredOrder, since nothing in the data names a field.
void writeStoredOrder(platform::ByteWriter& out, const Order& order) {
    out.i16(order.type);
    out.i16(order.targetSide);
    out.i16(order.x);
    out.i16(order.y);
    out.i32(order.targetId);
    out.i16(order.fromX);
    out.i16(order.fromY);
    out.u8(order.interruptMode);
    out.u8(order.urgent);
    out.i16(order.groupSpeed);
    out.i16(order.returnX);
    out.i16(order.returnY);
}

Order readStoredOrder(platform::ByteReader& in) {
    Order order;
    order.type = in.i16();
    order.targetSide = in.i16();
    order.x = in.i16();
    order.y = in.i16();
    order.targetId = in.i32();
    order.fromX = in.i16();
    order.fromY = in.i16();
    order.interruptMode = in.u8();
    order.urgent = in.u8();
    order.groupSpeed = in.i16();
    order.returnX = in.i16();
    order.returnY = in.i16();
    return order;
}

// The path pointer is copied with the record, and freeNode later frees it, so the path passes to
// the node. On a null return nothing took it over.
ListRecord* RecordList::newNode(const Order& record) {
    ListRecord* node = core::newObject<ListRecord>();
    if (node) node->order = record;
    return node;
}

void RecordList::freeNode(ListRecord* node) {
    freePath(node->order.path);
    node->order.path = nullptr;
    core::deleteObject(node);
}

// Forgets the links without freeing any node; clearRecordList is the one that frees.
void RecordList::initRecordList() {
    head_ = nullptr;
    tail_ = nullptr;
    changed = 0;
}

bool RecordList::appendRecord(const Order& record) {
    ListRecord* node = newNode(record);
    if (!node) return false;
    node->prev = tail_;
    if (tail_) {
        tail_->next = node;
    } else {
        head_ = node;
        changed = 1;
    }
    tail_ = node;
    return true;
}

bool RecordList::prependRecord(const Order& record) {
    ListRecord* node = newNode(record);
    if (!node) return false;
    node->next = head_;
    if (head_) head_->prev = node;
    else tail_ = node;
    head_ = node;
    changed = 1;
    return true;
}

void RecordList::removeRecord(ListRecord* node) {
    if (!node) return;
    if (node->prev) node->prev->next = node->next;
    else head_ = node->next;
    if (node->next) node->next->prev = node->prev;
    else tail_ = node->prev;
    freeNode(node);
}

// An empty list passes null to removeRecord, which does nothing, yet changed is still set.
void RecordList::popFrontRecord() {
    removeRecord(head_);
    changed = 1;
}

void RecordList::clearRecordList() {
    while (head_) {
        // The link is read before the node holding it is freed.
        ListRecord* next = head_->next;
        freeNode(head_);
        head_ = next;
    }
    tail_ = nullptr;
    changed = 1;
}

void RecordList::keepFirstRecord() {
    if (!head_) return;
    while (head_->next) removeRecord(head_->next);
}

void RecordList::rotateRecordList() {
    if (!head_) return;
    changed = 1;
    // A single node is already its own rotation; going on would set head_ to null and then write
    // through it.
    if (head_ == tail_) return;
    ListRecord* node = head_;
    head_ = node->next;
    head_->prev = nullptr;
    node->next = nullptr;
    node->prev = tail_;
    tail_->next = node;
    tail_ = node;
}

ListRecord* RecordList::findRecordOfType(int16_t type) const {
    for (ListRecord* node = head_; node; node = node->next)
        if (node->order.type == type) return node;
    return nullptr;
}

// Matching orders stay queued and keep their targetId; just the pointer is dropped.
void RecordList::dropRecordTarget(const GameObject* object) {
    for (ListRecord* node = head_; node; node = node->next)
        if (node->order.target == object) node->order.target = nullptr;
}

void RecordList::resolveOrderTargets(const ObjectRegistry& registry) {
    for (ListRecord* node = head_; node; node = node->next)
        if (targetsObject(node->order.type))
            node->order.target = registry.findObject(node->order.targetId, node->order.targetSide);
}

size_t RecordList::count() const {
    size_t n = 0;
    for (ListRecord* node = head_; node; node = node->next) ++n;
    return n;
}

bool RecordList::writeRecordListChunk(platform::ByteWriter& out) const {
    const size_t start = out.size();
    writeChunkHead(out, kQueueTag, 0);
    // Written backwards because the reader prepends: A, B, C is stored as C, B, A, and prepending
    // those in turn gives A, B, C again.
    for (ListRecord* node = tail_; node; node = node->prev) {
        writeChunkHead(out, kOrderTag, static_cast<uint32_t>(kChunkHeadSize + kStoredOrderSize));
        writeStoredOrder(out, node->order);
    }
    writeChunkHead(out, kEndTag, static_cast<uint32_t>(kChunkHeadSize));
    // The queue head's size word covers the whole chunk; readers do not use it.
    return out.patchU32(start + 4, static_cast<uint32_t>(out.size() - start));
}

bool RecordList::readRecordListChunk(platform::ByteReader& in) {
    clearRecordList();
    SaveChunk head;
    if (!readChunkHead(in, head) || head.tag != kQueueTag) return false;
    while (readChunkHead(in, head)) {
        if (head.tag == kEndTag) return true;
        if (head.tag != kOrderTag) return false;
        const Order order = readStoredOrder(in);
        // The reader is checked before the node is made, so a truncated order never enters the
        // list.
        if (in.failed() || !prependRecord(order)) return false;
    }
    return false;
}

}  // namespace world
