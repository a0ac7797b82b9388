/*
 * Tests the debug logger, which writes each message behind its own name and the class name of the
 * sender. The calls are static and work with no logger component in the world, and the sender may
 * be a plain object, a component or a scene object. The second test covers finding the logger
 * component of a world and losing it again.
 */
#include "game/plugins/analytics/OrinLogsManager.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace game {
namespace {

// Stands for the configuration controller, which is a plain object, not a component.
class OrinAnalyticsServerController : public engine::Object {};

namespace nested {
// The extra namespace checks that the prefix carries the bare class name without its qualifiers.
class SomeComponent : public engine::Component {};
}  // namespace nested

TEST(OrinLogsManager, WritesPrefixedLinesAtTheirLevelWithoutALoggerInTheScene) {
    engine::ScopedLogCapture log;
    engine::World world;
    ASSERT_EQ(OrinLogsManager::instance(world), nullptr);

    OrinAnalyticsServerController controller;
    OrinLogsManager::DebugLogError(controller, "Dear Developer Select Domain Name");
    auto& object = world.CreateObject("Manager");
    auto* component = object.AddComponent<nested::SomeComponent>();
    OrinLogsManager::DebugLog(*component, "hello");
    // The prefix is the type, GameObject, and not the object's own name, "Manager".
    OrinLogsManager::DebugLog(object, "from the scene object");

    // The size is asserted first because the indexed reads below need all three lines.
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Error);
    EXPECT_EQ(log.lines()[0].text, "OrinLogsManager: OrinAnalyticsServerController: Dear Developer Select Domain Name");
    EXPECT_EQ(log.lines()[1].level, engine::LogLevel::Info);
    EXPECT_EQ(log.lines()[1].text, "OrinLogsManager: SomeComponent: hello");
    EXPECT_EQ(log.lines()[2].text, "OrinLogsManager: GameObject: from the scene object");
}

TEST(OrinLogsManager, InstanceIsFoundOnceAndForgottenWhenDestroyed) {
    engine::World world;
    auto& object = world.CreateObject("OrinLogsManager");
    auto* logger = object.AddComponent<OrinLogsManager>();
    // This first lookup makes the later one meaningful: a remembered pointer must not survive the
    // destruction of its object.
    EXPECT_EQ(OrinLogsManager::instance(world), logger);
    world.Destroy(object);
    world.Tick(0);
    EXPECT_EQ(OrinLogsManager::instance(world), nullptr);
}

}  // namespace
}  // namespace game
