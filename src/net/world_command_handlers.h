#pragma once
// The handlers of the game commands that act on the world's objects, installed together when a
// game starts: the unit steps, the hit points, the condition state, the buildings' changes of
// side, the id repair, creations, removals, and the buildings' life: upgrades, construction,
// repairs, workers, transports and garrisons; the scenario triggers' actions; and the effect
// command of spells and abilities (through the play services, as the spells sit above).
namespace net {

void registerWorldCommandHandlers();

}  // namespace net
