// The trigger runtime's answer to the view's host services.
#include "view/view_host_services.h"

#include "campaign/trigger_runtime.h"

namespace view {

void ViewHostServices::setTriggerSwitch(int index) {
    if (campaign::TriggerRuntime* runtime = campaign::triggerRuntime()) campaign::setTriggerSwitch(*runtime, index, true);
}

}  // namespace view
