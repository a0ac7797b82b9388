// The game's saved state: every preference key the game's own code reads or writes, and
// Constant, the static accessor for the few keys whose defaults or rules matter in several
// places. All state lives in the engine's preference store (engine::PlayerPrefs); nothing here
// keeps a copy.
#pragma once

#include <string>
#include <string_view>

namespace game {

// Names of the preference keys. Every key holds a 32-bit integer that reads as 0 when absent,
// except where noted.
namespace PrefKey {
// Highest level number the player may start, 1..the levels of the content (absent: 0; 1 through Constant).
inline constexpr std::string_view TotalLevelsUnlock = "TotalLevelsUnlock";
// The coin balance, despite the name.
inline constexpr std::string_view TotalStars = "TotalStars";
// Number of the level completed last.
inline constexpr std::string_view PrevLevel = "PrevLevel";
// Number of the level chosen last; carried by the level analytics events.
inline constexpr std::string_view LevelNo = "LevelNo";
// Index (0-based) of the character the player plays with.
inline constexpr std::string_view SelectedPlayer = "SelectedPlayer";
// Gun taken on the gun panel: 1 or 2, 0 none.
inline constexpr std::string_view BuyGunNo = "BuyGunNo";
// 0 until the first level has been entered once.
inline constexpr std::string_view FirstTimePlay = "FirstTimePlay";
// 1 once the opening cut scene has been shown.
inline constexpr std::string_view MainCutScene = "MainCutScene";
// Sound effects switch, inverted: 0 on, anything else off.
inline constexpr std::string_view IsSoundOn = "IsSoundOn";
// Music switch, inverted: 0 on, 1 off.
inline constexpr std::string_view IsMusicOn = "IsMusicOn";
// Display quality 0 low, 1 medium, 2 high (absent: 1).
inline constexpr std::string_view QualityLevel = "QualityLevel";
// Coin counter of the ad test panel only.
inline constexpr std::string_view DummyCoins = "dummycoins";

// Best star rating (1..3) reached on level n: n followed by "_Star_", as "7_Star_".
std::string LevelStars(int levelNumber);
// Ownership of the character with index k - 1 (k = 1..the heroes of the content): owned when it holds k.
std::string BuyPlayer(int characterNumber);
}  // namespace PrefKey

// Static accessor for sound, music, quality, unlocked levels and coins. Every call reads or
// writes the store at once.
class Constant {
public:
    // True when "IsSoundOn" (default 0) is 0.
    static bool IsSoundOn();
    // True when "IsMusicOn" (default 0) is 0.
    static bool IsMusicOn();
    // "QualityLevel", default 1.
    static int GetQualityLevel();
    // Writes "QualityLevel".
    static void SetQualityLevel(int value);
    // Writes "TotalLevelsUnlock" = 1 when the key is absent; otherwise does nothing.
    static void Initialize();
    // Initialize(), then "TotalLevelsUnlock" with default 1.
    static int GetTotalLevelsUnlock();
    // Unlocks the next level: writes GetTotalLevelsUnlock() + 1 unless that passes levelCount,
    // the number of levels of the content (GameSession::levelCount).
    static void SetTotalLevelsUnlock(int levelCount);
    // The coin balance ("TotalStars", default 0).
    static int GetTotalStars();
    // Credits newCount coins (adds; the sum saturates at the int range) and flushes the store.
    static void SetTotalStars(int newCount);

    Constant() = delete;
};

}  // namespace game
