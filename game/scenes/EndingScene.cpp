/*
 * Assembles the ending from Ending.json: the town, a camera brain with one virtual camera, the row
 * of heroes and the rolling credits. Build is the way in and fixes the order: the length is read
 * first because the credits component takes it, the shot exists before its track is added, and the
 * timeline object is switched on last, when the rest is in place. Bad or absent content is
 * reported and that piece is left out or keeps its default. What outlives the builder, such as the
 * skip listener, holds handles and not pointers.
 */
#include "game/scenes/EndingScene.h"

#include <string>

#include "engine/animation/Animator.h"
#include "engine/ui/UI.h"
#include "game/gameplay/LevelContent.h"
#include "game/menus/EndingCredits.h"
#include "game/scenes/SceneContent.h"
#include "game/scenes/StoryBuilder.h"
#include "platform/camera_rig/CameraRig.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using engine::HandleOf;
using nlohmann::json;

constexpr float kShotBlend = 1.5f;
constexpr float kWorldLimit = 1e4f;

class EndingBuilder : StoryBuilder {
public:
    EndingBuilder(engine::World& world, const fs::path& contentDir)
        : StoryBuilder(world, contentDir, "Ending.json", kEndingLength) {}

    void Build();

private:
    void BuildHeroes();
    void BuildCredits(EndingCredits& ending);
};

void EndingBuilder::BuildHeroes() {
    const GameContent& content = CachedGameContent(contentDir_ / "gameplay");
    GameObject& group = world_.CreateObject("endingHeroes");
    const json* poses = Member(content_, "", "heroes", &json::is_array, "a list of poses");
    // Member also gives null for a value of the wrong type, so the key is looked up again: only an
    // absent one counts as missing here.
    if (!poses && !content_.contains("heroes")) Missing("heroes", "the heroes stand at the origin");
    for (std::size_t i = 0; i < content.heroes.size(); ++i) {
        GameObject& figure = world_.CreateObject("players[" + std::to_string(i) + "]", &group.transform());
        AddRenderers(world_, figure, content.heroes[i].render);
        figure.AddComponent<engine::Animator>()->avatar.name = content.heroes[i].name;
        const std::string at = "heroes[" + std::to_string(i) + "]";
        const json* pose = poses && i < poses->size() ? &(*poses)[i] : nullptr;
        if (!pose || !pose->is_object()) {
            // Without any list the single line above has covered all heroes; a list that is too
            // short is reported hero by hero. With 3 poses for 5 heroes, heroes[3] and heroes[4]
            // are named.
            if (poses) ui_.Report(at, "expected a pose; the hero stands at the origin");
            continue;
        }
        if (auto position = ReadVec3(*pose, at, "position", -kWorldLimit, kWorldLimit)) figure.transform().localPosition = *position;
        if (auto rotation = ReadVec3(*pose, at, "rotation", -360, 360))
            figure.transform().localRotation = engine::Quat::Euler(rotation->x, rotation->y, rotation->z);
    }
}

void EndingBuilder::BuildCredits(EndingCredits& ending) {
    const auto ui = content_.find("ui");
    if (ui == content_.end()) {
        Missing("ui", "no credits and no skip button");
        return;
    }
    if (!ui_.Build(*ui)) return;
    if (GameObject* skip = ui_.Find("endingSkipBtn")) {
        if (auto* button = skip->GetComponent<engine::Button>()) {
            ending.endingSkipBtn = HandleOf(skip);
            button->onClick.AddListener([e = HandleOf(&ending)] {
                // The listener may outlast the component, so the handle is resolved at the click
                // and a dead one does nothing.
                if (EndingCredits* self = e.Get()) self->SkipEnding();
            });
        } else {
            ui_.Report("endingSkipBtn", "no button; the ending cannot be skipped");
        }
    }
    GameObject* label = ui_.Find("credits");
    engine::Text* text = label ? label->GetComponent<engine::Text>() : nullptr;
    if (label && !text) ui_.Report("credits", "has no text label; no credits roll");
    const json* part = Member(content_, "", "credits", &json::is_object, "an object");
    if (!part) {
        if (!content_.contains("credits")) Missing("credits", "no credits roll");
        return;
    }
    // The part is checked before this exit, so a missing "credits" entry is reported even when
    // there is no label to fill.
    if (!text) return;
    std::string lines;
    if (const json* list = Member(*part, "credits", "lines", &json::is_array, "a list of lines")) {
        for (std::size_t i = 0; i < list->size(); ++i) {
            if (!(*list)[i].is_string()) {
                ui_.Report("credits.lines[" + std::to_string(i) + "]", "expected text; skipped");
                continue;
            }
            // The break goes before an entry and not after it, so the text does not end in an
            // empty line.
            if (!lines.empty()) lines += '\n';
            lines += (*list)[i].get<std::string>();
        }
    }
    text->text = lines;
    // The label cannot be null here, since text was taken from it; the rect is what the credits
    // component moves between the two heights.
    ending.credits = HandleOf(label->GetComponent<engine::RectTransform>());
    ending.creditsFrom = static_cast<float>(ui_.ReadNumber(*part, "credits", "from", 0, -kWorldLimit, kWorldLimit));
    ending.creditsTo = static_cast<float>(ui_.ReadNumber(*part, "credits", "to", 0, -kWorldLimit, kWorldLimit));
}

void EndingBuilder::Build() {
    ReadLength();
    BuildTown();
    GameObject& camera = world_.CreateObject("Main Camera");
    camera.AddComponent<platform::camera_rig::CameraBrain>()->defaultBlend = kShotBlend;
    GameObject& shot = world_.CreateObject("cutSceneShot");
    shot.AddComponent<platform::camera_rig::VirtualCamera>()->priority = 0;

    GameObject& timelineObject = MakeTimeline();
    if (const json* part = Member(content_, "", "shot", &json::is_object, "an object")) Track(shot, *part, "shot");
    else if (!content_.contains("shot")) Missing("shot", "the camera stands still");
    BuildHeroes();

    auto* ending = world_.CreateObject("EndingCredits").AddComponent<EndingCredits>();
    ending->length = length_;
    BuildCredits(*ending);
    // Switched on only now, after the shot's track has been added and the objects it plays with
    // exist.
    timelineObject.SetActive(true);
}

}  // namespace

void BuildEnding(engine::World& world, const fs::path& contentDir) { EndingBuilder(world, contentDir).Build(); }

}  // namespace game
