#pragma once
// The map viewer opened without a window on a fresh demo set, in a temporary folder that is the
// working folder while the test runs, with a 5-5-5 back buffer when the parameter is true. The
// present thread is stopped: the test draws the frames and reads the back buffer.
#include "datakit/demo_set.h"
#include "mapview/map_viewer.h"
#include "platform/instance_lock.h"
#include "support/fake_system_probe.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace viewtest {

class MapViewerTest : public ::testing::TestWithParam<bool> {
protected:
    // Opens the viewer with these options (the format from the parameter).
    void openViewer(mapview::MapViewerOptions options) {
        ASSERT_TRUE(datakit::writeDemoSet(root.path()));
        platform::setInstanceLockFolderOverride(root.path());
        working = std::make_unique<testsupport::ScopedWorkingFolder>(root.path());
        options.rgb555 = GetParam();
        std::string error;
        ASSERT_TRUE(viewer.open(options, error)) << error;
        ASSERT_NE(viewer.view(), nullptr);
        viewer.display()->stopPresentThread();
    }
    void TearDown() override {
        viewer.close();
        working.reset();
        platform::setDeviceConfig(platform::DeviceConfig{});
        platform::setInstanceLockFolderOverride("");
    }

    testsupport::SystemFixture machine;
    testsupport::TempFolder root;
    std::unique_ptr<testsupport::ScopedWorkingFolder> working;
    mapview::MapViewer viewer;
};

}  // namespace viewtest
