// A service that takes part in a world's frame (physics, audio, input, rendering, UI, HTTP
// polling). Each service is one WorldSystem in its own folder, added by the host with
// World::AddSystem; the world calls its hooks at the frame steps named below.
#pragma once

namespace engine {

class GameObject;
class World;

class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    // At the start of a frame, before anything else (input, network progress).
    virtual void OnFrameBegin(World&) {}
    // Once per fixed step, before the components' FixedUpdate (physics).
    virtual void OnFixedStep(World&, double /*dt*/) {}
    // In the drawing step, after the components' OnGUI.
    virtual void OnDraw(World&) {}
    // Just before a game object is freed.
    virtual void OnObjectDestroyed(World&, GameObject&) {}
    // The game released assets no longer in use.
    virtual void OnUnloadUnusedAssets(World&) {}
};

}  // namespace engine
