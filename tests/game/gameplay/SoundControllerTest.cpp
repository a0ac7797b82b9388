/*
 * Drives a SoundController inside a real engine world and judges it by two things the AudioSystem
 * exposes: the record of clips started and the list of voices still sounding. The fixture builds a
 * controller with named clips, the tests set the preference switches and call its sound methods,
 * and the clip names in the record tell which field was played. World ticks then move playback on
 * and carry out pending destruction and scene loads. The later tests turn to the controller's
 * single instance per world: who holds it, what becomes of a second one, and when the place is
 * free again.
 */
#include "game/gameplay/SoundController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/gameplay/Constant.h"

namespace game {
namespace {

using engine::AudioClip;
using engine::AudioSystem;
using engine::PlayerPrefs;

// Gives every clip field a clip named after it: 2 s for the music loops, 0.5 s for the rest.
void GiveClips(SoundController& sound) {
    for (const auto& field : SoundController::ClipFields()) {
        // The two lengths matter to the test that ticks 2.5 s: by then a 0.5 s effect has ended,
        // while a 2 s clip still sounds only if it loops.
        const bool music = field.name == "menuMusic" || field.name == "ingameMusic";
        // ClipFields pairs a name with a pointer to member, so naming the clip after its field
        // lets the tests find a field's sound in the record by a plain string.
        sound.*field.field = AudioClip::Sweep(std::string(field.name), AudioClip::Wave::Sine, 440, 440, music ? 2.0f : 0.5f);
    }
}

class SoundControllerTest : public ::testing::Test {
protected:
    SoundControllerTest() : audio(world.AddSystem<AudioSystem>()) {}

    // The batch holds back the component's wake-up until EndBatch, so the clips are in place
    // before the controller sets itself up. If an instance already exists, the returned controller
    // is already marked for destruction, and the reference is good only until the next tick.
    SoundController& Make(const std::string& name) {
        world.BeginBatch();
        auto& object = world.CreateObject(name);
        auto* sound = object.AddComponent<SoundController>();
        GiveClips(*sound);
        world.EndBatch();
        return *sound;
    }
    // The stored values are inverted: 0 means on and 1 means off. SetSwitches(true, false)
    // therefore stores 0 for sound and 1 for music.
    void SetSwitches(bool soundOn, bool musicOn) {
        PlayerPrefs::SetInt(PrefKey::IsSoundOn, soundOn ? 0 : 1);
        PlayerPrefs::SetInt(PrefKey::IsMusicOn, musicOn ? 0 : 1);
    }
    std::vector<std::string> Played() const {
        std::vector<std::string> out;
        for (const auto& r : audio.record()) out.push_back(r.clip);
        return out;
    }

    // Declaration order counts here. The world is built after the scoped preferences and torn down
    // before them, and audio comes last because its initialiser adds the system to the world.
    engine::ScopedPlayerPrefs prefs;
    engine::World world;
    AudioSystem& audio;
};

enum class Gate { Sound, Music, None };

// One row of the switch test: the method to call, the clip field it should play and the switch
// that should gate it.
struct Operation {
    const char* name;
    void (SoundController::*call)();
    const char* clip;
    Gate gate;
};

// ButtonClickPlay alone follows the sound switch. The other rows follow the music switch, even
// short effects such as shots and punches.
const Operation kOperations[] = {
    {"MenuMusicPlay", &SoundController::MenuMusicPlay, "menuMusic", Gate::Music},
    {"InGamePlay", &SoundController::InGamePlay, "ingameMusic", Gate::Music},
    {"ButtonClickPlay", &SoundController::ButtonClickPlay, "btnClickSound", Gate::Sound},
    {"CashCountSound", &SoundController::CashCountSound, "cashCountSound", Gate::Music},
    {"GameComplete", &SoundController::GameComplete, "gameComplete", Gate::Music},
    {"GameOverSound", &SoundController::GameOverSound, "gameOverMusic", Gate::Music},
    {"OnEnemyDeathSound", &SoundController::OnEnemyDeathSound, "enemyDeathSound_", Gate::Music},
    {"OnEnemyPunchRcvSound", &SoundController::OnEnemyPunchRcvSound, "enemyPunchRcv", Gate::Music},
    {"OnEnemyShootSound", &SoundController::OnEnemyShootSound, "enemyShoot", Gate::Music},
    {"OnPlayerDeathSound", &SoundController::OnPlayerDeathSound, "playerDeathSound_", Gate::Music},
    {"OnPlayerPunchRcvSound", &SoundController::OnPlayerPunchRcvSound, "playerPunchRcv", Gate::Music},
    {"OnPlayerShootSound", &SoundController::OnPlayerShootSound, "playerShoot", Gate::Music},
};

// One controller serves all four switch settings, so a switch value cached at set-up would fail as
// soon as the settings change.
TEST_F(SoundControllerTest, EachSoundFollowsItsSwitchReadAtTheCall) {
    SoundController& sound = Make("SoundController");
    for (bool soundOn : {true, false}) {
        for (bool musicOn : {true, false}) {
            SetSwitches(soundOn, musicOn);
            for (const Operation& op : kOperations) {
                // Each call starts with no loop running and an empty record, so whatever is found
                // afterwards comes from that call.
                sound.StopMusicPlay();
                audio.ClearRecord();
                (sound.*op.call)();
                const bool open = op.gate == Gate::Sound ? soundOn : musicOn;
                EXPECT_EQ(audio.Played(op.clip), open)
                    << op.name << " with sound " << (soundOn ? "on" : "off") << ", music " << (musicOn ? "on" : "off");
                // At most one, not exactly one, because a closed switch leaves the record empty.
                // With the check above, an open switch means one start, of the right clip.
                EXPECT_LE(audio.record().size(), 1u) << op.name << " plays its own clip only";
            }
        }
    }
}

// No switch is set here and the sounds still play, so a switch left unset counts as on.
TEST_F(SoundControllerTest, LoopsPlayOnTheLoopSourceAtTheirVolumesAndEffectsAsOneShotsAtFullScale) {
    SoundController& sound = Make("SoundController");
    sound.MenuMusicPlay();
    ASSERT_EQ(audio.record().size(), 1u);
    EXPECT_FLOAT_EQ(audio.record()[0].volume, 0.5f);
    EXPECT_TRUE(audio.record()[0].loop);
    EXPECT_FALSE(audio.record()[0].oneShot);
    EXPECT_TRUE(sound.audioLoop->isPlaying());
    EXPECT_EQ(sound.audioLoop->clip, sound.menuMusic);

    sound.InGamePlay();
    ASSERT_EQ(audio.record().size(), 2u);
    EXPECT_EQ(audio.record()[1].clip, "ingameMusic");
    EXPECT_FLOAT_EQ(audio.record()[1].volume, 0.3f);
    // Voices that are not one-shots are the loops. The menu loop must have given way when
    // InGamePlay started, or there would be two.
    EXPECT_EQ(std::count_if(audio.voices().begin(), audio.voices().end(), [](auto& v) { return !v.oneShot; }), 1)
        << "one music loop at a time";

    for (int i = 0; i < 3; ++i) sound.CashCountSound();
    sound.ButtonClickPlay();
    // Entries 0 and 1 are the two music starts, so the effects begin at index 2.
    for (size_t i = 2; i < audio.record().size(); ++i) {
        EXPECT_TRUE(audio.record()[i].oneShot);
        EXPECT_FLOAT_EQ(audio.record()[i].volume, 1.0f);
    }
    // Three cash counts, one button click and the music loop make five. No tick has run yet, so
    // none of them has had time to end.
    EXPECT_EQ(audio.voices().size(), 5u) << "the one-shots overlap each other and the loop";

    // The loop keeps going over the length of its clip.
    for (int i = 0; i < 150; ++i) world.Tick(1.0 / 60);
    EXPECT_TRUE(sound.audioLoop->isPlaying());
    EXPECT_EQ(audio.voices().size(), 1u);
}

// The two music methods differ when music is off: MenuMusicPlay does nothing at all, while
// InGamePlay still stops the running loop before it declines to start its own.
TEST_F(SoundControllerTest, InGamePlayWithMusicOffStopsTheRunningLoopAndStartsNone) {
    SoundController& sound = Make("SoundController");
    sound.MenuMusicPlay();
    ASSERT_TRUE(sound.audioLoop->isPlaying());

    SetSwitches(true, false);
    sound.MenuMusicPlay();
    EXPECT_TRUE(sound.audioLoop->isPlaying()) << "MenuMusicPlay with music off leaves the loop alone";
    // Drops the first menu start, so the empty record checked from here on covers the calls made
    // with music off.
    audio.ClearRecord();
    sound.InGamePlay();
    EXPECT_FALSE(sound.audioLoop->isPlaying());
    EXPECT_TRUE(audio.record().empty());

    SetSwitches(false, false);
    sound.MenuMusicPlay();
    sound.StopMusicPlay();  // ungated
    EXPECT_FALSE(sound.audioLoop->isPlaying());
    EXPECT_TRUE(audio.record().empty());
}

TEST_F(SoundControllerTest, AControllerWithoutSourcesGetsItsOwnAndWiredSourcesAreUsed) {
    SoundController& plain = Make("SoundController");
    ASSERT_TRUE(plain.audioLoop);
    ASSERT_TRUE(plain.audioPlayOneShoot);
    EXPECT_NE(plain.audioLoop.Get(), plain.audioPlayOneShoot.Get());
    EXPECT_EQ(&plain.audioLoop->gameObject(), &plain.gameObject());
    // The plain controller has to be gone before the wired one wakes, or the wired one would be
    // taken for a copy and destroy itself. The zero-length tick carries out the destruction.
    world.Destroy(plain.gameObject());
    world.Tick(0);

    world.BeginBatch();
    auto& root = world.CreateObject("Sound");
    auto& music = world.CreateObject("music", &root.transform());
    auto& effects = world.CreateObject("effects", &root.transform());
    auto* sound = root.AddComponent<SoundController>();
    GiveClips(*sound);
    // Both handles are set inside the batch, before the controller wakes and would otherwise make
    // sources of its own.
    sound->audioLoop = engine::Handle<engine::AudioSource>(music.AddComponent<engine::AudioSource>());
    sound->audioPlayOneShoot = engine::Handle<engine::AudioSource>(effects.AddComponent<engine::AudioSource>());
    world.EndBatch();
    ASSERT_EQ(SoundController::instance_(world), sound);
    sound->MenuMusicPlay();
    sound->ButtonClickPlay();
    ASSERT_EQ(audio.record().size(), 2u);
    EXPECT_EQ(audio.record()[0].source, "Sound/music");
    EXPECT_TRUE(audio.record()[0].loop) << "the music loops on a wired source too";
    EXPECT_EQ(audio.record()[1].source, "Sound/effects");
    // Sources are recorded by object path, and the root itself ends up with none: nothing was
    // added beside the wired ones.
    EXPECT_EQ(root.GetComponents<engine::AudioSource>().size(), 0u);
}

TEST_F(SoundControllerTest, TheFirstControllerSurvivesASceneLoadWithItsLoopAndTheSceneCopyGoes) {
    // Both scenes build a controller of the same name, so loading the second one brings in a rival
    // to the one that persisted.
    auto build = [this](engine::World&) { Make("SoundController"); };
    world.RegisterScene("MainMenu", build);
    world.RegisterScene("GamePlay", build);
    ASSERT_TRUE(world.LoadSceneNow("MainMenu"));
    world.Tick(0);
    SoundController* first = SoundController::instance_(world);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->gameObject().persistent());
    first->MenuMusicPlay();
    world.Tick(0.5);

    ASSERT_TRUE(world.LoadScene("GamePlay"));
    world.Tick(1.0 / 60);  // the load happens at the end of this frame
    EXPECT_EQ(world.activeSceneName(), "GamePlay");
    EXPECT_EQ(SoundController::instance_(world), first);
    // The type search already leaves out the copy awaiting destruction. The name search waits for
    // the next tick, when the object is really gone.
    EXPECT_EQ(world.FindObjectsOfType<SoundController>(), std::vector<SoundController*>{first})
        << "the copy is on its way out";
    world.Tick(1.0 / 60);
    EXPECT_EQ(world.FindAllByName("SoundController").size(), 1u);
    EXPECT_EQ(world.FindObjectsOfType<SoundController>(), std::vector<SoundController*>{first});

    EXPECT_TRUE(first->audioLoop->isPlaying());
    EXPECT_EQ(Played(), std::vector<std::string>{"menuMusic"}) << "the loop was not restarted";
    ASSERT_EQ(audio.voices().size(), 1u);
    // The voice was ticked for 0.5 s and then two frames of 1/60 s, about 0.533 s in all. A
    // restart during the load would show a smaller position.
    EXPECT_NEAR(audio.voices()[0].position, 0.5 + 2.0 / 60, 1e-9);
}

TEST_F(SoundControllerTest, ALaterCopyInTheSameSceneDestroysItselfAndANewOneTakesOverOnceTheFirstIsGone) {
    SoundController& first = Make("first");
    SoundController& second = Make("second");
    EXPECT_EQ(SoundController::instance_(world), &first);
    EXPECT_TRUE(second.gameObject().destroyPending());
    // The copy gives up before creating sources, so its handle stays empty.
    EXPECT_FALSE(second.audioLoop) << "the copy does not set itself up";
    world.Tick(0);
    EXPECT_TRUE(world.FindAllByName("second").empty());

    // The instance is free again once the destruction has been carried out, after which the
    // reference to the first controller must not be used.
    world.Destroy(first.gameObject());
    world.Tick(0);
    EXPECT_FALSE(SoundController::instance_(world));
    SoundController& third = Make("third");
    EXPECT_EQ(SoundController::instance_(world), &third);
    EXPECT_FALSE(third.gameObject().destroyPending());
}

// A leftover from the ended world would make the new controller look like a copy and mark it for
// destruction.
TEST(SoundControllerWorldsTest, AControllerOfAWorldThatEndedIsNoLongerTheInstance) {
    {
        engine::World old;
        old.CreateObject("SoundController").AddComponent<SoundController>();
        ASSERT_TRUE(SoundController::instance_(old));
    }
    engine::World next;
    EXPECT_FALSE(SoundController::instance_(next));
    auto* sound = next.CreateObject("SoundController").AddComponent<SoundController>();
    EXPECT_EQ(SoundController::instance_(next), sound);
    EXPECT_FALSE(sound->gameObject().destroyPending());
}

}  // namespace
}  // namespace game
