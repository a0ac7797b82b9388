// The developer overlay's ad and analytics sections, for a developer of this game chasing an
// ad that misbehaves: the mediation SDK simulator's state (initialised, interstitial, rewarded
// video, banner, the ad on screen, the viewer setting), the ad manager's (countdown, banner
// flags) and the cross-promotion interstitial's, the ad requests and what the SDK did with them
// as they happen, and the analytics events as they are accepted. The engine's overlay draws the
// sections as data (engine::DevSection); this side knows the game and the platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "engine/core/World.h"
#include "engine/devtools/DevOverlay.h"

namespace app {

class AdsView {
public:
    static constexpr const char* kAdsTitle = "Ads";
    static constexpr const char* kAnalyticsTitle = "Analytics events";
    // Request lines kept (the oldest go first); analytics lines shown.
    static constexpr std::size_t kKeptLines = 200;

    explicit AdsView(engine::World& world) : world_(&world) {}

    // Adds the two sections to `overlay` (which must not outlive this view).
    void AddTo(engine::DevOverlay& overlay);

    // Notes the requests made and the ads shown or closed in the frame that just ran, at that
    // frame's real time; called once a frame after the world's tick.
    void Observe();

    engine::DevSection Ads() const;
    engine::DevSection Analytics() const;

private:
    void Note(std::string what);

    engine::World* world_;
    std::uint64_t seenRequests_ = 0;  // the number of the next request / SDK call to note
    std::uint64_t seenSdkCalls_ = 0;
    std::string onScreen_;  // the SDK's ad on screen at the last Observe
    bool crossPromoShown_ = false;
    std::deque<std::string> lines_;
};

}  // namespace app
