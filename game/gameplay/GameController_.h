// The level controller of the game scene: builds the level the player chose (hero, vehicle,
// start points), switches the player from the hero to the vehicle at the pick-up, respawns the
// hero or the vehicle after a fall into water, runs the level's countdown, detects completion,
// rates it, saves the progress and runs the completion sequence (frozen game, completion
// panel, coin count-up, interstitial, analytics event).
//
// Countdown: `gameTimer` is the configured start of the level's countdown and is never changed;
// `timeLeft` starts from it at set-up and counts down in game time while `timerStart` is raised
// (from the objective panel's close to the closing cut scene), shown in `timerTxt`. It holds
// while the screen is faded out (the pick-up and the respawns) and while one of the level's cut
// scenes is shown: time the player cannot play is not taken from them. The rating
// is taken from `timeLeft` with the thresholds 25 and 15 s, so an untimed level is rated from
// `gameTimer` itself. When `timeLeft` reaches 0 the level is lost: `Pause::GameOver()` once. A
// lost level (by the countdown or any other call of `Pause::GameOver()`) does not complete
// afterwards, and a completed one completes once: a later signal credits nothing.
//
// The first play (FirstTimePlay 0, straight from the splash) also shows the banner, which the
// menu shows on every other way into a level.
//
// Bad configuration (a list without the entry the level needs, a level root without its start
// points, `SelectedLevel` outside the content's levels, a stored character outside its heroes) gives one error line
// naming the level and the field and the fallback said at the field; nothing is indexed past a
// list.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class Text;
class World;
}  // namespace engine
namespace platform::vehicle {
class VehicleCamera;
}
namespace platform::minimap {
class Minimap;
}
namespace platform::locomotion {
class OrbitCamera;
}

namespace game {

class LevelManager;
class Pause;
class SoundController;

class GameController_ : public engine::Component {
public:
    // The controller registered at set-up while it is alive; otherwise the first one found in
    // `world` (which then becomes the registered one); null when there is none.
    static GameController_* Instance(engine::World& world);

    // The heroes and vehicles by character index, one per hero of the content.
    std::vector<engine::Handle<engine::GameObject>> players;
    std::vector<engine::Handle<engine::GameObject>> vehicles;
    engine::Handle<engine::GameObject> environment;
    // The vehicle of levels 1 and 2, whatever the character.
    engine::Handle<engine::GameObject> ambulance;
    engine::Handle<engine::GameObject> currentPlayer, currentVehicle;
    // Root of the hero's rig and camera; hidden while driving and during cut scenes.
    engine::Handle<engine::GameObject> playerAndCamera;
    // Root of the on-screen driving controls.
    engine::Handle<engine::GameObject> rccControls;
    // The completion panel's star images.
    engine::Handle<engine::GameObject> img1, img2, img3;
    engine::Handle<platform::vehicle::VehicleCamera> rccCamera;
    // The hero rig's orbit camera and the minimap; both are pointed at `currentPlayer` at set-up
    // (the minimap at the vehicle from the pick-up on). May be empty.
    engine::Handle<platform::locomotion::OrbitCamera> orbitCamera;
    engine::Handle<platform::minimap::Minimap> miniMapFollow;
    engine::Handle<Pause> uiController;
    engine::Handle<LevelManager> levelManager;
    // Seconds: the start of the countdown, and the rating of an untimed level. Configured.
    float gameTimer = 0;
    // Seconds left on the countdown; `gameTimer` at set-up.
    float timeLeft = 0;
    // Shows the countdown; may be empty.
    engine::Handle<engine::Text> timerTxt;
    // Shows the coin count-up on the completion panel.
    engine::Handle<engine::Text> rewardTxt;
    int rewardCash = 0;
    int maxPikAndDrops = 1;
    // Level index (level number - 1) and character index, set at set-up.
    int currentLevel = 0;
    int playerIndex = 0;
    bool gameCompleteCorutineCheck = false;
    engine::Handle<SoundController> soundController;
    // Respawn points of the town. When empty, the level's own start points serve (one error line).
    std::vector<engine::Handle<engine::GameObject>> respwanPositions;
    int starCount = 0;
    // Test mode: level `testLevelNo` (0-based) with character 0.
    bool isTestMode = false;
    int testLevelNo = 0;

    // Set by the closing cut scene once it has played; cleared when completion is processed.
    // Kept in the world's GameSession.
    static bool& completeCheck(engine::World& world);
    // Raised while the countdown runs (GameSession).
    static bool& timerStart(engine::World& world);

    // Level set-up; runs when the controller is created.
    void SetIntialValues();
    // From the hero on foot to the level's vehicle (the pick-up).
    void EnableVehicleControls();
    // Fade and hero respawn at `respwanPoint`, side by side.
    void ResetPosition(engine::GameObject& respwanPoint);
    // Fade and vehicle respawn at `respwanTransform`, side by side.
    void RestartZone(engine::GameObject& respwanTransform);
    engine::Routine RespwanPlayer(engine::Handle<engine::GameObject> respwanPlayerPoint);
    engine::Routine RespwanVehicle(engine::Handle<engine::GameObject> respwanVehicleTransform);
    // Shows the revive panel of the in-level screens.
    void RevivePanel();
    // Rates the level from `timeLeft`: >= 25 three stars, >= 15 two, else one; shows the images.
    void Given_Stars();
    engine::Routine GameCompleteWait();
    // Counts `rewardTxt` up from rewardCash - 30 to rewardCash, a step each 0.03 s of real time.
    engine::Routine AddScore();

    // The respawn points to choose from: `respwanPositions` without empty entries, or, when
    // none is left, the level's start point of the hero (`forVehicle` false) or of the vehicle.
    std::vector<engine::Handle<engine::GameObject>> RespawnPoints(bool forVehicle);
    // The countdown reached 0 and the level was lost.
    bool levelLost() const { return lost_; }
    bool levelCompleted() const { return completed_; }

    static constexpr float kThreeStarSeconds = 25.0f;
    static constexpr float kTwoStarSeconds = 15.0f;
    static constexpr int kCountUpSteps = 30;
    // The countdown ticks as it passes each of its last this many whole seconds.
    static constexpr int kCountdownTickSeconds = 10;
    static constexpr double kCountUpStepSeconds = 0.03;
    static constexpr float kRespawnRaise = 3.0f;
    static constexpr double kRespawnDelay = 1.0;

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    engine::GameObject* LevelRoot();
    // Child `index` of the current level's root, or null (logged once per child).
    engine::GameObject* StartPoint(int index);
    void CompleteLevel();
    void RunCountdown();
    // The fade overlay or a cut scene of the current level is on screen.
    bool CountdownHeld();
    void ShowTime();
    engine::GameObject* PickFrom(const std::vector<engine::Handle<engine::GameObject>>& list, int index,
                                 const char* field);
    SoundController* Sound();
    std::string Where() const;

    bool setUp_ = false;
    bool completed_ = false;
    bool lost_ = false;
    bool emptyRespawnLogged_ = false;
    unsigned missingChildLogged_ = 0;
    int shownSeconds_ = -1;
    int tickedSecond_ = -1;  // the whole second the countdown ticked at last
};

// Places `object` at the world position and rotation given.
void PlaceAt(engine::GameObject& object, engine::Vec3 position, engine::Quat rotation);

}  // namespace game
