// Interim: the command card's neighbours answer nothing until they are built.
#include "ui/card_services.h"

namespace ui {
namespace {
CardServices defaults;
CardServices* installed = nullptr;
}  // namespace

CardServices& cardServices() { return installed ? *installed : defaults; }
void setCardServices(CardServices* services) { installed = services; }

}  // namespace ui
