#include "game/scenes/TownDecoration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/UI.h"
#include "game/gameplay/Constant.h"
#include "game/scenes/GameScenes.h"
#include "game/scenes/SceneContent.h"
#include "game/session/GameSession.h"
#include "platform/tween/Tween.h"
#include "platform/virtual_input/VirtualInput.h"

namespace {

namespace fs = std::filesystem;
using engine::Vec3;
using Piece = engine::MeshBatch::Piece;

const fs::path kGameplay = fs::path(HR_SOURCE_DIR) / "assets" / "gameplay";

game::TownDecorStyle ShippedStyle() {
    std::ifstream in(kGameplay / "towndecor.json");
    std::ostringstream s;
    s << in.rdbuf();
    std::vector<std::string> errors;
    game::TownDecorStyle style = game::ParseTownDecorStyle(s.str(), errors);
    EXPECT_TRUE(errors.empty()) << errors.front();
    return style;
}

bool Same(const std::vector<Piece>& a, const std::vector<Piece>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].shape != b[i].shape || !(a[i].position == b[i].position) || !(a[i].size == b[i].size) ||
            !(a[i].rotation == b[i].rotation) || !(a[i].color == b[i].color) || a[i].detail != b[i].detail ||
            a[i].overlay != b[i].overlay)
            return false;
    return true;
}

// The distance in the ground plane from `p` to the segment a-b.
float ToSegment(Vec3 p, Vec3 a, Vec3 b) {
    const float dx = b.x - a.x, dz = b.z - a.z;
    const float t = std::clamp(((p.x - a.x) * dx + (p.z - a.z) * dz) / (dx * dx + dz * dz), 0.0f, 1.0f);
    return std::hypot(p.x - (a.x + dx * t), p.z - (a.z + dz * t));
}

class TownDecorationTest : public ::testing::Test {
protected:
    const game::GameContent& content = game::CachedGameContent(kGameplay);
    game::TownDecorStyle style = ShippedStyle();
};

TEST_F(TownDecorationTest, TheSameContentGivesTheSamePiecesAndTheSeedVariesThem) {
    const game::TownDecor one = game::DecorateTown(content, style);
    const game::TownDecor two = game::DecorateTown(content, style);
    EXPECT_TRUE(Same(one.facades, two.facades));
    EXPECT_TRUE(Same(one.streets, two.streets));
    EXPECT_TRUE(Same(one.furniture, two.furniture));
    EXPECT_TRUE(Same(one.landmarks, two.landmarks));
    EXPECT_GT(one.facades.size(), 1000u);
    EXPECT_GT(one.streets.size(), 300u);
    // Every bench and parked car the content places stands where it may.
    for (const std::string& note : one.notes) ADD_FAILURE() << note;
    game::TownDecorStyle other = style;
    other.seed += 1;
    EXPECT_FALSE(Same(one.facades, game::DecorateTown(content, other).facades));
}

// Lamps, trees, benches, parked cars, railings and what hangs off the walls:
// nothing that stands within a person's height of the ground is on a carriageway (junction squares
// included), and nothing at all covers a level's pick-up or drop point.
TEST_F(TownDecorationTest, NothingStandsOnARoadOrOnAPickUpOrDropPoint) {
    const game::TownDecor decor = game::DecorateTown(content, style);
    const game::RoadNetwork& roads = content.town.roads;
    for (const auto* group : {&decor.facades, &decor.furniture, &decor.landmarks})
        for (const Piece& p : *group) {
            const float bottom = p.position.y - p.size.y / 2, top = p.position.y + p.size.y / 2;
            for (const game::RoadSegment& s : roads.segments) {
                const Vec3 a = roads.nodes[static_cast<std::size_t>(s.from)].position;
                const Vec3 b = roads.nodes[static_cast<std::size_t>(s.to)].position;
                const float surface = std::max(game::RoadEndHeight(roads, s, s.from), game::RoadEndHeight(roads, s, s.to));
                if (bottom > surface + 2.2f || top < surface - 0.05f) continue;  // overhead, or under a deck
                // Clear of the centre line by half the road's width and half the piece's narrower side
                // (the carriageway and its junction squares).
                EXPECT_GE(ToSegment(p.position, a, b), s.width / 2 + std::min(p.size.x, p.size.z) / 2 - 0.01f)
                    << "piece at " << p.position.x << "," << p.position.y << "," << p.position.z;
            }
            for (const game::LevelData& level : content.levels)
                for (Vec3 point : {level.pickUp.pose.position, level.dropPoint.pose.position}) {
                    const bool covers = game::FootprintDistance(p, point) < 2.0f &&
                                        top > point.y + 0.2f && bottom < point.y + 2.0f;
                    EXPECT_FALSE(covers) << "level " << level.number << ": piece at " << p.position.x << "," << p.position.y << ","
                                         << p.position.z;
                }
        }
}

// What the lowest quality level keeps (detail 0): every window pane, lit or not, on every wall
// that has floors above its ground floor, and on the roofs nothing above the parapets; what it
// leaves out are the finer pieces (mullions, cornices, balconies, roof plant), found on every
// such building. What lies on a wall or roof (drawn before it) touches that surface.
TEST_F(TownDecorationTest, TheCoarsestDetailKeepsTheWindowsAndLeavesTheFineWorkOut) {
    const game::TownDecor decor = game::DecorateTown(content, style);
    auto isGlass = [&](const engine::Color& c) {
        for (const auto& [name, f] : style.facadeStyles)
            for (const game::Color& g : {f.glass, f.litGlass})
                if (std::fabs(c.r - g.r) < 1e-4f && std::fabs(c.g - g.g) < 1e-4f && std::fabs(c.b - g.b) < 1e-4f) return true;
        return false;
    };
    int withFloors = 0;
    for (const game::BoxVolume& b : content.town.buildings) {
        float roofTop = b.position.y + b.size.y;
        for (const game::RenderPart& part : b.render.parts)
            if (part.name == "roof") roofTop = b.position.y + part.offset.y + part.size.y / 2;
        int panes = 0, fine = 0;
        for (const Piece& p : decor.facades) {
            const float dx = std::fabs(p.position.x - b.position.x) - b.size.x / 2, dz = std::fabs(p.position.z - b.position.z) - b.size.z / 2;
            if (dx > 1.3f || dz > 1.3f || p.position.y < b.position.y || p.position.y > roofTop + 6) continue;
            const bool onWall = p.position.y < roofTop && (std::fabs(dx) < 0.3f || std::fabs(dz) < 0.3f);
            if (onWall && isGlass(p.color)) {
                EXPECT_EQ(p.detail, 0) << b.name << ": a window pane at height " << p.position.y;
                EXPECT_TRUE(p.overlay) << b.name << ": a window pane at height " << p.position.y;
                panes += p.position.y > 4.5f ? 1 : 0;
            }
            if (p.detail == 0) {
                EXPECT_LE(p.position.y + p.size.y / 2, roofTop + 1.3f) << b.name << ": kept at the lowest detail";
            }
            fine += p.detail > 0 ? 1 : 0;
            if (p.overlay) {
                const float gap = p.position.y - p.size.y / 2 > roofTop - 0.01f
                                      ? p.position.y - p.size.y / 2 - roofTop
                                      : std::min(std::fabs(dx), std::fabs(dz)) - std::min(p.size.x, p.size.z) / 2;
                EXPECT_LT(gap, 0.2f) << b.name << ": drawn before the surface it does not touch, at height " << p.position.y;
            }
        }
        if (panes == 0) continue;
        ++withFloors;
        EXPECT_GT(fine, 0) << b.name;
    }
    EXPECT_GE(withFloors, 10);
}

// A long turned strip (a railing along x) covers points along its length, not only near its middle.
TEST(TownDecorationFootprint, MeasuresFromTheTurnedFootprint) {
    Piece rail;
    rail.position = {10, 1, 0};
    rail.size = {0.2f, 1, 20};
    rail.rotation = engine::Quat::Euler(0, 90, 0);
    const struct {
        Vec3 point;
        float distance;
    } cases[] = {{{19, 0, 0}, 0}, {{10, 5, 0.05f}, 0}, {{10, 0, 3.1f}, 3}, {{24, 0, 0}, 4}, {{24, 0, 3.1f}, 5}};
    for (const auto& c : cases) EXPECT_NEAR(game::FootprintDistance(rail, c.point), c.distance, 1e-3f) << c.point.x << "," << c.point.z;
}

TEST_F(TownDecorationTest, BadContentIsOneLineAndTheDefaults) {
    struct Case {
        const char* text;
        const char* says;
    } cases[] = {{"{ not json", "towndecor.json"},
                 {R"({"facadeStyles": {"a": {"groundFloor": "castle"}}, "buildings": {"Tower": "a"}})", "groundFloor"},
                 {R"({"facadeStyles": {}, "buildings": {"Tower": 3}})", "buildings.Tower"}};
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        const game::TownDecorStyle st = game::ParseTownDecorStyle(std::string(c.text), errors);
        ASSERT_FALSE(errors.empty()) << c.text;
        EXPECT_NE(errors.front().find(c.says), std::string::npos) << errors.front();
        EXPECT_TRUE(st.buildingStyles.empty());
        // The defaults still decorate the town.
        EXPECT_FALSE(game::DecorateTown(content, st).facades.empty());
    }
}

// The game scene carries the decoration, but a game that never draws (headless) never makes its
// pieces: the batch's filler waits through the scene's frames.
TEST(TownDecorationScene, ThePiecesAreNotMadeWhileNothingDraws) {
    engine::ScopedLogCapture log;
    engine::ScopedPlayerPrefs prefs;
    engine::World world;
    world.AddSystem<platform::virtual_input::VirtualInput>();
    world.AddSystem<engine::PhysicsSystem>(world);
    world.AddSystem<engine::AudioSystem>();
    world.AddSystem<platform::tween::TweenSystem>();
    world.AddSystem<engine::UISystem>(world);
    game::RegisterGameScenes(world, game::AppSettings{}, fs::path(HR_SOURCE_DIR) / "assets");
    game::GameSession::Of(world).selectedLevel = 1;
    engine::PlayerPrefs::SetInt(game::PrefKey::FirstTimePlay, 1);
    ASSERT_TRUE(world.LoadSceneNow("GamePlay"));
    for (int i = 0; i < 30; ++i) world.Tick(1.0f / 60);
    const auto found = world.FindAllByName("townDecoration", true);
    ASSERT_EQ(found.size(), 1u);
    const auto* batch = found.front()->GetComponent<engine::MeshBatch>();
    ASSERT_TRUE(batch);
    EXPECT_FALSE(batch->filled());
    EXPECT_GT(batch->pieces().size(), 1000u);  // made when asked, as the renderer asks
}

}  // namespace
