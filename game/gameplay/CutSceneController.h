// One level's cut scenes: the opening one when the controller starts (hero and mission points
// hidden, music stopped), handing over to the objective panel after `firstCutSceneTime`; the
// closing one after the drop, signalling completion (`GameController_::completeCheck`) after
// `lastCutSceneTime`. Both waits are in real time, so they end while the game is frozen.
// The in-level skip button ends the opening one early (`SkipFirstCutScene`), with the same
// hand-over as its end; the hand-over happens once, whichever comes first. The closing cut
// scene starts once; a second request is ignored.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace game {

class Pause;

class CutSceneController : public engine::Component {
public:
    float firstCutSceneTime = 4;
    float lastCutSceneTime = 4;
    // The cut scenes play while shown.
    engine::Handle<engine::GameObject> firstCutScene;
    engine::Handle<engine::GameObject> lastCutScene;
    // The level's pick-up and drop points, hidden during the opening cut scene.
    engine::Handle<engine::GameObject> pikDrop;
    // Taken from the level controller when the controller starts.
    engine::Handle<Pause> uiController;

    // The drop was made: the closing cut scene.
    void StartLastCutScene();
    engine::Routine EndFirstCutScene(double time);
    // Ends the opening cut scene now, handing over to the objective panel as its end does;
    // nothing when it has already ended or has not started yet.
    void SkipFirstCutScene();
    engine::Routine EndLastCutScene(double time);

    bool lastCutSceneStarted() const { return lastStarted_; }
    // The opening or the closing cut scene is on screen.
    bool isShown() const;

    void Start() override;

private:
    // The opening cut scene's end: the objective panel, the hero and the points, the music.
    void FinishFirstCutScene();
    bool firstStarted_ = false;
    bool firstFinished_ = false;
    bool lastStarted_ = false;
};

}  // namespace game
