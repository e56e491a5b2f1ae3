// Placeholder bodies: the recruit, training, army point and companion dialogs are being built.
#include "campaign/campaign_retinue_dialogs.h"

namespace campaign {

void openRecruit(int, int) {}
void openTraining(int, int) {}
bool offerArmyPoints(int) { return false; }
void openCompanionChoice() {}
void installRetinueDialogs() {}

}  // namespace campaign
