// The game scene's ambient life in the launched game: as many cars and people as the saved
// quality level says (medium when nothing is saved), and the same --seed giving the same
// positions after the same frames, another seed other positions.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "apps/herorescue/GameHost.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/gameplay/AmbientLife.h"
#include "game/gameplay/Constant.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr double kFrame = 1.0 / 60;

struct LifeSeen {
    std::vector<engine::Vec3> positions;
    int cars = 0, people = 0, quality = -1;
};

// Level 1 launched with `seed` (and `quality` saved), after `frames` frames.
LifeSeen Play(std::uint64_t seed, std::optional<int> quality, int frames) {
    hrtest::TempDir dir;
    const std::string prefs = (dir / "prefs.sqlite").string();
    if (quality) engine::PreferenceStore::Open(prefs)->SetInt(game::PrefKey::QualityLevel, *quality);
    app::HostConfig config;
    config.seed = seed;
    config.startScene = "GamePlay";
    config.level = 1;
    config.prefsPath = prefs;
    app::GameHost host(config);
    std::string error;
    EXPECT_TRUE(host.Launch(error)) << error;
    for (int i = 0; i < frames; ++i) host.Frame(kFrame);
    LifeSeen run;
    const auto* life = host.world().FindObjectOfType<game::AmbientLife>();
    EXPECT_TRUE(life);
    if (!life) return run;
    for (const auto& c : life->traffic().cars()) run.positions.push_back(c.position);
    for (const auto& p : life->pedestrians().people()) run.positions.push_back(p.position);
    for (const auto& p : life->crossers().people()) run.positions.push_back(p.position);
    run.cars = static_cast<int>(life->traffic().cars().size());
    run.people = static_cast<int>(life->pedestrians().people().size() + life->crossers().people().size());
    run.quality = life->quality();
    return run;
}

TEST(AmbientLifeHost, TheSavedQualitySetsTheCountsAndTheSeedThePositions) {
    const game::AmbientData data = game::LoadAmbientData(app::FindAssetsDir() + "/gameplay/ambient.json");
    const LifeSeen a = Play(11, std::nullopt, 240), b = Play(11, std::nullopt, 240), c = Play(12, std::nullopt, 240);
    EXPECT_EQ(a.quality, 1);
    EXPECT_EQ(a.cars, data.At(1).cars);
    EXPECT_EQ(a.people, data.At(1).people);
    EXPECT_GE(a.cars + a.people, 200);
    ASSERT_EQ(a.positions.size(), b.positions.size());
    for (std::size_t i = 0; i < a.positions.size(); ++i) ASSERT_EQ(a.positions[i], b.positions[i]) << i;
    std::size_t same = 0;
    for (std::size_t i = 0; i < std::min(a.positions.size(), c.positions.size()); ++i) same += a.positions[i] == c.positions[i];
    EXPECT_LT(same, a.positions.size() / 10);
    const LifeSeen low = Play(11, 0, 1);
    EXPECT_EQ(low.quality, 0);
    EXPECT_EQ(low.cars, data.At(0).cars);
    EXPECT_EQ(low.people, data.At(0).people);
}

}  // namespace
