/*
 * Prefixes plugin messages with a fixed tag and their source's type, then passes them to the
 * engine log.
 */
#include "game/plugins/analytics/OrinLogsManager.h"
#include "game/session/SingleInstance.h"

#include "engine/core/Log.h"

namespace game {


OrinLogsManager* OrinLogsManager::instance(engine::World& world) {
    return SingleInstance<OrinLogsManager>::Instance(world);
}

// Both writers build their line here, so the layout is changed in one place. A Foo source with
// message ready gives OrinLogsManager: Foo: ready.
std::string OrinLogsManager::Format(const engine::Object& source, const std::string& message) {
    return "OrinLogsManager: " + engine::ShortTypeName(source) + ": " + message;
}

void OrinLogsManager::DebugLog(const engine::Object& thisClass, const std::string& logstring) {
    engine::Log::Info(Format(thisClass, logstring));
}

void OrinLogsManager::DebugLogError(const engine::Object& thisClass, const std::string& logsstring) {
    engine::Log::Error(Format(thisClass, logsstring));
}

}  // namespace game
