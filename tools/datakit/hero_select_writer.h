#pragma once
// The hero selection's data: screens 316 (the hero list), 1 (continue or start anew), 2 (the saved
// game to continue) and 260 (the hero's password) with the string groups they show, graphic 550,
// the saved-game frame for graphic 126, and hero archives for the list's tests: heroes with a
// password, an entry whose checksum fails and a record of another version. With screen marks each
// screen carries a mark of its own colour at (4, 4), as the main menu's do.
#include "datakit/archive_writer.h"
#include "datakit/catalogue_writer.h"
#include "datakit/interface_writer.h"
#include "rules/hero_record.h"

#include <string>
#include <vector>

namespace datakit {

constexpr XciColour kHeroSelectMark{200, 100, 0};
constexpr XciColour kContinueOrNewMark{0, 100, 200};
constexpr XciColour kContinueDialogMark{100, 0, 200};
constexpr XciColour kHeroPasswordMark{200, 0, 100};
constexpr const char* kSaveFrameImage = "SaveFrame.bmp";
constexpr const char* kHeroSelectImage = "HeroSelect.bmp";
// Where the buttons of screen 316 stand (their top-left corners).
constexpr int kHeroSelectButtonY = 520;
constexpr int kHeroPlayX = 640, kHeroBackX = 500, kHeroContinueX = 640, kHeroContinueY = 470;
constexpr int kHeroNewX = 40, kHeroDeleteX = 180, kHeroInfoX = 320;
constexpr int kHeroPreviousX = 220, kHeroNextX = 340, kHeroArrowsY = 240;
// The dialogs' buttons, as placed on their screens (dialog 2 is moved to (207, 80)).
constexpr int kDialogButtonY = 380, kDialogLeftX = 240, kDialogRightX = 440;
constexpr int kContinueDialogButtonY = 360, kContinueDialogLeftX = 30, kContinueDialogRightX = 250;

void addHeroSelectInterface(InterfaceSource& s, bool screenMarks);
CatalogueGraphic heroSelectGraphic(const std::string& archive);
std::vector<ArchiveEntrySource> heroSelectPictures();
// The saved-game frame: black inside a border of two light pixels.
std::vector<uint32_t> saveFramePixels();

// A hero of the list fixtures: its record, and how its archive entry is spoilt.
struct ListedHero {
    rules::HeroRecord record;
    bool badChecksum = false;  // the stored bytes no longer match the entry's checksum
    bool listed = true;        // named in the index
};
// A ready-made hero of the name, with a password when one is given (hashed as stored) and the
// record version.
rules::HeroRecord listHero(const char* name, const char* password = nullptr, uint32_t version = 2);
// The archive's bytes: each hero as its entry, coded and verified, and the index naming the listed
// ones in order.
std::vector<uint8_t> heroListArchiveBytes(const std::vector<ListedHero>& heroes);
bool writeHeroListArchive(const std::string& path, const std::vector<ListedHero>& heroes);
// The demo user's heroes, all listed: "Aldric", "Brenna" with the password "Secret", "Cedric"
// whose entry fails its checksum, "Corwin" of record version 3, then "Dorian".
std::vector<ListedHero> demoListHeroes();

}  // namespace datakit
