// The cross-promotion icon: a small button showing one promoted app's icon, with a badge and
// an optional close button, moving on to the next app every 5 s of real time (so it goes on
// while the game is paused or frozen). A received list makes the icon panel active but leaves
// it at scale 0; ShowIcons places it with the screen's layout and shows it, HideIcons shrinks
// it back. A tap sends "cp_icon_clk_" + the package and opens the app's store page.
//
// One instance for the run: a second one destroys its own object; the first persists across
// scene loads. The rotation routine runs on this component's object, so the panel (a child)
// may be hidden or deactivated without stopping it.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "engine/ui/UI.h"
#include "game/plugins/crosspromo/AppDetails.h"
#include "game/plugins/crosspromo/CrossPromoModel.h"

namespace game {

class CrossPromoClientController : public engine::Component {
public:
    // Seconds of real time each app is shown.
    static constexpr double kRotationSeconds = 5;

    // Per-screen layouts; the entry at position s serves screen s.
    std::vector<CrossPromoModel> _crossPromoModel;
    int currentIndex = 0;
    std::string currentURL, currentPackage;
    engine::Handle<engine::Button> _crossPromoBtn;  // its Image shows the icon
    engine::Handle<engine::Image> _Bagde;
    engine::Handle<engine::GameObject> _CrossPromoPannel;  // holds icon, badge and close button
    engine::Handle<engine::GameObject> _hideButton;
    bool HideFlag = false;
    // Links opened by a tap must start with this (the store's web address +
    // "/store/apps/details?id="); set by the scene builder.
    std::string storeBaseURL;

    // The single instance: the registered one while alive, else the first in the loaded scenes.
    static CrossPromoClientController* Instance(engine::World& world);

    // Places the panel with the screen's layout (when there is one) and shows it (scale 1).
    void ShowIcons(ScreeName screen);
    // Scale 0; the panel's active state does not change.
    void HideIcons();
    // The icon tapped: event, log line, store page.
    void OnClick();
    // The close button tapped: HideFlag set, panel and close button inactive.
    void HideBtnClick();
    // HideFlag cleared, panel and close button active.
    void ShowIconsAfterHiddenInterval();

    // One freed with its world, without OnDestroy, stops listening too.
    ~CrossPromoClientController() override;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnCrossPromoIconLoaded(AppDetailsList list);
    engine::Routine Rotate(AppDetailsList list);
    void ShowEntry(const AppDetails& app);

    bool duplicate_ = false;
    int subscription_ = 0;
};

}  // namespace game
