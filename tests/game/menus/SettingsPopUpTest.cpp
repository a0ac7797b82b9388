// The settings popup: the two switches with their inverted stored sense and their sounds, the
// quality buttons with their events, the redraw from the store, a bad stored quality, and the
// popup without a sound controller.
#include "game/menus/SettingsPopUp.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/gameplay/Constant.h"
#include "game/gameplay/PluginCalls.h"
#include "game/gameplay/SoundController.h"

namespace game {
namespace {

using engine::GameObject;
using engine::PlayerPrefs;

// Two distinct pictures: what a chosen and an unchosen quality button show.
engine::UISprite Picture(int width) {
    // The shared pointer is what tells pictures apart: every call allocates a new one, so two
    // pictures differ in `source` even if their widths are equal.
    return {std::make_shared<const int>(width), width, 10};
}

// A world with the popup as a menu lays it out, and what the tests read of it.
struct PopupScene {
    // The record of plugin requests is not part of the world, so events left by an earlier scene
    // are dropped here before the new one sends its own.
    PopupScene() : audio(world.AddSystem<engine::AudioSystem>()) { ClearPluginRequests(); }

    // Tests that want sound call this before MakePopup(), so the controller exists when the popup
    // starts. Without it `sound` stays null.
    void MakeSoundController() {
        world.BeginBatch();
        sound = world.CreateObject("SoundController").AddComponent<SoundController>();
        // Naming each clip after its field is what lets Count() and LoopPlaying() look for
        // "btnClickSound" or "menuMusic".
        for (const auto& field : SoundController::ClipFields())
            sound->*field.field = engine::AudioClip::Sweep(std::string(field.name), engine::AudioClip::Wave::Sine, 440, 440, 2.0f);
        world.EndBatch();
    }

    // The popup as a menu lays it out: each switch holds its off and on looks, each quality
    // button its image. Shown at once unless `shown` is false.
    void MakePopup(bool shown = true) {
        // The batch lets the popup receive all its images before it starts.
        world.BeginBatch();
        panel = &world.CreateObject("settingPanel");
        popup = panel->AddComponent<SettingsPopUp>();
        GameObject& soundBtn = world.CreateObject("SoundBtnClick", &panel->transform());
        GameObject& musicBtn = world.CreateObject("MusicBtnClick", &panel->transform());
        // Index 0 is the off look and index 1 the on look. Both are created active, so a switch
        // that has not been drawn yet reads as "both".
        for (int i = 0; i < 2; ++i) {
            popup->soundButtonImages[i] = engine::HandleOf(&world.CreateObject("soundButtonImages[" + std::to_string(i) + "]", &soundBtn.transform()));
            popup->musicButtonImages[i] = engine::HandleOf(&world.CreateObject("musicButtonImages[" + std::to_string(i) + "]", &musicBtn.transform()));
        }
        for (int i = 0; i < 3; ++i) {
            GameObject& button = world.CreateObject("SetQualityButton(" + std::to_string(i) + ")", &panel->transform());
            // The image starts without a picture, which ChosenQuality() reports as -1 until the
            // popup draws the buttons.
            images[i] = world.CreateObject("qualityImages[" + std::to_string(i) + "]", &button.transform()).AddComponent<engine::Image>();
            popup->qualityImages[i] = engine::HandleOf(images[i]);
        }
        // The order matters: the picture for the chosen button comes first, the one for the rest
        // second.
        popup->qualitySprites = {chosen, other};
        // This must happen before the batch ends, or a popup meant to stay hidden would be shown
        // and draw itself.
        panel->SetActive(shown);
        world.EndBatch();
        // Runs the first frame, in which a visible popup applies the saved quality to the engine.
        world.Tick(1.0 / 60);
    }

    bool Shown(int index, bool music) const {
        const auto& looks = music ? popup->musicButtonImages : popup->soundButtonImages;
        // Reads the look's own state and not that of its parents, so it also answers while the
        // popup is hidden.
        return looks[index]->activeSelf();
    }
    // Which switch look is up: "on", "off", or "both"/"none" when the pair disagrees.
    std::string Look(bool music) const {
        const bool off = Shown(0, music), on = Shown(1, music);
        return on && !off ? "on" : off && !on ? "off" : on ? "both" : "none";
    }
    // The quality button showing the chosen picture, -1 when none or more than one does.
    int ChosenQuality() const {
        int found = -1;
        for (int i = 0; i < 3; ++i) {
            if (images[i]->sprite.source == chosen.source) {
                if (found != -1) return -1;
                found = i;
            } else if (images[i]->sprite.source != other.source) {
                // A button showing neither picture also gives -1. A result from 0 to 2 therefore
                // means that one button shows the chosen picture and the two others show the other
                // one.
                return -1;
            }
        }
        return found;
    }
    // The count runs over the whole life of the scene and is not reset, so tests expect growing
    // totals.
    int Clicks() const { return Count("btnClickSound"); }
    int Count(std::string_view clip) const {
        int n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const auto& r : audio.record()) n += r.clip == clip;
        return n;
    }
    // Call it only after MakeSoundController(), because `sound` is used without a null check. A
    // missing source, a stopped one, or one without a clip counts as not playing.
    bool LoopPlaying(std::string_view clip) const {
        const engine::AudioSource* loop = sound->audioLoop.Get();
        return loop && loop->isPlaying() && loop->clip && loop->clip->name() == clip;
    }

    // Declared above `audio`, which refers to a system added to this world and so needs it built
    // first.
    engine::World world;
    engine::AudioSystem& audio;
    SoundController* sound = nullptr;
    GameObject* panel = nullptr;
    SettingsPopUp* popup = nullptr;
    engine::Image* images[3] = {};
    engine::UISprite chosen = Picture(1), other = Picture(2);
};

// The store sits in a base class because bases are built in the order they are listed. As a member
// of the fixture it would be made only after PopupScene, and so after the world.
struct WithStore {
    engine::ScopedPlayerPrefs prefs;
};

// The store is bound before the scene is made and outlives it.
class SettingsPopUpTest : public ::testing::Test, protected WithStore, public PopupScene {};

TEST_F(SettingsPopUpTest, AFreshInstallShowsBothSwitchesOnAndMediumQuality) {
    MakeSoundController();
    // Level 0 is set first so that the level 1 expected below can only come from the popup.
    world.application().SetQualityLevel(0);
    MakePopup();
    EXPECT_EQ(Look(false), "on");
    EXPECT_EQ(Look(true), "on");
    EXPECT_EQ(ChosenQuality(), 1);
    EXPECT_EQ(world.application().GetQualityLevel(), 1);
    EXPECT_FALSE(PlayerPrefs::HasKey(PrefKey::QualityLevel)) << "starting only reads the store";
}

// Showing the popup and starting it are two steps: the looks are drawn at once when it becomes
// active, while the engine's quality level changes only in the next frame.
TEST_F(SettingsPopUpTest, TheStartAppliesTheSavedValuesOnceTheLooksFollowTheStore) {
    struct Case {
        int sound, music, quality;
        const char *soundLook, *musicLook;
        int chosenButton;
    };
    const Case cases[] = {
        {1, 0, 0, "off", "on", 0},
        {0, 1, 2, "on", "off", 2},
        {5, 7, 1, "off", "off", 1},  // any value but 0 is off
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sound " << c.sound << " music " << c.music << " quality " << c.quality);
        // Every case gets its own store and its own scene, so no value or picture carries over.
        // The fixture's own scene is not used here.
        engine::ScopedPlayerPrefs store;
        PlayerPrefs::SetInt(PrefKey::IsSoundOn, c.sound);
        PlayerPrefs::SetInt(PrefKey::IsMusicOn, c.music);
        PlayerPrefs::SetInt(PrefKey::QualityLevel, c.quality);
        // The popup waits, hidden, until the menu shows it.
        PopupScene scene;
        scene.MakePopup(false);
        EXPECT_EQ(scene.Look(false), "both") << "nothing drawn before the popup starts";
        EXPECT_EQ(scene.ChosenQuality(), -1);
        // The engine is put on a level other than the saved one: 0 when 1 is saved, otherwise 1.
        // Only then can the checks before and after the tick show when the saved level is applied.
        scene.world.application().SetQualityLevel(c.quality == 1 ? 0 : 1);
        scene.panel->SetActive(true);
        EXPECT_EQ(scene.Look(false), c.soundLook) << "drawn as it is shown, before its first frame";
        EXPECT_EQ(scene.Look(true), c.musicLook);
        EXPECT_EQ(scene.ChosenQuality(), c.chosenButton);
        EXPECT_NE(scene.world.application().GetQualityLevel(), c.quality) << "applied at the start";
        scene.world.Tick(1.0 / 60);
        EXPECT_EQ(scene.Look(false), c.soundLook);
        EXPECT_EQ(scene.Look(true), c.musicLook);
        EXPECT_EQ(scene.ChosenQuality(), c.chosenButton);
        EXPECT_EQ(scene.world.application().GetQualityLevel(), c.quality);
    }
}

TEST_F(SettingsPopUpTest, TheSoundSwitchFlipsTheStoredValueAndClicksOnlyWhenSwitchedOn) {
    MakeSoundController();
    MakePopup();
    // Nothing is stored yet, which counts as on, so the first press stores 1, meaning off. Whether
    // the click is heard depends on the new value.
    popup->SoundBtnClick();
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKey::IsSoundOn, -1), 1);
    EXPECT_EQ(Look(false), "off");
    EXPECT_EQ(Clicks(), 0) << "switched off: silent";
    popup->SoundBtnClick();
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKey::IsSoundOn, -1), 0);
    EXPECT_EQ(Look(false), "on");
    EXPECT_EQ(Clicks(), 1) << "switched on: heard";
    EXPECT_EQ(Look(true), "on") << "the music switch is not touched";

    // Any value but 0 is off, so the flip gives 0 and not some number derived from 5, and the
    // press is heard as a switch to on.
    PlayerPrefs::SetInt(PrefKey::IsSoundOn, 5);  // hand-edited: reads as off
    popup->SoundBtnClick();
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKey::IsSoundOn, -1), 0);
    EXPECT_EQ(Clicks(), 2);
}

TEST_F(SettingsPopUpTest, TheMusicSwitchStopsTheLoopOrStartsTheMenuMusic) {
    MakeSoundController();
    // Starting from the in-game loop shows that switching the music back on does not resume the
    // earlier track.
    sound->InGamePlay();  // shown outside the main menu, over the in-game loop
    MakePopup();
    ASSERT_TRUE(LoopPlaying("ingameMusic"));

    popup->MusicBtnClick();
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKey::IsMusicOn, -1), 1);
    EXPECT_FALSE(sound->audioLoop->isPlaying());
    EXPECT_EQ(Look(true), "off");
    EXPECT_EQ(Clicks(), 1) << "the click follows the sound switch";

    popup->MusicBtnClick();
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKey::IsMusicOn, -1), 0);
    EXPECT_TRUE(LoopPlaying("menuMusic")) << "switching music on always starts the menu music";
    EXPECT_FLOAT_EQ(sound->audioLoop->volume, SoundController::kMenuMusicVolume);
    EXPECT_EQ(Look(true), "on");
    EXPECT_EQ(Clicks(), 2);

    // With the sound stored as off the total stays at 2, although the music switch still does its
    // work.
    PlayerPrefs::SetInt(PrefKey::IsSoundOn, 1);
    popup->MusicBtnClick();
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKey::IsMusicOn, -1), 1);
    EXPECT_EQ(Clicks(), 2) << "sound off: no click, the music still switches";
    EXPECT_FALSE(sound->audioLoop->isPlaying());
}

TEST_F(SettingsPopUpTest, QualityButtonsSetTheEngineSaveAndSendTheirEvents) {
    struct Case {
        int index;
        const char* event;
    };
    // The order makes each press a real change: the popup starts on 1, then goes to 2, 0 and 1.
    const Case cases[] = {{2, "Display_Quality_High"}, {0, "Display_Quality_Low"}, {1, "Display_Quality_Medium"}};
    MakePopup();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // Emptied before each press, so the list compared below holds the events of this press
        // alone.
        ClearPluginRequests();
        popup->SetQualityButton(c.index);
        EXPECT_EQ(world.application().GetQualityLevel(), c.index);
        EXPECT_EQ(PlayerPrefs::GetInt(PrefKey::QualityLevel, -1), c.index);
        EXPECT_EQ(LoggedEvents(), std::vector<std::string>{c.event});
        EXPECT_EQ(ChosenQuality(), c.index);
    }
}

TEST_F(SettingsPopUpTest, AnIndexOutsideTheThreeSendsNoEventAndLeavesTheButtons) {
    MakePopup();
    popup->SetQualityButton(2);
    ClearPluginRequests();
    // The bad index is stored as given, but the pictures keep the last good choice, 2. The engine
    // level is checked after the loop, so it reflects -1, the last index, which ends at level 0.
    for (int index : {3, -1}) {
        popup->SetQualityButton(index);
        EXPECT_EQ(PlayerPrefs::GetInt(PrefKey::QualityLevel, 99), index);
        EXPECT_EQ(ChosenQuality(), 2) << index;
    }
    EXPECT_TRUE(LoggedEvents().empty());
    EXPECT_EQ(world.application().GetQualityLevel(), 0) << "the engine keeps the nearest level it has";
}

TEST_F(SettingsPopUpTest, AStoredQualityOutsideTheThreeIsLoggedAndLeftInTheStore) {
    struct Case {
        int stored;
        int engineLevel;
    };
    // The engine ends at the nearest level: 5 gives 2 and -3 gives 0, while the store keeps the
    // number it had.
    for (const Case c : {Case{5, 2}, Case{-3, 0}}) {
        SCOPED_TRACE(c.stored);
        PlayerPrefs::SetInt(PrefKey::QualityLevel, c.stored);
        engine::ScopedLogCapture log;
        // Both the value and the log capture have to be in place before the popup starts, since
        // the message is written then. A new scene for each case means that its images have no
        // picture yet.
        PopupScene scene;
        scene.MakePopup();
        EXPECT_EQ(scene.world.application().GetQualityLevel(), c.engineLevel);
        EXPECT_EQ(PlayerPrefs::GetInt(PrefKey::QualityLevel, 1), c.stored);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "SettingsPopUp: the saved QualityLevel " + std::to_string(c.stored)));
        for (engine::Image* image : scene.images) EXPECT_FALSE(image->sprite) << "the buttons are left as they are";
        EXPECT_EQ(scene.Look(false), "on") << "the switches are still drawn";
        scene.popup->SetQualityButton(1);
        EXPECT_EQ(scene.ChosenQuality(), 1) << "a choice mends it";
    }
}

// Here `sound` is null, so the checks use the store, the looks and the audio record, and not the
// loop.
TEST_F(SettingsPopUpTest, WithoutASoundControllerTheSwitchesAreStillSavedAndDrawn) {
    MakePopup();
    popup->SoundBtnClick();
    popup->MusicBtnClick();
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKey::IsSoundOn, 0), 1);
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKey::IsMusicOn, 0), 1);
    EXPECT_EQ(Look(false), "off");
    EXPECT_EQ(Look(true), "off");
    popup->CloseBtnClick();
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(audio.record().empty());
}

TEST_F(SettingsPopUpTest, CloseClicksAndHidesThePopupOnly) {
    MakeSoundController();
    // A neighbour of the popup, there to show that closing hides the popup's own panel and nothing
    // beside it.
    GameObject& menu = world.CreateObject("mainMenuPanel");
    MakePopup();
    popup->CloseBtnClick();
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(menu.activeSelf());
    EXPECT_EQ(Clicks(), 1);
}

}  // namespace
}  // namespace game
