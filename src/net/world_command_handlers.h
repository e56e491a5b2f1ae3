#pragma once
// The handlers of the game commands that act on the world's objects, installed together when a
// game starts: the unit steps, the hit points and the condition state.
namespace net {

void registerWorldCommandHandlers();

}  // namespace net
