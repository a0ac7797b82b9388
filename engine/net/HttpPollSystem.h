// The world's HTTP client: requests started through client() move forward once a frame, at the
// frame's start, so a routine waiting on IsDone sees its answer in the frame it is polled.
// The host adds it (World::AddSystem<HttpPollSystem>()) and sets the client's user agent.
#pragma once

#include "engine/core/World.h"
#include "engine/net/HttpRequest.h"

namespace engine {

class HttpPollSystem : public WorldSystem {
public:
    // The client that requests of this world start through.
    HttpClient& client() { return client_; }

    // Moves every request in flight forward without blocking.
    void OnFrameBegin(World&) override;

private:
    HttpClient client_;
};

}  // namespace engine
