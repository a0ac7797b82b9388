/*
 * Finds the settings and daily bonus panels in an already built menu, adds the components that run
 * them and connects the menu's buttons to those components. UiBuilder is the meeting point:
 * elements are looked up in it by name and problems are reported to it, so a missing button or
 * picture costs only its own part of a popup. Button listeners hold handles and resolve them at
 * each click, so a component that is gone makes the click do nothing. The UI must be built before
 * either attach function is called.
 */
#include "game/scenes/MenuPopups.h"

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/media/Texture.h"
#include "platform/daily_rewards/DailyPrizes.h"
#include "platform/daily_rewards/DailyRewards.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using engine::GameObject;

// Forms the element names that carry an index: "qualityImages" and 2 give "qualityImages[2]".
std::string Indexed(const char* field, int i) { return std::string(field) + "[" + std::to_string(i) + "]"; }

// Calls `call` when the button `name` is clicked; an error line when there is no such button.
void Listen(UiBuilder& ui, const std::string& name, std::function<void()> call) {
    GameObject* object = ui.Find(name);
    if (!object) return;
    auto* button = object->GetComponent<engine::Button>();
    if (!button) {
        ui.Report(name, "no button; the popup cannot call it");
        return;
    }
    button->onClick.AddListener(std::move(call));
}

// A menu button's look is a small picture: larger files are refused unread.
constexpr std::uintmax_t kMaxPictureFileBytes = 4u << 20;

engine::UISprite LoadSprite(UiBuilder& ui, const std::string& where, const fs::path& file) {
    // The error_code overloads return failure as a value, so an unreadable path ends in a message
    // here and not in an exception. A folder fails this test too.
    std::error_code error;
    if (!fs::is_regular_file(file, error)) {
        ui.Report(where, "cannot read " + file.string() + " (not a file); the sprite is left empty");
        return {};
    }
    const std::uintmax_t size = fs::file_size(file, error);
    // The limit is 4 x 1024 x 1024 = 4194304 bytes, and a file of exactly that size still passes.
    // The test comes before the buffer is made, so a huge file costs no memory.
    if (error || size > kMaxPictureFileBytes) {
        ui.Report(where, file.string() + ": larger than 4 MiB or of unknown size; the sprite is left empty");
        return {};
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // Read through the stream (not its buffer), so a read error sets a flag instead of throwing.
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        ui.Report(where, "cannot read " + file.string() + "; the sprite is left empty");
        return {};
    }
    auto texture = std::make_shared<engine::Texture>();
    if (!texture->LoadImage(bytes)) {
        ui.Report(where, file.string() + ": " + texture->error() + "; the sprite is left empty");
        return {};
    }
    std::shared_ptr<const engine::Sprite> sprite = engine::Sprite::CreateWhole(texture);
    // The cast drops the sprite's type but keeps its shared ownership, so the sprite lives as long
    // as a copy of this pointer does.
    return {std::static_pointer_cast<const void>(sprite), texture->width(), texture->height()};
}

}  // namespace

SettingsPopUp* AttachSettingsPopUp(UiBuilder& ui, const nlohmann::json& document, const fs::path& contentDir) {
    GameObject* panel = ui.Find("settingPanel");
    if (!panel) return nullptr;
    auto* popup = panel->AddComponent<SettingsPopUp>();
    for (int i = 0; i < 2; ++i) {
        popup->soundButtonImages[i] = engine::HandleOf(ui.Find(Indexed("soundButtonImages", i)));
        popup->musicButtonImages[i] = engine::HandleOf(ui.Find(Indexed("musicButtonImages", i)));
    }
    for (int i = 0; i < SettingsPopUp::kQualityCount; ++i) {
        const std::string name = Indexed("qualityImages", i);
        GameObject* object = ui.Find(name);
        if (!object) continue;
        auto* image = object->GetComponent<engine::Image>();
        if (!image) ui.Report(name, "no image; the quality button shows no choice");
        popup->qualityImages[i] = engine::HandleOf(image);
    }

    const auto it = document.is_object() ? document.find("qualitySprites") : document.end();
    // The size is tested before elements 0 and 1 are touched; a list of one or three names is
    // refused whole.
    if (it == document.end() || !it->is_array() || it->size() != 2 || !(*it)[0].is_string() ||
        !(*it)[1].is_string()) {
        ui.Report("qualitySprites", "not a list of two picture files; the quality buttons show no choice");
    } else {
        for (int i = 0; i < 2; ++i)
            popup->qualitySprites[i] =
                LoadSprite(ui, Indexed("qualitySprites", i), contentDir / (*it)[i].get<std::string>());
    }

    const auto self = engine::HandleOf(popup);
    // Turns a member function without arguments into a listener. The inner lambda copies the
    // handle and the member pointer, so it stays usable after this function has returned.
    auto call = [self](void (SettingsPopUp::*op)()) {
        return [self, op] {
            if (SettingsPopUp* p = self.Get()) (p->*op)();
        };
    };
    Listen(ui, "SoundBtnClick", call(&SettingsPopUp::SoundBtnClick));
    Listen(ui, "MusicBtnClick", call(&SettingsPopUp::MusicBtnClick));
    Listen(ui, "CloseBtnClick", call(&SettingsPopUp::CloseBtnClick));
    // SetQualityButton takes an argument, so call cannot wrap it. Capturing i by value ties the
    // button "SetQualityButton(2)" to the number 2.
    for (int i = 0; i < SettingsPopUp::kQualityCount; ++i)
        Listen(ui, "SetQualityButton(" + std::to_string(i) + ")", [self, i] {
            if (SettingsPopUp* p = self.Get()) p->SetQualityButton(i);
        });
    return popup;
}

namespace {

// Common part of both AttachDailyBonus overloads. The prizes are in the calendar before the
// handler is added and given a handle to it.
DailyBonusHandler* AttachDailyBonusTo(GameObject& panel, UiBuilder& ui, std::vector<platform::daily_rewards::DailyPrize> prizes,
                                      std::function<void()> updateCashTxt) {
    auto* rewards = panel.AddComponent<platform::daily_rewards::DailyRewards>();
    rewards->prizes = std::move(prizes);
    auto* handler = panel.AddComponent<DailyBonusHandler>();
    handler->dailyRewards = engine::HandleOf(rewards);
    handler->updateCashTxt = std::move(updateCashTxt);
    Listen(ui, "ClaimDailyReward", [calendar = engine::HandleOf(rewards)] {
        if (auto* c = calendar.Get()) c->ClaimDailyReward();
    });
    return handler;
}

}  // namespace

// The panel is looked up first, so daily_rewards.json is not read for a menu without one.
DailyBonusHandler* AttachDailyBonus(UiBuilder& ui, const fs::path& contentDir, std::function<void()> updateCashTxt) {
    GameObject* panel = ui.Find("dailyBonus");
    if (!panel) return nullptr;
    return AttachDailyBonusTo(*panel, ui, platform::daily_rewards::LoadDailyPrizes(contentDir / "daily_rewards.json"),
                              std::move(updateCashTxt));
}

DailyBonusHandler* AttachDailyBonus(UiBuilder& ui, std::vector<platform::daily_rewards::DailyPrize> prizes,
                                    std::function<void()> updateCashTxt) {
    GameObject* panel = ui.Find("dailyBonus");
    return panel ? AttachDailyBonusTo(*panel, ui, std::move(prizes), std::move(updateCashTxt)) : nullptr;
}

}  // namespace game
