/*
 * Holds one shared flag, false at first, that callers read and set through the reference.
 */
#include "ui/random_map_progress.h"

namespace ui {

bool& randomMapProgressScreenOpen() {
    static bool open = false;
    return open;
}

}  // namespace ui
