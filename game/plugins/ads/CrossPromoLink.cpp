/*
 * Both sides of the link meet in one AdsCrossPromoLink per world, held by its GameSession, so
 * neither needs to include the other.
 */
#include "game/plugins/ads/CrossPromoLink.h"

#include <utility>

#include "game/session/GameSession.h"

namespace game {
namespace {

// The world's link between the ad manager and the cross-promotion interstitial.
struct AdsCrossPromoLink {
    CrossPromoInterstitialLookup lookup;
    CrossPromoInterstitialNotices notices;
};

AdsCrossPromoLink& Link(engine::World& world) { return GameSession::Of(world).Shared<AdsCrossPromoLink>(); }

}  // namespace

void SetCrossPromoInterstitialLookup(engine::World& world, CrossPromoInterstitialLookup lookup) {
    Link(world).lookup = std::move(lookup);
}

CrossPromoInterstitialLink* FindCrossPromoInterstitial(engine::World& world) {
    // Calling an empty std::function throws, so a missing lookup is tested first. The instance is
    // asked for anew on each call, not kept.
    const CrossPromoInterstitialLookup& lookup = Link(world).lookup;
    return lookup ? lookup(world) : nullptr;
}

CrossPromoInterstitialNotices& CrossPromoNotices(engine::World& world) { return Link(world).notices; }

}  // namespace game
