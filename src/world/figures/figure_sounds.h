#pragma once
// The figures' sounds: what game code asks of a figure (`requestObjectSound`), the sound
// operation each figure runs once per frame (`updateFigureSounds`), the one-shot responses of
// units and buildings, the movement loops of moving units shared over three channels, the fire
// loops of burning buildings over two, the looping ambience of buildings and features, and the
// attack, death and missile sounds placed on the map.
//
// Nothing plays outside a game or with the sound switch off. The random draws here (response
// variants, the reduced-speech roll, the collapse sound) come from this machine's own generator:
// what one machine hears never moves the shared dice.
#include <cstdint>

#include "world/figures/figure_map_sounds.h"

namespace world {

class Figure;
class ArmyFigure;
class BuildingFigure;
class FeatureFigure;

// Request codes.
enum ObjectSoundCode : int {
    kObjectSoundMove = 1,
    kObjectSoundSelect = 4,
    kObjectSoundOrder = 5,
    kObjectSoundReady = 6,
    kObjectSoundFire = 7,
    kObjectSoundFireOut = 8,
    kObjectSoundCollapse = 9,
    kObjectSoundSilent = 10,
    kObjectSoundDeathblow = 11,
    kObjectSoundUnitAmbient = 12,
    kObjectSoundBuild = 13,
    kObjectSoundCantBuild = 14,
    kObjectSoundConversion = 15,
};

// The rate limits of the shared frame counters (a sound plays when its counter is above).
constexpr int kResponseGapFrames = 90;
constexpr int kReadyGapFrames = 15;
constexpr int kDeathGapFrames = 30;
// The pick-up check of the local player's hero runs every 11th frame.
constexpr int kPickUpCheckFrames = 11;

// Asks a figure for a sound; a non-zero `on` is on.
void requestObjectSound(Figure* figure, int on, int code);

// Once per frame from the view: the counters, every figure's sound operation, the movement
// channels and the terrain ambience. Nothing outside a game or with the sound switch off.
void updateFigureSounds();

// The sound operations of the figure kinds (run by updateFigureSounds through Figure::updateSound).
void updateArmyFigureSound(ArmyFigure& figure);
void updateBuildingFigureSound(BuildingFigure& figure);
void updateFeatureFigureSound(FeatureFigure& figure);

// Releases every voice a figure holds and frees the channels that follow it.
void releaseFigureSounds(Figure& figure);

// The figure map's stolen-voice callback: the channel whose voice was taken is cleared.
void figureSoundStolen(int voice);

// One-shot sounds placed on the map (each in range of the view only).
void playAttackSound(const Figure& figure, int soundClass, int variant);
void playDeathSound(int type, int x, int y);
void playMissileSound(int type, int x, int y);
// A bank sound of a voice-bank kind at a figure's tile (the lightning of a tower).
void playFigureBankSound(const Figure& figure, int kind, int type, int variant, int priority);

// The variant of a select or order response: level class 1-4 (4 for a hero), a d100 roll and the
// figure's previous variant of that response.
int selectResponseVariant(int level, int roll, int previous);
int orderResponseVariant(int level, int roll, int previous);

// Whether the sounds run at all: a sound engine with sound on, in a game.
bool figureSoundsOn();

}  // namespace world
