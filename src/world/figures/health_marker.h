#pragma once
// The selection marker boxes of catalogue graphic 102 by size class, shared by the army and
// building figures: the source columns and rows for the local player's objects and for the
// others, and the box sizes.
namespace world {

inline constexpr int kMarkerSxOwn[7] = {0, 0, 0, 0, 0, 422, 722};
inline constexpr int kMarkerSxOther[7] = {218, 218, 218, 218, 218, 422, 722};
inline constexpr int kMarkerSyOwn[7] = {0, 33, 82, 155, 260, 0, 0};
inline constexpr int kMarkerSyOther[7] = {0, 33, 82, 155, 260, 228, 301};
inline constexpr int kMarkerW[7] = {44, 65, 97, 141, 197, 300, 396};
inline constexpr int kMarkerH[7] = {33, 49, 73, 105, 147, 228, 301};

}  // namespace world
