// A small game scene wired by hand for the level's components: the UI root "UI" with the
// in-level screens and their panels, the level catalogue with `levelCount` level roots (child 0
// the hero's start, child 1 the vehicle's, child 2 the level's cut scenes), a pick-up and a drop
// point per level, five heroes under the rig root (capsule body, locomotion, mission, jetpack,
// a skinned body on child 1), five vehicles and the ambulance (box body, drop check), respawn
// points, a ground, a sound controller with clips, and the level controller.
//
// Build() creates it all in one batch, as a scene load does, and runs the first frame.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/graphics/SkinnedMeshRenderer.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/UI.h"
#include "game/gameplay/Constant.h"
#include "game/gameplay/CutSceneController.h"
#include "game/gameplay/DemoJetPack.h"
#include "game/gameplay/DropCheckPoint.h"
#include "game/gameplay/GameController_.h"
#include "game/gameplay/LevelManager.h"
#include "game/gameplay/Pause.h"
#include "game/gameplay/PikUpAndDropCheck.h"
#include "game/gameplay/PlayerMateriallHandler.h"
#include "game/gameplay/PluginCalls.h"
#include "game/gameplay/SoundController.h"
#include "game/menus/UITextTypeWriter.h"
#include "game/session/GameSession.h"
#include "platform/locomotion/OrbitCamera.h"
#include "platform/locomotion/ThirdPersonController.h"
#include "platform/minimap/Minimap.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/virtual_input/VirtualInput.h"
#include "tests/game/menus/FrameClock.h"

namespace hrtest {

// Assembles a playable level in code and then drives it frame by frame for tests. A test
// constructs the scene, calls Build once with its options, and moves time on through the shared
// clock, usually by way of ToPlay and Complete. Build puts the preferences and the session's level
// in place first, wires the components to each other by handles inside one batch, and then
// launches the clock. Results are read back through the raw pointers, the session, the captured
// log and the audio record. The accessors for the chosen hero and the cut scene go through the
// level controller, so they need Build to have run.
inline constexpr double kLevelFrame = 1.0 / 60;
inline constexpr int kLiquidLayer = 8;
inline constexpr int kGreenCPLayer = 9;

struct LevelOptions {
    int levelNumber = 3;       // LevelController.SelectedLevel before the build
    // Stored unchanged even when it is outside 0 to 4, so a test can feed the components a bad
    // selection; only the rig's own wiring in Build falls back to hero 0.
    int selectedPlayer = 2;    // stored "SelectedPlayer"
    bool firstTimePlay = false;  // "FirstTimePlay" absent (0) when true
    // Changes the number of level roots only. The default mission texts stay at 20 whatever this
    // is.
    int levelCount = 20;
    // When false the roots are bare: they get no cut scenes, pick-up or drop points either, and
    // the matching lists stay empty.
    bool startPoints = true;   // level roots with their children 0 and 1
    std::vector<engine::Vec3> respawns{{0, 0, 50}, {50, 0, 0}, {-50, 0, 0}};
    float gameTimer = 46;
    int rewardCash = 500;
    bool isTestMode = false;
    int testLevelNo = 0;
    std::vector<std::string> missionTexts{};  // empty: "Mission N" for level N
};

class LevelScene {
public:
    // Declaration order matters here. The preferences and the log capture come before the world,
    // so they are built first and still exist while the world and its objects are torn down.
    engine::ScopedPlayerPrefs prefs;
    engine::ScopedLogCapture log;
    engine::World world;
    // The world owns its systems and these are only references, so they must stay declared below
    // it: members are initialised in declaration order.
    engine::PhysicsSystem& physics = world.AddSystem<engine::PhysicsSystem>(world);
    platform::virtual_input::VirtualInput& input = world.AddSystem<platform::virtual_input::VirtualInput>();
    engine::UISystem& ui = world.AddSystem<engine::UISystem>(world);
    engine::AudioSystem& audio = world.AddSystem<engine::AudioSystem>();
    FrameClock clock{world, kLevelFrame};

    // Non-owning pointers into the world, null until Build fills them in.
    game::GameController_* controller = nullptr;
    game::LevelManager* levels = nullptr;
    game::Pause* pause = nullptr;
    game::SoundController* sound = nullptr;
    game::UITextTypeWriter* typewriter = nullptr;
    game::PlayerMateriallHandler* looks = nullptr;
    platform::vehicle::VehicleCamera* vehicleCamera = nullptr;
    platform::minimap::Minimap* minimap = nullptr;
    platform::locomotion::OrbitCamera* orbit = nullptr;
    engine::GameObject* uiRoot = nullptr;
    engine::GameObject* rig = nullptr;
    engine::GameObject* rccControls = nullptr;
    engine::GameObject* environment = nullptr;
    engine::GameObject* ambulance = nullptr;
    engine::GameObject* jetButton = nullptr;
    // Index i means the same thing here as in the component lists filled in Build: roots by
    // zero-based level, heroes and vehicles by their number. Entries are appended and never
    // cleared, so a second Build on the same scene would leave the first one's objects at the
    // front.
    std::vector<engine::GameObject*> roots, picks, drops, heroes, vehicles, respawns, images;
    std::vector<game::CutSceneController*> cutScenes;
    std::vector<std::shared_ptr<engine::Material>> materials;

    // The world's session: fresh with each scene, so nothing carries over between tests.
    game::GameSession& session() { return game::GameSession::Of(world); }

    LevelScene() {
        // Plugin requests are kept outside the world, so a new world alone would not drop those
        // left by an earlier scene.
        game::ClearPluginRequests();
        // Layers are named before Build, so a lookup by name already works when the components
        // wake.
        physics.SetLayerName(kLiquidLayer, "Liquid");
        physics.SetLayerName(kGreenCPLayer, "GreenCP");
        world.application().identifier = "com.example.herorescue";
    }

    // The level is the zero-based index into the roots, so level 3 starts at (30, 0.9, -100). The
    // height is half of the hero's 1.8 capsule, which puts its feet on the ground at y = 0.
    static engine::Vec3 HeroStart(int level) { return {static_cast<float>(level * 10), 0.9f, -100}; }
    // Shares the hero's x and lies 20 further along z. Half of the 1.5 high box is 0.75, so at 0.8
    // the vehicle starts 0.05 above the ground.
    static engine::Vec3 VehicleStart(int level) { return {static_cast<float>(level * 10), 0.8f, -80}; }

    engine::GameObject& Make(const std::string& name, engine::GameObject* parent = nullptr, bool active = true) {
        engine::GameObject& o = world.CreateObject(name, parent ? &parent->transform() : nullptr);
        // Inside Build this runs before the batch ends, so the object is already inactive when the
        // Awake pass comes.
        if (!active) o.SetActive(false);
        return o;
    }
    template <class T>
    static engine::Handle<T> H(T* p) {
        return engine::HandleOf(p);
    }

    void Build(const LevelOptions& o = {}) {
        using engine::GameObject;
        using engine::HandleOf;
        // The preferences and the session are written before any object is created, so whatever a
        // component reads while waking or in the first frame is already the test's choice.
        engine::PlayerPrefs::SetInt(game::PrefKey::SelectedPlayer, o.selectedPlayer);
        // For a first play the key is left untouched rather than set to 0, so that the absent case
        // is exercised.
        if (!o.firstTimePlay) engine::PlayerPrefs::SetInt(game::PrefKey::FirstTimePlay, 1);
        session().selectedLevel = o.levelNumber;

        // Nothing wakes until EndBatch, which lets components be added first and have their fields
        // and handles filled in afterwards.
        world.BeginBatch();
        GameObject& ground = Make("ground");
        ground.transform().localPosition = {0, -0.5f, 0};
        // One unit high and centred at -0.5, so its top face is at y = 0, the level the start
        // heights are worked out from.
        ground.AddComponent<engine::BoxCollider>()->size = {1000, 1, 1000};

        GameObject& soundObject = Make("SoundController");
        sound = soundObject.AddComponent<game::SoundController>();
        // Walks the controller's own table of clip fields, so a field added there gets a clip here
        // too. Each clip carries its field's name, which is the name to pass to SoundsPlayed.
        // Equal start and end frequencies give a steady tone.
        for (const auto& field : game::SoundController::ClipFields())
            sound->*field.field = engine::AudioClip::Sweep(std::string(field.name), engine::AudioClip::Wave::Sine, 440, 440, 0.2f);

        // The in-level screens.
        uiRoot = &Make("UI");
        pause = uiRoot->AddComponent<game::Pause>();
        // Panels hang under the UI root and start hidden unless the second argument is true, as
        // for the skip and pause buttons.
        auto panel = [&](const char* name, bool active = false) { return HandleOf(&Make(name, uiRoot, active)); };
        pause->gameOver = panel("gameOver");
        pause->gameComplete = panel("gameComplete");
        pause->pausePanel = panel("pausePanel");
        pause->objectiveWait = panel("objectiveWait");
        pause->scutSceneSkipBtn = panel("scutSceneSkipBtn", true);
        pause->completepanel = panel("completepanel");
        pause->fadeInOut = panel("fadeInOut");
        pause->watchVideoForRevive = panel("watchVideoForRevive");
        pause->pauseButton = panel("pauseButton", true);
        pause->okBtn = panel("okBtn");
        pause->miniMap = panel("miniMap");
        pause->Loading_img = panel("Loading_img");
        pause->rateUsPanel = panel("rateUsPanel");
        pause->eventSystemObject = panel("eventSystemObject");
        pause->TextLoading = panel("TextLoading");
        pause->TextIndicator = HandleOf(Make("TextIndicator", uiRoot).AddComponent<engine::Text>());
        pause->loadingBar = HandleOf(Make("loadingBar", uiRoot).AddComponent<engine::Image>());
        // The children are active themselves but hidden by this inactive parent, so switching the
        // one object shows or hides them together.
        GameObject& controls = Make("controlsEnable", uiRoot, false);
        Make("joystick", &controls);
        Make("orbitPad", &controls);
        jetButton = &Make("jetpackButton", &controls);
        jetButton->AddComponent<engine::Button>();
        pause->controlsEnable = HandleOf(&controls);
        GameObject& story = Make("storyText", uiRoot);
        pause->storyText = HandleOf(story.AddComponent<engine::Text>());
        // Sits on the same object as the story text and shares the OK button with the pause
        // component, which must therefore be wired before the next line copies its handle.
        typewriter = story.AddComponent<game::UITextTypeWriter>();
        typewriter->okBtn = pause->okBtn;
        pause->storeWebAddress = "https://play.google.com/";
        pause->speed = 50;
        pause->missionTexts = o.missionTexts;
        // Entry n - 1 holds "Mission n", so index 2 reads "Mission 3".
        if (pause->missionTexts.empty())
            for (int n = 1; n <= 20; ++n) pause->missionTexts.push_back("Mission " + std::to_string(n));

        // The level catalogue.
        GameObject& levelsObject = Make("LevelManager");
        levels = levelsObject.AddComponent<game::LevelManager>();
        for (int i = 0; i < o.levelCount; ++i) {
            GameObject& root = Make("LevelList[" + std::to_string(i) + "]", nullptr, false);
            // The order of creation sets the child indexes: hero start 0, vehicle start 1, cut
            // scenes 2, pick-up and drop group 3. Code that finds them by index breaks if these
            // blocks are reordered.
            if (o.startPoints) {
                GameObject& heroStart = Make("heroStart", &root);
                heroStart.transform().localPosition = HeroStart(i);
                // The hero is turned 90 degrees and the vehicle 180, so a mix-up of the two start
                // points shows in the rotation as well as in the position.
                heroStart.transform().localRotation = engine::Quat::Euler(0, 90, 0);
                GameObject& vehicleStart = Make("vehicleStart", &root);
                vehicleStart.transform().localPosition = VehicleStart(i);
                vehicleStart.transform().localRotation = engine::Quat::Euler(0, 180, 0);
                GameObject& scenes = Make("cutScenes", &root);
                auto* cut = scenes.AddComponent<game::CutSceneController>();
                // ToPlay relies on this length; if it grows, the wait there must grow too.
                cut->firstCutSceneTime = 4;
                cut->lastCutSceneTime = 4;
                cut->firstCutScene = HandleOf(&Make("firstCutScene", &scenes, false));
                cut->lastCutScene = HandleOf(&Make("lastCutScene", &scenes, false));
                GameObject& pikDrop = Make("pikDrop", &root);
                cut->pikDrop = HandleOf(&pikDrop);
                cutScenes.push_back(cut);
                levels->cutScenes.push_back(HandleOf(cut));
                GameObject& pick = Make("pickUpPoint", &pikDrop);
                // For level 3 this is (30, 0.9, -80), the same x and z as the vehicle's start, so
                // a vehicle placed there stands over the pick-up point.
                pick.transform().localPosition = HeroStart(i) + engine::Vec3{0, 0, 20};
                pick.tag = "PikUpChild";
                pick.AddComponent<engine::BoxCollider>()->size = {1, 1.8f, 1};
                GameObject& drop = Make("dropPoint", &pikDrop);
                // For level 3 this is (30, 0.8, -40), 40 beyond the vehicle's start and 60 beyond
                // the hero's along z.
                drop.transform().localPosition = VehicleStart(i) + engine::Vec3{0, 0, 40};
                drop.tag = "DropPoint";
                drop.AddComponent<engine::BoxCollider>()->size = {6, 3, 6};
                picks.push_back(&pick);
                drops.push_back(&drop);
                levels->pickUpPoint.push_back(HandleOf(&pick));
                levels->dropPoint.push_back(HandleOf(&drop));
            }
            roots.push_back(&root);
            // Outside the condition above, so the catalogue has levelCount entries even when the
            // roots are bare.
            levels->LevelList.push_back(HandleOf(&root));
        }

        // The hero rig and the heroes.
        rig = &Make("playerAndCamera");
        looks = rig->AddComponent<game::PlayerMateriallHandler>();
        // Two of its own for each hero: character c wears materials[2c] and materials[2c + 1].
        for (int m = 0; m < 10; ++m) materials.push_back(std::make_shared<engine::Material>("material" + std::to_string(m)));
        // Character 2 gets material4 and material5. The pointers are shared with the materials
        // list, so a test can compare a renderer's material by identity.
        for (std::size_t c = 0; c < 5; ++c) looks->mat1.push_back({materials[2 * c], materials[2 * c + 1]});
        orbit = Make("orbitCamera", rig).AddComponent<platform::locomotion::OrbitCamera>();
        for (int c = 0; c < 5; ++c) {
            // All heroes start inactive; which one is switched on is left to the level controller.
            GameObject& hero = Make("players[" + std::to_string(c) + "]", rig, false);
            hero.tag = "Player";
            auto* capsule = hero.AddComponent<engine::CapsuleCollider>();
            capsule->radius = 0.4f;
            capsule->height = 1.8f;
            hero.AddComponent<engine::Rigidbody>()->mass = 70;
            hero.AddComponent<platform::locomotion::ThirdPersonController>()->flyingSpeed = 6.5f;
            hero.AddComponent<game::PikUpAndDropCheck>();
            hero.AddComponent<game::DemoJetPack>();
            // Created before the body so that the body, with its skinned renderer, is child 1.
            Make("jetpack", &hero);
            Make("body", &hero).AddComponent<engine::SkinnedMeshRenderer>();
            heroes.push_back(&hero);
        }
        // A selection of -1 or 7 becomes 0, while 4 stays 4. Test mode uses hero 0 whatever was
        // selected.
        const int c = o.selectedPlayer >= 0 && o.selectedPlayer <= 4 ? o.selectedPlayer : 0;
        looks->my_ = HandleOf(heroes[static_cast<std::size_t>(o.isTestMode ? 0 : c)]);

        // The ambulance is built by the same helper, so it has the same body, mass and drop check
        // as the numbered vehicles.
        auto vehicle = [&](const std::string& name) -> GameObject& {
            GameObject& v = Make(name, nullptr, false);
            v.AddComponent<engine::BoxCollider>()->size = {2, 1.5f, 4.5f};
            v.AddComponent<engine::Rigidbody>()->mass = 1500;
            v.AddComponent<game::DropCheckPoint>();
            return v;
        };
        for (int v = 0; v < 5; ++v) vehicles.push_back(&vehicle("vehicles[" + std::to_string(v) + "]"));
        ambulance = &vehicle("ambulance");
        vehicleCamera = Make("rccCamera").AddComponent<platform::vehicle::VehicleCamera>();
        minimap = Make("miniMapCamera").AddComponent<platform::minimap::Minimap>();
        rccControls = &Make("rccControls", nullptr, false);
        environment = &Make("environment", nullptr, false);
        for (std::size_t r = 0; r < o.respawns.size(); ++r) {
            GameObject& point = Make("respwanPositions[" + std::to_string(r) + "]");
            point.transform().localPosition = o.respawns[r];
            // Each point has its own heading: 0, 30 and 60 degrees for the three default points.
            point.transform().localRotation = engine::Quat::Euler(0, static_cast<float>(r) * 30, 0);
            respawns.push_back(&point);
        }
        // Follows the handle wired earlier, so the panel must exist by now. The images and the
        // reward text become its children and are shown or hidden with it.
        GameObject& completePanel = *pause->completepanel;
        for (int i = 1; i <= 3; ++i) images.push_back(&Make("img" + std::to_string(i), &completePanel, false));
        GameObject& rewardTxt = Make("rewardTxt", &completePanel);

        // The level controller, created last and set up in the batch's Awake pass: its fields are
        // all wired by then, as a scene builder wires them.
        GameObject& gameController = Make("GameController");
        controller = gameController.AddComponent<game::GameController_>();
        // Handles go in the same order as the scene's own lists, so an index held by the
        // controller picks the same hero or vehicle in a test.
        for (GameObject* h : heroes) controller->players.push_back(HandleOf(h));
        for (GameObject* v : vehicles) controller->vehicles.push_back(HandleOf(v));
        controller->ambulance = HandleOf(ambulance);
        controller->environment = HandleOf(environment);
        controller->playerAndCamera = HandleOf(rig);
        controller->rccControls = HandleOf(rccControls);
        controller->img1 = HandleOf(images[0]);
        controller->img2 = HandleOf(images[1]);
        controller->img3 = HandleOf(images[2]);
        controller->rccCamera = HandleOf(vehicleCamera);
        controller->orbitCamera = HandleOf(orbit);
        controller->miniMapFollow = HandleOf(minimap);
        controller->uiController = HandleOf(pause);
        controller->levelManager = HandleOf(levels);
        controller->gameTimer = o.gameTimer;
        controller->timerTxt = HandleOf(Make("timerTxt", uiRoot).AddComponent<engine::Text>());
        controller->rewardTxt = HandleOf(rewardTxt.AddComponent<engine::Text>());
        controller->rewardCash = o.rewardCash;
        // One drop is enough for a level here, which matches the count Complete() writes to the
        // session.
        controller->maxPikAndDrops = 1;
        controller->soundController = HandleOf(sound);
        for (GameObject* p : respawns) controller->respwanPositions.push_back(HandleOf(p));
        controller->isTestMode = o.isTestMode;
        controller->testLevelNo = o.testLevelNo;
        // Ends the batch and wakes the objects together, so wiring that Awake needs must stand
        // above this line. The clock is launched only after that.
        world.EndBatch();
        clock.Launch();
    }

    // The chosen hero and vehicle.
    engine::GameObject& hero() const { return *controller->currentPlayer; }
    // Dereferences without a check, so the controller must already have chosen its current player.
    game::PikUpAndDropCheck& mission() const { return *hero().GetComponent<game::PikUpAndDropCheck>(); }
    platform::locomotion::ThirdPersonController& locomotion() const {
        return *hero().GetComponent<platform::locomotion::ThirdPersonController>();
    }
    game::DemoJetPack& jetPack() const { return *hero().GetComponent<game::DemoJetPack>(); }
    // The controller's level is used as a zero-based index. With bare level roots the list is
    // empty and at() throws instead of reading out of range.
    game::CutSceneController& cutScene() const { return *cutScenes.at(static_cast<std::size_t>(controller->currentLevel)); }

    // Runs real seconds from now.
    void Run(double seconds) { clock.RunUntil(clock.now() + seconds); }
    // The opening cut scene (4 s), then the objective panel closed: play at time scale 1.
    void ToPlay() {
        // Outlasts the 4 s cut scene by 0.1 s, about six frames at 1/60, so its end has been
        // handled before the panel is closed.
        Run(4.1);
        pause->ObjectiveWait_Off();
    }
    // Drop made and closing cut scene played: the completion is processed in the next frame.
    void Complete() {
        // Both values are set directly, with no driving to the drop point and no wait for the
        // closing scene. They must be in place before the single step that follows.
        session().totalDropNo = 1;
        session().completeCheck = true;
        clock.Step();
    }
    // Counts error lines holding the text anywhere, once per line even if it occurs twice.
    // Warnings are ignored, and an empty text counts every error.
    int ErrorsContaining(const std::string& text) const {
        int n = 0;
        for (const auto& line : log.lines())
            if (line.level == engine::LogLevel::Error && line.text.find(text) != std::string::npos) ++n;
        return n;
    }
    // Needs the exact clip name, for clips made by Build the name of the sound controller's field.
    // Repeated plays are counted separately.
    int SoundsPlayed(const std::string& clip) const {
        int n = 0;
        for (const auto& r : audio.record())
            if (r.clip == clip) ++n;
        return n;
    }
};

}  // namespace hrtest
