#pragma once
// The small doubly linked list behind a unit's order queue and a building's production queue.
// Nodes are fixed-size records copied in by value; a node may own the path its order follows.
// The same list is stored in saved games as an "SDOQ" chunk.
#include <cstddef>
#include <cstdint>

#include "platform/byte_io.h"

namespace world {

class GameObject;
class ObjectRegistry;
class PathFinder;

// One queued order (in a production queue the same fields carry the production's values).
struct Order {
    int16_t type = 0;  // OrderType 0-19
    int16_t targetSide = 0;
    int16_t x = 0;
    int16_t y = 0;
    int32_t targetId = 0;
    GameObject* target = nullptr;  // not owned; bound again by id after loading
    int16_t fromX = 0;
    int16_t fromY = 0;
    uint8_t interruptMode = 0;
    uint8_t urgent = 0;
    int16_t groupSpeed = -1;
    PathFinder* path = nullptr;  // owned by the list node
    int16_t returnX = -1;
    int16_t returnY = -1;
};

struct ListRecord {
    ListRecord* next = nullptr;
    ListRecord* prev = nullptr;
    Order order;
};

// Bytes of one stored order (after its "SDOO" head).
constexpr size_t kStoredOrderSize = 24;

void writeStoredOrder(platform::ByteWriter& out, const Order& order);
Order readStoredOrder(platform::ByteReader& in);  // target and path none

class RecordList {
public:
    RecordList() = default;
    ~RecordList() { destroyRecordList(); }
    RecordList(const RecordList&) = delete;
    RecordList& operator=(const RecordList&) = delete;

    void initRecordList();
    void destroyRecordList() { clearRecordList(); }

    // Copies the record into a new node at the tail; sets `changed` only when the list was empty.
    // False, with the list unchanged, when the node cannot be allocated.
    bool appendRecord(const Order& record);
    // Copies the record into a new node at the head; always sets `changed`.
    bool prependRecord(const Order& record);
    // Unlinks and frees a node (and its path); `changed` untouched; null does nothing.
    void removeRecord(ListRecord* node);
    void popFrontRecord();
    void clearRecordList();
    void keepFirstRecord();
    void rotateRecordList();
    ListRecord* findRecordOfType(int16_t type) const;
    void dropRecordTarget(const GameObject* object);
    void resolveOrderTargets(const ObjectRegistry& registry);

    // "SDOQ", then each order as "SDOO" and its 24 bytes from the tail to the head, then "SDOE".
    bool writeRecordListChunk(platform::ByteWriter& out) const;
    // Clears the list and reads a chunk written by writeRecordListChunk. Fails on a head other
    // than "SDOO" or "SDOE", on missing bytes and when a node cannot be allocated; the orders
    // read up to then stay queued, their targets none until resolveOrderTargets.
    bool readRecordListChunk(platform::ByteReader& in);

    ListRecord* head() const { return head_; }
    ListRecord* tail() const { return tail_; }
    bool empty() const { return head_ == nullptr; }
    size_t count() const;

    uint8_t changed = 0;  // set by the operations above, cleared only by the order runner

private:
    static ListRecord* newNode(const Order& record);
    static void freeNode(ListRecord* node);

    ListRecord* head_ = nullptr;
    ListRecord* tail_ = nullptr;
};

}  // namespace world
