/*
 * Supplies what the demo conversation needs beside its script: the trigger table that starts it,
 * the catalogue graphic of the portrait and a drawn face for each character. The faces are
 * computed from a few ellipses, so no picture files are needed as input. The cast comes from
 * demoConversation, which both face functions read, so a character added there gets a picture
 * without a change here.
 */
#include "datakit/conversation_scenario.h"

#include <cstdio>
#include <iterator>

#include "datakit/conversation_writer.h"
#include "datakit/demo_triggers.h"
#include "datakit/image_writers.h"
#include "datakit/tribute_pick_list_data.h"

namespace datakit {
namespace {

constexpr uint32_t kSkin = 0xE8B894, kEyeWhite = 0xF4F4F0, kPupil = 0x202020, kMouth = 0x902828;

struct FaceColours {
    uint32_t ground, hair, cloak;
};

// Head and shoulders of 98 x 98 pixels: a round face with two eyes and a mouth, the hair a cap
// over its top, the cloak below.
std::vector<uint32_t> facePixels(const FaceColours& c) {
    const int side = kConversationPortraitSide;
    std::vector<uint32_t> rgb(static_cast<size_t>(side * side), c.ground);
    // Tests the ellipse equation multiplied out by both squared radii, which keeps it in whole
    // numbers and counts the edge as inside. For a pupil of radius 2, the point two to the right
    // gives 16 <= 16 and is in; one row lower it gives 20 and is out.
    const auto inEllipse = [](int x, int y, int cx, int cy, int rx, int ry) {
        const long dx = x - cx, dy = y - cy;
        return dx * dx * ry * ry + dy * dy * rx * rx <= static_cast<long>(rx) * rx * ry * ry;
    };
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            uint32_t& p = rgb[static_cast<size_t>(y * side + x)];
            // Later shapes paint over earlier ones, so the order matters: cloak, head, eye whites,
            // pupils, mouth. The head reaches down to y 74 and so covers the top of the cloak,
            // which begins at 72.
            if (y > 70 && inEllipse(x, y, 49, 112, 46, 40)) p = c.cloak;
            if (inEllipse(x, y, 49, 44, 25, 30)) p = y < 30 ? c.hair : kSkin;
            if (inEllipse(x, y, 39, 42, 5, 3) || inEllipse(x, y, 59, 42, 5, 3)) p = kEyeWhite;
            if (inEllipse(x, y, 39, 42, 2, 2) || inEllipse(x, y, 59, 42, 2, 2)) p = kPupil;
            if (y >= 58 && y <= 61 && x >= 40 && x <= 58) p = kMouth;
        }
    }
    return rgb;
}

}  // namespace

void fillCouncilTriggers(campaign::TriggerTable& table) {
    fillConversationTriggers(table, kDemoArchiveConversation, kConversationSecond);
}

std::vector<CatalogueGraphic> conversationGraphics(const std::string& archive) {
    CatalogueGraphic portrait = keyedPictureGraphic(kConversationPortraitGraphic, "Conversation portrait", archive,
                                                    "Portrait00.bmp", kConversationPortraitSide, kConversationPortraitSide);
    // The faces fill their whole square with a ground colour, so the portrait is not a keyed
    // picture.
    portrait.keyed = false;
    return {portrait};
}

std::vector<uint32_t> conversationFace(int portrait) {
    static const FaceColours kColours[] = {
        {0x3C5A78, 0x5A3A1E, 0x8C2C2C},  // brown hair, a red cloak on blue
        {0x4E6A3A, 0xD8C070, 0x2C4C8C},  // fair hair, a blue cloak on green
        {0x6A4A6A, 0x202020, 0x3C7040},  // black hair, a green cloak on purple
    };
    const std::vector<ConversationCharacter> characters = demoConversation().characters;
    for (size_t i = 0; i < characters.size(); ++i)
        if (characters[i].portrait == portrait) return facePixels(kColours[i % std::size(kColours)]);
    return {};
}

std::vector<ArchiveEntrySource> conversationPortraits() {
    std::vector<ArchiveEntrySource> entries;
    for (const ConversationCharacter& character : demoConversation().characters) {
        char name[32];
        // The number is padded to two digits, so portrait 2 becomes "Portrait02.bmp".
        std::snprintf(name, sizeof name, "Portrait%02d.bmp", character.portrait);
        entries.push_back({name, bitmap24Bytes(kConversationPortraitSide, kConversationPortraitSide, conversationFace(character.portrait))});
    }
    return entries;
}

}  // namespace datakit
