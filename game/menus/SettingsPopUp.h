// The settings popup: a sound-effects switch, a music switch and three display quality buttons
// (low, medium, high). Every change takes effect at once and is saved in the store: "IsSoundOn"
// and "IsMusicOn" hold 0 for on and 1 for off, "QualityLevel" 0, 1 or 2 (Constant). The popup
// reaches the run's sound controller through SoundController::instance_ and the analytics
// manager through PluginCalls; without either, that step is skipped and the rest still runs.
//
// When it starts (the first frame it is shown) the engine's quality level is set to the saved
// one and the popup is redrawn from the store; it is also redrawn each time it is shown, so it
// never shows a stale look before that frame. A saved quality other than 0, 1 or 2 is logged
// once and left in the store; the engine keeps the nearest level it has (its own clamp) and the
// three quality buttons are left as they are.
#pragma once

#include <array>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UI.h"

namespace game {

class SettingsPopUp : public engine::Component {
public:
    static constexpr int kQualityCount = 3;

    // [0] the sound switch's look while sound is off, [1] while it is on.
    std::array<engine::Handle<engine::GameObject>, 2> soundButtonImages;
    // [0] the music switch's look while music is off, [1] while it is on.
    std::array<engine::Handle<engine::GameObject>, 2> musicButtonImages;
    // The low, medium and high quality buttons' images.
    std::array<engine::Handle<engine::Image>, kQualityCount> qualityImages;
    // [0] the picture of the chosen quality button, [1] of a button not chosen.
    std::array<engine::UISprite, 2> qualitySprites;

    // Flips the sound switch; the button sound is heard only when sound has just come on.
    void SoundBtnClick();
    // Button sound; flips the music switch, stopping the music loop or starting the menu music.
    void MusicBtnClick();
    // Sets the engine's quality level and saves it; 0, 1 and 2 send "Display_Quality_Low",
    // "…_Medium", "…_High", any other index no event.
    void SetQualityButton(int index);
    // Button sound; hides the popup's own object.
    void CloseBtnClick();
    // Redraws both switches and the quality buttons from the store.
    void UI_Update();

    void OnEnable() override;
    void Start() override;

    // The event SetQualityButton(index) sends; null for an index outside 0..2.
    static const char* QualityEventName(int index);
};

}  // namespace game
