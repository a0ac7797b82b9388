#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/SettledInstances.h"

namespace {

using engine::render::SettledInstances;

glm::mat4 At(float x) { return glm::translate(glm::mat4(1.0f), glm::vec3(x, 0, 0)); }

// Observes `identity` at `model` for `frames` frames; whether it was settled in the last.
bool Stand(SettledInstances& s, std::uintptr_t identity, const glm::mat4& model, int frames) {
    bool settled = false;
    for (int i = 0; i < frames; ++i) {
        settled = s.Observe(identity, model);
        s.EndFrame();
    }
    return settled;
}

TEST(SettledInstancesTest, SettlesAfterStandingTheGivenFramesAndUnsettlesAtOnceWhenMoved) {
    SettledInstances s(5);
    EXPECT_FALSE(Stand(s, 1, At(0), 4));
    EXPECT_TRUE(Stand(s, 1, At(0), 1));
    EXPECT_TRUE(Stand(s, 1, At(0), 10));
    EXPECT_FALSE(Stand(s, 1, At(0.001f), 1));  // the least move
    EXPECT_FALSE(Stand(s, 1, At(0.001f), 3));
    EXPECT_TRUE(Stand(s, 1, At(0.001f), 1));
}

TEST(SettledInstancesTest, InstancesAreFollowedApartAndForgottenWhenAFrameLeavesThemOut) {
    SettledInstances s(3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s.Observe(1, At(0)), i == 2);
        s.Observe(2, At(static_cast<float>(i)));  // moves every frame
        s.EndFrame();
    }
    EXPECT_TRUE(s.Observe(1, At(0)));
    EXPECT_FALSE(s.Observe(2, At(2)));
    s.EndFrame();
    // A frame without 1: it starts again when it comes back, even where it stood.
    s.EndFrame();
    EXPECT_FALSE(s.Observe(1, At(0)));
}

TEST(SettledInstancesTest, WithoutAnIdentityOrWithASharedOneNothingSettles) {
    SettledInstances s(2);
    EXPECT_FALSE(Stand(s, 0, At(0), 10));
    for (int i = 0; i < 10; ++i) {
        EXPECT_FALSE(s.Observe(7, At(0)));
        EXPECT_FALSE(s.Observe(7, At(5)));
        s.EndFrame();
    }
}

}  // namespace
