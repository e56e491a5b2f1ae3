#pragma once
// What the world asks of the game commands, the game setup and the scenario scripting.
//
// Whether this machine is the host comes from the control authority (net/control_authority.h):
// the active session's host, or without a session the process's own local game.
//
// The alliance answer is the game setup's alliance table (game/game_setup.h), which the
// starter of a game fills.
//
// A trigger zone's conditions are the trigger runtime's (campaign/trigger_runtime.h).
//
// While a saved game is read back, the objects it makes keep their saved ids unregistered: the
// loader registers them once every figure is in. Tests change these answers through the setters.
#include <cstdint>

namespace world {

class Figure;

bool isHost();
bool isLoadingSave();
// Set by the saved-game loader while it reads the world's chunks.
void setLoadingSave(bool loading);
// The alliance table entry [a][b]: whether side a counts side b as allied.
bool sidesAllied(int a, int b);
// Runs the trigger conditions of a zone for a figure of a side (nothing without a trigger runtime).
void evaluateTriggerConditions(int side, int zone, Figure* figure);

// Sets the host answer of a local game without a session.
void setHostForTest(bool host);
// Writes the game setup's alliance table entry.
void setAllianceForTest(int a, int b, bool allied);
// Also puts the alliance table back to every side allied with itself only.
void resetGameServicesForTest();
// Counts the trigger evaluations since the last reset; the last zone is kept.
int triggerEvaluationsForTest();
int lastTriggerZoneForTest();

}  // namespace world
