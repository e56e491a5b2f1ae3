/*
 * Hands out the installed service object, held by bare pointer and never freed here, or the static
 * default.
 */
#include "ui/scenario_text_services.h"

namespace ui {
namespace {
ScenarioTextServices defaults;
ScenarioTextServices* installed = nullptr;
}  // namespace

ScenarioTextServices& scenarioTextServices() { return installed ? *installed : defaults; }
void setScenarioTextServices(ScenarioTextServices* services) { installed = services; }

}  // namespace ui
