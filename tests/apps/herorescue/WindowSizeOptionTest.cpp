// --window-size on the command line: what it accepts and the one line it refuses with.
#include <gtest/gtest.h>

#include "apps/herorescue/Options.h"

namespace {

// Runs a table of values through ParseOptions, expecting either the parsed size or the exact
// refusal text, then tries the option left out and the option given without a value.
TEST(WindowSizeOption, AcceptsSizesWithinTheBoundsAndRefusesTheRest) {
    struct Case {
        const char* value;
        int width, height;  // 0: refused
    };
    // Each bound is tried on both sides with the other dimension in range: 320 passes and 319
    // fails, 4320 passes and 4321 fails. Leading zeros still read as decimal, so 0800x0600 gives
    // 800 by 600.
    const Case cases[] = {
        {"800x600", 800, 600},     {"2560x1080", 2560, 1080}, {"320x240", 320, 240}, {"7680x4320", 7680, 4320},
        {"0800x0600", 800, 600},   {"319x240", 0, 0},         {"320x239", 0, 0},     {"7681x600", 0, 0},
        {"800x4321", 0, 0},        {"800X600", 0, 0},         {"800x", 0, 0},        {"x600", 0, 0},
        {"800x600x2", 0, 0},       {"+800x600", 0, 0},        {"800.5x600", 0, 0},   {"0x320x240", 0, 0},
        {"1e3x600", 0, 0},         {" 800x600", 0, 0},        {"99999999999x600", 0, 0},
    };
    for (const Case& c : cases) {
        std::string error;
        auto options = app::ParseOptions({"--window-size", c.value}, error);
        if (c.width == 0) {
            EXPECT_FALSE(options) << c.value;
            EXPECT_EQ(error, std::string("--window-size: expected WIDTHxHEIGHT from 320x240 to 7680x4320, got \"") + c.value + "\"");
            continue;
        }
        ASSERT_TRUE(options) << c.value << ": " << error;
        // Must stop the test when empty, as the next lines dereference it.
        ASSERT_TRUE(options->windowSize) << c.value;
        EXPECT_EQ(options->windowSize->width, c.width) << c.value;
        EXPECT_EQ(options->windowSize->height, c.height) << c.value;
    }
    std::string error;
    auto plain = app::ParseOptions({"--headless"}, error);
    ASSERT_TRUE(plain);
    // Without the option the size stays empty rather than holding a default.
    EXPECT_FALSE(plain->windowSize);
    // A missing value gets its own message, not the WIDTHxHEIGHT one.
    EXPECT_FALSE(app::ParseOptions({"--window-size"}, error));
    EXPECT_EQ(error, "option --window-size needs a value");
}

}  // namespace
