// The town's life on the town's drawn streets, from the shipped content: a traffic light stands
// on the pavement at every lane's stop line where cars wait, its lit lamp the light the cars
// obey, cycling through all three, never green both ways at a junction; and people walk on the
// drawn pavements (never the kerb or the carriageway), their feet at the pavement's top; those
// crossing the roads cross on the zebras, only while the cars' light there is red, never into a
// car, and none near a level's pick-up or drop.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "game/gameplay/AmbientCrossers.h"
#include "game/gameplay/AmbientPedestrians.h"
#include "game/gameplay/AmbientTraffic.h"
#include "game/gameplay/StreetLayout.h"
#include "game/gameplay/TrafficSignals.h"
#include "game/scenes/AmbientLifeScene.h"
#include "game/scenes/TownDecoration.h"

namespace game {
namespace {

using engine::Vec3;
using Light = AmbientTraffic::Light;

const std::string kGameplay = std::string(HR_SOURCE_DIR) + "/assets/gameplay";

const GameContent& Shipped() {
    static const GameContent content = LoadGameContent(kGameplay, ContentLoadOptions{.checkCompletable = false});
    return content;
}

const TownDecorStyle& Style() {
    static const TownDecorStyle style = [] {
        std::ifstream in(kGameplay + "/towndecor.json");
        std::ostringstream s;
        s << in.rdbuf();
        std::vector<std::string> errors;
        return ParseTownDecorStyle(s.str(), errors);
    }();
    return style;
}

const StreetLayout& Layout() {
    static const StreetLayout layout = LayOutStreets(Shipped().town.roads, Style().pavementWidth, Style().crossingDepth);
    return layout;
}

// The drawn pavement or corner square under `p`; null if none.
const StreetRect* PavementUnder(Vec3 p) {
    for (const auto* list : {&Layout().pavements, &Layout().corners})
        for (const StreetRect& r : *list)
            if (r.Contains(p)) return &r;
    return nullptr;
}

// Whether the drawn pavements (one or more, meeting) reach at least `inset` past `p` every way.
bool OnPavement(Vec3 p, float inset) {
    for (const Vec3 d : {Vec3{0, 0, 0}, Vec3{inset, 0, 0}, Vec3{-inset, 0, 0}, Vec3{0, 0, inset}, Vec3{0, 0, -inset}})
        if (!PavementUnder(p + d)) return false;
    return true;
}

TEST(TownStreetLife, EverySignalledLaneHasALightOnThePavementShowingWhatItsCarsObey) {
    const AmbientData data = LoadTownAmbientData(kGameplay);
    AmbientTraffic traffic;
    traffic.Build(Shipped().town.roads, data.cars, 100, {}, 0, 3);
    const std::vector<SignalHead> heads = PlaceSignalHeads(traffic, {}, 0);
    std::set<int> faced;
    for (const SignalHead& h : heads) {
        faced.insert(h.lane);
        EXPECT_TRUE(OnPavement(h.foot, 0.1f)) << "a post off the pavement at " << h.foot.x << " " << h.foot.z;
    }
    int signalled = 0;
    for (std::size_t i = 0; i < traffic.lanes().size(); ++i)
        if (traffic.lanes()[i].signalled && traffic.lanes()[i].open) {
            ++signalled;
            EXPECT_TRUE(faced.count(static_cast<int>(i))) << "lane " << i << " waits at no visible light";
        }
    EXPECT_GT(signalled, 40);  // every junction of three or more roads

    // Over two cycles: each head lights exactly the lamp of its lane's light, and every head
    // shows red, amber and green in turn; at a junction, never green along both axes.
    std::vector<std::set<int>> shown(heads.size());
    for (int step = 0; step < 250; ++step) {
        traffic.Step(0.2f, {});
        const auto lamps = SignalLampPieces(heads, traffic);
        ASSERT_EQ(lamps.size(), heads.size() * 3);
        std::map<int, int> greenAxes;  // node: bit per axis
        for (std::size_t h = 0; h < heads.size(); ++h) {
            int lit = -1, count = 0;
            for (int k = 0; k < 3; ++k)
                if (SignalLampLit(lamps[h * 3 + static_cast<std::size_t>(k)])) lit = k, ++count;
            ASSERT_EQ(count, 1);
            const Light light = traffic.LightOf(heads[h].lane);
            EXPECT_EQ(lit, light == Light::Red ? 0 : light == Light::Amber ? 1 : 2);
            EXPECT_EQ(lit == 2, traffic.Green(heads[h].lane));
            shown[h].insert(lit);
            const auto& lane = traffic.lanes()[static_cast<std::size_t>(heads[h].lane)];
            if (lit == 2) greenAxes[lane.toNode] |= 1 << lane.axis;
        }
        for (const auto& [node, axes] : greenAxes) EXPECT_NE(axes, 3) << "node " << node;
    }
    for (const auto& s : shown) EXPECT_EQ(s.size(), 3u);

    // A level's pick-up zone keeps its junction's posts out.
    const LevelData* level = Shipped().Level(1);
    ASSERT_NE(level, nullptr);
    const AmbientBox zone{level->pickUp.pose.position, {8, 3, 8}};
    for (const SignalHead& h : PlaceSignalHeads(traffic, std::span(&zone, 1), 1.5f)) EXPECT_FALSE(zone.Contains(h.foot + Vec3{0, 1, 0}, 1.5f));
}

TEST(TownStreetLife, PeopleWalkOnTheDrawnPavementsWithTheirFeetOnItsTop) {
    const AmbientData data = LoadTownAmbientData(kGameplay);
    EXPECT_FLOAT_EQ(data.people.pavementHeight, Style().pavementHeight);
    std::vector<AmbientBox> water;
    for (const WaterVolume& w : Shipped().town.water) water.push_back({w.position + Vec3{0, w.size.y / 2, 0}, w.size * 0.5f});
    AmbientPedestrians people;
    people.Build(Shipped().town.roads, data.people, 0, {}, 0, water, 3);
    auto overWater = [&](Vec3 p) {
        for (const AmbientBox& w : water)
            if (w.Contains({p.x, w.centre.y, p.z}, 4)) return true;
        return false;
    };
    int checked = 0;
    for (std::size_t i = 0; i < people.paths().size(); ++i)
        for (float s = 0; s < people.paths()[i].length; s += 0.5f) {
            const Vec3 p = people.PointOn(static_cast<int>(i), s);
            // A bridge's deck and ramps have their own footway at the deck's edge (AmbientLifeTest
            // keeps people off the carriageways on land), stepping off it onto the pavement.
            bool onDeck = overWater(p);
            for (const Carriageway& c : Layout().carriageways) onDeck = onDeck || c.rect.Contains(p, Style().kerbWidth);
            if (onDeck) continue;
            // On the pavement, and clear of the kerb.
            ASSERT_TRUE(OnPavement(p, Style().kerbWidth)) << "path " << i << " off the pavement at " << p.x << " " << p.z;
            const StreetRect* under = PavementUnder(p);
            EXPECT_NEAR(p.y, under->centre.y + Style().pavementHeight, 1e-3f) << p.x << " " << p.z;
            ++checked;
        }
    EXPECT_GT(checked, 1000);
}

TEST(TownStreetLife, PeopleCrossOnTheZebrasOnlyOnRedAndNeverIntoACar) {
    const AmbientData data = LoadTownAmbientData(kGameplay);
    const AmbientCarRules& cars = data.cars;
    AmbientTraffic traffic;
    traffic.Build(Shipped().town.roads, cars, 150, {}, 0, 11);
    AmbientCrossers crossers;
    crossers.Build(Layout(), traffic, data.people, 60, {}, 0, 11);
    ASSERT_EQ(crossers.people().size(), 60u);
    std::vector<int> sideChanges(crossers.people().size(), 0);
    std::vector<Vec3> last(crossers.people().size());
    for (std::size_t i = 0; i < last.size(); ++i) last[i] = crossers.people()[i].position;
    int onRoad = 0;
    std::vector<AmbientObstacle> obstacles;
    for (int step = 0; step < 400; ++step) {
        obstacles.clear();
        crossers.Obstacles(obstacles);
        traffic.Step(0.2f, obstacles);
        crossers.Step(0.2f, traffic);
        for (std::size_t i = 0; i < crossers.people().size(); ++i) {
            const Vec3 p = crossers.people()[i].position;
            const auto& c = crossers.crossings()[static_cast<std::size_t>(crossers.CrossingOf(i))];
            sideChanges[i] += Vec3::Distance(p, last[i]) > c.length / 2;
            last[i] = p;
            if (!crossers.OnRoad(i)) continue;
            ++onRoad;
            EXPECT_EQ(traffic.SignalLight(c.node, c.axis), Light::Red) << "crossing on " << c.node << " against the light";
            // On the zebra's stripes.
            EXPECT_LE(std::fabs((p - c.centre).Dot(c.along)), Style().crossingDepth / 2);
            for (const AmbientTraffic::Car& car : traffic.cars()) {
                const Vec3 r = p - car.position;
                const float ahead = r.x * car.heading.x + r.z * car.heading.z, side = r.x * car.heading.z - r.z * car.heading.x;
                ASSERT_FALSE(std::fabs(ahead) < cars.length / 2 + 0.2f && std::fabs(side) < 1.2f) << "a car ran into a crosser: step " << step << " car s " << car.s << " speed " << car.speed << " lane " << car.lane << " at " << car.position.x << "," << car.position.z << " person " << p.x << "," << p.z;
            }
        }
    }
    EXPECT_GT(onRoad, 100);
    int crossedOver = 0;  // kerb to kerb at least twice (there and back)
    for (int n : sideChanges) crossedOver += n == 0;  // no jumps: they walk
    EXPECT_EQ(crossedOver, static_cast<int>(sideChanges.size()));

    // None near a level's pick-up or drop.
    for (int number = 1; number <= 20; ++number) {
        const LevelData* level = Shipped().Level(number);
        if (!level) continue;
        const std::vector<AmbientBox> zones = {{level->pickUp.pose.position + Vec3{0, level->pickUp.size.y / 2, 0}, level->pickUp.size * 0.5f},
                                               {level->dropPoint.pose.position, level->dropPoint.size * 0.5f}};
        AmbientCrossers kept;
        kept.Build(Layout(), traffic, data.people, 60, zones, data.keepClearMargin, 11);
        for (const auto& person : kept.people())
            for (const AmbientBox& z : zones) EXPECT_FALSE(z.Contains({person.position.x, z.centre.y, person.position.z}, data.keepClearMargin));
    }
}

}  // namespace
}  // namespace game
