// The persistent plugin host: the scene object of the splash scene that carries the plugin
// managers (the analytics manager and the play-time counter; the ad manager goes beside them)
// and the choice of the maker's server. It marks itself to persist across scene loads, so one
// set of managers serves the whole run.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "game/plugins/ads/DomainName.h"

namespace game {

class OrinAllPluginsDonotDestroy : public engine::Component {
public:
    // Which server the plugin layer talks to; a per-app setting made on the component.
    DomainName _domianNameURL = DomainName::NONE;

    // The registered host; when none is registered and alive, the first one in the loaded
    // scenes (marked to persist across loads once found). Null when there is none.
    static OrinAllPluginsDonotDestroy* instance(engine::World& world);

    // Marks the host's object to persist across scene loads and keeps the screen awake.
    void Start() override;
};

}  // namespace game
