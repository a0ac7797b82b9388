// An exception escaping a component's step (a life-cycle step, a delayed call, an application
// notice) costs that step only: one error line names the step, the component and its object,
// and the frame, the other components and the component's own later steps go on.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "tests/engine/core/Recorder.h"

namespace engine {
namespace {

using hrtest::EventLog;
using hrtest::Recorder;
using hrtest::Steps;

// Throws once, from the step it is hooked to.
std::function<void()> ThrowOnce(Recorder& r, const std::string& step, std::function<void()> thrower) {
    return [&r, step, thrower] {
        r.on[step] = nullptr;
        thrower();
    };
}

TEST(StepException, IsLoggedOnceNamingTheStepComponentAndObjectAndTheFrameGoesOn) {
    struct Case {
        const char* step;
        // What the test does to reach the step after the objects are made (ticks by default).
        std::function<void(World&, GameObject&)> reach;
    };
    const auto destroy = [](World& w, GameObject& o) { w.Destroy(o); };
    const Case cases[] = {
        {"Awake", {}},      {"OnEnable", {}},   {"Start", {}},
        {"FixedUpdate", {}}, {"Update", {}},    {"LateUpdate", {}},
        {"OnGUI", {}},      {"OnDisable", destroy}, {"OnDestroy", destroy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        for (const bool standard : {true, false}) {
            EventLog log;
            ScopedLogCapture capture;
            World world;
            world.BeginBatch();
            GameObject& holder = world.CreateObject("holder");
            GameObject& object = world.CreateObject("o", &holder.transform());
            Recorder* thrower = object.AddComponent<Recorder>(log, "o", Steps{"Start", "Update", "OnDestroy"});
            thrower->on[c.step] = ThrowOnce(*thrower, c.step, [standard] {
                if (standard) throw std::runtime_error("bad\n[error] forged");
                throw 7;
            });
            world.CreateObject("p").AddComponent<Recorder>(log, "p", Steps{"Update"});
            world.EndBatch();

            hrtest::TickFrames(world, 2, 1.0 / 30);
            if (c.reach) c.reach(world, object);
            hrtest::TickFrames(world, 2, 1.0 / 30);

            const auto lines = log.Take();
            EXPECT_EQ(std::count(lines.begin(), lines.end(), "p:Update"), 4) << "the other component goes on";
            EXPECT_EQ(std::count(lines.begin(), lines.end(), "o:Start"), 1) << "its own life cycle goes on";
            EXPECT_EQ(std::count(lines.begin(), lines.end(), "o:OnDestroy"), c.reach ? 1 : 0);
            ASSERT_EQ(capture.lines().size(), 1u);
            const ScopedLogCapture::Line line = capture.lines()[0];
            EXPECT_EQ(line.level, LogLevel::Error);
            const std::string expected = std::string(c.step) + " of Recorder on 'holder/o' ended with an exception" +
                                         (standard ? ": bad\\x0A[error] forged" : " of unknown type");
            EXPECT_EQ(line.text, expected);
        }
    }
}

// A component that throws from the notices that do not come from the frame itself.
class Noticer : public Component {
public:
    void OnApplicationPause(bool) override { throw std::runtime_error("paused"); }
    void OnApplicationQuit() override { throw std::logic_error("quitting"); }
};

TEST(StepException, FromADelayedCallOrAnApplicationNoticeIsLoggedAndTheOthersStillRun) {
    EventLog log;
    ScopedLogCapture capture;
    World world;
    GameObject& object = world.CreateObject("n");
    Noticer* noticer = object.AddComponent<Noticer>();
    Recorder* after = world.CreateObject("r").AddComponent<Recorder>(log, "r", Steps{"Update"});
    int laterCalls = 0;
    noticer->Invoke([] { throw std::runtime_error("late"); }, 0.01);
    after->Invoke([&laterCalls] { ++laterCalls; }, 0.01);

    hrtest::TickFrames(world, 2);
    world.SendApplicationPause(true);
    world.SendApplicationQuit();
    hrtest::TickFrames(world, 1);

    EXPECT_EQ(laterCalls, 1) << "a later delayed call still runs";
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "r:Update"), 3);
    std::vector<std::string> texts;
    for (const auto& line : capture.lines()) texts.push_back(line.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Invoke of Noticer on 'n' ended with an exception: late",
                                               "OnApplicationPause of Noticer on 'n' ended with an exception: paused",
                                               "OnApplicationQuit of Noticer on 'n' ended with an exception: quitting"}));
}

}  // namespace
}  // namespace engine
