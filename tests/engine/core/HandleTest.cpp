/*
 * Checks the weak handles that point at engine objects and turn null once their target is freed.
 * Static assertions fix which conversions compile: derived to base is implicit, the way back goes
 * through As, and a raw pointer needs an explicit request. The tests then free targets through a
 * world or directly, and check that copies, converted handles and handles whose memory has been
 * reused do not come back to life. The last test expects dereferencing an empty handle to stop a
 * build that has asserts.
 */
#include "engine/core/Object.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "engine/core/World.h"

namespace engine {
namespace {

// Hero and Villain are siblings under Component, so a handle to one must not turn into a handle to
// the other.
class Hero : public Component {};
class Villain : public Component {};
// Component is not its first base, so a Sidekick* and its Component* differ: a conversion that
// does not adjust the pointer shows.
struct Payload {
    // A virtual function makes Payload polymorphic, as a dynamic cast starting from it would
    // require, and puts data ahead of the Component part of Sidekick.
    virtual ~Payload() = default;
    long long bytes[2] = {1, 2};
};
class Sidekick : public Payload, public Component {};
// An object outside any world, freed whenever the test likes.
struct Plain final : Object {
    int value = 7;
};

// ---- what must not compile

static_assert(std::is_convertible_v<Handle<Hero>, Handle<Component>>, "derived to base is implicit");
static_assert(std::is_convertible_v<Handle<Sidekick>, Handle<Object>>, "derived to base is implicit");
static_assert(!std::is_convertible_v<Handle<Component>, Handle<Hero>>, "base to derived must go through As()");
// Being constructible covers explicit construction too, so this is stricter than the line above:
// not even a written-out Handle<Hero>(base) compiles.
static_assert(!std::is_constructible_v<Handle<Hero>, Handle<Component>>, "base to derived must go through As()");
static_assert(!std::is_constructible_v<Handle<Villain>, Handle<Hero>>, "no cast between siblings but As()");
// Together with the constructible check further down this says the pointer constructor is
// explicit: Handle<Component>(hero) compiles, passing a bare Hero* for a handle does not.
static_assert(!std::is_convertible_v<Hero*, Handle<Hero>>, "a pointer becomes a handle only on request");
static_assert(!std::is_convertible_v<Hero*, Handle<Component>>, "a pointer becomes a handle only on request");
static_assert(std::is_constructible_v<Handle<Component>, Hero*>, "Handle<T>(ptr) takes a derived pointer");
static_assert(!std::is_constructible_v<Handle<Hero>, Component*>, "Handle<T>(ptr) never downcasts");
static_assert(std::is_convertible_v<std::nullptr_t, Handle<Hero>>, "null is an empty handle");
static_assert(std::is_same_v<decltype(HandleOf(std::declval<Sidekick*>())), Handle<Sidekick>>);
static_assert(std::is_trivially_copyable_v<Handle<Component>>, "copying a handle must stay a plain copy");
// An empty handle in static storage is ready before any dynamic initialisation runs.
constinit Handle<Component> staticHandle;

TEST(HandleConversion, DerivedToBaseKeepsTheTargetAndItsLiveness) {
    EXPECT_FALSE(staticHandle);
    // Held by pointer so that the test can end the world while the handles stay in scope.
    auto world = std::make_unique<World>();
    GameObject& object = world->CreateObject("o");
    Sidekick* sidekick = object.AddComponent<Sidekick>();
    const Handle<Sidekick> derived = HandleOf(sidekick);

    const Handle<Component> base = derived;
    const Handle<Object> root = base;
    // Makes sure the two addresses really differ; if they were equal, the checks below would pass
    // even without any pointer adjustment.
    ASSERT_NE(static_cast<void*>(sidekick), static_cast<void*>(static_cast<Component*>(sidekick)));
    EXPECT_EQ(base.Get(), static_cast<Component*>(sidekick));
    EXPECT_EQ(root.Get(), static_cast<Object*>(sidekick));
    EXPECT_TRUE(base == derived);
    EXPECT_EQ(Handle<Component>(sidekick).Get(), static_cast<Component*>(sidekick));

    world.reset();
    EXPECT_FALSE(base);
    EXPECT_FALSE(root);
    // Converting must also work from a handle whose target is already gone, and must give an empty
    // one.
    const Handle<Component> convertedAfterTheFree = derived;
    EXPECT_FALSE(convertedAfterTheFree);
}

TEST(HandleConversion, AsGivesTheTargetOnlyWhenItIsOfThatType) {
    World world;
    GameObject& object = world.CreateObject("o");
    Hero* hero = object.AddComponent<Hero>();
    Sidekick* sidekick = object.AddComponent<Sidekick>();
    Villain* doomed = object.AddComponent<Villain>();
    // Taken while the villain is alive; the tick below carries out the destruction, which leaves a
    // handle to a freed object for the cases.
    const Handle<Component> doomedHandle(doomed);
    world.Destroy(*doomed);
    world.Tick(1.0 / 60.0);

    struct Case {
        const char* what;
        Handle<Component> from;
        Hero* asHero;
        Sidekick* asSidekick;
        Villain* asVillain;
    };
    const std::vector<Case> cases = {
        {"a hero", Handle<Component>(hero), hero, nullptr, nullptr},
        {"a sidekick (pointer adjusted)", Handle<Component>(sidekick), nullptr, sidekick, nullptr},
        {"a villain, freed", doomedHandle, nullptr, nullptr, nullptr},
        {"empty", Handle<Component>(), nullptr, nullptr, nullptr},
    };
    // Every case tries all three types, so each wrong type must give null as well as the right one
    // giving the exact pointer.
    for (const auto& c : cases) {
        EXPECT_EQ(c.from.As<Hero>().Get(), c.asHero) << c.what;
        EXPECT_EQ(c.from.As<Sidekick>().Get(), c.asSidekick) << c.what;
        EXPECT_EQ(c.from.As<Villain>().Get(), c.asVillain) << c.what;
    }
    // Payload and Object are unrelated bases that meet only in Sidekick, so As must look at the
    // whole object, not just up or down one line of inheritance.
    EXPECT_EQ(Handle<Object>(sidekick).As<Payload>().Get(), static_cast<Payload*>(sidekick)) << "a cross cast";
}

TEST(HandleConversion, AsFollowsTheTargetsLifeLikeTheHandleItCameFrom) {
    World world;
    GameObject& object = world.CreateObject("o");
    const Handle<Component> base(object.AddComponent<Hero>());
    // The handle that As returns is no snapshot: it goes null with the target although it was made
    // before the destruction.
    const Handle<Hero> hero = base.As<Hero>();
    ASSERT_TRUE(hero);
    world.Destroy(object);
    world.Tick(1.0 / 60.0);
    EXPECT_FALSE(hero);
}

TEST(HandleLiveness, IsNullOnceTheTargetIsFreedEvenWhenItsMemoryAndSlotAreReused) {
    auto first = std::make_unique<Plain>();
    const Handle<Plain> old = HandleOf(first.get());
    ASSERT_EQ(old->value, 7);
    first.reset();
    EXPECT_FALSE(old);

    // The allocator and the slot list both hand back what was freed last: the newcomers take
    // the old object's place, and the old handle must not see them.
    std::vector<std::unique_ptr<Plain>> newcomers;
    std::vector<Handle<Plain>> handles;
    for (int i = 0; i < 4; ++i) {
        newcomers.push_back(std::make_unique<Plain>());
        handles.push_back(HandleOf(newcomers.back().get()));
        EXPECT_FALSE(old) << "newcomer " << i;
        // A newcomer may sit at the same address and in the same slot, so neither of these alone
        // can serve as the identity that handles compare.
        EXPECT_FALSE(old == handles.back()) << "newcomer " << i;
    }
    for (std::size_t i = 0; i < handles.size(); ++i) EXPECT_EQ(handles[i].Get(), newcomers[i].get()) << i;
    // Frees the second object only. Later newcomers move down one place, so the indices of the two
    // vectors no longer match and the loop checks just which handles are alive.
    newcomers.erase(newcomers.begin() + 1);
    for (std::size_t i = 0; i < handles.size(); ++i) EXPECT_EQ(static_cast<bool>(handles[i]), i != 1) << i;
}

TEST(HandleLiveness, HandlesOutliveTheirWorld) {
    std::vector<Handle<Object>> handles;
    {
        World world;
        GameObject& parent = world.CreateObject("parent");
        GameObject& child = world.CreateObject("child", &parent.transform());
        handles = {HandleOf(&parent), HandleOf(&child), Handle<Object>(child.AddComponent<Hero>())};
        // Staying across scene loads does not extend a life beyond the world itself, so the
        // parent's handle must go null too.
        world.DontDestroyOnLoad(parent);
        for (const auto& h : handles) ASSERT_TRUE(h);
    }
    for (std::size_t i = 0; i < handles.size(); ++i) EXPECT_FALSE(handles[i]) << i;

    World next;
    // Makes far more objects than the handles pointed to, so that freed places get taken again.
    for (int i = 0; i < 8; ++i) next.CreateObject("newcomer").AddComponent<Villain>();
    for (std::size_t i = 0; i < handles.size(); ++i) EXPECT_FALSE(handles[i]) << i << " after the next world reused the slots";
}

TEST(HandleLiveness, ObjectsMadeOnAnotherThreadAreTracked) {
    std::vector<std::unique_ptr<Plain>> made;
    std::thread worker([&made] {
        for (int i = 0; i < 3; ++i) made.push_back(std::make_unique<Plain>());
    });
    // After the join the main thread can read the vector without a lock, and the objects are used
    // and freed on a thread other than the one that made them.
    worker.join();
    std::vector<Handle<Plain>> handles;
    for (auto& p : made) handles.push_back(HandleOf(p.get()));
    made[0].reset();
    auto local = std::make_unique<Plain>();  // reuses the slot freed here
    EXPECT_FALSE(handles[0]);
    EXPECT_EQ(handles[1].Get(), made[1].get());
    EXPECT_EQ(handles[2].Get(), made[2].get());
    // Frees the remaining two objects from the worker; local is not in this vector and must stay
    // alive.
    made.clear();
    for (std::size_t i = 0; i < handles.size(); ++i) EXPECT_FALSE(handles[i]) << i;
    EXPECT_TRUE(HandleOf(local.get()));
}

TEST(HandleDeathTest, DereferencingAnEmptyOrFreedHandleAsserts) {
#ifdef NDEBUG
    GTEST_SKIP() << "asserts are compiled out in this build";
#else
    // This style runs the test binary afresh for each death check instead of only forking, which
    // is the sound choice in a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH((void)*Handle<Plain>(), "dereferenced an empty handle");
    EXPECT_DEATH((void)Handle<Plain>(nullptr)->value, "dereferenced an empty handle");
    // Made and freed outside the death checks, so that only the dereference itself can be what
    // stops the child process.
    auto freed = std::make_unique<Plain>();
    const Handle<Plain> handle = HandleOf(freed.get());
    freed.reset();
    EXPECT_DEATH((void)handle->value, "dereferenced an empty handle");
#endif
}

}  // namespace
}  // namespace engine
