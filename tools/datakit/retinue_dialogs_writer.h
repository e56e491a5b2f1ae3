#pragma once
// The campaign's retinue dialogs in the demo set: the recruit, the replacement list, the training, the army points and the companions for a battle; their strings, game texts and the trainers' portraits.
#include <map>
#include <string>
#include <vector>

#include "datakit/archive_writer.h"
#include "datakit/catalogue_writer.h"
#include "datakit/interface_writer.h"

namespace datakit {

// Marks (when the screens carry marks) for the window walks.
inline constexpr XciColour kRecruitMark{90, 30, 150}, kTrainingMark{30, 150, 90}, kArmyPointsMark{150, 30, 90};
inline constexpr XciColour kCompanionChoiceMark{90, 150, 30}, kRetinueReplaceMark{30, 90, 150};

// Where a walk clicks (screen positions inside the buttons): the recruit's hire and close, the
// replacement's OK and its lines, the training's buy and close, the army points' OK and choices,
// the companions' continue and toggles.
inline constexpr ScreenPoint kRecruitHirePoint{330, 463}, kRecruitClosePoint{470, 463};
inline constexpr ScreenPoint kReplaceOkPoint{400, 459};
inline constexpr ScreenPoint kReplaceLinePoint[8] = {{400, 236}, {400, 262}, {400, 288}, {400, 314},
                                                     {400, 340}, {400, 366}, {400, 392}, {400, 418}};
inline constexpr ScreenPoint kTrainingBuyPoint{330, 463}, kTrainingClosePoint{470, 463};
inline constexpr ScreenPoint kArmyPointsOkPoint{400, 425};
inline constexpr ScreenPoint kArmyPointsChoicePoint[3] = {{192, 278}, {192, 310}, {192, 342}};
inline constexpr ScreenPoint kCompanionContinuePoint{400, 513};
inline constexpr ScreenPoint kCompanionTogglePoint[2] = {{677, 214}, {677, 384}};

// The trainers' portraits (graphic 735): four cells of 70 x 110 side by side.
inline constexpr int kTrainerPortraits = 4;

void addRetinueDialogsInterface(InterfaceSource& s, bool screenMarks);
std::vector<CatalogueGraphic> retinueDialogGraphics(const std::string& archive);
std::vector<ArchiveEntrySource> retinueDialogPictures();
// The army points texts belong to the current revision's numbering (the earlier one uses 722-728
// for other texts).
std::map<int, std::string> retinueDialogGameTexts(bool earlier);

}  // namespace datakit
