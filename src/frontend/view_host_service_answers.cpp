// The loading screen's answer to the view's host services.
#include "view/view_host_services.h"

#include "frontend/loading_screen.h"

namespace view {

void ViewHostServices::setLoadingProgress(int percent) { frontend::setLoadingProgress(percent); }

}  // namespace view
