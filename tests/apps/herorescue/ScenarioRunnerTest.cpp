// The scenario runner against a launched game with a scene of its own: taps, labels, names,
// waits and the URL and log records.
#include "apps/herorescue/ScenarioRunner.h"

#include <gtest/gtest.h>

#include <sstream>

#include "engine/core/Log.h"
#include "engine/ui/UI.h"

namespace {

using namespace engine;

RectTransform& Place(GameObject& o, float x, float y, float w, float h) {
    auto* rt = o.AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
    rt->anchoredPosition = {x, y};
    rt->sizeDelta = {w, h};
    return *rt;
}

// Hides its object's child "popup" one second of game time after Start.
class DelayedHide : public Component {
public:
    void Start() override {
        StartCoroutine([](DelayedHide* self) -> Routine {
            co_await WaitForSeconds(1);
            self->transform().GetChild(0)->gameObject().SetActive(false);
        }(this));
    }
};

// A canvas with: okBtn (a label "OK\nnow"), a button hidden behind a cover, a disabled button,
// two objects named "twin", an inactive "ghost", and a popup that hides after 1 s.
void BuildUiTest(World& world) {
    auto& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    auto& panel = world.CreateObject("panel", &canvas.transform());
    Place(panel, 0, 0, 1280, 720);

    auto& ok = world.CreateObject("okBtn", &panel.transform());
    Place(ok, 100, 100, 200, 80);
    ok.AddComponent<Image>();
    auto* okButton = ok.AddComponent<Button>();
    okButton->onClick.AddListener([&world] {
        world.application().OpenURL("https://store.example/app?id=1");
        Log::Info("ok tapped");
        world.time().timeScale = 0.01f;
    });
    auto& label = world.CreateObject("label", &ok.transform());
    Place(label, 0, 0, 200, 80);
    label.AddComponent<Text>()->text = "OK\nnow \\ then";

    auto& hidden = world.CreateObject("hiddenBtn", &panel.transform());
    Place(hidden, 500, 100, 100, 100);
    hidden.AddComponent<Image>();
    hidden.AddComponent<Button>();
    auto& cover = world.CreateObject("cover", &panel.transform());
    Place(cover, 450, 50, 300, 300);
    cover.AddComponent<Image>();

    auto& off = world.CreateObject("offBtn", &panel.transform());
    Place(off, 900, 100, 100, 100);
    off.AddComponent<Image>();
    off.AddComponent<Button>()->interactable = false;

    world.CreateObject("twin", &panel.transform());
    world.CreateObject("twin", &ok.transform());
    auto& ghost = world.CreateObject("ghost", &panel.transform());
    ghost.SetActive(false);

    auto& host = world.CreateObject("popupHost");
    host.AddComponent<DelayedHide>();
    world.CreateObject("popup", &host.transform());
}

struct Played {
    int status;
    std::string out;
    std::string err;
};

Played Play(const std::string& script) {
    std::ostringstream out, err;
    ScopedLogCapture keepQuiet;
    app::ScenarioRunner runner(out, err);
    std::vector<app::ScenarioRunner::Command> commands;
    if (!runner.Parse("t.txt", script, commands)) return {2, out.str(), err.str()};
    app::HostConfig config;
    config.seed = 1;
    config.startScene = "UiTest";
    config.extraScenes = [](World& w) { w.RegisterScene("UiTest", BuildUiTest); };
    app::GameHost host(config);
    std::string error;
    EXPECT_TRUE(host.Launch(error)) << error;
    int status = runner.Run(host, 1.0 / 60, commands);
    return {status, out.str(), err.str()};
}

TEST(ScenarioRunner, TapReachesTheButtonAndItsEffectsAreRecorded) {
    Played p = Play(
        "expect no-log ok tapped\n"
        "tap okBtn\n"
        "expect log ok tapped\n"
        "expect url https://store.example/app?id=1\n"
        "expect timescale 0.01\n"
        "clear urls\nclear log\n"
        "expect no-log ok tapped\n"
        "tap Canvas/panel/okBtn\n"
        "expect url https://store.example/app?id=1\n");
    EXPECT_EQ(p.status, 0) << p.err;
}

TEST(ScenarioRunner, TapFailures) {
    struct Case {
        const char* script;
        const char* err;
    };
    const Case cases[] = {
        {"tap hiddenBtn\n", "t.txt:1: expected hiddenBtn tappable, got the tap reaching Canvas/panel/cover\n"},
        {"tap offBtn\n", "t.txt:1: expected offBtn tappable, got a button that is not interactable\n"},
        {"tap panel\n", "t.txt:1: expected panel tappable, got no button\n"},
        {"tap ghost\n", "t.txt:1: expected ghost tappable, got inactive\n"},
        {"tap nobody\n", "t.txt:1: expected nobody tappable, got no such object\n"},
        {"expect url https://store.example/app?id=1\n", "t.txt:1: expected url \"https://store.example/app?id=1\" opened, got none\n"},
    };
    for (const auto& c : cases) {
        Played p = Play(c.script);
        EXPECT_EQ(p.status, 1) << c.script;
        EXPECT_EQ(p.err, c.err);
    }
}

TEST(ScenarioRunner, TextIsReadFromTheNearestLabelWithEscapes) {
    Played ok = Play("expect text okBtn OK\\nnow \\\\ then\nprint text label\n");
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(ok.out, "text label OK\nnow \\ then\n");
    Played wrong = Play("expect text okBtn OK\n");
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(wrong.err, "t.txt:1: expected text \"OK\", got \"OK\nnow \\ then\"\n");
    Played none = Play("expect text panel/cover x\n");
    EXPECT_EQ(none.err, "t.txt:1: expected text \"x\" on panel/cover, got no such object\n");
}

TEST(ScenarioRunner, NamesAmbiguousAndInactive) {
    Played twin = Play("expect active twin\n");
    EXPECT_EQ(twin.status, 1);
    EXPECT_EQ(twin.err, "t.txt:1: expected one object named twin, got 2 active objects: Canvas/panel/twin, Canvas/panel/okBtn/twin\n");
    EXPECT_EQ(Play("expect active Canvas/panel/okBtn/twin\nexpect inactive ghost\n").status, 0);
    Played ghost = Play("expect active ghost\n");
    EXPECT_EQ(ghost.err, "t.txt:1: expected ghost active, got inactive\n");
}

TEST(ScenarioRunner, WaitsAdvanceUntilTheStateOrFail) {
    // The popup hides 1 s of game time after the first frame.
    EXPECT_EQ(Play("expect active popup\nwait inactive popup 1.1\nexpect inactive popup\n").status, 0);
    Played late = Play("wait inactive popup 0.5\n");
    EXPECT_EQ(late.err, "t.txt:1: expected popup inactive within 0.5 s, got active\n");
    // At time scale 0.01 the popup needs 100 s of real time.
    Played slow = Play("tap okBtn\nwait inactive popup 50\n");
    EXPECT_EQ(slow.status, 1);
    EXPECT_EQ(Play("tap okBtn\nwait inactive popup 101\n").status, 0);
    EXPECT_EQ(Play("wait active ghost 0.2\n").err, "t.txt:1: expected ghost active within 0.2 s, got inactive\n");
}

}  // namespace
