#include "apps/herorescue/Autoplay.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>

#include "apps/herorescue/PlayerSteering.h"
#include "apps/herorescue/RunnerCommands.h"
#include "apps/herorescue/UiProbe.h"
#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/gameplay/Constant.h"
#include "game/gameplay/GameController_.h"
#include "game/gameplay/SceneNames.h"
#include "game/menus/PlayerBuyHandler.h"
#include "game/session/GameSession.h"

namespace app {
namespace {

using engine::GameObject;

// Limits of the waits, in seconds of the virtual clock's real time.
constexpr double kLaunchSeconds = 60;      // the launch to the first level (or the main menu)
constexpr double kObjectiveSeconds = 60;   // a level's load to an okBtn that takes the tap
constexpr double kCompletionSeconds = 60;  // the drop to the completion panel
constexpr double kCountUpSeconds = 10;     // the completion panel to the end of the count-up
constexpr double kButtonSeconds = 10;      // a panel shown to its button taking the tap
constexpr double kLoadSeconds = 30;        // a tap to the scene load it asks for
constexpr double kOpeningSeconds = 60;     // the opening cut scene or the ending on the way to the main menu

std::string Decimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// How one play of a level ended.
struct PlayResult {
    enum class Outcome { Completed, Lost, Stopped } outcome = Outcome::Stopped;
    std::string why;       // Lost and Stopped: what happened where
    int stars = 0;         // Completed
    double seconds = 0;    // game seconds from the level's load to completion or loss
};

class Campaign {
public:
    Campaign(GameHost& host, double frameSeconds, std::ostream& out, std::ostream& err)
        : host_(host), out_(out), err_(err), session_(out, err) {
        session_.Begin(host, frameSeconds, "autoplay");
    }

    int Run();

private:
    engine::World& world() { return host_.world(); }
    double RealNow() { return world().time().unscaledTime; }
    bool InScene(const char* name) { return world().activeSceneName() == name; }

    // One frame; false once the game asked to quit.
    bool Advance() {
        session_.Advance();
        return !session_.ended();
    }
    // Frames until `done` holds (looked at before each frame); false after `seconds` of real time
    // or when the game quits.
    bool WaitUntil(const std::function<bool()>& done, double seconds);
    // Frames until a scene load after the `loadsBefore`-th; false as WaitUntil.
    bool WaitForLoad(int loadsBefore, double seconds) {
        return WaitUntil([&] { return world().sceneLoadCount() > loadsBefore; }, seconds);
    }
    // The one object named `name` (the active one of several), or null.
    GameObject* Find(const std::string& name) { return session_.Find(name).object; }
    // Taps `name` as a player would once it takes the tap: "" then, otherwise what stood in the
    // way when `seconds` had passed (or the game quit).
    std::string TapWhenReady(const std::string& name, double seconds);

    // The returning player's way into a level: through the main menu, choosing the stored hero
    // and the highest unlocked level (playerSelection_Panel, nextButton / previousButton to the
    // hero, selectBtn when it is not the chosen one, startBtn, levelsList[i], PlayBtnClick),
    // each tapped once it takes the tap. True once the game scene has loaded after the loading
    // screen; the run then plays the level it built. False with `why` otherwise.
    bool EnterLevelFromMainMenu(std::string& why);
    // The stored hero when it is owned; otherwise the owned one a player would choose, said in
    // one line on err.
    int HeroToPlay();
    // The character page on view, or -1 when none is.
    int PageOnView();
    // Plays level `level` (the one built) to its completion panel, playing it again after a
    // loss; writes its line. False after the line that ends the run.
    bool PlayLevel(int level);
    PlayResult PlayOnce();
    // Writes the line that ends the run; returns the exit status 1.
    int Stop(int level, const std::string& why);
    // `timedOut`, or that the game quit when it did.
    std::string Waited(const std::string& timedOut) { return session_.ended() ? "the game quit" : timedOut; }
    // One log line: how the run ended, the levels completed, the game, virtual and wall time.
    void LogSummary(const std::string& how);

    GameHost& host_;
    std::ostream& out_;
    std::ostream& err_;
    ScriptSession session_;
    std::chrono::steady_clock::time_point wallStart_;
    double realStart_ = 0, gameStart_ = 0;
    int levelsPlayed_ = 0;
};

bool Campaign::WaitUntil(const std::function<bool()>& done, double seconds) {
    const double start = RealNow();
    while (!done()) {
        if (RealNow() - start > seconds || !Advance()) return false;
    }
    return true;
}

std::string Campaign::TapWhenReady(const std::string& name, double seconds) {
    const double start = RealNow();
    engine::Handle<GameObject> object;
    for (;;) {
        if (!object) object = engine::HandleOf(Find(name));
        std::string obstacle = object ? TapAsPlayer(world(), *object) : "no object named " + name;
        if (obstacle.empty()) return "";
        if (RealNow() - start > seconds) return obstacle;
        if (!Advance()) return "the game quit";
    }
}

int Campaign::HeroToPlay() {
    const int stored = engine::PlayerPrefs::GetInt(game::PrefKey::SelectedPlayer, 0);
    const int last = game::GameSession::Of(world()).heroCount() - 1;
    if (stored >= 0 && stored <= last && game::PlayerBuyHandler::IsOwned(stored)) return stored;
    // As a player would: the owned hero nearest below the one the carousel opens on (hero 0 is
    // always owned).
    int hero = std::clamp(stored, 0, last);
    while (hero > 0 && !game::PlayerBuyHandler::IsOwned(hero)) --hero;
    err_ << "herorescue: autoplay: the stored hero SelectedPlayer " << stored
         << (stored < 0 || stored > last ? " is outside 0.." + std::to_string(last) : std::string(" is not owned"))
         << "; choosing hero " << hero << "\n";
    return hero;
}

int Campaign::PageOnView() {
    for (int page = 0; page < game::GameSession::Of(world()).heroCount(); ++page) {
        GameObject* shown = Find("pages[" + std::to_string(page) + "]");
        if (shown && shown->activeInHierarchy()) return page;
    }
    return -1;
}

bool Campaign::EnterLevelFromMainMenu(std::string& why) {
    auto tap = [&](const std::string& name, const char* where) {
        if (std::string obstacle = TapWhenReady(name, kButtonSeconds); !obstacle.empty()) {
            why = std::string("the main menu: ") + where + " " + name + " took no tap within " + Decimal(kButtonSeconds) +
                  " s: " + obstacle;
            return false;
        }
        return true;
    };
    const int hero = HeroToPlay();
    if (!tap("playerSelection_Panel", "the menu's")) return false;
    // The character screen opens after the loading pause, on the hero chosen last.
    if (!WaitUntil([&] { return PageOnView() >= 0; }, kButtonSeconds)) {
        why = Waited("the main menu: the character selection showed no hero within " + Decimal(kButtonSeconds) + " s");
        return false;
    }
    for (int steps = 0, page = PageOnView(); page != hero; page = PageOnView(), ++steps) {
        if (page < 0 || steps > game::GameSession::Of(world()).heroCount()) {
            why = "the main menu: the character selection did not reach hero " + std::to_string(hero) + " (page " +
                  std::to_string(page) + " on view)";
            return false;
        }
        if (!tap(page < hero ? "nextButton" : "previousButton", "the character selection's")) return false;
    }
    GameObject* select = Find("selectBtn");
    if (select && select->activeInHierarchy() && !tap("selectBtn", "the character selection's")) return false;
    if (!tap("startBtn", "the character selection's")) return false;

    const int level = std::clamp(engine::PlayerPrefs::GetInt(game::PrefKey::TotalLevelsUnlock, 1), 1, game::GameSession::Of(world()).levelCount());
    if (!tap("levelsList[" + std::to_string(level - 1) + "]", "the level selection's")) return false;
    const int loads = world().sceneLoadCount();
    if (!tap("PlayBtnClick", "the level selection's")) return false;
    // The play goes through the loading screen (10 s) to the game scene.
    if (!WaitUntil([&] { return world().sceneLoadCount() > loads && InScene(game::kSceneNameGamePlay); }, kLaunchSeconds)) {
        why = Waited("the main menu: PlayBtnClick did not load the game scene within " + Decimal(kLaunchSeconds) +
                     " s (scene " + world().activeSceneName() + ")");
        return false;
    }
    return true;
}

int Campaign::Stop(int level, const std::string& why) {
    err_ << "herorescue: autoplay: " << (level > 0 ? "level " + std::to_string(level) + ": " : "") << why << "\n";
    LogSummary("stopped " + (level > 0 ? "on level " + std::to_string(level) : "before the first level"));
    return 1;
}

void Campaign::LogSummary(const std::string& how) {
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_).count();
    engine::Log::Info("Autoplay: " + how + ": " + std::to_string(levelsPlayed_) + " levels completed, " +
                      Decimal(world().time().time - gameStart_) + " s of game time, " + Decimal(RealNow() - realStart_) +
                      " s on the virtual clock, " + Decimal(wall) + " s of wall time");
}

int Campaign::Run() {
    wallStart_ = std::chrono::steady_clock::now();
    realStart_ = RealNow();
    gameStart_ = world().time().time;
    if (!WaitUntil([&] { return InScene(game::kSceneNameGamePlay) || InScene(game::kSceneNameMainMenu); }, kLaunchSeconds))
        return Stop(0, Waited("neither a level nor the main menu within " + Decimal(kLaunchSeconds) +
                              " s of the launch (scene " + world().activeSceneName() + ")"));
    if (InScene(game::kSceneNameMainMenu)) {
        std::string why;
        if (!EnterLevelFromMainMenu(why)) return Stop(0, why);
    }
    int previous = 0;
    for (;;) {
        game::GameController_* controller = game::GameController_::Instance(world());
        if (!controller) return Stop(previous, "scene GamePlay has no level controller");
        const int level = controller->currentLevel + 1;
        if (previous > 0 && level != previous + 1)
            return Stop(previous, "NextLevel built level " + std::to_string(level) + ", not level " + std::to_string(previous + 1));
        if (!PlayLevel(level)) return 1;

        const int loads = world().sceneLoadCount();
        if (std::string obstacle = TapWhenReady("NextLevel", kButtonSeconds); !obstacle.empty())
            return Stop(level, "the completion panel's NextLevel took no tap within " + Decimal(kButtonSeconds) + " s: " + obstacle);
        if (!WaitForLoad(loads, kLoadSeconds))
            return Stop(level, Waited("no scene loaded within " + Decimal(kLoadSeconds) + " s of tapping NextLevel"));
        // After the last level the ending plays on the way to the menu; it is waited through.
        if (InScene(game::kSceneNameEnding) && !WaitUntil([&] { return !InScene(game::kSceneNameEnding); }, kOpeningSeconds))
            return Stop(level, Waited("the ending did not end within " + Decimal(kOpeningSeconds) + " s"));
        // The way to the menu goes through the opening cut scene (it plays once per install).
        if (InScene(game::kSceneNameOpeningCutScene) &&
            !WaitUntil([&] { return !InScene(game::kSceneNameOpeningCutScene); }, kOpeningSeconds))
            return Stop(level, Waited("the opening cut scene did not end within " + Decimal(kOpeningSeconds) + " s"));
        if (InScene(game::kSceneNameMainMenu)) {
            if (level != game::GameSession::Of(world()).levelCount())
                return Stop(level, "NextLevel loaded the main menu, not level " + std::to_string(level + 1));
            LogSummary("the main menu after the last level");
            return 0;
        }
        if (!InScene(game::kSceneNameGamePlay))
            return Stop(level, "NextLevel loaded scene " + world().activeSceneName() + ", not the game scene");
        previous = level;
    }
}

bool Campaign::PlayLevel(int level) {
    const int coinsBefore = engine::PlayerPrefs::GetInt(game::PrefKey::TotalStars, 0);
    double seconds = 0;
    for (int play = 1;; ++play) {
        PlayResult result = PlayOnce();
        seconds += result.seconds;
        switch (result.outcome) {
            case PlayResult::Outcome::Completed: {
                const int coins = engine::PlayerPrefs::GetInt(game::PrefKey::TotalStars, 0) - coinsBefore;
                const std::string line = "level=" + std::to_string(level) + " stars=" + std::to_string(result.stars) +
                                         " coins=" + std::to_string(coins) + " seconds=" + Decimal(seconds) +
                                         " tries=" + std::to_string(play);
                out_ << line << std::endl;
                engine::Log::Info("Autoplay: " + line);
                ++levelsPlayed_;
                return true;
            }
            case PlayResult::Outcome::Stopped:
                Stop(level, result.why);
                return false;
            case PlayResult::Outcome::Lost:
                break;
        }
        if (play == kAutoplayTries) {
            Stop(level, "not completed in " + std::to_string(kAutoplayTries) + " tries; the last " + result.why);
            return false;
        }
        err_ << "herorescue: autoplay: level " << level << " try " << play << " lost: " << result.why << "\n";
        const int loads = world().sceneLoadCount();
        if (std::string obstacle = TapWhenReady("Retry(true)", kButtonSeconds); !obstacle.empty()) {
            Stop(level, "the game-over panel's Retry(true) took no tap within " + Decimal(kButtonSeconds) + " s: " + obstacle);
            return false;
        }
        if (!WaitForLoad(loads, kLoadSeconds) || !InScene(game::kSceneNameGamePlay)) {
            Stop(level, Waited("Retry(true) did not load the game scene within " + Decimal(kLoadSeconds) + " s (scene " +
                               world().activeSceneName() + ")"));
            return false;
        }
        game::GameController_* controller = game::GameController_::Instance(world());
        if (!controller || controller->currentLevel + 1 != level) {
            Stop(level, "Retry(true) built " + (controller ? "level " + std::to_string(controller->currentLevel + 1) : std::string("no level")));
            return false;
        }
    }
}

PlayResult Campaign::PlayOnce() {
    PlayResult result;
    const double start = world().time().time;
    auto end = [&](PlayResult::Outcome outcome, std::string why) {
        result.outcome = outcome;
        result.why = std::move(why);
        result.seconds = world().time().time - start;
        return result;
    };
    const auto Stopped = PlayResult::Outcome::Stopped;
    engine::Handle<game::GameController_> controller = engine::HandleOf(game::GameController_::Instance(world()));
    GameObject* gameOverPanel = Find("gameOver");
    GameObject* completePanel = Find("completepanel");
    GameObject* rewardLabel = Find("rewardTxt");
    if (!controller || !gameOverPanel || !completePanel || !rewardLabel)
        return end(Stopped, std::string("the game scene lacks ") +
                                (!controller ? "its level controller" : !gameOverPanel ? "gameOver" : !completePanel ? "completepanel" : "rewardTxt"));
    engine::Handle<GameObject> gameOver = engine::HandleOf(gameOverPanel);
    engine::Handle<GameObject> complete = engine::HandleOf(completePanel);
    engine::Handle<GameObject> reward = engine::HandleOf(rewardLabel);
    auto lost = [&] { return gameOver && gameOver->activeInHierarchy(); };

    if (std::string obstacle = TapWhenReady("okBtn", kObjectiveSeconds); !obstacle.empty())
        return end(Stopped, "the objective panel's okBtn took no tap within " + Decimal(kObjectiveSeconds) +
                                " s of the level's load: " + obstacle);
    const double playStart = world().time().time;

    for (SteerGoal goal : {SteerGoal::Pickup, SteerGoal::Drop}) {
        const std::string word = SteerGoalWord(goal);
        PlayerSteering steering(world(), goal);
        for (bool reached = false; !reached;) {
            if (lost()) {
                const bool countdown = controller && controller->timeLeft <= 0;
                return end(PlayResult::Outcome::Lost,
                           "play ended on the way to the " + word + " point after " + Decimal(world().time().time - playStart) +
                               " s of play (" + (countdown ? "the countdown ran out" : "the game-over panel showed") +
                               "): " + steering.Describe());
            }
            switch (steering.Step()) {
                case PlayerSteering::Status::Reached:
                    reached = true;
                    break;
                case PlayerSteering::Status::Failed:
                    return end(Stopped, "goto " + word + ": expected " + steering.failure().expected + ", got " +
                                            steering.failure().got + "; " + steering.Describe());
                case PlayerSteering::Status::Steering:
                    if (!Advance()) return end(Stopped, "the game quit on the way to the " + word + " point");
                    break;
            }
        }
    }

    // The closing cut scene plays, then the completion panel opens with the game frozen.
    if (!WaitUntil([&] { return lost() || !complete || complete->activeInHierarchy(); }, kCompletionSeconds))
        return end(Stopped, Waited("no completion panel within " + Decimal(kCompletionSeconds) +
                                   " s of the drop (the closing cut scene did not end the level)"));
    if (lost()) return end(PlayResult::Outcome::Lost, "play ended after the drop (the game-over panel showed)");
    if (!complete || !controller) return end(Stopped, "the game scene went away after the drop");
    result.stars = controller->starCount;
    const std::string coins = std::to_string(controller->rewardCash);
    PlayResult completed = end(PlayResult::Outcome::Completed, "");

    std::string shown;
    if (!WaitUntil([&] { return reward && ReadText(*reward, shown) && shown == coins; }, kCountUpSeconds))
        return end(Stopped, Waited("the completion panel's count-up did not reach " + coins + " within " +
                                   Decimal(kCountUpSeconds) + " s (rewardTxt shows \"" + shown + "\")"));
    return completed;
}

}  // namespace

int PlayCampaign(GameHost& host, double frameSeconds, std::ostream& out, std::ostream& err) {
    return Campaign(host, frameSeconds, out, err).Run();
}

}  // namespace app
