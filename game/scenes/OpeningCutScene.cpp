/*
 * Builds the opening story from OpeningCutScene.json and the game's heroes: figures with their
 * paths, the conversation, a skip button and the timeline that runs them. Build calls the parts in
 * a fixed order: the hero and the actors are entered in figures_, and activations and speakers
 * then look names up there. Timed effects are hung on one Timeline, whose object is switched on
 * last. An activation, actor or spoken line that cannot be used is skipped, and the rest of the
 * story is still built. At length_ the timeline loads the main menu scene.
 */
#include "game/scenes/OpeningCutScene.h"

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/ui/UI.h"
#include "game/gameplay/SceneNames.h"
#include "game/menus/DialogSystem.h"
#include "game/menus/StartCutScene.h"
#include "game/menus/TimeLineController.h"
#include "game/scenes/SceneContent.h"
#include "game/scenes/StoryBuilder.h"
#include "game/scenes/UiBuilder.h"
#include "platform/camera_rig/CameraRig.h"
#include "platform/timeline/Timeline.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using engine::HandleOf;
using engine::Vec3;
using nlohmann::json;
using platform::timeline::Timeline;

// Below the speakers' cameras (1 and up), so the conversation's camera takes over while it runs.
constexpr int kShotPriority = 0;
constexpr float kShotBlend = 1.5f;
constexpr Vec3 kActorSize{0.6f, 1.7f, 0.4f};

// Lives only for the one Build call, so what runs later, such as signals and button listeners,
// captures handles and not the builder itself.
class OpeningBuilder : StoryBuilder {
public:
    OpeningBuilder(engine::World& world, const fs::path& contentDir)
        : StoryBuilder(world, contentDir, "OpeningCutScene.json", kOpeningCutSceneLength) {}

    void Build();

private:
    void BuildHero();
    void BuildActors();
    void BuildActivations();
    void BuildDialogue();
    void BuildSkip(StartCutScene& start);

    GameObject* camera_ = nullptr;
    GameObject* hero_ = nullptr;
    std::map<std::string, GameObject*> figures_;  // the names activations and speakers refer to
};

// The heroes under one rig that the hero's path moves; TimeLineController shows the chosen
// one each time the rig is shown and hands its avatar to the rig's animator.
void OpeningBuilder::BuildHero() {
    const GameContent& content = CachedGameContent(contentDir_ / "gameplay");
    hero_ = &world_.CreateObject("cutSceneHero");
    auto* rigAnimator = hero_->AddComponent<engine::Animator>();
    auto* cast = hero_->AddComponent<TimeLineController>();
    cast->parentAnimator = HandleOf(rigAnimator);
    for (std::size_t i = 0; i < content.heroes.size(); ++i) {
        GameObject& figure = world_.CreateObject("players[" + std::to_string(i) + "]", &hero_->transform());
        // The figures start hidden, so none of the heroes is on show until TimeLineController
        // picks one.
        figure.SetActive(false);
        AddRenderers(world_, figure, content.heroes[i].render);
        figure.AddComponent<engine::Animator>()->avatar.name = content.heroes[i].name;
        cast->playersList.push_back(HandleOf(&figure));
    }
    // Entered whether or not the hero has a path, so activations and speakers can name it either
    // way.
    figures_["hero"] = hero_;
    // Missing is called only when the key is absent. A "hero" that is no object passes both
    // branches, and Track is not called in either case.
    if (const json* part = Member(content_, "", "hero", &json::is_object, "an object"))
        Track(*hero_, *part, "hero");
    else if (!content_.contains("hero"))
        Missing("hero", "the hero stands at the origin");
}

void OpeningBuilder::BuildActors() {
    const json* actors = Member(content_, "", "actors", &json::is_array, "a list of actors");
    if (!actors) return;
    for (std::size_t i = 0; i < actors->size(); ++i) {
        const std::string at = "actors[" + std::to_string(i) + "]";
        const json& a = (*actors)[i];
        const json* name = a.is_object() ? Member(a, at, "name", &json::is_string, "a name") : nullptr;
        // A name must be new to figures_, which already holds "hero", so an actor called "hero" or
        // a second "guard" is skipped before an object is made for it.
        if (!name || name->get<std::string>().empty() || figures_.count(name->get<std::string>())) {
            ui_.Report(at, "needs an object with a name of its own; skipped");
            continue;
        }
        GameObject& actor = world_.CreateObject(name->get<std::string>());
        Vec3 size = kActorSize;
        if (a.contains("size"))
            if (auto s = ReadVec3(a, at, "size", 0, 100)) size = *s;
        // The figure stands on the actor's place: its body raised by half its height.
        GameObject& body = world_.CreateObject("body", &actor.transform());
        // At the default height of 1.7 the body sits at 0.85. Only this child is raised, while
        // Track is given the actor, so a path describes the point the figure stands on.
        body.transform().localPosition = {0, size.y / 2, 0};
        Render(body, engine::PrimitiveShape::Capsule, size, ReadColor(a, at, {0.9f, 0.75f, 0.3f, 1}));
        Track(actor, a, at);
        figures_[actor.name()] = &actor;
    }
}

// Turns each usable entry into one activation track: the named figure with its start and end. The
// figures must already be in figures_, and the timeline must exist.
void OpeningBuilder::BuildActivations() {
    const json* list = Member(content_, "", "activations", &json::is_array, "a list of activations");
    if (!list) return;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const std::string at = "activations[" + std::to_string(i) + "]";
        const json& a = (*list)[i];
        const json* object = a.is_object() ? Member(a, at, "object", &json::is_string, "a name") : nullptr;
        // A value that is no name and a name that no figure has both end as end(), so one test
        // covers them.
        const auto found = object ? figures_.find(object->get<std::string>()) : figures_.end();
        if (found == figures_.end()) {
            ui_.Report(at + ".object", "names no figure of the story (\"hero\" or an actor); skipped");
            continue;
        }
        const auto start = ReadTime(a, at, "start");
        const auto end = ReadTime(a, at, "end");
        if (!start || !end) continue;
        // Equal times pass: 4 to 4 is kept, while 5 to 4 is skipped.
        if (*end < *start) {
            ui_.Report(at + ".end", "ends before it starts; skipped");
            continue;
        }
        timeline_->activationTracks.push_back({HandleOf(found->second), *start, *end});
    }
}

// Makes the panel with its DialogSystem first and fills it from "dialogue" afterwards. The panel
// is hidden early and shown only by the signal pushed near the end, so each early return below
// leaves the conversation unseen.
void OpeningBuilder::BuildDialogue() {
    GameObject* panel = nullptr;
    bool built = false;  // the content's own panel
    if (const auto it = content_.find("ui"); it != content_.end()) panel = ui_.Build(*it);
    else Missing("ui", "the conversation shows no text");
    // A root of another name is not used as the panel. Then built stays false, so the labels and
    // NextButton are not searched for in the content's UI.
    if (panel && panel->name() != "dialogPanel") {
        ui_.Report("ui", "the root is not named \"dialogPanel\"; a plain panel is made");
        panel = nullptr;
    }
    if (!panel) {
        panel = &world_.CreateObject("dialogPanel");
        panel->AddComponent<engine::Canvas>();
    } else {
        built = true;
    }
    panel->SetActive(false);
    // The content's label, or (said once when the content has a panel) a plain one made here,
    // so the conversation still shows its lines.
    auto label = [&](const char* name) -> engine::Handle<engine::Text> {
        // With a plain panel no lookup is made, so its labels are added without a message.
        GameObject* o = built ? ui_.Find(name) : nullptr;
        engine::Text* text = o ? o->GetComponent<engine::Text>() : nullptr;
        if (o && !text) ui_.Report(name, "has no text label; a plain one is made");
        if (!text) text = world_.CreateObject(name, &panel->transform()).AddComponent<engine::Text>();
        return HandleOf(text);
    };
    auto* dialog = panel->AddComponent<DialogSystem>();
    dialog->camera = HandleOf(camera_);
    dialog->VirtualCamerasParent = HandleOf(&world_.CreateObject("VirtualCamerasParent", &panel->transform()));
    dialog->nameText = label("nameText");
    dialog->dialogText = label("dialogText");
    if (GameObject* next = built ? ui_.Find("NextButton") : nullptr) {
        if (auto* button = next->GetComponent<engine::Button>())
            button->onClick.AddListener([d = HandleOf(dialog)] {
                if (DialogSystem* s = d.Get()) s->NextButton();
            });
        else
            ui_.Report("NextButton", "no button; the lines move on by themselves only");
    }

    const json* part = Member(content_, "", "dialogue", &json::is_object, "an object");
    if (!part) {
        if (!content_.contains("dialogue")) Missing("dialogue", "nobody speaks");
        return;
    }
    dialog->cameraMovementSpeed = static_cast<float>(ui_.ReadNumber(*part, "dialogue", "cameraMovementSpeed", 1, 0, 10));
    if (const json* framing = part->contains("framing") ? Member(*part, "dialogue", "framing", &json::is_object, "an object") : nullptr) {
        SpeakerFraming& f = dialog->framing;
        // Reads one framing value, and only when its key is present. The field's current value is
        // passed as the fallback, so SpeakerFraming's own defaults stand for whatever is left out.
        const auto number = [&](const char* key, float& value, double low, double high) {
            if (framing->contains(key))
                value = static_cast<float>(ui_.ReadNumber(*framing, "dialogue.framing", key, value, low, high));
        };
        number("distance", f.distance, 0.3, 10);
        number("faceHeight", f.faceHeight, 0, 10);
        number("faceShare", f.faceShare, 0.1, 1);
        number("screenLift", f.screenLift, -0.9, 0.9);
    }
    if (const json* speakers = Member(*part, "dialogue", "speakers", &json::is_array, "a list of names")) {
        for (std::size_t i = 0; i < speakers->size(); ++i) {
            const json& s = (*speakers)[i];
            const auto found = s.is_string() ? figures_.find(s.get<std::string>()) : figures_.end();
            if (found == figures_.end())
                ui_.Report("dialogue.speakers[" + std::to_string(i) + "]", "names no figure of the story; nobody is framed");
            // An unknown name still takes a place, with an empty handle, so that later indexes
            // stay right: in ["hero", "nobody", "guard"] the guard remains speaker 2.
            dialog->characters.push_back(found == figures_.end() ? engine::Handle<GameObject>() : HandleOf(found->second));
        }
    }
    int badLines = 0;
    if (const json* lines = Member(*part, "dialogue", "lines", &json::is_array, "a list of lines")) {
        for (std::size_t i = 0; i < lines->size(); ++i) {
            const std::string at = "dialogue.lines[" + std::to_string(i) + "]";
            const json& l = (*lines)[i];
            const json* name = l.is_object() ? Member(l, at, "name", &json::is_string, "text") : nullptr;
            const json* text = l.is_object() ? Member(l, at, "text", &json::is_string, "text") : nullptr;
            const auto speaker = l.is_object() ? l.find("speaker") : l.end();
            // With two speakers, 0 and 1 are valid, while -1, 2 and 1.0 are refused. The check
            // needs characters to be filled already, and it comes before the cast to int below.
            const bool goodSpeaker = l.is_object() && speaker != l.end() && speaker->is_number_integer() &&
                                     speaker->get<long long>() >= 0 &&
                                     speaker->get<long long>() < static_cast<long long>(dialog->characters.size());
            if (!name || !text || !goodSpeaker) {
                ++badLines;
                ui_.Report(at, "needs a speaker (an index into dialogue.speakers), a name and a text; skipped");
                continue;
            }
            dialog->dialogs.push_back({static_cast<int>(speaker->get<long long>()), name->get<std::string>(), text->get<std::string>()});
        }
    }
    if (dialog->dialogs.empty()) {
        if (badLines == 0) ui_.Report("dialogue.lines", "no line to say; the conversation is left out");
        return;
    }
    // Without a usable start nothing shows the panel; without an end nothing here hides it again.
    const auto start = ReadTime(*part, "dialogue", "start");
    if (!start) return;
    engine::Handle<GameObject> shown = HandleOf(panel);
    timeline_->signals.push_back({*start, [shown] {
                                      if (GameObject* p = shown.Get()) p->SetActive(true);
                                  }});
    if (part->contains("end"))
        if (const auto end = ReadTime(*part, "dialogue", "end"))
            timeline_->signals.push_back({*end, [shown] {
                                              if (GameObject* p = shown.Get()) p->SetActive(false);
                                          }});
}

// The skip button, on a canvas of its own: the story ends at once as at its end.
void OpeningBuilder::BuildSkip(StartCutScene& start) {
    const auto it = content_.find("skip");
    if (it == content_.end()) {
        Missing("skip", "the story cannot be skipped");
        return;
    }
    GameObject* root = ui_.Build(*it);
    GameObject* skip = root ? ui_.Find("storySkipBtn") : nullptr;
    auto* button = skip ? skip->GetComponent<engine::Button>() : nullptr;
    // One test covers three cases: the UI was not built, it has no such element, or the element is
    // no button.
    if (!button) {
        ui_.Report("skip", "holds no button named \"storySkipBtn\"; the story cannot be skipped");
        return;
    }
    start.storySkipBtn = HandleOf(skip);
    button->onClick.AddListener([s = HandleOf(&start)] {
        if (StartCutScene* self = s.Get()) self->SkipStory();
    });
}

void OpeningBuilder::Build() {
    // Comes first because length_ is used below as the time of the story's end.
    ReadLength();

    BuildTown();
    camera_ = &world_.CreateObject("Main Camera");
    camera_->AddComponent<platform::camera_rig::CameraBrain>()->defaultBlend = kShotBlend;
    // The shot's path is put on this virtual camera and not on the main camera, which carries the
    // brain.
    GameObject& shot = world_.CreateObject("cutSceneShot");
    shot.AddComponent<platform::camera_rig::VirtualCamera>()->priority = kShotPriority;

    // Made inactive and shown last, so that it starts playing once every track is wired.
    GameObject& timelineObject = MakeTimeline();
    if (const json* part = Member(content_, "", "shot", &json::is_object, "an object")) Track(shot, *part, "shot");
    else if (!content_.contains("shot")) Missing("shot", "the camera stands still");

    // The first two calls fill figures_ and the last two look names up in it. An activation of
    // "guard" built before BuildActors would be skipped as unknown.
    BuildHero();
    BuildActors();
    BuildActivations();
    BuildDialogue();

    // The end of the story: on to the main menu (only a first showing gets there; a later visit
    // has passed on at its first frame).
    timeline_->signals.push_back({length_, [t = HandleOf(timeline_)] {
                                      // The builder no longer exists when this runs, so the scene
                                      // is loaded through the timeline's own world.
                                      if (Timeline* self = t.Get()) self->world().LoadScene(kSceneNameMainMenu);
                                  }});
    // Made whether or not there is a skip button; BuildSkip only adds the button's handle and
    // listener to it.
    auto* start = world_.CreateObject("StartCutScene").AddComponent<StartCutScene>();
    BuildSkip(*start);
    timelineObject.SetActive(true);
}

}  // namespace

// The builder is a temporary that ends with this statement; what stays is what it has put into the
// world.
void BuildOpeningCutScene(engine::World& world, const fs::path& contentDir) { OpeningBuilder(world, contentDir).Build(); }

}  // namespace game
