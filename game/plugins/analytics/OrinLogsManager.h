// The plugin layer's debug logger. Every line reads
//   "OrinLogsManager: " + short type name of the source + ": " + message
// so the plugin layer's lines can be picked out of the engine log. Writing needs no logger
// component; `instance` only finds the one placed in a scene.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/World.h"

namespace game {

class OrinLogsManager : public engine::Component {
public:
    // The logger component, found in the loaded scenes on first use and cached; null if none.
    static OrinLogsManager* instance(engine::World& world);

    // Writes the line at the information level of the engine log.
    static void DebugLog(const engine::Object& thisClass, const std::string& logstring);
    // Writes the line at the error level.
    static void DebugLogError(const engine::Object& thisClass, const std::string& logsstring);

    // The line as written, for callers that need it.
    static std::string Format(const engine::Object& source, const std::string& message);
};

}  // namespace game
