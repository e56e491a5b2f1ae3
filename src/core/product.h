#pragma once
// The product's name as its folders and window show it.

namespace core {

// The folder inside the user's documents folder that holds logs, saves and heroes.
constexpr const char* kProductFolderName = "Morvanth Valdrekon III";

}  // namespace core
