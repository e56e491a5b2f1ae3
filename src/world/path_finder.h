#pragma once
// The path a unit's order is following.
//
// Interim: until the path finder is built no path object is ever created; orders only carry
// the pointer and the record list frees it through freePath.

namespace world {

class PathFinder;

// Tears down a path and returns its block to the program heap; null does nothing.
void freePath(PathFinder* path);

}  // namespace world
