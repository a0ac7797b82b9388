// The game scene's content as data: the town, the heroes with their materials, their vehicles
// and the ambulance, and the rescue levels, read from assets/gameplay/
// (town.json, heroes.json, vehicles.json, levels.json). The scene builder builds the game scene
// from a GameContent; the windowed renderer draws every object from its RenderDesc.
//
// Every read of a document is checked for presence and type. A fault gives one error line,
//   Content FILE: [level N: | LIST[i]: ]FIELD: what was expected, got what
// logged once and kept in GameContent::errors, and the fallback said below; loading never
// throws and never stops the game. A bad entry gets one line, for its first fault.
//   - There are as many levels as levels.json lists entries, numbered 1..N, and as many heroes
//     (with one vehicle each) as heroes.json lists, indexed 0..N-1. A list longer than
//     kMaxContentLevels / kMaxContentHeroes is refused with one line, as an unreadable file is.
//   - A level with any fault is kept with usable = false (the scene builder refuses to build
//     it). A level number no entry gives is such a level too; an entry whose number is outside
//     1..N or repeats an earlier one is ignored.
//   - A bad entry of a town list (building, water volume, marker, drop site, respawn point,
//     prop, road segment) is left out; the rest of the town is kept. An empty respawn list is
//     an error line; RespawnPointsFor() then falls back to the level's own start points.
//   - A bad hero or vehicle entry keeps the built-in default look and handling with
//     usable = false; a hero naming one material instead of two wears it twice (one line).
//   - An unreadable file, bad JSON or JSON nested deeper than engine::kMaxJsonDepth is one
//     line; everything from that file is then default and unusable (the shipped counts, 20
//     levels and 5 heroes, stand).
//
// Coordinates: metres, Y up, ground at y = 0; rotations are Euler degrees [x, y, z] (yaw 0
// faces +Z). A position of a building, water volume, marker or box-shaped point is the centre
// of its base; its size is its full extent. Buildings and water volumes are axis-aligned.
//
// Render descriptions, as written in the files:
//   {"shape": "box", "size": [x, y, z], "offset": [..], "colors": [[r, g, b, a]]}   one shape
//   {"parts": [{"name", "shape", "offset", "size", "rotation", "material"}, ...],
//    "colors": [[r, g, b, a], ...]}                                               compound
// with shape one of box, sphere, cylinder, capsule, plane; size is the full extent of the
// shape's bounding box; material indexes colors. A hero's parts use materials 0 and 1 for the
// two entries of its own "materials" list (name and colour each) and 2.. for its "extraColors". Either form may add "model": a model file
// (relative to the assets folder) that the windowed game draws instead of the parts, which stay
// as its stand-in.
#pragma once

#include "engine/core/Math.h"

#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// Sanity bounds on the documents: a longer list is refused.
inline constexpr int kMaxContentLevels = 200;
inline constexpr int kMaxContentHeroes = 32;
// The counts when a document is unusable: the shipped content's.
inline constexpr int kFallbackLevelCount = 20;
inline constexpr int kFallbackHeroCount = 5;

enum class ShapeKind { Box, Sphere, Cylinder, Capsule, Plane };

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

struct RenderPart {
    std::string name;
    ShapeKind shape = ShapeKind::Box;
    engine::Vec3 offset;               // from the object's origin, in its local frame
    engine::Vec3 size{1, 1, 1};        // full extent of the shape's bounding box
    engine::Vec3 rotation;             // Euler degrees, local to the object
    int material = 0;                  // index into RenderDesc::colors
    bool operator==(const RenderPart&) const = default;
};

// How an object looks: shapes and one colour per material. Headless builds ignore it.
struct RenderDesc {
    std::vector<RenderPart> parts;
    std::vector<Color> colors;
    std::string model;  // a model file drawn in the parts' place, or empty
    bool operator==(const RenderDesc&) const = default;
};

struct Pose {
    engine::Vec3 position;
    engine::Vec3 rotation;  // Euler degrees
    engine::Quat Rotation() const { return engine::Quat::Euler(rotation.x, rotation.y, rotation.z); }
    bool operator==(const Pose&) const = default;
};

// An axis-aligned box standing on its position (the centre of its base).
struct BoxVolume {
    std::string name;
    engine::Vec3 position;
    engine::Vec3 size;
    RenderDesc render;
    bool operator==(const BoxVolume&) const = default;
    // True when the point is inside the box by more than `margin` on every axis.
    bool ContainsStrictly(engine::Vec3 p, float margin = 0.01f) const;
};

struct RoadNode {
    std::string id;
    engine::Vec3 position;
    bool operator==(const RoadNode&) const = default;
};

// The carriageway's surface: with a deckHeight, flat at that height (a bridge deck); without,
// from the height of its `from` node (its position's y) to that of its `to` node, so a segment
// between nodes of different heights is a ramp. A car climbs no step higher than kMaxRoadStep
// where segments meet, and no ramp steeper than kMaxRampSlope.
struct RoadSegment {
    int from = 0, to = 0;    // indices into RoadNetwork::nodes
    float width = 10;        // full width of the carriageway
    float deckHeight = 0;    // > 0 for a bridge: the deck's top above the ground
    bool operator==(const RoadSegment&) const = default;
};
inline constexpr float kMaxRoadStep = 0.25f;
inline constexpr float kMaxRampSlope = 0.2f;  // rise over run

struct RoadNetwork {
    std::vector<RoadNode> nodes;
    std::vector<RoadSegment> segments;
    RenderDesc render;  // colors[0] the carriageway, colors[1] a bridge deck
    bool operator==(const RoadNetwork&) const = default;
};

// The surface height of segment `s` at its end `node` (its from or to node).
float RoadEndHeight(const RoadNetwork& roads, const RoadSegment& s, int node);
bool IsRamp(const RoadNetwork& roads, const RoadSegment& s);
// Whether the carriageway of segment `index` runs on half its width past its end `node`, to
// fill the junction there: only a level segment at a node where every segment meets at its
// height (a ramp, and a deck that a ramp leads onto, end at the node).
bool ReachesPastEnd(const RoadNetwork& roads, std::size_t index, int node);

struct WaterVolume : BoxVolume {
    std::string kind;                 // "river" or "harbour"
    std::string layer = "Liquid";     // the trigger layer the mission reacts to
    bool operator==(const WaterVolume&) const = default;
};

struct LandingMarker : BoxVolume {
    std::string layer = "GreenCP";
    bool operator==(const LandingMarker&) const = default;
};

struct DropSite {
    std::string name;
    std::string kind;  // "hospital" or "safePlace"
    engine::Vec3 position;
    bool operator==(const DropSite&) const = default;
};

// Scenery with no rule of its own; `levels` lists the level numbers it belongs to (empty: all).
struct Prop {
    std::string name;
    Pose pose;
    std::vector<int> levels;
    RenderDesc render;
    // Thin enough to fade out while it stands between a camera and the hero (a canopy, a post).
    bool thinOccluder = false;
    bool operator==(const Prop&) const = default;
};

struct TownData {
    engine::Vec2 boundsMin{-200, -200}, boundsMax{200, 200};  // x, z
    float maxFlightHeight = 80;
    engine::Vec2 groundSize{400, 400};
    RenderDesc groundRender;
    RoadNetwork roads;
    std::vector<BoxVolume> buildings;
    std::vector<WaterVolume> water;
    std::vector<LandingMarker> landingMarkers;
    std::vector<DropSite> dropSites;
    std::vector<Pose> respawnPoints;
    std::vector<Prop> props;
    bool operator==(const TownData&) const = default;

    const DropSite* FindDropSite(std::string_view name) const;
};

struct NamedMaterial {
    std::string name;
    Color color;
    bool operator==(const NamedMaterial&) const = default;
};

struct HeroData {
    int index = 0;
    std::string name = "Hero";  // the name in analytics events, e.g. "Black_Spider"
    std::string displayName = "Hero";
    int price = 0;
    float flySpeed = 4;
    float height = 1.9f;
    // The hero's two body materials, worn by the skinned mesh of the game scene's figure.
    std::vector<NamedMaterial> materials;
    // Parts of the body; colors = {materials[0], materials[1], extraColors...} once loaded.
    RenderDesc render;
    bool usable = false;
    bool operator==(const HeroData&) const = default;
};

struct VehicleData {
    int index = -1;  // the hero's index, or -1 for the ambulance
    std::string name = "Car";
    engine::Vec3 size{2, 1.5f, 4.5f};
    float mass = 1500;
    float topSpeed = 25;  // metres per second
    RenderDesc render;
    bool usable = false;
    bool operator==(const VehicleData&) const = default;
};

struct PickUpPoint {
    std::string tag = "PikUpChild";  // or "AmbulancePickPoint"
    Pose pose;
    engine::Vec3 size{1, 1.8f, 1};
    RenderDesc render;  // the person in trouble (or the bomb)
    // Who the person is ("man", "woman", "boy", "girl": models/people/<person>.glb drawn in the
    // parts' place) and the pose that tells the story ("lyingHurt", "wavingForHelp", "clinging",
    // "sitting": the clip the model plays); both empty for a bomb or a figure of parts alone.
    std::string person;
    std::string personPose;  // the file's "pose"
    bool operator==(const PickUpPoint&) const = default;
    // The render the pick-up is drawn with: `render`, plus the person's model when one is named.
    RenderDesc PersonRender() const;
};

struct DropPointData {
    std::string tag = "DropPoint";
    std::string site;  // a TownData::dropSites name
    Pose pose;
    engine::Vec3 size{6, 3, 6};
    RenderDesc render;
    bool operator==(const DropPointData&) const = default;
};

struct CutSceneKey {
    float time = 0;  // seconds from the cut scene's start
    engine::Vec3 position;
    engine::Vec3 rotation;  // Euler degrees
    bool operator==(const CutSceneKey&) const = default;
};

// A level's cut scene, played by the game scene's timeline: "camera" keys move its shot (the
// virtual camera the cut scene's camera follows), "actor" keys the figure of the person in
// trouble (named "pickUpBomb" when an activation calls it so, else "pickUpPerson"), built with
// the pick-up's look at the pick-up's pose. An activation names that figure, "vehicle" (the
// level's vehicle, parked behind where the actor sets out) or a prop of the level, which stands
// with the level anyway; any other name is logged when the scene is built and skipped.
struct CutSceneTrack {
    std::string target;  // "camera" or "actor"
    std::vector<CutSceneKey> keys;  // in time order
    bool operator==(const CutSceneTrack&) const = default;
};

// An object of the level shown from `start` to `end` seconds of the cut scene.
struct CutSceneActivation {
    std::string object;
    float start = 0, end = 0;
    bool operator==(const CutSceneActivation&) const = default;
};

// A call the cut scene makes on its own objects when its time passes `time`; the one call is
// "EnableEnemies" (CutSceneMessages: the level's enemies come in, the cut scene's figure of
// them goes).
struct CutSceneMessage {
    float time = 0;
    std::string call;
    bool operator==(const CutSceneMessage&) const = default;
};

struct CutSceneData {
    std::vector<CutSceneTrack> tracks;
    std::vector<CutSceneActivation> activations;
    std::vector<CutSceneMessage> messages;
    bool operator==(const CutSceneData&) const = default;
};

// The enemies a level's opening cut scene brings in ("enemies" of a level; optional): where
// each stands, how it fights, and how the squad looks. An enemy stands at its post until the
// hero comes within `sightRange` of it, walks at `speed` after the hero (never further than
// `sightRange` from its post), and every `attackInterval` seconds within `reach` punches for
// `damage` of the hero's kHeroHitPoints. It takes `hitPoints` punches from the hero.
struct EnemySquadData {
    std::vector<Pose> posts;
    int hitPoints = 3;
    float damage = 10;
    float attackInterval = 1.5f;
    float reach = 1.8f;
    float sightRange = 10;
    float speed = 2.5f;
    RenderDesc render;
    bool operator==(const EnemySquadData&) const = default;
};
// The hero's hit points, and how far in front of it a punch reaches.
inline constexpr float kHeroHitPoints = 100;
inline constexpr float kHeroPunchReach = 2.2f;

struct LevelData {
    int number = 0;  // 1..levels.size()
    bool usable = false;
    Pose heroStart;     // child 0 of the level root
    Pose vehicleStart;  // child 1 of the level root
    PickUpPoint pickUp;
    DropPointData dropPoint;
    std::string missionText;
    float firstCutSceneTime = 4;
    float lastCutSceneTime = 4;
    CutSceneData firstCutScene, lastCutScene;
    std::optional<EnemySquadData> enemies;
    int rewardCash = 0;
    int maxPikAndDrops = 1;
    float gameTimer = 0;  // the countdown's start, seconds
    bool operator==(const LevelData&) const = default;
};

struct GameContent {
    TownData town;
    std::vector<HeroData> heroes;       // index = character index
    std::vector<VehicleData> vehicles;  // one per hero, same index
    VehicleData ambulance;
    std::vector<LevelData> levels;      // index = level number - 1
    std::vector<std::string> errors;                   // every line logged while loading
    bool operator==(const GameContent&) const = default;

    int UsableLevelCount() const;
    int LevelCount() const { return static_cast<int>(levels.size()); }
    int HeroCount() const { return static_cast<int>(heroes.size()); }
    // The level of a 1-based number, or nullptr outside 1..LevelCount().
    const LevelData* Level(int number) const;
    // The vehicle the level controller uses: the ambulance on levels 1 and 2, else the
    // character's own (the ambulance when that entry is unusable).
    const VehicleData& VehicleFor(int levelNumber, int characterIndex) const;
    // The town's respawn points, or (when the town has none) the level's hero start and
    // vehicle start, so a fall into water never finds an empty list.
    std::vector<Pose> RespawnPointsFor(int levelNumber) const;
};

struct ContentLoadOptions {
    // Also run the completability check (LevelCompletability.h) over the loaded content: each
    // problem of the town is one line, and each level that cannot be completed one line (its
    // first finding, with how many more there are). The level stays usable.
    bool checkCompletable = true;
};

// Reads the four documents from `dir` (normally assets/gameplay).
GameContent LoadGameContent(const std::filesystem::path& dir, ContentLoadOptions options = {});

// The same from texts already read; a missing text (nullopt) counts as an unreadable file.
struct ContentTexts {
    std::optional<std::string> town, heroes, vehicles, levels;
};
GameContent ParseGameContent(const ContentTexts& texts, ContentLoadOptions options = {});

// The render description `object[key]` of another document (in one of the forms above), for
// scenes that describe their own objects; nullopt after one error line in the form above,
// "Content FILE: PATH.KEY…: what", when it is missing or bad.
std::optional<RenderDesc> ParseRenderDesc(const nlohmann::json& object, std::string_view file, std::string_view path,
                                          std::string_view key);

// The stored "SelectedPlayer" as a character index: 0..heroCount-1 as they are; anything else
// gives one error line and 0, the hero every player owns.
int ResolveCharacterIndex(int storedSelectedPlayer, int heroCount);
// `LevelController.SelectedLevel` as a level number for the scene build: 1..levelCount as they
// are; below 1 gives 1, above levelCount gives levelCount, with one error line.
int ResolveLevelNumber(int selectedLevel, int levelCount);

// The number of levels levels.json in `gameplayDir` lists, read without the rest of the
// content (for the command line); kFallbackLevelCount when the file is unusable or over
// kMaxContentLevels, as the full read would have it.
int CountContentLevels(const std::filesystem::path& gameplayDir);

}  // namespace game
