// Interim: the default answers of the render hooks.
#include "view/render_hooks.h"

namespace view {
namespace {
RenderHooks defaultHooks;
RenderHooks* currentHooks = nullptr;
}  // namespace

RenderHooks& renderHooks() { return currentHooks ? *currentHooks : defaultHooks; }
void setRenderHooks(RenderHooks* hooks) { currentHooks = hooks; }

}  // namespace view
