#pragma once
// What applying an effect command asks of the view, the sound and the message lines: one-shot
// and looping visuals on objects and at tiles, ground lights, sounds at tiles, the global
// message line and the control panel's notices. One replaceable service object answers (the
// map view's spawners and the sound system by default); tests install their own.
#include <cstdint>
#include <string>

#include "rules/type_code.h"

namespace world {
class Figure;
class GameObject;
}  // namespace world

namespace spells {

class EffectServices {
public:
    virtual ~EffectServices() = default;

    // A visual on the object's figure, sorted `rowOffset` rows further down; looping visuals
    // play until their timed effect ends them. Answers the new figure (null: none was made).
    virtual world::Figure* spawnVisualOnObject(world::GameObject& object, rules::TypeCode code, bool looping,
                                               int rowOffset, bool nearViewOnly);
    // A one-shot visual at a tile's centre.
    virtual void spawnVisualAtTile(int x, int y, rules::TypeCode code, int rowOffset, bool nearViewOnly);
    // A ground light of a colour kind and a radius in tiles at a tile.
    virtual void spawnGroundLight(int x, int y, int colour, int radius);
    // A sound file at a tile, panned by its column, at the effects volume.
    virtual void playSoundAtTile(const char* file, int x, int y);
    // Whether a tile lies inside the game view.
    virtual bool tileInView(int x, int y);
    // A text on the global message line for 4 units of 18 frames in the side's colour.
    virtual void showGlobalMessage(int side, const std::string& text);
    // The control panel is told that an object changed (kind 0 its state, 1 its activity).
    virtual void notifyPanel(int kind, const world::GameObject& object);
};

EffectServices& effectServices();
// Installs a replacement (null restores the default); the caller keeps ownership.
void setEffectServices(EffectServices* services);

}  // namespace spells
