/*
 * Keeps the registered lookup and the notices in function-local statics, created on first use, so
 * other modules can register or subscribe regardless of static initialisation order.
 */
#include "game/plugins/ads/CrossPromoLink.h"

#include <utility>

namespace game {
namespace {

CrossPromoInterstitialLookup& Lookup() {
    static CrossPromoInterstitialLookup lookup;
    return lookup;
}

}  // namespace

void SetCrossPromoInterstitialLookup(CrossPromoInterstitialLookup lookup) { Lookup() = std::move(lookup); }

CrossPromoInterstitialLink* FindCrossPromoInterstitial(engine::World& world) {
    // Calling an empty std::function throws, hence the test before the call.
    return Lookup() ? Lookup()(world) : nullptr;
}

CrossPromoInterstitialNotices& CrossPromoNotices() {
    static CrossPromoInterstitialNotices notices;
    return notices;
}

}  // namespace game
