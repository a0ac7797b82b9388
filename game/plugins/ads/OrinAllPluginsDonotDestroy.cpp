/*
 * Looks the plugin host up in the single-instance registry and keeps its object alive across scene
 * loads.
 */
#include "game/plugins/ads/OrinAllPluginsDonotDestroy.h"
#include "game/session/SingleInstance.h"

#include "engine/core/GameObject.h"

namespace game {

OrinAllPluginsDonotDestroy* OrinAllPluginsDonotDestroy::instance(engine::World& world) {
    if (OrinAllPluginsDonotDestroy* host = SingleInstance<OrinAllPluginsDonotDestroy>::Registered(world)) return host;
    OrinAllPluginsDonotDestroy* host = SingleInstance<OrinAllPluginsDonotDestroy>::Instance(world);
    // A host found by this lookup may not have run Start yet, so its object is marked here as
    // well.
    if (host) world.DontDestroyOnLoad(host->gameObject());
    return host;
}

void OrinAllPluginsDonotDestroy::Start() {
    world().DontDestroyOnLoad(gameObject());
    world().application().sleepTimeout = engine::Application::kSleepNeverSleep;
}

}  // namespace game
