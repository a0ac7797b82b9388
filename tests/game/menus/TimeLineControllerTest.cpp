/*
 * Checks that enabling a cut scene shows the character chosen in the stored "SelectedPlayer" and
 * gives that character's avatar to the cut scene's own animator. The fixture builds everything
 * hidden, so a test first changes the preference, the list or an animator and then sets off the
 * casting by activating the cut scene. Shown(), the animator's avatar and the captured log then
 * reveal the outcome. A table covers good and bad indexes, and single tests cover repeated casting
 * and missing pieces.
 */
#include "game/menus/TimeLineController.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/PlayerPrefs.h"

namespace game {
namespace {

using engine::Animator;
using engine::Avatar;
using engine::GameObject;

// A cut scene with five hidden characters, each with its own avatar on the animator of its
// model (a child), and the cut scene's animator, which starts with an avatar of its own.
class TimeLineControllerTest : public ::testing::Test {
protected:
    TimeLineControllerTest() {
        world.BeginBatch();
        cutScene = &world.CreateObject("cutScene");
        // Hidden before the component is added, so nothing is cast until a test activates it.
        cutScene->SetActive(false);
        controller = cutScene->AddComponent<TimeLineController>();
        parentAnimator = world.CreateObject("parentAnimator", &cutScene->transform()).AddComponent<Animator>();
        // A name that no character uses: finding it afterwards proves that no avatar was handed
        // over.
        parentAnimator->avatar = Avatar{"CutSceneRig", {}};
        controller->parentAnimator = engine::HandleOf(parentAnimator);
        for (int i = 0; i < 5; ++i) {
            GameObject& player = world.CreateObject("playersList[" + std::to_string(i) + "]");
            player.SetActive(false);
            GameObject& model = world.CreateObject("model", &player.transform());
            // The index goes into both the avatar's name and its bone entry, so character 2 has
            // "Hero2" with "hips2" and a test can see that the bones came along with the name.
            model.AddComponent<Animator>()->avatar = Avatar{"Hero" + std::to_string(i), {{"Hips", "hips" + std::to_string(i)}}};
            players.push_back(&player);
            controller->playersList.push_back(engine::HandleOf(&player));
        }
        world.EndBatch();
    }
    // The index of the one character shown, or none.
    std::optional<int> Shown() const {
        std::optional<int> shown;
        for (int i = 0; i < 5; ++i)
            if (players[static_cast<std::size_t>(i)]->activeSelf()) {
                // A second visible character fails the test here, whichever test made the call.
                EXPECT_FALSE(shown) << "more than one character shown";
                shown = i;
            }
        return shown;
    }

    // The store and the log capture come before the world, so they cover everything it does,
    // including its teardown.
    engine::ScopedPlayerPrefs prefs;
    engine::ScopedLogCapture log;
    engine::World world;
    GameObject* cutScene = nullptr;
    TimeLineController* controller = nullptr;
    Animator* parentAnimator = nullptr;
    std::vector<GameObject*> players;
};

struct CastCase {
    const char* name;
    std::optional<int> stored;  // "SelectedPlayer"; none: absent
    int cast;
    bool logged;
    friend void PrintTo(const CastCase& c, std::ostream* os) { *os << c.name; }
};

class TimeLineCast : public TimeLineControllerTest, public ::testing::WithParamInterface<CastCase> {};

TEST_P(TimeLineCast, ShowsTheChosenCharacterAndHandsItsAvatarToTheCutScene) {
    const CastCase& c = GetParam();
    if (c.stored) engine::PlayerPrefs::SetInt("SelectedPlayer", *c.stored);
    cutScene->SetActive(true);
    EXPECT_EQ(Shown(), c.cast);
    EXPECT_EQ(parentAnimator->avatar.name, "Hero" + std::to_string(c.cast));
    EXPECT_EQ(parentAnimator->avatar.bones.at("Hips"), "hips" + std::to_string(c.cast));
    // A good index must leave no message at all, and a bad one exactly one.
    EXPECT_EQ(log.Count("SelectedPlayer"), c.logged ? 1 : 0);
    if (c.logged) {
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "is not one of the 5 characters; the first is cast"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TimeLineCast,
    ::testing::Values(CastCase{"Absent", std::nullopt, 0, false}, CastCase{"First", 0, 0, false},
                      CastCase{"Third", 2, 2, false}, CastCase{"Last", 4, 4, false},
                      CastCase{"PastTheList", 7, 0, true}, CastCase{"JustPastTheList", 5, 0, true},
                      CastCase{"Negative", -1, 0, true}),
    [](const auto& info) { return info.param.name; });

TEST_F(TimeLineControllerTest, EachEnableCastsAgainAndABadIndexIsLoggedOnce) {
    // Index 7 is out of range, so both activations cast the first character, but the message
    // appears once.
    engine::PlayerPrefs::SetInt("SelectedPlayer", 7);
    cutScene->SetActive(true);
    cutScene->SetActive(false);
    cutScene->SetActive(true);
    EXPECT_EQ(log.Count("SelectedPlayer 7"), 1);
    // Hidden by hand so that Shown() finds only the character cast next.
    players[0]->SetActive(false);
    engine::PlayerPrefs::SetInt("SelectedPlayer", 3);
    // Switching just the component off and on, with its object left active, also casts again.
    controller->SetEnabled(false);
    controller->SetEnabled(true);
    EXPECT_EQ(Shown(), 3);
    EXPECT_EQ(parentAnimator->avatar.name, "Hero3");
}

TEST_F(TimeLineControllerTest, AnEmptyListDoesNothing) {
    // With no characters there is no first one to fall back on, so even a bad index passes without
    // a message.
    engine::PlayerPrefs::SetInt("SelectedPlayer", 9);
    controller->playersList.clear();
    cutScene->SetActive(true);
    EXPECT_EQ(Shown(), std::nullopt);
    EXPECT_EQ(parentAnimator->avatar.name, "CutSceneRig");
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(TimeLineControllerTest, WithoutAParentAnimatorTheCharacterIsStillShown) {
    engine::PlayerPrefs::SetInt("SelectedPlayer", 1);
    controller->parentAnimator.Reset();
    cutScene->SetActive(true);
    EXPECT_EQ(Shown(), 1);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(TimeLineControllerTest, ACharacterWithoutAnAnimatorLeavesTheAvatarAndSaysSo) {
    engine::PlayerPrefs::SetInt("SelectedPlayer", 2);
    world.Destroy(*players[2]->transform().GetChild(0)->gameObject().GetComponent<Animator>());
    // The frame lets the removal of the animator take effect. The cut scene is still hidden at
    // this point, so nothing is cast yet.
    world.Tick(0);
    cutScene->SetActive(true);
    EXPECT_EQ(Shown(), 2);
    EXPECT_EQ(parentAnimator->avatar.name, "CutSceneRig");
    EXPECT_EQ(log.Count("playersList[2] has no animator"), 1);
}

TEST_F(TimeLineControllerTest, AnUnsetEntryCastsNobody) {
    engine::PlayerPrefs::SetInt("SelectedPlayer", 4);
    // Index 4 is within the list but its entry is empty. Unlike an index out of range, this does
    // not fall back to the first character.
    controller->playersList[4].Reset();
    cutScene->SetActive(true);
    EXPECT_EQ(Shown(), std::nullopt);
    EXPECT_EQ(parentAnimator->avatar.name, "CutSceneRig");
    EXPECT_EQ(log.Count("playersList[4] is not set"), 1);
}

}  // namespace
}  // namespace game
