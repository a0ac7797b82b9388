// The UI renderer drawn for real under SDL's offscreen driver (the test sets it): icons drawn
// from the icon font where their element stands, each glyph its own shape, and the fallback dot
// for an icon that names none.
#include "engine/render/UiRenderer.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/render/RenderWindow.h"
#include "engine/render/Screenshot.h"
#include "tests/support/UiFixtures.h"

namespace {

using engine::render::Pixels;

constexpr int kWidth = 320, kHeight = 200;

class UiRendererTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "offscreen", 1); }
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(window.Open("test", kWidth, kHeight, error)) << error;
        ASSERT_TRUE(renderer.Initialise(window.sdlWindow(), window.glContext(), engine::render::kDefaultFontPath, error)) << error;
        ui.SetScreen({kWidth, kHeight});
        GameObject& canvas = world.CreateObject("Canvas");
        canvas.AddComponent<engine::Canvas>()->uiScaleMode = engine::Canvas::ScaleMode::ConstantPixelSize;
        GameObject& o = world.CreateObject("icon", &canvas.transform());
        hrtest::Place(o, kIcon.x, kIcon.y, kIcon.width, kIcon.height);
        icon = o.AddComponent<engine::Icon>();
        icon->color = {1, 1, 1, 1};
    }
    // The frame with the icon showing `glyph`, over a black screen.
    Pixels Draw(engine::IconGlyph glyph) {
        icon->glyph = glyph;
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        renderer.BeginFrame();
        renderer.DrawCanvas(ui);
        renderer.EndFrame();
        return engine::render::ReadFramebuffer(kWidth, kHeight);
    }
    // Pixels brighter than the background inside and outside the icon's rectangle.
    static std::pair<int, int> Lit(const Pixels& p) {
        int inside = 0, outside = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                if (p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4 + 1] < 128) continue;
                const engine::Vec2 at{x + 0.5f, static_cast<float>(p.height - 1 - y) + 0.5f};  // rows top first
                (kIcon.Contains(at) ? inside : outside)++;
            }
        return {inside, outside};
    }
    static int Differing(const Pixels& a, const Pixels& b) {
        int n = 0;
        for (std::size_t i = 0; i < a.rgba.size(); i += 4) n += std::abs(int(a.rgba[i + 1]) - int(b.rgba[i + 1])) > 64;
        return n;
    }

    using GameObject = engine::GameObject;
    static constexpr engine::Rect kIcon{200, 60, 80, 80};  // screen pixels, y up
    engine::render::RenderWindow window;
    engine::render::UiRenderer renderer;
    engine::World world;
    engine::UISystem& ui = world.AddSystem<engine::UISystem>(world);
    engine::Icon* icon = nullptr;
};

TEST_F(UiRendererTest, IconsDrawTheirGlyphWhereTheyStand) {
    ASSERT_TRUE(renderer.iconFontLoaded()) << "the icon font " << engine::render::kDefaultIconFontPath
                                           << " is missing (scripts/install-deps installs fonts-fork-awesome)";
    const float area = kIcon.width * kIcon.height;
    const Pixels dot = Draw(engine::IconGlyph::None);
    const auto [dotInside, dotOutside] = Lit(dot);
    EXPECT_EQ(dotOutside, 0);
    EXPECT_GT(dotInside, 0);
    EXPECT_LT(dotInside, area * 0.15f);  // the fallback: a small dot in the middle
    const Pixels lock = Draw(engine::IconGlyph::Lock);
    const Pixels star = Draw(engine::IconGlyph::Star);
    for (const Pixels* p : {&lock, &star}) {
        const auto [inside, outside] = Lit(*p);
        EXPECT_EQ(outside, 0);  // nothing drawn away from the element
        EXPECT_GT(inside, area * 0.25f);  // a glyph filling much of its box, not the dot
        EXPECT_LT(inside, area * 0.9f);   // nor a filled square
    }
    EXPECT_GT(Differing(lock, star), area * 0.1f);  // each glyph its own shape
}

}  // namespace
