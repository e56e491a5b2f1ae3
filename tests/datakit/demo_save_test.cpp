// The demo hero's saved battle: played with the build level of its map's options, as a battle the
// player sets up is, so that side 0's keep offers its worker in a loaded game (a level 1 entry)
// instead of a production window without entries.
#include "datakit/demo_save_writer.h"
#include "datakit/demo_set.h"
#include "frontend/game_setup.h"
#include "frontend/game_state_region.h"
#include "frontend/saved_game.h"
#include "platform/byte_io.h"
#include "platform/files.h"
#include "rules/type_requirements.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

TEST(DemoSave, TheBattleKeepsTheBuildLevelOfItsMap) {
    testsupport::TempFolder root;
    for (const char* name : {"install", "documents"}) root.makeFolder(name);
    ASSERT_TRUE(datakit::writeDemoSet(root / "install"));
    const datakit::DemoSave demo = datakit::writeDemoSave(root / "install", root / "documents");
    ASSERT_TRUE(demo.ok) << demo.error;

    std::vector<uint8_t> file, plain;
    ASSERT_TRUE(platform::readWholeFile(demo.savePath, file));
    ASSERT_TRUE(frontend::decryptSaveBytes(file.data(), file.size(), SIZE_MAX, plain));
    const frontend::SaveCheck check = frontend::checkSaveBytes(plain.data(), plain.size());
    ASSERT_EQ(check.status, frontend::SaveCheckStatus::Sound);
    platform::ByteReader region(plain.data() + check.regionOffset, plain.size() - check.regionOffset);
    ASSERT_TRUE(frontend::readGameStateRegion(region));
    EXPECT_EQ(frontend::gameOptions().buildLevel, 5) << "the demo map's options";
    EXPECT_GT(rules::buildLevelLimit(), 1) << "a keep's worker can be recruited";
}

}  // namespace
