// Which instances have stood still for a while, told apart from frame to frame by an identity
// the collector gives each (SceneCollector.h). The renderer keeps the shadows of settled
// instances (buildings, parked cars, a hero at rest) in a map drawn once, and draws only the
// moving ones each frame. An instance that moves is unsettled at once and settles again after
// standing for the given number of frames. Identity 0 never settles (instances without one).
#pragma once

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <unordered_map>

namespace engine::render {

class SettledInstances {
public:
    explicit SettledInstances(int framesToSettle = 30);

    // Notes where `identity` stands this frame; true when it has stood exactly there for the
    // last framesToSettle frames (this one included).
    bool Observe(std::uintptr_t identity, const glm::mat4& model);
    // Ends the frame: identities not observed in it are forgotten.
    void EndFrame();

private:
    struct Entry {
        glm::mat4 model{0.0f};
        int frames = 0;
        std::uint32_t seenInFrame = 0;
        bool shared = false;
    };
    std::unordered_map<std::uintptr_t, Entry> entries_;
    std::uint32_t frame_ = 1;
    int framesToSettle_;
};

}  // namespace engine::render
