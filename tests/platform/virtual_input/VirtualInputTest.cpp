#include "platform/virtual_input/VirtualInput.h"

#include <gtest/gtest.h>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

using platform::virtual_input::VirtualInput;

namespace {

// Records what Update sees of the "Fly" button each frame.
struct FlyReader : engine::Component {
    VirtualInput* input = nullptr;
    std::vector<std::string> seen;
    void Update() override {
        seen.push_back(std::string(input->GetButtonDown("Fly") ? "down " : "") + (input->GetButton("Fly") ? "held" : "-") +
                       (input->GetButtonUp("Fly") ? " up" : ""));
    }
};

TEST(VirtualInputTest, AxesExistFromRegistrationToUnregistrationAndAreClamped) {
    VirtualInput input;
    EXPECT_EQ(input.GetAxis("Horizontal"), 0);
    input.SetAxis("Horizontal", 0.5f);  // not registered: ignored
    EXPECT_TRUE(input.RegisterAxis("Horizontal"));
    EXPECT_EQ(input.GetAxis("Horizontal"), 0);
    input.SetAxis("Horizontal", 3);
    EXPECT_EQ(input.GetAxis("Horizontal"), 1);
    input.SetAxis("Horizontal", -0.25f);
    EXPECT_FALSE(input.RegisterAxis("Horizontal"));  // a second registration keeps the value
    EXPECT_EQ(input.GetAxis("Horizontal"), -0.25f);
    input.UnRegisterAxis("Horizontal");
    EXPECT_FALSE(input.AxisExists("Horizontal"));
    EXPECT_EQ(input.GetAxis("Horizontal"), 0);
}

TEST(VirtualInputTest, APressBetweenFramesIsDownForExactlyTheNextFrame) {
    engine::World world;
    auto& input = world.AddSystem<VirtualInput>();
    input.RegisterButton("Fly");
    auto* reader = world.CreateObject("reader").AddComponent<FlyReader>();
    reader->input = &input;

    world.Tick(0.02);
    input.PressButton("Fly");
    input.PressButton("Fly");  // already held: no second press
    world.Tick(0.02);
    world.Tick(0.02);
    input.ReleaseButton("Fly");
    world.Tick(0.02);
    world.Tick(0.02);
    // A press and release within one frame still shows as down and up in the next.
    input.PressButton("Fly");
    input.ReleaseButton("Fly");
    world.Tick(0.02);
    EXPECT_EQ(reader->seen, (std::vector<std::string>{"-", "down held", "held", "- up", "-", "down held up"}));

    input.UnRegisterButton("Fly");
    input.PressButton("Fly");
    world.Tick(0.02);
    EXPECT_EQ(reader->seen.back(), "-");
}

}  // namespace
