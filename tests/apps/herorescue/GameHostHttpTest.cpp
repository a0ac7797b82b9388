// The game's host gives its world an HTTP client that moves with the frames and names the game.
#include "apps/herorescue/GameHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/net/HttpPollSystem.h"
#include "tests/engine/net/MisbehavingServer.h"

namespace {

// The request is started on the poll system's own client, so nothing but host.Frame moves it
// along. A host that launched without the system would fail at the null check, before the client
// is used.
TEST(GameHostHttp, RequestsMoveWithTheFramesAndCarryTheGamesUserAgent) {
    nettest::MisbehavingServer server(nettest::Behaviour::Redirect);
    app::HostConfig config;
    config.seed = 1;
    config.settings.version = "3.2.1";
    config.startScene = "Empty";
    config.extraScenes = [](engine::World& w) { w.RegisterScene("Empty", [](engine::World&) {}); };
    app::GameHost host(config);
    std::string error;
    ASSERT_TRUE(host.Launch(error)) << error;

    auto* poll = host.world().GetSystem<engine::HttpPollSystem>();
    ASSERT_NE(poll, nullptr);
    engine::HttpRequest request(server.Url("/hop/0"));
    request.Start(poll->client());
    // The deadline is in real time and turns a request that never finishes into a failed text
    // comparison instead of a hang. The 1 ms sleep leaves the connection real time between frames.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!request.IsDone() && std::chrono::steady_clock::now() < deadline) {
        host.Frame(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(request.Text(), "landed");
    const auto heads = server.RequestHeads();
    ASSERT_EQ(heads.size(), 1u);
    // The version comes from config.settings.version. The closing \r\n pins its end, so a header
    // with 3.2.10 would not match.
    EXPECT_NE(heads[0].find("User-Agent: HeroRescue/3.2.1\r\n"), std::string::npos) << heads[0];
}

}  // namespace
