// A routine on a component waits for a download without blocking the frame, then decodes the
// picture — the way the game's loaders fetch pictures.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "tools/standin_server/StandInServer.h"
#include "engine/core/World.h"
#include "engine/media/Texture.h"
#include "engine/net/HttpPollSystem.h"
#include "engine/net/HttpRequest.h"

namespace {

// Downloads the picture at url and leaves either a sprite or a failure text. The url must be set
// before Start runs, because Start launches the routine that reads it.
class PictureLoader : public engine::Component {
public:
    std::string url;
    std::shared_ptr<engine::Sprite> sprite;
    std::string failure;
    long long framesWaited = 0;
    bool finished = false;

    void Start() override { StartCoroutine(Load()); }

private:
    engine::Routine Load() {
        // A local of the routine, so it lives on across the wait below, and the condition that
        // refers to it stays valid between frames.
        engine::HttpRequest request(url);
        request.SetTimeout(10);
        // Started on the client of the world's poll system, so ticking the world is what moves the
        // download forward.
        request.Start(world().GetSystem<engine::HttpPollSystem>()->client());
        long long started = world().time().frameCount;
        co_await engine::WaitUntil([&] { return request.IsDone(); });
        framesWaited = world().time().frameCount - started;
        // Both kinds of failure end here with the request's own text, and no decoding is tried.
        if (request.IsHttpError() || request.IsNetworkError()) {
            failure = request.ErrorText();
        } else {
            auto texture = std::make_shared<engine::Texture>();
            // A transfer can succeed and still bring bytes that are no picture; then the decoder's
            // message becomes the failure.
            if (texture->LoadImage(request.Bytes()))
                sprite = engine::Sprite::CreateWhole(texture);
            else
                failure = texture->error();
        }
        // Set last and on each path, so a test that sees finished can rely on the other fields.
        finished = true;
    }
};

class RoutineDownload : public ::testing::Test {
protected:
    void SetUp() override {
        herorescue::server::StandInServerOptions options;
        options.root = std::filesystem::path(HR_SOURCE_DIR) / "assets/server";
        server = std::make_unique<herorescue::server::StandInServer>(options);
        ASSERT_TRUE(server->Start());
        world.AddSystem<engine::HttpPollSystem>();
    }
    PictureLoader& Spawn(const std::string& path) {
        auto& object = world.CreateObject("loader");
        auto* loader = object.AddComponent<PictureLoader>();
        // Set after the component is added but before the next tick, so this relies on Start not
        // running inside AddComponent.
        loader->url = server->BaseUrl() + path;
        return *loader;
    }
    // Frames go on while the answer is held back; frames are bounded so a bug cannot hang.
    void RunUntil(PictureLoader& loader) {
        // The bound counts frames, not time; a loader that never finishes fails the caller's
        // assertion.
        for (int i = 0; i < 100000 && !loader.finished; ++i) world.Tick(1.0 / 60);
    }
    // Declared before the world, so the world and its requests are destroyed while the server
    // still exists.
    std::unique_ptr<herorescue::server::StandInServer> server;
    engine::World world;
};

TEST_F(RoutineDownload, FramesGoOnWhileTheRoutineWaitsThenThePictureIsDecoded) {
    server->PauseAnswers();
    auto& loader = Spawn("CrossPromotion/Interstitials/com.orin.citytaxi.jpg?random=3.5");
    for (int i = 0; i < 30; ++i) world.Tick(1.0 / 60);
    EXPECT_FALSE(loader.finished);  // 30 frames ran with the request in flight
    server->ResumeAnswers();
    RunUntil(loader);
    ASSERT_TRUE(loader.finished);
    // A lower bound only: how many more frames pass after the answers resume depends on timing.
    EXPECT_GE(loader.framesWaited, 30);
    ASSERT_TRUE(loader.sprite) << loader.failure;
    // A texture still at kDefaultSize would fail here, so the width has to come from the decoded
    // picture.
    EXPECT_GT(loader.sprite->texture()->width(), engine::Texture::kDefaultSize);
    EXPECT_EQ(loader.sprite->pivot(), (engine::Vec2{0.5f, 0.5f}));
}

TEST_F(RoutineDownload, MissingPictureEndsTheWaitWithTheErrorText) {
    auto& loader = Spawn("CrossPromotion/Banner/com.example.missing.jpg");
    RunUntil(loader);
    ASSERT_TRUE(loader.finished);
    EXPECT_FALSE(loader.sprite);
    EXPECT_EQ(loader.failure, "HTTP/1.1 404 Not Found");
}

TEST_F(RoutineDownload, GarbageBodyIsRefusedByTheDecoder) {
    herorescue::server::ServerFaults faults;
    // Spoils the body, so the failure has to come out of the loader's decoding branch. The exact
    // message is left open; it only must not be empty.
    faults.garbage = true;
    server->SetFaults(faults);
    auto& loader = Spawn("CrossPromotion/Icons/com.orin.citytaxi.png");
    RunUntil(loader);
    ASSERT_TRUE(loader.finished);
    EXPECT_FALSE(loader.sprite);
    EXPECT_FALSE(loader.failure.empty());
}

}  // namespace
