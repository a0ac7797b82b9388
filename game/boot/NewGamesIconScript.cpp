/*
 * Rotates the promoted icons by a chain of delayed calls and handles the popup they open. Each
 * ChangeNewGameIcons run schedules the next, so an extra call from elsewhere would start a second
 * chain beside the first. The popup shares only packageName with its buttons: OpenNewGameMarket
 * stores it and downloadNow reads it.
 */
#include "game/boot/NewGamesIconScript.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace game {

void NewGamesIconScript::Start() {
    Invoke([this] { ChangeNewGameIcons(); }, kIconSeconds);
}

void NewGamesIconScript::ChangeNewGameIcons() {
    engine::Log::Info("ChangeNewGameIcons()");
    const int count = static_cast<int>(NewGameButtons.size());
    if (count == 0) {
        engine::Log::Error("NewGamesIconScript on " + gameObject().Path() + ": no NewGameButtons; the icon stays");
        // Returning without an Invoke ends the rotation for good.
        return;
    }
    if (NewGameIconIndex < 0 || NewGameIconIndex >= count) {
        engine::Log::Error("NewGamesIconScript on " + gameObject().Path() + ": NewGameIconIndex " +
                           std::to_string(NewGameIconIndex) + " is outside the " + std::to_string(count) +
                           " icons; starting again from 0");
        NewGameIconIndex = count - 1;  // so that the step below lands on 0
    } else {
        SetIconShown(NewGameIconIndex, false);
    }
    // With 3 icons the index runs 0, 1, 2, 0; a stray 5 is set to 2 above and so also lands on 0.
    NewGameIconIndex = NewGameIconIndex + 1 == count ? 0 : NewGameIconIndex + 1;
    SetIconShown(NewGameIconIndex, true);
    Invoke([this] { ChangeNewGameIcons(); }, NewGameIconIndex == 0 ? kFirstIconSeconds : kIconSeconds);
}

void NewGamesIconScript::SetIconShown(int index, bool shown) {
    // The index is not checked here; callers must pass one inside the list.
    if (engine::GameObject* icon = NewGameButtons[index].Get()) icon->SetActive(shown);
}

void NewGamesIconScript::OpenNewGameMarket(const std::string& package) {
    if (engine::GameObject* popup = newGamePopupPannel.Get()) popup->SetActive(true);
    packageName = package;
}

void NewGamesIconScript::downloadLater() {
    if (engine::GameObject* popup = newGamePopupPannel.Get()) popup->SetActive(false);
}

void NewGamesIconScript::downloadNow() {
    // The popup closes before the check, so it goes away even when no store page can be opened.
    if (engine::GameObject* popup = newGamePopupPannel.Get()) popup->SetActive(false);
    if (packageName.empty()) {
        engine::Log::Error("NewGamesIconScript on " + gameObject().Path() + ": no game chosen; no store page opened");
        return;
    }
    world().application().OpenURL(kMarketAddress + packageName);
}

}  // namespace game
