/*
 * Runs the level's panels and the ways out of it: loading display, mission briefing, pause,
 * failure, completion, retry, next level, home and rating. Start finds the level and sound
 * controllers that the button handlers use, and hides the pause button until ObjectiveWait_Off
 * closes the briefing and starts the timer. Handlers that load a scene first pass through
 * BeginExit, which admits one exit per scene load, then restore the time scale before loading. The
 * level number is read from both the session and the stored preferences, and the two serve
 * different purposes.
 */
#include "game/gameplay/Pause.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/UI.h"
#include "game/gameplay/Constant.h"
#include "game/gameplay/CutSceneController.h"
#include "game/gameplay/GameController_.h"
#include "game/gameplay/LevelManager.h"
#include "game/gameplay/PluginCalls.h"
#include "game/gameplay/SceneNames.h"
#include "game/gameplay/SoundController.h"
#include "game/gameplay/TypeWriterEffect.h"
#include "game/session/GameSession.h"
#include "platform/locomotion/InputNames.h"
#include "platform/virtual_input/VirtualInput.h"

namespace game {

using engine::GameObject;
using engine::PlayerPrefs;

namespace {
// Used for event names only; it reads the stored preference, not the session's selected level, and
// gives "0" when nothing is stored.
std::string StoredLevelNo() { return std::to_string(PlayerPrefs::GetInt(PrefKey::LevelNo, 0)); }
}  // namespace

// An empty handle is ignored, so a panel left unset does not stop the rest of a handler.
void Pause::Show(const engine::Handle<GameObject>& object, bool shown) {
    if (GameObject* o = object.Get()) o->SetActive(shown);
}

void Pause::ClickSound() {
    if (SoundController* sound = soundController.Get()) sound->ButtonClickPlay();
}

// Blocks a second exit while one is pending. If the load count is 3 at the first press, further
// presses are refused while it stays 3; once it changes, a new exit is accepted.
bool Pause::BeginExit() {
    if (exitQueued_ && exitLoadCount_ == world().sceneLoadCount()) return false;
    exitQueued_ = true;
    exitLoadCount_ = world().sceneLoadCount();
    return true;
}

void Pause::Start() {
    if (auto* input = world().GetSystem<platform::virtual_input::VirtualInput>()) {
        namespace names = platform::locomotion;
        for (const char* axis : {names::kHorizontalAxis, names::kVerticalAxis, names::kAnalogXAxis, names::kAnalogYAxis})
            input->UnRegisterAxis(axis);
        for (const char* button : {names::kJumpButton, names::kFlyButton}) input->UnRegisterButton(button);
    }
    // A controller already assigned is kept; the search only fills an empty handle.
    if (!levelManager) levelManager = engine::HandleOf(world().FindObjectOfType<LevelManager>());
    if (!soundController) {
        SoundController* sound = SoundController::instance_(world());
        if (!sound) sound = world().FindObjectOfType<SoundController>();
        soundController = engine::HandleOf(sound);
    }
    if (SoundController* sound = soundController.Get()) {
        sound->StopMusicPlay();
        sound->InGamePlay();
    }
    Show(pauseButton, false);
}

void Pause::Update() {
    // The last step may pass 100: 99.6 plus 0.5 shows "100%" for that frame, and "Done" appears on
    // the next. Truncation keeps 99.6 at "99%".
    if (currentAmount < 100) {
        currentAmount += speed * static_cast<float>(world().time().deltaTime);
        if (engine::Text* label = TextIndicator.Get())
            label->text = std::to_string(static_cast<int>(std::trunc(currentAmount))) + "%";
        Show(TextLoading, true);
    } else {
        Show(TextLoading, true);
        if (engine::Text* label = TextIndicator.Get()) label->text = "Done";
    }
    if (engine::Image* bar = loadingBar.Get()) bar->fillAmount = currentAmount / 100.0f;
}

// Levels count from 1 and the list from 0, so level 1 reads entry 0. A number out of range or an
// empty entry is logged and gives an empty text.
std::string Pause::MissionText(int number) const {
    if (number >= 1 && number <= static_cast<int>(missionTexts.size()) && !missionTexts[static_cast<std::size_t>(number - 1)].empty())
        return missionTexts[static_cast<std::size_t>(number - 1)];
    engine::Log::Error("Pause (level " + std::to_string(number) + "): missionTexts[" + std::to_string(number - 1) +
                       "] is not set (" + std::to_string(missionTexts.size()) + " entries); no mission text is shown");
    return {};
}

// The panel and minimap appear at once, while the mission text follows after the routine's delay.
void Pause::ObjectiveWait() {
    StartCoroutine(StoryTheme());
    Show(miniMap, true);
    Show(objectiveWait, true);
}

engine::Routine Pause::StoryTheme() {
    const int n = GameSession::Of(world()).selectedLevel;
    // Outside a valid level the routine ends before its wait, so no missing-text error is logged.
    if (!GameSession::Of(world()).IsLevel(n)) co_return;
    co_await engine::WaitForSeconds(kStoryDelay);
    if (engine::Text* label = storyText.Get()) {
        // The full text is set before the typewriter starts; without a typewriter it simply stays
        // visible.
        label->text = MissionText(n);
        if (auto* typewriter = label->gameObject().GetComponent<TypeWriterEffect>())
            StartCoroutine(typewriter->PlayText());
        else
            engine::Log::Error("Pause: storyText has no typewriter; the mission text is shown at once");
    } else {
        engine::Log::Error("Pause: storyText is not set; no mission text is shown");
    }
    co_await engine::WaitForSeconds(kStoryHold);
}

// Hands control to the player: time runs at normal speed, the controls and pause button appear,
// and the level timer starts last.
void Pause::ObjectiveWait_Off() {
    ClickSound();
    world().time().timeScale = 1;
    Show(objectiveWait, false);
    Show(scutSceneSkipBtn, false);
    AssignJetButton();
    Show(controlsEnable, true);
    Show(eventSystemObject, true);
    Show(pauseButton, true);
    GameController_::timerStart(world()) = true;
}

void Pause::AssignJetButton() {
    GameObject* controls = controlsEnable.Get();
    // The button is found by position, so reordering the control panel's children breaks the
    // jetpack switch. The count is checked before child 2 is fetched.
    engine::Button* button = controls && controls->transform().childCount() > 2
                                 ? controls->transform().GetChild(2)->gameObject().GetComponent<engine::Button>()
                                 : nullptr;
    if (!button) {
        engine::Log::Error("Pause: controlsEnable has no jetpack button on its child 2; the jetpack cannot be switched");
        return;
    }
    // The panel may close more than once in a scene's life; one listener is enough.
    if (jetButtonWired_) return;
    jetButtonWired_ = true;
    // The listener holds its own copy of the handle and tests it at each press. It therefore copes
    // with a vanished manager, but does not see a later change to levelManager.
    button->onClick.AddListener([manager = levelManager] {
        if (LevelManager* m = manager.Get()) m->AssignJet();
    });
}

void Pause::SkipCutScene() {
    Show(scutSceneSkipBtn, false);
    // Set before the cut scene is told to skip, and set even when no manager or cut scene is
    // found.
    LevelManager::isSkipTrue(world()) = true;
    LevelManager* manager = levelManager.Get();
    if (!manager) manager = world().FindObjectOfType<LevelManager>();
    if (CutSceneController* cut = manager ? manager->GetCutScene() : nullptr) cut->SkipFirstCutScene();
}

// Resume is the counterpart: it restores the time scale, the in-game sound and the banner that are
// changed here.
void Pause::PausePanel() {
    if (SoundController* sound = soundController.Get()) {
        sound->ButtonClickPlay();
        sound->StopMusicPlay();
    }
    world().time().timeScale = kPausedTimeScale;
    ShowAds();
    Show(pausePanel, true);
    ShowInterstitial(world(), "Pause");
    LogEvent(world(), "GamePlay_Pause_clk");
}

void Pause::Resume() {
    HideAds();
    if (SoundController* sound = soundController.Get()) {
        sound->ButtonClickPlay();
        sound->InGamePlay();
    }
    world().time().timeScale = 1;
    Show(pausePanel, false);
}

// The time scale is left alone here; Retry and Home set it to 1 on the way out.
void Pause::GameOver() {
    isGameOver = true;
    if (SoundController* sound = soundController.Get()) {
        sound->GameOverSound();
        sound->StopMusicPlay();
    }
    ShowInterstitial(world(), "Game_Over");
    ShowAds();
    LogEvent(world(), "Level_" + StoredLevelNo() + "_Fail");
    Show(gameOver, true);
}

void Pause::GameComplete() {
    Show(completepanel, true);
    ShowAds();
    Show(gameComplete, true);
    if (SoundController* sound = soundController.Get()) sound->StopMusicPlay();
}

// `state` only picks the logged event: true for a retry after failing, false for a restart from
// the pause panel. The selected level is unchanged, so the same one loads again.
void Pause::Retry(bool state) {
    if (!BeginExit()) return;
    HideAds();
    ClickSound();
    world().time().timeScale = 1;
    LogEvent(world(), state ? "Level_" + StoredLevelNo() + "_Fail_Retry" : std::string("Pause_Restart_clk"));
    ShowInterstitial(world(), "RetryBtn");
    world().UnloadUnusedAssets();
    world().LoadScene(kSceneGamePlay);
}

void Pause::Retry_OnComplet() {
    if (!BeginExit()) return;
    HideAds();
    ClickSound();
    LogEvent(world(), "Level_" + StoredLevelNo() + "_Complete_Restart");
    ShowInterstitial(world(), "RetryBtn");
    world().time().timeScale = 1;
    // The level to replay comes from the PrevLevel preference and must be selected before the
    // scene loads.
    GameSession::Of(world()).selectedLevel = PlayerPrefs::GetInt(PrefKey::PrevLevel, 0);
    world().UnloadUnusedAssets();
    world().LoadScene(kSceneGamePlay);
}

void Pause::NextLevel() {
    if (!BeginExit()) return;
    HideAds();
    ClickSound();
    const int n = GameSession::Of(world()).selectedLevel;
    // Progress is stored only for an unlocked level; the scene still loads otherwise.
    if (n <= PlayerPrefs::GetInt(PrefKey::TotalLevelsUnlock, 0)) PlayerPrefs::SetInt(PrefKey::LevelNo, n);
    world().time().timeScale = 1;
    world().UnloadUnusedAssets();
    // The selected level is already the one to play next, as nothing here advances it. With 10
    // levels, 10 loads the game scene and 11 the ending.
    if (n - 1 >= GameSession::Of(world()).levelCount())
        world().LoadScene(kSceneNameEnding);
    else
        world().LoadScene(kSceneGamePlay);
}

void Pause::Home() {
    if (!BeginExit()) return;
    HideAds();
    ClickSound();
    ShowInterstitial(world(), "HomeBtn");
    LoadingDelay();
    world().time().timeScale = 1;
    world().UnloadUnusedAssets();
    // The ending is shown only after the final level is completed; otherwise home is the opening
    // scene.
    world().LoadScene(LastLevelCompleted() ? kSceneNameEnding : kSceneNameOpeningCutScene);
}

bool Pause::LastLevelCompleted() {
    const GameController_* controller = GameController_::Instance(world());
    // currentLevel counts from 0, so with 10 levels the last is 9. Without a controller the answer
    // is false.
    return controller && controller->levelCompleted() && controller->currentLevel + 1 >= GameSession::Of(world()).levelCount();
}

// Logs the press only; leaving is done by Home.
void Pause::HomeBtnAnayltics(bool state) { LogEvent(world(), state ? "Pause_Home_clk" : "lvl_cmplt_Home_clk"); }

void Pause::RateUsPanel() { Show(rateUsPanel, true); }

void Pause::RateUsPanel_Off() {
    Show(completepanel, true);
    Show(rateUsPanel, false);
}

// Trailing slashes are stripped so that exactly one separates the base from the path.
std::string Pause::StorePageAddress() {
    std::string base = storeWebAddress;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/store/apps/details?id=" + world().application().identifier;
}

// The completion panel returns whether or not the store page could be opened.
void Pause::GoTorateUS_OnComplete() {
    Show(completepanel, true);
    if (storeWebAddress.empty())
        engine::Log::Error("Pause: storeWebAddress is not set; the store page is not opened");
    else
        world().application().OpenURL(StorePageAddress());
    Show(rateUsPanel, false);
}

engine::Routine Pause::FadeInOut() {
    // Started on the level controller; this component may be gone by the time the wait ends.
    engine::Handle<GameObject> overlay = fadeInOut;
    Show(overlay, true);
    co_await engine::WaitForSeconds(kFadeSeconds);
    // After the wait only the local handle is used, and Show ignores it if the overlay has gone.
    Show(overlay, false);
}

void Pause::LoadingDelay() { Show(Loading_img, true); }

// Takes the banner down while a panel is open; HideAds puts it back on resuming or leaving.
void Pause::ShowAds() { HideBanner(world()); }

void Pause::HideAds() { ShowBanner(world()); }

}  // namespace game
