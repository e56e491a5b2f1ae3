#pragma once
// The journal window in the demo set: window 369 with its paging, close and replay buttons, the
// check box of the important entries and the painter's area, string group 369 with the captions,
// the band (graphic 728, blended) and frame (graphic 729, colour-keyed) under the page, and a
// journal of five entries for tests, fuzz seeds and the demo.
#include <map>
#include <string>
#include <vector>

#include "datakit/archive_writer.h"
#include "datakit/campaign_progress_writer.h"
#include "datakit/catalogue_writer.h"
#include "datakit/interface_writer.h"

namespace datakit {

inline constexpr int32_t kJournalCaptionGroup = 369;
inline constexpr int32_t kJournalMarkId = 36902;
inline constexpr XciColour kJournalMark{120, 90, 40};

// The on-screen centre of a journal control (406-412; 411 index 0 and 1) in the window at (121, 100).
ScreenPoint journalButtonSpot(int control, int index = 0);

void addJournalScreenInterface(InterfaceSource& s, bool screenMarks);
std::vector<CatalogueGraphic> journalScreenGraphics(const std::string& archive);
std::vector<ArchiveEntrySource> journalScreenPictures();
std::map<int, std::string> journalScreenGameTexts();

// Five entries in file order: the second is the only important one, the fourth names the cut
// scene "Intro.bik"; the fifth has three paragraphs.
std::vector<JournalFixtureEntry> journalFixtureEntries();
std::string journalFixtureText();

}  // namespace datakit
