#pragma once
// What the random map generator's files share among themselves.
#include <cstdint>
#include <vector>

namespace frontend {

// The current terrain set's name and piece count.
const char* currentTerrainSetName();
void clearCurrentTerrainSetName();
int currentTerrainSetPieces();
// The whole entry of piece n of the current set in "RandomData.xcr"; empty when it is missing.
std::vector<uint8_t> currentPieceEntry(int n);
// Presents the display once, when there is one (the long loops keep the screen alive).
void keepScreenAlive();

}  // namespace frontend
