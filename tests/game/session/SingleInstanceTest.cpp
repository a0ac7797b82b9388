// The single-instance rule: registered while alive, else searched for; the three ways a
// newcomer is taken in; one slot per world and per type.
#include "game/session/SingleInstance.h"

#include <gtest/gtest.h>

#include "engine/core/World.h"

namespace game {
namespace {

// Neither type has members, since the tests need nothing from them beyond two distinct types for
// the template and addresses to compare.
struct Service : engine::Component {};
struct OtherService : engine::Component {};

TEST(SingleInstance, TheRegisteredOneWhileAliveElseTheFirstFoundInTheScenes) {
    engine::World world;
    // An empty world gives null, so a caller of Instance has to be ready for there being none.
    EXPECT_EQ(SingleInstance<Service>::Instance(world), nullptr);
    auto* a = world.CreateObject("a").AddComponent<Service>();
    auto* b = world.CreateObject("b").AddComponent<Service>();
    EXPECT_EQ(SingleInstance<Service>::Registered(world), nullptr) << "nothing registers by itself";
    EXPECT_EQ(SingleInstance<Service>::Instance(world), a);
    EXPECT_EQ(SingleInstance<Service>::Registered(world), a) << "what was found is registered";
    // The slot is read again only after a Tick, so the check is about a component that is really
    // gone. The slot then falls back to null instead of handing out a dangling pointer.
    world.Destroy(a->gameObject());
    world.Tick(0);
    EXPECT_EQ(SingleInstance<Service>::Registered(world), nullptr) << "a freed one is not alive";
    // With a gone, the search runs a second time and finds b, the only one left.
    EXPECT_EQ(SingleInstance<Service>::Instance(world), b);
}

TEST(SingleInstance, RegisterKeepsTheFirstReplaceTakesTheNewestUnregisterForgetsOnlyItself) {
    engine::World world;
    auto* a = world.CreateObject("a").AddComponent<Service>();
    auto* b = world.CreateObject("b").AddComponent<Service>();
    EXPECT_TRUE(SingleInstance<Service>::Register(*a));
    EXPECT_TRUE(SingleInstance<Service>::Register(*a)) << "again: it is the one";
    EXPECT_FALSE(SingleInstance<Service>::Register(*b));
    EXPECT_EQ(SingleInstance<Service>::Registered(world), a);
    // b was turned away and never held the slot, so its Unregister must leave a in place.
    // Otherwise a refused newcomer that cleans up after itself would take the slot from the real
    // one.
    SingleInstance<Service>::Unregister(*b);
    EXPECT_EQ(SingleInstance<Service>::Registered(world), a);
    SingleInstance<Service>::Replace(*b);
    EXPECT_EQ(SingleInstance<Service>::Registered(world), b);
    SingleInstance<Service>::Unregister(*b);
    // Both objects still live in the world, yet the result is null: Registered reads the slot and
    // does not search as Instance does.
    EXPECT_EQ(SingleInstance<Service>::Registered(world), nullptr);
}

TEST(SingleInstance, APersistentOneSurvivesLoadsAndTheCopyOfTheNextSceneDestroysItself) {
    engine::World world;
    // The scene callbacks capture these by reference and fill them while the scene loads, so each
    // is valid only after its LoadSceneNow.
    Service* first = nullptr;
    Service* copy = nullptr;
    world.RegisterScene("A", [&](engine::World& w) {
        first = w.CreateObject("service").AddComponent<Service>();
        EXPECT_TRUE(SingleInstance<Service>::RegisterPersistent(*first));
    });
    world.RegisterScene("B", [&](engine::World& w) {
        copy = w.CreateObject("service").AddComponent<Service>();
        EXPECT_FALSE(SingleInstance<Service>::RegisterPersistent(*copy));
    });
    ASSERT_TRUE(world.LoadSceneNow("A"));
    EXPECT_TRUE(first->gameObject().persistent());
    ASSERT_TRUE(world.LoadSceneNow("B"));
    world.Tick(0);
    // After the Tick copy points at a destroyed component, so the test looks at what the world
    // still holds and leaves that pointer alone.
    EXPECT_EQ(world.FindObjectsOfType<Service>(), std::vector<Service*>{first});
    EXPECT_EQ(SingleInstance<Service>::Registered(world), first);
}

TEST(SingleInstance, OneSlotPerTypeAndPerWorld) {
    engine::World one, two;
    auto* s1 = one.CreateObject("s").AddComponent<Service>();
    auto* o1 = one.CreateObject("o").AddComponent<OtherService>();
    auto* s2 = two.CreateObject("s").AddComponent<Service>();
    SingleInstance<Service>::Register(*s1);
    SingleInstance<OtherService>::Register(*o1);
    SingleInstance<Service>::Register(*s2);
    EXPECT_EQ(SingleInstance<Service>::Registered(one), s1);
    EXPECT_EQ(SingleInstance<OtherService>::Registered(one), o1);
    EXPECT_EQ(SingleInstance<Service>::Registered(two), s2);
    // World two never had an OtherService, so a value here could only have leaked from world one
    // or from the slot of Service.
    EXPECT_EQ(SingleInstance<OtherService>::Registered(two), nullptr);
}

}  // namespace
}  // namespace game
