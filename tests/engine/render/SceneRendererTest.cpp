// The scene renderer drawn for real under SDL's offscreen driver (the test sets it): the
// shadows of settled and moving casters, kept between frames, against the same frame drawn at
// once by a fresh renderer; renderers that cast no shadow; models casting their posed shadows
// and their stand-ins none; shadows attached to their feet; walls darker at their feet; coarse
// meshes for what is small on the screen; the cached corner view against the view drawn
// straight in; a model's low-detail mesh from the quality level's distance on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <glm/gtc/matrix_transform.hpp>
#include <string>

#include "engine/model/Model.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/render/RenderWindow.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/Screenshot.h"
#include "engine/render/ViewCache.h"
#include "engine/model/GltfModel.h"
#include "tests/engine/model/ModelFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

using engine::render::MeshInstance;
using engine::render::MeshKey;
using engine::render::Pixels;
using engine::render::SceneDrawList;
using engine::render::SceneRenderer;
using engine::render::ViewSetup;

constexpr int kWidth = 320, kHeight = 200;

MeshInstance Placed(glm::vec3 at, glm::vec3 size, std::uintptr_t identity) {
    MeshInstance m;
    m.model = glm::scale(glm::translate(glm::mat4(1.0f), at), size);
    m.color = {0.8f, 0.7f, 0.6f, 1};
    m.identity = identity;
    return m;
}

// Ground (a slab: no shadow), two buildings that stand still and a ball at `ballX`.
SceneDrawList Town(float ballX) {
    SceneDrawList list;
    auto& boxes = list.opaque[MeshKey{engine::PrimitiveShape::Box, 0}];
    boxes.push_back(Placed({0, -0.1f, 0}, {60, 0.2f, 60}, 1));
    boxes.push_back(Placed({-6, 4, 6}, {4, 8, 4}, 2));
    boxes.push_back(Placed({7, 3, 10}, {3, 6, 5}, 3));
    list.opaque[MeshKey{engine::PrimitiveShape::Sphere, 0}].push_back(Placed({ballX, 1.5f, 0}, {2, 2, 2}, 4));
    list.boundsMin = {-30, -0.1f, -30};
    list.boundsMax = {30, 4, 30};
    list.instanceCount = 4;
    return list;
}

ViewSetup Camera() {
    ViewSetup v;
    v.position = {0, 14, -22};
    v.rotation = engine::Quat::LookRotation(engine::Vec3{0, -14, 26});
    return v;
}

int Differing(const Pixels& a, const Pixels& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.rgba.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) > 1) {
                ++n;
                break;
            }
    return n;
}

class SceneRendererTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "offscreen", 1); }
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(window.Open("test", kWidth, kHeight, error)) << error;
        ASSERT_EQ(window.drawableWidth(), kWidth);
    }
    Pixels Frame(SceneRenderer& r, const SceneDrawList& list) {
        r.Prepare(list, 0);
        r.Draw(Camera(), {0, 0, kWidth, kHeight});
        return engine::render::ReadFramebuffer(kWidth, kHeight);
    }
    engine::render::RenderWindow window;
};

// The buildings settle into the kept map while the ball rolls across the ground and their
// shadows: every frame must look as if its shadows were drawn from nothing, with no trace of
// where the ball was.
TEST_F(SceneRendererTest, ShadowsKeptBetweenFramesMatchShadowsDrawnAtOnce) {
    SceneRenderer kept;
    std::string error;
    ASSERT_TRUE(kept.Initialise(error, 512)) << error;
    Pixels last;
    for (int frame = 0; frame <= 60; ++frame) {
        const float x = -10 + frame * 0.35f;
        last = Frame(kept, Town(x));
        if (frame % 20 != 0) continue;
        SceneRenderer fresh;
        ASSERT_TRUE(fresh.Initialise(error, 512)) << error;
        const Pixels once = Frame(fresh, Town(x));
        EXPECT_EQ(Differing(last, once), 0) << "frame " << frame;
    }
    // The ball's and the buildings' shadows are there at all: without shadows the picture differs.
    SceneRenderer plain;
    ASSERT_TRUE(plain.Initialise(error, 512)) << error;
    plain.Prepare(Town(-10 + 60 * 0.35f), 0);
    engine::render::DrawOptions noShadows;
    noShadows.shadows = false;
    plain.Draw(Camera(), {0, 0, kWidth, kHeight}, noShadows);
    EXPECT_GT(Differing(last, engine::render::ReadFramebuffer(kWidth, kHeight)), 500);
}

TEST_F(SceneRendererTest, ACachedViewShowsWhatWasDrawnAndRefreshesOnItsClock) {
    SceneRenderer r;
    std::string error;
    ASSERT_TRUE(r.Initialise(error, 512)) << error;
    r.Prepare(Town(0), 0);
    const engine::render::Viewport corner{200, 100, 100, 80};
    engine::render::DrawOptions top;
    top.shadows = false;
    // Straight into the corner.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    r.Draw(Camera(), corner, top);
    const Pixels direct = engine::render::ReadFramebuffer(kWidth, kHeight);
    // Through the cache.
    engine::render::ViewCache cache(20);
    EXPECT_TRUE(cache.NeedsRefresh(100, 80, 0));
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ASSERT_TRUE(cache.BeginRefresh(100, 80, 0));
    r.Draw(Camera(), {0, 0, 100, 80}, top);
    cache.EndRefresh();
    cache.Show(corner);
    EXPECT_EQ(Differing(direct, engine::render::ReadFramebuffer(kWidth, kHeight)), 0);

    struct Case {
        const char* what;
        int width, height;
        double seconds;
        bool refresh;
    };
    const Case cases[] = {
        {"a frame later", 100, 80, 1.0 / 60, false},
        {"two frames later", 100, 80, 2.0 / 60, false},
        {"three frames later: a twentieth of a second", 100, 80, 3.0 / 60, true},
        {"another size", 101, 80, 1.0 / 60, true},
        {"the clock gone back", 100, 80, -1, true},
    };
    for (const Case& c : cases) EXPECT_EQ(cache.NeedsRefresh(c.width, c.height, c.seconds), c.refresh) << c.what;
    cache.Invalidate();
    EXPECT_TRUE(cache.NeedsRefresh(100, 80, 1.0 / 60));
}

}  // namespace

// A ball high above the view, off to its side, throws its shadow onto a building in sight, unless its renderer
// casts none: then the picture is the town's without it. (The ball itself is out of sight, which
// the second check proves as well.)
TEST_F(SceneRendererTest, OnlyRenderersThatCastShadowsDarkenTheGround) {
    std::string error;
    SceneRenderer r;
    ASSERT_TRUE(r.Initialise(error, 512)) << error;
    const Pixels town = Frame(r, Town(-10));
    for (const bool casts : {true, false}) {
        SceneDrawList list = Town(-10);
        MeshInstance high = Placed({22, 30, -3.5f}, {2, 2, 2}, 5);
        high.castsShadow = casts;
        list.opaque[MeshKey{engine::PrimitiveShape::Sphere, 0}].push_back(high);
        ++list.instanceCount;
        SceneRenderer fresh;
        ASSERT_TRUE(fresh.Initialise(error, 512)) << error;
        const int differing = Differing(Frame(fresh, list), town);
        if (casts)
            EXPECT_GT(differing, 50);
        else
            EXPECT_EQ(differing, 0);
    }
}

// A pole 6 units long, rising from its origin, bound whole to its one bone.
engine::model::Model Pole() {
    engine::model::Model m;
    const auto box = engine::render::BuildPrimitive(engine::PrimitiveShape::Box);
    for (const auto& v : box.vertices) {
        engine::model::Vertex mv;
        mv.position = {v.position.x * 0.6f, (v.position.y + 0.5f) * 6, v.position.z * 0.6f};
        mv.normal = {v.normal.x, v.normal.y, v.normal.z};
        m.vertices.push_back(mv);
    }
    m.indices = box.indices;
    m.primitives.push_back({0, static_cast<std::uint32_t>(m.indices.size()), -1});
    m.nodes.push_back({"pole"});
    m.bones.push_back({0, glm::mat4(1.0f)});
    return m;
}

// A model high above the view, out of its sight, throws its shadow onto the town as it is
// posed: standing and laid over by its bone, the shadows differ. A stand-in for a model (a
// ball where the model is) casts nothing: its model casts instead.
TEST_F(SceneRendererTest, ModelsCastTheirPosedShadowsAndTheirStandInsNone) {
    std::string error;
    SceneRenderer r;
    ASSERT_TRUE(r.Initialise(error, 512)) << error;
    const Pixels town = Frame(r, Town(-10));
    const engine::model::Model pole = Pole();
    auto frameWith = [&](const glm::mat4& bone, bool model, bool standIn) {
        SceneDrawList list = Town(-10);
        const glm::vec3 at{22, 24, -3.5f};
        if (model) {
            engine::render::ModelInstance m;
            m.model = &pole;
            m.world = glm::translate(glm::mat4(1.0f), at);
            m.bones = {bone};
            list.models.push_back(m);
        }
        if (standIn) {
            MeshInstance ball = Placed(at + glm::vec3(0, 3, 0), {2, 2, 2}, 5);
            ball.shadowOnly = true;
            list.opaque[MeshKey{engine::PrimitiveShape::Sphere, 0}].push_back(ball);
            ++list.instanceCount;
        }
        SceneRenderer fresh;
        EXPECT_TRUE(fresh.Initialise(error, 512)) << error;
        return Frame(fresh, list);
    };
    const glm::mat4 upright(1.0f), laid = glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(0, 0, 1));
    EXPECT_EQ(Differing(frameWith(upright, false, true), town), 0) << "a stand-in casts no shadow";
    const Pixels standing = frameWith(upright, true, true);
    EXPECT_GT(Differing(standing, town), 50) << "the model's shadow is in the picture";
    EXPECT_GT(Differing(frameWith(laid, true, true), standing), 50) << "the shadow follows the pose";
}

// A post standing on the ground: its shadow starts at its foot. Some ground point just beside the
// foot, among those all round it that the post itself does not cover, is darker with the post
// than without.
TEST_F(SceneRendererTest, AShadowStartsAtTheFootThatCastsIt) {
    std::string error;
    auto frameWith = [&](bool post, bool shadows) {
        SceneDrawList list = Town(-10);
        if (post) {
            list.opaque[MeshKey{engine::PrimitiveShape::Box, 0}].push_back(Placed({0, 1.5f, 0}, {0.5f, 3, 0.5f}, 7));
            ++list.instanceCount;
        }
        SceneRenderer fresh;
        EXPECT_TRUE(fresh.Initialise(error, 1024)) << error;
        fresh.Prepare(list, 0);
        engine::render::DrawOptions options;
        options.shadows = shadows;
        fresh.Draw(Camera(), {0, 0, kWidth, kHeight}, options);
        return engine::render::ReadFramebuffer(kWidth, kHeight);
    };
    const Pixels with = frameWith(true, true), without = frameWith(false, true);
    const Pixels postUnshadowed = frameWith(true, false), townUnshadowed = frameWith(false, false);
    const glm::mat4 viewProj = engine::render::ViewProjection(Camera(), static_cast<float>(kWidth) / kHeight);
    int darkest = 0, beside = 0;
    for (int i = 0; i < 36; ++i) {
        const float a = glm::radians(10.0f * static_cast<float>(i));
        const glm::vec4 clip = viewProj * glm::vec4(0.45f * std::cos(a), 0, 0.45f * std::sin(a), 1);
        const int x = static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * kWidth);
        const int y = static_cast<int>((0.5f - clip.y / clip.w * 0.5f) * kHeight);  // from the top, as read
        const std::size_t at = (static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4;
        if (postUnshadowed.rgba[at + 1] != townUnshadowed.rgba[at + 1]) continue;  // the post's own pixel
        ++beside;
        darkest = std::max(darkest, int(without.rgba[at + 1]) - int(with.rgba[at + 1]));
    }
    ASSERT_GT(beside, 10);
    EXPECT_GT(darkest, 20);
}

// Contact shading: a building's wall is darker at its foot than high up, the same flat face lit
// by the same sun and sky (no shadow or fog to tell them apart).
TEST_F(SceneRendererTest, AWallDarkensTowardsItsFoot) {
    std::string error;
    SceneRenderer r;
    ASSERT_TRUE(r.Initialise(error, 512)) << error;
    r.Prepare(Town(-10), 0);
    engine::render::DrawOptions bare;
    bare.shadows = bare.fog = false;
    r.Draw(Camera(), {0, 0, kWidth, kHeight}, bare);
    const Pixels p = engine::render::ReadFramebuffer(kWidth, kHeight);
    const glm::mat4 viewProj = engine::render::ViewProjection(Camera(), static_cast<float>(kWidth) / kHeight);
    // The front face (towards the camera) of the building at (-6, 4, 6), 8 high.
    auto brightness = [&](float height) {
        const glm::vec4 clip = viewProj * glm::vec4(-6, height, 4, 1);
        const int x = static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * kWidth);
        const int y = static_cast<int>((0.5f - clip.y / clip.w * 0.5f) * kHeight);
        const std::size_t at = (static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4;
        return int(p.rgba[at]) + int(p.rgba[at + 1]) + int(p.rgba[at + 2]);
    };
    EXPECT_LT(brightness(0.3f) + 15, brightness(7.5f));
}

// A ball near the camera is drawn with its full mesh; far off, small on the screen, with the
// coarse one: a quarter of the triangles for the same outline within a pixel.
TEST_F(SceneRendererTest, RoundShapesSmallOnTheScreenAreDrawnCoarse) {
    std::string error;
    SceneRenderer r;
    ASSERT_TRUE(r.Initialise(error, 512)) << error;
    const auto full = engine::render::BuildPrimitive(engine::PrimitiveShape::Sphere).indices.size() / 3;
    const auto coarse = engine::render::BuildPrimitive(engine::PrimitiveShape::Sphere, 0.25f, engine::render::MeshDetail::Coarse).indices.size() / 3;
    ViewSetup view;
    view.position = {0, 0, 0};
    engine::render::DrawOptions bare;
    bare.shadows = bare.sky = bare.fog = false;
    struct Case {
        float distance;
        std::size_t triangles;
    };
    for (const Case& c : {Case{3, full}, Case{120, coarse}}) {
        SceneDrawList list;
        list.opaque[MeshKey{engine::PrimitiveShape::Sphere, 0}].push_back(Placed({0, 0, c.distance}, {2, 2, 2}, 1));
        list.instanceCount = 1;
        r.Prepare(list, 0);
        const auto stats = r.Draw(view, {0, 0, kWidth, kHeight}, bare);
        EXPECT_EQ(stats.instances, 1) << c.distance;
        EXPECT_EQ(stats.triangles, static_cast<long long>(c.triangles)) << c.distance;
    }
}

// A model with a low-detail mesh beside it (one triangle where the full one has two) is drawn with
// it from the quality level's distance on, and always at a level whose distance is 0.
TEST_F(SceneRendererTest, AModelIsDrawnWithItsLowDetailMeshFromTheQualityLevelsDistanceOn) {
    hrtest::TempDir dir;
    const engine::model::Model low = testing_models::SmallRig();
    engine::model::Model full = low;
    full.indices = {0, 1, 2, 0, 2, 1};
    full.primitives = {engine::model::Primitive{0, 6, 0}};
    for (const auto& [name, m] : {std::pair<const char*, const engine::model::Model*>{"rig.glb", &full}, {"rig_low.glb", &low}}) {
        const auto bytes = engine::model::WriteGlb(*m);
        hrtest::WriteFile(dir / name, std::string(bytes.begin(), bytes.end()));
    }
    std::string error;
    SceneRenderer r;
    ASSERT_TRUE(r.Initialise(error, 512)) << error;
    r.models().SetRoot(dir.path().string());
    const engine::model::Model* model = r.models().Find("rig.glb");
    ASSERT_NE(model, nullptr);
    ViewSetup view;
    view.position = {0, 0, 0};
    engine::render::DrawOptions bare;
    bare.shadows = bare.sky = bare.fog = false;
    engine::render::QualitySettings near, always;
    near.lowDetailBeyond = 30;
    always.lowDetailBeyond = 0;
    struct Case {
        const engine::render::QualitySettings* quality;
        float distance;
        long long triangles;
    };
    for (const Case& c : {Case{&near, 5, 2}, Case{&near, 25, 2}, Case{&near, 40, 1}, Case{&always, 5, 1}}) {
        SCOPED_TRACE(c.distance);
        ASSERT_TRUE(r.ApplyQuality(*c.quality));
        SceneDrawList list;
        engine::render::ModelInstance in;
        in.model = model;
        in.world = glm::translate(glm::mat4(1.0f), glm::vec3(-1.5f, 0, c.distance));
        in.bones.assign(model->bones.size(), glm::mat4(1.0f));
        list.models.push_back(in);
        list.instanceCount = 1;
        r.Prepare(list, 0);
        const auto stats = r.Draw(view, {0, 0, kWidth, kHeight}, bare);
        EXPECT_EQ(stats.instances, 1);
        EXPECT_EQ(stats.triangles, c.triangles);
    }
}

namespace {

// A board between the camera and the town, whole, faded to 0.3 and left out: faded, about a
// third of its pixels show it and the rest what lies behind it, and everything else (its shadow
// among it) is drawn as when it is whole.
TEST_F(SceneRendererTest, AFadedMeshShowsAThirdOfItsPixelsAndKeepsItsShadow) {
    std::string error;
    auto frameWith = [&](float fade, bool board) {
        SceneDrawList list = Town(-10);
        if (board) {
            MeshInstance m = Placed({0, 10, -14}, {5, 3, 0.3f}, 6);
            m.color.a = fade;
            list.opaque[MeshKey{engine::PrimitiveShape::Box, 0}].push_back(m);
            ++list.instanceCount;
        }
        SceneRenderer r;
        EXPECT_TRUE(r.Initialise(error, 512)) << error;
        return Frame(r, list);
    };
    const Pixels absent = frameWith(1, false), whole = frameWith(1, true), faded = frameWith(0.3f, true);
    int boardPixels = 0, showingBoard = 0, elsewhereDiffering = 0;
    auto same = [](const Pixels& a, const Pixels& b, std::size_t i) {
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) > 1) return false;
        return true;
    };
    for (std::size_t i = 0; i < whole.rgba.size(); i += 4) {
        const bool onBoard = !same(whole, absent, i);
        if (onBoard) {
            ++boardPixels;
            if (same(faded, whole, i)) ++showingBoard;
        } else if (!same(faded, whole, i)) {
            ++elsewhereDiffering;
        }
    }
    ASSERT_GT(boardPixels, 1000) << "the board is in the picture";
    const float share = static_cast<float>(showingBoard) / static_cast<float>(boardPixels);
    EXPECT_GT(share, 0.2f);
    EXPECT_LT(share, 0.45f);
    EXPECT_EQ(elsewhereDiffering, 0) << "the rest of the picture, the board's shadow among it, is as when it is whole";
}

}  // namespace

// A wall's shadow on the ground seen from just above at the default quality, its edge running
// across the picture: the edge is soft (it passes from the shadow to the light over a few
// centimetres) and straight (where each column crosses halfway wanders over less than 5 cm: no
// stair steps of the map's texels, which over the whole shadowed square are 14 cm wide).
TEST_F(SceneRendererTest, AShadowsEdgeNearTheCameraIsSoftAndStraight) {
    std::string error;
    SceneRenderer r;
    ASSERT_TRUE(r.Initialise(error, 1024)) << error;
    SceneDrawList list;
    auto& boxes = list.opaque[MeshKey{engine::PrimitiveShape::Box, 0}];
    boxes.push_back(Placed({0, -0.1f, 0}, {60, 0.2f, 60}, 1));
    boxes.push_back(Placed({0, 1.5f, 0}, {12, 3, 0.4f}, 2));
    list.boundsMin = {-30, -0.1f, -30};
    list.boundsMax = {30, 3, 30};
    list.instanceCount = 2;
    r.Prepare(list, 0);
    ViewSetup above;
    above.position = {0, 10, 1.6f};
    above.rotation = engine::Quat::LookRotation(engine::Vec3{0, -1, 0}, engine::Vec3{0, 0, 1});
    above.orthographic = true;
    constexpr float kMetresPerPixel = 0.015f;
    above.orthographicHalfHeight = kMetresPerPixel * kHeight / 2;
    engine::render::DrawOptions options;
    options.sky = false;
    r.Draw(above, {0, 0, kWidth, kHeight}, options);
    const Pixels p = engine::render::ReadFramebuffer(kWidth, kHeight);
    auto green = [&](int x, int y) { return int(p.rgba[(static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4 + 1]); };
    float lowest = 1e9f, highest = -1e9f;
    int narrowest = kHeight;
    for (int x = 10; x < kWidth - 10; ++x) {
        int lit = 0, dark = 255;
        for (int y = 0; y < kHeight; ++y) lit = std::max(lit, green(x, y)), dark = std::min(dark, green(x, y));
        ASSERT_GT(lit - dark, 40) << "column " << x << " crosses the shadow's edge";
        const float half = (lit + dark) * 0.5f;
        int between = 0;
        float crossing = -1;
        for (int y = 0; y < kHeight; ++y) {
            const int g = green(x, y);
            if (g > dark + (lit - dark) / 10 && g < lit - (lit - dark) / 10) ++between;
            if (crossing < 0 && y > 0 && (green(x, y - 1) < half) != (g < half))
                crossing = static_cast<float>(y - 1) + (half - static_cast<float>(green(x, y - 1))) / static_cast<float>(g - green(x, y - 1));
        }
        narrowest = std::min(narrowest, between);
        lowest = std::min(lowest, crossing);
        highest = std::max(highest, crossing);
    }
    EXPECT_GE(static_cast<float>(narrowest) * kMetresPerPixel, 0.04f) << "from the shadow to the light, in metres";
    EXPECT_LT((highest - lowest) * kMetresPerPixel, 0.05f) << "the edge's wander, in metres";
}

// A renderer switched from level to level (its shadow map's size, cascades and taps changing
// with them) draws what a renderer made at that level draws; the levels' pictures differ.
TEST_F(SceneRendererTest, AQualityLevelAppliedLaterDrawsAsOneMadeAtThatLevel) {
    std::string error;
    SceneRenderer switched;
    ASSERT_TRUE(switched.Initialise(error, 1024)) << error;
    const Pixels first = Frame(switched, Town(0));
    const auto levels = engine::render::QualityTable::Defaults();
    for (const int level : {0, 2, 1}) {
        const engine::render::QualitySettings& settings = levels[static_cast<std::size_t>(level)];
        ASSERT_TRUE(switched.ApplyQuality(settings)) << level;
        SceneRenderer fresh;
        fresh.ApplyQuality(settings);
        ASSERT_TRUE(fresh.Initialise(error, settings.shadowMapSize)) << error;
        const Pixels shown = Frame(switched, Town(0));
        EXPECT_EQ(Differing(shown, Frame(fresh, Town(0))), 0) << "level " << level;
        if (level == 0) {
            EXPECT_GT(Differing(shown, first), 100) << "low against medium";
        }
    }
}
namespace {

// Decoration on a building's face: a panel drawn from the quality level's decoration detail on
// (nor, below it, its shadow), drawn up to its draw distance times the level's reach (a caster's
// never shortened: its shadow stays beyond it), and drawn before the wall as lying on it without
// changing a pixel.
TEST_F(SceneRendererTest, DecorationFollowsTheLevelsDetailAndReachAndLiesOnItsWallUnchanged) {
    std::string error;
    struct Case {
        const char* name;
        int detail;          // the panel's
        bool overlay, casts;  // the panel's
        float drawDistance;  // the panel's (the eye is about 26 m away)
        int levelDetail;
        float levelReach;
        bool shown;
    };
    const Case cases[] = {
        {"coarse enough for the level", 1, false, true, 0, 1, 1, true},
        {"finer than the level", 1, false, true, 0, 0, 1, false},
        {"finest at the highest", 2, false, true, 0, 2, 1, true},
        {"beyond its distance", 0, false, false, 16, 1, 1, false},
        {"within its distance stretched", 0, false, false, 16, 1, 2, true},
        {"cut short when it casts no shadow", 0, false, false, 36, 1, 0.5f, false},
        {"a caster's never cut short", 0, false, true, 36, 1, 0.5f, true},
        {"on its wall, drawn before it", 0, true, false, 0, 1, 1, true},
    };
    auto frame = [&](const Case* c, bool casts, int levelDetail, float levelReach) {
        SceneDrawList list = Town(-10);
        if (c) {
            MeshInstance panel = Placed({-6, 4, 3.7f}, {3, 2, 0.6f}, 6);
            panel.color = {0.15f, 0.2f, 0.4f, 1};
            panel.detail = c->detail;
            panel.overlay = c->overlay;
            panel.castsShadow = casts;
            panel.drawDistance = c->drawDistance;
            list.opaque[MeshKey{engine::PrimitiveShape::Box, 0}].push_back(panel);
            ++list.instanceCount;
        }
        SceneRenderer r;
        EXPECT_TRUE(r.Initialise(error, 512)) << error;
        engine::render::QualitySettings q;
        q.decorDetail = levelDetail;
        q.decorReach = levelReach;
        EXPECT_TRUE(r.ApplyQuality(q));
        return Frame(r, list);
    };
    const Pixels absent = frame(nullptr, false, 1, 1);
    const Case upright{"", 0, false, false, 0, 1, 1, true};
    const Pixels standing[2] = {frame(&upright, false, 1, 1), frame(&upright, true, 1, 1)};
    ASSERT_GT(Differing(standing[0], absent), 150) << "the panel is in the picture: " << Differing(standing[0], absent);
    ASSERT_GT(Differing(standing[1], standing[0]), 50) << "its shadow is in the picture: " << Differing(standing[1], standing[0]);
    for (const Case& c : cases) {
        const Pixels drawn = frame(&c, c.casts, c.levelDetail, c.levelReach);
        EXPECT_EQ(Differing(drawn, c.shown ? standing[c.casts] : absent), 0) << c.name;
    }
}

}  // namespace
