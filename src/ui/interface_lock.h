#pragma once
// The interface lock flag: while set, in-game key commands and announcements are held back.
//
// Interim: until the in-game screen is built the flag is a plain value.
namespace ui {

bool& interfaceLocked();

}  // namespace ui
