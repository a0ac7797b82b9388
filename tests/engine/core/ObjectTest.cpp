#include "engine/core/Object.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "tests/engine/core/Recorder.h"

namespace game_side {
struct Outer {
    class Inner : public engine::Component {};
};
template <class T>
class Tagged : public engine::Component {};
template <class T>
struct Holder {
    class Inner : public engine::Component {};
    template <class U>
    class Deeper : public engine::Component {};
};
}  // namespace game_side

namespace {
class Unnamespaced : public engine::Component {};
}  // namespace

namespace engine {
namespace {

TEST(ShortTypeName, KeepsOnlyTheTypeNameWithoutNamespacesOrTemplateArguments) {
    World world;
    GameObject& object = world.CreateObject("o");
    hrtest::EventLog log;
    struct Case {
        const char* what;
        std::function<const Object&()> make;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"engine type", [&]() -> const Object& { return object; }, "GameObject"},
        {"test fixture", [&]() -> const Object& { return *object.AddComponent<hrtest::Recorder>(log, "r"); }, "Recorder"},
        {"nested class", [&]() -> const Object& { return *object.AddComponent<game_side::Outer::Inner>(); }, "Inner"},
        {"template", [&]() -> const Object& { return *object.AddComponent<game_side::Tagged<std::vector<int>>>(); }, "Tagged"},
        {"anonymous namespace", [&]() -> const Object& { return *object.AddComponent<Unnamespaced>(); }, "Unnamespaced"},
        {"nested in a template", [&]() -> const Object& { return *object.AddComponent<game_side::Holder<int>::Inner>(); }, "Inner"},
        {"template nested in a template",
         [&]() -> const Object& {
             return *object.AddComponent<game_side::Holder<std::vector<int>>::Deeper<game_side::Outer::Inner>>();
         },
         "Deeper"},
    };
    for (const auto& c : cases) EXPECT_EQ(ShortTypeName(c.make()), c.expected) << c.what;
}

TEST(Handle, IsNullWhenEmptyAndFollowsItsTargetWhileItLives) {
    Handle<GameObject> empty;
    EXPECT_FALSE(empty);
    EXPECT_EQ(empty.Get(), nullptr);

    World world;
    GameObject& object = world.CreateObject("o");
    Handle<GameObject> a(&object);
    Handle<GameObject> b = a;
    ASSERT_TRUE(a);
    EXPECT_EQ(a.Get(), &object);
    EXPECT_EQ(a->name(), "o");
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == empty);
    a.Reset();
    EXPECT_FALSE(a);
    EXPECT_TRUE(b);  // resetting one handle leaves the others
}

}  // namespace
}  // namespace engine
