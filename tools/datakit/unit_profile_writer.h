#pragma once
// The demo's unit behaviour profiles: the built-in profiles' names and descriptions (game texts
// 537-554, and 678-679 in the current revision), and one profile file in the install's
// CustomUnitAI folder, "Guard.uai", whose display texts the names file replaces ("Guard",
// "Holds its ground."), beside two files the game skips: "Short.uai" (record size 1203) and
// "Future.uai" (version 2). Their icons are the 16 x 16 blocks of graphic 321 at x 16 x (icon + 5),
// y 40 (panel_picture_writer.h).
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ai/unit_profile_set.h"

namespace datakit {

inline constexpr const char* kDemoProfileFile = "Guard.uai";
inline constexpr const char* kDemoShortProfileFile = "Short.uai";
inline constexpr const char* kDemoFutureProfileFile = "Future.uai";
inline constexpr const char* kDemoProfileHeaderName = "Sentry";  // replaced by the names file's "Guard"
constexpr int16_t kDemoProfileIcon = 8;

struct UnitProfileFile {
    std::string name, description;
    int16_t version = 1;
    std::string magic = "UnitAIV1";
    int16_t recordSize = 1204;
    int16_t icon = 0;
    int16_t leash = 20;
    size_t keptBytes = SIZE_MAX;  // the file cut after this many bytes
    // The whole record; without it a record that guards its post (below) with the leash and icon.
    std::optional<ai::UnitProfile> profile;
};

std::map<int, std::string> unitProfileGameTexts(bool earlier);
// The file's bytes: the header, then the given record, or one that fights enemies in reach of its
// home square and walks back home otherwise.
std::vector<uint8_t> unitProfileFileBytes(const UnitProfileFile& file);
bool writeDemoUnitProfiles(const std::string& installFolder);

}  // namespace datakit
