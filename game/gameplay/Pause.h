// The in-level screens of the game scene, on its UI root (the object named "UI"): the objective
// panel with the level's mission text, pause, game over, the completion panel and its buttons,
// the in-level rate prompt, the fade shown while the player is moved, and the loading bar. It
// owns the time scale during a level (1 playing, 0.01 paused, 0 from completion), asks for
// interstitials and the banner, logs the analytics events, and makes the scene loads that
// leave the level: the game scene again by build index 2, and the way home (Home) through the
// opening cut-scene scene, which passes on to the main menu once the installation has shown its
// cut scene. Once the last level is complete, the completion panel's next level and home go to
// the ending ("Ending"), which passes on to the main menu.
//
// Once a button has queued a scene load, the other exits (and a second tap) are ignored until
// the load happens: one load, one interstitial, one event.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

class LevelManager;
class SoundController;

class Pause : public engine::Component {
public:
    engine::Handle<engine::GameObject> gameOver;
    engine::Handle<engine::GameObject> gameComplete;
    engine::Handle<engine::GameObject> pausePanel;
    engine::Handle<engine::GameObject> objectiveWait;
    engine::Handle<engine::GameObject> scutSceneSkipBtn;
    engine::Handle<engine::GameObject> completepanel;
    engine::Handle<engine::GameObject> fadeInOut;
    engine::Handle<engine::GameObject> watchVideoForRevive;
    engine::Handle<engine::GameObject> pauseButton;
    // The objective panel's close button; the mission text's typewriter shows it.
    engine::Handle<engine::GameObject> okBtn;
    engine::Handle<engine::GameObject> miniMap;
    engine::Handle<SoundController> soundController;
    engine::Handle<engine::Image> loadingBar;
    engine::Handle<engine::Text> TextIndicator;
    engine::Handle<engine::GameObject> TextLoading;
    // Loading progress in percent, 0..100, rising by `speed` percent a second.
    float currentAmount = 0;
    float speed = 50;
    engine::Handle<engine::GameObject> Loading_img;
    // The mission text label; its object carries the typewriter (TypeWriterEffect).
    engine::Handle<engine::Text> storyText;
    engine::Handle<LevelManager> levelManager;
    // The on-foot controls; child 2 is the jetpack button.
    engine::Handle<engine::GameObject> controlsEnable;
    engine::Handle<engine::GameObject> rateUsPanel;
    engine::Handle<engine::GameObject> eventSystemObject;
    // The mission texts by level number - 1, from the level content.
    std::vector<std::string> missionTexts;
    // The app store's web address ("https://play.google.com"), from the per-app settings.
    std::string storeWebAddress;
    // Set by GameOver().
    bool isGameOver = false;

    static constexpr float kPausedTimeScale = 0.01f;
    static constexpr double kStoryDelay = 1.0, kStoryHold = 2.0, kFadeSeconds = 2.0;

    // End of the opening cut scene: the mission text, the minimap and the objective panel.
    void ObjectiveWait();
    // The objective panel's button: play starts at time scale 1 and the countdown runs.
    void ObjectiveWait_Off();
    void AssignJetButton();
    // Hides the skip button and ends the level's opening cut scene now, if it still plays.
    void SkipCutScene();
    void PausePanel();
    void Resume();
    void GameOver();
    void GameComplete();
    // Retry from the pause panel (false) or the game-over panel (true).
    void Retry(bool state);
    void Retry_OnComplet();
    void NextLevel();
    void Home();
    void HomeBtnAnayltics(bool state);
    void RateUsPanel();
    void RateUsPanel_Off();
    void GoTorateUS_OnComplete();
    // Shows the fade overlay for 2 s of game time.
    engine::Routine FadeInOut();
    void LoadingDelay();
    // Types the mission text of LevelController.SelectedLevel.
    engine::Routine StoryTheme();
    // Hides the banner.
    void ShowAds();
    // Shows the banner.
    void HideAds();

    // The mission text of level `number`, or "" (logged) when there is none.
    std::string MissionText(int number) const;
    // The app's own page in the store.
    std::string StorePageAddress();

    void Start() override;
    void Update() override;

private:
    static void Show(const engine::Handle<engine::GameObject>& object, bool shown);
    void ClickSound();
    // The level controller has completed the last level.
    bool LastLevelCompleted();
    // False when a scene load is already queued by this component.
    bool BeginExit();
    bool jetButtonWired_ = false;
    bool exitQueued_ = false;
    int exitLoadCount_ = 0;
};

}  // namespace game
