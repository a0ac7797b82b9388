/*
 * Tests the typewriter that reveals a mission text in real time and then shows an OK button. The
 * fixture builds a label, a hidden button and a separate caller, and the caller starts the routine
 * that the typewriter returns. Each test then moves a frame clock and compares the label's text
 * and the button's state with what is due at that time. The remaining tests change the text, or
 * take away the caller, typewriter, label or button, to see how the routine ends.
 */
#include "game/menus/UITextTypeWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/UI.h"
#include "tests/game/menus/FrameClock.h"

namespace game {
namespace {

using engine::GameObject;

// The caller of PlayText, as the in-level screens are: it starts the routine on itself.
struct StoryCaller : engine::Component {};

// An objective panel: the mission text label with the typewriter, and the OK button, hidden.
class TypeWriterTest : public ::testing::Test {
protected:
    // The objects are created in one batch, with the button's handle set before the batch closes.
    // Without a label the writer has no text to show, so Shown must not be called after Build with
    // withLabel false.
    void Build(const std::string& mission, bool withLabel = true) {
        world.BeginBatch();
        GameObject& label = world.CreateObject("missionText");
        if (withLabel) label.AddComponent<engine::Text>()->text = mission;
        writer = label.AddComponent<UITextTypeWriter>();
        GameObject& ok = world.CreateObject("okBtn");
        ok.SetActive(false);
        writer->okBtn = engine::HandleOf(&ok);
        okBtn = &ok;
        caller = world.CreateObject("objectivePanel").AddComponent<StoryCaller>();
        world.EndBatch();
    }
    // The routine belongs to the caller and not to the writer, so its life follows the caller's
    // object, while the writer can disappear under it.
    void Play() { caller->StartCoroutine(writer->PlayText()); }
    std::string Shown() const { return writer->txt->text; }

    engine::ScopedLogCapture log;
    engine::World world;
    UITextTypeWriter* writer = nullptr;
    GameObject* okBtn = nullptr;
    StoryCaller* caller = nullptr;
};

struct TimingCase {
    const char* name;
    int characters;
    double frameSeconds;
    float timeScale;
    friend void PrintTo(const TimingCase& c, std::ostream* os) { *os << c.name; }
};

class TypeWriterTiming : public TypeWriterTest, public ::testing::WithParamInterface<TimingCase> {};

// 0.05 s a character, the first at once, the OK button one step after the last: n × 0.05 s.
TEST_P(TypeWriterTiming, TheOkButtonShowsOneStepAfterTheLastCharacterAtAnyFrameRate) {
    const TimingCase& c = GetParam();
    std::string mission;
    for (int i = 0; i < c.characters; ++i) mission += static_cast<char>('a' + i % 26);
    Build(mission);
    hrtest::FrameClock clock(world, c.frameSeconds);
    world.time().timeScale = c.timeScale;
    clock.Launch();
    Play();
    EXPECT_EQ(Shown(), mission.substr(0, 1));
    EXPECT_EQ(writer->story, mission);
    // 60 characters give 3 s. An empty mission gives 0, so the button must already be visible
    // after Play, without another frame.
    const double okAt = c.characters * UITextTypeWriter::kSecondsPerCharacter;
    if (c.characters > 0) {
        clock.RunUntilJustBefore(okAt);
        // The small addend absorbs rounding: 0.15 / 0.05 comes out just under 3 in doubles and
        // would be cut to 2. At 7 fps, 20 frames make 2.857 s, which is 57 whole steps, so 58
        // characters are due.
        EXPECT_FALSE(okBtn->activeSelf()) << "at " << clock.now();
        // As many characters as are due by now: the first at 0, one more each 0.05 s.
        const auto due = std::min<std::size_t>(mission.size(), static_cast<std::size_t>(clock.now() / 0.05 + 1e-6) + 1);
        EXPECT_EQ(Shown(), mission.substr(0, due)) << "at " << clock.now();
        clock.RunUntil(okAt);
    }
    EXPECT_TRUE(okBtn->activeSelf()) << "at " << clock.now();
    EXPECT_EQ(Shown(), mission);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TypeWriterTiming,
    ::testing::Values(TimingCase{"Sixty_At60fps", 60, 1.0 / 60, 1}, TimingCase{"Sixty_At50fps", 60, 1.0 / 50, 1},
                      TimingCase{"Sixty_At144fps", 60, 1.0 / 144, 1}, TimingCase{"Sixty_At7fps", 60, 1.0 / 7, 1},
                      TimingCase{"Sixty_Frozen", 60, 1.0 / 60, 0}, TimingCase{"One", 1, 1.0 / 60, 1},
                      TimingCase{"Empty", 0, 1.0 / 60, 1}),
    [](const auto& info) { return info.param.name; });

TEST_F(TypeWriterTest, CharactersAppearOneEachStepInRealTime) {
    Build("Save her");
    // The game clock is frozen here, so the text can advance by real time alone.
    world.time().timeScale = 0;
    hrtest::FrameClock clock(world, 0.01);
    clock.Launch();
    Play();
    for (int k = 1; k <= 8; ++k) {
        clock.RunUntilJustBefore(k * 0.05);
        // Just before k × 0.05 s exactly k characters are visible, since the first came at 0. With
        // k = 8 the whole text is out, and the next step brings the button.
        EXPECT_EQ(Shown(), std::string("Save her").substr(0, static_cast<std::size_t>(k))) << "at " << clock.now();
        clock.RunUntil(k * 0.05);
    }
    EXPECT_TRUE(okBtn->activeSelf());
}

TEST_F(TypeWriterTest, ACharacterBeyondSixteenBitsTakesTwoStepsAndIsNeverShownHalfWay) {
    const std::string mission = "a\xF0\x9F\x9A\x91" "\xC3\xA9";  // a, ambulance (two 16-bit units), e acute
    Build(mission);
    hrtest::FrameClock clock(world, 0.01);
    clock.Launch();
    Play();
    EXPECT_EQ(Shown(), "a");
    // The two-unit character appears whole on its first unit, and the step at 0.10 s changes
    // nothing visible. The units add up to 1 + 2 + 1 = 4, which puts the button at 4 × 0.05 = 0.20
    // s.
    clock.RunUntil(0.05);
    EXPECT_EQ(Shown(), "a\xF0\x9F\x9A\x91");
    clock.RunUntil(0.10);
    EXPECT_EQ(Shown(), "a\xF0\x9F\x9A\x91");
    clock.RunUntil(0.15);
    EXPECT_EQ(Shown(), mission);
    clock.RunUntilJustBefore(0.20);
    EXPECT_FALSE(okBtn->activeSelf());
    clock.RunUntil(0.20);
    EXPECT_TRUE(okBtn->activeSelf());
}

TEST_F(TypeWriterTest, TheStoryIsTheLabelsTextWhenTypingStarts) {
    Build("old text");
    world.Tick(0);
    // Replacing the text after Build shows that the story is read when the routine starts, not
    // when the component is created.
    writer->txt->text = "Fly to the hospital";
    Play();
    EXPECT_EQ(writer->story, "Fly to the hospital");
    EXPECT_EQ(Shown(), "F");
}

TEST_F(TypeWriterTest, TheRoutineEndsWithTheCallersObject) {
    Build("Rescue the child");
    hrtest::FrameClock clock(world, 1.0 / 60);
    clock.Launch();
    Play();
    clock.RunUntil(0.2);
    const std::string shown = Shown();
    // Deactivating the caller stops its routine for good. The 16 characters would have been done
    // after 0.8 s, so at 5 s a surviving routine would have shown the button.
    caller->gameObject().SetActive(false);
    clock.RunUntil(5);
    EXPECT_EQ(Shown(), shown);
    EXPECT_FALSE(okBtn->activeSelf());
}

TEST_F(TypeWriterTest, ATypewriterDestroyedWhileTypingEndsTheRoutineQuietly) {
    Build("Rescue the child");
    hrtest::FrameClock clock(world, 1.0 / 60);
    clock.Launch();
    Play();
    clock.RunUntil(0.2);
    // The caller stays alive this time, so the routine itself must notice that its typewriter is
    // gone. The writer pointer must not be used after this line.
    world.Destroy(writer->gameObject());
    clock.RunUntil(5);
    EXPECT_FALSE(okBtn->activeSelf());
    EXPECT_EQ(world.runningRoutineCount(), 0);
}

TEST_F(TypeWriterTest, WithoutALabelItSaysSoOnceAndShowsTheOkButtonAtOnce) {
    Build("", /*withLabel=*/false);
    // The message is already there before the first tick, so it comes from building the object and
    // not from playing.
    EXPECT_EQ(log.Count("UITextTypeWriter on missionText: no text label"), 1);
    world.Tick(0);
    Play();
    EXPECT_TRUE(okBtn->activeSelf());
}

TEST_F(TypeWriterTest, WithoutAnOkButtonTheEndIsLogged) {
    Build("Go");
    // The missing button matters only at the end: both characters are still typed, and the message
    // follows one step later, at 0.1 s.
    writer->okBtn.Reset();
    hrtest::FrameClock clock(world, 1.0 / 60);
    clock.Launch();
    Play();
    clock.RunUntil(1);
    EXPECT_EQ(log.Count("okBtn is not set"), 1);
    EXPECT_EQ(Shown(), "Go");
}

}  // namespace
}  // namespace game
