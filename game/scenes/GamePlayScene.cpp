/*
 * Builds the whole playable level scene in one pass: sound, town, screens, heroes, vehicles,
 * missions with their cut scenes and enemies, and at last the controller that ties them together.
 * One builder object carries the state between the steps: each step leaves pointers to what it
 * made in members, and later steps wire those into components as handles, so the order in Build
 * matters. Geometry and missions come from the cached game content, while the screens, camera
 * framing and fall height come from GamePlay.json. Most groups are made inactive and handed over
 * by handle. Faulty screen entries are reported and the build carries on with a default or without
 * the piece.
 */
#include "game/scenes/GamePlayScene.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/SkinnedMeshRenderer.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/UI.h"
#include "game/gameplay/Constant.h"
#include "game/gameplay/CutSceneController.h"
#include "game/gameplay/CutSceneShots.h"
#include "game/gameplay/DemoJetPack.h"
#include "game/gameplay/DrivenVehicleStandIn.h"
#include "game/gameplay/DropCheckPoint.h"
#include "game/gameplay/EnemyFighter.h"
#include "game/gameplay/EnemyHealthBar_.h"
#include "game/gameplay/GameController_.h"
#include "game/gameplay/HealthUp_Script.h"
#include "game/gameplay/HeroHealth.h"
#include "game/gameplay/HeroPunch.h"
#include "game/gameplay/HeroRevive.h"
#include "game/gameplay/HeroSounds.h"
#include "game/gameplay/LevelContent.h"
#include "game/gameplay/LevelManager.h"
#include "game/gameplay/MinimapGuide.h"
#include "game/gameplay/ObjectiveMarker.h"
#include "game/gameplay/Pause.h"
#include "game/gameplay/PikUpAndDropCheck.h"
#include "game/gameplay/PlayerMateriallHandler.h"
#include "game/gameplay/SoundClips.h"
#include "game/gameplay/SoundController.h"
#include "game/gameplay/SoundListener.h"
#include "game/gameplay/VehicleSounds.h"
#include "game/menus/CutSceneMessages.h"
#include "game/menus/UITextTypeWriter.h"
#include "game/scenes/AdsScreens.h"
#include "game/scenes/AmbientLifeScene.h"
#include "game/scenes/CameraTuning.h"
#include "game/scenes/SceneContent.h"
#include "game/scenes/TownDecoration.h"
#include "game/scenes/UiBuilder.h"
#include "game/session/GameSession.h"
#include "platform/camera_rig/CameraRig.h"
#include "platform/camera_rig/ThinOccluder.h"
#include "platform/locomotion/InputNames.h"
#include "platform/locomotion/OrbitCamera.h"
#include "platform/locomotion/ThirdPersonController.h"
#include "platform/locomotion/VirtualButton.h"
#include "platform/locomotion/VirtualJoystick.h"
#include "platform/minimap/Minimap.h"
#include "platform/timeline/Timeline.h"
#include "platform/vehicle/DrivingControls.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleController.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using engine::HandleOf;

// Above every other virtual camera of the scene, so the cut scene's shot is live while shown.
constexpr int kCutSceneShotPriority = 100;
// The hero part that places and colours the folding jetpack.
constexpr const char* kJetPackPart = "jetpack";
// The exhaust nozzle; the flame and smoke themselves are particles (assets/render/particles.json).
constexpr engine::Color kFlameColor{0.28f, 0.29f, 0.32f, 1};
// The folded jetpack's height and depth, of the unfolded one's.
constexpr float kFoldedHeight = 0.35f;
constexpr float kFoldedDepth = 0.5f;

// Lives only for the duration of one build. The listeners and callbacks it installs therefore
// capture handles or plain values and never `this`; a new one must do the same, or it would point
// at a destroyed builder once the scene runs.
class SceneBuilder {
public:
    SceneBuilder(engine::World& world, const AppSettings& settings, const fs::path& contentDir)
        : world_(world), settings_(settings), contentDir_(contentDir),
          content_(CachedGameContent(contentDir / "gameplay")), ui_(world, (contentDir / "scenes" / "GamePlay.json").string()) {}

    void Build();

private:
    // Without a parent the object stands at the world's root. An inactive object is switched off
    // straight after its creation, before the caller adds components or children to it.
    GameObject& Make(const std::string& name, GameObject* parent = nullptr, bool active = true) {
        GameObject& o = world_.CreateObject(name, parent ? &parent->transform() : nullptr);
        if (!active) o.SetActive(false);
        return o;
    }
    static void Place(GameObject& o, const Pose& pose) {
        o.transform().localPosition = pose.position;
        o.transform().localRotation = pose.Rotation();
    }
    void Render(GameObject& object, const RenderDesc& render) { AddRenderers(world_, object, render); }
    void StaticBox(GameObject& object, engine::Vec3 size, bool trigger);

    void BuildTown();
    void BuildGround(GameObject& ground);
    void BuildSound();
    void BuildUi();
    void BuildJetPack(GameObject& hero, const std::optional<RenderPart>& look,
                      const std::vector<std::shared_ptr<engine::Material>>& materials);
    void BuildHeroes();
    void BuildVehicles();
    void BuildLevels();
    void BuildCutScene(GameObject& scene, const LevelData& level, const char* key, const CutSceneData& data, float length,
                       const std::vector<std::string>& props);
    GameObject& BuildEnemies(GameObject& root, const EnemySquadData& squad);
    void BuildController();
    void BuildMinimapGuide(platform::minimap::Minimap& minimap);
    GameObject* Ui(const char* name) { return ui_.Find(name); }
    // Gives an empty handle when the screens hold no such element, so the optional parts of the UI
    // can be wired without a check at each use. Nothing is reported here.
    template <class T>
    engine::Handle<T> UiComponent(const char* name) {
        GameObject* o = Ui(name);
        return o ? HandleOf(o->GetComponent<T>()) : engine::Handle<T>();
    }

    engine::World& world_;
    const AppSettings& settings_;
    fs::path contentDir_;
    const GameContent& content_;
    UiBuilder ui_;

    // The pointers from here on are empty until their step has run, and they serve only while the
    // scene is being built. Components that need these objects later are given handles made from
    // them.
    GameObject* environment_ = nullptr;
    GameObject* rig_ = nullptr;
    GameObject* ambulance_ = nullptr;
    Pause* pause_ = nullptr;
    float miniMapViewSize_ = 40;
    HeroRevive* revive_ = nullptr;
    LevelManager* levels_ = nullptr;
    SoundController* sound_ = nullptr;
    platform::locomotion::OrbitCamera* orbit_ = nullptr;
    // Heroes and vehicles copy this value when they are made, so BuildUi, which reads it, has to
    // run before both.
    float fallFloorHeight_ = kDefaultFallFloorHeight;  // from the scene's content, read with the UI
    std::optional<nlohmann::json> cameras_;             // the content's camera framing, read with the UI
    std::vector<GameObject*> heroes_, vehicles_, respawns_;
};

// The object's origin becomes the middle of the box's base, not its centre: a box 3 m high placed
// at y = 0 has its centre at 1.5 and its top at 3. Code that places a box by its top has to
// subtract the full height.
void SceneBuilder::StaticBox(GameObject& object, engine::Vec3 size, bool trigger) {
    auto* box = object.AddComponent<engine::BoxCollider>();
    box->size = size;
    box->center = {0, size.y / 2, 0};
    box->isTrigger = trigger;
}

void SceneBuilder::BuildGround(GameObject& ground) {
    const TownData& town = content_.town;
    // The ground is solid but for the water: the rectangle between the water volumes' edges is
    // cut into cells, and those not under water are slabs 1 m thick; under each water volume a
    // bed holds what sinks, so a car that leaves the road there goes in.
    const float hx = town.groundSize.x / 2, hz = town.groundSize.y / 2;
    // The edges start with the ground's own border and gain two per water volume on each axis. On
    // ground 100 m wide, water 20 m wide at x = 10 adds 0 and 20, giving the columns -50 to 0, 0
    // to 20 and 20 to 50.
    std::vector<float> xs{-hx, hx}, zs{-hz, hz};
    for (const WaterVolume& w : town.water) {
        for (float x : {w.position.x - w.size.x / 2, w.position.x + w.size.x / 2}) xs.push_back(std::clamp(x, -hx, hx));
        for (float z : {w.position.z - w.size.z / 2, w.position.z + w.size.z / 2}) zs.push_back(std::clamp(z, -hz, hz));
    }
    for (auto* edges : {&xs, &zs}) {
        std::sort(edges->begin(), edges->end());
        // Clamping and touching volumes yield equal edges: water from 35 to 55 on that ground is
        // cut at 50, which is already the border. Duplicates would make slabs of zero width;
        // unique drops only neighbours, hence the sort before it.
        edges->erase(std::unique(edges->begin(), edges->end()), edges->end());
    }
    int cells = 0;
    for (std::size_t i = 0; i + 1 < xs.size(); ++i)
        for (std::size_t j = 0; j + 1 < zs.size(); ++j) {
            const engine::Vec3 middle{(xs[i] + xs[i + 1]) / 2, 0, (zs[j] + zs[j + 1]) / 2};
            // Testing the middle is enough: every water edge inside the ground is also a cut line,
            // so a cell lies wholly inside a volume's rectangle or wholly outside it. Water whose
            // base is at or above 0 stands on the ground and leaves the slab under it solid.
            bool wet = false;
            for (const WaterVolume& w : town.water)
                wet = wet || (std::fabs(middle.x - w.position.x) < w.size.x / 2 && std::fabs(middle.z - w.position.z) < w.size.z / 2 &&
                              w.position.y < 0);
            if (wet) continue;
            GameObject& cell = Make("groundCell[" + std::to_string(cells++) + "]", &ground);
            // The cell's height is 0 relative to the ground object, which BuildTown puts at -1, so
            // the slab 1 m thick has its top at world height 0.
            cell.transform().localPosition = middle;
            StaticBox(cell, {xs[i + 1] - xs[i], 1, zs[j + 1] - zs[j]}, false);
        }
    for (const WaterVolume& w : town.water) {
        if (w.position.y >= 0) continue;  // standing on the ground: nothing to hold
        // The bed hangs from the environment and not from the ground, whose 1 m drop would be
        // added to it. Its base lies 1 m under the volume's base and it is 1 m thick: water based
        // at -3 gets a bed from -4 to -3.
        GameObject& bed = Make(w.name + "Bed", environment_);
        bed.transform().localPosition = w.position - engine::Vec3{0, 1, 0};
        StaticBox(bed, {w.size.x, 1, w.size.z}, false);
    }
}

void SceneBuilder::BuildTown() {
    const TownData& town = content_.town;
    // The two layer names are registered before anything else, because the water and the landing
    // markers further down look their layers up by name.
    if (auto* physics = world_.GetSystem<engine::PhysicsSystem>()) {
        physics->SetLayerName(kLayerLiquidIndex, std::string(kLayerLiquid));
        physics->SetLayerName(kLayerGreenCPIndex, std::string(kLayerGreenCP));
    }
    // The town's root starts inactive and stays so through the build; the controller is given a
    // handle to it in BuildController.
    environment_ = &Make("environment", nullptr, false);
    GameObject& ground = Make("ground", environment_);
    ground.transform().localPosition = {0, -1, 0};
    Render(ground, town.groundRender);
    BuildGround(ground);

    GameObject& roads = Make("roads", environment_);
    for (std::size_t i = 0; i < town.roads.segments.size(); ++i) {
        const RoadSegment& s = town.roads.segments[i];
        // A segment that names a node outside the list is passed over. The index i still counts
        // it, so the names road[i] match the content's numbering and may have gaps.
        if (s.from < 0 || s.to < 0 || static_cast<std::size_t>(s.from) >= town.roads.nodes.size() ||
            static_cast<std::size_t>(s.to) >= town.roads.nodes.size())
            continue;
        const engine::Vec3 a = town.roads.nodes[static_cast<std::size_t>(s.from)].position;
        const engine::Vec3 b = town.roads.nodes[static_cast<std::size_t>(s.to)].position;
        const float ha = RoadEndHeight(town.roads, s, s.from), hb = RoadEndHeight(town.roads, s, s.to);
        const engine::Vec3 d = b - a;
        // This is the horizontal length only. The height difference comes from RoadEndHeight, not
        // from the nodes, and enters through the pitch. Two ends at the same spot on the plan have
        // no direction, and dividing by this length below would fail, so they are skipped.
        const float length = std::sqrt(d.x * d.x + d.z * d.z);
        if (length <= 0) continue;
        // Half a width on past an end fills the junction there; the box is a slab whose top
        // runs from one end's surface height to the other's.
        const float pastFrom = ReachesPastEnd(town.roads, i, s.from) ? s.width / 2 : 0;
        const float pastTo = ReachesPastEnd(town.roads, i, s.to) ? s.width / 2 : 0;
        const engine::Vec3 along{d.x / length, 0, d.z / length};
        const float pitch = std::atan2(hb - ha, length);
        // The slab runs along the slope, so it is longer than its plan: 40 m with a rise of 9 m
        // gives 40 / cos(pitch) = 41 m. If the road is 8 m wide and reaches past its far end only,
        // 4 m are added, making 45.
        const float slab = length / std::cos(pitch) + pastFrom + pastTo;
        const float thickness = 0.2f;
        // The overlaps shift the centre when they differ. In the same example it is (40 + 4 - 0) /
        // 2 = 22 m from `a`, where the surface height has risen by 9 * 22 / 40 = 4.95 m.
        const float middle = (length + pastTo - pastFrom) / 2;  // from `a`, along the road
        const engine::Vec3 top = engine::Vec3{a.x, ha, a.z} + along * middle + engine::Vec3{0, (hb - ha) * middle / length, 0};
        GameObject& road = Make("road[" + std::to_string(i) + "]", &roads);
        // Euler takes degrees, hence the factor 57.29578 from radians. The pitch is negated so
        // that a road whose far end is higher tilts its forward axis upwards.
        const engine::Quat turn = engine::Quat::Euler(-pitch * 57.29578f, std::atan2(d.x, d.z) * 57.29578f, 0);
        // StaticBox stands the box on its origin: the origin is the middle of the slab's base.
        road.transform().localPosition = top - turn * engine::Vec3{0, thickness, 0};
        road.transform().localRotation = turn;
        StaticBox(road, {s.width, thickness, slab}, false);
        // The mesh is centred on its object: a child lifts it onto the collider's slab.
        GameObject& surface = Make("surface", &road);
        surface.transform().localPosition = {0, thickness / 2, 0};
        auto* mesh = surface.AddComponent<engine::MeshRenderer>();
        mesh->size = {s.width, thickness, slab};
        const auto mats = MaterialsOf(town.roads.render, "road");
        // Segments with a raised deck take the second road material and the others the first. If
        // the content supplies too few materials, the mesh is left with what it had.
        const std::size_t m = s.deckHeight > 0 ? 1 : 0;
        if (m < mats.size()) mesh->SetSharedMaterials(engine::Renderer::MaterialList{mats[m]});
    }
    for (const BoxVolume& b : town.buildings) {
        GameObject& o = Make(b.name, environment_);
        o.transform().localPosition = b.position;
        StaticBox(o, b.size, false);
        Render(o, b.render);
    }
    for (const WaterVolume& w : town.water) {
        GameObject& o = Make(w.name, environment_);
        o.transform().localPosition = w.position;
        if (auto* physics = world_.GetSystem<engine::PhysicsSystem>()) o.layer = physics->NameToLayer(w.layer);
        // Water and the landing markers below are triggers: bodies pass into them and the contact
        // can be noticed, while the beds and slabs do the carrying.
        StaticBox(o, w.size, true);
        Render(o, w.render);
    }
    for (const LandingMarker& m : town.landingMarkers) {
        GameObject& o = Make(m.name, environment_);
        o.transform().localPosition = m.position;
        if (auto* physics = world_.GetSystem<engine::PhysicsSystem>()) o.layer = physics->NameToLayer(m.layer);
        StaticBox(o, m.size, true);
        Render(o, m.render);
    }
    // Windows, roofs, pavements, street furniture and landmarks: drawn only, made at the first draw.
    AddTownDecoration(world_, *environment_, content_, contentDir_ / "gameplay" / "towndecor.json");
    // The respawn points stand at the world's root, outside the environment, so switching the town
    // off does not switch them off. Their order follows the content.
    for (std::size_t i = 0; i < town.respawnPoints.size(); ++i) {
        GameObject& o = Make("respwanPositions[" + std::to_string(i) + "]");
        Place(o, town.respawnPoints[i]);
        respawns_.push_back(&o);
    }
}

void SceneBuilder::BuildSound() {
    // A sound controller already in the world is kept, and sound_ then stays null. Later steps
    // therefore ask for instance_ again and do not rely on the member.
    if (SoundController::instance_(world_)) return;
    sound_ = Make("SoundController").AddComponent<SoundController>();
    CachedSoundClips(contentDir_ / "audio" / "clips.json").AssignTo(*sound_);
}

// Reads the scene document, builds the screens and wires them to Pause and HeroRevive on the UI
// root. A document that cannot be loaded still yields an empty root with both components, since
// later steps use pause_ and revive_ without checking them. The order inside matters too: handles
// are copied from one field to another, so a field must be filled before it is passed on.
void SceneBuilder::BuildUi() {
    const fs::path file = contentDir_ / "scenes" / "GamePlay.json";
    const auto document = LoadContent(file);
    GameObject* root = nullptr;
    if (document) {
        // Below the floor the player has fallen out of the town (off its edge) and is brought
        // back as from water; well below the ground and the water beds.
        fallFloorHeight_ = static_cast<float>(
            ui_.ReadNumber(*document, "", "fallFloorHeight", kDefaultFallFloorHeight, -10000, -10));
        // Half the height of the ground the minimap shows, in metres.
        miniMapViewSize_ = static_cast<float>(ui_.ReadNumber(*document, "", "miniMapViewSize", miniMapViewSize_, 5, 1000));
        // Only copied here, because the cameras do not exist yet; BuildController applies the
        // framing once both have been made.
        if (const auto it = document->find("cameras"); it != document->end()) cameras_ = *it;
        if (const auto it = document->find("ui"); it != document->end())
            root = ui_.Build(*it);
        else
            ui_.Report("ui", "missing; the level has no screens");
    }
    if (!root || root->name() != "UI") {
        if (root) ui_.Report("ui", "the root is not named \"UI\"; an empty UI root is made");
        root = &Make("UI");
    }
    pause_ = root->AddComponent<Pause>();
    revive_ = root->AddComponent<HeroRevive>();
    revive_->pause = HandleOf(pause_);
    // Binds a Pause field to the element of the given name. An element the screens lack leaves the
    // field's handle empty, without a report.
    auto field = [&](engine::Handle<GameObject>& slot, const char* name) { slot = HandleOf(Ui(name)); };
    field(pause_->gameOver, "gameOver");
    field(pause_->gameComplete, "gameComplete");
    field(pause_->pausePanel, "pausePanel");
    field(pause_->objectiveWait, "objectiveWait");
    field(pause_->scutSceneSkipBtn, "scutSceneSkipBtn");
    field(pause_->completepanel, "completepanel");
    field(pause_->fadeInOut, "fadeInOut");
    field(pause_->watchVideoForRevive, "watchVideoForRevive");
    field(pause_->pauseButton, "pauseButton");
    field(pause_->okBtn, "okBtn");
    field(pause_->miniMap, "miniMap");
    field(pause_->Loading_img, "Loading_img");
    field(pause_->TextLoading, "TextLoading");
    field(pause_->controlsEnable, "controlsEnable");
    field(pause_->rateUsPanel, "rateUsPanel");
    field(pause_->eventSystemObject, "eventSystemObject");
    pause_->loadingBar = UiComponent<engine::Image>("loadingBar");
    pause_->TextIndicator = UiComponent<engine::Text>("TextIndicator");
    pause_->storyText = UiComponent<engine::Text>("storyText");
    if (engine::Text* story = pause_->storyText.Get()) {
        auto* typewriter = story->gameObject().AddComponent<UITextTypeWriter>();
        // The typewriter shares the handle that the field list above has filled, so this has to
        // come after the okBtn entry.
        typewriter->okBtn = pause_->okBtn;
    }
    pause_->storeWebAddress = settings_.storeWebAddress;
    // One text per level in the content's order, which is also the order of the level manager's
    // lists.
    for (const LevelData& level : content_.levels) pause_->missionTexts.push_back(level.missionText);
    pause_->soundController = engine::HandleOf(SoundController::instance_(world_));

    // The on-foot controls write the hero's input; the driving controls the car's.
    if (GameObject* stick = Ui("joystick")) stick->AddComponent<platform::locomotion::VirtualJoystick>();
    // The second pad is the same joystick component with its axes renamed to the analog pair; with
    // the default names it would write to the same axes as the movement stick.
    if (GameObject* pad = Ui("orbitPad")) {
        auto* orbitPad = pad->AddComponent<platform::locomotion::VirtualJoystick>();
        orbitPad->horizontalAxisName = platform::locomotion::kAnalogXAxis;
        orbitPad->verticalAxisName = platform::locomotion::kAnalogYAxis;
    }
    // The input names double as element names: an on-screen button carries the very name of the
    // input it presses, so renaming one in the screens cuts it off from the controls.
    for (const char* name : {platform::locomotion::kJumpButton, platform::locomotion::kFlyButton,
                             platform::locomotion::kDescendButton, platform::locomotion::kPunchButton})
        if (GameObject* o = Ui(name)) o->AddComponent<platform::locomotion::VirtualButton>()->buttonName = name;
    if (GameObject* driving = Ui("rccControls")) platform::vehicle::AddDrivingControls(*driving);

    // Buttons no field refers to are named after the operation they call.
    const std::vector<std::pair<const char*, void (Pause::*)()>> operations{
        {"okBtn", &Pause::ObjectiveWait_Off},   {"pauseButton", &Pause::PausePanel},
        {"scutSceneSkipBtn", &Pause::SkipCutScene}, {"Resume", &Pause::Resume},
        {"NextLevel", &Pause::NextLevel},       {"Retry_OnComplet", &Pause::Retry_OnComplet},
        {"Home", &Pause::Home},                 {"RateUsPanel_Off", &Pause::RateUsPanel_Off},
        {"GoTorateUS_OnComplete", &Pause::GoTorateUS_OnComplete}, {"RateUsPanel", &Pause::RateUsPanel},
    };
    engine::Handle<Pause> pause = HandleOf(pause_);
    // Connects a named button to an operation on Pause. The handle and the call are captured by
    // value, because the listener runs long after this function has returned, and the handle is
    // resolved at each click so that a destroyed Pause is left alone.
    auto listen = [&](const char* name, std::function<void(Pause&)> call) {
        GameObject* o = Ui(name);
        auto* button = o ? o->GetComponent<engine::Button>() : nullptr;
        if (!button) {
            ui_.Report(name, "no button; the screen cannot call it");
            return;
        }
        button->onClick.AddListener([pause, call] {
            if (Pause* p = pause.Get()) call(*p);
        });
    };
    for (const auto& [name, op] : operations) listen(name, [op](Pause& p) { (p.*op)(); });
    listen("Retry(false)", [](Pause& p) { p.Retry(false); });
    listen("Retry(true)", [](Pause& p) { p.Retry(true); });
    // The revive panel's buttons.
    for (auto [name, op] : {std::pair{"reviveWatchVideo", &HeroRevive::WatchVideo}, std::pair{"reviveDecline", &HeroRevive::Decline}}) {
        // These two act on HeroRevive, which listen cannot serve since it passes a Pause. The
        // pattern is the same: a handle resolved at the click and a report if the button is
        // missing.
        engine::Handle<HeroRevive> revive = HandleOf(revive_);
        GameObject* o = Ui(name);
        if (auto* button = o ? o->GetComponent<engine::Button>() : nullptr)
            button->onClick.AddListener([revive, op] {
                if (HeroRevive* r = revive.Get()) (r->*op)();
            });
        else
            ui_.Report(name, "no button; the screen cannot call it");
    }
    for (bool state : {true, false})
        listen(state ? "HomeBtnAnayltics(true)" : "HomeBtnAnayltics(false)", [state](Pause& p) {
            // Both variants go on to Home and differ only in the flag reported first, so the call
            // with the flag has to stay ahead of it.
            p.HomeBtnAnayltics(state);
            p.Home();
        });
}

// Adds the folding pack and its exhaust to a hero. `look` is the hero's "jetpack" part when the
// content has one; without it the pack gets a fixed place on the back and a default size. The pack
// shares the materials of the hero's body.
void SceneBuilder::BuildJetPack(GameObject& hero, const std::optional<RenderPart>& look,
                                const std::vector<std::shared_ptr<engine::Material>>& materials) {
    auto* demo = hero.AddComponent<DemoJetPack>();
    GameObject& pack = Make("jetpack", &hero);
    auto* skin = pack.AddComponent<engine::SkinnedMeshRenderer>();
    if (look) {
        pack.transform().localPosition = look->offset;
        pack.transform().localRotation = engine::Quat::Euler(look->rotation.x, look->rotation.y, look->rotation.z);
        ShapeRenderer(*skin, *look, materials);
    } else {
        pack.transform().localPosition = {0, 1.3f, -0.26f};
        skin->size = {0.4f, 0.5f, 0.2f};
    }
    // A scale of zero keeps the pack and whatever hangs from it out of sight until something
    // scales it up.
    pack.transform().localScale = {0, 0, 0};
    // Its one blend shape unfolds it: folded, it lies short and flat against the back; at weight
    // 100 it has the content's size.
    const engine::Vec3 open = skin->size;
    // With the default size of 0.4 x 0.5 x 0.2 the folded pack is 0.4 x 0.175 x 0.1, and the blend
    // shape adds 0 x 0.325 x 0.1 at full weight. `open` has to be saved first, as the size is
    // overwritten here.
    skin->size = {open.x, open.y * kFoldedHeight, open.z * kFoldedDepth};
    skin->SetBlendShapeCount(1);
    skin->SetBlendShapeSizeChange(0, open - skin->size);
    auto* openClose = pack.AddComponent<JetPackOpenClose>();
    // The exhaust comes out under the pack, as long as the pack is high.
    GameObject& flame = Make("flame", &pack, false);
    // Measured from the unfolded height: a pack 0.5 m high puts the flame's centre 0.25 + 0.25 =
    // 0.5 m below the pack's own.
    flame.transform().localPosition = {0, -open.y / 2 - 0.25f, 0};
    auto* flameMesh = flame.AddComponent<engine::MeshRenderer>();
    flameMesh->shape = engine::PrimitiveShape::Cylinder;
    flameMesh->size = {0.16f, 0.4f, 0.16f};
    flameMesh->SetSharedMaterials({std::make_shared<engine::Material>("flame", kFlameColor)});
    flameMesh->castShadows = false;
    auto* fire = flame.AddComponent<JetPackFireN::JetPackFire>();
    // The pack and the fire refer to each other, and the hero's demo component refers to both, so
    // both must exist before any of these links is set.
    openClose->m_JetPackFire = HandleOf(fire);
    fire->m_JetPack = HandleOf(openClose);
    demo->m_JetPackFire = HandleOf(fire);
    demo->m_JetPack = HandleOf(openClose);
}

// Makes all heroes of the content, inactive, under one rig with the orbit camera, and leaves the
// stored choice in the look handler. It needs BuildUi to have run: the revive component, the
// health bar and the fall height are taken from there.
void SceneBuilder::BuildHeroes() {
    rig_ = &Make("playerAndCamera");
    auto* looks = rig_->AddComponent<PlayerMateriallHandler>();
    auto material = [](const NamedMaterial& m) {
        return std::make_shared<engine::Material>(m.name, engine::Color{m.color.r, m.color.g, m.color.b, m.color.a});
    };
    // Filled for all heroes in content order, so a hero's index also finds its materials. Each
    // hero needs two, as at() throws on a shorter list.
    for (const HeroData& data : content_.heroes)
        looks->mat1.push_back({material(data.materials.at(0)), material(data.materials.at(1))});
    orbit_ = Make("orbitCamera", rig_).AddComponent<platform::locomotion::OrbitCamera>();
    for (const HeroData& data : content_.heroes) {
        GameObject& hero = Make("players[" + std::to_string(heroes_.size()) + "]", rig_, false);
        hero.tag = "Player";
        auto* capsule = hero.AddComponent<engine::CapsuleCollider>();
        capsule->radius = 0.4f;
        capsule->height = data.height;
        capsule->center = {0, data.height / 2, 0};  // the start points are the hero's feet
        auto* body = hero.AddComponent<engine::Rigidbody>();
        body->mass = 70;
        hero.AddComponent<platform::locomotion::ThirdPersonController>()->flyingSpeed = data.flySpeed;
        hero.AddComponent<PikUpAndDropCheck>()->fallFloorHeight = fallFloorHeight_;
        hero.AddComponent<HeroSounds>();
        hero.AddComponent<HealthUp_Script>();
        auto* health = hero.AddComponent<HeroHealth>();
        health->maxHitPoints = health->hitPoints = kHeroHitPoints;
        health->healthFill = UiComponent<engine::Image>("heroHealthFill");
        // The callback refers to the health component that holds it, through a handle like the
        // revive one, and does nothing unless both are still alive.
        health->onDeath = [revive = HandleOf(revive_), self = HandleOf(health)] {
            HeroRevive* r = revive.Get();
            HeroHealth* h = self.Get();
            if (r && h) r->OnHeroDown(*h);
        };
        hero.AddComponent<HeroPunch>();
        // The figure: `body` (child 1, the skinned mesh the look handler dresses in the hero's
        // pair of materials) is the first part, the torso, and the other parts hang from it. A
        // part named "jetpack" is no part of the body: it is the folding pack's place, size and
        // colour.
        RenderDesc figure = data.render;
        std::optional<RenderPart> packLook;
        // The pack's part is taken out of a copy of the render description, so the cached content
        // stays whole for the next build. The erased part is kept in packLook.
        std::erase_if(figure.parts, [&](const RenderPart& p) {
            if (p.name != kJetPackPart) return false;
            packLook = p;
            return true;
        });
        const auto materials = MaterialsOf(figure, "body");
        // The pack is made before the body on purpose: it becomes child 0 and leaves `body` as
        // child 1, the place where the look handler expects it. Swapping the two lines or adding a
        // child ahead of them would dress the wrong object.
        BuildJetPack(hero, packLook, materials);
        GameObject& look = Make("body", &hero);
        if (!data.render.model.empty()) {
            auto* model = AddModel(hero, data.render.model);
            model->standIns = {engine::HandleOf(&look)};
            // With a model, the pack is attached to its "chest" so that it goes along with the
            // figure. The pack is found by name among the hero's children, which works because
            // BuildJetPack has already run.
            for (engine::Transform* child : hero.transform().children())
                if (child->gameObject().name() == kJetPackPart) model->attachments.push_back({engine::HandleOf(&child->gameObject()), "chest"});
            figure.model.clear();  // the parts below stand in for the hero's model
        }
        auto* skin = look.AddComponent<engine::SkinnedMeshRenderer>();
        if (!figure.parts.empty()) {
            // Copied and not referenced: the erase on the next line moves the other parts forward,
            // and a reference would then show the next part.
            const RenderPart torso = figure.parts.front();
            figure.parts.erase(figure.parts.begin());
            const engine::Quat turn = engine::Quat::Euler(torso.rotation.x, torso.rotation.y, torso.rotation.z);
            look.transform().localPosition = torso.offset;
            look.transform().localRotation = turn;
            ShapeRenderer(*skin, torso, materials);
            // The content gives part offsets from the hero's feet, but the parts now hang from the
            // torso, so they are converted to its space. With an unturned torso at height 1.1, a
            // head at 1.6 ends up at 0.5.
            for (RenderPart& p : figure.parts) p.offset = turn.Inverse() * (p.offset - torso.offset);
            if (!figure.parts.empty()) {
                // The limbs under a child of their own, so no part shares the torso's object.
                GameObject& limbs = Make("parts", &look);
                Render(limbs, figure);
            }
        }
        heroes_.push_back(&hero);
    }
    int c = engine::PlayerPrefs::GetInt(PrefKey::SelectedPlayer, 0);
    // The stored choice may come from other content; an index below 0 or past the last hero falls
    // back to hero 0. The cut scenes apply the same rule, so both show the same hero.
    if (c < 0 || c >= content_.HeroCount()) c = 0;
    looks->my_ = HandleOf(heroes_[static_cast<std::size_t>(c)]);
}

// Makes the selectable vehicles and the ambulance with one shared recipe, all inactive. Like the
// heroes they copy the fall height, so BuildUi comes first.
void SceneBuilder::BuildVehicles() {
    auto vehicle = [&](const std::string& name, const VehicleData& data) -> GameObject& {
        GameObject& v = Make(name, nullptr, false);
        // The origin is at the ground under the car (the start points stand on the road); the
        // body rides `kClearance` above it on its four suspension rays.
        constexpr float kClearance = 0.4f;
        auto* box = v.AddComponent<engine::BoxCollider>();
        box->size = data.size;
        box->center = {0, kClearance + data.size.y / 2, 0};
        v.AddComponent<engine::Rigidbody>()->mass = data.mass;
        auto* car = v.AddComponent<platform::vehicle::VehicleController>();
        car->topSpeed = data.topSpeed;
        // The wheels sit inside the body's corners, 0.2 m from the sides and 0.7 m from the ends.
        // A car 2 m wide and 4.5 m long gets x = 0.8 and z = 1.55, and y is 0.5, just above the
        // underside at 0.4. The order is the pair at +z and then the pair at -z, with -x first in
        // each.
        const float x = data.size.x / 2 - 0.2f, z = data.size.z / 2 - 0.7f, y = kClearance + 0.1f;
        car->wheelPositions = {{-x, y, z}, {x, y, z}, {-x, y, -z}, {x, y, -z}};
        v.AddComponent<DropCheckPoint>()->fallFloorHeight = fallFloorHeight_;
        v.AddComponent<VehicleSounds>();
        AddRenderers(world_, v, data.render, ModelMotion::Vehicle);
        return v;
    };
    for (std::size_t i = 0; i < content_.vehicles.size(); ++i)
        vehicles_.push_back(&vehicle("vehicles[" + std::to_string(i) + "]", content_.vehicles[i]));
    // Kept out of vehicles_, so that the list's indices stay those of the content's vehicles; the
    // controller gets the ambulance through a field of its own.
    ambulance_ = &vehicle("ambulance", content_.ambulance);
    ambulance_->GetComponent<VehicleSounds>()->siren = true;
}

// Builds one inactive root per level and fills the level manager's lists in step: LevelList,
// cutScenes, pickUpPoint and dropPoint each gain one entry per level, so one index fits all four.
// An early exit from the loop body between these additions would shift the later levels against
// each other.
void SceneBuilder::BuildLevels() {
    levels_ = Make("LevelManager").AddComponent<LevelManager>();
    for (const LevelData& level : content_.levels) {
        const std::size_t index = levels_->LevelList.size();
        GameObject& root = Make("LevelList[" + std::to_string(index) + "]", nullptr, false);
        levels_->LevelList.push_back(HandleOf(&root));
        Place(Make("heroStart", &root), level.heroStart);
        Place(Make("vehicleStart", &root), level.vehicleStart);
        GameObject& scenes = Make("cutScenes", &root);
        auto* cut = scenes.AddComponent<CutSceneController>();
        cut->firstCutSceneTime = level.firstCutSceneTime;
        cut->lastCutSceneTime = level.lastCutSceneTime;
        // Both cut scenes start switched off; the cut scene controller holds their handles
        // together with their lengths.
        GameObject& first = Make("firstCutScene", &scenes, false);
        GameObject& last = Make("lastCutScene", &scenes, false);
        cut->firstCutScene = HandleOf(&first);
        cut->lastCutScene = HandleOf(&last);
        GameObject& pikDrop = Make("pikDrop", &root);
        cut->pikDrop = HandleOf(&pikDrop);
        levels_->cutScenes.push_back(HandleOf(cut));

        GameObject& pick = Make("pickUpPoint", &pikDrop);
        Place(pick, level.pickUp.pose);
        pick.tag = level.pickUp.tag;
        StaticBox(pick, level.pickUp.size, false);
        AddRenderers(world_, pick, level.pickUp.PersonRender(), ModelMotion::Pose, level.pickUp.personPose);
        levels_->pickUpPoint.push_back(HandleOf(&pick));

        GameObject& drop = Make("dropPoint", &pikDrop);
        Place(drop, level.dropPoint.pose);
        drop.tag = level.dropPoint.tag;
        StaticBox(drop, level.dropPoint.size, false);
        Render(drop, level.dropPoint.render);
        levels_->dropPoint.push_back(HandleOf(&drop));

        std::vector<std::string> props;
        // Collects the names of all props seen in this level, including those common to every
        // level, because a cut scene may refer to either kind. Only the level's own props are
        // built here: one listed for levels 2 and 5 is made twice, once under each root. The
        // common ones are made once, after the loop.
        for (const Prop& prop : content_.town.props) {
            bool mine = prop.levels.empty();
            for (int n : prop.levels) mine = mine || n == level.number;
            if (mine) props.push_back(prop.name);
            if (prop.levels.empty() || !mine) continue;
            GameObject& o = Make(prop.name, &root);
            Place(o, prop.pose);
            AddRenderers(world_, o, prop.render, ModelMotion::Pose);  // a prop's model holds still
            if (prop.thinOccluder) o.AddComponent<platform::camera_rig::ThinOccluder>();
        }
        BuildCutScene(first, level, "firstCutScene", level.firstCutScene, level.firstCutSceneTime, props);
        BuildCutScene(last, level, "lastCutScene", level.lastCutScene, level.lastCutSceneTime, props);
        if (level.enemies) {
            // The squad waits hidden under the level; the opening cut scene shows its figures of
            // it and, at its EnableEnemies call, swaps them for the fighting squad.
            GameObject& squad = BuildEnemies(root, *level.enemies);
            // The figures hang from the opening cut scene and so appear and vanish with it, while
            // the real squad hangs from the level's root and can outlast the scene.
            GameObject& figures = Make("enemyFigures", &first);
            for (std::size_t i = 0; i < level.enemies->posts.size(); ++i) {
                GameObject& f = Make("enemyFigures[" + std::to_string(i) + "]", &figures);
                Place(f, level.enemies->posts[i]);
                Render(f, level.enemies->render);
            }
            auto* messages = first.AddComponent<CutSceneMessages>();
            messages->enemieEnable = HandleOf(&squad);
            messages->hulkDisable = HandleOf(&figures);
            // The timeline was put on this object by BuildCutScene, which must therefore have run
            // before this block.
            auto* timeline = first.GetComponent<platform::timeline::Timeline>();
            for (const CutSceneMessage& m : level.firstCutScene.messages)
                if (m.call == "EnableEnemies")
                    timeline->signals.push_back({m.time, [call = HandleOf(messages)] {
                                                     if (CutSceneMessages* c = call.Get()) c->EnableEnemies();
                                                 },
                                                 true});
        }
    }
    // Props without a level list belong to the town as a whole and go under the environment, where
    // they are shared by all levels.
    for (const Prop& prop : content_.town.props) {
        if (!prop.levels.empty()) continue;
        GameObject& o = Make(prop.name, environment_);
        Place(o, prop.pose);
        AddRenderers(world_, o, prop.render, ModelMotion::Pose);
        if (prop.thinOccluder) o.AddComponent<platform::camera_rig::ThinOccluder>();
    }
}

// Makes the squad as one inactive group, an enemy per post, all with the same look and fighting
// values. The caller switches the squad on as a whole through the returned group.
GameObject& SceneBuilder::BuildEnemies(GameObject& root, const EnemySquadData& squad) {
    GameObject& group = Make("enemies", &root, false);
    // The bar floats over the tallest part of the figure.
    float top = 1.8f;
    // 1.8 m is the least height assumed, even for a figure with lower parts. A part centred at 1.9
    // and 0.4 high raises the top to 2.1, which puts the bar at 2.45.
    for (const RenderPart& p : squad.render.parts) top = std::max(top, p.offset.y + p.size.y / 2);
    RenderDesc barLook;
    barLook.parts.push_back({"bar", ShapeKind::Box, {}, {0.9f, 0.12f, 0.06f}, {}, 0});
    barLook.colors.push_back({0.9f, 0.1f, 0.1f, 1});
    for (std::size_t i = 0; i < squad.posts.size(); ++i) {
        GameObject& enemy = Make("enemies[" + std::to_string(i) + "]", &group);
        enemy.tag = "Enemy";
        Place(enemy, squad.posts[i]);
        Render(enemy, squad.render);
        GameObject& bar = Make("healthImg", &enemy);
        bar.transform().localPosition = {0, top + 0.35f, 0};
        Render(bar, barLook);
        // Two components get the same bar, this one and the fighter below, so the object has to
        // exist before either is wired.
        enemy.AddComponent<EnemyHealthBar_>()->healthImg = HandleOf(&bar);
        auto* fighter = enemy.AddComponent<EnemyFighter>();
        fighter->maxHitPoints = fighter->hitPoints = squad.hitPoints;
        fighter->damage = squad.damage;
        fighter->attackInterval = squad.attackInterval;
        fighter->reach = squad.reach;
        fighter->sightRange = squad.sightRange;
        fighter->speed = squad.speed;
        fighter->healthBar = HandleOf(&bar);
    }
    return group;
}

// Fills one cut scene of a level with a timeline, a camera of its own, the actor at the pick-up
// and, if listed, the parked vehicle. `key` is the name used in error lines and `props` holds the
// names an activation may mention besides the figures. The timeline sits on `scene` itself, where
// BuildLevels looks for it to add signals.
void SceneBuilder::BuildCutScene(GameObject& scene, const LevelData& level, const char* key, const CutSceneData& data,
                                 float length, const std::vector<std::string>& props) {
    auto skip = [&](const std::string& field, const std::string& why) {
        engine::Log::Error(std::string("Content levels.json: level ") + std::to_string(level.number) + ": " + key + "." +
                           field + ": " + why + "; skipped");
    };
    auto* timeline = scene.AddComponent<platform::timeline::Timeline>();
    timeline->duration = length;

    // The real camera of the cut scene follows its shot, a virtual camera the camera track moves.
    auto* brain = Make("cutSceneCamera", &scene).AddComponent<platform::camera_rig::CameraBrain>();
    // With no blend the camera stands at the shot from the first frame and does not glide there
    // from elsewhere.
    brain->defaultBlend = 0;
    GameObject& shot = Make("cutSceneShot", &scene);
    shot.AddComponent<platform::camera_rig::VirtualCamera>()->priority = kCutSceneShotPriority;

    // The figures that act: the person in trouble (or the bomb) at the pick-up, moved by the
    // actor track, and the level's vehicle when the cut scene shows it.
    auto named = [&](const char* name) {
        // The figures are chosen by the activation list: an object that no activation mentions
        // counts as absent from the cut scene.
        for (const CutSceneActivation& a : data.activations)
            if (a.object == name) return true;
        return false;
    };
    // There is a single actor, and its name decides which activations will match it below. Once
    // "pickUpBomb" is listed the actor is the bomb, and an entry for "pickUpPerson" no longer
    // finds a figure.
    GameObject& actor = Make(named("pickUpBomb") ? "pickUpBomb" : "pickUpPerson", &scene);
    Place(actor, level.pickUp.pose);
    AddRenderers(world_, actor, level.pickUp.PersonRender(), ModelMotion::Pose, level.pickUp.personPose);
    GameObject* vehicle = nullptr;
    if (named("vehicle")) {
        vehicle = &Make("vehicle", &scene);
        // A bad stored index is reported by the level controller; here it quietly means hero 0.
        int c = engine::PlayerPrefs::GetInt(PrefKey::SelectedPlayer, 0);
        if (c < 0 || c >= content_.HeroCount()) c = 0;
        Place(*vehicle, ParkedCutSceneVehicle(level, data));
        AddRenderers(world_, *vehicle, content_.VehicleFor(level.number, c).render, ModelMotion::Vehicle);
        // The parked copy takes the place of the vehicle the player drove.
        scene.AddComponent<DrivenVehicleStandIn>()->standIn = HandleOf(vehicle);
    }

    for (std::size_t t = 0; t < data.tracks.size(); ++t) {
        const CutSceneTrack& track = data.tracks[t];
        platform::timeline::Timeline::TransformTrack out;
        // A track either moves the camera's shot or, with any other target, the actor. The parked
        // vehicle has no track and stays where it was placed.
        out.target = HandleOf(track.target == "camera" ? &shot : &actor);
        for (const CutSceneKey& k : track.keys)
            out.keys.push_back({k.time, k.position, engine::Quat::Euler(k.rotation.x, k.rotation.y, k.rotation.z)});
        timeline->transformTracks.push_back(std::move(out));
    }
    for (std::size_t i = 0; i < data.activations.size(); ++i) {
        const CutSceneActivation& a = data.activations[i];
        // Matches the entry to the actor by its actual name, or to the vehicle if one was made.
        // What remains null is checked against the level's props and reported only if it is not
        // one of those.
        GameObject* target = a.object == actor.name() ? &actor : vehicle && a.object == "vehicle" ? vehicle : nullptr;
        if (target) {
            timeline->activationTracks.push_back({HandleOf(target), a.start, a.end});
            continue;
        }
        bool prop = false;
        for (const std::string& name : props) prop = prop || name == a.object;
        // A prop of the level stands with the level, in the cut scene and after it.
        if (!prop)
            skip("activations[" + std::to_string(i) + "].object",
                 "\"" + a.object + "\" is no figure of the cut scene (pickUpPerson, pickUpBomb, vehicle) and no prop of the level");
    }
}

// Makes the cameras, the minimap and the game controller, and hands the results of all earlier
// steps to the controller. It runs last because it reads the heroes, vehicles, levels, screens and
// respawn points. The chosen level is worked out here as well, and its timer, reward and number of
// trips go to the controller.
void SceneBuilder::BuildController() {
    auto* vehicleCamera = Make("rccCamera").AddComponent<platform::vehicle::VehicleCamera>();
    // The person to rescue never pushes a camera in; nor does the hero riding along.
    for (const auto& person : levels_->pickUpPoint) {
        // The pick-up persons of all levels are listed, not just the current one's, so the lists
        // hold whichever level is played.
        orbit_->clearance.ignored.push_back(person);
        vehicleCamera->clearance.ignored.push_back(person);
    }
    for (GameObject* h : heroes_) vehicleCamera->clearance.ignored.push_back(HandleOf(h));
    if (cameras_) ApplyCameraTuning(ui_, *cameras_, *orbit_, *vehicleCamera);
    Make("soundListener").AddComponent<SoundListener>();
    auto* minimap = Make("miniMapCamera").AddComponent<platform::minimap::Minimap>();
    minimap->viewSize = miniMapViewSize_;
    GameObject* rccControls = Ui("rccControls");
    // If the screens lack the driving controls, an empty inactive object takes their place, so the
    // controller still has something to switch.
    if (!rccControls) rccControls = &Make("rccControls", nullptr, false);

    // Created last and set up in the load's Awake pass, once every field is wired.
    auto* controller = Make("GameController").AddComponent<GameController_>();
    for (GameObject* h : heroes_) controller->players.push_back(HandleOf(h));
    for (GameObject* v : vehicles_) controller->vehicles.push_back(HandleOf(v));
    controller->ambulance = HandleOf(ambulance_);
    controller->environment = HandleOf(environment_);
    controller->playerAndCamera = HandleOf(rig_);
    controller->rccControls = HandleOf(rccControls);
    controller->img1 = HandleOf(Ui("img1"));
    controller->img2 = HandleOf(Ui("img2"));
    controller->img3 = HandleOf(Ui("img3"));
    controller->rccCamera = HandleOf(vehicleCamera);
    controller->orbitCamera = HandleOf(orbit_);
    controller->miniMapFollow = HandleOf(minimap);
    controller->uiController = HandleOf(pause_);
    // The link back could not be made in BuildUi, where the revive component was created, because
    // the controller did not exist then.
    revive_->controller = HandleOf(controller);
    controller->levelManager = HandleOf(levels_);
    controller->timerTxt = UiComponent<engine::Text>("timerTxt");
    controller->rewardTxt = UiComponent<engine::Text>("rewardTxt");
    controller->soundController = engine::HandleOf(SoundController::instance_(world_));
    for (GameObject* p : respawns_) controller->respwanPositions.push_back(HandleOf(p));
    const int selected = GameSession::Of(world_).selectedLevel;
    // A selection below 1 counts as level 1, and the result is then resolved against the number of
    // levels in the content. From here on n is the level's number, counted from 1.
    const int n = ResolveLevelNumber(selected < 1 ? 1 : selected, content_.LevelCount());
    if (const LevelData* level = content_.Level(n)) {
        // An unusable level is logged but still set up. If the content has no level n at all, the
        // controller keeps its own defaults.
        if (!level->usable) engine::Log::Error("GamePlay: level " + std::to_string(n) + " is unusable in the content");
        controller->gameTimer = level->gameTimer;
        controller->rewardCash = level->rewardCash;
        controller->maxPikAndDrops = level->maxPikAndDrops;
    }
    // Level numbers count from 1 and the manager's lists from 0: level 3 is entry 2.
    levels_->currentLevel = n - 1;
    BuildAmbientLife(world_, content_, contentDir_ / "gameplay", n);

    // The marker over the mission's target, moved by a component on the UI root (it hides the
    // marker's own object).
    if (GameObject* marker = Ui("objectiveMarker")) {
        auto* guide = pause_->gameObject().AddComponent<ObjectiveMarker>();
        guide->marker = HandleOf(marker);
        guide->pickUpIcon = HandleOf(Ui("objectiveMarkerPickUp"));
        guide->dropIcon = HandleOf(Ui("objectiveMarkerDrop"));
        guide->arrow = UiComponent<engine::Image>("objectiveMarkerArrow");
        guide->distanceText = UiComponent<engine::Text>("objectiveMarkerDistance");
        guide->area = HandleOf(Ui("objectiveMarkerArea"));
        guide->player = HandleOf(minimap);
    }
    BuildMinimapGuide(*minimap);
}

// Draws the road network onto the minimap as one UI image per segment and gives the guide the
// matching road ends. Without the frame or the road container there is no guide, and the minimap
// goes without its roads and markers.
void SceneBuilder::BuildMinimapGuide(platform::minimap::Minimap& minimap) {
    GameObject* frame = Ui("miniMap");
    GameObject* roadsRoot = Ui("miniMapRoads");
    if (!frame || !roadsRoot) return;
    auto* guide = pause_->gameObject().AddComponent<MinimapGuide>();
    guide->minimap = HandleOf(&minimap);
    guide->frame = HandleOf(frame);
    guide->player = UiComponent<engine::Image>("miniMapPlayer");
    guide->target = UiComponent<engine::Image>("miniMapTarget");
    const RoadNetwork& network = content_.town.roads;
    // The colour is copied out before the container's image is disabled below; a container without
    // an image gives a light grey.
    const engine::Color colour = roadsRoot->GetComponent<engine::Image>() ? roadsRoot->GetComponent<engine::Image>()->color
                                                                           : engine::Color{0.9f, 0.9f, 0.88f, 0.95f};
    // The container's own image only gives the roads their colour.
    if (auto* own = roadsRoot->GetComponent<engine::Image>()) own->SetEnabled(false);
    for (const RoadSegment& s : network.segments) {
        if (s.from < 0 || s.to < 0 || static_cast<std::size_t>(s.from) >= network.nodes.size() ||
            static_cast<std::size_t>(s.to) >= network.nodes.size())
            continue;  // reported with the town's roads
        const engine::Vec3 a = network.nodes[static_cast<std::size_t>(s.from)].position;
        const engine::Vec3 b = network.nodes[static_cast<std::size_t>(s.to)].position;
        // The map is flat, so the world's x and z become the two coordinates and the height is
        // dropped. roads and roadImages gain one entry each per accepted segment, so they share an
        // index; a new skip must come before both.
        guide->roads.push_back({{a.x, a.z}, {b.x, b.z}, s.width});
        GameObject& road = Make("miniMapRoad[" + std::to_string(guide->roadImages.size()) + "]", roadsRoot, false);
        auto* rt = road.AddComponent<engine::RectTransform>();
        // Both anchors sit in the container's lower left corner, so positions are measured from
        // there and the size does not stretch with the container.
        rt->anchorMin = rt->anchorMax = {0, 0};
        auto* image = road.AddComponent<engine::Image>();
        image->color = colour;
        // The road images would otherwise catch touches meant for the elements beneath them.
        image->raycastTarget = false;
        guide->roadImages.push_back(HandleOf(image));
    }
}

// The order carries the dependencies: the screens and the controller look up the sound controller,
// heroes and vehicles need the revive component and fall height from the UI, levels put shared
// props under the town, and the controller needs them all. Everything is made inside one batch, so
// the components are wired before the world sets them up.
void SceneBuilder::Build() {
    world_.BeginBatch();
    BuildSound();
    BuildTown();
    BuildUi();
    BuildHeroes();
    BuildVehicles();
    BuildLevels();
    BuildController();
    world_.EndBatch();
}

}  // namespace

// The builder is a temporary and is gone when its line ends; the scene lives on in the world. The
// timed ad is added afterwards, outside the builder's batch.
void BuildGamePlay(engine::World& world, const AppSettings& settings, const fs::path& contentDir) {
    SceneBuilder(world, settings, contentDir).Build();
    AddTimedAd(world, contentDir);
}

}  // namespace game
