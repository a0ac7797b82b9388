#include "game/plugins/crosspromo/CrossPromoAdLink.h"

#include <string>

#include "engine/core/World.h"
#include "game/plugins/ads/CrossPromoLink.h"
#include "game/plugins/crosspromo/CrossPromoInterstitial.h"
#include "game/session/GameSession.h"

namespace game {
namespace {

// Answers for the instance found by the last lookup; the manager uses the answer at once.
class InterstitialLink : public CrossPromoInterstitialLink {
public:
    engine::Handle<CrossPromoInterstitial> target;

    bool isLoaded() const override {
        const CrossPromoInterstitial* interstitial = target.Get();
        return interstitial && interstitial->isLoaded();
    }
    void showInterstitial() override {
        if (CrossPromoInterstitial* interstitial = target.Get()) interstitial->showInterstitial();
    }
};

// The world's link and whether its events are forwarded yet.
struct AdLinkState {
    InterstitialLink link;
    bool forwarding = false;
};

}  // namespace

void LinkCrossPromoToAds(engine::World& world) {
    AdLinkState& state = GameSession::Of(world).Shared<AdLinkState>();
    SetCrossPromoInterstitialLookup(world, [&state](engine::World& w) -> CrossPromoInterstitialLink* {
        CrossPromoInterstitial* interstitial = CrossPromoInterstitial::Instance(w);
        state.link.target = engine::HandleOf(interstitial);
        return interstitial ? &state.link : nullptr;
    });
    if (state.forwarding) return;
    state.forwarding = true;
    // The events and the notices live in the same session as the state: `w` outlives both.
    engine::World* w = &world;
    CrossPromoInterstitial::onAdOpening(world).Add(
        [w](const std::string& type) { CrossPromoNotices(*w).onAdOpening.Raise(type); });
    CrossPromoInterstitial::onAdClosed(world).Add(
        [w](const std::string& type) { CrossPromoNotices(*w).onAdClosed.Raise(type); });
}

}  // namespace game
