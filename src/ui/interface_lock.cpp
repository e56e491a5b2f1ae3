// Interim interface lock flag.
#include "ui/interface_lock.h"

namespace ui {

bool& interfaceLocked() {
    static bool locked = false;
    return locked;
}

}  // namespace ui
