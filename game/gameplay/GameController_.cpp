/*
 * Runs one level from set-up to its win or loss. Awake chooses level, hero and vehicle from the
 * session and stored preferences; EnableVehicleControls later hands play from hero to vehicle, and
 * two coroutines put either back at a respawn point. Update advances the countdown and then looks
 * for completion, with completed_ and lost_ making the two outcomes exclude each other. The drop
 * total and the completeCheck and timerStart flags are reached through the world, so other
 * components can take part. A win saves the progress first and then shows the panel from a
 * coroutine.
 */
#include "game/gameplay/GameController_.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/UI.h"
#include "game/gameplay/Constant.h"
#include "game/gameplay/CutSceneController.h"
#include "game/gameplay/LevelManager.h"
#include "game/gameplay/Pause.h"
#include "game/gameplay/PikUpAndDropCheck.h"
#include "game/gameplay/PluginCalls.h"
#include "game/gameplay/SoundController.h"
#include "game/session/GameSession.h"
#include "game/session/SingleInstance.h"
#include "platform/locomotion/OrbitCamera.h"
#include "platform/minimap/Minimap.h"
#include "platform/vehicle/VehicleCamera.h"

namespace game {

using engine::GameObject;
using engine::Handle;
using engine::Log;

namespace {
}

// The rotation given is in world space, while the transform stores it relative to its parent, so
// the parent's is taken off first: under a parent turned 90 degrees, a wanted yaw of 120 is stored
// as 30.
void PlaceAt(GameObject& object, engine::Vec3 position, engine::Quat rotation) {
    engine::Transform& t = object.transform();
    t.SetPosition(position);
    if (engine::Transform* parent = t.parent())
        t.localRotation = parent->rotation().Inverse() * rotation;
    else
        t.localRotation = rotation;
}

GameController_* GameController_::Instance(engine::World& world) {
    return SingleInstance<GameController_>::Instance(world);
}

std::string GameController_::Where() const { return "GameController_ (level " + std::to_string(currentLevel + 1) + "): "; }

// Returns a reference into the session, so assigning to the call's result changes the shared flag.
bool& GameController_::completeCheck(engine::World& world) { return GameSession::Of(world).completeCheck; }
bool& GameController_::timerStart(engine::World& world) { return GameSession::Of(world).timerStart; }

void GameController_::Awake() { SetIntialValues(); }

// Later steps build on earlier ones: the level index decides the vehicle and the start points, and
// the player index decides the hero. Missing objects are logged and skipped, so the rest of the
// level is still set up.
void GameController_::SetIntialValues() {
    GameSession& session = GameSession::Of(world());
    SingleInstance<GameController_>::Register(*this);
    setUp_ = true;
    completed_ = false;
    lost_ = false;
    completeCheck(world()) = false;
    timerStart(world()) = false;

    // An unset preference reads as 0, so this block runs once per stored profile. It has to come
    // before selectedLevel is read below, since it forces level 1.
    if (engine::PlayerPrefs::GetInt(PrefKey::FirstTimePlay, 0) == 0) {
        session.selectedLevel = 1;
        engine::PlayerPrefs::SetInt(PrefKey::FirstTimePlay, 1);
        LogEvent(world(), "Level_" + std::to_string(session.selectedLevel) + "_Play");
        // The first play comes from the splash, past the menu that shows the banner on every
        // other way into a level: shown here, the banner is up in level 1 as in every level.
        ShowBanner(world());
    }
    if (isTestMode) {
        // testLevelNo counts from 0, unlike selectedLevel, which counts from 1: testLevelNo 0 and
        // selectedLevel 1 build the same level.
        if (testLevelNo < 0 || testLevelNo >= session.levelCount()) {
            Log::Error("GameController_: testLevelNo " + std::to_string(testLevelNo) + " outside 0.." +
                       std::to_string(session.levelCount() - 1) + "; level 1 is built");
            testLevelNo = 0;
        }
        currentLevel = testLevelNo;
        playerIndex = 0;
    } else {
        int n = session.selectedLevel;
        if (!session.IsLevel(n)) {
            const int clamped = session.ClampLevel(n);
            Log::Error("GameController_: LevelController.SelectedLevel " + std::to_string(n) + " outside 1.." +
                       std::to_string(session.levelCount()) + "; level " + std::to_string(clamped) + " is built");
            // The corrected number goes back into the session because CompleteLevel saves stars
            // and unlocks under it.
            session.selectedLevel = n = clamped;
        }
        currentLevel = n - 1;
        const int stored = engine::PlayerPrefs::GetInt(PrefKey::SelectedPlayer, 0);
        playerIndex = stored;
        if (stored < 0 || stored >= session.heroCount()) {
            Log::Error(Where() + "stored SelectedPlayer " + std::to_string(stored) + " outside 0.." +
                       std::to_string(session.heroCount() - 1) + "; character 0 is used");
            // Only this run falls back to character 0; the stored preference is left as it is.
            playerIndex = 0;
        }
    }
    if (LevelManager* manager = levelManager.Get()) manager->currentLevel = currentLevel;

    // Indices 0 and 1, the first two levels, use the ambulance whatever character is chosen.
    // PickFrom logs its own failure, so the message below is limited to those levels.
    GameObject* vehicle = currentLevel <= 1 ? ambulance.Get() : PickFrom(vehicles, playerIndex, "vehicles");
    if (!vehicle && currentLevel <= 1) Log::Error(Where() + "ambulance is not set; the level has no vehicle");
    currentVehicle = engine::HandleOf(vehicle);

    GameObject* hero = PickFrom(players, playerIndex, "players");
    currentPlayer = engine::HandleOf(hero);
    // The hero is switched on here, while the vehicle is only remembered; EnableVehicleControls
    // activates it.
    if (hero) hero->SetActive(true);
    if (GameObject* town = environment.Get()) town->SetActive(true);
    if (hero) {
        if (GameObject* start = StartPoint(0)) PlaceAt(*hero, start->transform().position(), start->transform().rotation());
        if (auto* orbit = orbitCamera.Get()) orbit->SetTarget(*hero);
        if (auto* map = miniMapFollow.Get()) map->SetTarget(*hero);
    }
    timeLeft = gameTimer;
    // No real count is -1, so the ShowTime below writes the label even if the number equals the
    // one shown before.
    shownSeconds_ = -1;
    tickedSecond_ = -1;
    ShowTime();
}

// An index out of range and an empty entry are treated alike: logged, and null returned, which
// callers must handle.
GameObject* GameController_::PickFrom(const std::vector<Handle<GameObject>>& list, int index, const char* field) {
    if (index >= 0 && index < static_cast<int>(list.size()))
        if (GameObject* object = list[static_cast<std::size_t>(index)].Get()) return object;
    Log::Error(Where() + field + "[" + std::to_string(index) + "] is not set (" + std::to_string(list.size()) +
               " entries); none is used");
    return nullptr;
}

GameObject* GameController_::LevelRoot() {
    LevelManager* manager = levelManager.Get();
    if (!manager) manager = world().FindObjectOfType<LevelManager>();
    return manager ? manager->LevelRoot(currentLevel) : nullptr;
}

// Child 0 of the level root is the hero's start and child 1 the vehicle's, so the order of the
// children matters.
GameObject* GameController_::StartPoint(int index) {
    GameObject* root = LevelRoot();
    if (root && index < root->transform().childCount()) return &root->transform().GetChild(index)->gameObject();
    // One bit per index, so each missing point is logged once: index 0 uses bit value 1 and index
    // 1 uses 2.
    const unsigned bit = 1u << index;
    if (!(missingChildLogged_ & bit)) {
        missingChildLogged_ |= bit;
        Log::Error(Where() + (root ? "LevelList[" + std::to_string(currentLevel) + "] has no child " + std::to_string(index)
                                   : std::string("no level root")) +
                   (index == 0 ? " (the hero's start point); the hero stays where it is"
                               : " (the vehicle's start point); the vehicle stays where it is"));
    }
    return nullptr;
}

// Tries the cheap sources before searching the world. Start stores the result, so later calls
// normally end at the first line.
SoundController* GameController_::Sound() {
    if (SoundController* s = soundController.Get()) return s;
    if (SoundController* s = SoundController::instance_(world())) return s;
    return world().FindObjectOfType<SoundController>();
}

void GameController_::Start() {
    if (SoundController* sound = Sound()) {
        soundController = engine::HandleOf(sound);
        sound->StopMusicPlay();
        sound->InGamePlay();
    }
    LogFPSEvent(world());
}

// Swaps the on-foot controls, rig and camera for the driving ones. The fade covers the change, and
// CountdownHeld stops the clock while it is active.
void GameController_::EnableVehicleControls() {
    Pause* ui = uiController.Get();
    if (GameObject* controls = rccControls.Get()) controls->SetActive(true);
    if (ui) {
        if (GameObject* o = ui->controlsEnable.Get()) o->SetActive(false);
        if (GameObject* o = ui->eventSystemObject.Get()) o->SetActive(false);
    }
    if (GameObject* rig = playerAndCamera.Get()) rig->SetActive(false);
    if (ui) StartCoroutine(ui->FadeInOut());
    GameObject* vehicle = currentVehicle.Get();
    if (!vehicle) {
        Log::Error(Where() + "currentVehicle is not set; the player cannot drive");
        return;
    }
    vehicle->SetActive(true);
    if (auto* camera = rccCamera.Get()) camera->SetTarget(*vehicle);
    // Without a start point the vehicle is still driven, from wherever it stands.
    if (GameObject* start = StartPoint(1)) PlaceAt(*vehicle, start->transform().position(), start->transform().rotation());
    if (auto* map = miniMapFollow.Get()) map->SetTarget(*vehicle);
}

void GameController_::ResetPosition(GameObject& respwanPoint) {
    if (Pause* ui = uiController.Get()) StartCoroutine(ui->FadeInOut());
    // Passed as a handle, not a reference, because the point may be gone by the time the delay
    // ends.
    StartCoroutine(RespwanPlayer(engine::HandleOf(&respwanPoint)));
}

void GameController_::RestartZone(GameObject& respwanTransform) {
    if (Pause* ui = uiController.Get()) StartCoroutine(ui->FadeInOut());
    StartCoroutine(RespwanVehicle(engine::HandleOf(&respwanTransform)));
}

engine::Routine GameController_::RespwanPlayer(Handle<GameObject> respwanPlayerPoint) {
    co_await engine::WaitForSeconds(kRespawnDelay);
    // Hero and point are looked up after the wait, since either may have been destroyed during it.
    GameObject* hero = currentPlayer.Get();
    GameObject* point = respwanPlayerPoint.Get();
    if (!hero || !point) co_return;
    PlaceAt(*hero, point->transform().position() + engine::Vec3{0, kRespawnRaise, 0}, point->transform().rotation());
    if (auto* mission = hero->GetComponent<PikUpAndDropCheck>()) mission->CheckJetPack();
}

engine::Routine GameController_::RespwanVehicle(Handle<GameObject> respwanVehicleTransform) {
    GameObject* vehicle = currentVehicle.Get();
    if (!vehicle) co_return;
    Handle<engine::Rigidbody> body = engine::HandleOf(vehicle->GetComponent<engine::Rigidbody>());
    if (body) {
        // Slows the vehicle to a sixth, 12 m/s to 2, and takes its gravity away, so it drifts
        // during the delay and does not keep sinking or falling.
        body->velocity = body->velocity * (1.0f / 6.0f);
        body->useGravity = false;
    }
    co_await engine::WaitForSeconds(kRespawnDelay);
    // Restored before the early return below, so a body that still exists is not left weightless.
    if (body) body->useGravity = true;
    vehicle = currentVehicle.Get();
    if (!vehicle) co_return;
    if (auto* camera = rccCamera.Get()) camera->SetTarget(*vehicle);
    if (GameObject* point = respwanVehicleTransform.Get())
        PlaceAt(*vehicle, point->transform().position() + engine::Vec3{0, kRespawnRaise, 0}, point->transform().rotation());
    // Clears the remaining drift and spin; otherwise the vehicle would leave the respawn point
    // with them.
    if (body) {
        body->velocity = {};
        body->angularVelocity = {};
    }
}

// Empty entries are dropped, and a list left with none falls back to the start point, so the
// result has at least one point unless that is missing too.
std::vector<Handle<GameObject>> GameController_::RespawnPoints(bool forVehicle) {
    std::vector<Handle<GameObject>> points;
    for (const Handle<GameObject>& p : respwanPositions)
        if (p) points.push_back(p);
    if (!points.empty()) return points;
    if (!emptyRespawnLogged_) {
        emptyRespawnLogged_ = true;
        Log::Error(Where() + "respwanPositions is empty; the level's start points serve as respawn points");
    }
    if (GameObject* start = StartPoint(forVehicle ? 1 : 0)) points.push_back(engine::HandleOf(start));
    return points;
}

void GameController_::RevivePanel() {
    if (Pause* ui = uiController.Get())
        if (GameObject* panel = ui->watchVideoForRevive.Get()) panel->SetActive(true);
}

// Judged by the seconds left, with both limits inclusive; any finish below the two-star limit
// still earns one star. Images are only switched on here, so they must start hidden.
void GameController_::Given_Stars() {
    auto show = [](const Handle<GameObject>& image) {
        if (GameObject* o = image.Get()) o->SetActive(true);
    };
    if (timeLeft >= kThreeStarSeconds) {
        starCount = 3;
        show(img1), show(img2), show(img3);
    } else if (timeLeft >= kTwoStarSeconds) {
        starCount = 2;
        show(img1), show(img2);
    } else {
        starCount = 1;
        show(img1);
    }
}

void GameController_::Update() {
    // Comes first so that when time runs out in the frame of the last drop, the loss stands: lost_
    // is already set and CompleteLevel refuses.
    RunCountdown();
    if (PikUpAndDropCheck::totalDropNo(world()) >= maxPikAndDrops && completeCheck(world())) CompleteLevel();
    // CompleteLevel raises this flag and GameCompleteWait lowers it as its first step, so one win
    // starts one coroutine.
    if (gameCompleteCorutineCheck) StartCoroutine(GameCompleteWait());
}

void GameController_::CompleteLevel() {
    // Picks up a game over that was declared elsewhere, not by the countdown.
    if (Pause* ui = uiController.Get(); ui && ui->isGameOver) lost_ = true;
    if (completed_ || lost_) {
        Log::Info(Where() + (completed_ ? "the level is already complete" : "the level was lost") +
                  "; the signal to complete it again is ignored");
        // Without this reset Update would call in again, and log, every frame.
        completeCheck(world()) = false;
        return;
    }
    completed_ = true;
    timerStart(world()) = false;
    starCount = 0;
    Given_Stars();
    GameSession& session = GameSession::Of(world());
    const int n = session.selectedLevel;
    const std::string starKey = PrefKey::LevelStars(n);
    const int stored = engine::PlayerPrefs::GetInt(starKey, 0);
    // Keeps the best result: 3 stored and 2 earned leaves 3.
    engine::PlayerPrefs::SetInt(starKey, stored > starCount ? stored : starCount);
    engine::PlayerPrefs::SetInt(PrefKey::PrevLevel, n);
    const int unlocked = engine::PlayerPrefs::GetInt(PrefKey::TotalLevelsUnlock, 0);
    session.selectedLevel = n + 1;
    // Only a win in the newest unlocked level opens another. With 5 unlocked, replaying level 3
    // changes nothing, and the last level has no next one to open.
    if (unlocked == n && n + 1 <= session.levelCount()) engine::PlayerPrefs::SetInt(PrefKey::TotalLevelsUnlock, n + 1);
    Constant::SetTotalStars(rewardCash);
    gameCompleteCorutineCheck = true;
    if (SoundController* sound = Sound()) sound->GameComplete();
    completeCheck(world()) = false;
}

// The clock stands still while the fade or this level's cut scene is on screen, so the player
// loses no time to them. A missing manager or an index beyond its list means there is no cut scene
// to wait for.
bool GameController_::CountdownHeld() {
    if (Pause* ui = uiController.Get())
        if (GameObject* fade = ui->fadeInOut.Get(); fade && fade->activeInHierarchy()) return true;
    LevelManager* manager = levelManager.Get();
    if (!manager || currentLevel < 0 || currentLevel >= static_cast<int>(manager->cutScenes.size())) return false;
    const CutSceneController* cut = manager->cutScenes[static_cast<std::size_t>(currentLevel)].Get();
    return cut && cut->isShown();
}

void GameController_::RunCountdown() {
    if (!timerStart(world()) || completed_ || lost_ || CountdownHeld()) return;
    timeLeft -= static_cast<float>(world().time().deltaTime);
    if (timeLeft > 0) {
        ShowTime();
        // One tick as the count passes each of its last whole seconds (10, 9, … 1).
        const int second = static_cast<int>(std::ceil(timeLeft));
        if (second <= kCountdownTickSeconds && second != tickedSecond_) {
            // Many frames share one whole second; remembering it keeps the tick to one per second.
            tickedSecond_ = second;
            if (SoundController* sound = Sound()) sound->CountdownTickPlay();
        }
        return;
    }
    // The last frame usually overshoots below zero, so the value is set to 0 before it is shown.
    timeLeft = 0;
    ShowTime();
    timerStart(world()) = false;
    // Set before the panel is asked for, so no later frame can count down further or complete the
    // level.
    lost_ = true;
    Log::Info(Where() + "the countdown reached 0; the level is lost");
    if (Pause* ui = uiController.Get())
        ui->GameOver();
    else
        Log::Error(Where() + "uiController is not set; no game-over panel is shown");
}

void GameController_::ShowTime() {
    engine::Text* label = timerTxt.Get();
    if (!label) return;
    // Rounded up, so 75.2 seconds shows as 1:16 and 0:00 appears only when the time is really
    // over.
    const int seconds = static_cast<int>(std::ceil(timeLeft > 0 ? timeLeft : 0));
    // Skips rewriting the label on frames where the shown second has not changed.
    if (seconds == shownSeconds_) return;
    shownSeconds_ = seconds;
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
    label->text = text;
}

engine::Routine GameController_::GameCompleteWait() {
    gameCompleteCorutineCheck = false;
    co_await engine::WaitForEndOfFrame();
    Pause* ui = nullptr;
    // The assignment inside the condition is intended: several objects may be named "UI", and the
    // search ends at the first that has a Pause. If none has, ui is null after the loop.
    for (GameObject* object : world().FindAllByName("UI"))
        if ((ui = object->GetComponent<Pause>())) break;
    if (!ui) {
        ui = uiController.Get();
        Log::Error(Where() + "no object named \"UI\" with the Pause component" +
                   (ui ? "; uiController is used" : "; no completion panel is shown"));
    }
    // Stops game time behind the panel. Anything that must still move from here on needs unscaled
    // time, as AddScore does.
    world().time().timeScale = 0;
    if (ui) ui->GameComplete();
    StartCoroutine(AddScore());
    ShowInterstitial(world(), "Level_Complete");
    LogEvent(world(), "Level_" + std::to_string(engine::PlayerPrefs::GetInt(PrefKey::LevelNo, 0)) + "_Complete");
}

engine::Routine GameController_::AddScore() {
    // Counts up only the last kCountUpSteps units and ends exactly on rewardCash: with 20 steps
    // and a reward of 500 it would run from 480 to 500.
    int shown = rewardCash - kCountUpSteps;
    auto show = [this](int value) {
        if (engine::Text* label = rewardTxt.Get()) label->text = std::to_string(value);
    };
    show(shown);
    const double start = world().time().unscaledTime;
    for (int step = 1; step <= kCountUpSteps; ++step) {
        // Each step is due at a time measured from the start, not from the previous step, so a
        // late frame does not delay all the steps after it.
        const double due = start + step * kCountUpStepSeconds;
        co_await engine::WaitForSecondsRealtime(due - world().time().unscaledTime);
        ++shown;
        if (SoundController* sound = Sound()) {
            sound->CashCountSound();
            sound->CoinTickPlay();
        }
        show(shown);
    }
}

}  // namespace game
