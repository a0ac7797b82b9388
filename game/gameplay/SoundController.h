// The single owner of the game's music and sound effects for the whole run. It plays one music
// loop at a time on `audioLoop` and every effect as an overlapping one-shot on
// `audioPlayOneShoot`. It also holds the level's clips (jetpack, wind, steps, engine, skid,
// siren and the mission's one-shots) for the components that play them. Each call reads the switches at once (Constant::IsSoundOn for button
// clicks, Constant::IsMusicOn for the music and every gameplay effect), so a change in the
// settings is heard at the next sound.
//
// The first controller created becomes `instance_` and survives scene loads; a later one (each
// scene may carry its own) destroys its object as it wakes. Callers reach it through
// `instance_` or FindObjectOfType<SoundController>() and skip the call when there is none.
#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace game {

class SoundController : public engine::Component {
public:
    using Clip = std::shared_ptr<const engine::AudioClip>;

    // Music loops.
    Clip menuMusic;
    Clip ingameMusic;
    // One-shots.
    Clip btnClickSound;
    Clip gameOverMusic;
    Clip gameComplete;
    Clip cashCountSound;  // one tick of the coin count-up
    Clip enemyDeathSound_;
    Clip playerDeathSound_;
    Clip playerPunchRcv;
    Clip enemyPunchRcv;
    Clip enemyShoot;
    Clip playerShoot;
    // The level's sounds: loops played by HeroSounds and VehicleSounds on the hero and the
    // vehicles (their pitch and volume follow the game), and one-shots of the mission.
    Clip jetpackLoop;
    Clip windLoop;
    Clip footstep;
    Clip engineLoop;
    Clip tyreSkid;
    Clip siren;
    Clip pickupChime;
    Clip dropFanfare;
    Clip waterSplash;
    Clip countdownTick;  // each second of a level's last 10
    Clip coinTick;       // over each step of the coin count-up, beside cashCountSound

    // Plays the music loop. When unset at Awake, one is added to this object (looping).
    engine::Handle<engine::AudioSource> audioLoop;
    // Plays every one-shot. When unset at Awake, one is added to this object.
    engine::Handle<engine::AudioSource> audioPlayOneShoot;

    // The surviving controller of `world`; null before the first one wakes and after it is
    // destroyed. Never searches the scenes.
    static SoundController* instance_(engine::World& world);
    // `instance_` when alive, else a search of `world`'s loaded scenes; null when there is none.
    static SoundController* Find(engine::World& world);

    // Music on: the menu loop at volume 0.5.
    void MenuMusicPlay();
    // Stops the loop; then, music on, the in-game loop at volume 0.3.
    void InGamePlay();
    // Stops the loop, whatever the switches.
    void StopMusicPlay();
    // Sound on: the button click.
    void ButtonClickPlay();
    // Music on: the one-shot named by each operation.
    void CashCountSound();
    void GameComplete();
    void GameOverSound();
    void OnEnemyDeathSound();
    void OnEnemyPunchRcvSound();
    void OnEnemyShootSound();
    void OnPlayerDeathSound();
    void OnPlayerPunchRcvSound();
    void OnPlayerShootSound();
    // Music on: the mission's one-shots.
    void PickUpChimePlay();
    void DropFanfarePlay();
    void WaterSplashPlay();
    void CountdownTickPlay();
    // The bright ting a coin count-up plays over each `cashCountSound` step.
    void CoinTickPlay();
    // Gameplay effects are heard (the music switch, read now): what the loops on the hero and
    // the vehicles follow.
    static bool EffectsOn();

    void Awake() override;

    static constexpr float kMenuMusicVolume = 0.5f;
    static constexpr float kInGameMusicVolume = 0.3f;

    // Every clip field with its name; a clip made for a field carries the field's name.
    struct ClipField {
        std::string_view name;
        Clip SoundController::*field;
    };
    static const std::array<ClipField, 23>& ClipFields();

private:
    void StartLoop(const Clip& clip, float volume);
    void PlayEffect(const Clip& clip);
};

}  // namespace game
