// What the ad manager needs of the maker's cross-promotion interstitial, which lives in
// another module: whether its picture is loaded, showing it, and its opening and closing
// notices. The cross-promotion module registers a lookup of its single instance and raises
// the two notices; while no lookup is registered (or it finds nothing) the manager treats the
// cross-promotion interstitial as not loaded. The lookup and the notices are the world's (they
// live in its GameSession), so a fresh world starts with neither.
#pragma once

#include <functional>
#include <string>

#include "platform/mediation/MediationSdk.h"

namespace engine {
class World;
}

namespace game {

class CrossPromoInterstitialLink {
public:
    virtual ~CrossPromoInterstitialLink() = default;
    // Its picture is loaded and it can be shown.
    virtual bool isLoaded() const = 0;
    // Opens it over the screen.
    virtual void showInterstitial() = 0;
};

// Finds the cross-promotion interstitial's live instance in `world`, or null.
using CrossPromoInterstitialLookup = std::function<CrossPromoInterstitialLink*(engine::World&)>;
// Registers `lookup` for `world` (replacing the one registered before; nullptr: none).
void SetCrossPromoInterstitialLookup(engine::World& world, CrossPromoInterstitialLookup lookup);
// The lookup registered for `world` answers; null when none is registered.
CrossPromoInterstitialLink* FindCrossPromoInterstitial(engine::World& world);

// The cross-promotion interstitial's notices (with its type text), raised by it when it opens
// and closes.
struct CrossPromoInterstitialNotices {
    platform::mediation::SdkEvent<std::string> onAdOpening;
    platform::mediation::SdkEvent<std::string> onAdClosed;
};
// The notices of `world`.
CrossPromoInterstitialNotices& CrossPromoNotices(engine::World& world);

}  // namespace game
