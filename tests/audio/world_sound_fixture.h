#pragma once
// A running game's sound setting for the world sounds: an engine over a recording library with
// the demo effects and announcer archives, the voice bank ready, a figure map with its tables at
// overall volume 120, figure services with a view centred on (50, 40) of a chosen width and a
// set of hidden tiles, a manual clock, and the preferences the world sounds read.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "audio/sound_engine.h"
#include "audio/sound_sets.h"
#include "core/command_line.h"
#include "core/settings.h"
#include "datakit/archive_writer.h"
#include "datakit/demo_sound_writer.h"
#include "platform/clock.h"
#include "support/recording_sound_library.h"
#include "world/figures/figure_map.h"
#include "world/figures/figure_services.h"

namespace audiotest {

class SoundViewServices final : public world::FigureServices {
public:
    world::SoundView view{50, 40, 800};
    std::set<std::pair<int, int>> hidden;
    int side = 0;
    world::SoundView soundView() const override { return view; }
    bool isCellVisible(int x, int y) const override { return !hidden.count({x, y}); }
    int localSide() const override { return side; }
};

class WorldSoundFixture : public ::testing::Test {
protected:
    static constexpr int kOverallVolume = 120;

    void SetUp() override {
        savedPreferences = core::preferences();
        core::preferences().overallVolume = kOverallVolume;
        core::preferences().environmentalSounds = 1;
        core::preferences().heroHeartbeat = 1;
        core::resetCommandLineState();
        platform::setClock(&clock);
        ASSERT_TRUE(rig.addArchive("Assets\\SoundFX.xcr", datakit::archiveFileBytes(datakit::soundArchiveEntries(datakit::demoEffectSounds()))));
        ASSERT_TRUE(rig.addArchive("English\\GameSpeech.xcr", datakit::archiveFileBytes(datakit::soundArchiveEntries(datakit::demoAnnouncerSounds()))));
        engine = &rig.makeEngine();
        audio::resetSoundSets();
        audio::setSoundSetEngine(nullptr);
        ASSERT_TRUE(audio::initVoiceBank(audio::kLevelVoiceBankCapacity));
        map.sounds.buildDistanceVolumes(kOverallVolume);
        map.sounds.buildPanTable();
        world::setFigureMap(&map);
        world::setFigureServices(&services);
    }
    void TearDown() override {
        world::setFigureServices(nullptr);
        world::setFigureMap(nullptr);
        audio::resetSoundSets();
        platform::setClock(nullptr);
        core::resetCommandLineState();
        core::preferences() = savedPreferences;
    }

    // The sample of a voice (0 for none).
    platform::SampleHandle sampleOf(int voice) const { return engine->voice(voice).sample; }
    // The last value a library call named `name` gave the sample (-1 when none).
    int64_t lastSet(const char* name, platform::SampleHandle sample) const {
        int64_t value = -1;
        for (const testsupport::SoundCall& call : rig.library.callsNamed(name)) {
            if (call.args.size() == 2 && call.args[0] == sample) value = call.args[1];
        }
        return value;
    }

    core::Preferences savedPreferences;
    platform::ManualClock clock{1000};
    testsupport::SoundRig rig;
    audio::SoundEngine* engine = nullptr;
    world::FigureMap map;
    SoundViewServices services;
};

}  // namespace audiotest
