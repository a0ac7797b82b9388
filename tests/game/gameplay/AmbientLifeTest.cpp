// The town's ambient life on the shipped town and ambient.json: as many cars and people as each
// quality level says (200 and more at the default), the same seed giving the same town, cars
// keeping to the right-hand lane of their road and a gap to the car ahead, cars stopping for the
// hero ahead and people waiting for the hero, and nobody entering a level's pick-up or drop
// zone. Then the reader's faults, each one line and the built-in value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/gameplay/AmbientContent.h"
#include "game/gameplay/AmbientPedestrians.h"
#include "game/gameplay/AmbientTraffic.h"
#include "game/gameplay/LevelContent.h"

namespace game {
namespace {

using engine::Vec3;

constexpr float kFrame = 1.0f / 60;

const GameContent& Shipped() {
    static const GameContent content =
        LoadGameContent(std::string(HR_SOURCE_DIR) + "/assets/gameplay", ContentLoadOptions{.checkCompletable = false});
    return content;
}

const AmbientData& ShippedAmbient() {
    static const AmbientData data = LoadAmbientData(std::string(HR_SOURCE_DIR) + "/assets/gameplay/ambient.json");
    return data;
}

AmbientBox Standing(Vec3 position, Vec3 size) {
    const float half = std::max(size.x, size.z) / 2;
    return {position + Vec3{0, size.y / 2, 0}, {half, size.y / 2, half}};
}

std::vector<AmbientBox> Water() {
    std::vector<AmbientBox> out;
    for (const WaterVolume& w : Shipped().town.water) out.push_back({w.position + Vec3{0, w.size.y / 2, 0}, w.size * 0.5f});
    return out;
}

// The town's life for one seed and quality level, with nothing to keep clear of.
struct Town {
    AmbientTraffic traffic;
    AmbientPedestrians people;
    Town(std::uint64_t seed, int quality, const std::vector<AmbientBox>& keepClear = {}) {
        const AmbientData& d = ShippedAmbient();
        traffic.Build(Shipped().town.roads, d.cars, d.At(quality).cars, keepClear, d.keepClearMargin, seed);
        people.Build(Shipped().town.roads, d.people, d.At(quality).people, keepClear, d.keepClearMargin, Water(), seed);
    }
    void Step(int frames, const std::vector<AmbientObstacle>& obstacles = {}) {
        for (int i = 0; i < frames; ++i) {
            traffic.Step(kFrame, obstacles);
            people.Step(kFrame, obstacles);
        }
    }
    std::vector<Vec3> Positions() const {
        std::vector<Vec3> out;
        for (const auto& c : traffic.cars()) out.push_back(c.position);
        for (const auto& p : people.people()) out.push_back(p.position);
        return out;
    }
};

TEST(AmbientLife, EachQualityLevelPlacesItsCountsAndTheDefaultHasTwoHundredAndMore) {
    ASSERT_TRUE(ShippedAmbient().errors.empty()) << ShippedAmbient().errors.front();
    int last = 0;
    for (int quality = 0; quality < kAmbientQualityLevels; ++quality) {
        SCOPED_TRACE(quality);
        const AmbientDensity& d = ShippedAmbient().At(quality);
        Town town(1, quality);
        EXPECT_EQ(static_cast<int>(town.traffic.cars().size()), d.cars);
        EXPECT_EQ(static_cast<int>(town.people.people().size()), d.people);
        EXPECT_GT(d.cars + d.people, last);
        last = d.cars + d.people;
        town.Step(120);
        if (quality == 1) {
            EXPECT_GE(town.traffic.MovingCount() + town.people.MovingCount(), 200);
        }
    }
}

TEST(AmbientLife, TheSameSeedGivesTheSamePositionsAndAnotherSeedOthers) {
    const std::vector<AmbientObstacle> hero = {{{0, 0, 40}, 0.5f}};
    Town a(42, 1), b(42, 1), c(43, 1);
    a.Step(600, hero);
    b.Step(600, hero);
    c.Step(600, hero);
    const auto pa = a.Positions(), pb = b.Positions(), pc = c.Positions();
    ASSERT_EQ(pa.size(), pb.size());
    for (std::size_t i = 0; i < pa.size(); ++i) EXPECT_EQ(pa[i], pb[i]) << i;
    std::size_t same = 0;
    for (std::size_t i = 0; i < std::min(pa.size(), pc.size()); ++i) same += pa[i] == pc[i];
    EXPECT_LT(same, pa.size() / 10);
}

// Every car on a lane stands on its line, right of its road's middle; cars on one lane keep at
// least most of the gap apart, bumper to bumper; and they got somewhere.
TEST(AmbientLife, CarsKeepToTheirLaneOnTheRightAndAGapToTheCarAhead) {
    Town town(7, 2);
    const AmbientCarRules& rules = ShippedAmbient().cars;
    const RoadNetwork& roads = Shipped().town.roads;
    std::vector<Vec3> start;
    for (const auto& c : town.traffic.cars()) start.push_back(c.position);
    int checkedPairs = 0;
    for (int round = 0; round < 30; ++round) {
        town.Step(60);
        const auto& cars = town.traffic.cars();
        for (std::size_t i = 0; i < cars.size(); ++i) {
            const auto& car = cars[i];
            if (car.s < 0) continue;  // turning at a junction
            const auto& lane = town.traffic.lanes()[static_cast<std::size_t>(car.lane)];
            ASSERT_TRUE(lane.open);
            EXPECT_LT(Vec3::Distance(car.position, town.traffic.PointOn(car.lane, car.s)), 1e-3f);
            const RoadSegment& seg = roads.segments[static_cast<std::size_t>(lane.segment)];
            const Vec3 a = roads.nodes[static_cast<std::size_t>(lane.fromNode)].position;
            const Vec3 rel = car.position - a;
            const float right = rel.x * lane.direction.z - rel.z * lane.direction.x;
            EXPECT_NEAR(right, seg.width / 2 * rules.laneOffset, 1e-2f) << "car " << i;
            for (std::size_t j = 0; j < cars.size(); ++j) {
                if (j == i || cars[j].lane != car.lane || cars[j].s < car.s || cars[j].s < 0) continue;
                ++checkedPairs;
                EXPECT_GE(cars[j].s - car.s - rules.length, rules.gap * 0.5f) << "cars " << i << " and " << j;
            }
        }
    }
    EXPECT_GT(checkedPairs, 100);
    float driven = 0;
    for (std::size_t i = 0; i < start.size(); ++i) driven += Vec3::Distance(start[i], town.traffic.cars()[i].position);
    EXPECT_GT(driven / static_cast<float>(start.size()), 20.0f);
}

// Junctions of three roads and more have signals: at any moment a share of the cars stands at a
// red one's line, and none stands past it.
TEST(AmbientLife, CarsWaitAtRedSignals) {
    Town town(5, 1);
    const AmbientCarRules& rules = ShippedAmbient().cars;
    int least = 1 << 30;
    for (int second = 0; second < 30; ++second) {
        town.Step(60);
        if (second < 10) continue;
        int waiting = 0;
        for (const auto& car : town.traffic.cars()) {
            const auto& lane = town.traffic.lanes()[static_cast<std::size_t>(car.lane)];
            if (car.s < 0 || town.traffic.Green(car.lane) || car.speed > 0.1f) continue;
            EXPECT_LE(car.s + rules.length / 2, lane.length + 0.01f);
            waiting += car.s + rules.length / 2 > lane.length - 0.5f;
        }
        least = std::min(least, waiting);
    }
    EXPECT_GE(least, static_cast<int>(town.traffic.cars().size()) / 20);
}

// People keep to the pavements: off every carriageway on land, its edge and a margin clear, as
// they walk round the blocks; on a road over water they keep to its deck.
TEST(AmbientLife, PeopleWalkThePavementsBesideTheRoads) {
    Town town(9, 2);
    const RoadNetwork& roads = Shipped().town.roads;
    const std::vector<AmbientBox> water = Water();
    auto overWater = [&](Vec3 p) {
        for (const AmbientBox& w : water)
            if (w.Contains({p.x, w.centre.y, p.z})) return true;
        return false;
    };
    // Bridges: a road over water anywhere, with the segments running on from it through nodes
    // of two segments, up to the next junction.
    std::vector<char> bridge(roads.segments.size(), 0);
    std::vector<int> degree(roads.nodes.size(), 0);
    for (std::size_t i = 0; i < roads.segments.size(); ++i) {
        const RoadSegment& s = roads.segments[i];
        ++degree[static_cast<std::size_t>(s.from)], ++degree[static_cast<std::size_t>(s.to)];
        const Vec3 a = roads.nodes[static_cast<std::size_t>(s.from)].position;
        const Vec3 b = roads.nodes[static_cast<std::size_t>(s.to)].position;
        const Vec3 side = Vec3{b.z - a.z, 0, a.x - b.x} * (1 / Vec3::Distance(a, b));
        bridge[i] = s.deckHeight > 0;
        for (int k = 1; k < 10; ++k)
            for (const float reach : {-s.width / 2 - 2, s.width / 2 + 2})
                bridge[i] = bridge[i] || overWater(a + (b - a) * (static_cast<float>(k) / 10) + side * reach);
    }
    for (bool spread = true; spread;) {
        spread = false;
        for (std::size_t i = 0; i < roads.segments.size(); ++i)
            for (std::size_t j = 0; j < roads.segments.size(); ++j) {
                const RoadSegment &a = roads.segments[i], &b = roads.segments[j];
                for (const int node : {a.from, a.to})
                    if (bridge[i] && !bridge[j] && degree[static_cast<std::size_t>(node)] == 2 && (b.from == node || b.to == node))
                        bridge[j] = 1, spread = true;
            }
    }
    int onDecks = 0;
    for (int second = 0; second < 40; ++second) {
        town.Step(60);
        for (const auto& person : town.people.people()) {
            if (overWater(person.position)) {
                ++onDecks;
                continue;
            }
            for (std::size_t i = 0; i < roads.segments.size(); ++i) {
                if (bridge[i]) continue;  // its footway is on the deck
                const RoadSegment& s = roads.segments[i];
                const Vec3 a = roads.nodes[static_cast<std::size_t>(s.from)].position;
                const Vec3 b = roads.nodes[static_cast<std::size_t>(s.to)].position;
                const Vec3 ab{b.x - a.x, 0, b.z - a.z}, ap{person.position.x - a.x, 0, person.position.z - a.z};
                const float t = ap.Dot(ab) / ab.Dot(ab);
                if (t < 0.02f || t > 0.98f) continue;
                const float across = std::fabs(ap.x * ab.z - ap.z * ab.x) / ab.Length();
                ASSERT_GE(across, s.width / 2 + 0.5f) << person.position.x << " " << person.position.z;
            }
        }
    }
    EXPECT_GT(onDecks, 0);  // the bridges have their walkers
    EXPECT_GT(std::count(bridge.begin(), bridge.end(), 1), 2);
}

// One straight road 200 m long: the car stops short of the hero standing in its lane, its gap
// kept, and drives on once the hero has gone; a person waits for the hero in the way.
TEST(AmbientLife, ACarStopsForTheHeroInFrontAndAPersonWaits) {
    RoadNetwork road;
    road.nodes = {{"a", {0, 0, 0}}, {"b", {0, 0, 200}}};
    road.segments = {{0, 1, 10, 0}};
    AmbientCarRules rules = ShippedAmbient().cars;
    rules.spacing = 150;  // one place a lane
    AmbientTraffic traffic;
    traffic.Build(road, rules, 1, {}, 0, 3);
    ASSERT_EQ(traffic.cars().size(), 1u);
    const auto& car = traffic.cars()[0];
    const Vec3 ahead = car.position + car.heading * 40;
    const std::vector<AmbientObstacle> hero = {{ahead, 0.5f}};
    for (int i = 0; i < 60 * 20; ++i) traffic.Step(kFrame, hero);
    EXPECT_EQ(car.speed, 0.0f);
    const float gap = (ahead - car.position).Dot(car.heading) - rules.length / 2 - 0.5f;
    EXPECT_GE(gap, rules.gap * 0.9f);
    EXPECT_LT(gap, rules.gap + 1.0f);
    for (int i = 0; i < 60; ++i) traffic.Step(kFrame, {});
    EXPECT_GT(car.speed, 1.0f);

    AmbientPeopleRules walk = ShippedAmbient().people;
    AmbientPedestrians people;
    people.Build(road, walk, 1, {}, 0, {}, 3);
    ASSERT_EQ(people.people().size(), 1u);
    const auto& person = people.people()[0];
    const float yaw = person.yawDegrees / 57.2957795f;
    const Vec3 facing{std::sin(yaw), 0, std::cos(yaw)};
    const std::vector<AmbientObstacle> inTheWay = {{person.position + facing * 1.5f, 0.5f}};
    people.Step(kFrame, inTheWay);
    EXPECT_TRUE(person.waiting);
    EXPECT_EQ(people.MovingCount(), 0);
    const Vec3 stood = person.position;
    for (int i = 0; i < 30; ++i) people.Step(kFrame, inTheWay);
    EXPECT_LT(Vec3::Distance(stood, person.position), 1.0f);  // stepped aside at most
    people.Step(kFrame, {});
    EXPECT_FALSE(person.waiting);
}

// Each level's pick-up and drop zones: no car or person is in one, its margin included, over a
// minute of the level; and no open lane is left without a way on (its queue would only grow).
TEST(AmbientLife, NobodyEntersALevelsPickUpOrDropZone) {
    const float margin = ShippedAmbient().keepClearMargin;
    for (const LevelData& level : Shipped().levels) {
        SCOPED_TRACE("level " + std::to_string(level.number));
        const std::vector<AmbientBox> zones = {Standing(level.pickUp.pose.position, level.pickUp.size),
                                               Standing(level.dropPoint.pose.position, level.dropPoint.size)};
        Town town(static_cast<std::uint64_t>(level.number), 1, zones);
        for (const auto& lane : town.traffic.lanes()) EXPECT_TRUE(!lane.open || !lane.exits.empty());
        for (int second = 0; second < 60; ++second) {
            town.Step(60);
            for (const Vec3& p : town.Positions())
                for (const AmbientBox& z : zones) ASSERT_FALSE(z.Contains(p, margin - 1)) << p.x << " " << p.y << " " << p.z;
        }
    }
}

TEST(AmbientContent, EachFaultIsOneLineAndKeepsTheBuiltInValue) {
    struct Case {
        const char* name;
        std::optional<std::string> text;
        std::string line;  // what the one line says
    };
    const AmbientData builtIn = ParseAmbientData(std::string("{}"));
    EXPECT_TRUE(builtIn.errors.empty());
    const Case cases[] = {
        {"unreadable", std::nullopt, "cannot read the file"},
        {"not JSON", std::string("{"), "ambient.json: "},
        {"levels not three", std::string(R"({"levels": [{}]})"), "levels: expected a list of 3"},
        {"a negative count", std::string(R"({"levels": [{}, {"cars": -1}, {}]})"), "levels[1].cars"},
        {"a speed out of range", std::string(R"({"cars": {"speed": 1000}})"), "cars.speed"},
        {"a model without a file", std::string(R"({"people": {"models": [{"colors": []}]}})"), "people.models[0].model"},
        {"a colour out of range", std::string(R"({"cars": {"models": [{"model": "a.glb", "colors": [[3, 0, 0]]}]}})"),
         "cars.models[0].colors[0]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AmbientData d = ParseAmbientData(c.text);
        ASSERT_GE(d.errors.size(), 1u);
        EXPECT_LE(d.errors.size(), 2u);  // a bad model entry, then no model left
        EXPECT_EQ(d.errors[0].rfind("Content ambient.json: ", 0), 0u) << d.errors[0];
        EXPECT_NE(d.errors[0].find(c.line), std::string::npos) << d.errors[0];
        EXPECT_EQ(d.levels, builtIn.levels);
        EXPECT_EQ(d.cars, builtIn.cars);
        EXPECT_EQ(d.people, builtIn.people);
    }
    // A good member beside a bad one is read.
    const AmbientData mixed = ParseAmbientData(std::string(R"({"cars": {"speed": -3, "gap": 4}})"));
    EXPECT_EQ(mixed.errors.size(), 1u);
    EXPECT_EQ(mixed.cars.speed, builtIn.cars.speed);
    EXPECT_EQ(mixed.cars.gap, 4.0f);
}

}  // namespace
}  // namespace game
