// Interim font system.
#include "gfx/font_system.h"

#include "app/program_heap.h"
#include "platform/files.h"

namespace gfx {

bool FontSystem::loadFontSettings(const char* path) { return path && platform::fileExists(path); }

FontSystem* constructFontSystem() { return app::newObject<FontSystem>(); }

void destroyFontSystem(FontSystem* fonts) { app::deleteObject(fonts); }

}  // namespace gfx
