// Destroys asked for from OnDestroy, while the world is destroying.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/World.h"
#include "tests/engine/core/Recorder.h"

namespace engine {
namespace {

using hrtest::EventLog;
using hrtest::kFrame;
using hrtest::Recorder;
using hrtest::Steps;
using Lines = std::vector<std::string>;

// parent (p) ← child (a, b); other (o); keeper (k), which survives scene loads.
struct Fixture {
    // The recorders write to this log, so it is declared before the world and outlives it: members
    // are destroyed in reverse order.
    EventLog log;
    World world;
    GameObject& parent = world.CreateObject("parent");
    GameObject& child = world.CreateObject("child", &parent.transform());
    GameObject& other = world.CreateObject("other");
    GameObject& keeper = world.CreateObject("keeper");
    // Initialisers run in declaration order, so the objects above must already exist when Add puts
    // a recorder on them.
    Recorder* p = Add(parent, "p");
    Recorder* a = Add(child, "a");
    Recorder* b = Add(child, "b");
    Recorder* o = Add(other, "o");
    Recorder* k = Add(keeper, "k");

    // Runs after all the member initialisers. The scene "Empty" has no builder, so loading it
    // leaves just the persistent keeper.
    Fixture() {
        world.DontDestroyOnLoad(keeper);
        world.RegisterScene("Empty", nullptr);
    }
    Recorder* Add(GameObject& object, const char* name) {
        // Only these two hooks are logged, which keeps lines such as a Start or an Update out of
        // the expected lists.
        return object.AddComponent<Recorder>(log, name, Steps{"OnDisable", "OnDestroy"});
    }
};

// Each case makes one request between frames and a second from inside a's OnDestroy, then runs two
// frames. A hook called twice would show as an extra line in one of the two logs, and an object
// freed too early or too late as a wrong handle.
TEST(WorldDestroy, DestroyFromOnDestroyNeitherCrashesNorCallsOnDestroyTwice) {
    struct Case {
        const char* what;
        std::function<void(Fixture&)> act;     // between frames
        std::function<void(Fixture&)> hook;    // in a's OnDestroy
        Lines expectedFirstFrame, expectedSecondFrame;
        std::vector<std::string> gone;       // objects freed after the second frame
    };
    const std::vector<Case> cases = {
        {"object destroyed, its OnDestroy destroys the object again",
         [](Fixture& s) { s.world.Destroy(s.child); }, [](Fixture& s) { s.world.Destroy(s.child); },
         {"a:OnDisable", "b:OnDisable", "a:OnDestroy", "b:OnDestroy"}, {}, {"child"}},
        {"object destroyed, its OnDestroy destroys the component",
         [](Fixture& s) { s.world.Destroy(s.child); }, [](Fixture& s) { s.world.Destroy(*s.a); },
         {"a:OnDisable", "b:OnDisable", "a:OnDestroy", "b:OnDestroy"}, {}, {"child"}},
        {"component destroyed, its OnDestroy destroys it again",
         [](Fixture& s) { s.world.Destroy(*s.a); }, [](Fixture& s) { s.world.Destroy(*s.a); },
         {"a:OnDisable", "a:OnDestroy"}, {}, {}},
        {"component destroyed, its OnDestroy destroys its object",
         [](Fixture& s) { s.world.Destroy(*s.a); }, [](Fixture& s) { s.world.Destroy(s.child); },
         {"a:OnDisable", "a:OnDestroy", "b:OnDisable", "b:OnDestroy"}, {}, {"child"}},
        {"its OnDestroy destroys another object: in the same frame",
         [](Fixture& s) { s.world.Destroy(s.child); }, [](Fixture& s) { s.world.Destroy(s.other); },
         {"a:OnDisable", "b:OnDisable", "a:OnDestroy", "b:OnDestroy", "o:OnDisable", "o:OnDestroy"}, {},
         {"child", "other"}},
        {"a child's OnDestroy destroys its parent",
         [](Fixture& s) { s.world.Destroy(s.child); }, [](Fixture& s) { s.world.Destroy(s.parent); },
         {"a:OnDisable", "b:OnDisable", "a:OnDestroy", "b:OnDestroy", "p:OnDisable", "p:OnDestroy"}, {},
         {"child", "parent"}},
        {"the parent destroyed, the child's OnDestroy destroys the parent again",
         [](Fixture& s) { s.world.Destroy(s.parent); }, [](Fixture& s) { s.world.Destroy(s.parent); },
         {"p:OnDisable", "a:OnDisable", "b:OnDisable", "p:OnDestroy", "a:OnDestroy", "b:OnDestroy"}, {},
         {"child", "parent"}},
        // A scene load destroys after the frame's destroys: one asked for then waits a frame.
        {"scene load, the OnDestroy destroys a persistent object",
         [](Fixture& s) { s.world.LoadScene("Empty"); }, [](Fixture& s) { s.world.Destroy(s.keeper); },
         {"p:OnDisable", "a:OnDisable", "b:OnDisable", "p:OnDestroy", "a:OnDestroy", "b:OnDestroy", "o:OnDisable",
          "o:OnDestroy"},
         {"k:OnDisable", "k:OnDestroy"},
         {"child", "parent", "other", "keeper"}},
    };
    // A new fixture for each case, since the destroys of one would leave the next without its
    // objects.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture s;
        // Taken before anything is destroyed. A handle turns null when its object is freed, while
        // the fixture's references may not be used after that.
        const std::vector<std::pair<std::string, Handle<GameObject>>> objects = {
            {"parent", Handle<GameObject>(&s.parent)},
            {"child", Handle<GameObject>(&s.child)},
            {"other", Handle<GameObject>(&s.other)},
            {"keeper", Handle<GameObject>(&s.keeper)}};
        // The lambda refers to c and s, and both live until the end of this pass of the loop,
        // after the last Tick.
        s.a->on["OnDestroy"] = [&] { c.hook(s); };
        c.act(s);
        s.world.Tick(kFrame);
        // Take also empties the log, so the second comparison sees only what the second frame
        // wrote.
        EXPECT_EQ(s.log.Take(), c.expectedFirstFrame);
        s.world.Tick(kFrame);
        EXPECT_EQ(s.log.Take(), c.expectedSecondFrame);
        for (const auto& [name, handle] : objects) {
            // Checked both ways: a listed object must be freed and an unlisted one must still
            // live. In the third case the list is empty, so all four handles must hold although
            // the component a is gone.
            const bool gone = std::find(c.gone.begin(), c.gone.end(), name) != c.gone.end();
            EXPECT_EQ(!handle, gone) << name;
        }
    }
}

}  // namespace
}  // namespace engine
