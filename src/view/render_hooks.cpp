// The render hooks in use: the installed ones, or the defaults (their answers:
// ui/view_render_hook_answers.cpp).
#include "view/render_hooks.h"

namespace view {
namespace {
RenderHooks defaultHooks;
RenderHooks* currentHooks = nullptr;
}  // namespace

RenderHooks& renderHooks() { return currentHooks ? *currentHooks : defaultHooks; }
void setRenderHooks(RenderHooks* hooks) { currentHooks = hooks; }

}  // namespace view
