/*
 * Keeps one promoted app ready to be shown full screen and moves to the next each time it is
 * closed. A list from the server controller marks it loaded and fills in the first entry; showing
 * then only opens the panel, and closing counts, advances and prepares the entry for the next
 * showing. Picture, link and package therefore belong to the current app until the close, and the
 * install tap depends on that order. The events belong to the world's session, so listeners do not
 * depend on a particular instance.
 */
#include "game/plugins/crosspromo/CrossPromoInterstitial.h"

#include "engine/core/GameObject.h"
#include "game/plugins/analytics/OrinLogsManager.h"
#include "game/plugins/crosspromo/CrossPromoLinks.h"
#include "game/plugins/crosspromo/CrossPromotionServerController.h"
#include "game/session/GameSession.h"
#include "game/session/SingleInstance.h"

namespace game {

namespace {
struct InterstitialEvents {
    CrossPromoEvent<std::string> loaded, opening, closed;
};
InterstitialEvents& Events(engine::World& world) { return GameSession::Of(world).Shared<InterstitialEvents>(); }
}  // namespace

CrossPromoEvent<std::string>& CrossPromoInterstitial::onAdLoaded(engine::World& world) { return Events(world).loaded; }
CrossPromoEvent<std::string>& CrossPromoInterstitial::onAdOpening(engine::World& world) { return Events(world).opening; }
CrossPromoEvent<std::string>& CrossPromoInterstitial::onAdClosed(engine::World& world) { return Events(world).closed; }

CrossPromoInterstitial* CrossPromoInterstitial::Instance(engine::World& world) { return SingleInstance<CrossPromoInterstitial>::Instance(world); }

void CrossPromoInterstitial::Awake() {
    if (!SingleInstance<CrossPromoInterstitial>::RegisterPersistent(*this)) {
        duplicate_ = true;
        return;
    }
}

void CrossPromoInterstitial::Start() {
    if (duplicate_) return;
    // Keeps the pointer non-null, since hideInterstitial takes the list's size without a null
    // check even before a list has arrived.
    _crossPromoAppsData = std::make_shared<const std::vector<AppDetails>>();
    if (engine::Button* button = _installButton.Get())
        button->onClick.AddListener([self = engine::HandleOf(this)] {
            if (CrossPromoInterstitial* c = self.Get()) c->OnClick();
        });
    subscription_ = CrossPromotionServerController::onInterstitialLoaded(world()).Add(
        [self = engine::HandleOf(this)](AppDetailsList list) {
            if (CrossPromoInterstitial* c = self.Get()) c->OnInterstitialLoaded(std::move(list));
        });
}

CrossPromoInterstitial::~CrossPromoInterstitial() { OnDestroy(); }

void CrossPromoInterstitial::OnDestroy() {
    if (subscription_) CrossPromotionServerController::onInterstitialLoaded(world()).Remove(subscription_);
    subscription_ = 0;
}

void CrossPromoInterstitial::OnInterstitialLoaded(AppDetailsList list) {
    OrinLogsManager::DebugLog(*this, "CrossPromotionServerController__onInterstitialLoaded()");
    if (!list || list->empty()) return;
    // Raised before the fields change, so a handler that calls isLoaded() here still gets the
    // previous answer.
    onAdLoaded(world()).Raise("Interstitial");
    _isLoaded = true;
    _crossPromoAppsData = std::move(list);
    maxCount = 3 * static_cast<int>(_crossPromoAppsData->size());
    // A new list does not restart the order: index 2 stays 2 when the list has 3 or more apps, and
    // becomes 0 when it has 2.
    if (currentIndex < 0 || currentIndex >= static_cast<int>(_crossPromoAppsData->size())) currentIndex = 0;
    ShowEntry();
}

void CrossPromoInterstitial::ShowEntry() {
    // Needs a non-empty list and an index within it; both callers make sure of that first.
    const AppDetails& app = (*_crossPromoAppsData)[currentIndex];
    if (engine::Image* image = _adImage.Get()) image->sprite = UISpriteOf(app);
    currentURL = app.url;
    currentPackage = app.packageName;
}

void CrossPromoInterstitial::showInterstitial() {
    if (!_isLoaded) return;
    onAdOpening(world()).Raise("video");
    if (engine::GameObject* panel = _interstitialPanel.Get()) panel->SetActive(true);
    SendCrossPromoEvent(world(), "cp_inter_Impr_" + currentPackage);
}

void CrossPromoInterstitial::hideInterstitial() {
    onAdClosed(world()).Raise("video");
    if (engine::GameObject* panel = _interstitialPanel.Get()) panel->SetActive(false);
    ++imprCount;
    // The count runs on across lists. After 12 closes with 4 apps (limit 12), a new list of 5
    // raises the limit to 15 and allows three more closes, while a new list of 4 allows one.
    if (imprCount >= maxCount) _isLoaded = false;
    const int count = static_cast<int>(_crossPromoAppsData->size());
    if (count == 0) return;
    currentIndex = currentIndex + 1 >= count ? 0 : currentIndex + 1;
    ShowEntry();
}

void CrossPromoInterstitial::OnClick() {
    SendCrossPromoEvent(world(), "cp_inter_clk_" + currentPackage);
    OpenStoreLink(world(), *this, currentURL, storeBaseURL);
    // Must come last: it moves currentPackage and currentURL to the next app, so closing first
    // would report and open an app the player did not tap.
    hideInterstitial();
}

}  // namespace game
