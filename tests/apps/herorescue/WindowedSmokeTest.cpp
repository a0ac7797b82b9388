// The windowed game drawn for real under SDL's offscreen driver (the test sets it): the splash
// and main menu screens, level 1 in flight and its completion panel, each picture checked
// against the UI model that drew it (panel colours where the panels are, text pixels exactly
// where labels are), the hit test on the drawn picture of a scaled window, and the program's
// --screenshot option.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <utility>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>

#include "apps/herorescue/GameHost.h"
#include "apps/herorescue/ScenarioRunner.h"
#include "apps/herorescue/WindowedFrontEnd.h"
#include "engine/media/Texture.h"
#include "engine/graphics/MeshBatch.h"
#include "engine/graphics/ModelRenderer.h"
#include "engine/render/ModelLibrary.h"
#include "engine/render/QualityTable.h"
#include "engine/render/SceneCollector.h"
#include "engine/render/SceneRenderer.h"
#include <glm/vec4.hpp>
#include "engine/ui/UI.h"
#include "game/gameplay/ObjectiveMarker.h"
#include "game/gameplay/PikUpAndDropCheck.h"
#include "game/scenes/SceneContent.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UiFixtures.h"

namespace {

using engine::render::Pixels;

struct Rgb {
    int r, g, b;
};

Rgb At(const Pixels& p, int x, int yFromTop) {
    const std::size_t i = (static_cast<std::size_t>(yFromTop) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)) * 4;
    return {p.rgba[i], p.rgba[i + 1], p.rgba[i + 2]};
}

// The colour as the window's 8-bit pixels hold it.
Rgb Expected(engine::Color c) {
    auto v = [](float f) { return static_cast<int>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255)); };
    return {v(c.r), v(c.g), v(c.b)};
}

bool Near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

std::string Describe(Rgb c) {
    // Appended piece by piece: "(" + std::to_string(..) trips g++ 12's -Wrestrict in Release.
    std::string text(1, '(');
    text += std::to_string(c.r);
    text += ", ";
    text += std::to_string(c.g);
    text += ", ";
    text += std::to_string(c.b);
    text += ')';
    return text;
}

// Distinct colours in a coarse grid over the picture: 1 for a blank one.
int DistinctColours(const Pixels& p) {
    std::vector<int> seen;
    for (int y = 0; y < p.height; y += 7)
        for (int x = 0; x < p.width; x += 7) {
            const Rgb c = At(p, x, y);
            const int key = (c.r / 8) << 10 | (c.g / 8) << 5 | (c.b / 8);
            if (std::find(seen.begin(), seen.end(), key) == seen.end()) seen.push_back(key);
        }
    return static_cast<int>(seen.size());
}

// With HR_KEEP_PICTURES=DIR the pictures the checks look at are written there, to be looked at.
void Keep(const std::string& name, const Pixels& picture) {
    const char* dir = std::getenv("HR_KEEP_PICTURES");
    std::string error;
    if (dir && *dir) {
        EXPECT_TRUE(engine::render::WritePng(std::string(dir) + "/" + name + ".png", picture, error)) << error;
    }
}

class WindowedGame : public ::testing::Test {
protected:
    // No X server needed; a display of the caller's is not used either.
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    void Launch(const std::string& scene, int level = 0) {
        std::ifstream in(app::FindAssetsDir() + "/settings.json");
        std::ostringstream text;
        text << in.rdbuf();
        std::string error;
        auto settings = game::AppSettings::Parse(text.str(), error);
        ASSERT_TRUE(settings) << error;
        app::HostConfig config;
        config.settings = *settings;
        config.seed = 1;
        config.startScene = scene;
        config.level = level;
        config.calendarStart = app::kScriptCalendarStart;
        host = std::make_unique<app::GameHost>(config);
        ASSERT_TRUE(host->Launch(error)) << error;
    }
    // Plays `script` headless (nothing drawn on the way), as the runner does.
    void Play(const std::string& script) {
        std::ostringstream out, err;
        app::ScenarioRunner runner(out, err);
        std::vector<app::ScenarioRunner::Command> commands;
        ASSERT_TRUE(runner.Parse("smoke.txt", script, commands, kFrame)) << err.str();
        ASSERT_EQ(runner.Run(*host, kFrame, commands), 0) << err.str();
    }
    void OpenWindow(int width = 1280, int height = 720, engine::render::GlApi api = engine::render::GlApi::Desktop33) {
        app::WindowedOptions options;
        options.width = width;
        options.height = height;
        options.glApi = api;
        std::string error;
        front = app::WindowedFrontEnd::Open(*host, options, error);
        ASSERT_TRUE(front) << error;
        ASSERT_EQ(front->window().drawableWidth(), width);
    }
    // The one active object of that name (a failure, and a stand-in object, when there is none).
    engine::GameObject& Named(const std::string& name) {
        auto found = host->world().FindAllByName(name);
        EXPECT_EQ(found.size(), 1u) << name;
        return found.empty() ? host->world().CreateObject("missing " + name) : *found.front();
    }

    // Where the camera the window uses sees the world point `p`, in window pixels of a 1280x720
    // window (x, y from the top); the point must lie in front of the camera.
    engine::Vec2 Projected(engine::Vec3 p) {
        const auto list = engine::render::CollectScene(host->world());
        app::ActiveCamera camera;
        const auto view = camera.Pick(host->world(), list);
        const glm::vec4 clip = engine::render::ViewProjection(view, 1280.0f / 720) * glm::vec4(p.x, p.y, p.z, 1);
        EXPECT_GT(clip.w, 0) << "behind the camera";
        return {(clip.x / clip.w * 0.5f + 0.5f) * 1280, (0.5f - clip.y / clip.w * 0.5f) * 720};
    }

    // Window pixel (x, y from the top) of a UI screen point.
    int Row(float screenY) const { return front->window().height() - 1 - static_cast<int>(screenY); }

    // The frame drawn with every label's text taken out (restored after), and without the UI.
    Pixels CaptureWithoutText() {
        std::vector<std::pair<engine::Text*, std::string>> kept;
        for (engine::Text* t : host->world().FindObjectsOfType<engine::Text>()) kept.emplace_back(t, std::exchange(t->text, {}));
        Pixels p = front->CaptureFrame();
        for (auto& [t, text] : kept) t->text = std::move(text);
        return p;
    }
    Pixels CaptureScene() {
        front->drawUi = false;
        Pixels p = front->CaptureFrame();
        front->drawUi = true;
        return p;
    }

    // Every plain image of the frame's draw list shows its colour, blended by its alpha over
    // the scene, at a point where no other image overlaps it; returns how many were checked.
    // `picture` is drawn without text (CaptureWithoutText), `scene` without the UI.
    int ExpectPanelColours(const Pixels& picture, const Pixels& scene) {
        const auto items = engine::UISystem::Of(host->world()).CollectDrawList();
        int checked = 0;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const auto& item = items[i];
            if (!item.image || item.image->sprite || item.fillAmount < 1 || item.image->color.a < 0.1f ||
                item.image->shape != engine::ImageShape::Rectangle || item.image->rotationDegrees != 0)
                continue;
            const engine::Rect r = item.rect;
            bool found = false;
            for (int gy = 1; gy < 8 && !found; ++gy)
                for (int gx = 1; gx < 8 && !found; ++gx) {
                    const engine::Vec2 p{r.x + r.width * static_cast<float>(gx) / 8, r.y + r.height * static_cast<float>(gy) / 8};
                    if (p.x < 0 || p.y < 0 || p.x >= static_cast<float>(picture.width) || p.y >= static_cast<float>(picture.height)) continue;
                    bool overlapped = false;
                    // What is drawn later covers an image; what lies under it shows through a
                    // translucent one (and blending over more than the scene is not modelled).
                    const bool opaque = item.image->color.a >= 1;
                    for (std::size_t j = opaque ? i + 1 : 0; j < items.size() && !overlapped; ++j) {
                        if (j == i || !items[j].image || items[j].image->color.a <= 0) continue;
                        const engine::Rect o = items[j].rect;
                        overlapped = p.x >= o.x - 1 && p.x < o.x + o.width + 1 && p.y >= o.y - 1 && p.y < o.y + o.height + 1;
                    }
                    if (overlapped) continue;
                    found = true;
                    const int x = static_cast<int>(p.x), y = Row(p.y);
                    const Rgb seen = At(picture, x, y), behind = At(scene, x, y);
                    const engine::Color c = item.image->color;
                    const Rgb expected{static_cast<int>(std::lround(c.r * 255 * c.a + behind.r * (1 - c.a))),
                                       static_cast<int>(std::lround(c.g * 255 * c.a + behind.g * (1 - c.a))),
                                       static_cast<int>(std::lround(c.b * 255 * c.a + behind.b * (1 - c.a)))};
                    EXPECT_TRUE(Near(seen, expected, 4))
                        << item.graphic->gameObject().Path() << " at " << p.x << ", " << p.y << ": " << Describe(seen)
                        << ", expected " << Describe(expected);
                    ++checked;
                }
        }
        return checked;
    }

    // Draws the frame with and without the label's text: the pixels that differ are the
    // text's, and they must all lie in the label's rectangle (glyphs' antialiasing aside).
    void ExpectTextPixelsInside(const std::string& labelName) {
        auto* label = Named(labelName).GetComponent<engine::Text>();
        ASSERT_TRUE(label) << labelName;
        ASSERT_FALSE(label->text.empty()) << labelName;
        const Pixels with = front->CaptureFrame();
        const std::string text = label->text;
        label->text.clear();
        const Pixels without = front->CaptureFrame();
        label->text = text;
        const engine::Rect r = engine::GetScreenRect(label->gameObject());
        float pixels = 0;
        for (const auto& item : engine::UISystem::Of(host->world()).CollectDrawList())
            if (item.text == label) pixels = static_cast<float>(label->fontSize) * item.scale.y;
        ASSERT_GT(pixels, 0) << labelName << " is not drawn";
        int inside = 0, outside = 0;
        for (int y = 0; y < with.height; ++y)
            for (int x = 0; x < with.width; ++x) {
                if (Near(At(with, x, y), At(without, x, y), 8)) continue;
                const float sx = static_cast<float>(x) + 0.5f, sy = static_cast<float>(front->window().height() - 1 - y) + 0.5f;
                const bool in = sx >= r.x - 3 && sx < r.x + r.width + 3 && sy >= r.y - 3 && sy < r.y + r.height + 3;
                (in ? inside : outside)++;
            }
        // Bold glyphs ink well over a tenth of their square.
        EXPECT_GT(inside, static_cast<int>(static_cast<float>(text.size()) * pixels * pixels * 0.1f))
            << labelName << " \"" << text << "\" at " << pixels << " px";
        EXPECT_EQ(outside, 0) << labelName;
    }

    // Each named control is drawn whole inside the window with nothing over it, the banner
    // included: hiding it changes the picture a little inside each of its four edges. The banner
    // is drawn in its strip. Labels' text and icons are left out of these pictures.
    void ExpectDrawnWholeAndClearOfTheBanner(const std::vector<std::string>& names, const std::string& picture) {
        std::vector<std::pair<engine::Text*, std::string>> kept;
        for (engine::Text* t : host->world().FindObjectsOfType<engine::Text>()) kept.emplace_back(t, std::exchange(t->text, {}));
        std::vector<engine::Icon*> icons;
        for (engine::Icon* i : host->world().FindObjectsOfType<engine::Icon>())
            if (i->enabled()) icons.push_back(i), i->SetEnabled(false);
        const Pixels all = front->CaptureFrame();
        Keep(picture, all);
        const float width = static_cast<float>(all.width), height = static_cast<float>(all.height);
        engine::GameObject& banner = Named("bannerStrip");
        const engine::Rect strip = engine::GetScreenRect(banner);
        const engine::Image* bannerImage = banner.GetComponent<engine::Image>();
        ASSERT_NE(bannerImage, nullptr) << picture << ": no banner shown";
        EXPECT_TRUE(Near(At(all, static_cast<int>(strip.center().x), Row(strip.center().y)), Expected(bannerImage->color), 4))
            << picture << ": no banner drawn at " << strip.center().x << ", " << strip.center().y;
        for (const std::string& name : names) {
            engine::GameObject& control = Named(name);
            const engine::Rect r = engine::GetScreenRect(control);
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= width && r.y + r.height <= height)
                << picture << ": " << name << " leaves the window";
            control.SetActive(false);
            const Pixels without = front->CaptureFrame();
            control.SetActive(true);
            const engine::Vec2 inside[] = {{r.center().x, r.y + r.height * 0.2f}, {r.center().x, r.y + r.height * 0.8f},
                                           {r.x + r.width * 0.1f, r.center().y}, {r.x + r.width * 0.9f, r.center().y}};
            for (const engine::Vec2 p : inside) {
                const int x = std::clamp(static_cast<int>(p.x), 0, all.width - 1), y = std::clamp(Row(p.y), 0, all.height - 1);
                EXPECT_FALSE(Near(At(all, x, y), At(without, x, y), 10))
                    << picture << ": " << name << " is not seen at " << p.x << ", " << p.y << " (" << Describe(At(all, x, y)) << ")";
            }
        }
        for (auto& [t, text] : kept) t->text = std::move(text);
        for (engine::Icon* i : icons) i->SetEnabled(true);
    }

    static constexpr double kFrame = 1.0 / 60;
    std::unique_ptr<app::GameHost> host;
    std::unique_ptr<app::WindowedFrontEnd> front;
};

TEST_F(WindowedGame, SplashAndMainMenuScreens) {
    Launch("Splash");
    OpenWindow();
    for (int i = 0; i < 10; ++i) host->Frame(kFrame);
    Keep("splash", front->CaptureFrame());
    EXPECT_EQ(ExpectPanelColours(CaptureWithoutText(), CaptureScene()), 1);  // the splash's backdrop
    ExpectTextPixelsInside("splashTitle");

    // The main menu as far as it is built: whatever it draws is checked; the scene behind is
    // drawn either way.
    host->world().LoadScene("MainMenu");
    for (int i = 0; i < 10; ++i) host->Frame(kFrame);
    ASSERT_EQ(host->world().activeSceneName(), "MainMenu");
    const Pixels menu = front->CaptureFrame();
    Keep("main_menu", menu);
    EXPECT_GT(DistinctColours(menu), 3);
    ExpectPanelColours(CaptureWithoutText(), CaptureScene());

    // The showcases stand on the menu's stage: just in front of the hero's and the car's feet
    // the camera sees the stage, and the sky there once the stage is hidden.
    const Pixels onStage = CaptureScene();
    Keep("main_menu_scene", onStage);
    engine::GameObject& stage = Named("showcaseStage");
    stage.SetActive(false);
    const Pixels noStage = CaptureScene();
    stage.SetActive(true);
    for (const char* name : {"superHeroesList[0]", "vehiclesList[0]"}) {
        engine::GameObject& shown = Named(name);
        ASSERT_TRUE(shown.activeInHierarchy()) << name;
        engine::Vec3 front = shown.transform().position();
        const engine::Vec3 camera = Named("showcaseShot").transform().position();
        const engine::Vec3 toCamera{camera.x - front.x, 0, camera.z - front.z};
        const float length = std::sqrt(toCamera.x * toCamera.x + toCamera.z * toCamera.z);
        const float reach = std::string(name).starts_with("vehicles") ? 2.6f : 0.4f;  // past the car's flank
        front = front + engine::Vec3{toCamera.x / length * reach, 0, toCamera.z / length * reach};
        const engine::Vec2 at = Projected(front);
        ASSERT_TRUE(at.x >= 0 && at.x < 1280 && at.y >= 0 && at.y < 720) << name;
        const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
        EXPECT_FALSE(Near(At(onStage, x, y), At(noStage, x, y), 12))
            << name << " at " << x << ", " << y << ": " << Describe(At(onStage, x, y)) << " with the stage, "
            << Describe(At(noStage, x, y)) << " without";
    }
}

TEST_F(WindowedGame, LevelInFlightShowsTownHeroMinimapAndControls) {
    Launch("GamePlay", 1);
    Play("wait active okBtn 15\ntap okBtn\nrun 1\n");
    OpenWindow();
    host->Frame(kFrame);
    const Pixels picture = front->CaptureFrame();
    Keep("level_in_flight", picture);
    const auto& frame = front->lastFrame();
    EXPECT_EQ(frame.camera, app::ActiveCamera::Source::Orbit);
    EXPECT_TRUE(frame.minimapShown);
    // The town, the hero, the level's props; those out of the camera's sight are culled.
    EXPECT_GT(frame.scene.instances + frame.scene.culled, 100);
    EXPECT_GT(frame.scene.instances, 40);
    EXPECT_GT(DistinctColours(picture), 40);
    {
        // The town's cars and people are drawn as models too; from here on they are switched
        // off, so that only the hero and the person at the pick-up are.
        engine::render::ModelLibrary library;
        library.SetRoot(app::FindAssetsDir());
        EXPECT_GT(engine::render::CollectScene(host->world(), -1, &library).models.size(), 10u);
        Named("ambientLife").SetActive(false);
    }
    // The hero is in the picture where the camera sees it: hiding the hero changes pixels
    // around the hero's projected place (the body and its shadow), and only there.
    engine::GameObject* hero = nullptr;
    for (const auto& o : host->world().objects())
        if (o->tag == "Player" && o->activeInHierarchy()) hero = o.get();
    ASSERT_TRUE(hero);
    const engine::Vec2 heroAt = Projected(hero->transform().position() + engine::Vec3{0, 1, 0});
    const float heroX = heroAt.x, heroY = heroAt.y;
    const Pixels withHero = CaptureScene();
    hero->SetActive(false);
    const Pixels withoutHero = CaptureScene();
    hero->SetActive(true);
    // The minimap follows the hero and goes with it: its corner is left out.
    const engine::Rect mapRect = engine::GetScreenRect(Named("miniMap"));
    int changed = 0;
    double sumX = 0, sumY = 0;
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x)
            if (!mapRect.Contains({static_cast<float>(x) + 0.5f, static_cast<float>(Row(static_cast<float>(y))) + 0.5f}) &&
                !Near(At(withHero, x, y), At(withoutHero, x, y), 6)) {
                ++changed;
                sumX += x;
                sumY += y;
            }
    ASSERT_GT(changed, 500) << "the hero is not drawn";
    EXPECT_NEAR(sumX / changed, heroX, 128);
    EXPECT_NEAR(sumY / changed, heroY, 144);
    // The hero is drawn as its model, posed where the hero stands: drawing its stand-in
    // primitives instead changes pixels around the hero, and only there.
    auto* model = hero->GetComponent<engine::ModelRenderer>();
    ASSERT_TRUE(model);
    engine::render::ModelLibrary library;
    library.SetRoot(app::FindAssetsDir());
    const auto drawn = engine::render::CollectScene(host->world(), -1, &library);
    // The hero's model and the person's at the pick-up (level 1: a man lying hurt).
    ASSERT_EQ(drawn.models.size(), 2u);
    const engine::Vec3 feet = hero->transform().position();
    const auto* mission = game::MissionInPlay(host->world());
    ASSERT_TRUE(mission && mission->pickObject);
    const engine::Vec3 pickAt = mission->pickObject->transform().position();
    const auto at = [&](engine::Vec3 p) {
        for (const auto& m : drawn.models)
            if (std::abs(m.world[3].x - p.x) < 1e-3f && std::abs(m.world[3].z - p.z) < 1e-3f) return &m;
        return static_cast<const engine::render::ModelInstance*>(nullptr);
    };
    const auto* heroModel = at(feet);
    ASSERT_TRUE(heroModel);
    EXPECT_GT(heroModel->model->triangleCount(), 2000);
    const auto* personModel = at(pickAt);
    ASSERT_TRUE(personModel) << "the person is not drawn as a model at the pick-up";
    EXPECT_GE(personModel->model->triangleCount(), 1500);
    EXPECT_LE(personModel->model->triangleCount(), 3000);
    EXPECT_EQ(personModel->current.name, "lyingHurt");
    model->SetEnabled(false);
    const Pixels standIn = CaptureScene();
    model->SetEnabled(true);
    int differs = 0;
    double dx = 0, dy = 0;
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x)
            if (!mapRect.Contains({static_cast<float>(x) + 0.5f, static_cast<float>(Row(static_cast<float>(y))) + 0.5f}) &&
                !Near(At(withHero, x, y), At(standIn, x, y), 6)) {
                ++differs;
                dx += x;
                dy += y;
            }
    ASSERT_GT(differs, 200) << "the model does not replace the stand-in";
    EXPECT_NEAR(dx / differs, heroX, 128);
    EXPECT_NEAR(dy / differs, heroY, 144);
    // The pause button, the on-foot controls, the minimap's frame at least.
    EXPECT_GE(ExpectPanelColours(CaptureWithoutText(), CaptureScene()), 5);
    ExpectTextPixelsInside("timerTxt");
    // The minimap's picture inside its frame is the town from above, not the frame's colour.
    const engine::Rect map = engine::GetScreenRect(Named("miniMap"));
    const Rgb frameColour = Expected(Named("miniMap").GetComponent<engine::Image>()->color);
    int unlike = 0;
    for (int i = 1; i < 8; ++i) {
        const Rgb c = At(picture, static_cast<int>(map.x + map.width * static_cast<float>(i) / 8), Row(map.center().y));
        unlike += Near(c, frameColour, 10) ? 0 : 1;
    }
    EXPECT_GE(unlike, 4);

    // The objective marker stands where the drawn camera sees the person (a point 2 m above
    // it), in the pick-up colour.
    const engine::Vec2 personAt = Projected(mission->pickObject->transform().position() + engine::Vec3{0, 2, 0});
    const engine::Vec2 markerAt = engine::ScreenCenter(Named("objectiveMarker"));
    EXPECT_NEAR(markerAt.x, personAt.x, 1.5f);
    EXPECT_NEAR(static_cast<float>(Row(markerAt.y)), personAt.y, 1.5f);
    const engine::Rect pickUp = engine::GetScreenRect(Named("objectiveMarkerPickUp"));
    const Rgb cyan = Expected(game::kPickUpTargetColour);
    const Rgb onIcon = At(picture, static_cast<int>(pickUp.x + pickUp.width * 0.2f), Row(pickUp.center().y));
    EXPECT_TRUE(Near(onIcon, cyan, 6)) << Describe(onIcon);

    // The minimap draws the roads around the hero, the player's arrow at its centre and the
    // target's icon.
    const engine::Rect arrow = engine::GetScreenRect(Named("miniMapPlayer"));
    EXPECT_NEAR(arrow.center().x, map.center().x, 1.5f);
    EXPECT_NEAR(arrow.center().y, map.center().y, 1.5f);
    const auto* arrowImage = Named("miniMapPlayer").GetComponent<engine::Image>();
    const Rgb onArrow = At(picture, static_cast<int>(arrow.center().x), Row(arrow.center().y));
    EXPECT_TRUE(Near(onArrow, Expected(arrowImage->color), 6)) << Describe(onArrow);
    const engine::Rect icon = engine::GetScreenRect(Named("miniMapTarget"));
    const Rgb onTarget = At(picture, static_cast<int>(icon.center().x), Row(icon.center().y));
    EXPECT_TRUE(Named("miniMapTarget").activeInHierarchy());
    EXPECT_TRUE(Near(onTarget, cyan, 6)) << Describe(onTarget);
    int roadsSeen = 0;
    for (int i = 0; i < 64; ++i) {
        const auto found = host->world().FindAllByName("miniMapRoad[" + std::to_string(i) + "]", true);
        if (found.empty()) break;
        const engine::GameObject& road = *found.front();
        if (!road.activeInHierarchy()) continue;
        const engine::Rect r = engine::GetScreenRect(road);
        EXPECT_GE(r.x, map.x - 0.5f);
        EXPECT_LE(r.x + r.width, map.x + map.width + 0.5f);
        EXPECT_GE(r.y, map.y - 0.5f);
        EXPECT_LE(r.y + r.height, map.y + map.height + 0.5f);
        const engine::Vec2 c = r.center();
        if (arrow.Contains(c) || icon.Contains(c)) continue;
        // Nearly opaque: the strip's colour with at most a tenth of what lies under it.
        const engine::Color want = road.GetComponent<engine::Image>()->color;
        const Rgb top = Expected({want.r * want.a, want.g * want.a, want.b * want.a, 1});
        const Rgb seen = At(picture, static_cast<int>(c.x), Row(c.y));
        EXPECT_TRUE(seen.r >= top.r - 1 && seen.r <= top.r + 27 && seen.g >= top.g - 1 && seen.g <= top.g + 27 &&
                    seen.b >= top.b - 1 && seen.b <= top.b + 27)
            << road.name() << ": " << Describe(seen);
        ++roadsSeen;
    }
    EXPECT_GE(roadsSeen, 2);
}

// Level 1 in flight on an OpenGL ES 3.0 context (the mobile builds' API): the same scene as on
// desktop GL 3.3, sky above and the town below, the hero drawn, the whole picture within a few
// tenths of a level of the desktop one (they may differ in rounding); at high and low quality too,
// whose scaled and anti-aliased targets ES copies to the window by its own stricter rules.
TEST_F(WindowedGame, LevelInFlightDrawsTheSameOnAnEs3Context) {
    Launch("GamePlay", 1);
    Play("wait active okBtn 15\ntap okBtn\nrun 1\n");
    OpenWindow();
    host->Frame(kFrame);
    const Pixels desktop = CaptureScene();
    std::map<int, Pixels> desktopAt;
    for (int level : {2, 0}) {
        host->world().application().SetQualityLevel(level);
        desktopAt[level] = CaptureScene();
    }
    host->world().application().SetQualityLevel(1);
    front.reset();
    OpenWindow(1280, 720, engine::render::GlApi::Es30);
    const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_EQ(version.rfind("OpenGL ES 3.", 0), 0u) << version;
    // The world as it was for the desktop picture: drawn again, not moved on.
    const Pixels es = front->CaptureFrame();
    Keep("level_in_flight_es3", es);
    const Pixels scene = CaptureScene();
    // The sky at the top centre: blue over red; the town's lower half not sky-coloured.
    const Rgb sky = At(scene, 640, 4);
    EXPECT_GT(sky.b, sky.r + 40) << Describe(sky);
    int unlikeSky = 0;
    for (int x = 40; x < 1280; x += 80) unlikeSky += Near(At(scene, x, 600), sky, 30) ? 0 : 1;
    EXPECT_GE(unlikeSky, 12);
    auto meanDifference = [](const Pixels& a, const Pixels& b) {
        double sum = 0;
        for (std::size_t i = 0; i < a.rgba.size(); i += 4)
            for (int c = 0; c < 3; ++c) sum += std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c]));
        return sum / (1280.0 * 720 * 3);
    };
    EXPECT_LT(meanDifference(scene, desktop), 0.5) << "per channel, from the GL 3.3 picture";
    for (int level : {2, 0}) {
        SCOPED_TRACE(level);
        host->world().application().SetQualityLevel(level);
        const Pixels atLevel = CaptureScene();
        EXPECT_EQ(front->sceneTarget().samples() > 1, level == 2);
        EXPECT_LT(meanDifference(atLevel, desktopAt[level]), 0.5) << "per channel, from the GL 3.3 picture";
        EXPECT_GT(meanDifference(atLevel, scene), 0.05) << "the level's picture is its own";
    }
    host->world().application().SetQualityLevel(1);
    engine::GameObject* hero = nullptr;
    for (const auto& o : host->world().objects())
        if (o->tag == "Player" && o->activeInHierarchy()) hero = o.get();
    ASSERT_TRUE(hero);
    hero->SetActive(false);
    const Pixels withoutHero = CaptureScene();
    hero->SetActive(true);
    int changed = 0;
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x) changed += Near(At(scene, x, y), At(withoutHero, x, y), 6) ? 0 : 1;
    EXPECT_GT(changed, 500) << "the hero is not drawn";
}

// The buildings show their windows where the town's decoration puts them: around the projected
// middle of each glass band that faces the camera, the picture is dark glass, and with the
// decoration hidden the brighter wall is there instead.
TEST_F(WindowedGame, LevelOnFootShowsBuildingWindowsAtTheirPlaces) {
    Launch("GamePlay", 1);
    Play("wait active okBtn 15\ntap okBtn\nrun 1\n");
    OpenWindow();
    host->Frame(kFrame);
    engine::GameObject& decor = Named("townDecoration");
    const auto* batch = decor.GetComponent<engine::MeshBatch>();
    ASSERT_TRUE(batch);
    const Pixels with = CaptureScene();
    Keep("level_windows", with);
    decor.SetActive(false);
    const Pixels without = CaptureScene();
    decor.SetActive(true);
    app::ActiveCamera camera;
    const auto view = camera.Pick(host->world(), engine::render::CollectScene(host->world()));
    const glm::mat4 viewProj = engine::render::ViewProjection(view, 1280.0f / 720);
    const auto& buildings = game::CachedGameContent(std::filesystem::path(app::FindAssetsDir()) / "gameplay").town.buildings;
    const engine::Rect mapRect = engine::GetScreenRect(Named("miniMap"));
    int checked = 0, glassy = 0;
    for (const engine::MeshBatch::Piece& p : batch->pieces()) {
        // A glass band: dark blue glass across a facade, casting no shadow.
        const bool alongX = p.size.x > p.size.z;
        if (p.castShadows || p.color.b < p.color.r + 0.1f || p.color.r > 0.3f || std::max(p.size.x, p.size.z) < 6) continue;
        const engine::Vec3 at = p.position + decor.transform().position();
        const engine::Vec3 toEye = view.position - at;
        if (toEye.Length() > 90) continue;
        // Facing the camera: the band's wall lies behind it as seen from the eye.
        bool faces = false;
        for (const game::BoxVolume& b : buildings) {
            const float out = alongX ? at.z - b.position.z : at.x - b.position.x;
            const float half = alongX ? b.size.z / 2 : b.size.x / 2;
            const float across = alongX ? std::fabs(at.x - b.position.x) - b.size.x / 2 : std::fabs(at.z - b.position.z) - b.size.z / 2;
            if (std::fabs(std::fabs(out) - half) < 0.3f && across < 0)
                faces = (alongX ? toEye.z : toEye.x) * out > 0;
        }
        if (!faces) continue;
        const glm::vec4 clip = viewProj * glm::vec4(at.x, at.y, at.z, 1);
        if (clip.w < 1 || std::fabs(clip.x / clip.w) > 0.9f || std::fabs(clip.y / clip.w) > 0.9f) continue;
        const int x = static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * 1280), y = static_cast<int>((0.5f - clip.y / clip.w * 0.5f) * 720);
        if (mapRect.Contains({static_cast<float>(x), static_cast<float>(Row(static_cast<float>(y)))})) continue;
        ++checked;
        bool glass = false;
        for (int dx : {0, -6, 6, -12, 12}) {
            const Rgb a = At(with, x + dx, y), b = At(without, x + dx, y);
            glass = glass || (a.b >= a.r && a.r + a.g + a.b + 30 < b.r + b.g + b.b);
        }
        glassy += glass ? 1 : 0;
    }
    ASSERT_GE(checked, 6) << "no facade in sight";
    EXPECT_GE(glassy * 10, checked * 7) << glassy << " of " << checked << " bands show glass";
}

TEST_F(WindowedGame, LevelDrivingShowsTheAmbulanceAsItsModel) {
    Launch("GamePlay", 1);
    Play("wait active okBtn 15\ntap okBtn\nrun 1\ngoto pickup\nrun 3\n");
    OpenWindow();
    host->Frame(kFrame);
    const Pixels picture = front->CaptureFrame();
    Keep("level_driving", picture);
    EXPECT_EQ(front->lastFrame().camera, app::ActiveCamera::Source::Vehicle);
    Named("ambientLife").SetActive(false);  // the town's cars are models with wheels too
    engine::GameObject& ambulance = Named("ambulance");
    auto* model = ambulance.GetComponent<engine::ModelRenderer>();
    ASSERT_TRUE(model);
    // One vehicle model is drawn, where the ambulance stands, with its wheels.
    engine::render::ModelLibrary library;
    library.SetRoot(app::FindAssetsDir());
    const auto drawn = engine::render::CollectScene(host->world(), -1, &library);
    int vehicles = 0;
    const engine::Vec3 at = ambulance.transform().position();
    for (const auto& m : drawn.models) {
        if (m.model->FindNode("wheelFL") < 0) continue;
        ++vehicles;
        EXPECT_NEAR(m.world[3].x, at.x, 1e-3);
        EXPECT_NEAR(m.world[3].z, at.z, 1e-3);
        EXPECT_GE(m.model->triangleCount(), 1500);
    }
    EXPECT_EQ(vehicles, 1);
    // Drawing its stand-in primitives instead changes pixels around the ambulance, and only there.
    const engine::Vec2 seen = Projected(at + engine::Vec3{0, 1.4f, 0});
    const Pixels withModel = CaptureScene();
    model->SetEnabled(false);
    const Pixels standIn = CaptureScene();
    model->SetEnabled(true);
    const engine::Rect mapRect = engine::GetScreenRect(Named("miniMap"));
    int differs = 0;
    double dx = 0, dy = 0;
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x)
            if (!mapRect.Contains({static_cast<float>(x) + 0.5f, static_cast<float>(Row(static_cast<float>(y))) + 0.5f}) &&
                !Near(At(withModel, x, y), At(standIn, x, y), 6)) {
                ++differs;
                dx += x;
                dy += y;
            }
    ASSERT_GT(differs, 500) << "the model does not replace the stand-in";
    EXPECT_NEAR(dx / differs, seen.x, 160);
    EXPECT_NEAR(dy / differs, seen.y, 160);
}

TEST_F(WindowedGame, EachQualityLevelChangesTheDrawnFrameAtOnce) {
    Launch("GamePlay", 1);
    Play("wait active okBtn 15\ntap okBtn\nrun 1\n");
    host->world().application().SetQualityLevel(0);
    OpenWindow();
    std::vector<std::string> errors;
    const auto table = engine::render::LoadQualityTable(app::FindAssetsDir() + "/render/quality.json", errors);
    ASSERT_TRUE(errors.empty());
    const auto& renderer = front->sceneRenderer();
    // The level set before the window opened is the one its first frame draws at.
    EXPECT_EQ(renderer.shadowMapSize(), table.At(0).shadowMapSize);
    host->Frame(kFrame);
    EXPECT_GT(front->lastFrame().scene.instances, 40);
    // The world stands still from here: each picture differs from the last by the level alone.
    std::vector<Pixels> pictures;
    for (int level : {0, 2, 1, 0}) {
        SCOPED_TRACE(level);
        host->world().application().SetQualityLevel(level);
        pictures.push_back(CaptureScene());
        EXPECT_EQ(renderer.shadowMapSize(), table.At(level).shadowMapSize);
        EXPECT_EQ(renderer.quality(), table.At(level));
        // The main view's anti-aliasing samples and resolution, as the driver made them.
        const auto& want = table.At(level);
        if (engine::render::SceneTarget::Needed(want.msaaSamples, want.renderScale)) {
            const auto& target = front->sceneTarget();
            if (want.msaaSamples > 1) {
                EXPECT_GT(target.samples(), 1);  // Mesa's llvmpipe has 4 and 8
            }
            EXPECT_EQ(target.samples(), want.msaaSamples > 1 ? std::min(want.msaaSamples, engine::render::SceneTarget::MaxSamples()) : 0);
            EXPECT_EQ(target.width(), want.msaaSamples > 1 ? 1280 : static_cast<int>(std::lround(1280 * want.renderScale)));
        }
    }
    EXPECT_GT(table.At(2).msaaSamples, 1);
    EXPECT_LT(table.At(0).renderScale, 1);
    // The fog and the shadows' texels change the picture; the same level draws the same one again.
    auto differing = [](const Pixels& a, const Pixels& b) {
        int n = 0;
        for (int y = 0; y < a.height; y += 2)
            for (int x = 0; x < a.width; x += 2) n += Near(At(a, x, y), At(b, x, y), 6) ? 0 : 1;
        return n;
    };
    EXPECT_GT(differing(pictures[0], pictures[1]), 1000);
    EXPECT_GT(differing(pictures[1], pictures[2]), 1000);
    EXPECT_EQ(differing(pictures[0], pictures[3]), 0);
}

TEST_F(WindowedGame, CompletionPanelAndItsButtonsUnderAScaledWindow) {
    Launch("GamePlay", 1);
    Play("wait active okBtn 15\ntap okBtn\ngoto pickup\ngoto drop\nwait active completepanel 30\nrun 0.5\n");
    OpenWindow(640, 360);
    host->Frame(kFrame);
    const Pixels picture = front->CaptureFrame();
    Keep("completion_640x360", picture);
    EXPECT_GE(ExpectPanelColours(CaptureWithoutText(), CaptureScene()), 3);  // Next, Replay, Home
    ExpectTextPixelsInside("completeTitle");
    ExpectTextPixelsInside("NextLevelLabel");

    // Find the Next button in the picture by its colour, then click the middle of what was
    // drawn: the UI's own hit test must take that pixel to the same button.
    auto& next = Named("NextLevel");
    const engine::Rect r = engine::GetScreenRect(next);
    const Rgb colour = Expected(next.GetComponent<engine::Image>()->color);
    int minX = picture.width, maxX = -1, minY = picture.height, maxY = -1;
    for (int y = Row(r.y + r.height) - 6; y <= Row(r.y) + 6; ++y)
        for (int x = static_cast<int>(r.x) - 6; x <= static_cast<int>(r.x + r.width) + 6; ++x)
            if (x >= 0 && y >= 0 && x < picture.width && y < picture.height && Near(At(picture, x, y), colour, 3)) {
                minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    ASSERT_GE(maxX, 0) << "the Next button is not drawn where the UI lays it out";
    // Drawn at half the canvas's size (the canvas is 1920 x 1080 or 1280 x 720 in canvas units).
    EXPECT_NEAR(maxX - minX + 1, r.width, 2);
    EXPECT_NEAR(maxY - minY + 1, r.height, 2);
    app::PointerInput pointer;
    const engine::Vec2 p = app::WindowToScreen(static_cast<float>(minX + maxX) / 2, static_cast<float>(minY + maxY) / 2,
                                               front->window().height());
    pointer.Press(host->world(), p);
    const engine::TapResult tap = pointer.Release(host->world(), p);
    EXPECT_TRUE(tap.clicked);
    EXPECT_EQ(tap.button.Get(), next.GetComponent<engine::Button>());
}

// The menu and the level on foot in a 4:3 and a 21:9 window: every edge control is drawn
// whole, none under the banner.
TEST_F(WindowedGame, MenuAndLevelFitA4To3AndA21To9Window) {
    for (const auto& [width, height] : {std::pair{800, 600}, std::pair{2560, 1080}}) {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        SCOPED_TRACE(size);
        front.reset();
        host.reset();  // one game at a time: each binds the player's preferences
        Launch("Splash");
        Play("set pref FirstTimePlay 1\nset pref MainCutScene 1\nwait scene MainMenu 7\nwait active mainMenuPanel 15\n"
             "wait inactive loadingPanel 15\nrun 1\n");
        OpenWindow(width, height);
        host->Frame(kFrame);
        ExpectDrawnWholeAndClearOfTheBanner({"PrivacyPolicy", "moreAppsButtonAction", "gameDownloadPanel_On", "coinBox",
                                             "WatchAdsPanel", "Setting_Panel", "ShopBtnClick", "Exit_Panel", "playerSelection_Panel"},
                                            "menu_" + size);
        front.reset();
        host.reset();  // one game at a time: each binds the player's preferences
        Launch("Splash");  // a first launch: into level 1, the banner up from its start
        Play("wait scene GamePlay 7\nwait active okBtn 90\ntap okBtn\nrun 1\n");
        OpenWindow(width, height);
        host->Frame(kFrame);
        EXPECT_TRUE(front->lastFrame().minimapShown);
        ExpectDrawnWholeAndClearOfTheBanner({"pauseButton", "miniMap", "joystick", "AssignJet", "Jump", "Fly", "Descend", "Punch"},
                                            "level_on_foot_" + size);
    }
}

// A decoded picture on an Image: the right way up, its sprite's rectangle, filled from the left.
TEST_F(WindowedGame, SpritesShowTheirPictureTheRightWayUp) {
    hrtest::TempDir dir;
    // 2 x 2: red, green on the top row; blue, white below.
    Pixels quad{2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}};
    std::string error;
    ASSERT_TRUE(engine::render::WritePng((dir / "quad.png").string(), quad, error)) << error;
    auto texture = std::make_shared<engine::Texture>();
    ASSERT_TRUE(texture->LoadImage(hrtest::ReadBytes(dir / "quad.png"))) << texture->error();
    Launch("Splash");
    OpenWindow();
    engine::World& world = host->world();
    engine::GameObject& canvas = world.CreateObject("TestCanvas");
    auto* c = canvas.AddComponent<engine::Canvas>();
    c->uiScaleMode = engine::Canvas::ScaleMode::ConstantPixelSize;
    c->sortingOrder = 100;
    auto picture = [&](const char* name, float x, engine::TextureRect rect) -> engine::Image& {
        engine::GameObject& o = world.CreateObject(name, &canvas.transform());
        hrtest::Place(o, x, 100, 200, 200);
        auto* image = o.AddComponent<engine::Image>();
        auto sprite = std::make_shared<engine::Sprite>(texture, rect, engine::Vec2{0.5f, 0.5f});
        image->sprite = {sprite, static_cast<int>(rect.width), static_cast<int>(rect.height)};
        return *image;
    };
    picture("whole", 100, {0, 0, 2, 2});
    picture("topRight", 400, {1, 0, 1, 1});
    picture("leftHalf", 700, {0, 0, 2, 2}).fillAmount = 0.5f;
    host->Frame(kFrame);
    const Pixels p = front->CaptureFrame();
    Keep("sprites", p);
    struct Probe {
        const char* what;
        float x, y;  // screen point
        Rgb colour;
    };
    const Probe probes[] = {
        {"top left", 140, 260, {255, 0, 0}},  {"top right", 260, 260, {0, 255, 0}},
        {"bottom left", 140, 140, {0, 0, 255}}, {"bottom right", 260, 140, {255, 255, 255}},
        // Its centre is the texel's centre (towards its edges linear filtering blends in the
        // neighbours, as with any atlas).
        {"a sprite of the top-right texel", 500, 200, {0, 255, 0}},
        {"the filled left half", 740, 260, {255, 0, 0}},
    };
    for (const Probe& probe : probes) {
        const Rgb seen = At(p, static_cast<int>(probe.x), Row(probe.y));
        EXPECT_TRUE(Near(seen, probe.colour, 12)) << probe.what << ": " << Describe(seen);
    }
    // The right half of the half-filled one is not drawn: the splash shows through.
    const Rgb behind = At(p, 860, Row(260));
    EXPECT_FALSE(Near(behind, {0, 255, 0}, 60)) << Describe(behind);
    EXPECT_TRUE(Near(behind, Expected(engine::Color{0.05f, 0.12f, 0.32f, 1}), 4)) << Describe(behind);
}

// Records the quitting notice, as a component of the game would see it.
class QuitNotice : public engine::Component {
public:
    static inline int count = 0;
    void OnApplicationQuit() override { ++count; }
};

// Closing the window on the real clock: the loop ends, the quitting notice goes out once, and
// F12 in the same frame writes its picture first.
TEST_F(WindowedGame, ClosingTheWindowQuitsAsThePlatformDoesAndF12WritesAPicture) {
    hrtest::TempDir dir;
    Launch("Splash");
    host->world().CreateObject("listener").AddComponent<QuitNotice>();
    QuitNotice::count = 0;
    app::WindowedOptions options;
    options.screenshotFolder = (dir / "shots").string();
    std::string error;
    front = app::WindowedFrontEnd::Open(*host, options, error);
    ASSERT_TRUE(front) << error;
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_F12;
    ASSERT_EQ(SDL_PushEvent(&key), 1) << SDL_GetError();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1) << SDL_GetError();
    // A deadline in case the loop never sees the close.
    std::atomic<bool> stop{false}, ended{false};
    std::thread guard([&] {
        if (!hrtest::SpinUntil([&] { return ended.load(); })) stop = true;
    });
    front->RunRealClock(&stop);
    ended = true;
    guard.join();
    EXPECT_FALSE(stop) << "the loop ran on after the window closed";
    EXPECT_TRUE(host->world().application().quitRequested());
    EXPECT_EQ(QuitNotice::count, 1);
    int pictures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "shots")) {
        engine::Texture picture;
        EXPECT_TRUE(picture.LoadImage(hrtest::ReadBytes(entry.path()))) << entry.path();
        EXPECT_EQ(picture.width(), 1280);
        ++pictures;
    }
    EXPECT_EQ(pictures, 1);
}

// The program itself: windowed with a script, pictures written at the game-clock times asked.
TEST(WindowedProgram, WritesTheScreenshotsAskedFor) {
    hrtest::TempDir dir;
    hrtest::WriteFile(dir / "s.txt", "wait active okBtn 15\ntap okBtn\nrun 0.5\n");
    const std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + std::string(HR_GAME_BINARY) +
                            " --scene GamePlay --level 1 --seed 1 --frame-ms 100 --script " + (dir / "s.txt").string() +
                            " --screenshot 0 " + (dir / "first.png").string() + " --screenshot 2.5 " +
                            (dir / "shots/later.png").string() + " 2>" + (dir / "err.txt").string();
    ASSERT_EQ(std::system(cmd.c_str()), 0) << hrtest::ReadFile(dir / "err.txt");
    for (const char* name : {"first.png", "shots/later.png"}) {
        engine::Texture picture;
        ASSERT_TRUE(picture.LoadImage(hrtest::ReadBytes(dir / name))) << name << ": " << picture.error();
        EXPECT_EQ(picture.width(), 1280) << name;
        EXPECT_EQ(picture.height(), 720) << name;
        Pixels p{picture.width(), picture.height(), picture.pixels()};
        EXPECT_GT(DistinctColours(p), 20) << name;
    }
}

// --window-size through `herorescue`, which hands the launch to the windowed program with it:
// the pictures have the size asked for, whatever its shape.
TEST(WindowedProgram, OpensTheWindowAtTheSizeAsked) {
    hrtest::TempDir dir;
    hrtest::WriteFile(dir / "s.txt", "run 0.2\n");
    for (auto [size, width, height] : {std::tuple{"800x600", 800, 600}, std::tuple{"2560x1080", 2560, 1080}}) {
        const std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + std::string(HR_GAME_BINARY) +
                                " --seed 1 --frame-ms 100 --window-size " + size + " --script " + (dir / "s.txt").string() +
                                " --screenshot 0.1 " + (dir / "shot.png").string() + " 2>" + (dir / "err.txt").string();
        ASSERT_EQ(std::system(cmd.c_str()), 0) << hrtest::ReadFile(dir / "err.txt");
        engine::Texture picture;
        ASSERT_TRUE(picture.LoadImage(hrtest::ReadBytes(dir / "shot.png"))) << size << ": " << picture.error();
        EXPECT_EQ(picture.width(), width) << size;
        EXPECT_EQ(picture.height(), height) << size;
    }
}

}  // namespace
