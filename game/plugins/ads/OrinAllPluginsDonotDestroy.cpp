/*
 * Finds the plugin host for a world, remembers it in a handle, and makes its object persist
 * whether the instance lookup or Start reaches it first.
 */
#include "game/plugins/ads/OrinAllPluginsDonotDestroy.h"

#include "engine/core/GameObject.h"

namespace game {

engine::Handle<OrinAllPluginsDonotDestroy> OrinAllPluginsDonotDestroy::_instance;

OrinAllPluginsDonotDestroy* OrinAllPluginsDonotDestroy::instance(engine::World& world) {
    OrinAllPluginsDonotDestroy* host = _instance.Get();
    if (host && &host->world() == &world) return host;
    host = world.FindObjectOfType<OrinAllPluginsDonotDestroy>();
    // A search that finds nothing leaves the handle without a host, so the next call searches
    // again.
    _instance = engine::HandleOf(host);
    if (host) world.DontDestroyOnLoad(host->gameObject());
    return host;
}

void OrinAllPluginsDonotDestroy::Start() {
    world().DontDestroyOnLoad(gameObject());
    world().application().sleepTimeout = engine::Application::kSleepNeverSleep;
}

}  // namespace game
