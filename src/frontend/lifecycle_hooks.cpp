// Interim lifecycle hooks.
#include "frontend/lifecycle_hooks.h"

namespace frontend {

LifecycleHooks& lifecycleHooks() {
    static LifecycleHooks hooks;
    return hooks;
}

}  // namespace frontend
