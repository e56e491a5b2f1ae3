/*
 * Turns text lists of portraits, figures and voice sets into number vectors and answers the
 * lookups about a race's looks and sounds from them. The first lookup builds two complete tables,
 * one for each revision size, and keeps them for the life of the program; later calls only pick
 * one by the running revision. Counts, bounds checks, race lists and code searches go through that
 * same choice, so they agree with each other. Figures and voice sets are known by their position
 * in the constant arrays, and the front entry of a portrait or voice list serves as the race's
 * default.
 */
#include "frontend/hero_appearance_tables.h"

#include "core/command_line.h"
#include "core/revision.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace frontend {

namespace {

constexpr int kRaces = 20;
// The smaller sizes cut the shared arrays off at the end: 17 figures stop after APHX (number 16)
// and 20 voice sets after AXH7 (number 19). Reordering the arrays would therefore change what the
// earlier revision offers.
constexpr int kEarlierRaces = 16;
constexpr int kEarlierFigures = 17;
constexpr int kEarlierVoiceSets = 20;

// A figure's position is the number used in kFiguresByRace, so inserting an entry in the middle
// would shift the figures of many races.
constexpr HeroFigure kFigures[kMaxHeroFigures] = {
    {"AHHX", "SideH.xcr"}, {"ADHX", "SideD.xcr"}, {"AUHX", "SideU.xcr"}, {"AMHX", "SideB.xcr"},
    {"ABHX", "SideM.xcr"}, {"AOHX", "SideO.xcr"}, {"AEHX", "SideE.xcr"}, {"AWHX", "SideW.xcr"},
    {"AKHX", "SideK.xcr"}, {"AFHX", "SideF.xcr"}, {"AAHX", "SideA.xcr"}, {"AVHX", "SideV.xcr"},
    {"ARHX", "SideR.xcr"}, {"AHH0", "SideH.xcr"}, {"AHH1", "SideH.xcr"}, {"ALHX", "SideL.xcr"},
    {"APHX", "SideP.xcr"}, {"AJHX", "SideJ.xcr"}, {"AQHX", "SideJ.xcr"}, {"ACHX", "SideC.xcr"},
    {"AJH1", "HeroFigures.xcr"}, {"AQH1", "HeroFigures.xcr"}, {"ACH1", "HeroFigures.xcr"},
    {"AQH2", "HeroFigures.xcr"}, {"AVH1", "HeroFigures.xcr"}, {"AOH1", "HeroFigures.xcr"},
    {"AUH1", "HeroFigures.xcr"}, {"AUH2", "HeroFigures.xcr"}, {"ADH1", "HeroFigures.xcr"},
    {"AWH1", "HeroFigures.xcr"}, {"AKH1", "HeroFigures.xcr"}, {"ABH1", "HeroFigures.xcr"},
    {"ALH1", "HeroFigures.xcr"}, {"ARH1", "HeroFigures.xcr"}, {"AMH1", "HeroFigures.xcr"},
    {"AJH2", "HeroFigures.xcr"}, {"ABH2", "HeroFigures.xcr"}, {"ADH2", "HeroFigures.xcr"},
    {"ADH3", "HeroFigures2.xcr"}, {"AFH1", "HeroFigures2.xcr"}, {"AUH3", "HeroFigures2.xcr"},
    {"AHH3", "HeroFigures2.xcr"}, {"AHH4", "HeroFigures2.xcr"}, {"AIHX", "SideI.xcr"},
    {"AJH3", "HeroFigures2.xcr"}, {"AIH1", "HeroFigures2.xcr"},
};

// Numbers 0-11 each have an archive of their own; 12-23 share one and differ only by code.
constexpr VoiceSet kVoiceSets[kMaxVoiceSets] = {
    {"AHHX", "SideHVoices"}, {"ADHX", "SideDVoices"}, {"AUHX", "SideUVoices"}, {"AMHX", "SideBVoices"},
    {"ABHX", "SideMVoices"}, {"AOHX", "SideOVoices"}, {"AEHX", "SideEVoices"}, {"AWHX", "SideWVoices"},
    {"AKHX", "SideKVoices"}, {"AFHX", "SideFVoices"}, {"AAHX", "SideAVoices"}, {"AVHX", "SideVVoices"},
    {"AXH0", "DefaultVoices"}, {"AXH1", "DefaultVoices"}, {"AXH2", "DefaultVoices"}, {"AXH3", "DefaultVoices"},
    {"AXH4", "DefaultVoices"}, {"AXH5", "DefaultVoices"}, {"AXH6", "DefaultVoices"}, {"AXH7", "DefaultVoices"},
    {"AXH8", "DefaultVoices"}, {"AXH9", "DefaultVoices"}, {"AXHA", "DefaultVoices"}, {"AXHB", "DefaultVoices"},
};

// Numbers in order; "a-b" stands for a to b rising.
constexpr const char* kPortraits[kRaces] = {
    "0 21 27 29 30 33 36 37 38 40 43 45 46 48 49 51 57 58 72 74 79 85 87 90 107 113 114 116 148-155 296-300",
    "1 20 25 32 33 37 58 64 65 66 67 77 91 112 118 142 160-169",
    "2 34 35 44 45 52 59 76 80 89 31 92 119 134 143 144 170-179",
    "3 21 23 37 38 42 48 68 71 73 46 93 117 120 180-184",
    "4 39 56 94 122 138 139 140 145 286-295",
    "5 16 17 19 41 42 53 78 95 121 137 147 186-195",
    "6 27 28 46 47 50 60 43 79 87 96 123 141 196-205",
    "7 18 22 28 46 47 50 60 74 21 43 97 115 126 146 226-235",
    "8 24 31 54 55 75 88 89 98 124 206-215",
    "9 87 61 70 22 28 31 50 54 55 60 74 75 99 125 216-225",
    "10 20 33 37 40 45 64 65 66 67 77 100 127 135 142 236-240",
    "11 26 45 62 63 69 80 101 128 241-250",
    "27 46 74 12 21 29 30 33 36 37 38 40 43 48 49 51 57 58 72 85 86 102 113 114 116 129 251-260",
    "13 82 84 103 130 156 157 158 159 261-265",
    "14 80 81 89 63 104 131 266-270",
    "15 76 42 44 86 88 89 54 55 105 132 271-280",
    "16 106 108 109 110 111 133 281-285",
    "17 41 42 53 301-310",
    "0 311-324",
    "325-335 0",
};

// One row for each race, holding positions in kFigures. With a limit of 17, race 5 keeps only
// figure 5, because 17, 18, 20, 21, 23 and 25 fall away.
constexpr const char* kFiguresByRace[kRaces] = {
    "0 9 13 14 6 41 42", "1 10 28 37 38", "2 8 14 26 27 40", "3 7 34", "4 31 36", "5 17 18 20 21 23 25",
    "6 7 9 13 29", "7 9 13 29 39", "8 2 30 40", "9 6 7 8 29 39", "10 1 28 37 38", "11 24",
    "16 0 9 13 14 6 41 42", "15 32", "12 33", "14 2 8 26 27", "17 20 35 44", "5 18 21 23", "19 22 16", "43 45",
};

// Order matters here: voiceSetForRace takes the first number as the default.
constexpr const char* kFullVoices[kRaces] = {
    "0 15 9 6 7 12 14", "1 10 13 0 12 21", "2 17 4 5 8 11 12 16 19 22", "3 2 4 5 7 12 18 19",
    "4 2 5 11 12 19 23", "5 4 2 11 12 19 23", "6 7 14 0 9 15", "7 6 8 14 0 9 12 18", "8 14 2 7 11 12 16 22",
    "9 0 15 6 7 8 14 18", "10 1 13 2 11 12 21", "11 17 2 4 5 12 19 22", "14 6 7 8 18 0 9 12 15", "12 17 19 11",
    "2 4 5 11 12 17 19 22", "17 2 4 5 11 12 19 8 14 22", "5 4 2 11 12 19 20 23", "5 4 2 11 12 19",
    "0 15 9 6 7 12 14", "4 2 5 11 12 19 23",
};

// These rows are not just shortened copies of the full ones. Race 12 starts with 14 in the full
// list but with 6 here, so its default voice depends on the language.
constexpr const char* kShortVoices[kRaces] = {
    "0 9 6 7", "1 10 0", "2 4 5 8 11", "3 2 4 5 7", "4 2 5 11", "5 4 2 11", "6 7 0 9", "7 6 8 0 9", "8 2 7 11",
    "9 0 6 7 8", "10 1 2 11", "11 2 4 5", "6 7 8 0 9", "11", "2 4 5 11", "2 4 5 11 8", "5 4 2 11", "5 4 2 11",
    "0 9 6 7", "4 2 5 11",
};

// The numbers of a list below `limit`, ranges spread out.
std::vector<int16_t> parseList(const char* text, int limit) {
    std::vector<int16_t> out;
    const char* p = text;
    while (*p) {
        char* end = nullptr;
        const long first = std::strtol(p, &end, 10);
        // No digits were read, so the pointer would not move; stopping here prevents an endless
        // loop.
        if (end == p) break;
        // A single number is treated as a range of one, so "21" and "148-155" share the loop
        // below; the latter gives eight entries.
        long last = first;
        p = end;
        if (*p == '-') {
            last = std::strtol(p + 1, &end, 10);
            p = end;
        }
        for (long n = first; n <= last; ++n) {
            // Testing each number rather than the range's ends keeps the lower part of a range
            // that crosses the limit. It also keeps the cast in range, since no caller passes a
            // limit above 32768.
            if (n < limit) out.push_back(static_cast<int16_t>(n));
        }
        while (*p == ' ') ++p;
    }
    return out;
}

struct RaceLists {
    std::vector<int16_t> portraits, figures, fullVoices, shortVoices;
};

struct Tables {
    int races = 0, figures = 0, voiceSets = 0;
    std::array<RaceLists, kRaces> rows;
};

Tables makeTables(int races, int figures, int voiceSets) {
    Tables t;
    t.races = races;
    t.figures = figures;
    t.voiceSets = voiceSets;
    // Rows from `races` on stay empty, and row() refuses their numbers.
    for (int r = 0; r < races; ++r) {
        RaceLists& row = t.rows[static_cast<size_t>(r)];
        // Portraits are not trimmed by revision; this limit only holds them within int16_t.
        row.portraits = parseList(kPortraits[r], 1 << 15);
        row.figures = parseList(kFiguresByRace[r], figures);
        row.fullVoices = parseList(kFullVoices[r], voiceSets);
        row.shortVoices = parseList(kShortVoices[r], voiceSets);
    }
    return t;
}

const Tables& tables() {
    // Both tables are static, so the pointers and spans handed out stay valid after the call. The
    // revision is read at each call, not fixed when the tables are built.
    static const Tables current = makeTables(kRaces, kMaxHeroFigures, kMaxVoiceSets);
    static const Tables earlier = makeTables(kEarlierRaces, kEarlierFigures, kEarlierVoiceSets);
    return core::revision().id == core::RevisionId::Earlier ? earlier : current;
}

const RaceLists* row(int race) {
    const Tables& t = tables();
    return race >= 0 && race < t.races ? &t.rows[static_cast<size_t>(race)] : nullptr;
}

// Packs the first letter into the lowest byte: "AVHX" becomes 0x58485641. The step through uint8_t
// stops a negative char from spreading sign bits over the other letters, and a shorter code leaves
// its upper bytes zero.
uint32_t fourLetters(const char* code) {
    uint32_t value = 0;
    for (int i = 0; i < 4 && code[i]; ++i) value |= static_cast<uint32_t>(static_cast<uint8_t>(code[i])) << (8 * i);
    return value;
}

}  // namespace

int heroFigureCount() { return tables().figures; }
int voiceSetCount() { return tables().voiceSets; }

const HeroFigure* heroFigure(int n) { return n >= 0 && n < heroFigureCount() ? &kFigures[n] : nullptr; }
const VoiceSet* voiceSet(int n) { return n >= 0 && n < voiceSetCount() ? &kVoiceSets[n] : nullptr; }

uint32_t heroFigureCode(int n) {
    const HeroFigure* figure = heroFigure(n);
    return figure ? fourLetters(figure->code) : 0;
}

uint32_t voiceSetCode(int n) {
    const VoiceSet* set = voiceSet(n);
    return set ? fourLetters(set->code) : 0;
}

// Searches only the figures of the running revision, so AJHX (number 17) gives -1 in the earlier
// one. Code 0 matches nothing, as every entry has letters.
int findHeroFigure(uint32_t code) {
    for (int n = 0; n < heroFigureCount(); ++n) {
        if (heroFigureCode(n) == code) return n;
    }
    return -1;
}

int findVoiceSet(uint32_t code) {
    for (int n = 0; n < voiceSetCount(); ++n) {
        if (voiceSetCode(n) == code) return n;
    }
    return -1;
}

// Set 0 gives "AHHXDeathBlow.wav". A number outside the table leaves just "DeathBlow.wav", and a
// name too long for the buffer is cut but still terminated.
void voicePreviewSound(int n, char* out, int outSize) {
    if (!out || outSize <= 0) return;
    const VoiceSet* set = voiceSet(n);
    std::snprintf(out, static_cast<size_t>(outSize), "%sDeathBlow.wav", set ? set->code : "");
}

std::span<const int16_t> racePortraits(int race) {
    const RaceLists* r = row(race);
    return r ? std::span<const int16_t>(r->portraits) : std::span<const int16_t>();
}

std::span<const int16_t> raceFigures(int race) {
    const RaceLists* r = row(race);
    return r ? std::span<const int16_t>(r->figures) : std::span<const int16_t>();
}

std::span<const int16_t> raceVoiceSets(int race) {
    const RaceLists* r = row(race);
    if (!r) return {};
    return core::languageSelection().number == 0 ? std::span<const int16_t>(r->fullVoices)
                                                 : std::span<const int16_t>(r->shortVoices);
}

int firstRacePortrait(int race) {
    const std::span<const int16_t> list = racePortraits(race);
    return list.empty() ? 0 : list.front();
}

int voiceSetForRace(int race) {
    const std::span<const int16_t> list = raceVoiceSets(race);
    return list.empty() ? -1 : list.front();
}

}  // namespace frontend
