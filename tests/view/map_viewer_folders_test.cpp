// What the map viewer's game writes stays out of the data folder: with the demo hero, the hero
// archive it reads the hero from is the viewer's own, in its private temporary folder.
#include "core/user_folders.h"
#include "datakit/demo_set.h"
#include "datakit/hero_file_writer.h"
#include "platform/paths.h"
#include "rules/hero_record.h"
#include "view/demo_map_points.h"
#include "view/map_viewer_fixture.h"
#include "world/object_registry.h"
#include "world/world_state.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

std::set<std::string> filesUnder(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        names.insert(std::filesystem::relative(entry.path(), folder).string());
    return names;
}

class MapViewerFolders : public viewtest::MapViewerTest {
protected:
    // The program's folders as a fresh viewer finds them: not set up yet.
    void SetUp() override {
        kept_ = core::folderPaths();
        core::folderPaths() = core::FolderPaths{};
    }
    void TearDown() override {
        MapViewerTest::TearDown();
        core::folderPaths() = kept_;
    }

private:
    core::FolderPaths kept_;
};

TEST_P(MapViewerFolders, TheDemoHeroComesWithoutAFileInTheDataFolder) {
    ASSERT_TRUE(datakit::writeDemoSet(root.path()));
    const std::set<std::string> before = filesUnder(root.path());
    mapview::MapViewerOptions options;
    options.game = true;
    options.hero = true;
    ASSERT_NO_FATAL_FAILURE(openViewer(options));
    world::ObjectRegistry* registry = world::objectRegistry();
    ASSERT_NE(registry, nullptr);
    EXPECT_NE(registry->sideHero[0], nullptr) << "one of side 0's units is the demo hero";
    EXPECT_TRUE(platform::equalsNoCase(rules::currentHero().name(), datakit::kDemoHeroName));
    std::vector<std::string> added;
    for (const std::string& name : filesUnder(root.path())) {
        // The fixture keeps the instance lock in the data folder.
        const bool lock = name.size() > 5 && name.compare(name.size() - 5, 5, ".lock") == 0;
        if (!before.count(name) && !lock) added.push_back(name);
    }
    EXPECT_EQ(added, std::vector<std::string>{}) << "the viewer wrote into the data folder";
    const std::string user = core::userFolder();
    EXPECT_FALSE(user.empty());
    EXPECT_NE(platform::resolvePath(user).rfind(root.path(), 0), 0u) << "the viewer's user folder is " << user;
}

INSTANTIATE_TEST_SUITE_P(Formats, MapViewerFolders, ::testing::Values(false), viewtest::formatName);

}  // namespace
