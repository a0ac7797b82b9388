/*
 * Adapts the interstitial component to the ad manager's link interface and relays its events. One
 * static link object serves all lookups: each lookup retargets it, and its methods resolve the
 * handle on every call, answering false or doing nothing once the interstitial is gone.
 */
#include "game/plugins/crosspromo/CrossPromoAdLink.h"

#include <string>

#include "game/plugins/ads/CrossPromoLink.h"
#include "game/plugins/crosspromo/CrossPromoInterstitial.h"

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

}  // namespace

void LinkCrossPromoToAds() {
    static InterstitialLink link;
    // The static link needs no capture, and its address stays valid after this function returns.
    SetCrossPromoInterstitialLookup([](engine::World& world) -> CrossPromoInterstitialLink* {
        CrossPromoInterstitial* interstitial = CrossPromoInterstitial::Instance(world);
        link.target = engine::HandleOf(interstitial);
        return interstitial ? &link : nullptr;
    });
    static bool forwarding = false;
    // Adding the listeners again would raise each notice twice per event.
    if (forwarding) return;
    forwarding = true;
    CrossPromoInterstitial::onAdOpening.Add(
        [](const std::string& type) { CrossPromoNotices().onAdOpening.Raise(type); });
    CrossPromoInterstitial::onAdClosed.Add(
        [](const std::string& type) { CrossPromoNotices().onAdClosed.Raise(type); });
}

}  // namespace game
