/*
 * Runs both cut scenes by showing and hiding objects around two timed coroutines, with three flags
 * deciding which steps may still happen. Start caches the level controller's uiController, which
 * both the opening's end and the closing's start rely on. The sound and level controllers are
 * instead looked up at each use, and a step whose object is not found is skipped.
 */
#include "game/gameplay/CutSceneController.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/gameplay/GameController_.h"
#include "game/gameplay/Pause.h"
#include "game/gameplay/SoundController.h"

namespace game {

namespace {
// A handle that yields no object is passed over, so callers need not check theirs first.
void Show(const engine::Handle<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.Get()) o->SetActive(shown);
}
}  // namespace

bool CutSceneController::isShown() const {
    auto shown = [](const engine::Handle<engine::GameObject>& o) { return o && o->activeInHierarchy(); };
    return shown(firstCutScene) || shown(lastCutScene);
}

void CutSceneController::Start() {
    if (SoundController* sound = SoundController::instance_(world())) sound->StopMusicPlay();
    Show(firstCutScene, true);
    Show(lastCutScene, false);
    Show(pikDrop, false);
    if (GameController_* controller = GameController_::Instance(world())) {
        uiController = controller->uiController;
        Show(controller->playerAndCamera, false);
    }
    // From here on a skip takes effect. A skip does not stop the coroutine: it still wakes after
    // its wait, and its call then returns at firstFinished_.
    firstStarted_ = true;
    StartCoroutine(EndFirstCutScene(firstCutSceneTime));
}

engine::Routine CutSceneController::EndFirstCutScene(double time) {
    co_await engine::WaitForSecondsRealtime(time);
    FinishFirstCutScene();
}

void CutSceneController::SkipFirstCutScene() {
    // Before its start the opening cut scene has not begun, so there is nothing to end yet.
    if (firstStarted_) FinishFirstCutScene();
}

void CutSceneController::FinishFirstCutScene() {
    if (firstFinished_) return;
    firstFinished_ = true;
    // Without a panel the error is logged but the steps below still run, so the hero, the points
    // and the music come back.
    if (Pause* ui = uiController.Get())
        ui->ObjectiveWait();
    else
        engine::Log::Error("CutSceneController on " + gameObject().Path() + ": no uiController; the objective panel is not shown");
    Show(firstCutScene, false);
    if (GameController_* controller = GameController_::Instance(world())) Show(controller->playerAndCamera, true);
    Show(pikDrop, true);
    if (SoundController* sound = SoundController::instance_(world())) sound->InGamePlay();
}

void CutSceneController::StartLastCutScene() {
    if (lastStarted_) return;
    lastStarted_ = true;
    // timerStart hands back a reference, so this assignment changes the level controller's own
    // flag.
    GameController_::timerStart(world()) = false;
    if (SoundController* sound = SoundController::instance_(world())) sound->StopMusicPlay();
    Show(lastCutScene, true);
    if (Pause* ui = uiController.Get()) {
        Show(ui->pauseButton, false);
        Show(ui->controlsEnable, false);
        Show(ui->eventSystemObject, true);
    }
    if (GameController_* controller = GameController_::Instance(world())) Show(controller->rccControls, false);
    StartCoroutine(EndLastCutScene(lastCutSceneTime));
}

engine::Routine CutSceneController::EndLastCutScene(double time) {
    co_await engine::WaitForSecondsRealtime(time);
    // The hero and camera stay shown through the closing cut scene, where only the controls are
    // hidden; they go here, just before completion is signalled.
    if (GameController_* controller = GameController_::Instance(world())) Show(controller->playerAndCamera, false);
    GameController_::completeCheck(world()) = true;
}

}  // namespace game
