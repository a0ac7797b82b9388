/*
 * Maps a handful of integer preferences onto yes/no answers, a level count and a coin balance,
 * going to the preference store on each call. The unlocked-level getter and setter both pass
 * through Initialize, so the key exists before it is read or raised. Only the coin credit flushes
 * the store; the other setters just write.
 */
#include "game/gameplay/Constant.h"

#include "engine/prefs/PlayerPrefs.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace game {

using engine::PlayerPrefs;

namespace PrefKey {

std::string LevelStars(int levelNumber) { return std::to_string(levelNumber) + "_Star_"; }
std::string BuyPlayer(int characterNumber) { return "BuyPlayer_" + std::to_string(characterNumber); }

}  // namespace PrefKey

bool Constant::IsSoundOn() { return PlayerPrefs::GetInt(PrefKey::IsSoundOn, 0) == 0; }

bool Constant::IsMusicOn() { return PlayerPrefs::GetInt(PrefKey::IsMusicOn, 0) == 0; }

int Constant::GetQualityLevel() { return PlayerPrefs::GetInt(PrefKey::QualityLevel, 1); }

void Constant::SetQualityLevel(int value) { PlayerPrefs::SetInt(PrefKey::QualityLevel, value); }

void Constant::Initialize() {
    // Presence, not value: a stored 0 is left alone.
    if (!PlayerPrefs::HasKey(PrefKey::TotalLevelsUnlock))
        PlayerPrefs::SetInt(PrefKey::TotalLevelsUnlock, 1);
}

int Constant::GetTotalLevelsUnlock() {
    Initialize();
    return PlayerPrefs::GetInt(PrefKey::TotalLevelsUnlock, 1);
}

// With 3 levels unlocked and levelCount 10 this writes 4; with 10 unlocked, next is 11 and nothing
// is written.
void Constant::SetTotalLevelsUnlock(int levelCount) {
    // Widened so that a hand-edited INT32_MAX cannot overflow.
    const std::int64_t next = std::int64_t{GetTotalLevelsUnlock()} + 1;
    if (next <= levelCount) PlayerPrefs::SetInt(PrefKey::TotalLevelsUnlock, static_cast<int>(next));
}

int Constant::GetTotalStars() { return PlayerPrefs::GetInt(PrefKey::TotalStars, 0); }

void Constant::SetTotalStars(int newCount) {
    // Summed in 64 bits, then clamped: 2147483000 + 1000 is stored as 2147483647 instead of
    // wrapping negative.
    const std::int64_t sum = std::int64_t{GetTotalStars()} + newCount;
    const std::int64_t clamped = std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(),
                                                          std::numeric_limits<int>::max());
    PlayerPrefs::SetInt(PrefKey::TotalStars, static_cast<int>(clamped));
    PlayerPrefs::Flush();
}

}  // namespace game
