// A building's conversion of the buildings around it, and its change of side.
// Bodies to be filled: conversion and change of side.
#include "world/building.h"

namespace world {

bool Building::startConversion() { return false; }
void Building::cancelConversion() { converting = 0; }
int16_t Building::conversionProgress() const { return 0; }
void Building::setConversionMark(uint8_t flag) { conversionMark = flag; }
bool Building::canBeConverted() const { return false; }
bool Building::conversionTick(int32_t) { return false; }
void Building::changeSide(int) {}

}  // namespace world
