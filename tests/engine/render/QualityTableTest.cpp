// The quality table: the game's own file, the built-in levels, and each kind of bad file or bad
// entry answered with one error line and the built-in values for what it would have set.
#include "engine/render/QualityTable.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>


namespace engine::render {
namespace {

// Reads the table of three quality levels, 0 the lightest and 2 the richest, and checks its
// values, its lookup and its answer to bad input. LoadQualityTable takes a path, while
// ParseQualityTable takes the text and a name to use in messages. Both return a complete table
// whatever the input and add their complaints to the caller's list, so a caller learns of trouble
// from that list and not from the table. A fault in one level costs only that level its values; a
// fault in the file's overall form costs all three.
TEST(QualityTable, TheGamesFileReadsCleanAndEachLevelDrawsLess) {
    std::vector<std::string> errors;
    const QualityTable table = LoadQualityTable(std::string(HR_SOURCE_DIR) + "/assets/render/quality.json", errors);
    EXPECT_TRUE(errors.empty()) << errors.front();
    // Compares neighbouring levels. Values checked with LT or GT must differ at each step, while
    // those checked with LE may stay equal, so two levels can share a render scale or a sample
    // count.
    for (int i = 1; i < QualityTable::kLevels; ++i) {
        const QualitySettings& lower = table.At(i - 1);
        const QualitySettings& higher = table.At(i);
        EXPECT_LT(lower.shadowMapSize, higher.shadowMapSize) << i;
        EXPECT_GT(lower.fogDensity, higher.fogDensity) << i;  // the fog closes in nearer
        EXPECT_GT(lower.coarseBelowPixels, higher.coarseBelowPixels) << i;
        // Fewer pixels drawn below, more samples above.
        EXPECT_LE(lower.renderScale, higher.renderScale) << i;
        EXPECT_LE(lower.msaaSamples, higher.msaaSamples) << i;
        EXPECT_LT(lower.lowDetailBeyond, higher.lowDetailBeyond) << i;  // low-detail models nearer
        EXPECT_LE(lower.particleShare, higher.particleShare) << i;
        EXPECT_LE(lower.shadowTaps, higher.shadowTaps) << i;
        EXPECT_LT(lower.decorDetail, higher.decorDetail) << i;  // fewer decoration pieces
        EXPECT_LT(lower.decorReach, higher.decorReach) << i;    // drawn less far
    }
    // Medium is what the renderer draws before any level is applied.
    EXPECT_EQ(table.At(1), QualitySettings{});
    // Levels outside 0..2 read as the nearest.
    EXPECT_EQ(table.At(-3), table.At(0));
    // The index is clamped at both ends, so a level number from elsewhere cannot read outside the
    // table: -3 gives level 0 and 7 gives level 2.
    EXPECT_EQ(table.At(7), table.At(2));
}

// Which models are drawn with their low-detail mesh, at the game's levels: those at or beyond the
// level's distance (at low all but the hero the camera follows and the menu's showcase, a few
// metres away); a view without depth (infinity) draws every one low.
TEST(QualityTable, ModelsAreDrawnLowDetailFromTheLevelsDistanceOn) {
    std::vector<std::string> errors;
    const QualityTable table = LoadQualityTable(std::string(HR_SOURCE_DIR) + "/assets/render/quality.json", errors);
    // Infinity is at or beyond any finite distance, so a view without depth needs no special case
    // in the caller.
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        int level;
        float distance;
        bool low;
    };
    // The pairs 29.9 and 30, and 59.9 and 60, pin the limits of levels 1 and 2 and show that the
    // limit itself already counts as low detail. Level 0 is only held between 6 and 12. These
    // numbers follow the game's file, so a change to its distances there has to be matched here.
    for (const Case& c : {Case{0, 6, false}, Case{0, 12, true}, Case{0, 20, true}, Case{1, 5, false}, Case{1, 29.9f, false}, Case{1, 30, true}, Case{1, 45, true},
                          Case{2, 45, false}, Case{2, 59.9f, false}, Case{2, 60, true}, Case{2, 200, true}, Case{1, inf, true}, Case{2, inf, true}})
        EXPECT_EQ(DrawsLowDetail(table.At(c.level), c.distance), c.low) << "level " << c.level << " at " << c.distance << " m";
}

TEST(QualityTable, BadDataIsOneLineAndTheBuiltInValues) {
    const auto defaults = QualityTable::Defaults();
    // Two valid entries that serve as levels 1 and 2 beside a broken level 0. They leave out
    // optional values such as lowDetailBeyond, decorDetail and decorReach, so the checks below can
    // also see those filled in from the built-in level of the same index.
    const std::string good1 = R"({"shadowMapSize": 1024, "fogDensity": 0.002, "coarseBelowPixels": 30, "msaaSamples": 2, "renderScale": 1})";
    const std::string good2 = R"({"shadowMapSize": 4096, "fogDensity": 0.001, "coarseBelowPixels": 8, "msaaSamples": 8, "renderScale": 1})";
    struct Case {
        const char* name;
        std::string text;
        bool level0Own;  // whether level 0 keeps the file's values (the others always do, unless the file is refused)
        bool wholeFileRefused;
        const char* said;
    };
    // The first four rows break the form of the whole file; the rest break level 0 alone. The row
    // with the missing threshold also lacks msaaSamples and renderScale, yet a single line is
    // expected, so one bad level never brings a string of messages.
    const std::vector<Case> cases = {
        {"not JSON", "{levels", false, true, "bad JSON"},
        {"not an object", "[1, 2, 3]", false, true, "not an object"},
        {"no levels", "{}", false, true, "levels: missing"},
        {"two levels", "{\"levels\": [" + good1 + "," + good2 + "]}", false, true, "expected 3 entries"},
        {"a level not an object", "{\"levels\": [5," + good1 + "," + good2 + "]}", false, false, "levels[0]: not an object"},
        {"shadow map too small", "{\"levels\": [{\"shadowMapSize\": 16, \"fogDensity\": 0.003, \"coarseBelowPixels\": 40, \"msaaSamples\": 0, \"renderScale\": 0.5}," + good1 + "," + good2 + "]}",
         false, false, "levels[0]: shadowMapSize"},
        {"fog not a number", "{\"levels\": [{\"shadowMapSize\": 512, \"fogDensity\": \"thick\", \"coarseBelowPixels\": 40, \"msaaSamples\": 0, \"renderScale\": 0.5}," + good1 + "," + good2 + "]}",
         false, false, "levels[0]: fogDensity"},
        {"threshold missing", "{\"levels\": [{\"shadowMapSize\": 512, \"fogDensity\": 0.003}," + good1 + "," + good2 + "]}", false,
         false, "levels[0]: coarseBelowPixels: missing"},
        {"too many samples", "{\"levels\": [{\"shadowMapSize\": 512, \"fogDensity\": 0.003, \"coarseBelowPixels\": 40, \"msaaSamples\": 64, \"renderScale\": 1}," + good1 + "," + good2 + "]}",
         false, false, "levels[0]: msaaSamples"},
        {"negative low-detail distance", "{\"levels\": [{\"shadowMapSize\": 512, \"fogDensity\": 0.003, \"coarseBelowPixels\": 40, \"msaaSamples\": 0, \"renderScale\": 1, \"lowDetailBeyond\": -5}," + good1 + "," + good2 + "]}",
         false, false, "levels[0]: lowDetailBeyond"},
        {"scale above the window's", "{\"levels\": [{\"shadowMapSize\": 512, \"fogDensity\": 0.003, \"coarseBelowPixels\": 40, \"msaaSamples\": 0, \"renderScale\": 2}," + good1 + "," + good2 + "]}",
         false, false, "levels[0]: renderScale"},
        {"no particles at all", "{\"levels\": [{\"shadowMapSize\": 512, \"fogDensity\": 0.003, \"coarseBelowPixels\": 40, \"msaaSamples\": 0, \"renderScale\": 1, \"particleShare\": 0}," + good1 + "," + good2 + "]}",
         false, false, "levels[0]: particleShare"},
        {"three shadow cascades", "{\"levels\": [{\"shadowMapSize\": 512, \"fogDensity\": 0.003, \"coarseBelowPixels\": 40, \"msaaSamples\": 0, \"renderScale\": 1, \"shadowCascades\": 3}," + good1 + "," + good2 + "]}",
         false, false, "levels[0]: shadowCascades"},
        {"three shadow taps", "{\"levels\": [{\"shadowMapSize\": 512, \"fogDensity\": 0.003, \"coarseBelowPixels\": 40, \"msaaSamples\": 0, \"renderScale\": 1, \"shadowTaps\": 3}," + good1 + "," + good2 + "]}",
         false, false, "levels[0]: shadowTaps"},
        {"a finer decoration detail than there is", "{\"levels\": [{\"shadowMapSize\": 512, \"fogDensity\": 0.003, \"coarseBelowPixels\": 40, \"msaaSamples\": 0, \"renderScale\": 1, \"decorDetail\": 3}," + good1 + "," + good2 + "]}",
         false, false, "levels[0]: decorDetail"},
        {"decoration drawn nowhere", "{\"levels\": [{\"shadowMapSize\": 512, \"fogDensity\": 0.003, \"coarseBelowPixels\": 40, \"msaaSamples\": 0, \"renderScale\": 1, \"decorReach\": 0}," + good1 + "," + good2 + "]}",
         false, false, "levels[0]: decorReach"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        // The name is only a label for the messages; the text comes from the case and no file is
        // opened.
        const QualityTable table = ParseQualityTable(c.text, "quality.json", errors);
        // An assertion that stops the test, because the lines below read errors[0].
        ASSERT_EQ(errors.size(), 1u) << c.name;
        EXPECT_NE(errors[0].find("quality.json"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.said), std::string::npos) << c.name << ": " << errors[0];
        // The entry is dropped as a whole: level 0 must equal the built-in level in full, even
        // where its other values were valid.
        EXPECT_EQ(table.At(0), defaults[0]) << c.name;
        if (c.wholeFileRefused) {
            // Good entries are dropped as well when the form is wrong: the row with two levels
            // holds two valid ones, and still all three come out built-in.
            EXPECT_EQ(table.levels, defaults) << c.name;
        } else {
            // The levels after the broken one keep the file's values at their own index, so an
            // entry that is refused does not shift the others down.
            EXPECT_EQ(table.At(1).shadowMapSize, 1024) << c.name;
            EXPECT_EQ(table.At(1).coarseBelowPixels, 30) << c.name;
            EXPECT_EQ(table.At(2).shadowMapSize, 4096) << c.name;
            EXPECT_FLOAT_EQ(table.At(2).fogDensity, 0.001f) << c.name;
            EXPECT_EQ(table.At(2).msaaSamples, 8) << c.name;
            // Left out: the level's built-in distance.
            EXPECT_EQ(table.At(1).lowDetailBeyond, defaults[1].lowDetailBeyond) << c.name;
            EXPECT_EQ(table.At(2).decorDetail, defaults[2].decorDetail) << c.name;
            EXPECT_EQ(table.At(2).decorReach, defaults[2].decorReach) << c.name;
        }
    }
    std::vector<std::string> errors;
    // A file that cannot be opened ends like one that is refused: all built-in levels and one
    // line, with no exception to catch.
    EXPECT_EQ(LoadQualityTable("/nonexistent/quality.json", errors).levels, defaults);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("cannot be read"), std::string::npos) << errors[0];
}

}  // namespace
}  // namespace engine::render
