// The cross-promotion interstitial: a full-screen picture of one promoted app with an install
// button, which the ad manager shows in place of a mediation interstitial when none is ready
// (Instance(world), isLoaded, showInterstitial). Each close moves on to the next app; after
// 3 x n closes of a list of n apps it reports not loaded until a new list arrives (and a new
// list restores it only while the close count stays below the new 3 x n).
//
// Events, each with one string: onAdLoaded ("Interstitial") when a list arrives, onAdOpening
// ("video") when shown, onAdClosed ("video") when closed. The ad manager hides and restores its
// banner on the last two.
//
// One instance for the run: a second one destroys its own object; the first persists across
// scene loads.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "engine/ui/UI.h"
#include "game/plugins/crosspromo/AppDetails.h"
#include "game/plugins/crosspromo/CrossPromoEvent.h"

namespace game {

class CrossPromoInterstitial : public engine::Component {
public:
    engine::Handle<engine::GameObject> _interstitialPanel;
    engine::Handle<engine::Button> _installButton;
    engine::Handle<engine::Image> _adImage;
    int currentIndex = 0;
    AppDetailsList _crossPromoAppsData = std::make_shared<const std::vector<AppDetails>>();
    bool _isLoaded = false;
    std::string currentURL, currentPackage;
    int imprCount = 0;  // closes so far; never reset
    int maxCount = 0;   // 3 x the length of the last list received
    // Links opened by the install button must start with this; set by the scene builder.
    std::string storeBaseURL;

    // Its events, with their type text, one set per world (kept in its GameSession):
    // onAdLoaded ("Interstitial") when a list arrives, onAdOpening and onAdClosed ("video").
    static CrossPromoEvent<std::string>& onAdLoaded(engine::World& world);
    static CrossPromoEvent<std::string>& onAdOpening(engine::World& world);
    static CrossPromoEvent<std::string>& onAdClosed(engine::World& world);

    // The single instance: the registered one while alive, else the first in the loaded scenes.
    static CrossPromoInterstitial* Instance(engine::World& world);

    bool isLoaded() const { return _isLoaded; }
    // Nothing when not loaded; else onAdOpening, the panel shown, "cp_inter_Impr_" + package.
    void showInterstitial();
    // The close control: onAdClosed, the panel hidden, then the next app.
    void hideInterstitial();
    // The install button: "cp_inter_clk_" + package, the store page, then hideInterstitial.
    void OnClick();

    // One freed with its world, without OnDestroy, stops listening too.
    ~CrossPromoInterstitial() override;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnInterstitialLoaded(AppDetailsList list);
    void ShowEntry();

    bool duplicate_ = false;
    int subscription_ = 0;
};

}  // namespace game
