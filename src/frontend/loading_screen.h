#pragma once
// The loading screen that shows how far a battle, a saved game or the editor has loaded.
//
// Interim: until the loading screen is built, showing a percentage only remembers it.
#include <vector>

namespace frontend {

// Shows a percentage 0-100.
void setLoadingProgress(int percent);
// Every percentage shown so far (tests clear it).
std::vector<int>& loadingProgressShown();

}  // namespace frontend
