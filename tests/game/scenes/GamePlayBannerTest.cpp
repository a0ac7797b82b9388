// The level's own screen keeps clear of the banner's strip at the top: the countdown, the health
// bar, the pause button and the minimap never sit under the drawn test banner, on the usual
// window shapes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/UI.h"
#include "game/gameplay/Constant.h"
#include "game/scenes/GameScenes.h"
#include "game/session/GameSession.h"
#include "platform/mediation/MediationSdk.h"
#include "platform/tween/Tween.h"
#include "platform/virtual_input/VirtualInput.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// Loads level 2 at four window sizes, shows a banner at the top and checks the screen rectangles
// of five named elements against it. Each size has its own world, so nothing carries over from the
// one before. The systems and scenes come first, then the chosen level, then the load and the
// banner, and rectangles are read after two frames. Overlap compares strictly, so touching edges
// do not count: a strip from y 0 to 50 and an element starting at y 50 are clear of each other.
bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST(GamePlayBanner, TheLevelsScreenKeepsClearOfTheBannerStrip) {
    // The first two sizes are both 16:9, at different scales; 2560x1080 is wider, about 2.37 to 1,
    // and 1024x768 is narrower, 4:3.
    for (const engine::Screen screen : {engine::Screen{1280, 720}, engine::Screen{1920, 1080}, engine::Screen{2560, 1080},
                                        engine::Screen{1024, 768}}) {
        SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
        engine::ScopedLogCapture log;
        engine::ScopedPlayerPrefs prefs;
        engine::World world;
        world.AddSystem<platform::virtual_input::VirtualInput>();
        world.AddSystem<engine::PhysicsSystem>(world);
        world.AddSystem<engine::AudioSystem>();
        world.AddSystem<platform::tween::TweenSystem>();
        world.AddSystem<engine::UISystem>(world).SetScreen(screen);
        auto& sdk = world.AddSystem<platform::mediation::MediationSdk>(world);
        RegisterGameScenes(world, AppSettings{}, fs::path(HR_SOURCE_DIR) / "assets");
        GameSession::Of(world).selectedLevel = 2;
        engine::PlayerPrefs::SetInt(PrefKey::FirstTimePlay, 1);
        ASSERT_TRUE(world.LoadSceneNow("GamePlay"));
        sdk.LoadBanner(platform::mediation::BannerSize::Banner, platform::mediation::BannerPosition::Top, "Orin_Banner");
        sdk.DisplayBanner();
        world.Tick(1.0 / 60);
        world.Tick(1.0 / 60);
        engine::GameObject* strip = nullptr;
        // Several objects may carry this name; the last active one is kept, and the pointer stays
        // null when none is active.
        for (engine::GameObject* o : world.FindAllByName("bannerStrip"))
            if (o->activeInHierarchy()) strip = o;
        ASSERT_NE(strip, nullptr);
        const engine::Rect banner = engine::GetScreenRect(*strip);
        for (const char* name : {"timerTxt", "heroHealthBar", "pauseButton", "miniMap", "objectiveMarkerArea"}) {
            const auto found = world.FindAllByName(name, true);
            // Exactly one match makes the measured rectangle unambiguous and keeps front() valid.
            ASSERT_EQ(found.size(), 1u) << name;
            const engine::Rect r = engine::GetScreenRect(*found.front());
            EXPECT_FALSE(Overlap(r, banner)) << name << " sits under the banner: " << r.x << "," << r.y << " " << r.width << "x" << r.height
                                             << " against " << banner.x << "," << banner.y << " " << banner.width << "x" << banner.height;
        }
    }
}

}  // namespace
}  // namespace game
