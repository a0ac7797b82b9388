/*
 * Checks the static PlayerPrefs calls against whichever PreferenceStore is bound at that moment: a
 * built-in memory store when none is, otherwise the one passed to Use or held by a
 * ScopedPlayerPrefs. The binding carries over from one test to the next, so each test must end
 * with nothing bound, and the first one asserts that before it relies on the built-in store.
 */
#include "engine/prefs/PlayerPrefs.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(PlayerPrefs, WithNoStoreBoundCallsGoToABuiltInMemoryStore) {
    ASSERT_EQ(PlayerPrefs::Use(nullptr), nullptr) << "a test left a store bound";
    ScopedLogCapture log;
    PlayerPrefs::SetInt("Unbound", 3);
    EXPECT_EQ(PlayerPrefs::GetInt("Unbound", 0), 3);
    EXPECT_TRUE(PlayerPrefs::HasKey("Unbound"));
    EXPECT_EQ(PlayerPrefs::Current().mode(), PreferenceStore::Mode::Memory);
    PlayerPrefs::Flush();
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("Unbound"));
    EXPECT_TRUE(log.lines().empty());
}

TEST(PlayerPrefs, EveryCallReachesTheBoundStore) {
    PreferenceStore store;
    ScopedPlayerPrefs bind(store);
    EXPECT_EQ(&PlayerPrefs::Current(), &store);

    PlayerPrefs::SetInt("A", 1);
    PlayerPrefs::SetInt("B", 2);
    EXPECT_EQ(store.GetInt("A", 0), 1);
    store.SetInt("C", 3);
    EXPECT_EQ(PlayerPrefs::GetInt("C", 0), 3);
    EXPECT_EQ(PlayerPrefs::GetInt("Missing", -4), -4);
    EXPECT_TRUE(PlayerPrefs::HasKey("B"));

    PlayerPrefs::DeleteKey("B");
    EXPECT_FALSE(store.HasKey("B"));
    PlayerPrefs::Flush();
    EXPECT_EQ(store.flushCount(), 1);
    PlayerPrefs::DeleteAll();
    EXPECT_TRUE(store.Keys().empty());
}

TEST(PlayerPrefs, ScopedBindingsNestAndRestoreWhatWasBoundBefore) {
    PreferenceStore outer;
    {
        ScopedPlayerPrefs bindOuter(outer);
        PlayerPrefs::SetInt("Key", 1);
        {
            ScopedPlayerPrefs bindInner;  // a fresh store of its own
            EXPECT_NE(&PlayerPrefs::Current(), &outer);
            EXPECT_FALSE(PlayerPrefs::HasKey("Key"));
            PlayerPrefs::SetInt("Key", 2);
            EXPECT_EQ(bindInner.store().GetInt("Key", 0), 2);
        }
        EXPECT_EQ(&PlayerPrefs::Current(), &outer);
        EXPECT_EQ(PlayerPrefs::GetInt("Key", 0), 1);
    }
    // Use hands back the binding it replaces, so null here proves that the outer scope put back
    // the unbound state it found.
    EXPECT_EQ(PlayerPrefs::Use(nullptr), nullptr);
    EXPECT_FALSE(PlayerPrefs::HasKey("Key")) << "the built-in store saw a bound store's write";
}

TEST(PlayerPrefs, UseReturnsThePreviousBinding) {
    PreferenceStore a, b;
    EXPECT_EQ(PlayerPrefs::Use(&a), nullptr);
    EXPECT_EQ(PlayerPrefs::Use(&b), &a);
    EXPECT_EQ(&PlayerPrefs::Current(), &b);
    // Unbinds before the two local stores are destroyed; a binding left behind would dangle in
    // whichever test runs next.
    EXPECT_EQ(PlayerPrefs::Use(nullptr), &b);
}

}  // namespace
}  // namespace engine
