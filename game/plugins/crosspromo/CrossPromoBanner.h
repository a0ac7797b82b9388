// The cross-promotion banner: a strip showing one promoted app's banner picture, moving on to
// the next app every 5 s of real time (also while the game is paused or frozen). A received
// list makes the panel active but leaves it at scale 0 until ShowCrossPromoBanner. A tap sends
// "cp_banner_clk_" + the package and opens the app's store page.
//
// One instance for the run: a second one destroys its own object; the first persists across
// scene loads. The rotation runs on this component's object, the panel is a child of it.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "engine/ui/UI.h"
#include "game/plugins/crosspromo/AppDetails.h"

namespace game {

class CrossPromoBanner : public engine::Component {
public:
    static constexpr double kRotationSeconds = 5;

    int currentIndex = 0;
    std::string currentURL, currentPackage;
    engine::Handle<engine::Button> _crossPromoBtn;  // its Image shows the banner picture
    engine::Handle<engine::GameObject> _CrossPromoPannel;
    // Links opened by a tap must start with this; set by the scene builder.
    std::string storeBaseURL;

    static CrossPromoBanner* Instance(engine::World& world);

    // Panel scale (1, 1, 1).
    void ShowCrossPromoBanner();
    // Panel scale (0, 0, 0).
    void HideCrossPromoBanner();
    void OnClick();

    // One freed with its world, without OnDestroy, stops listening too.
    ~CrossPromoBanner() override;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnCrossPromoBannerLoaded(AppDetailsList list);
    engine::Routine Rotate(AppDetailsList list);

    bool duplicate_ = false;
    int subscription_ = 0;
};

}  // namespace game
