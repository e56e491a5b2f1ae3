// The view's host services in use: the installed ones, or the defaults.
#include "view/view_host_services.h"

namespace view {
namespace {
ViewHostServices defaultServices;
ViewHostServices* currentServices = nullptr;
}  // namespace

ViewHostServices& viewHostServices() { return currentServices ? *currentServices : defaultServices; }
void setViewHostServices(ViewHostServices* services) { currentServices = services; }

}  // namespace view
