/*
 * Treats the store as the one source for the popup's look: each handler writes its setting,
 * applies it where needed, and redraws through UI_Update, which reads everything back. No copy of
 * a setting is kept in the component, so reopening the popup picks up changes made elsewhere.
 * Start also applies the saved quality to the engine.
 */
#include "game/menus/SettingsPopUp.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/gameplay/Constant.h"
#include "game/gameplay/PluginCalls.h"
#include "game/gameplay/SoundController.h"

namespace game {
namespace {

void Show(const engine::Handle<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.Get()) o->SetActive(shown);
}

// The off look shown and the on look hidden, or the other way round.
void ShowSwitch(const std::array<engine::Handle<engine::GameObject>, 2>& looks, bool on) {
    // Exactly one of the two looks is active after the pair of calls; an empty handle is passed
    // over.
    Show(looks[0], !on);
    Show(looks[1], on);
}

void ButtonClick(engine::World& world) {
    if (SoundController* sound = SoundController::instance_(world)) sound->ButtonClickPlay();
}

bool IsKnownQuality(int index) { return index >= 0 && index < SettingsPopUp::kQualityCount; }

}  // namespace

const char* SettingsPopUp::QualityEventName(int index) {
    switch (index) {
        case 0: return "Display_Quality_Low";
        case 1: return "Display_Quality_Medium";
        case 2: return "Display_Quality_High";
        default: return nullptr;
    }
}

void SettingsPopUp::OnEnable() { UI_Update(); }

void SettingsPopUp::Start() {
    const int quality = Constant::GetQualityLevel();
    // Applied before the check, so the log message can report the level the engine really settled
    // on.
    world().application().SetQualityLevel(quality);
    if (!IsKnownQuality(quality))
        engine::Log::Error("SettingsPopUp: the saved QualityLevel " + std::to_string(quality) +
                           " is not 0, 1 or 2; the display runs at level " +
                           std::to_string(world().application().GetQualityLevel()) +
                           " and the quality buttons are left as they are");
    UI_Update();
}

void SettingsPopUp::UI_Update() {
    ShowSwitch(soundButtonImages, Constant::IsSoundOn());
    ShowSwitch(musicButtonImages, Constant::IsMusicOn());
    const int quality = Constant::GetQualityLevel();
    // Leaves before the loop, since an unknown value would match no button and give all three the
    // picture of a button not chosen.
    if (!IsKnownQuality(quality)) return;
    // With quality 1, the medium button gets picture 0 and the low and high buttons get picture 1.
    for (int i = 0; i < kQualityCount; ++i)
        if (engine::Image* image = qualityImages[i].Get()) image->sprite = qualitySprites[i == quality ? 0 : 1];
}

void SettingsPopUp::SoundBtnClick() {
    // The stored value is inverted: sound that is on now writes 1, meaning off. It is written
    // before the click sound is requested, so that request already falls under the new setting.
    engine::PlayerPrefs::SetInt(PrefKey::IsSoundOn, Constant::IsSoundOn() ? 1 : 0);
    ButtonClick(world());
    UI_Update();
}

void SettingsPopUp::MusicBtnClick() {
    ButtonClick(world());
    SoundController* sound = SoundController::instance_(world());
    // The branch tests the state before the click. Each side stores the new value before calling
    // the controller, so anything reading the switch during that call sees the new state.
    if (Constant::IsMusicOn()) {
        engine::PlayerPrefs::SetInt(PrefKey::IsMusicOn, 1);
        if (sound) sound->StopMusicPlay();
    } else {
        engine::PlayerPrefs::SetInt(PrefKey::IsMusicOn, 0);
        if (sound) sound->MenuMusicPlay();
    }
    UI_Update();
}

void SettingsPopUp::SetQualityButton(int index) {
    world().application().SetQualityLevel(index);
    // The index is saved as given, even outside 0..2. Saving has to precede the redraw, which
    // reads the quality back from the store.
    Constant::SetQualityLevel(index);
    if (const char* event = QualityEventName(index)) LogEvent(world(), event);
    UI_Update();
}

void SettingsPopUp::CloseBtnClick() {
    // The sound is requested while the popup is still active; hiding comes last.
    ButtonClick(world());
    gameObject().SetActive(false);
}

}  // namespace game
