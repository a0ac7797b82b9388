// The model library reads each model's low-detail mesh beside it (NAME_low.glb) and keeps it only
// when the full model's pose and materials fit it: the game's models each have one; a model
// without one is drawn full at every distance and says nothing; one that does not fit (another
// skeleton, other materials) is one error line and left unused.
#include "engine/render/ModelLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/support/TestSupport.h"

namespace engine::render {
namespace {

namespace fs = std::filesystem;

const fs::path kModels = fs::path(HR_SOURCE_DIR) / "assets/models";

TEST(ModelLibrary, ReadsALowDetailMeshBesideEachModelOnlyWhenItFits) {
    hrtest::TempDir dir;
    fs::copy_file(kModels / "heroes/red_robot.glb", dir / "hero.glb");
    fs::copy_file(kModels / "heroes/red_robot_low.glb", dir / "hero_low.glb");
    fs::copy_file(kModels / "heroes/red_robot.glb", dir / "alone.glb");
    fs::copy_file(kModels / "vehicles/ambulance.glb", dir / "car.glb");
    fs::copy_file(kModels / "people/boy_low.glb", dir / "car_low.glb");       // another skeleton
    fs::copy_file(kModels / "heroes/green_robot.glb", dir / "armour.glb");
    fs::copy_file(kModels / "heroes/red_robot_low.glb", dir / "armour_low.glb");  // same bones, other materials
    std::vector<std::string> errors;
    const LogSinkId sink = Log::AddSink([&](LogLevel level, std::string_view line) {
        if (level == LogLevel::Error) errors.emplace_back(line);
    });
    ModelLibrary library;
    library.SetRoot(dir.path().string());
    struct Case {
        const char* file;
        bool hasLow;
        const char* error;  // "" none
    };
    for (const Case& c : {Case{"hero.glb", true, ""}, Case{"alone.glb", false, ""}, Case{"car.glb", false, "car_low.glb: another node count"},
                          Case{"armour.glb", false, "armour_low.glb: another material count"}}) {
        SCOPED_TRACE(c.file);
        errors.clear();
        const model::Model* full = library.Find(c.file);
        ASSERT_NE(full, nullptr);
        EXPECT_EQ(library.Find(c.file), full);  // read once
        const model::Model* low = library.LowDetailOf(full);
        EXPECT_EQ(low != nullptr, c.hasLow);
        if (low) {
            EXPECT_LT(low->triangleCount(), full->triangleCount());
        }
        if (*c.error) {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
        } else {
            EXPECT_TRUE(errors.empty()) << errors.front();
        }
    }
    Log::RemoveSink(sink);
    EXPECT_EQ(library.LowDetailOf(nullptr), nullptr);
}

}  // namespace
}  // namespace engine::render
