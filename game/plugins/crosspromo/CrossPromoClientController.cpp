/*
 * Shows promoted apps in turn as a small icon and places that icon to suit the current screen. The
 * server controller's icon event delivers the list, and a coroutine then changes picture, link and
 * package together at each step. Three conditions govern what is seen: the panel is active once a
 * list has come, its scale is set by ShowIcons and HideIcons, and HideFlag keeps the coroutine
 * from reactivating a panel the player closed. The rotation itself goes on in all of these states.
 */
#include "game/plugins/crosspromo/CrossPromoClientController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/plugins/analytics/OrinLogsManager.h"
#include "game/plugins/crosspromo/CrossPromoLinks.h"
#include "game/plugins/crosspromo/CrossPromotionServerController.h"
#include "game/plugins/crosspromo/RectTransformExtensions.h"
#include "game/session/SingleInstance.h"

namespace game {
namespace {

void SetScale(engine::GameObject& object, float scale) { object.transform().localScale = {scale, scale, scale}; }

}  // namespace


CrossPromoClientController* CrossPromoClientController::Instance(engine::World& world) { return SingleInstance<CrossPromoClientController>::Instance(world); }

void CrossPromoClientController::Awake() {
    if (!SingleInstance<CrossPromoClientController>::RegisterPersistent(*this)) {
        duplicate_ = true;
        return;
    }
    // Drops any value the public field was given earlier, so the icon starts out as not closed by
    // the player.
    HideFlag = false;
}

void CrossPromoClientController::Start() {
    if (duplicate_) return;
    if (engine::Button* button = _crossPromoBtn.Get()) {
        button->onClick.AddListener([self = engine::HandleOf(this)] {
            if (CrossPromoClientController* c = self.Get()) c->OnClick();
        });
        // The button has no app picture yet; Rotate turns the image on when a list has arrived.
        if (auto* image = button->GetComponent<engine::Image>()) image->SetEnabled(false);
    }
    if (engine::GameObject* panel = _CrossPromoPannel.Get()) {
        SetScale(*panel, 0);
        panel->SetActive(false);
    }
    if (engine::Image* badge = _Bagde.Get()) badge->SetEnabled(false);
    // The handler holds a handle instead of `this`, so an event raised after the component is gone
    // finds null and does nothing.
    subscription_ = CrossPromotionServerController::onCrossPromoIconLoaded(world()).Add(
        [self = engine::HandleOf(this)](AppDetailsList list) {
            if (CrossPromoClientController* c = self.Get()) c->OnCrossPromoIconLoaded(std::move(list));
        });
}

CrossPromoClientController::~CrossPromoClientController() { OnDestroy(); }

void CrossPromoClientController::OnDestroy() {
    if (subscription_) CrossPromotionServerController::onCrossPromoIconLoaded(world()).Remove(subscription_);
    // With the id at 0, the destructor's call after a regular OnDestroy removes nothing a second
    // time.
    subscription_ = 0;
}

void CrossPromoClientController::OnCrossPromoIconLoaded(AppDetailsList list) {
    OrinLogsManager::DebugLog(*this, "onCrossPromoIconLoaded");
    if (!list || list->empty()) return;
    StartCoroutine(Rotate(std::move(list)));
}

engine::Routine CrossPromoClientController::Rotate(AppDetailsList list) {
    for (;;) {
        if (engine::Button* button = _crossPromoBtn.Get())
            if (auto* image = button->GetComponent<engine::Image>()) image->SetEnabled(true);
        if (engine::Image* badge = _Bagde.Get()) badge->SetEnabled(true);
        // Tested again at each step: after HideBtnClick the apps keep advancing behind the
        // inactive panel, and without this test the panel would come back within 5 s.
        if (!HideFlag)
            if (engine::GameObject* panel = _CrossPromoPannel.Get()) panel->SetActive(true);
        const int count = static_cast<int>(list->size());
        if (currentIndex < 0 || currentIndex >= count) currentIndex = 0;
        ShowEntry((*list)[currentIndex]);
        // Moves on before the wait, wrapping at the end: with 4 apps, index 3 is followed by 0.
        currentIndex = currentIndex + 1 == count ? 0 : currentIndex + 1;
        co_await engine::WaitForSecondsRealtime(kRotationSeconds);
    }
}

// Sets picture, link and package in one go, with no wait between them, so a tap cannot report one
// app and open another.
void CrossPromoClientController::ShowEntry(const AppDetails& app) {
    if (engine::Button* button = _crossPromoBtn.Get())
        if (auto* image = button->GetComponent<engine::Image>()) image->sprite = UISpriteOf(app);
    currentURL = app.url;
    currentPackage = app.packageName;
}

void CrossPromoClientController::ShowIcons(ScreeName screen) {
    engine::GameObject* panel = _CrossPromoPannel.Get();
    if (!panel) {
        OrinLogsManager::DebugLogError(*this, "no _CrossPromoPannel; the icon cannot be shown");
        return;
    }
    const int s = static_cast<int>(screen);
    // The layout is picked by position alone; its _screenName is not consulted. With 2 layouts,
    // GamePlay (2) has none: the panel keeps its last placement and close button state, yet is
    // still scaled to 1 below.
    if (s >= 0 && s <= 3 && s < static_cast<int>(_crossPromoModel.size())) {
        const CrossPromoModel& layout = _crossPromoModel[s];
        if (engine::GameObject* hide = _hideButton.Get())
            hide->SetActive(layout.hideButtonShowstatus == StatusOfCrossButtonShow::YES);
        if (auto* rect = panel->GetComponent<engine::RectTransform>()) {
            // The preset goes first, so the layout's own position and size are the last values
            // written to the rectangle.
            RectTransformExtensions::SetAnchor(*rect, layout.anchorPreset);
            rect->anchoredPosition = {layout.iconPosition.x, layout.iconPosition.y};
            rect->sizeDelta = {layout.iconSize.x, layout.iconSize.y};
        }
    }
    // Scale does not activate the panel. After HideBtnClick, or before the first list, the icon
    // stays unseen until something makes the panel active.
    SetScale(*panel, 1);
}

void CrossPromoClientController::HideIcons() {
    if (engine::GameObject* panel = _CrossPromoPannel.Get()) SetScale(*panel, 0);
}

void CrossPromoClientController::OnClick() {
    SendCrossPromoEvent(world(), "cp_icon_clk_" + currentPackage);
    engine::Log::Info(engine::PrintableText(currentPackage));
    OpenStoreLink(world(), *this, currentURL, storeBaseURL);
}

void CrossPromoClientController::HideBtnClick() {
    HideFlag = true;
    if (engine::GameObject* panel = _CrossPromoPannel.Get()) panel->SetActive(false);
    if (engine::GameObject* hide = _hideButton.Get()) hide->SetActive(false);
}

// Activates the panel at once instead of leaving it to the next rotation step, up to 5 s away. The
// scale is untouched, so after HideIcons the icon still needs ShowIcons.
void CrossPromoClientController::ShowIconsAfterHiddenInterval() {
    HideFlag = false;
    if (engine::GameObject* panel = _CrossPromoPannel.Get()) panel->SetActive(true);
    if (engine::GameObject* hide = _hideButton.Get()) hide->SetActive(true);
}

}  // namespace game
