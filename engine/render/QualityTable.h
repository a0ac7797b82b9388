// What each of the application's quality levels (0 low, 1 medium, 2 high) changes in the drawn
// picture: the shadow map's size, how far the fog lets the eye see (and with it how far
// instances are drawn at all), below what size on the screen a round shape is drawn with its
// coarse mesh, the main view's anti-aliasing samples, the share of the window's resolution it
// is drawn at (SceneTarget.h), from how far away a model is drawn with its low-detail mesh
// (ModelLibrary.h), the share of each particle emitter's rate and count that is kept, how the
// shadows are drawn: with a second, finer map over the near view or not, and how many taps each
// lookup takes (1: the hardware's 2x2 comparison, 4: four of them for a softer edge), and how
// much of the static decoration is drawn: the finest detail tier of mesh batch pieces drawn
// (MeshBatch.h; the town's mullions, cornices and roof clutter are tier 1) and a factor on the
// pieces' draw distances. The table is content (assets/render/quality.json):
//   { "levels": [ { "shadowMapSize": 512, "fogDensity": 0.0032, "coarseBelowPixels": 48,
//                   "msaaSamples": 0, "renderScale": 0.5, "lowDetailBeyond": 12, "particleShare": 0.5,
//                   "decorDetail": 0, "decorReach": 0.6 }, … ] }
// ("lowDetailBeyond", "particleShare", "shadowCascades", "shadowTaps", "decorDetail" and
// "decorReach" may be left out: the built-in value of that level).
// with exactly one entry per level. A bad file, or a bad entry, is one error line and the
// built-in values for what it would have set.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine::render {

struct QualitySettings {
    int shadowMapSize = 1024;       // texels on a side, 256..4096
    float fogDensity = 0.0019f;     // exp(-(distance * density)^2) of the colour is left
    float coarseBelowPixels = 28;   // a round shape smaller than this radius on the screen is drawn coarse
    int msaaSamples = 0;            // 0 or 1: none; else up to what the driver allows (at most 16)
    float renderScale = 1;          // 0.25..1 of the window's pixels; only without samples
    float lowDetailBeyond = 30;     // metres (0..10000) from the eye on which models are drawn low-detail (0: always)
    float particleShare = 1;        // 0.05..1 of each emitter's rate and max count
    int shadowCascades = 2;         // 1: one map over the whole shadowed square; 2: and a finer one over the near view
    int shadowTaps = 4;             // 1 or 4 hardware-filtered lookups per shadowed pixel
    int decorDetail = 1;            // 0..2: batch pieces of a finer detail are not drawn (nor cast)
    float decorReach = 1;           // 0.25..4 times each batch piece's draw distance (a shadow caster's: at least 1)
    bool operator==(const QualitySettings&) const = default;
};

struct QualityTable {
    static constexpr int kLevels = 3;
    std::array<QualitySettings, kLevels> levels = Defaults();

    // The built-in table; its medium level is the renderer's own default.
    static std::array<QualitySettings, kLevels> Defaults();
    // The settings of `level`, clamped to the known levels.
    const QualitySettings& At(int level) const;
};

// Whether a model whose middle is `distance` metres from the eye is drawn with its low-detail
// mesh (infinity for a view without depth, the minimap's). One threshold, no hysteresis: a
// model moving to and fro across it changes mesh each time, which at that distance does not show.
inline bool DrawsLowDetail(const QualitySettings& settings, float distance) { return distance >= settings.lowDetailBeyond; }

// Reads the table from `text`; every fault is logged (naming `file`) and kept in `errors`.
QualityTable ParseQualityTable(std::string_view text, const std::string& file, std::vector<std::string>& errors);
// Reads `path`; a missing or unreadable file is one error line and the built-in table.
QualityTable LoadQualityTable(const std::filesystem::path& path, std::vector<std::string>& errors);

}  // namespace engine::render
