/*
 * Tests the text-typing routine from two sides: how many 16-bit units a UTF-8 string counts as,
 * and when each character reaches a label. The fixture puts the label and a small component on one
 * object, and the component starts the routine while the test drives the world's frames by hand.
 * The routine gets a handle to the label, so the label may vanish while the routine runs.
 */
#include "game/menus/TypeText.h"

#include <gtest/gtest.h>

#include <ostream>

#include "engine/core/World.h"
#include "engine/ui/UI.h"
#include "tests/game/menus/FrameClock.h"

namespace game {
namespace {

struct UnitCase {
    const char* name;
    const char* text;
    int units;
    friend void PrintTo(const UnitCase& c, std::ostream* os) { *os << c.name; }
};

class TextUnits : public ::testing::TestWithParam<UnitCase> {};

TEST_P(TextUnits, CountsSixteenBitUnits) { EXPECT_EQ(CountTextUnits(GetParam().text), GetParam().units); }

// A four-byte sequence counts 2, as a surrogate pair does in UTF-16, while a malformed byte counts
// 1 by itself: "ab\xE2\x82" is a, b and two loose bytes, so 4. Literals such as "a\x80" "b" are
// split because the hex escape would otherwise take the b as another digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextUnits,
    ::testing::Values(UnitCase{"Empty", "", 0}, UnitCase{"Ascii", "Help!", 5}, UnitCase{"TwoByte", "caf\xC3\xA9", 4},
                      UnitCase{"ThreeByte", "\xE2\x82\xAC" "5", 2}, UnitCase{"FourByteIsTwoUnits", "\xF0\x9F\x9A\x91", 2},
                      UnitCase{"StrayContinuationByte", "a\x80" "b", 3}, UnitCase{"CutSequence", "ab\xE2\x82", 4},
                      UnitCase{"LeadWithoutFollower", "\xC3" "a", 2}, UnitCase{"BadLeadByte", "\xFF", 1}),
    [](const auto& info) { return info.param.name; });

struct Typist : engine::Component {};

class TypeTextTest : public ::testing::Test {
protected:
    TypeTextTest() {
        engine::GameObject& object = world.CreateObject("label");
        label = object.AddComponent<engine::Text>();
        label->text = "previous";
        typist = object.AddComponent<Typist>();
    }
    engine::World world;
    engine::Text* label = nullptr;
    Typist* typist = nullptr;
};

TEST_F(TypeTextTest, ABadByteIsTypedAsItIsInOneStep) {
    hrtest::FrameClock clock(world, 0.01);
    clock.Launch();
    typist->StartCoroutine(TypeText(world, engine::HandleOf(label), "a\xFF" "b", 0.1));
    EXPECT_EQ(label->text, "a");
    clock.RunUntil(0.1);
    EXPECT_EQ(label->text, "a\xFF");
    clock.RunUntil(0.2);
    EXPECT_EQ(label->text, "a\xFF" "b");
    // All three characters are out, but the routine still waits one step after the last: they
    // appear at 0, 0.1 and 0.2 s and it ends at 0.3 s.
    EXPECT_EQ(world.runningRoutineCount(), 1);
    clock.RunUntil(0.3);
    EXPECT_EQ(world.runningRoutineCount(), 0);
}

TEST_F(TypeTextTest, AFrameLongerThanSeveralStepsShowsEveryCharacterDue) {
    hrtest::FrameClock clock(world, 0.01);
    clock.Launch();
    typist->StartCoroutine(TypeText(world, engine::HandleOf(label), "abcdefgh", 0.05));
    world.Tick(0.17);  // due by now: 0, 0.05, 0.10, 0.15
    EXPECT_EQ(label->text, "abcd");
}

TEST_F(TypeTextTest, AZeroStepTypesEverythingAtOnceAndEnds) {
    world.Tick(0);
    // With no step to wait for, the routine finishes inside StartCoroutine, so the checks need no
    // further tick.
    typist->StartCoroutine(TypeText(world, engine::HandleOf(label), "all at once", 0));
    EXPECT_EQ(label->text, "all at once");
    EXPECT_EQ(world.runningRoutineCount(), 0);
}

TEST_F(TypeTextTest, AnEmptyTextClearsTheLabel) {
    world.Tick(0);
    typist->StartCoroutine(TypeText(world, engine::HandleOf(label), "", 0.05));
    EXPECT_EQ(label->text, "");
    EXPECT_EQ(world.runningRoutineCount(), 0);
}

TEST_F(TypeTextTest, ALabelFreedMidWayEndsTheTyping) {
    engine::GameObject& other = world.CreateObject("other");
    auto* doomed = other.AddComponent<engine::Text>();
    hrtest::FrameClock clock(world, 0.01);
    clock.Launch();
    // The routine runs on typist, whose object survives, so it has to end because its handle lost
    // the label and not because its owner went away.
    typist->StartCoroutine(TypeText(world, engine::HandleOf(doomed), "long enough text", 0.05));
    clock.RunUntil(0.1);
    world.Destroy(other);
    clock.RunUntil(0.2);
    EXPECT_EQ(world.runningRoutineCount(), 0);
    EXPECT_EQ(label->text, "previous");
}

}  // namespace
}  // namespace game
