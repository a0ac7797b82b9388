/*
 * Checks the order of component life-cycle calls, lookups of transforms and components, and
 * delayed calls, all against a real World. Recorder components write "label:Step" lines to an
 * EventLog, and each Take is compared with the lines expected since the previous one, so a
 * missing, extra or misplaced call fails at the stage where it happened. The log is declared
 * before the world in these tests, so it is still alive when the world and its components are
 * destroyed.
 */
#include "engine/core/Component.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "tests/engine/core/Recorder.h"

namespace engine {
namespace {

using hrtest::EventLog;
using hrtest::kFrame;
using hrtest::Recorder;
using hrtest::Steps;
using hrtest::TickFrames;
using Lines = std::vector<std::string>;

// The life-cycle steps and Update; the other per-frame steps are left out of these sequences.
const Steps kLifeCycle = {"Awake", "OnEnable", "Start", "Update", "OnDisable", "OnDestroy"};

TEST(ComponentLifeCycle, ActiveObjectAwakesEnablesStartsOnceBeforeItsFirstUpdateAndDisablesThenDestroysOnTheWayOut) {
    EventLog log;
    World world;
    GameObject& object = world.CreateObject("o");
    object.AddComponent<Recorder>(log, "a", kLifeCycle);
    object.AddComponent<Recorder>(log, "b", kLifeCycle);
    // On an active object AddComponent itself runs Awake and OnEnable, so a's pair is complete
    // before b is added.
    EXPECT_EQ(log.Take(), (Lines{"a:Awake", "a:OnEnable", "b:Awake", "b:OnEnable"}));

    TickFrames(world, 2);
    // Both Starts come before the first Update of either component, and the second frame brings no
    // further Start.
    EXPECT_EQ(log.Take(), (Lines{"a:Start", "b:Start", "a:Update", "b:Update", "a:Update", "b:Update"}));

    // Destruction is deferred: both components still get this tick's Update, then both are
    // disabled, and only then is either destroyed.
    world.Destroy(object);
    world.Tick(kFrame);
    EXPECT_EQ(log.Take(), (Lines{"a:Update", "b:Update", "a:OnDisable", "b:OnDisable", "a:OnDestroy", "b:OnDestroy"}));
    world.Tick(kFrame);
    EXPECT_EQ(log.Take(), Lines{});
}

TEST(ComponentLifeCycle, DisabledComponentAwakesButGetsNoOnEnableStartOrUpdateUntilEnabled) {
    EventLog log;
    World world;
    // The batch holds back Awake until the component has been disabled. Without it AddComponent
    // would log OnEnable straight away.
    world.BeginBatch();
    GameObject& object = world.CreateObject("o");
    Recorder* a = object.AddComponent<Recorder>(log, "a", kLifeCycle);
    a->SetEnabled(false);
    world.EndBatch();
    TickFrames(world, 2);
    // Awake depends on the object being active, not on the component being enabled.
    EXPECT_EQ(log.Take(), (Lines{"a:Awake"}));
    EXPECT_FALSE(a->isActiveAndEnabled());

    a->SetEnabled(true);
    // OnEnable runs inside SetEnabled, while Start waits for the next tick and comes just before
    // the first Update.
    EXPECT_EQ(log.Take(), (Lines{"a:OnEnable"}));
    world.Tick(kFrame);
    EXPECT_EQ(log.Take(), (Lines{"a:Start", "a:Update"}));

    // Off and on again: no second Awake or Start.
    a->SetEnabled(false);
    world.Tick(kFrame);
    a->SetEnabled(true);
    world.Tick(kFrame);
    // Two ticks but one Update: the first tick ran while the component was off.
    EXPECT_EQ(log.Take(), (Lines{"a:OnDisable", "a:OnEnable", "a:Update"}));
}

TEST(ComponentLifeCycle, ComponentOfAnInactiveObjectAwakesOnlyWhenTheObjectIsActivated) {
    struct Case {
        const char* what;
        bool underInactiveParent;
    };
    // Both cases switch the same parent. In the first it owns the component itself; in the second
    // the owner is an active child that is inactive only through its parent.
    for (const Case& c : {Case{"inactive object", false}, Case{"under an inactive parent", true}}) {
        SCOPED_TRACE(c.what);
        EventLog log;
        World world;
        GameObject& parent = world.CreateObject("parent");
        parent.SetActive(false);
        GameObject& owner = c.underInactiveParent ? world.CreateObject("child", &parent.transform()) : parent;
        owner.AddComponent<Recorder>(log, "a", kLifeCycle);
        TickFrames(world, 2);
        EXPECT_FALSE(owner.activeInHierarchy());
        // Not even Awake has run, unlike for a disabled component on an active object.
        EXPECT_EQ(log.Take(), Lines{});

        parent.SetActive(true);
        EXPECT_EQ(log.Take(), (Lines{"a:Awake", "a:OnEnable"}));
        world.Tick(kFrame);
        EXPECT_EQ(log.Take(), (Lines{"a:Start", "a:Update"}));

        parent.SetActive(false);
        world.Tick(kFrame);
        parent.SetActive(true);
        world.Tick(kFrame);
        // Awake and Start belong to the first activation only; a later one repeats just OnEnable.
        EXPECT_EQ(log.Take(), (Lines{"a:OnDisable", "a:OnEnable", "a:Update"}));
    }
}

TEST(ComponentLifeCycle, BatchDefersAwakeUntilTheOutermostEndInCreationOrder) {
    struct Wired : Recorder {
        using Recorder::Recorder;
        Handle<Recorder> peer;
    };
    EventLog log;
    World world;
    world.BeginBatch();
    GameObject& first = world.CreateObject("first");
    Wired* a = first.AddComponent<Wired>(log, "a", kLifeCycle);
    world.BeginBatch();
    GameObject& second = world.CreateObject("second");
    Wired* b = second.AddComponent<Wired>(log, "b", kLifeCycle);
    // Added to the first object after the second has got b. Creation order is therefore a, b, c,
    // while going object by object would give a, c, b.
    Recorder* c = first.AddComponent<Recorder>(log, "c", kLifeCycle);
    world.EndBatch();
    EXPECT_EQ(log.Take(), Lines{}) << "an inner EndBatch must not wake anything";

    // Wired after creation, as a scene builder does; Awake must already see it.
    a->peer = HandleOf(b);
    b->peer = HandleOf(c);
    // The hook's line follows the "Awake" line and comes before OnEnable. Each component finishes
    // both steps before the next one wakes, so a can see b at a moment when b has not yet run its
    // own Awake.
    for (Wired* w : {a, b})
        w->on["Awake"] = [&log, w] { log.Add(w->label() + (w->peer ? " sees " + w->peer->label() : " sees nothing")); };
    world.EndBatch();
    EXPECT_EQ(log.Take(), (Lines{"a:Awake", "a sees b", "a:OnEnable", "b:Awake", "b sees c", "b:OnEnable", "c:Awake",
                                 "c:OnEnable"}));
}

// Declares its per-frame steps private, as behaviours often do.
class PrivateSteps : public Component {
public:
    // Keeps a pointer to the caller's log, which has to outlive the component.
    explicit PrivateSteps(EventLog& log) : log_(&log) {}

private:
    // Code outside the class can't name these members, so finding overrides by taking &T::Update
    // would miss them; the steps must be called all the same.
    void FixedUpdate() override { log_->Add("private:FixedUpdate"); }
    void Update() override { log_->Add("private:Update"); }
    void LateUpdate() override { log_->Add("private:LateUpdate"); }
    void OnGUI() override { log_->Add("private:OnGUI"); }
    EventLog* log_;
};

// Takes its steps from an intermediate base.
class InheritsSteps : public Recorder {
public:
    using Recorder::Recorder;
};

// Adds overloads beside the overrides it inherits.
class OverloadsSteps : public Recorder {
public:
    using Recorder::Recorder;
    using Recorder::FixedUpdate;
    using Recorder::LateUpdate;
    using Recorder::OnGUI;
    using Recorder::Update;
    // With these overloads a bare &OverloadsSteps::Update is ambiguous. The using-declarations
    // keep the inherited versions visible, which the int versions would otherwise hide.
    void FixedUpdate(int) {}
    void Update(int) {}
    void LateUpdate(int) {}
    void OnGUI(int) {}
};

TEST(ComponentLifeCycle, EveryOverriddenFrameStepIsCalledHoweverItIsDeclared) {
    EventLog log;
    World world;
    GameObject& object = world.CreateObject("o");
    const Steps frameSteps = {"FixedUpdate", "Update", "LateUpdate", "OnGUI"};
    object.AddComponent<PrivateSteps>(log);
    object.AddComponent<InheritsSteps>(log, "inherits", frameSteps);
    object.AddComponent<OverloadsSteps>(log, "overloads", frameSteps);
    object.AddComponent<Component>();  // overrides nothing: walked by no step
    world.Tick(0.02);
    // The frame goes step by step, not component by component: each step visits the components in
    // the order they were added before the next step begins.
    EXPECT_EQ(log.Take(), (Lines{"private:FixedUpdate", "inherits:FixedUpdate", "overloads:FixedUpdate",
                                 "private:Update", "inherits:Update", "overloads:Update", "private:LateUpdate",
                                 "inherits:LateUpdate", "overloads:LateUpdate", "private:OnGUI", "inherits:OnGUI",
                                 "overloads:OnGUI"}));
}

TEST(ComponentAccess, TransformIsItsObjectsAcrossReparentingAndMovesWithIt) {
    World world;
    GameObject& parent = world.CreateObject("parent");
    GameObject& object = world.CreateObject("o");
    auto* first = object.AddComponent<Component>();
    auto* second = object.AddComponent<Component>();
    EXPECT_EQ(&first->transform(), &object.transform());
    EXPECT_EQ(&second->transform().gameObject(), &object);
    object.transform().SetParent(&parent.transform());
    // Written through the component and read back through the object, which shows that both reach
    // one transform and not a copy.
    first->transform().localPosition = {1, 2, 3};
    EXPECT_EQ(first->transform().parent(), &parent.transform());
    EXPECT_FLOAT_EQ(object.transform().localPosition.y, 2.0f);
}

// Lookups by type on objects holding components of several related types: the answers hold
// when asked again (the second pass meets each type's verdict already kept) and on an object
// whose components come in another order.
struct Shape : Component {};
struct Round : Shape {};
struct Ball final : Round {};
struct Sound : Component {};
struct Speaker {  // not a component: found by a cross-cast
    virtual ~Speaker() = default;
};
// Component and Speaker are unrelated bases, so getting from one to the other takes a dynamic_cast
// through the complete object.
struct Loudspeaker final : Component, Speaker {};

TEST(ComponentAccess, LookupsByTypeFindTheFirstComponentOfThatTypeOrDerived) {
    World world;
    GameObject& first = world.CreateObject("first");
    Sound* sound = first.AddComponent<Sound>();
    Round* round = first.AddComponent<Round>();
    Ball* ball = first.AddComponent<Ball>();
    Loudspeaker* speaker = first.AddComponent<Loudspeaker>();
    GameObject& second = world.CreateObject("second");
    Ball* secondBall = second.AddComponent<Ball>();
    Shape* secondShape = second.AddComponent<Shape>();
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        // No plain Shape was added here; round is the first component derived from it, ahead of
        // ball.
        EXPECT_EQ(first.GetComponent<Shape>(), round);
        EXPECT_EQ(first.GetComponent<Round>(), round);
        EXPECT_EQ(first.GetComponent<Ball>(), ball);
        EXPECT_EQ(first.GetComponent<Sound>(), sound);
        // The cast moves the pointer to the Speaker part, whose address may differ from that of
        // the whole object.
        EXPECT_EQ(first.GetComponent<Speaker>(), static_cast<Speaker*>(speaker));
        EXPECT_EQ(first.GetComponents<Shape>(), (std::vector<Shape*>{round, ball}));
        // Order decides, not closeness of type: the Ball was added before the exact Shape and so
        // is found first.
        EXPECT_EQ(second.GetComponent<Shape>(), secondBall);
        EXPECT_EQ(second.GetComponent<Round>(), secondBall);
        EXPECT_EQ(second.GetComponent<Sound>(), nullptr);
        EXPECT_EQ(second.GetComponent<Speaker>(), nullptr);
        EXPECT_EQ(second.GetComponents<Shape>(), (std::vector<Shape*>{secondBall, secondShape}));
    }
}

TEST(ComponentInvoke, RunsOnceAfterScaledSeconds) {
    struct Case {
        float timeScale;
        long long expectedFrame;  // 0: never within the frames run
    };
    for (const Case& c : {Case{1.0f, 30}, Case{0.5f, 60}, Case{0.0f, 0}}) {
        SCOPED_TRACE(testing::Message() << "time scale " << c.timeScale);
        // Stores the frame of each call, so one comparison checks both when it ran and that it ran
        // once.
        std::vector<long long> calls;
        World world;
        world.time().timeScale = c.timeScale;
        auto* component = world.CreateObject("o").AddComponent<Component>();
        // The delay counts scaled time. At scale 1 half a second ends on frame 30, so a frame is a
        // sixtieth of a second; at scale 0.5 each frame adds half as much and it takes 60. At
        // scale 0 the time never comes.
        component->Invoke([&] { calls.push_back(world.time().frameCount); }, 0.5);
        TickFrames(world, 600);
        EXPECT_EQ(calls, c.expectedFrame ? std::vector<long long>{c.expectedFrame} : std::vector<long long>{});
    }
}

TEST(ComponentInvoke, IsCancelledWhenItsComponentGoesAway) {
    struct Case {
        const char* what;
        // Gets the world as well as the component, because some of the cases act on the world and
        // others on the component alone.
        std::function<void(World&, Component&)> cancel;
    };
    const std::vector<Case> cases = {
        {"component destroyed", [](World& w, Component& c) { w.Destroy(c); }},
        {"object destroyed", [](World& w, Component& c) { w.Destroy(c.gameObject()); }},
        {"parent destroyed", [](World& w, Component& c) { w.Destroy(c.transform().parent()->gameObject()); }},
        {"CancelInvoke", [](World&, Component& c) { c.CancelInvoke(); }},
        {"scene load", [](World& w, Component&) { w.LoadScene("Empty"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int calls = 0;
        World world;
        // The scene has no builder, so loading it only clears away what was there.
        world.RegisterScene("Empty", nullptr);
        GameObject& parent = world.CreateObject("parent");
        auto* component = world.CreateObject("o", &parent.transform()).AddComponent<Component>();
        GameObject& bystanderObject = world.CreateObject("bystander");
        // Keeps the bystander through the scene load case, where its call must still run.
        world.DontDestroyOnLoad(bystanderObject);
        auto* bystander = bystanderObject.AddComponent<Component>();
        // Adds 1 where the bystander adds 100, so a total of 101 would show that the cancelled
        // call ran, and 0 that the bystander's was lost.
        component->Invoke([&] { ++calls; }, 0.1);
        bystander->Invoke([&] { calls += 100; }, 0.1);
        c.cancel(world, *component);
        // 30 frames are half a second, well past the 0.1 s delay, so a call that was still pending
        // would have run.
        TickFrames(world, 30);
        EXPECT_EQ(calls, 100) << "the bystander's call runs, the cancelled one does not";
    }
}

}  // namespace
}  // namespace engine
