// A scripted conversation: one virtual camera per speaker, a line at a time. For each line the
// camera blends to its speaker (the speaker's camera gets the highest priority yet), and after
// `cameraMovementSpeed` seconds the speaker's name shows and the line types out, one character
// each 0.025 s; 1 s after the line is typed (one step after its last character) the next line
// begins by itself. After the last line the conversation stays on screen until NextButton
// hides it. Every wait is in real time, so a conversation plays while the game is frozen.
//
// Each speaker's camera is made at (0, 1.25, 1.25) from its speaker looking at the point 1.25
// above it; when a line starts, its speaker's camera is set to frame the speaker's face from the
// front (`framing`, from the speaker's figure as it stands then).
//
// NextButton never lets two lines type into one label: a line being typed (or on screen,
// waiting for the next) stops where it is and the next line begins at once with its camera
// move; during a camera move the line being moved to starts typing at once.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace engine {
class Text;
}

namespace game {

// One line of a conversation.
struct DialogData {
    int characterValueInArray = 0;  // the speaker: an index into DialogSystem::characters
    std::string nameText;           // the speaker's name as shown
    std::string dialogText;         // the line
};

// How a speaker's camera frames the face: `distance` in front of the speaker (along its forward,
// turned with its heading), at face height, turned down so the face stands `screenLift` of the
// half-picture above the middle, clear of the text bar along the bottom. The face is
// `faceHeight` above the speaker's feet when that is above 0; else `faceShare` of the height of
// the speaker's visible figure (the top of its shown meshes), or kFallbackFaceHeight without one.
struct SpeakerFraming {
    static constexpr float kFallbackFaceHeight = 1.25f;
    float distance = 1.4f;
    float faceHeight = 0;
    float faceShare = 0.92f;
    float screenLift = 0.3f;
    float verticalFovDegrees = 60;  // the scene camera's
};

// The face height `framing` gives `speaker` as it stands now.
float SpeakerFaceHeight(const engine::GameObject& speaker, const SpeakerFraming& framing);

class DialogSystem : public engine::Component {
public:
    // Real seconds between one character of a line and the next.
    static constexpr double kSecondsPerCharacter = 0.025;
    // Real seconds a typed line stays before the next begins by itself.
    static constexpr double kLinePause = 1.0;
    // Seconds the real camera takes to blend from one speaker's camera to the next.
    static constexpr float kCameraBlend = 1.0f;

    // The object of the scene camera that shows the conversation; it gets the camera brain.
    engine::Handle<engine::GameObject> camera;
    // Parent of the speaker cameras made at the start.
    engine::Handle<engine::GameObject> VirtualCamerasParent;
    // The speakers; list position = speaker number.
    std::vector<engine::Handle<engine::GameObject>> characters;
    engine::Handle<engine::Text> nameText;
    engine::Handle<engine::Text> dialogText;
    // Real seconds given to the camera to move to a speaker before the line starts.
    float cameraMovementSpeed = 1.0f;
    std::vector<DialogData> dialogs;
    // The speaker cameras ("VC0", "VC1", …), one per entry of `characters`; made at the start.
    std::vector<engine::Handle<engine::GameObject>> VC;
    // Index of the next line to start.
    int check = 0;
    // Priority the next speaker's camera gets.
    int priority = 1;
    SpeakerFraming framing;

    // Starts the next line (see the top of this header), or after the last line has started,
    // hides this object.
    void NextButton();

    void Start() override;
    void OnDisable() override;

private:
    void MakeSpeakerCameras();
    // Plays the lines from `check` on; with `typeAtOnce`, the first one skips its camera move.
    engine::Routine Conversation(bool typeAtOnce);
    // Moves to line `check`: its speaker's camera, the wait, its name, its text.
    engine::Routine Change(bool typeAtOnce);
    // Types line `index` and waits the pause after it.
    engine::Routine PlayText(int index);
    void Begin(bool typeAtOnce);
    bool LineInRange() const { return check >= 0 && check < static_cast<int>(dialogs.size()); }

    engine::RoutineId running_;
    bool begun_ = false;         // Start has run: the cameras exist
    bool cameraMoving_ = false;  // Change is waiting for the camera; its line's text has not begun
};

}  // namespace game
