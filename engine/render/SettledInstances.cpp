/*
 * Counts for each identity the frames in a row that its matrix stayed exactly equal. The frame's
 * Observe() calls come first, then one EndFrame().
 */
#include "engine/render/SettledInstances.h"

#include <algorithm>

namespace engine::render {

SettledInstances::SettledInstances(int framesToSettle) : framesToSettle_(std::max(1, framesToSettle)) {}

bool SettledInstances::Observe(std::uintptr_t identity, const glm::mat4& model) {
    if (identity == 0) return false;
    auto [it, fresh] = entries_.try_emplace(identity);
    Entry& e = it->second;
    if (!fresh && e.seenInFrame == frame_) {
        // Two instances claim one identity: neither can be followed, for as long as it lasts.
        e.shared = true;
        return false;
    }
    if (fresh || e.model != model) {
        e.model = model;
        e.frames = 0;
    }
    e.seenInFrame = frame_;
    // The frame of a move counts as the first: at 30 frames to settle, the 30th equal sighting
    // returns true.
    ++e.frames;
    return !e.shared && e.frames >= framesToSettle_;
}

void SettledInstances::EndFrame() {
    std::erase_if(entries_, [this](const auto& item) { return item.second.seenInFrame != frame_; });
    ++frame_;
}

}  // namespace engine::render
