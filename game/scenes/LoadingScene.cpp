/*
 * Builds the loading scene in one pass: the constructor reads the content document, then Build
 * creates the objects and joins their components through handles. The part and value readers
 * report a bad entry and hand back a default, so building carries on with whatever the document
 * lacks. Order matters where one object is wired to another: the camera comes before the ball that
 * refers to it, the canvas, particles and hero before the manager, and both balls before the
 * character component that takes them.
 */
#include "game/scenes/LoadingScene.h"

#include <cmath>
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/boot/LoadingScreenCharacter.h"
#include "game/boot/LoadingScreenManager.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/boot/MagicBall.h"
#include "game/gameplay/Constant.h"
#include "game/gameplay/LevelContent.h"
#include "game/gameplay/brokenGlassVR.h"
#include "game/gameplay/hitDetect.h"
#include "game/scenes/SceneContent.h"
#include "platform/camera_rig/CameraRig.h"
#include "game/scenes/UiBuilder.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using engine::Vec3;
using nlohmann::json;

// Where the scene's parts stand when the content does not say; the defaults of
// assets/scenes/Loading.json.
constexpr Vec3 kCameraPosition{0, 1.5f, 10};
constexpr Vec3 kPanePosition{0, 1.5f, 8.5f};
constexpr Vec3 kPaneSize{8, 5, 0.05f};
constexpr Vec3 kHeroPosition{1.2f, 0.9f, 0};
constexpr Vec3 kHeroSize{0.8f, 1.8f, 0.5f};
// Relative to the hero. With an unturned hero at its default place this gives (1.2 - 1.2, 0.9 +
// 0.6, 0 + 0.4) = (0, 1.5, 0.4), the default place of the particles and level with the camera, so
// a change to one of these defaults needs a look at the others.
constexpr Vec3 kBallOffset{-1.2f, 0.6f, 0.4f};
constexpr Vec3 kParticlesPosition{0, 1.5f, 0.4f};
constexpr Vec3 kParticlesSize{0.7f, 0.7f, 0.7f};
constexpr double kRepairSpeed = 64;
constexpr double kThrowSpeed = 12;
constexpr double kBallDiameter = 0.4;
// Bounds positions in both directions and sizes from above.
constexpr float kWorldLimit = 1e4f;

// Used for a single build. The methods share content_ for the values and ui_ for both the canvas
// elements and the error lines.
class LoadingBuilder {
public:
    LoadingBuilder(engine::World& world, const fs::path& contentDir, const fs::path& file)
        : world_(world), ui_(world, file.filename().string()), contentDir_(contentDir), fileName_(file.filename().string()) {
        // A file that gives no content, or whose top level is not an object, leaves an empty
        // object here. The lookups below then need no special case: the parts are simply missing
        // and take their defaults.
        if (auto content = LoadContent(file)) content_ = std::move(*content);
        if (!content_.is_object()) content_ = json::object();
    }

    void Build();

private:
    // Returns a reference either into content_ or to a static empty object, so callers may hold it
    // for the whole build. With the empty object the single values are missing as well, so one
    // absent part can give several lines: its own and those of the required values inside it.
    const json& Part(const char* name) {
        static const json kNone = json::object();
        const auto it = content_.find(name);
        if (it == content_.end()) {
            ui_.Report(name, "missing; its defaults are used");
            return kNone;
        }
        if (!it->is_object()) {
            ui_.Report(name, "expected an object; its defaults are used");
            return kNone;
        }
        return *it;
    }
    // Takes all three numbers or none. With [1, 2, "x"], x and y are already stored in v when the
    // third entry fails, and the whole fallback is returned, not a mix. The limits themselves are
    // allowed. An absent key is reported, so optional keys must be looked up before calling this.
    Vec3 ReadVec3(const json& part, const std::string& where, const char* key, Vec3 fallback, float min, float max) {
        const auto it = part.find(key);
        if (it == part.end()) {
            ui_.Report(where + "." + key, "missing; the default is used");
            return fallback;
        }
        // Checked before the loop, which indexes the array without further tests.
        bool good = it->is_array() && it->size() == 3;
        Vec3 v = fallback;
        for (std::size_t i = 0; good && i < 3; ++i) {
            const json& n = (*it)[i];
            // The type test has to come first, since get<double>() throws on a string. The range
            // is tested on the double, before the value is narrowed to float.
            good = n.is_number() && std::isfinite(n.get<double>()) && n.get<double>() >= min && n.get<double>() <= max;
            if (good) (i == 0 ? v.x : i == 1 ? v.y : v.z) = n.get<float>();
        }
        if (!good) {
            ui_.Report(where + "." + key, "expected three numbers from " + std::to_string(min) + " to " +
                                              std::to_string(max) + "; the default is used");
            return fallback;
        }
        return v;
    }
    // Unlike ReadVec3, an absent colour takes the fallback without a line; a colour that is
    // present but wrong is reported. Three numbers mean opaque: [1, 0.5, 0] becomes (1, 0.5, 0,
    // 1).
    engine::Color ReadColor(const json& part, const std::string& where, engine::Color fallback) {
        const auto it = part.find("color");
        if (it == part.end()) return fallback;
        const bool good = it->is_array() && (it->size() == 3 || it->size() == 4) && [&] {
            for (const json& n : *it)
                if (!n.is_number() || !(n.get<double>() >= 0 && n.get<double>() <= 1)) return false;
            return true;
        }();
        if (!good) {
            ui_.Report(where + ".color", "expected three or four numbers from 0 to 1; the default is used");
            return fallback;
        }
        return {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(), it->size() == 4 ? (*it)[3].get<float>() : 1.0f};
    }
    // Gives the object a single primitive with a material of its own, named after the object, so
    // two objects of the same colour do not share a material.
    void Render(GameObject& object, engine::PrimitiveShape shape, Vec3 size, engine::Color color) {
        auto* renderer = object.AddComponent<engine::MeshRenderer>();
        renderer->shape = shape;
        renderer->size = size;
        renderer->SetSharedMaterials({std::make_shared<engine::Material>(object.name(), color)});
    }

    void BuildSet();
    void DressHero(GameObject& hero, const json& heroPart);

    engine::World& world_;
    UiBuilder ui_;
    fs::path contentDir_;
    std::string fileName_;
    // An object from the constructor on. Part returns references into it, so it must not be
    // changed while Build runs.
    json content_;
};

// The set the figure stands in (rooftop, skyline), one render description; none when the
// content has none.
void LoadingBuilder::BuildSet() {
    // The set is optional, so its absence is no error and writes no line.
    if (!content_.contains("set")) return;
    // The object is created once the description has parsed, so a bad one leaves no empty
    // "loadingSet" behind.
    if (auto set = ParseRenderDesc(content_, fileName_, "", "set")) AddRenderers(world_, world_.CreateObject("loadingSet"), *set);
}

// The figure: the selected hero as the menu shows it when the content asks for
// "figure": "selected", else a capsule of the content's size and colour.
void LoadingBuilder::DressHero(GameObject& hero, const json& heroPart) {
    const auto figure = heroPart.find("figure");
    // Compared as JSON, so a number or a list here is simply unequal: it is reported below and the
    // capsule is used.
    const bool selected = figure != heroPart.end() && *figure == "selected";
    if (figure != heroPart.end() && !selected) ui_.Report("hero.figure", "expected \"selected\"; the capsule is used");
    // Looked up first because ReadVec3 would report an absent key, and this one is optional.
    if (const auto turn = heroPart.find("turn"); turn != heroPart.end()) {
        const Vec3 t = ReadVec3(heroPart, "hero", "turn", {0, 0, 0}, -360, 360);
        hero.transform().localRotation = engine::Quat::Euler(t.x, t.y, t.z);
    }
    if (selected) {
        const GameContent& content = CachedGameContent(contentDir_ / "gameplay");
        const int heroCount = static_cast<int>(content.heroes.size());
        // The saved choice is resolved against the number of heroes. With none, the resolver is
        // not called and shown stays 0; the test 0 < 0 below then fails and the capsule is drawn.
        const int shown = heroCount > 0 ? ResolveCharacterIndex(engine::PlayerPrefs::GetInt(PrefKey::SelectedPlayer, 0), heroCount) : 0;
        if (shown < heroCount) {
            AddRenderers(world_, hero, content.heroes[static_cast<std::size_t>(shown)].render);
            return;
        }
        ui_.Report("hero.figure", "the gameplay content has no heroes; the capsule is used");
    }
    // The size and colour are read on the capsule path alone, so content that shows the selected
    // hero may leave both out without an error line.
    Render(hero, engine::PrimitiveShape::Capsule, ReadVec3(heroPart, "hero", "size", kHeroSize, 0.001f, kWorldLimit),
           ReadColor(heroPart, "hero", {0.8f, 0.1f, 0.1f, 1}));
}

void LoadingBuilder::Build() {
    BuildSet();
    const json& cameraPart = Part("camera");
    GameObject& camera = world_.CreateObject("Main Camera");
    camera.transform().localPosition = ReadVec3(cameraPart, "camera", "position", kCameraPosition, -kWorldLimit, kWorldLimit);
    // The window looks through the camera when the content turns it: a shot of the camera's own
    // (yaw 180 looks down -z), cut to at once.
    if (cameraPart.contains("turn")) {
        // The key is known to exist here, so the fallback, a camera looking down -z at the figure,
        // serves for a bad value.
        const Vec3 t = ReadVec3(cameraPart, "camera", "turn", {0, 180, 0}, -360, 360);
        camera.transform().localRotation = engine::Quat::Euler(t.x, t.y, t.z);
        world_.CreateObject("loadingCameraBrain").AddComponent<platform::camera_rig::CameraBrain>()->defaultBlend = 0;
        camera.AddComponent<platform::camera_rig::VirtualCamera>();
    }

    const json& panePart = Part("pane");
    GameObject& pane = world_.CreateObject("GlassPane");
    pane.transform().localPosition = ReadVec3(panePart, "pane", "position", kPanePosition, -kWorldLimit, kWorldLimit);
    // One size feeds both the collider and the renderer, so the ball strikes the pane where it is
    // seen.
    const Vec3 paneSize = ReadVec3(panePart, "pane", "size", kPaneSize, 0.001f, kWorldLimit);
    pane.AddComponent<engine::BoxCollider>()->size = paneSize;
    // The refraction shader reads the material's "_BumpAmt".
    auto* paneRenderer = pane.AddComponent<engine::MeshRenderer>();
    paneRenderer->size = paneSize;
    paneRenderer->SetSharedMaterials({std::make_shared<engine::Material>("Refraction", ReadColor(panePart, "pane", {0.75f, 0.9f, 1, 0.25f}))});
    // The lower limit keeps the repair speed above zero.
    pane.AddComponent<brokenGlassVR>()->_repairSpeed =
        static_cast<float>(ui_.ReadNumber(panePart, "pane", "repairSpeed", kRepairSpeed, 0.001, 1e6));
    // Whatever hits the pane cracks it.
    pane.AddComponent<hitDetect>();

    const json& particlesPart = Part("particles");
    GameObject& particles = world_.CreateObject("particlesObject");
    particles.transform().localPosition = ReadVec3(particlesPart, "particles", "position", kParticlesPosition, -kWorldLimit, kWorldLimit);
    Render(particles, engine::PrimitiveShape::Sphere, ReadVec3(particlesPart, "particles", "size", kParticlesSize, 0.001f, kWorldLimit),
           ReadColor(particlesPart, "particles", {0.7f, 0.5f, 1, 0.6f}));

    // The loading canvas, shown when the glass breaks.
    GameObject* canvas = nullptr;
    if (const auto it = content_.find("ui"); it != content_.end()) canvas = ui_.Build(*it);
    else ui_.Report("ui", "missing; the loading canvas is empty");
    // Three cases end in the empty canvas: no "ui" element, a build that returns null, and a root
    // with another name.
    if (canvas && canvas->name() != "canvasObj") {
        ui_.Report("ui", "the root is not named \"canvasObj\"; an empty loading canvas is made");
        canvas = nullptr;
    }
    if (!canvas) {
        canvas = &world_.CreateObject("canvasObj");
        canvas->AddComponent<engine::Canvas>();
    }
    // Reached by both the built and the empty canvas, so the scene starts with it hidden either
    // way.
    canvas->SetActive(false);

    const json& heroPart = Part("hero");
    GameObject& hero = world_.CreateObject("superHeroCharacter");
    hero.transform().localPosition = ReadVec3(heroPart, "hero", "position", kHeroPosition, -kWorldLimit, kWorldLimit);
    DressHero(hero, heroPart);

    const json& ballPart = Part("ball");
    // Offset, diameter and colour are read once and given to both balls, so they look the same and
    // stand in the same place when one takes over from the other.
    const Vec3 ballOffset = ReadVec3(ballPart, "ball", "position", kBallOffset, -kWorldLimit, kWorldLimit);
    const float diameter = static_cast<float>(ui_.ReadNumber(ballPart, "ball", "diameter", kBallDiameter, 0.001, 100));
    const engine::Color ballColor = ReadColor(ballPart, "ball", {0.4f, 0.2f, 1, 1});
    GameObject& dummy = world_.CreateObject("magicBallDummy", &hero.transform());
    dummy.transform().localPosition = ballOffset;
    Render(dummy, engine::PrimitiveShape::Sphere, {diameter, diameter, diameter}, ballColor);
    // The dummy is for show: it gets a renderer but no body, collider or MagicBall.
    dummy.SetActive(false);
    GameObject& ball = world_.CreateObject("magicBallOriginal", &hero.transform());
    ball.transform().localPosition = ballOffset;
    Render(ball, engine::PrimitiveShape::Sphere, {diameter, diameter, diameter}, ballColor);
    // It flies straight: no gravity.
    ball.AddComponent<engine::Rigidbody>()->useGravity = false;
    // The rendered size is a diameter and the collider wants a radius: 0.4 gives 0.2, and the two
    // spheres coincide.
    ball.AddComponent<engine::SphereCollider>()->radius = diameter / 2;
    auto* magic = ball.AddComponent<MagicBall>();
    magic->mainCam = engine::HandleOf(&camera);
    magic->throwSpeed = static_cast<float>(ui_.ReadNumber(ballPart, "ball", "throwSpeed", kThrowSpeed, 0.001, 1000));
    // Both balls start inactive, so the hero first appears without one.
    ball.SetActive(false);

    GameObject& managerObject = world_.CreateObject("LoadingScreenManager");
    managerObject.AddComponent<engine::AudioSource>();
    auto* manager = managerObject.AddComponent<LoadingScreenManager>();
    manager->superHeroCharacter = engine::HandleOf(&hero);
    manager->canvasObj = engine::HandleOf(canvas);
    manager->particlesObject = engine::HandleOf(&particles);
    const json& soundPart = Part("brokenGlassSound");
    // By default the noise sweeps down from 2400 to 300 Hz over 0.6 s. The limits keep both ends
    // between 20 and 20000 Hz and the length above zero.
    const auto from = static_cast<float>(ui_.ReadNumber(soundPart, "brokenGlassSound", "from", 2400, 20, 20000));
    const auto to = static_cast<float>(ui_.ReadNumber(soundPart, "brokenGlassSound", "to", 300, 20, 20000));
    const auto seconds = static_cast<float>(ui_.ReadNumber(soundPart, "brokenGlassSound", "seconds", 0.6, 0.01, 10));
    manager->brokenGlassAudioClip = engine::AudioClip::Sweep("brokenGlass", engine::AudioClip::Wave::Noise, from, to, seconds);

    // The figure on view starts the timeline (its first frame).
    auto* character = hero.AddComponent<LoadingScreenCharacter>();
    // Added last, when both balls exist to be referred to.
    character->magicBallOriginal = engine::HandleOf(&ball);
    character->magicBallDummy = engine::HandleOf(&dummy);
}

}  // namespace

// The builder is a temporary and its document goes with it, so nothing in the world may keep a
// reference into that document.
void BuildLoading(engine::World& world, const fs::path& contentDir) {
    LoadingBuilder(world, contentDir, contentDir / "scenes" / "Loading.json").Build();
}

}  // namespace game
