// The particle effects as content (assets/render/particles.json): emitters by name and the
// objects they are attached to by name. Visual only: the windowed game reads and runs them,
// the headless game never does.
//
//   { "emitters": { "fire": { "blend": "additive", "sprite": "soft", "facing": "camera",
//        "rate": 40, "burst": 0, "lifetime": [0.6, 1.0], "speed": [1.5, 2.5], "spread": 20,
//        "direction": [0, 1, 0], "gravity": 1.5, "drag": 0.5, "radius": 0.4, "stretch": 0,
//        "spin": 0, "size": [0.6, 1.2, 0.3], "colors": [[1, 0.9, 0.5, 1], [1, 0.3, 0, 0]],
//        "tints": [[1, 1, 1, 1]], "maxCount": 200, "clock": "game", "nearFade": 0 }, … },
//     "attachments": [ { "object": "BurningCarWest", "emitter": "fire", "offset": [0, 1, 0],
//        "when": "active", "relativeTo": "object" }, … ] }
//
// size and colors are keys over a particle's life, spread evenly (1 to 4 each); tints: one
// picked per particle and multiplied in (confetti's colours). rate is particles a second while
// the attachment emits, burst a count at once (when it starts emitting, or each time its object
// turns active for "when": "activated"). direction is in the attached object's frame, gravity
// an upward acceleration (negative falls). clock "game" moves with the game's scaled time (still
// while paused), "real" with the real time (a celebration over a paused game's panel); layer
// "scene" draws the particles among the scene's objects, "overlay" over everything, the UI too;
// nearFade (metres, 0: none) fades particles out as the eye comes nearer than it, gone at half
// (a light pillar the camera stands in). Every number is bounded (kLimits below); an emitter
// with a bad value is one error line and the built-in emitter in its place, a bad attachment
// one line and left out, and the emitters' max counts together are held to kMaxParticles (an
// emitter past it keeps what is left, maybe none).
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine::particles {

enum class Blend { Alpha, Additive };
// The procedural sprite a particle is drawn with.
enum class Sprite { Soft, Ring, Square, Coin };
// Camera: a billboard facing the viewer; Up: lying flat, facing the sky (a ring on the ground).
enum class Facing { Camera, Up };

struct Rgba {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Rgba&) const = default;
};

// A range a value is drawn from, uniformly.
struct Range {
    float min = 0, max = 0;
    bool operator==(const Range&) const = default;
};

struct EmitterDesc {
    std::string name;
    Blend blend = Blend::Alpha;
    Sprite sprite = Sprite::Soft;
    Facing facing = Facing::Camera;
    float rate = 10;        // particles a second while emitting
    int burst = 0;          // particles at once when emitting starts
    Range lifetime{0.8f, 1.2f};
    Range speed{0.5f, 1.0f};
    float spreadDegrees = 20;  // half-angle of the cone around direction
    Vec3 direction{0, 1, 0};
    float gravity = 0;      // upward acceleration, m/s²
    float drag = 0;         // share of velocity lost a second
    float radius = 0.1f;    // particles start within this sphere
    float stretch = 0;      // seconds of velocity a particle is stretched along (sparks)
    float spin = 0;         // degrees a second, either way
    std::vector<float> sizes{0.3f, 0.6f};
    std::vector<Rgba> colors{{0.6f, 0.6f, 0.6f, 0.6f}, {0.6f, 0.6f, 0.6f, 0}};
    std::vector<Rgba> tints;  // empty: white
    bool realTime = false;  // moves with real time, not the game's scaled time
    bool overlay = false;   // drawn over the UI, not hidden by the scene
    float nearFade = 0;     // metres from the eye below which the particles fade (0: none)
    int maxCount = 64;      // 0 only when held to the budget: it shows nothing
};

enum class EmitWhen { Active, Activated };
enum class RelativeTo { Object, Camera };

struct Attachment {
    std::string object;   // every object of this name (inactive ones too)
    int emitter = -1;     // index into ParticleLibrary::emitters
    Vec3 offset{};
    EmitWhen when = EmitWhen::Active;
    RelativeTo relativeTo = RelativeTo::Object;
};

// Bounds on what content may ask for.
struct Limits {
    static constexpr float kRate = 500, kSpeed = 60, kLifetimeMin = 0.05f, kLifetimeMax = 10, kGravity = 50,
                           kDrag = 10, kRadius = 20, kNearFade = 200, kSize = 30, kStretch = 1, kSpin = 1440, kOffset = 100;
    static constexpr int kBurst = 500, kMaxCount = 2000, kKeys = 4, kTints = 8, kEmitters = 64, kAttachments = 256;
};
// All emitters' max counts together.
inline constexpr int kMaxParticles = 8000;

struct ParticleLibrary {
    std::vector<EmitterDesc> emitters;
    std::vector<Attachment> attachments;
    // The index of the emitter `name`, or -1.
    int Find(std::string_view name) const;
};

// The emitter used in place of one that content describes badly.
EmitterDesc BuiltInEmitter(std::string name);

// Reads the library from `text`; every fault is logged (naming `file`) and kept in `errors`.
ParticleLibrary ParseParticleLibrary(std::string_view text, const std::string& file, std::vector<std::string>& errors);
// Reads `path`; a missing or unreadable file is one error line and an empty library.
ParticleLibrary LoadParticleLibrary(const std::filesystem::path& path, std::vector<std::string>& errors);

}  // namespace engine::particles
