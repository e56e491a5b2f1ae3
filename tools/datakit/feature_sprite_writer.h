#pragma once
// The procedural sprites of the demo's features and map items.
#include "datakit/archive_writer.h"

#include <string>
#include <vector>

namespace datakit {

// The waymark: a ring of bright stones around a pennant, three tiles wide and three high, that
// units walk over (its type occupies no cells). A scenario places it to show the player where
// to go.
inline constexpr const char* kWaymarkFeatureCode = "FMK1";

// "<code>.ANI" and the stand picture (action 0, one row) of a demo feature: codes whose second
// letter is 'T' are trees swaying over four frames, the waymark's code the ring around its tile,
// any other code a one-frame rock. The hot spot is the centre of the feature's tile.
std::vector<ArchiveEntrySource> demoFeatureSpriteEntries(const std::string& code);

// The map item sprites: "IMAP" (a sack, a chest, a bundle and a glowing chest as frames 0-3 of
// action 0, and an open, empty sack as action 1; eight direction rows each). The editor's pile
// count is drawn with the overlays' digit glyphs "ERNX" (overlay_sprite_writer.h).
std::vector<ArchiveEntrySource> demoItemSpriteEntries();

}  // namespace datakit
