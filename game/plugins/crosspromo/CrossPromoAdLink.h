// Connects the cross-promotion interstitial to the ad manager: the manager's lookup
// (game/plugins/ads/CrossPromoLink.h) finds CrossPromoInterstitial::Instance(world), and the
// interstitial's opening and closing events are passed on as the manager's notices. The ad
// manager then shows the cross-promotion interstitial when the SDK has no interstitial ready.
#pragma once

namespace engine {
class World;
}

namespace game {

// Registers the lookup for `world` (again, when called again) and, once for the world, the
// forwarding.
void LinkCrossPromoToAds(engine::World& world);

}  // namespace game
