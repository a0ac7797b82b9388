// Which of the game's scenes show the cross-promotion icon (placed with one screen's layout)
// and the cross-promotion banner. After every scene load the icon is shown there with its
// screen's layout (CrossPromoClientController::ShowIcons) or hidden, and the banner shown or
// hidden; a scene not listed hides both. Until a list arrives from the server both stay
// inactive anyway, so this only decides where received promotions appear.
//
// Sits on the persistent plugin host beside the displays; the scene builder fills `scenes`
// from assets/scenes/CrossPromotion.json.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/plugins/crosspromo/CrossPromoModel.h"

namespace game {

class CrossPromoScreens : public engine::Component {
public:
    struct SceneDisplay {
        std::string scene;              // the scene's name ("MainMenu")
        std::optional<ScreeName> icon;  // the layout the icon takes there; none: hidden
        bool banner = false;            // the banner shows there
    };
    std::vector<SceneDisplay> scenes;

    // Shows or hides the icon and the banner for the scene named `sceneName`.
    void Apply(const std::string& sceneName);

    // Applies the scene loaded now, then every scene loaded later.
    void Start() override;
};

}  // namespace game
