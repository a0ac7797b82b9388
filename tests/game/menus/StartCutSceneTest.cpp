/*
 * Loads a scene holding the opening cut-scene component and checks whether it stays there or
 * passes on to the main menu, as decided by the number stored under "MainCutScene". The base
 * fixture registers both scenes, and its Visit() loads the first and runs one frame, after which
 * the active scene and the stored number show the outcome. A derived fixture adds an audio system
 * and, on request, a sound controller made before the visit, so the audio record shows what the
 * component did to the music.
 */
#include "game/menus/StartCutScene.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/gameplay/SoundController.h"
#include "game/session/SingleInstance.h"

namespace game {
namespace {

using engine::PlayerPrefs;

// An opening cut-scene scene holding the component beside a main menu to pass on to.
class StartCutSceneTest : public ::testing::Test {
protected:
    StartCutSceneTest() {
        // The menu is registered under both a number and a name, and it creates one marker object,
        // so a test can see that it was built and how often.
        world.RegisterScene(1, "MainMenu", [](engine::World& w) { w.CreateObject("menu"); });
        world.RegisterScene("OpeningCutScene", [](engine::World& w) {
            w.CreateObject("cutScene").AddComponent<StartCutScene>();
        });
    }
    // Loads the cut-scene scene and runs its first frame.
    void Visit() {
        // A failed ASSERT leaves Visit() but not the calling test, which then goes on to its own
        // checks.
        ASSERT_TRUE(world.LoadSceneNow("OpeningCutScene"));
        // A zero step runs the component's first frame without moving game time. A scene load it
        // asks for is carried out at the end of that same frame.
        world.Tick(0);
    }
    engine::ScopedPlayerPrefs prefs;
    engine::World world;
};

TEST_F(StartCutSceneTest, TheFirstVisitPlaysAndMarksItTheSecondPassesStraightOnToTheMainMenu) {
    Visit();
    EXPECT_EQ(world.activeSceneName(), "OpeningCutScene");
    // The default of -1 tells a missing key apart from a stored 0 or 1.
    EXPECT_EQ(PlayerPrefs::GetInt("MainCutScene", -1), 1);
    // 600 frames make ten seconds, long enough to show that the component does not leave by
    // itself.
    for (int i = 0; i < 600; ++i) world.Tick(1.0 / 60);
    EXPECT_EQ(world.activeSceneName(), "OpeningCutScene") << "the first showing is left to the scene's content";

    Visit();
    EXPECT_EQ(world.activeSceneName(), "MainMenu") << "loaded at the end of the first frame";
    EXPECT_EQ(world.FindAllByName("menu").size(), 1u);
    EXPECT_EQ(PlayerPrefs::GetInt("MainCutScene", -1), 1);
}

// The skip button ends the story as its end does: the mark saved and the main menu loaded, once
// however often it is pressed.
TEST_F(StartCutSceneTest, TheSkipSavesTheMarkAndLoadsTheMainMenuOnce) {
    Visit();
    auto* start = world.FindObjectOfType<StartCutScene>();
    ASSERT_NE(start, nullptr);
    // The button is attached after the first frame, so its active state before the skip is not the
    // work of that frame.
    start->storySkipBtn = engine::HandleOf(&world.CreateObject("storySkipBtn"));
    EXPECT_TRUE(start->storySkipBtn->activeSelf());
    // The visit has already written the mark. It is removed so that the 1 found below can only
    // come from SkipStory().
    PlayerPrefs::DeleteKey("MainCutScene");
    const int loads = world.sceneLoadCount();
    start->SkipStory();
    // The second press comes before the frame that carries out the load, the moment when a second
    // load could be requested.
    start->SkipStory();
    EXPECT_EQ(PlayerPrefs::GetInt("MainCutScene", -1), 1);
    EXPECT_FALSE(start->storySkipBtn->activeSelf());
    world.Tick(1.0 / 60);
    EXPECT_EQ(world.activeSceneName(), "MainMenu");
    EXPECT_EQ(world.sceneLoadCount(), loads + 1);
}

struct StoredCase {
    const char* name;
    // No value means the key is left unwritten, which is a different case from a stored 0.
    std::optional<int> stored;
    const char* sceneAfter;
    int storedAfter;
    friend void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.name; }
};

class StartCutSceneStored : public StartCutSceneTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StartCutSceneStored, AnyValueButZeroPassesOnAndIsLeftAsItIs) {
    const StoredCase& c = GetParam();
    if (c.stored) PlayerPrefs::SetInt("MainCutScene", *c.stored);
    Visit();
    EXPECT_EQ(world.activeSceneName(), c.sceneAfter);
    // -100 is not among the stored values, so a deleted key could not pass for one left as it was,
    // such as the -3 of "Negative".
    EXPECT_EQ(PlayerPrefs::GetInt("MainCutScene", -100), c.storedAfter);
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, StartCutSceneStored,
                         ::testing::Values(StoredCase{"Absent", std::nullopt, "OpeningCutScene", 1},
                                           StoredCase{"Zero", 0, "OpeningCutScene", 1},
                                           StoredCase{"One", 1, "MainMenu", 1}, StoredCase{"Other", 5, "MainMenu", 5},
                                           StoredCase{"Negative", -3, "MainMenu", -3}),
                         [](const auto& info) { return info.param.name; });

// The run's sound controller, made by an earlier scene and kept across loads, playing the menu
// music.
class StartCutSceneSoundTest : public StartCutSceneTest {
protected:
    StartCutSceneSoundTest() : audio(world.AddSystem<engine::AudioSystem>()) {}
    SoundController& MakeSoundController() {
        // The batch lets the clips be set before it closes, so the controller has both when it
        // starts.
        world.BeginBatch();
        auto* sound = world.CreateObject("SoundController").AddComponent<SoundController>();
        sound->menuMusic = engine::AudioClip::Sweep("menuMusic", engine::AudioClip::Wave::Sine, 440, 440, 2.0f);
        sound->ingameMusic = engine::AudioClip::Sweep("ingameMusic", engine::AudioClip::Wave::Sine, 220, 220, 2.0f);
        world.EndBatch();
        sound->MenuMusicPlay();
        return *sound;
    }
    engine::AudioSystem& audio;
};

TEST_F(StartCutSceneSoundTest, EachVisitSwitchesTheMusicToTheInGameLoopFirst) {
    SoundController& sound = MakeSoundController();
    // The first pass stays on the cut-scene and writes the mark, and the second finds that mark
    // and goes on to the menu, so the order of the two names matters.
    for (const char* sceneAfter : {"OpeningCutScene", "MainMenu"}) {
        // Forgets the earlier plays, so the single entry expected below belongs to this visit
        // alone.
        audio.ClearRecord();
        Visit();
        EXPECT_EQ(world.activeSceneName(), sceneAfter);
        ASSERT_EQ(audio.record().size(), 1u) << sceneAfter;
        EXPECT_EQ(audio.record()[0].clip, "ingameMusic");
        EXPECT_TRUE(audio.record()[0].loop);
        EXPECT_EQ(sound.audioLoop->clip, sound.ingameMusic);
        EXPECT_TRUE(sound.audioLoop->isPlaying());
    }
}

TEST_F(StartCutSceneSoundTest, WithTheMusicOffTheMenuLoopStopsAndNothingStarts) {
    SoundController& sound = MakeSoundController();
    ASSERT_TRUE(sound.audioLoop->isPlaying());
    // A stored 1 under this key is the off state, despite the key's name.
    PlayerPrefs::SetInt("IsMusicOn", 1);
    audio.ClearRecord();
    Visit();
    EXPECT_FALSE(sound.audioLoop->isPlaying());
    EXPECT_TRUE(audio.record().empty());
}

TEST_F(StartCutSceneSoundTest, AControllerFoundInTheSceneIsUsedWhenTheInstanceIsGone) {
    SoundController& sound = MakeSoundController();
    // The object stays in the world while its registration goes, so the component has to find it
    // by searching.
    SingleInstance<SoundController>::Unregister(sound);
    audio.ClearRecord();
    Visit();
    EXPECT_TRUE(audio.Played("ingameMusic"));
    EXPECT_EQ(sound.audioLoop->clip, sound.ingameMusic);
}

TEST_F(StartCutSceneSoundTest, WithoutASoundControllerTheSceneStillPlaysSilently) {
    engine::ScopedLogCapture log;
    Visit();
    EXPECT_EQ(world.activeSceneName(), "OpeningCutScene");
    EXPECT_EQ(PlayerPrefs::GetInt("MainCutScene", -1), 1);
    EXPECT_TRUE(audio.record().empty());
    // Any line logged as an error fails the test with its text, so a missing controller has to be
    // passed over without one.
    for (const auto& line : log.lines())
        if (line.level == engine::LogLevel::Error) ADD_FAILURE() << line.text;
}

}  // namespace
}  // namespace game
