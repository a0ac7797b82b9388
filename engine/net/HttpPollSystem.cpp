/*
 * Gives the HTTP client one Poll as each frame begins.
 */
#include "engine/net/HttpPollSystem.h"

namespace engine {

void HttpPollSystem::OnFrameBegin(World&) { client_.Poll(); }

}  // namespace engine
