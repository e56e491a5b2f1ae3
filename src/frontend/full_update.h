#pragma once
// A full update of the program's display for the life of the object: what the screens change
// meanwhile reaches the screen together when it ends.
#include "core/app_globals.h"
#include "gfx/display.h"

namespace frontend {

class FullUpdate {
public:
    FullUpdate() {
        if (gfx::Display* d = core::appGlobals().display) d->beginFullUpdate();
    }
    ~FullUpdate() {
        if (gfx::Display* d = core::appGlobals().display) d->endFullUpdate();
    }
    FullUpdate(const FullUpdate&) = delete;
    FullUpdate& operator=(const FullUpdate&) = delete;
};

}  // namespace frontend
