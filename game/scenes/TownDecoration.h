// The town's look beyond its collision boxes, made from content (assets/gameplay/towndecor.json)
// and the town itself: windows in floors, doors, shopfronts and awnings, roof parapets and roof
// clutter on every building (a style per building, details varied by a seed); pavements, kerbs,
// lane markings and zebra crossings laid out from the road graph (StreetLayout.h); street lamps,
// trees of three kinds, benches and parked cars; and the places missions name: the hospital's
// red crosses and ambulance bay, the bridges' railings and pillars (the traffic lights are the
// ambient traffic's own, TrafficSignals.h). Decoration only: no colliders, nothing the rules
// read. The same content always gives the same pieces.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/graphics/MeshBatch.h"
#include "game/gameplay/LevelContent.h"

namespace game {

struct FacadeStyle {
    float floorHeight = 3.6f;
    std::string groundFloor = "doors";  // "lobby", "doors", "shopfront" or "bayDoors"
    float windowWidth = 1.6f, windowHeight = 1.8f, windowSpacing = 3.4f;
    Color glass{0.17f, 0.23f, 0.33f, 1}, litGlass{1, 0.82f, 0.48f, 1}, trim{0.95f, 0.93f, 0.88f, 1};
    float litShare = 0.15f;  // of the windows, those lit
    float parapet = 0.8f;    // height above the roof slab; 0 for none
    int roofUnits = 3;       // air-conditioning boxes on the roof
    bool waterTank = false, roofHut = false, balconies = false;
};

struct TownDecorStyle {
    std::uint32_t seed = 1;
    std::map<std::string, FacadeStyle> facadeStyles;
    std::map<std::string, std::string> buildingStyles;  // building name to facade style
    std::vector<Color> doorColors{{0.36f, 0.22f, 0.14f, 1}}, awningColors{{0.9f, 0.3f, 0.25f, 1}};
    Color roofUnitColor{0.78f, 0.8f, 0.82f, 1}, tankColor{0.55f, 0.38f, 0.25f, 1};
    // Streets.
    float pavementWidth = 3.5f, pavementHeight = 0.08f, kerbWidth = 0.3f, kerbHeight = 0.14f;
    Color pavementColor{0.81f, 0.79f, 0.75f, 1}, kerbColor{0.72f, 0.72f, 0.72f, 1}, markingColor{0.95f, 0.95f, 0.95f, 1};
    float dashLength = 3, dashGap = 3, markingWidth = 0.18f, crossingDepth = 3.2f, stripeWidth = 0.6f;
    float lampSpacing = 28, lampHeight = 5.5f, treeSpacing = 22;
    Color lampColor{0.22f, 0.24f, 0.27f, 1}, lampGlow{1, 0.95f, 0.75f, 1};
    // Greenery and furniture.
    Color trunkColor{0.43f, 0.29f, 0.17f, 1};
    std::vector<Color> crownColors{{0.22f, 0.55f, 0.22f, 1}};
    engine::Vec2 parkMin{}, parkMax{};
    int parkTrees = 0;
    std::vector<Pose> benches, parkedCars;  // rotation.y is the yaw
    Color benchColor{0.55f, 0.35f, 0.2f, 1};
    std::vector<Color> carColors{{0.85f, 0.2f, 0.2f, 1}};
    // Landmarks.
    std::string hospital;  // building name
    Color crossColor{0.84f, 0.16f, 0.16f, 1}, bayColor{0.98f, 0.82f, 0.1f, 1}, apronColor{0.62f, 0.63f, 0.65f, 1};
    Color railingColor{0.9f, 0.9f, 0.92f, 1}, pillarColor{0.62f, 0.6f, 0.58f, 1};
    float pillarSpacing = 12;
    float keepClear = 3.5f;  // nothing stands within this of a pick-up or drop point
};

// Reads the decoration's content from `text` (a missing or bad document: one line in `errors`
// and the built-in defaults; a bad entry: one line and that entry left out).
TownDecorStyle ParseTownDecorStyle(const std::optional<std::string>& text, std::vector<std::string>& errors);

// What decorates the town, in the town's space, in groups for the checks that concern them.
struct TownDecor {
    std::vector<engine::MeshBatch::Piece> facades;  // windows, doors, trims, parapets, roof clutter
    std::vector<engine::MeshBatch::Piece> streets;  // pavements, kerbs, markings, crossings (flat)
    std::vector<engine::MeshBatch::Piece> furniture;  // lamps, trees, benches, parked cars, lights
    std::vector<engine::MeshBatch::Piece> landmarks;  // hospital signs and bay, bridge railings and pillars
    std::vector<std::string> notes;  // placed furniture left out, and why
    std::size_t size() const { return facades.size() + streets.size() + furniture.size() + landmarks.size(); }
};

// How far `point` lies from the piece's footprint in the piece's own ground plane (0 inside it).
float FootprintDistance(const engine::MeshBatch::Piece& piece, engine::Vec3 point);

// The decoration of `content`'s town with `style`. Places to keep free of anything standing:
// every level's pick-up and drop point, the roofs' landing markers and the props.
TownDecor DecorateTown(const GameContent& content, const TownDecorStyle& style);

// Adds a "townDecoration" child to `parent` with one mesh batch, whose pieces are made from the
// file at `styleFile` and `content` the first time they are drawn (never, headless).
// `content` must outlive the scene (CachedGameContent's does).
void AddTownDecoration(engine::World& world, engine::GameObject& parent, const GameContent& content,
                       std::filesystem::path styleFile);

}  // namespace game
