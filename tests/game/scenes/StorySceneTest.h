// A world for the story scenes (the opening cut scene, the ending) beside a main menu to pass on
// to: launch the scene from a content folder, run whole frames of real time, find its objects.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/World.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/UI.h"
#include "game/gameplay/SceneNames.h"

namespace hrtest {

inline constexpr double kStoryFrame = 1.0 / 60;

class StorySceneTest : public ::testing::Test {
protected:
    using Builder = void (*)(engine::World&, const std::filesystem::path&);

    StorySceneTest() {
        world.RegisterScene(game::kSceneMainMenu, game::kSceneNameMainMenu, [](engine::World& w) { w.CreateObject("menu"); });
    }
    // Registers scene `name` built by `build` from `assets`, loads it and runs its first frame.
    void LaunchScene(const char* name, Builder build, const std::filesystem::path& assets) {
        world.RegisterScene(name, [build, assets](engine::World& w) { build(w, assets); });
        ASSERT_TRUE(world.LoadSceneNow(name));
        world.Tick(0);
    }
    // Runs whole frames until `seconds` have passed since the launch.
    void RunUntil(double seconds) {
        while (frames_ * kStoryFrame < seconds - 1e-9) {
            world.Tick(kStoryFrame);
            ++frames_;
        }
    }
    // The one object of that name, shown or not; null when there is none or more than one.
    engine::GameObject* Find(const std::string& name) {
        const auto found = world.FindAllByName(name, /*includeInactive=*/true);
        return found.size() == 1 ? found[0] : nullptr;
    }
    std::string TextOf(const std::string& name) {
        engine::GameObject* o = Find(name);
        engine::Text* t = o ? o->GetComponent<engine::Text>() : nullptr;
        return t ? t->text : "<no label " + name + ">";
    }
    bool InMenu() const { return world.activeSceneName() == game::kSceneNameMainMenu; }

    engine::ScopedPlayerPrefs prefs;
    engine::World world;
    long long frames_ = 0;
};

}  // namespace hrtest
