#pragma once
// The targets that the local player's buildings and units are converting, kept with the object
// that converts them: the targets show a conversion mark while the conversion runs, and the
// marks come off when the owner's conversion ends. Ten groups; saved as the chunk "SGCL".
#include <cstddef>
#include <cstdint>

#include "platform/byte_io.h"
#include "rules/type_code.h"

namespace platform {
class Stream;
}

namespace world {

class ObjectRegistry;

constexpr int kMarkerGroupCount = 10;
constexpr int kMarkerTargets = 8;
constexpr size_t kMarkerGroupSize = 132;         // one stored group
constexpr size_t kEarlierMarkerGroupSize = 112;  // the earlier revision's
constexpr uint32_t kMarkerChunkSize = 8 + kMarkerGroupCount * kMarkerGroupSize;
constexpr uint32_t kEarlierMarkerChunkSize = 8 + kMarkerGroupCount * kEarlierMarkerGroupSize;

struct MarkerGroup {
    uint8_t used = 0;
    int16_t count = 0;  // 1-8 in a used group
    int32_t targetIds[kMarkerTargets] = {};
    int16_t targetSides[kMarkerTargets] = {};
    int32_t ownerId = -1;
    int16_t ownerSide = 0;
    int16_t x = 0, y = 0;
    int16_t radius = 0;
};

class MarkerGroups {
public:
    // Every group free (before a load and when a game is set up).
    void clearMarkerGroups();
    // Copies the group into the first free one and marks it used; nothing when all ten are in
    // use or the group names no target (its count is cut to eight).
    void addMarkerGroup(const MarkerGroup& group);
    // Frees every group of the owner; each target still in the world loses its conversion mark.
    void releaseMarkerGroups(ObjectRegistry& registry, int32_t ownerId, int ownerSide);
    // The once-a-second check: a group whose owner is gone, or whose owner no longer converts,
    // is released.
    void checkMarkerGroups(ObjectRegistry& registry);
    // Whether a target of a used group has a figure of that code.
    bool isMarkedCode(const ObjectRegistry& registry, rules::TypeCode code) const;

    const MarkerGroup& group(int index) const { return groups_[index]; }
    int usedCount() const;

    // Chunk "SGCL", in the layout of the running revision.
    void writeMarkerGroups(platform::ByteWriter& out) const;
    // Clears the groups, then reads a whole chunk; false (groups left clear) when the size word
    // is not the revision's or bytes are missing. A group whose count is not 1-8 or whose sides
    // are not 0-6 is freed.
    bool readMarkerGroups(platform::ByteReader& in);
    // The same against the saved-game file: the save reports a failed write; a load finds the
    // chunk only when its tag comes next (the file is left where it was otherwise).
    bool saveMarkerGroups(platform::Stream& file) const;
    bool loadMarkerGroups(platform::Stream& file);

private:
    MarkerGroup groups_[kMarkerGroupCount];
};

// The scenario triggers' question on the current world: is a building of the code being
// converted by the local player (false without a world).
bool isMarkedCode(rules::TypeCode code);

}  // namespace world
