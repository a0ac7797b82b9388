// The shop's coin label: each time the shop opens it shows the coin balance and brings the
// menu's two coin labels up to date.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/UI.h"

namespace game {

class ShopPanel : public engine::Component {
public:
    engine::Handle<engine::Text> coinsTxt;

    void OnEnable() override;
};

}  // namespace game
