// The persistent plugin host and the server choice.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/plugins/ads/OrinAllPluginsDonotDestroy.h"
#include "game/plugins/ads/OrinConstants.h"
#include "game/plugins/ads/OrinUtils.h"

namespace {

using game::DomainName;
using game::OrinUtils;

// ConfigureDomainURLs keeps the list beyond the call, so it has to run before the first lookup;
// the URLs are matched to DOMAIN_1 through DOMAIN_4 by position.
TEST(OrinUtils, DomainStringsComeFromTheDeploymentsBaseURLs) {
    game::OrinConstants::ConfigureDomainURLs({"http://one/", "http://two/", "http://three/", "http://four/"});
    EXPECT_EQ(OrinUtils::GetDomainStringFromEnum(DomainName::DOMAIN_1), "http://one/");
    EXPECT_EQ(OrinUtils::GetDomainStringFromEnum(DomainName::DOMAIN_2), "http://two/");
    EXPECT_EQ(OrinUtils::GetDomainStringFromEnum(DomainName::DOMAIN_3), "http://three/");
    EXPECT_EQ(OrinUtils::GetDomainStringFromEnum(DomainName::DOMAIN_4), "http://four/");
    // With four URLs, DOMAIN_5 has none to return, and NONE or a number outside the enum also
    // yields an empty string instead of an error.
    EXPECT_EQ(OrinUtils::GetDomainStringFromEnum(DomainName::DOMAIN_5), "");
    EXPECT_EQ(OrinUtils::GetDomainStringFromEnum(DomainName::NONE), "");
    EXPECT_EQ(OrinUtils::GetDomainStringFromEnum(static_cast<DomainName>(9)), "");
    EXPECT_EQ(game::DomainNameFromString("DOMAIN_4"), DomainName::DOMAIN_4);
    EXPECT_EQ(game::DomainNameFromString("domain_4"), std::nullopt);
}

TEST(OrinAllPluginsDonotDestroy, PersistsAcrossLoadsAndKeepsTheScreenAwake) {
    engine::World world;
    world.RegisterScene("First", [](engine::World& w) {
        auto& host = w.CreateObject("OrinAllPluginsDonotDestroy");
        host.AddComponent<game::OrinAllPluginsDonotDestroy>();
        w.CreateObject("child").transform().SetParent(&host.transform());
        w.CreateObject("SceneOnly");
    });
    world.RegisterScene("Second", [](engine::World&) {});
    ASSERT_TRUE(world.LoadSceneNow("First"));
    world.Tick(0);
    auto* host = game::OrinAllPluginsDonotDestroy::instance(world);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(world.application().sleepTimeout, engine::Application::kSleepNeverSleep);
    // The switch is requested here rather than done at once as with LoadSceneNow, so two frames
    // run before the result is checked.
    world.LoadScene("Second");
    world.Tick(0);
    world.Tick(0);
    // The same pointer means the host was carried over and not built anew. SceneOnly being gone
    // shows that the old scene was really unloaded, while child survives through its parent alone.
    EXPECT_EQ(game::OrinAllPluginsDonotDestroy::instance(world), host);
    EXPECT_TRUE(world.FindAllByName("SceneOnly", true).empty());
    EXPECT_EQ(world.FindAllByName("child", true).size(), 1u);
}

}  // namespace
