/*
 * Tests the click path of the UI, from an event's listener list through the button that fires it,
 * and the search for a text label under an object. Each test builds its own event or World, so no
 * state passes between tests. Listeners report through counters and lists captured by reference,
 * which the checks read after the call.
 */
#include "engine/ui/UI.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {
namespace {

TEST(UIEvent, CallsListenersInOrderAndOnlyThosePresentWhenTheCallBegan) {
    UIEvent event;
    std::vector<std::string> calls;
    // The returned listener holds its own copy of name, because the parameter is gone by the time
    // Invoke runs it, while calls is shared by reference.
    auto record = [&](std::string name) { return [&calls, name] { calls.push_back(name); }; };
    event.AddListener(record("1"));
    event.AddListener([&] {
        calls.push_back("2");
        event.AddListener(record("added"));  // grows the list past its capacity mid-call
    });
    event.AddListener(record("3"));
    event.AddListener(record("4"));
    event.Invoke();
    // "added" is missing here although the count below is 5: a listener added during a call waits
    // for the next Invoke.
    EXPECT_EQ(calls, (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(event.listenerCount(), 5);

    calls.clear();
    event.RemoveAllListeners();
    event.AddListener([&] { event.RemoveAllListeners(); });
    event.AddListener(record("after removal"));
    event.Invoke();  // the call that removes everything still finishes the round it began
    EXPECT_EQ(calls, (std::vector<std::string>{"after removal"}));
    EXPECT_EQ(event.listenerCount(), 0);
    calls.clear();
    event.Invoke();
    EXPECT_TRUE(calls.empty());
}

TEST(Button, ClickRunsTheListenersOnlyWhenInteractableEnabledAndActive) {
    struct Case {
        const char* what;
        // Runs after the listener is attached and spoils at most one condition, so a false result
        // has a single cause.
        std::function<void(Button&, GameObject& parent)> prepare;
        bool clicks;
    };
    const std::vector<Case> cases = {
        {"as created", [](Button&, GameObject&) {}, true},
        {"not interactable", [](Button& b, GameObject&) { b.interactable = false; }, false},
        {"component disabled", [](Button& b, GameObject&) { b.SetEnabled(false); }, false},
        {"object inactive", [](Button& b, GameObject&) { b.gameObject().SetActive(false); }, false},
        {"parent inactive", [](Button&, GameObject& p) { p.SetActive(false); }, false},
    };
    // A new World for each row keeps a disabled button or inactive panel from affecting the next
    // one.
    for (const auto& c : cases) {
        World world;
        GameObject& parent = world.CreateObject("panel");
        auto* button = world.CreateObject("okBtn", &parent.transform()).AddComponent<Button>();
        int clicks = 0;
        button->onClick.AddListener([&] { ++clicks; });
        c.prepare(*button, parent);
        EXPECT_EQ(button->IsInteractable(), c.clicks) << c.what;
        EXPECT_EQ(button->Click(), c.clicks) << c.what;
        EXPECT_EQ(clicks, c.clicks ? 1 : 0) << c.what;
    }
}

TEST(Button, AListenerThatThrowsIsLoggedNamingTheButtonAndTheClickStillCounts) {
    World world;
    ScopedLogCapture capture;
    auto* button = world.CreateObject("okBtn", &world.CreateObject("panel").transform()).AddComponent<Button>();
    int later = 0;
    button->onClick.AddListener([] { throw std::runtime_error("no shop"); });
    button->onClick.AddListener([&] { ++later; });
    EXPECT_TRUE(button->Click());
    // This has to be an ASSERT, since the lines below index the first entry.
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].level, LogLevel::Error);
    EXPECT_EQ(capture.lines()[0].text, "A click listener of Button on 'panel/okBtn' ended with an exception: no shop");
    EXPECT_EQ(later, 0) << "the click ends at the listener that threw";
    EXPECT_TRUE(button->Click()) << "the button still works";
}

TEST(FindNearestText, ReadsTheObjectsOwnLabelOrTheShallowestDescendants) {
    World world;
    // Under okBtn come frame, hidden and label, in that order, with deep inside frame. Since frame
    // is created first, a depth-first search would meet "deep" before "OK".
    GameObject& button = world.CreateObject("okBtn");
    GameObject& deepBranch = world.CreateObject("frame", &button.transform());
    GameObject& deep = world.CreateObject("deep", &deepBranch.transform());
    deep.AddComponent<Text>()->text = "deep";
    GameObject& hiddenLabel = world.CreateObject("hidden", &button.transform());
    hiddenLabel.AddComponent<Text>()->text = "hidden";
    hiddenLabel.SetActive(false);
    GameObject& label = world.CreateObject("label", &button.transform());
    label.AddComponent<Text>()->text = "OK";

    ASSERT_NE(FindNearestText(button), nullptr);
    EXPECT_EQ(FindNearestText(button)->text, "OK") << "a child's label beats a grandchild's";
    EXPECT_EQ(FindNearestText(button, true)->text, "hidden") << "included, the inactive one comes first among siblings";
    EXPECT_EQ(FindNearestText(deepBranch)->text, "deep");
    // The inactive flag counts for the starting object too, so its own text is skipped unless
    // inactive ones are asked for.
    EXPECT_EQ(FindNearestText(hiddenLabel), nullptr);
    EXPECT_EQ(FindNearestText(hiddenLabel, true)->text, "hidden");

    // Added last, because an own label would hide the descendants from the checks above.
    button.AddComponent<Text>()->text = "own";
    EXPECT_EQ(FindNearestText(button)->text, "own");
    EXPECT_EQ(FindNearestText(world.CreateObject("empty")), nullptr);
}

}  // namespace
}  // namespace engine
