/*
 * Puts promoted apps one after another on a button's image and opens the shown app's store page on
 * a tap. The server controller's banner event hands over the list, and a coroutine then steps
 * through it without end. Being visible takes two things: the coroutine makes the panel active,
 * while showing and hiding change its scale alone. The coroutine also writes currentURL and
 * currentPackage, which the tap reads, so a tap acts on the app on screen.
 */
#include "game/plugins/crosspromo/CrossPromoBanner.h"

#include "engine/core/GameObject.h"
#include "game/plugins/analytics/OrinLogsManager.h"
#include "game/plugins/crosspromo/CrossPromoLinks.h"
#include "game/plugins/crosspromo/CrossPromotionServerController.h"
#include "game/session/SingleInstance.h"

namespace game {
namespace {

void SetScale(engine::GameObject& object, float scale) { object.transform().localScale = {scale, scale, scale}; }

}  // namespace


CrossPromoBanner* CrossPromoBanner::Instance(engine::World& world) { return SingleInstance<CrossPromoBanner>::Instance(world); }

void CrossPromoBanner::Awake() {
    if (!SingleInstance<CrossPromoBanner>::RegisterPersistent(*this)) {
        duplicate_ = true;
        return;
    }
}

void CrossPromoBanner::Start() {
    // A duplicate takes no click listener and no subscription, so subscription_ stays 0 and its
    // OnDestroy has nothing to remove.
    if (duplicate_) return;
    if (engine::Button* button = _crossPromoBtn.Get()) {
        button->onClick.AddListener([self = engine::HandleOf(this)] {
            if (CrossPromoBanner* c = self.Get()) c->OnClick();
        });
        if (auto* image = button->GetComponent<engine::Image>()) image->SetEnabled(false);
    }
    if (engine::GameObject* panel = _CrossPromoPannel.Get()) {
        SetScale(*panel, 0);
        panel->SetActive(false);
    }
    subscription_ = CrossPromotionServerController::onCrossPromoBannerLoaded(world()).Add(
        [self = engine::HandleOf(this)](AppDetailsList list) {
            if (CrossPromoBanner* c = self.Get()) c->OnCrossPromoBannerLoaded(std::move(list));
        });
}

CrossPromoBanner::~CrossPromoBanner() { OnDestroy(); }

void CrossPromoBanner::OnDestroy() {
    // Event ids start at 1, so 0 means not subscribed. Setting it back to 0 makes the destructor's
    // second call harmless.
    if (subscription_) CrossPromotionServerController::onCrossPromoBannerLoaded(world()).Remove(subscription_);
    subscription_ = 0;
}

void CrossPromoBanner::OnCrossPromoBannerLoaded(AppDetailsList list) {
    OrinLogsManager::DebugLog(*this, "onCrossPromoBannerLoaded");
    // Rotate reads an element before its first wait, so an empty list has to stop here.
    if (!list || list->empty()) return;
    StartCoroutine(Rotate(std::move(list)));
}

engine::Routine CrossPromoBanner::Rotate(AppDetailsList list) {
    for (;;) {
        if (engine::GameObject* panel = _CrossPromoPannel.Get()) panel->SetActive(true);
        engine::Image* image = nullptr;
        if (engine::Button* button = _crossPromoBtn.Get()) image = button->GetComponent<engine::Image>();
        if (image) image->SetEnabled(true);
        const int count = static_cast<int>(list->size());
        // The index is a public field and may not fit this list: with 3 apps, 5 or -1 becomes 0.
        if (currentIndex < 0 || currentIndex >= count) currentIndex = 0;
        const AppDetails& app = (*list)[currentIndex];
        if (image) image->sprite = UISpriteOf(app);
        currentURL = app.url;
        currentPackage = app.packageName;
        // Advanced before the wait, so during the 5 s currentIndex already names the next app.
        // With 3 apps it runs 0, 1, 2, 0.
        currentIndex = currentIndex + 1 == count ? 0 : currentIndex + 1;
        co_await engine::WaitForSecondsRealtime(kRotationSeconds);
    }
}

void CrossPromoBanner::ShowCrossPromoBanner() {
    if (engine::GameObject* panel = _CrossPromoPannel.Get()) SetScale(*panel, 1);
}

void CrossPromoBanner::HideCrossPromoBanner() {
    if (engine::GameObject* panel = _CrossPromoPannel.Get()) SetScale(*panel, 0);
}

void CrossPromoBanner::OnClick() {
    SendCrossPromoEvent(world(), "cp_banner_clk_" + currentPackage);
    OpenStoreLink(world(), *this, currentURL, storeBaseURL);
}

}  // namespace game
