#include "game/menus/DialogSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/ui/UI.h"
#include "platform/camera_rig/CameraRig.h"
#include "tests/game/menus/FrameClock.h"

namespace game {
namespace {

using engine::GameObject;
using platform::camera_rig::CameraBrain;
using platform::camera_rig::VirtualCamera;

// The length must not be negative: the cast would turn -1 into an enormous size.
std::string Line(char c, int length) { return std::string(static_cast<std::size_t>(length), c); }

// A conversation of three speakers standing apart, a name label and a line label, a camera
// without a brain and a parent for the speaker cameras; frames of 1/60 s, game time frozen.
class DialogSystemTest : public ::testing::Test {
protected:
    DialogSystemTest() : clock(world, 1.0 / 60) {
        // Frozen game time shows that the conversation runs on real time; if it waited in game
        // time, no line would ever begin.
        world.time().timeScale = 0;
        // The batch stays open until Launch(), so the fields filled in below, and those a test
        // changes, are in place before the conversation starts.
        world.BeginBatch();
        cameraObject = &world.CreateObject("camera");
        parent = &world.CreateObject("VirtualCamerasParent");
        conversation = &world.CreateObject("conversation");
        dialog = conversation->AddComponent<DialogSystem>();
        dialog->camera = engine::HandleOf(cameraObject);
        dialog->VirtualCamerasParent = engine::HandleOf(parent);
        for (int i = 0; i < 3; ++i) {
            GameObject& who = world.CreateObject("characters[" + std::to_string(i) + "]");
            who.transform().localPosition = {static_cast<float>(10 * i), 0, 0};
            dialog->characters.push_back(engine::HandleOf(&who));
        }
        name = world.CreateObject("nameText", &conversation->transform()).AddComponent<engine::Text>();
        text = world.CreateObject("dialogText", &conversation->transform()).AddComponent<engine::Text>();
        dialog->nameText = engine::HandleOf(name);
        dialog->dialogText = engine::HandleOf(text);
        dialog->cameraMovementSpeed = 0.5f;
        dialog->dialogs = {{2, "Pilot", Line('a', 40)}, {0, "Hero", Line('b', 40)}, {1, "Doctor", Line('c', 40)}};
    }
    // Ends the set-up; the conversation starts in the first frame, at time 0.
    void Launch() {
        world.EndBatch();
        clock.Launch();
    }
    // Valid after Launch(), when VC has been filled; at() throws for a speaker outside it.
    int PriorityOf(int speaker) const { return dialog->VC.at(static_cast<std::size_t>(speaker))->GetComponent<VirtualCamera>()->priority; }

    // Declared before the world, so it is built first and destroyed last and outlives everything
    // that may log. The clock follows the world because it keeps a pointer to it.
    engine::ScopedLogCapture log;
    engine::World world;
    hrtest::FrameClock clock;
    GameObject* cameraObject = nullptr;
    GameObject* parent = nullptr;
    GameObject* conversation = nullptr;
    DialogSystem* dialog = nullptr;
    engine::Text* name = nullptr;
    engine::Text* text = nullptr;
};

TEST_F(DialogSystemTest, EachSpeakerGetsACameraUnderTheParentFramingItsFace) {
    dialog->dialogs.clear();  // no line raises any priority
    Launch();
    ASSERT_EQ(dialog->VC.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        GameObject* vcObject = dialog->VC[static_cast<std::size_t>(i)].Get();
        ASSERT_NE(vcObject, nullptr);
        EXPECT_EQ(vcObject->Path(), "VirtualCamerasParent/VC" + std::to_string(i));
        auto* vc = vcObject->GetComponent<VirtualCamera>();
        ASSERT_NE(vc, nullptr);
        EXPECT_EQ(vc->priority, 0);
        EXPECT_EQ(vc->follow, dialog->characters[static_cast<std::size_t>(i)]);
        EXPECT_EQ(vc->lookAt, dialog->characters[static_cast<std::size_t>(i)]);
        EXPECT_EQ(vc->body, VirtualCamera::Body::FixedOffset);
        // Camera and aim point are both raised by 1.25, so the camera looks level at the face from
        // 1.25 away.
        EXPECT_EQ(vc->followOffset, (engine::Vec3{0, 1.25f, 1.25f}));
        EXPECT_EQ(vc->aim, VirtualCamera::Aim::Composer);
        EXPECT_EQ(vc->trackedObjectOffset, (engine::Vec3{0, 1.25f, 0}));
    }
    auto brains = cameraObject->GetComponents<CameraBrain>();
    ASSERT_EQ(brains.size(), 1u);
    EXPECT_FLOAT_EQ(brains[0]->defaultBlend, 1.0f);
    EXPECT_EQ(log.Count("dialogs is empty"), 1);
}

// Priorities are handed out in line order, 1, 2, 3, and earlier ones are not lowered; the newest
// speaker wins by having the highest number.
TEST_F(DialogSystemTest, EachLineRaisesItsSpeakersCameraAboveAllBefore) {
    Launch();
    EXPECT_EQ(PriorityOf(2), 1);
    EXPECT_EQ(PriorityOf(0), 0);
    EXPECT_EQ(PriorityOf(1), 0);
    // Line 0 types from 0.5 to 1.5, pauses to 2.5; line 1's camera then rises.
    clock.RunUntilJustBefore(2.5);
    EXPECT_EQ(PriorityOf(0), 0);
    clock.RunUntil(2.5);
    EXPECT_EQ(PriorityOf(0), 2);
    clock.RunUntilJustBefore(5.0);
    EXPECT_EQ(PriorityOf(1), 0);
    clock.RunUntil(5.0);
    EXPECT_EQ(PriorityOf(1), 3);
    EXPECT_EQ(PriorityOf(2), 1);
    EXPECT_EQ(dialog->check, 2) << "a line counts as started once its text begins";
    clock.RunUntil(5.5);
    EXPECT_EQ(dialog->check, 3);
    // The field holds the next priority to hand out: three lines took 1 to 3.
    EXPECT_EQ(dialog->priority, 4);
    clock.RunUntil(6.0);
    auto* brain = cameraObject->GetComponent<CameraBrain>();
    EXPECT_EQ(brain->live(), dialog->VC[1]->GetComponent<VirtualCamera>()) << "the camera follows the newest speaker";
}

// A 40-character line types in 1 s; the next starts 1 s later plus the camera's move. Frames of
// 1/60 s do not divide 0.025 s: the line still takes 1 s, not 40 two-frame steps.
TEST_F(DialogSystemTest, ALineTypesInOneSecondAndTheNextFollowsOneSecondAndTheCameraMoveLater) {
    Launch();
    EXPECT_EQ(name->text, "");
    EXPECT_EQ(text->text, "");
    clock.RunUntilJustBefore(0.5);
    EXPECT_EQ(text->text, "");
    clock.RunUntil(0.5);
    EXPECT_EQ(name->text, "Pilot");
    EXPECT_EQ(text->text, "a");
    EXPECT_EQ(dialog->check, 1);
    clock.RunUntil(1.0);
    // One character shows at 0.5 and another every 0.025 s: 0.5 s later that is 1 + 20 = 21.
    EXPECT_EQ(text->text, Line('a', 21));
    // The 40th character is due at 0.5 + 0.975 = 1.475 s, between frame 88 (1.467 s) and frame 89
    // (1.483 s), so it appears in frame 89.
    clock.RunUntilJustBefore(0.5 + 39 * 0.025);
    EXPECT_EQ(text->text, Line('a', 39));
    clock.RunUntil(0.5 + 39 * 0.025);
    EXPECT_EQ(text->text, Line('a', 40));
    // Typing ends at 1.5; 1 s of rest and 0.5 s of camera move put the next text at 3.0. The old
    // name and line stay up until then.
    clock.RunUntilJustBefore(3.0);
    EXPECT_EQ(name->text, "Pilot");
    EXPECT_EQ(text->text, Line('a', 40));
    clock.RunUntil(3.0);
    EXPECT_EQ(name->text, "Hero");
    EXPECT_EQ(text->text, "b");
}

TEST_F(DialogSystemTest, AfterTheLastLineTheConversationStaysUntilNextHidesIt) {
    Launch();
    // Far beyond the last line, which begins at 5.5 and is fully typed by 6.5.
    clock.RunUntil(30);
    EXPECT_TRUE(conversation->activeSelf());
    EXPECT_EQ(name->text, "Doctor");
    EXPECT_EQ(text->text, Line('c', 40));
    dialog->NextButton();
    EXPECT_FALSE(conversation->activeSelf());
}

TEST_F(DialogSystemTest, NextWhileTheLastLineTypesHidesTheConversationAndStopsTheTyping) {
    dialog->dialogs.resize(1);
    Launch();
    clock.RunUntil(0.8);
    const std::string shown = text->text;
    dialog->NextButton();
    EXPECT_FALSE(conversation->activeSelf());
    clock.RunUntil(3);
    EXPECT_EQ(text->text, shown);
    // Unchanged text could also come from a routine that is merely waiting; the count shows that
    // none is left.
    EXPECT_EQ(world.runningRoutineCount(), 0);
}

// Next during line 0's typing: line 0 stops where it is, line 1 moves and types from empty,
// and line 2 comes 1 s + the move after line 1 — not earlier from line 0's leftover routine.
TEST_F(DialogSystemTest, NextWhileALineTypesStopsItAndStartsTheNextCleanly) {
    Launch();
    clock.RunUntil(1.0);
    const std::string stopped = text->text;
    // Guards the rest of the test: the line must really be cut off halfway, at 21 of 40
    // characters.
    ASSERT_EQ(stopped, Line('a', 21));
    dialog->NextButton();
    EXPECT_EQ(PriorityOf(0), 2) << "the next speaker's camera rises at once";
    EXPECT_TRUE(conversation->activeSelf());
    // Every frame from here: the label holds the stopped line or a prefix of the next.
    while (clock.now() < 1.5 - 1e-9) {
        clock.Step();
        // The frame that lands on 1.5 already shows the new line, so it is left out. The 1e-9
        // absorbs rounding in the frame count times 1/60.
        if (clock.now() < 1.5 - 1e-9) {
            ASSERT_EQ(text->text, stopped) << "at " << clock.now();
        }
    }
    EXPECT_EQ(name->text, "Hero");
    EXPECT_EQ(text->text, "b");
    while (clock.now() < 3.5 - 1e-9) {
        clock.Step();
        ASSERT_EQ(text->text, Line('b', static_cast<int>(text->text.size()))) << "at " << clock.now();
        ASSERT_EQ(name->text, "Hero") << "at " << clock.now();
    }
    // Line 1 typed 1.5..2.5, paused to 3.5; line 2's camera rises then and its text at 4.0.
    EXPECT_EQ(PriorityOf(1), 3);
    clock.RunUntilJustBefore(4.0);
    EXPECT_EQ(name->text, "Hero");
    clock.RunUntil(4.0);
    EXPECT_EQ(name->text, "Doctor");
    EXPECT_EQ(text->text, "c");
    clock.RunUntil(20);
    EXPECT_EQ(dialog->check, 3);
    EXPECT_EQ(dialog->priority, 4);
    EXPECT_EQ(text->text, Line('c', 40));
}

TEST_F(DialogSystemTest, NextDuringTheCameraMoveStartsThatLinesTextAtOnce) {
    Launch();
    clock.RunUntil(0.2);
    dialog->NextButton();
    EXPECT_EQ(name->text, "Pilot");
    EXPECT_EQ(text->text, "a");
    EXPECT_EQ(dialog->check, 1);
    EXPECT_EQ(PriorityOf(2), 1);
    EXPECT_EQ(PriorityOf(0), 0);
    // Typing keeps its pace from the new start: the 40th character is due at 0.2 + 0.975 = 1.175
    // s.
    clock.RunUntil(0.2 + 1.0);
    EXPECT_EQ(text->text, Line('a', 40));
}

TEST_F(DialogSystemTest, NextAfterTheConversationIsHiddenAndShownAgainMovesToTheNextLine) {
    Launch();
    clock.RunUntil(0.2);  // in line 0's camera move
    conversation->SetActive(false);
    conversation->SetActive(true);
    dialog->NextButton();
    EXPECT_EQ(name->text, "") << "the move starts over rather than typing at once";
    clock.RunUntil(0.7);
    EXPECT_EQ(name->text, "Pilot");
}

TEST_F(DialogSystemTest, ALineNamingNoSpeakerIsLoggedAndStillShown) {
    // One index above the range and one below it, as both ends need the check before a camera is
    // looked up.
    dialog->dialogs = {{5, "Stranger", "Who am I?"}, {-1, "Nobody", "Me neither"}};
    Launch();
    EXPECT_EQ(log.Count("dialogs[0] names speaker 5 but there are 3 speaker cameras"), 1);
    clock.RunUntil(0.5);
    EXPECT_EQ(name->text, "Stranger");
    clock.RunUntil(3);
    // Logged when the second line's turn comes, not at the launch, hence the run to 3 s first.
    EXPECT_EQ(log.Count("dialogs[1] names speaker -1"), 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(PriorityOf(i), 0);
}

TEST_F(DialogSystemTest, AnExistingBrainIsReusedAndMissingLabelsAreLoggedOnce) {
    // A blend of 3 differs from the 1 expected below, so the test sees the existing brain being
    // reconfigured and not just kept.
    cameraObject->AddComponent<CameraBrain>()->defaultBlend = 3;
    dialog->nameText.Reset();
    dialog->dialogText.Reset();
    Launch();
    ASSERT_EQ(cameraObject->GetComponents<CameraBrain>().size(), 1u);
    EXPECT_FLOAT_EQ(cameraObject->GetComponent<CameraBrain>()->defaultBlend, 1.0f);
    // Long enough for all three lines to start, so a message repeated for each line or frame would
    // be counted more than once.
    clock.RunUntil(10);
    EXPECT_EQ(log.Count("nameText is not set"), 1);
    EXPECT_EQ(log.Count("dialogText is not set"), 1);
    EXPECT_EQ(dialog->check, 3) << "the lines still move on";
}

TEST_F(DialogSystemTest, WithoutAParentOrASpeakerTheCamerasAreStillMadeAndItSaysSo) {
    dialog->VirtualCamerasParent.Reset();
    dialog->characters[1].Reset();
    Launch();
    // The unset speaker still gets a camera, which keeps VC indices equal to speaker indices.
    ASSERT_EQ(dialog->VC.size(), 3u);
    EXPECT_EQ(dialog->VC[0]->Path(), "VC0");
    EXPECT_EQ(log.Count("VirtualCamerasParent is not set"), 1);
    EXPECT_EQ(log.Count("characters[1] is not set"), 1);
}

// Speakers turned every way, standing on the ground as figures 1.8 m tall (a body part raised to
// its middle) or sunk to their middle (a capsule about the feet): once the camera has moved to a
// speaker it stands in front of the face (the way from the face to it within 10 degrees of the
// speaker's forward), at face height, with the face above the picture's middle, clear of the text
// bar, and not above the picture's top.
TEST_F(DialogSystemTest, ALinesCameraFramesItsSpeakersFaceFromTheFront) {
    struct Case {
        float yaw;
        float bodyMiddle;  // where the 1.8 m body part stands above the speaker's feet
    } cases[] = {{70, 0.9f}, {180, 0.9f}, {-120, 0.0f}};
    for (std::size_t i = 0; i < 3; ++i) {
        GameObject& who = *dialog->characters[i].Get();
        who.transform().localRotation = engine::Quat::Euler(0, cases[i].yaw, 0);
        GameObject& body = world.CreateObject("body", &who.transform());
        body.transform().localPosition = {0, cases[i].bodyMiddle, 0};
        auto* mesh = body.AddComponent<engine::MeshRenderer>();
        mesh->shape = engine::PrimitiveShape::Capsule;
        mesh->size = {0.5f, 1.8f, 0.4f};
    }
    dialog->cameraMovementSpeed = 1.2f;  // past the brain's 1 s blend
    dialog->dialogs = {{0, "A", Line('a', 4)}, {1, "B", Line('b', 4)}, {2, "C", Line('c', 4)}};
    Launch();
    const float tanHalf = std::tan(30 * 0.0174533f);
    for (std::size_t line = 0; line < 3; ++line) {
        clock.RunUntil(1.1 + line * (1.2 + 4 * 0.025 + 1.0));
        const GameObject& who = *dialog->characters[line].Get();
        const float top = cases[line].bodyMiddle + 0.9f;
        const engine::Vec3 face = who.transform().position() + engine::Vec3{0, top * 0.92f, 0};
        const engine::Vec3 eye = cameraObject->transform().position();
        const engine::Vec3 forward = who.transform().forward();
        const engine::Vec3 toCamera = (eye - face).Normalized();
        EXPECT_GT(toCamera.Dot(forward), std::cos(10 * 0.0174533f)) << "line " << line << ": not in front of the face";
        EXPECT_NEAR(eye.y, face.y, 0.05f) << "line " << line;
        // Where the face falls in the picture, from -1 (bottom) to 1 (top).
        const engine::Vec3 view = cameraObject->transform().rotation().Inverse() * (face - eye);
        ASSERT_GT(view.z, 0.5f) << "line " << line << ": the face is behind the camera";
        const float up = view.y / view.z / tanHalf;
        EXPECT_GT(up, 0.15f) << "line " << line << ": the face sits low, behind the text bar";
        EXPECT_LT(up, 0.6f) << "line " << line;
        EXPECT_LT(std::fabs(view.x / view.z), 0.05f) << "line " << line;
    }
}

}  // namespace
}  // namespace game
