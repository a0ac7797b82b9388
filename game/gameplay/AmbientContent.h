// What the town's ambient life is made of, as content (assets/gameplay/ambient.json): how many
// cars and people each quality level (0 low, 1 medium, 2 high) puts in the town and how many of
// them are drawn around the camera, how the cars drive and how the people walk, and the models
// both are drawn with. Every member is optional; a missing one keeps the built-in value below:
//
//   { "levels": [ { "cars": 100, "people": 130, "drawRadius": 110, "drawnCars": 40, "drawnPeople": 50 }, … ],
//     "keepClearMargin": 5,
//     "cars": { "speed": 9, "turnSpeed": 5, "acceleration": 3, "braking": 7, "length": 4.6, "gap": 2.5,
//               "laneOffset": 0.5, "junctionMargin": 4, "lookAhead": 25, "greenSeconds": 9,
//               "clearSeconds": 2, "spacing": 14, "tintMaterial": "paint",
//               "models": [ { "model": "models/vehicles/robot_pickup.glb", "wheelRadius": 0.4,
//                             "colors": [[0.2, 0.4, 0.8], …] }, … ] },
//     "people": { "minSpeed": 1.1, "maxSpeed": 1.5, "pavementOffset": 1.9, "pavementWidth": 1.2,
//                 "deckInset": 0.8, "spacing": 7, "clipSpeed": 1.3,
//                 "waitDistance": 2.2, "sideStep": 0.9, "crossingShare": 0.12, "crossingSpeed": 1.7,
//                 "walkClip": "walk", "idleClip": "person_idle",
//                 "tintMaterial": "cloth", "models": [ { "model": "models/people/man.glb", "colors": […] }, … ] } }
//
// A bad file, or a bad member, is one error line ("Content ambient.json: …") and the built-in
// value for what it would have set.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/UI.h"

namespace game {

inline constexpr int kAmbientQualityLevels = 3;

// One quality level's share of life: simulated everywhere, drawn only near the camera.
struct AmbientDensity {
    int cars = 100, people = 130;
    float drawRadius = 110;  // m from the camera
    int drawnCars = 40, drawnPeople = 50;  // the nearest that many inside the radius
    bool operator==(const AmbientDensity&) const = default;
};

// A model with the tints it is drawn in (one picked per copy).
struct AmbientModel {
    std::string model;
    std::vector<engine::Color> colors;  // [r, g, b] multipliers 0..2 of the tinted material's colour; empty: untinted
    float wheelRadius = 0.35f;          // cars only
    bool operator==(const AmbientModel&) const = default;
};

struct AmbientCarRules {
    float speed = 9;          // m/s on a lane
    float turnSpeed = 5;      // m/s through a junction
    float acceleration = 3;   // m/s²
    float braking = 7;        // m/s² the gap to the car ahead is kept with
    float length = 4.6f;      // m, bumper to bumper
    float gap = 2.5f;         // m left to the car (or the hero) ahead when stopped
    float laneOffset = 0.5f;  // of the carriageway's half width, right of its middle
    float junctionMargin = 4.0f;  // m a lane stops short of the crossing road's edge (behind the zebra)
    float lookAhead = 25;     // m ahead the hero and the player's vehicle are seen
    float greenSeconds = 9;   // a signal's green for one direction
    float clearSeconds = 2;   // all red between the two directions
    float spacing = 14;       // m between cars placed at the start
    std::string tintMaterial = "paint";
    std::vector<AmbientModel> models;
    bool operator==(const AmbientCarRules&) const = default;
};

struct AmbientPeopleRules {
    float minSpeed = 1.1f, maxSpeed = 1.5f;  // m/s
    float pavementOffset = 1.9f;  // m past the carriageway's edge: the middle of the two walking lines
    float pavementWidth = 1.2f;   // m between the two walking directions' lines
    // m above the road's surface: not read here but from the drawn pavement's top
    // (towndecor.json's streets.pavementHeight, LoadTownAmbientData), so feet meet it.
    float pavementHeight = 0.06f;
    float deckInset = 0.8f;       // m inside the edge of a road over water (a bridge's footway)
    float spacing = 7;            // m between people walking one way along one pavement
    float clipSpeed = 1.3f;       // m/s the walk clip is made for
    float waitDistance = 2.2f;    // m: a person waits for the hero this close ahead
    float sideStep = 0.9f;        // m a person steps aside for the hero passing by
    float crossingShare = 0.12f;  // of the people, those crossing the roads at the zebras
    float crossingSpeed = 1.7f;   // m/s they cross at
    // The drawn streets' (towndecor.json's streets, set by LoadTownAmbientData, not read here):
    // where the zebras lie.
    float drawnPavementWidth = 3.5f, crossingDepth = 3.2f;
    std::string walkClip = "walk", idleClip = "person_idle";
    std::string tintMaterial = "cloth";
    std::vector<AmbientModel> models;
    bool operator==(const AmbientPeopleRules&) const = default;
};

struct AmbientData {
    std::array<AmbientDensity, kAmbientQualityLevels> levels = DefaultLevels();
    float keepClearMargin = 5;  // m around a pick-up or drop zone that no car or person enters
    AmbientCarRules cars;
    AmbientPeopleRules people;
    std::vector<std::string> errors;  // every line logged while reading

    // The built-in densities: low, medium, high.
    static std::array<AmbientDensity, kAmbientQualityLevels> DefaultLevels();
    // The density of quality `level`, clamped to the known levels.
    const AmbientDensity& At(int level) const;
};

// Reads the document from `text` (nullopt: the file could not be read).
AmbientData ParseAmbientData(const std::optional<std::string>& text);
// Reads `path`; a missing file is one error line and the built-in values.
AmbientData LoadAmbientData(const std::filesystem::path& path);

}  // namespace game
