/*
 * Finds a named conversation script and decides which of its messages suit the current hero.
 * extractConversationFile tries the campaign archive first, copying the entry to the temporary
 * folder, and then falls back to loose files. evalMessageCondition splits a condition into terms
 * and hands each word to conditionWordTrue, which tests it against the race and class numbers.
 * Nothing is kept between calls, but the running revision is asked for each time and changes both
 * the archive name and the words that are known.
 */
#include "ui/conversation_script.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "core/command_line.h"
#include "core/user_folders.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "ui/control_panel.h"
#include "ui/ui_revision.h"

namespace ui {
namespace {

constexpr int kClassWordCount = 32;
constexpr int kEarlierClassWordCount = 28;
// The position is the class number, so the order must not change: 6 is Thief and 29 is Marauder.
// The earlier revision knows just the first 28 words, up to Enchanter.
constexpr const char* kClassWords[kClassWordCount] = {
    "Fighter",   "Knight",      "Archer",      "Reaver",       "Scout",      "Guardian",   "Thief",
    "Cutthroat", "Trickster",   "Smuggler",    "Warden",       "Sage",       "Templar",    "Healer",
    "Mage",      "Pyromancer",  "Frostcaller", "Stormcaller",  "Deathcaller", "Summoner",  "Hexer",
    "Illusionist", "Seer",      "Alchemist",   "Druid",        "Geomancer",  "Shadowmage", "Enchanter",
    "Berserker", "Marauder",    "Crusader",    "Wanderer",
};

bool among(int value, std::initializer_list<int> set) {
    for (int v : set)
        if (v == value) return true;
    return false;
}

// Both texts must hold at least `length` characters, as no terminator is looked for. The casts
// matter because tolower is undefined for negative char values.
bool sameIgnoringCase(const char* a, const char* b, size_t length) {
    for (size_t i = 0; i < length; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// The word is usually a slice of a longer text with no terminator of its own, so the lengths are
// compared first; this also keeps "Mage" from matching "Mages".
bool wordIs(const char* word, size_t length, const char* name) {
    return name && std::strlen(name) == length && sameIgnoringCase(word, name, length);
}

// Consumes a prefix ("or ", "and ", "not ") without regard to case.
bool takePrefix(const char*& p, const char* prefix) {
    const size_t n = std::strlen(prefix);
    // strnlen stops at the terminator, so a text shorter than the prefix fails before any
    // comparison, and `p` stays where it was.
    if (strnlen(p, n) < n || !sameIgnoringCase(p, prefix, n)) return false;
    p += n;
    return true;
}

// A file of at most the cap that reads whole.
bool readCapped(const std::string& path) {
    const int64_t size = platform::fileSize(path);
    if (size < 0 || static_cast<uint64_t>(size) > kConversationScriptCap) return false;
    std::unique_ptr<platform::Stream> file = platform::Stream::open(path, "rb");
    return file != nullptr;
}

// The archive's entry written to the temporary file; false (nothing left behind) otherwise.
bool extractFromArchive(const char* name, const std::string& target) {
    core::ArchiveManager* archives = core::appGlobals().archives;
    if (!archives || target.empty()) return false;
    const char* archiveName = earlierRevision() ? "Campaign.xcr" : "Campaign35.xcr";
    const std::string archive = std::string(core::languageSelection().folder) + archiveName;
    const int32_t slot = archives->openArchive(archive.c_str(), false, false);
    if (slot < 0) return false;
    bool written = false;
    const int32_t handle = archives->openArchiveEntryInSlot(slot, name);
    if (handle >= 0) {
        const int32_t size = archives->archiveEntrySize(handle);
        if (size >= 0 && static_cast<size_t>(size) <= kConversationScriptCap) {
            std::vector<uint8_t> bytes(static_cast<size_t>(size));
            // An empty entry skips the read, counts as complete and gives an empty target file.
            const int32_t got = size > 0 ? archives->readArchiveEntry(handle, bytes.data(), static_cast<uint32_t>(size)) : 0;
            if (got == size) {
                std::unique_ptr<platform::Stream> out = platform::Stream::open(target, "wb");
                written = out && (bytes.empty() || out->write(bytes.data(), 1, bytes.size()) == bytes.size());
                // The stream is closed before the delete, since Windows normally refuses to remove
                // a file that is still open.
                out.reset();
                if (!written) platform::deleteFile(target);
            }
        }
        archives->closeArchiveEntry(handle);
    }
    archives->closeArchive(slot);
    return written;
}

}  // namespace

bool namedIgnoringCase(const char* text, const char* name) {
    return text && wordIs(text, std::strlen(text), name);
}

const char* conditionClassWord(int heroClass) {
    const int count = earlierRevision() ? kEarlierClassWordCount : kClassWordCount;
    return heroClass >= 0 && heroClass < count ? kClassWords[heroClass] : nullptr;
}

int extractConversationFile(const char* name, std::string& path) {
    path.clear();
    // The name is joined to folder paths below, so anything but a bare file name is turned down
    // before a path is built.
    if (!name || !platform::isSafeFileName(name)) return 0;
    const char* temp = core::tempFolder();
    if (temp && temp[0]) {
        const std::string target = std::string(temp) + "\\" + kConversationTempName;
        if (extractFromArchive(name, target)) {
            path = target;
            return 2;
        }
    }
    const char* user = core::scenarioFolder(1);
    // Tried in this order, the first match winning. Without a user folder the third entry is an
    // empty string, which the loop passes over.
    const std::string candidates[] = {std::string("CampaignScenario\\") + name, std::string("Scenario\\") + name,
                                      user && user[0] ? std::string(user) + "\\" + name : std::string()};
    for (const std::string& candidate : candidates) {
        if (!candidate.empty() && readCapped(candidate)) {
            path = candidate;
            return 1;
        }
    }
    return 0;
}

bool conditionWordTrue(const char* word, size_t length, int race, int heroClass) {
    if (length == 0) return true;
    const bool earlier = earlierRevision();
    // Race and class words first: they win over the words below.
    for (int r = 0; r < (earlier ? kEarlierRaceWordCount : kRaceWordCount); ++r)
        if (wordIs(word, length, raceWord(r))) return race == r;
    for (int c = 0; c < (earlier ? kEarlierClassWordCount : kClassWordCount); ++c)
        if (wordIs(word, length, kClassWords[c])) return heroClass == c;
    // Classes 6 to 9 count in both revisions; 29 (Marauder) and 31 (Wanderer) lie past the earlier
    // revision's 28 words, so they are left out there.
    if (wordIs(word, length, "rogue"))
        return earlier ? heroClass >= 6 && heroClass <= 9 : among(heroClass, {6, 7, 8, 9, 29, 31});
    if (earlier && wordIs(word, length, "wizard")) return heroClass >= 14 && heroClass <= 27;
    // Class outranks race for good and evil: a Templar (12) of race 2 is good and not evil, a
    // Reaver (3) of race 0 evil and not good. For classes in neither list race decides, and race 1
    // makes both words false.
    if (wordIs(word, length, "good"))
        return among(heroClass, {12, 13, 30}) || (among(race, {0, 6, 9}) && !among(heroClass, {3, 7, 18, 20, 26, 29}));
    if (wordIs(word, length, "evil"))
        return among(heroClass, {3, 7, 18, 20, 26, 29}) ||
               (among(race, {2, 5, 8, 11, 14, 15, 16, 17}) && !among(heroClass, {12, 13, 30}));
    if (wordIs(word, length, "mortal")) return among(race, {0, 1, 3, 4, 5, 10, 12, 13, 14, 15, 16, 17, 18, 19});
    if (wordIs(word, length, "immortal")) return among(race, {2, 6, 7, 8, 9, 11});
    return false;
}

bool evalMessageCondition(const char* text, int race, int heroClass) {
    if (!text || !text[0]) return true;
    // Starting from true lets a first term without a prefix decide by itself, since it is joined
    // with "and".
    bool result = true;
    const char* p = text;
    while (*p) {
        bool orTerm = takePrefix(p, "or ");
        if (takePrefix(p, "and ")) orTerm = false;
        const bool invert = takePrefix(p, "not ");
        // A text that ends after a prefix ends with the result so far.
        if (!*p) break;
        const char* end = std::strchr(p, ' ');
        const size_t length = end ? static_cast<size_t>(end - p) : std::strlen(p);
        const bool value = conditionWordTrue(p, length, race, heroClass) != invert;
        // Each term is folded into the result at once. For a Knight, "Knight or Archer and Thief"
        // goes true, true, false, so the message is not shown.
        result = orTerm ? result || value : result && value;
        p += length;
        if (*p == ' ') ++p;
    }
    return result;
}

}  // namespace ui
