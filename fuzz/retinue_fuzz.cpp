// Arbitrary bytes into the retinue: byte 0 chooses what they feed.
//   0: a saved game's "SREC" body (the rest of the bytes) into the loader;
//   1: GameCommand 5001 from any sender: byte 1 the sender's player number, byte 2 the side the
//      store is asked for directly, the rest the payload (padded or cut to 44 bytes);
//   2: a hero record (the next 4456 bytes, padded), then byte 0's upper bits choose the mode and
//      the next byte the points for the screen's state, then each later byte one choice: bit 7
//      toggles a member (low bits the place), else bit 6 buys or gives back a recruit (low bits
//      the offer slot).
// Further kinds (screen clicks, the veterans pass) take the next selector values.
// After each: the state's limit is 0-100, the points used lie between 0 and the limit unless a
// bad value was refused, and every stored side choice holds flags 0/1, types -1 or known, counts
// not negative.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "frontend/retinue.h"
#include "game/game_setup.h"
#include "net/start_handshake.h"
#include "rules/hero_record.h"
#include "rules/type_records.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

enum Kind : uint8_t { kSavedChunk = 0, kStartCommand = 1, kHeroChoices = 2, kKinds = 3 };

struct Stage {
    Stage() {
        rules::TypeTables& tables = rules::typeTables();
        const char* codes[] = {"AHBX", "AAEG", "AHKX", "AHMX", "AHFX", "AHDX", "AHEX", "AHGX", "ADBX", "ABBX"};
        int row = 0;
        for (const char* code : codes) {
            tables.armies[row].code = rules::makeTypeCode(code);
            tables.armies[row].retinueValue = static_cast<int16_t>(row * 3 + 1);
            ++row;
        }
        tables.armyCount = static_cast<uint16_t>(row);
        // This machine plays side 0, so a 5001 of player 0 reaches the store.
        game::playerHeader(0).active = 1;
        game::playerSideTable().sideOfPlayer[0] = 0;
        frontend::installRetinueChoiceHooks();
    }
};

void checkSides() {
    for (const frontend::SideRetinueChoice& side : frontend::retinueState().sides)
        for (int slot = 0; slot < frontend::kRetinueSlots; ++slot) {
            const auto s = static_cast<std::size_t>(slot);
            require(side.chosen[s] <= 1);
            require(side.recruitType[s] == -1 || frontend::knownUnitTypeIndex(side.recruitType[s]));
            require(side.recruitCount[s] >= 0);
        }
}

void heroChoices(const uint8_t* data, size_t size) {
    rules::HeroRecord& hero = rules::currentHero();
    std::vector<uint8_t> image(rules::HeroRecord::kSize, 0);
    std::memcpy(image.data(), data + 1, std::min<size_t>(size - 1, image.size()));
    hero.assign(image);
    size_t at = 1 + std::min<size_t>(size - 1, image.size());
    const int mode = (data[0] >> 4) & 1;
    const int points = at < size ? static_cast<int8_t>(data[at++]) * 2 : 20;
    game::playerHeader(game::localPlayer()).race = static_cast<int16_t>(hero.race());
    frontend::prepareRetinueState(mode, points);
    const frontend::RetinueState& state = frontend::retinueState();
    require(state.pointLimit >= 0 && state.pointLimit <= frontend::kRetinuePointCap);
    for (; at < size; ++at) {
        const uint8_t step = data[at];
        if (step & 0x80) {
            frontend::toggleRetinueMember(step & 0x0F);
        } else {
            frontend::changeRecruits(step & 0x0F, (step & 0x40) != 0);
        }
        require(state.pointsUsed >= 0 && state.pointsUsed <= state.pointLimit);
    }
    frontend::writeRetinueBackToHero();
    char name[frontend::kRetinueNameChars + 1];
    frontend::retinueName(hero, name);
    require(std::strlen(name) <= frontend::kRetinueNameChars);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Stage stage;
    if (size < 1) return 0;
    frontend::retinueState() = {};
    switch (data[0] % kKinds) {
        case kSavedChunk: {
            platform::ByteReader in(data + 1, size - 1);
            const bool loaded = frontend::loadRetinueChunk(in);
            require(loaded == (size - 1 >= frontend::kRetinueChunkBodyBytes &&
                               frontend::retinueChunkBodyValid(data + 1, size - 1)));
            if (loaded) {
                std::vector<uint8_t> written;
                platform::ByteWriter out(written);
                frontend::saveRetinueChunk(out);
                require(written.size() == frontend::kRetinueChunkBytes);
                require(std::memcmp(written.data() + 8, data + 1, frontend::kRetinueChunkBodyBytes) == 0);
            }
            break;
        }
        case kStartCommand: {
            if (size < 3) return 0;
            std::vector<uint8_t> payload(data + 3, data + size);
            payload.resize(net::kPlayerRetinueBytes);
            net::onPlayerRetinue(payload.data(), static_cast<uint32_t>(payload.size()), data[1]);
            checkSides();
            if (const auto command = net::unpackPlayerRetinue(payload.data(), net::kPlayerRetinueBytes)) {
                uint32_t entries[frontend::kRetinueSlots];
                for (int e = 0; e < frontend::kRetinueSlots; ++e)
                    entries[e] = static_cast<uint32_t>(command->values[static_cast<std::size_t>(e)]);
                frontend::storeSideRetinue(static_cast<int8_t>(data[2]), command->flags.data(), entries);
            }
            checkSides();
            break;
        }
        case kHeroChoices:
            heroChoices(data, size);
            break;
        default:
            break;
    }
    return 0;
}
