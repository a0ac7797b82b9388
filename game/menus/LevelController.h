// The level selection of the main menu.
//
// `SelectedLevel` is the level being played or about to be played: the level buttons set it,
// the game scene's level controller builds that level and raises it by one on completion, and
// the completion screen's replay sets it back. Kept for the life of the process in the world's
// GameSession (game/session), never saved; `SelectedLevel(world)` reaches it from here.
//
// The panel: one button per level, whose first child is its glow, and one lock picture per
// level. The scene lays it out locked; the component only unlocks the levels 1.."TotalLevelsUnlock"
// and moves the glow, which lights and enlarges the current level's button. A stored count outside 0..the number of buttons is clamped for the buttons
// and left in the store. The glow and Play always name the same level: Play before any level was
// clicked in this showing of the panel chooses the glowing level, the highest unlocked one.
#pragma once

#include <array>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UI.h"

namespace game {

class LevelController : public engine::Component {
public:
    // 1-based level number (1..the level count); 0 at launch, before any level was chosen.
    static int& SelectedLevel(engine::World& world);

    // One button per level, in level order; child 0 of each is its glow.
    std::vector<engine::Handle<engine::Button>> levelsList;
    // The lock pictures, same order.
    std::vector<engine::Handle<engine::GameObject>> lockimages;
    // Three star icons a level, same order: the first "n_Star_" (clamped to 0..3) filled, the
    // rest outlined, all hidden while the level is locked.
    static constexpr int kStarsPerLevel = 3;
    std::vector<std::array<engine::Handle<engine::Icon>, kStarsPerLevel>> levelStars;

    // Redraws the lock state, the stars and the glow from "TotalLevelsUnlock" and the ratings.
    void UpdateLevelsUI();
    // Chooses level levelNum (1..the level count): SelectedLevel, "LevelNo" and the glow.
    void LevelClicked(int levelNum);
    // Starts the chosen level through the menu's loading pause.
    void PlayBtnClick();
    // From the character selection: opens the level selection.
    void GamePlayWait();
    // Offers a rewarded video; a fully watched one unlocks the next level (at most the last).
    void WatchVideoToUnlockLevel();
    // Developer shortcut: unlocks the next level without a video.
    void TestWatchVideo();

    void OnEnable() override;

private:
    void MoveGlow(int index);
    void ShowStars(int unlocked);
    // A level was clicked since the panel was last enabled.
    bool clickedSinceShown_ = false;
};

}  // namespace game
