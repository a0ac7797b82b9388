/*
 * Generates the town's visual detail (facades, roofs, pavements, markings, lamps, trees, bridges,
 * parked cars, hospital signs) as boxes and cylinders for one MeshBatch. AddTownDecoration
 * installs a filler that reads the style file, passes it through ParseTownDecorStyle and hands the
 * style to DecorateTown. A Decorator then appends pieces to the lists of one TownDecor, removes
 * those covering kept-clear places and sets draw distances. Variation comes from Hash of the
 * style's seed, so nothing depends on a random generator's state or on the order of calls.
 */
#include "game/scenes/TownDecoration.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>

#include "engine/core/Log.h"
#include "game/gameplay/StreetLayout.h"
#include "game/gameplay/detail/ContentReader.h"

namespace game {
namespace {

using engine::PrimitiveShape;
using engine::Quat;
using engine::Vec3;
using Piece = engine::MeshBatch::Piece;
using nlohmann::json;

// Used only as the name in error lines and notes; the path that is read comes from
// AddTownDecoration's caller.
constexpr const char* kDecorFile = "towndecor.json";
// Degrees per radian: atan2 gives radians, Quat::Euler takes degrees.
constexpr float kDegrees = 57.29578f;
// Draw distances of the pieces (see Decorator::Make).
constexpr float kDetailReach = 45, kNearestReach = 60, kAlwaysDrawn = 8;
// How far below the road surface the street slabs reach: past the grass, drawn 0.12 below it.
constexpr float kFooting = 0.16f;

// The content's alpha is dropped, so pieces made through Box are opaque.
engine::Color Ui(Color c) { return {c.r, c.g, c.b, 1}; }

// A deterministic hash of the seed, a name and up to three numbers: the same inputs give the
// same decoration on every run and machine.
std::uint32_t Hash(std::uint32_t seed, const std::string& name, int a = 0, int b = 0, int c = 0) {
    // All the arithmetic is unsigned, so overflow wraps the same way everywhere. A change to a
    // constant or to the mixing order redraws the whole town.
    std::uint32_t h = 2166136261u ^ seed;
    auto mix = [&](std::uint32_t v) {
        h ^= v;
        h *= 16777619u;
        h ^= h >> 13;
    };
    // Read as unsigned char, so a name with bytes above 127 hashes the same whether or not plain
    // char is signed.
    for (unsigned char ch : name) mix(ch);
    mix(static_cast<std::uint32_t>(a) + 0x9e37u);
    mix(static_cast<std::uint32_t>(b) + 0x7f4au);
    mix(static_cast<std::uint32_t>(c) + 0x3c6eu);
    // These last steps carry the high bits down to the low ones, which Unit and Pick read.
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    return h;
}
// The low 24 bits as a fraction from 0 up to but not including 1. A float holds 24 bits exactly,
// so the result never rounds up to 1. Callers shift the hash to draw a second number from it.
float Unit(std::uint32_t h) { return static_cast<float>(h & 0xffffff) / static_cast<float>(0x1000000); }
// The list must not be empty, as the index is a remainder by its size. ReadColors refuses an empty
// list, and Cars tests its own before picking.
template <class T>
const T& Pick(const std::vector<T>& list, std::uint32_t h) {
    return list[h % list.size()];
}

// `shadows` has a second use: Building takes a ground-floor piece without shadows to be a flat
// panel and marks it as an overlay.
Piece Box(Vec3 centre, Vec3 size, Color color, bool shadows = true) {
    Piece p;
    p.position = centre;
    p.size = size;
    p.color = Ui(color);
    p.castShadows = shadows;
    return p;
}
Piece Shape(PrimitiveShape shape, Vec3 centre, Vec3 size, Color color, bool shadows = true) {
    Piece p = Box(centre, size, color, shadows);
    p.shape = shape;
    return p;
}
// A box lying along `along` (unit, XZ), pitched by the slope `rise` over its length.
Piece Strip(Vec3 centre, Vec3 along, Vec3 size, Color color, float pitchDegrees = 0, bool shadows = false) {
    // The yaw turns the box's own Z towards `along`, so `size` reads as width across, height,
    // length. A positive pitch lifts the far end. Shadows are off unless asked for, the opposite
    // of Box.
    Piece p = Box(centre, size, color, shadows);
    p.rotation = Quat::Euler(-pitchDegrees, std::atan2(along.x, along.z) * kDegrees, 0);
    return p;
}

// The pieces of `list` from `from` on: drawn from the decoration detail `detail` up
// (QualityTable.h), and lying on the surface behind them if `overlay` (MeshBatch.h).
void Mark(std::vector<Piece>& list, std::size_t from, int detail, bool overlay) {
    for (std::size_t i = from; i < list.size(); ++i) {
        list[i].detail = detail;
        list[i].overlay = overlay;
    }
}

// The distance on the ground with the height left out; it is not a squared distance.
float Distance2(Vec3 a, Vec3 b) { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z)); }

}  // namespace

// The point is brought into the piece's own frame, so turned pieces measure correctly, and a point
// over the piece gives 0. For a 2 by 4 piece at the origin, the point (4, 0, 6) is 3 past one side
// and 4 past the other, so the distance is 5.
float FootprintDistance(const Piece& piece, Vec3 point) {
    const Vec3 local = piece.rotation.Inverse() * (point - piece.position);
    const float dx = std::max(std::fabs(local.x) - piece.size.x / 2, 0.0f), dz = std::max(std::fabs(local.z) - piece.size.z / 2, 0.0f);
    return std::sqrt(dx * dx + dz * dz);
}

namespace {

// The places no standing decoration may cover.
struct ClearPoint {
    Vec3 position;
    float radius;
};

// Meant for one use: the constructor gathers the kept-clear points and lays out the streets, and
// Make builds everything and moves the result out. It holds references to the content and the
// style, so both must outlive it.
class Decorator {
public:
    Decorator(const GameContent& content, const TownDecorStyle& style)
        : town_(content.town), style_(style), layout_(LayOutStreets(town_.roads, style.pavementWidth, style.crossingDepth)) {
        for (const LevelData& level : content.levels) {
            // A level that cannot be used keeps no ground clear.
            if (!level.usable) continue;
            clear_.push_back({level.pickUp.pose.position, style.keepClear});
            // A wide drop zone needs more than the usual radius: one of 12 by 8 keeps at least 6
            // clear around its centre.
            clear_.push_back({level.dropPoint.pose.position,
                              std::max(style.keepClear, std::max(level.dropPoint.size.x, level.dropPoint.size.z) / 2)});
        }
        for (const DropSite& s : town_.dropSites) clear_.push_back({s.position, style.keepClear});
        // Half the marker's larger side plus 1.5, so a marker 6 wide keeps 4.5 clear.
        for (const LandingMarker& m : town_.landingMarkers)
            clear_.push_back({m.position, std::max(m.size.x, m.size.z) / 2 + 1.5f});
        for (const Prop& p : town_.props) clear_.push_back({p.pose.position, 3.0f});
    }

    // The builders only append, so the filter and the draw distances must follow them all. Both
    // work on finished lists, whatever builder a piece came from.
    TownDecor Make() {
        for (const BoxVolume& b : town_.buildings) Building(b);
        Streets();
        Bridges();
        Greenery();
        Cars();
        Hospital();
        // Pavements, kerbs, markings, crossings and the hospital's forecourt lie on the ground, the
        // roads and the grass: drawn before them, the ground's pixels under them are not shaded too.
        Mark(out_.streets, 0, 0, true);
        // The streets are left out of this filter: they lie flat on the ground and may pass under
        // a pick-up or drop point.
        for (auto* group : {&out_.facades, &out_.furniture, &out_.landmarks})
            std::erase_if(*group, [&](const Piece& p) { return Blocks(p); });
        // Small details are left out far away, where they would be a pixel or two: a view draws a
        // piece up to kDetailReach times its largest extent away (at least kNearestReach).
        for (auto* group : {&out_.facades, &out_.streets, &out_.furniture, &out_.landmarks})
            for (Piece& p : *group) {
                // An extent of 0.5 would give 22.5 and is raised to 60, one of 2 gives 90, and
                // anything above 8 gets 0, which leaves it always drawn.
                const float extent = std::max({p.size.x, p.size.y, p.size.z});
                p.drawDistance = extent > kAlwaysDrawn ? 0 : std::max(kNearestReach, kDetailReach * extent);
            }
        return std::move(out_);
    }

private:
    // Whether a standing piece covers a kept-clear point: its footprint's circle within the
    // point's radius, and its height range overlapping the two metres above the point.
    bool Blocks(const Piece& p) const {
        // The height test lets through what ends within 0.2 above the point and what starts 2.2 or
        // more above it. A canopy centred 4.2 above the point and 0.35 thick starts at about 4.0
        // and stays. The piece's height is taken as size.y, even for a tilted piece.
        for (const ClearPoint& c : clear_)
            if (FootprintDistance(p, c.position) < c.radius && p.position.y + p.size.y / 2 > c.position.y + 0.2f &&
                p.position.y - p.size.y / 2 < c.position.y + 2.2f)
                return true;
        return false;
    }
    bool OnRoad(Vec3 p, float margin) const {
        for (const Carriageway& c : layout_.carriageways)
            if (c.rect.Contains(p, margin)) return true;
        return false;
    }
    bool OnPavement(Vec3 p, float margin) const {
        for (const auto* list : {&layout_.pavements, &layout_.corners})
            for (const StreetRect& r : *list)
                if (r.Contains(p, margin)) return true;
        return false;
    }
    bool InBuilding(Vec3 p, float margin) const {
        // Buildings count as boxes along the world's axes, and the height of `p` plays no part.
        for (const BoxVolume& b : town_.buildings)
            if (std::fabs(p.x - b.position.x) < b.size.x / 2 + margin && std::fabs(p.z - b.position.z) < b.size.z / 2 + margin)
                return true;
        return false;
    }
    bool InWater(Vec3 p, float margin) const {
        for (const WaterVolume& w : town_.water)
            if (std::fabs(p.x - w.position.x) < w.size.x / 2 + margin && std::fabs(p.z - w.position.z) < w.size.z / 2 + margin)
                return true;
        return false;
    }
    bool NearClear(Vec3 p, float margin) const {
        // Height counts here: a point 3 or more above or below does not hinder. BeforeDropSite
        // ignores it, so that trees keep away from places high above them too.
        for (const ClearPoint& c : clear_)
            if (Distance2(p, c.position) < c.radius + margin && std::fabs(p.y - c.position.y) < 3) return true;
        return false;
    }
    // Whether a tree at `p` would crowd a mission's place: the open forecourt of a drop site, or
    // the air around a pick-up at any height (a boy in a tree, a lady on a bridge).
    bool BeforeDropSite(Vec3 p) const {
        for (const DropSite& s : town_.dropSites)
            if (Distance2(p, s.position) < 14) return true;
        for (const ClearPoint& c : clear_)
            if (Distance2(p, c.position) < c.radius + 6) return true;
        return false;
    }
    // One margin serves all five tests and stands for the half-size of the thing to be placed: 1.0
    // for a bench, 2.4 for a car, 2.5 for a park tree.
    bool FreeGround(Vec3 p, float margin) const {
        return !OnRoad(p, margin) && !OnPavement(p, margin) && !InBuilding(p, margin) && !InWater(p, margin) &&
               !NearClear(p, margin);
    }

    const FacadeStyle& StyleOf(const std::string& building) const {
        // Static because a reference to it is returned. Both a building without an entry and an
        // entry without a style end here.
        static const FacadeStyle fallback;
        auto it = style_.buildingStyles.find(building);
        if (it == style_.buildingStyles.end()) return fallback;
        auto s = style_.facadeStyles.find(it->second);
        return s == style_.facadeStyles.end() ? fallback : s->second;
    }

    // ---- Buildings
    void Building(const BoxVolume& b) {
        const FacadeStyle& st = StyleOf(b.name);
        // The position is the middle of the footprint at the foot of the walls, which rise size.y
        // from it.
        const Vec3 base = b.position;
        const Vec3 size = b.size;
        // The roof slab as the content draws it (a part named "roof"), else the walls' top.
        float roofTop = base.y + size.y;
        Vec3 roofHalf{size.x / 2, 0, size.z / 2};
        for (const RenderPart& part : b.render.parts)
            if (part.name == "roof") {
                // The part's offset is its centre relative to the building, so half its height is
                // added to reach the top.
                roofTop = base.y + part.offset.y + part.size.y / 2;
                roofHalf = {part.size.x / 2, 0, part.size.z / 2};
            }
        // The ground floor is at least 3.6 high. With a height of 20 and floors of 3.2 it is 3.6,
        // and (20 - 3.6 - 0.8) / 3.2 = 4.9 gives four floors above it; the 0.8 stays free under
        // the roof. A low building gets 0 floors and keeps only its ground floor.
        const float groundFloor = std::max(3.6f, st.floorHeight * 1.1f);
        const int floors = std::max(0, static_cast<int>(std::floor((size.y - groundFloor - 0.8f) / st.floorHeight)));
        // The four faces: outward normal, the tangent along the face, its width.
        const struct {
            // `depth` is the distance from the building's middle to the wall. The tangents run the
            // same way round the building, so u grows towards the same hand on each face when seen
            // from outside.
            Vec3 normal, tangent;
            float width, depth;
        } faces[4] = {{{0, 0, -1}, {1, 0, 0}, size.x, size.z / 2},
                      {{0, 0, 1}, {-1, 0, 0}, size.x, size.z / 2},
                      {{1, 0, 0}, {0, 0, 1}, size.z, size.x / 2},
                      {{-1, 0, 0}, {0, 0, -1}, size.z, size.x / 2}};
        // Swaps the axes instead of turning the box, which works because the faces look along X or
        // Z only.
        auto sized = [](Vec3 normal, float along, float height, float depth) {
            return std::fabs(normal.x) > 0.5f ? Vec3{depth, height, along} : Vec3{along, height, depth};
        };
        for (int f = 0; f < 4; ++f) {
            const auto& face = faces[f];
            // Face coordinates to world: u along the wall from its middle, y up from the foot,
            // `out` away from the wall's surface.
            auto at = [&](float u, float y, float out) {
                return base + face.tangent * u + Vec3{0, y, 0} + face.normal * (face.depth + out);
            };
            // A face 20 wide with a spacing of 3 gets floor(17.5 / 3) = 5 columns, centred at -6,
            // -3, 0, 3 and 6. A face too narrow for one still gets one.
            const int columns = std::max(1, static_cast<int>(std::floor((face.width - 2.5f) / st.windowSpacing)));
            const float u0 = -(columns - 1) * st.windowSpacing / 2;
            // Per floor a glass band behind the mullions, which split it into windows; lit panes
            // and balconies on single windows; a cornice line under each floor.
            const float mullion = st.windowSpacing - st.windowWidth;
            // From the outer edge of the first mullion to that of the last. Five columns of 3 with
            // windows 1.8 wide have mullions of 1.2 and a band of 16.2. The glass is made 0.2
            // narrower, so its ends stay hidden behind the outer mullions.
            const float band = columns * st.windowSpacing + mullion;
            for (int k = 0; k < floors; ++k) {
                const float y = groundFloor + st.floorHeight * (k + 0.5f);
                const std::size_t glass = out_.facades.size();
                // The outer surfaces are stepped so that each layer covers the one behind: glass
                // at 0.08 from the wall, lit panes at 0.10, mullions at 0.14 and cornices at 0.19.
                // Keep these steps when changing an offset or a thickness.
                out_.facades.push_back(Box(at(0, y, 0.03f), sized(face.normal, band - 0.2f, st.windowHeight, 0.1f), st.glass, false));
                for (int c = 0; c < columns; ++c) {
                    const float u = u0 + c * st.windowSpacing;
                    // Face, floor and column all enter the hash, so each window has its own draw.
                    // A share of 0 lights none and a share of 1 lights them all, as Unit stays
                    // below 1.
                    if (Unit(Hash(style_.seed, b.name, f, k, c)) < st.litShare)
                        out_.facades.push_back(Box(at(u, y, 0.05f), sized(face.normal, st.windowWidth, st.windowHeight, 0.1f), st.litGlass, false));
                }
                Mark(out_.facades, glass, 0, true);
                const std::size_t fine = out_.facades.size();
                // Balconies alternate like a chessboard and start on the second floor of windows.
                // They stand out from the wall, so they are marked apart from the glass and not as
                // overlays.
                for (int c = 0; c < columns; ++c)
                    if (st.balconies && (c + k) % 2 == 0 && k > 0) {
                        const float u = u0 + c * st.windowSpacing, by = y - st.windowHeight / 2 - 0.15f;
                        out_.facades.push_back(Box(at(u, by, 0.55f), sized(face.normal, st.windowWidth + 1.0f, 0.15f, 1.1f), st.trim));
                        out_.facades.push_back(Box(at(u, by + 0.5f, 1.05f), sized(face.normal, st.windowWidth + 1.0f, 0.9f, 0.08f), st.trim));
                    }
                Mark(out_.facades, fine, 1, false);
                const std::size_t cornice = out_.facades.size();
                out_.facades.push_back(Box(at(0, groundFloor + st.floorHeight * k, 0.08f), sized(face.normal, face.width + 0.2f, 0.3f, 0.22f),
                                           st.trim, false));
                Mark(out_.facades, cornice, 1, true);
            }
            if (floors > 0) {
                // One upright runs through all floors instead of one per window, with one more
                // upright than columns. With a ground floor of 3.6, four floors of 3.2 and windows
                // 1.6 high it reaches from 4.25 to 15.75, which is 0.15 past the outer windows at
                // both ends.
                const std::size_t mullions = out_.facades.size();
                const float bottom = groundFloor + st.floorHeight * 0.5f - st.windowHeight / 2 - 0.15f;
                const float top = groundFloor + st.floorHeight * (floors - 0.5f) + st.windowHeight / 2 + 0.15f;
                for (int c = 0; c <= columns; ++c)
                    out_.facades.push_back(Box(at(u0 + (c - 0.5f) * st.windowSpacing, (bottom + top) / 2, 0.07f),
                                               sized(face.normal, mullion, top - bottom, 0.14f), st.trim, false));
                Mark(out_.facades, mullions, 1, true);
            }
            // The doors', windows' and shopfronts' panels lie on the wall; canopies and awnings stand out.
            const std::size_t ground = out_.facades.size();
            GroundFloor(b, st, f, [&](float u, float y, float out) { return at(u, y, out); },
                        [&](float along, float h, float d) { return sized(face.normal, along, h, d); }, face.width, groundFloor,
                        face.normal);
            // Here the shadow flag decides the overlay, so a new flat panel in GroundFloor must be
            // made without shadows, and a piece that stands out must be made with them.
            for (std::size_t i = ground; i < out_.facades.size(); ++i) out_.facades[i].overlay = !out_.facades[i].castShadows;
        }
        // Corner pilasters and the parapet.
        const std::size_t pilasters = out_.facades.size();
        // Each pilaster is centred on a corner, so half of its 0.7 width shows beyond either wall.
        for (float sx : {-1.0f, 1.0f})
            for (float sz : {-1.0f, 1.0f})
                out_.facades.push_back(Box(base + Vec3{sx * (size.x / 2), size.y / 2, sz * (size.z / 2)}, {0.7f, size.y, 0.7f}, st.trim, false));
        Mark(out_.facades, pilasters, 0, true);
        if (st.parapet > 0) {
            const float y = roofTop + st.parapet / 2, t = 0.4f;
            for (float s : {-1.0f, 1.0f}) {
                // The pair along X takes the roof's full length and the other pair is shortened by
                // both thicknesses, so they meet at the corners without overlapping. A roof of 20
                // by 12 gets walls of 20 and 11.2. `base` is added back, hence y - base.y.
                out_.facades.push_back(Box(base + Vec3{0, 0, s * (roofHalf.z - t / 2)} + Vec3{0, y - base.y, 0}, {roofHalf.x * 2, st.parapet, t}, st.trim));
                out_.facades.push_back(Box(base + Vec3{s * (roofHalf.x - t / 2), y - base.y, 0}, {t, st.parapet, roofHalf.z * 2 - 2 * t}, st.trim));
            }
        }
        // Only tints the gravel walk. The trim stands in when no part named "roof" has a valid
        // colour index.
        Color roofColor = st.trim;
        for (const RenderPart& part : b.render.parts)
            if (part.name == "roof" && part.material >= 0 && static_cast<std::size_t>(part.material) < b.render.colors.size())
                roofColor = b.render.colors[static_cast<std::size_t>(part.material)];
        // The roof's walk and clutter are fine detail.
        const std::size_t roof = out_.facades.size();
        Roof(b, st, roofTop, roofHalf, roofColor);
        // Sets the detail alone: Mark would also overwrite the overlay flags that Roof gives its
        // walk.
        for (std::size_t i = roof; i < out_.facades.size(); ++i) out_.facades[i].detail = 1;
    }

    // `at` and `sized` are the face's helpers from Building, so this code is written once in face
    // coordinates and serves all four sides. A groundFloor other than the three named in the tests
    // takes the plain doors of the last branch.
    template <class At, class Sized>
    void GroundFloor(const BoxVolume& b, const FacadeStyle& st, int f, At at, Sized sized, float width, float height, Vec3 normal) {
        // One hash per face; the door and the awning read different bits of it, so their colours
        // vary apart.
        const std::uint32_t h = Hash(style_.seed, b.name, f, 99);
        const Color door = Pick(style_.doorColors, h);
        const Color awning = Pick(style_.awningColors, h >> 8);
        // The frame is a little larger than the door and sits behind it, so a border of trim
        // shows. The canopy reaches from the wall to 1.2 out and casts a shadow.
        auto doorAt = [&](float u, float w) {
            out_.facades.push_back(Box(at(u, 1.3f, 0.04f), sized(w + 0.4f, 2.8f, 0.1f), st.trim, false));
            out_.facades.push_back(Box(at(u, 1.2f, 0.08f), sized(w, 2.4f, 0.1f), door, false));
            out_.facades.push_back(Box(at(u, 2.95f, 0.6f), sized(w + 1.2f, 0.15f, 1.2f), st.trim));
        };
        if (st.groundFloor == "lobby") {
            // The entrance takes half the face but no more than 16: a face 20 wide gets 10, one 40
            // wide gets 16.
            const float span = std::min(width * 0.5f, 16.0f);
            out_.facades.push_back(Box(at(0, height * 0.45f, 0.05f), sized(span + 0.4f, height * 0.75f + 0.3f, 0.1f), st.trim, false));
            out_.facades.push_back(Box(at(0, height * 0.45f, 0.09f), sized(span, height * 0.75f, 0.1f), st.glass, false));
            out_.facades.push_back(Box(at(0, height * 0.82f + 0.2f, 1.1f), sized(span + 2, 0.3f, 2.2f), st.trim));
            doorAt(0, 2.4f);
        } else if (st.groundFloor == "shopfront") {
            // One shop for every full 8 of width, at least one, spread evenly: a face 20 wide gets
            // two, centred at -5 and 5.
            const int shops = std::max(1, static_cast<int>(width / 8));
            const float step = width / shops;
            for (int i = 0; i < shops; ++i) {
                const float u = -width / 2 + step * (i + 0.5f);
                const Color a = Pick(style_.awningColors, Hash(style_.seed, b.name, f, i, 7));
                out_.facades.push_back(Box(at(u, 1.5f, 0.05f), sized(step - 1.6f, 2.4f, 0.1f), st.glass, false));
                Piece shade = Box(at(u, 3.0f, 0.75f), sized(step - 1.0f, 0.12f, 1.5f), a);
                // Tilted down away from the wall.
                const Vec3 axis = normal.Cross(Vec3{0, 1, 0});
                shade.rotation = Quat::AngleAxis(-14, axis);
                out_.facades.push_back(shade);
            }
        } else if (st.groundFloor == "bayDoors") {
            const int bays = std::max(1, static_cast<int>(width / 9));
            const float step = width / bays;
            for (int i = 0; i < bays; ++i) {
                const float u = -width / 2 + step * (i + 0.5f);
                out_.facades.push_back(Box(at(u, 1.9f, 0.05f), sized(4.6f, 3.8f, 0.1f), st.trim, false));
                // The door leaf of a bay takes the awning colour; this kind of ground floor has no
                // awning.
                out_.facades.push_back(Box(at(u, 1.8f, 0.08f), sized(4.0f, 3.6f, 0.1f), awning, false));
            }
        } else {
            const int doors = std::max(1, static_cast<int>(width / 14));
            const float step = width / doors;
            for (int i = 0; i < doors; ++i) {
                const float u = -width / 2 + step * (i + 0.5f);
                doorAt(u, 1.5f);
                // A face under 14 wide has one door and a step equal to its width, and wider faces
                // have a step of 14 or more. So the test drops the side windows only on faces no
                // more than 7 wide.
                for (float side : {-1.0f, 1.0f})
                    if (step > 7) {
                        out_.facades.push_back(Box(at(u + side * 3.2f, 1.7f, 0.03f), sized(2.2f, 1.8f, 0.1f), st.trim, false));
                        out_.facades.push_back(Box(at(u + side * 3.2f, 1.7f, 0.07f), sized(1.9f, 1.5f, 0.1f), st.glass, false));
                    }
            }
        }
    }

    void Roof(const BoxVolume& b, const FacadeStyle& st, float roofTop, Vec3 half, Color roof) {
        std::vector<Vec3> taken;
        // A lighter gravel walk inside the parapet frames the roof.
        const Color gravel{roof.r * 0.45f + 0.36f, roof.g * 0.45f + 0.35f, roof.b * 0.45f + 0.33f, 1};
        const float walk = 1.4f, in = st.parapet > 0 ? 0.4f : 0;
        for (float side : {-1.0f, 1.0f}) {
            // `in` keeps the walk clear of the parapet's thickness. The strips along X take the
            // corners, and the other two are shorter by one walk width at each end.
            out_.facades.push_back(Box({b.position.x, roofTop + 0.03f, b.position.z + side * (half.z - in - walk / 2)},
                                       {2 * (half.x - in), 0.06f, walk}, gravel, false));
            out_.facades.push_back(Box({b.position.x + side * (half.x - in - walk / 2), roofTop + 0.03f, b.position.z},
                                       {walk, 0.06f, 2 * (half.z - in - walk)}, gravel, false));
        }
        // Covers exactly the four strips pushed above; the 4 must follow if their number changes.
        Mark(out_.facades, out_.facades.size() - 4, 1, true);
        // Tries up to 12 hashed spots and takes the first one clear of mission places and of the
        // clutter already set. `radius` also keeps the thing away from the roof's edge. On failure
        // `at` is unchanged, so callers use it only after true.
        auto place = [&](int tag, float radius, Vec3& at) {
            for (int attempt = 0; attempt < 12; ++attempt) {
                const std::uint32_t h = Hash(style_.seed, b.name, 500 + tag, attempt);
                const Vec3 p{b.position.x + (Unit(h) * 2 - 1) * (half.x - radius - 1.2f), roofTop,
                             b.position.z + (Unit(h >> 7) * 2 - 1) * (half.z - radius - 1.2f)};
                bool ok = !NearClear(p, radius + 0.5f);
                // Measured between centres: a unit of radius 1.2 needs more than 4.2 to each
                // earlier thing. The large things are placed first, while the roof is still empty.
                for (Vec3 t : taken) ok = ok && Distance2(t, p) > radius + 3.0f;
                if (ok) {
                    taken.push_back(p);
                    at = p;
                    return true;
                }
            }
            return false;
        };
        Vec3 at;
        const Color dark{0.3f, 0.32f, 0.35f, 1};
        // The flag is tested first, so a style without a hut does not reserve a spot for one.
        if (st.roofHut && place(0, 2.2f, at)) {
            out_.facades.push_back(Box(at + Vec3{0, 1.4f, 0}, {3.4f, 2.8f, 3.4f}, st.trim));
            out_.facades.push_back(Box(at + Vec3{0, 2.9f, 0}, {3.8f, 0.25f, 3.8f}, dark));
            out_.facades.push_back(Box(at + Vec3{0, 1.1f, -1.72f}, {1.2f, 2.1f, 0.06f}, Pick(style_.doorColors, Hash(style_.seed, b.name, 3)), false));
        }
        if (st.waterTank && place(1, 1.8f, at)) {
            out_.facades.push_back(Box(at + Vec3{0, 0.6f, 0}, {2.4f, 1.2f, 2.4f}, dark));
            out_.facades.push_back(Shape(PrimitiveShape::Cylinder, at + Vec3{0, 2.6f, 0}, {2.8f, 2.8f, 2.8f}, style_.tankColor));
            out_.facades.push_back(Shape(PrimitiveShape::Cylinder, at + Vec3{0, 4.1f, 0}, {3.0f, 0.25f, 3.0f}, dark));
        }
        // Large roofs carry more plant, and some a solar array.
        const int units = st.roofUnits + static_cast<int>(half.x * half.z * 4 / 400);
        // The hash's lowest bit gives the array to about half of the roofs above 900, provided a
        // spot of radius 5 is found.
        if (half.x * half.z * 4 > 900 && (Hash(style_.seed, b.name, 900) & 1) && place(40, 5.0f, at)) {
            const Color panel{0.16f, 0.22f, 0.42f, 1}, frame{0.7f, 0.72f, 0.75f, 1};
            for (int row = -1; row <= 1; ++row) {
                Piece p = Box(at + Vec3{0, 0.7f, row * 3.0f}, {8.0f, 0.12f, 2.0f}, panel);
                p.rotation = Quat::Euler(-25, 0, 0);
                out_.facades.push_back(p);
                out_.facades.push_back(Box(at + Vec3{0, 0.3f, row * 3.0f + 0.6f}, {8.0f, 0.6f, 0.12f}, frame));
            }
        }
        for (int i = 0; i < units; ++i)
            if (place(2 + i, 1.2f, at)) {
                // The same box with X and Z swapped, so the units do not all face one way.
                const bool wide = Hash(style_.seed, b.name, 700, i) & 1;
                const Vec3 box = wide ? Vec3{2.2f, 1.1f, 1.4f} : Vec3{1.4f, 1.1f, 2.2f};
                out_.facades.push_back(Box(at + Vec3{0, 0.55f, 0}, box, style_.roofUnitColor));
                out_.facades.push_back(Box(at + Vec3{0, 1.14f, 0}, {0.9f, 0.08f, 0.9f}, dark, false));
            }
        // Skylight strips break up a large roof.
        if (half.x * half.z > 300) {
            // Needs a roof of more than 1200 in full area. The strip lies halfway between the
            // middle and one edge, is as long as half the roof, and is left out near a mission
            // place.
            const std::uint32_t h = Hash(style_.seed, b.name, 800);
            const bool alongX = h & 1;
            const Vec3 p{b.position.x + (alongX ? 0 : half.x * 0.5f), roofTop + 0.15f, b.position.z + (alongX ? half.z * 0.5f : 0)};
            if (!NearClear(p, 4)) out_.facades.push_back(Box(p, alongX ? Vec3{half.x, 0.3f, 2.2f} : Vec3{2.2f, 0.3f, half.z}, st.glass, false));
        }
    }

    // ---- Streets
    void Streets() {
        const TownDecorStyle& s = style_;
        // Pavements and kerbs reach down below the drawn road and grass (kFooting), so no gap
        // shows under their edges.
        auto slab = [&](const StreetRect& p, Vec3 offset, float width, float top, float length, Color color) {
            out_.streets.push_back(Strip(p.centre + offset + Vec3{0, (top - kFooting) / 2, 0}, p.along, {width, top + kFooting, length}, color));
        };
        for (const StreetRect& p : layout_.pavements) {
            slab(p, {}, p.width, s.pavementHeight, p.length, s.pavementColor);
            // across() points to the road, so the kerb and the lamps sit on its positive side and
            // the verge trees on its negative side.
            slab(p, p.across() * (p.width / 2 - s.kerbWidth / 2), s.kerbWidth, s.kerbHeight, p.length, s.kerbColor);
        }
        for (const StreetRect& p : layout_.corners) slab(p, {}, p.width, s.pavementHeight, p.length, s.pavementColor);
        // Markings: dashes down the middle (a double line and lane dashes on wide roads), edge
        // lines, all stopping short of the crossings.
        for (const Carriageway& c : layout_.carriageways) {
            const Vec3 d = c.to - c.from;
            const float length = std::sqrt(d.x * d.x + d.z * d.z);
            const Vec3 along = c.rect.along, across = c.rect.across();
            const float pitch = std::atan2(c.toHeight - c.fromHeight, length) * kDegrees;
            // How much of each end stays unmarked: index 0 at the `from` end, 1 at the `to` end.
            // An end without a crossing keeps half a metre.
            float skip[2] = {0.5f, 0.5f};
            for (const JunctionEnd& j : layout_.junctionEnds)
                if (j.segment == c.segment) {
                    // From the road's end to the far side of the crossing, plus a gap of 0.6. With
                    // the crossing centred 4 from the end and 3 deep that is 4 + 1.5 + 0.6 = 6.1.
                    const float reach = Distance2(j.crossing.centre, j.node == town_.roads.segments[static_cast<std::size_t>(c.segment)].from ? c.from : c.to) +
                                        s.crossingDepth / 2 + 0.6f;
                    skip[j.node == town_.roads.segments[static_cast<std::size_t>(c.segment)].from ? 0 : 1] = reach;
                }
            const float run = length - skip[0] - skip[1];
            // What remains between the crossings is too short to mark. The helpers below divide by
            // `length`, which is above 1 from here on.
            if (run <= 1) continue;
            // `t` runs from the `from` end and `side` from the centre line. The height is
            // interpolated between the two ends and raised by 0.03, so markings lie on the surface
            // of a ramp too.
            auto point = [&](float t, float side) {
                return c.from + along * t + across * side + Vec3{0, (c.toHeight - c.fromHeight) * t / length + 0.03f, 0};
            };
            auto line = [&](float side, float w) {
                out_.streets.push_back(Strip(point(skip[0] + run / 2, side), along, {w, 0.02f, run}, s.markingColor, pitch));
            };
            auto dashes = [&](float side) {
                const float step = s.dashLength + s.dashGap;
                // The last dash needs no gap after it, hence the added dashGap. A run of 50 with
                // dashes of 3 and gaps of 4.5 holds 7; they take 48, and the remaining 2 are
                // shared by both ends.
                const int n = static_cast<int>((run + s.dashGap) / step);
                const float start = skip[0] + (run - (n * step - s.dashGap)) / 2 + s.dashLength / 2;
                for (int i = 0; i < n; ++i)
                    out_.streets.push_back(Strip(point(start + i * step, side), along, {s.markingWidth, 0.02f, s.dashLength}, s.markingColor, pitch));
            };
            const float w = c.rect.width;
            // Wide roads get a double centre line, with lane dashes a quarter of the width to
            // either side: at -3.5 and 3.5 on a road 14 wide.
            if (w >= 13) {
                line(-0.2f, s.markingWidth);
                line(0.2f, s.markingWidth);
                dashes(-w / 4);
                dashes(w / 4);
            } else {
                dashes(0);
            }
            line(-(w / 2 - 0.45f), s.markingWidth);
            line(w / 2 - 0.45f, s.markingWidth);
        }
        for (const JunctionEnd& j : layout_.junctionEnds) {
            // Stripe and gap are equally wide. A crossing 10 wide with stripes of 0.5 gets 10 of
            // them, centred from -4.5 to 4.5. They lie 0.005 above the road's markings.
            const int n = static_cast<int>(j.crossing.width / (2 * s.stripeWidth));
            for (int i = 0; i < n; ++i) {
                const float u = -j.crossing.width / 2 + s.stripeWidth * (2 * i + 1);
                out_.streets.push_back(Strip(j.crossing.centre + j.crossing.across() * u + Vec3{0, 0.035f, 0}, j.crossing.along,
                                             {s.stripeWidth, 0.02f, j.crossing.length}, s.markingColor));
            }
        }
        // Lamps on the kerb side of each pavement; trees on the verge behind it.
        for (std::size_t i = 0; i < layout_.pavements.size(); ++i) {
            const StreetRect& p = layout_.pavements[i];
            const int lamps = static_cast<int>(p.length / s.lampSpacing);
            for (int k = 0; k < lamps; ++k) {
                // Even and odd pavements start a quarter and three quarters of a spacing in, so
                // their lamps are staggered. A length of 50 with a spacing of 20 gives -15 and 5
                // on an even one, -5 and 15 on an odd one; the spare 10 is split between the ends.
                const float t = -p.length / 2 + s.lampSpacing * (k + (i % 2 ? 0.75f : 0.25f)) + (p.length - lamps * s.lampSpacing) / 2;
                Lamp(p.centre + p.along * t + p.across() * (p.width / 2 - 0.7f), p.across());
            }
            const int trees = static_cast<int>(p.length / s.treeSpacing);
            for (int k = 0; k < trees; ++k) {
                const float t = -p.length / 2 + s.treeSpacing * (k + 0.5f) + (p.length - trees * s.treeSpacing) / 2;
                // 2.2 behind the pavement's back edge, more than the margin of 2.0 asked of
                // FreeGround, so the tree's own pavement does not rule it out.
                const Vec3 at = p.centre + p.along * t - p.across() * (p.width / 2 + 2.2f);
                if (FreeGround(at, 2.0f) && !BeforeDropSite(at)) Tree(at, Hash(style_.seed, "verge", static_cast<int>(i), k));
            }
        }
    }

    void Lamp(Vec3 foot, Vec3 toRoad) {
        const TownDecorStyle& s = style_;
        // The whole lamp is given up here, so that the filter in Make does not take the post and
        // leave the arm hanging.
        if (NearClear(foot, 0.5f)) return;
        // The post runs from kFooting below the road surface up to lampHeight. The arm reaches 1.3
        // towards the road, and the glowing head sits under its end.
        out_.furniture.push_back(Box(foot + Vec3{0, (s.lampHeight - kFooting) / 2, 0}, {0.16f, s.lampHeight + kFooting, 0.16f}, s.lampColor));
        out_.furniture.push_back(Strip(foot + toRoad * 0.6f + Vec3{0, s.lampHeight - 0.05f, 0}, toRoad, {0.12f, 0.12f, 1.4f}, s.lampColor));
        out_.furniture.push_back(Strip(foot + toRoad * 1.25f + Vec3{0, s.lampHeight - 0.18f, 0}, toRoad, {0.35f, 0.16f, 0.7f}, s.lampGlow));
        // Covers the post, the arm and the head just pushed; the 3 must follow if a piece is
        // added.
        for (std::size_t i = out_.furniture.size() - 3; i < out_.furniture.size(); ++i) out_.furniture[i].thin = true;
    }

    // Low-poly trees: crowns of turned boxes, facets catching the sun, a few triangles each.
    void Tree(Vec3 at, std::uint32_t h) {
        const TownDecorStyle& s = style_;
        const Color crown = Pick(s.crownColors, h >> 3);
        const Color shade{crown.r * 0.82f, crown.g * 0.85f, crown.b * 0.82f, 1};
        const float scale = 0.85f + 0.3f * Unit(h >> 9);
        const float spin = 90 * Unit(h >> 14);
        // Offsets and sizes are given for a tree of scale 1 and scaled together, so the parts keep
        // touching. `spin` turns the box about its own middle but not its offset.
        auto facet = [&](Vec3 local, Vec3 size, float yaw, float tilt, Color c) {
            Piece p = Box(at + local * scale, size * scale, c);
            p.rotation = Quat::Euler(tilt, spin + yaw, tilt * 0.6f);
            p.thin = true;
            out_.furniture.push_back(p);
        };
        auto trunk = [&](float height, float width) {
            // Down into the grass, drawn below the surface.
            Piece p = Box(at + Vec3{0, (height * scale - kFooting) / 2, 0}, Vec3{width * scale, height * scale + kFooting, width * scale}, s.trunkColor);
            p.rotation = Quat::Euler(0, spin, 0);
            p.thin = true;
            out_.furniture.push_back(p);
        };
        // The remainder picks one of three shapes. In each the trunk ends at or inside the lowest
        // crown box: in the round tree it is 3.0 high and the crown starts at 2.8.
        switch (h % 3) {
            case 0:  // round: two turned cubes make one faceted ball
                trunk(3.0f, 0.45f);
                facet({0, 4.4f, 0}, {3.4f, 3.2f, 3.4f}, 0, 0, crown);
                facet({0, 4.5f, 0}, {3.2f, 3.0f, 3.2f}, 45, 35, shade);
                break;
            case 1:  // a conifer of three shrinking tiers
                trunk(2.0f, 0.4f);
                facet({0, 2.8f, 0}, {3.4f, 1.8f, 3.4f}, 0, 0, crown);
                facet({0, 4.4f, 0}, {2.5f, 1.7f, 2.5f}, 45, 0, shade);
                facet({0, 5.9f, 0}, {1.5f, 1.6f, 1.5f}, 0, 0, crown);
                break;
            default:  // broad: a cluster of three
                trunk(2.6f, 0.5f);
                facet({0, 3.8f, 0}, {3.2f, 2.4f, 3.2f}, 20, 25, crown);
                facet({1.1f, 4.6f, 0.5f}, {2.2f, 2.0f, 2.2f}, 60, 30, shade);
                facet({-0.9f, 4.8f, -0.6f}, {2.0f, 2.0f, 2.0f}, 10, 40, crown);
                break;
        }
    }

    // ---- Bridges: railings on every deck and ramp, pillars under the decks.
    void Bridges() {
        const TownDecorStyle& s = style_;
        for (const Carriageway& c : layout_.carriageways) {
            const RoadSegment& seg = town_.roads.segments[static_cast<std::size_t>(c.segment)];
            // Roads on the ground have neither railings nor pillars. A ramp passes by its slope
            // even though its own deckHeight is 0.
            if (seg.deckHeight <= 0 && !IsRamp(town_.roads, seg)) continue;
            const Vec3 d = c.to - c.from;
            const float length = std::sqrt(d.x * d.x + d.z * d.z);
            const float pitch = std::atan2(c.toHeight - c.fromHeight, length) * kDegrees;
            const Vec3 along = c.rect.along, across = c.rect.across();
            // The surface height `t` along the road, in a straight line between its ends: from 0
            // to 6 over 40, t = 10 gives 1.5.
            auto height = [&](float t) { return c.fromHeight + (c.toHeight - c.fromHeight) * t / length; };
            const Vec3 start{c.from.x, 0, c.from.z};  // heights come from height(t)
            for (float side : {-1.0f, 1.0f}) {
                const Vec3 edge = across * (side * (seg.width / 2 + 0.2f));
                out_.landmarks.push_back(Strip(start + along * (length / 2) + edge + Vec3{0, height(length / 2) + 1.05f, 0}, along,
                                               {0.22f, 0.16f, length}, s.railingColor, pitch, true));
                // Scales `edge` from width / 2 + 0.2 to width / 2 + 0.3 and so keeps its side. On
                // a road 10 wide the base's middle lies 5.3 out and its inner face 0.05 beyond the
                // road's edge.
                out_.landmarks.push_back(Strip(start + along * (length / 2) + edge * ((seg.width / 2 + 0.3f) / (seg.width / 2 + 0.2f)) +
                                                   Vec3{0, height(length / 2) + 0.3f, 0}, along,
                                               {0.5f, 0.6f, length}, s.pillarColor, pitch, true));
                // Posts stand every 2.5, the first half a step in. They reach from 0.15 to 1.05
                // above the surface, which is the middle of the rail.
                for (float t = 1.25f; t < length; t += 2.5f)
                    out_.landmarks.push_back(Box(start + along * t + edge + Vec3{0, height(t) + 0.6f, 0}, {0.14f, 0.9f, 0.14f}, s.railingColor));
            }
            // Ramps stop here with their railings; the pillars below are for raised decks.
            if (seg.deckHeight <= 0) continue;
            // The deck is cut into equal parts with a pair of pillars in the middle of each: 60
            // long with a spacing of 25 gives two pairs, at 15 and 45.
            const int pillars = std::max(1, static_cast<int>(length / s.pillarSpacing));
            for (int i = 0; i < pillars; ++i) {
                const float t = length * (i + 0.5f) / pillars;
                for (float side : {-1.0f, 1.0f}) {
                    // The bottom is a fixed world height, so a pillar goes on below ground level
                    // whatever the deck's height. A deck at 6 gets pillars 8.95 tall, ending 0.25
                    // below its surface.
                    const float top = height(t) - 0.25f, bottom = -3.2f;
                    out_.landmarks.push_back(Shape(PrimitiveShape::Cylinder,
                                                   start + along * t + across * (side * (seg.width / 2 - 1.5f)) + Vec3{0, (top + bottom) / 2, 0},
                                                   {1.4f, top - bottom, 1.4f}, s.pillarColor));
                }
                // Laid along `across`, so its length of seg.width spans the road and joins the two
                // pillars.
                out_.landmarks.push_back(Strip(start + along * t + Vec3{0, height(t) - 0.55f, 0}, across, {1.0f, 0.6f, seg.width}, s.pillarColor, 0, true));
            }
        }
    }

    // ---- Parks and furniture
    void Greenery() {
        const TownDecorStyle& s = style_;
        std::vector<Vec3> trees;
        // The props count as trees already standing, so new ones keep 8 away from them as well.
        for (const Prop& p : town_.props) trees.push_back(p.pose.position);
        // Each tree has six tries on average, shared by all: 40 trees stop after 240 tries. A
        // crowded park therefore ends with fewer trees instead of looping on.
        for (int i = 0, placed = 0; i < s.parkTrees * 6 && placed < s.parkTrees; ++i) {
            const std::uint32_t h = Hash(s.seed, "park", i);
            // The park's corners are two-dimensional: their y is the world's Z.
            const Vec3 at{s.parkMin.x + Unit(h) * (s.parkMax.x - s.parkMin.x), 0, s.parkMin.y + Unit(h >> 5) * (s.parkMax.y - s.parkMin.y)};
            bool ok = FreeGround(at, 2.5f) && !BeforeDropSite(at);
            for (Vec3 t : trees) ok = ok && Distance2(t, at) > 8.0f;
            for (const Pose& b : s.benches) ok = ok && Distance2(b.position, at) > 3.5f;
            if (!ok) continue;
            trees.push_back(at);
            Tree(at, Hash(s.seed, "parkTree", i));
            ++placed;
        }
        for (std::size_t i = 0; i < s.benches.size(); ++i) {
            const Pose& b = s.benches[i];
            if (!FreeGround(b.position, 1.0f)) {
                // A note and not an error: the entry is well formed but has no room, and
                // AddTownDecoration logs it as information.
                out_.notes.push_back("benches[" + std::to_string(i) + "]: on a road, a pavement, a building, water or a kept-clear place; left out");
                continue;
            }
            const Quat turn = Quat::Euler(0, b.rotation.y, 0);
            // Both the offset and the box are turned, so the bench stays in one piece at any yaw.
            auto piece = [&](Vec3 local, Vec3 size, Color c) {
                Piece p = Box(b.position + turn * local, size, c);
                p.rotation = turn;
                out_.furniture.push_back(p);
            };
            const Color iron{0.2f, 0.2f, 0.22f, 1};
            piece({0, 0.45f, 0}, {1.8f, 0.08f, 0.5f}, s.benchColor);
            piece({0, 0.8f, -0.25f}, {1.8f, 0.4f, 0.06f}, s.benchColor);
            piece({-0.75f, 0.22f, 0}, {0.08f, 0.45f, 0.45f}, iron);
            piece({0.75f, 0.22f, 0}, {0.08f, 0.45f, 0.45f}, iron);
        }
    }

    void Cars() {
        const TownDecorStyle& s = style_;
        int i = 0;
        for (const Pose& car : s.parkedCars) {
            // Counts the cars left out too, so `n` matches the entry's place in the content, and
            // leaving one out does not change the colours of the others.
            const int n = i++;
            if (!FreeGround(car.position, 2.4f) || s.carColors.empty()) {
                out_.notes.push_back("parkedCars[" + std::to_string(n) + "]: on a road, a pavement, a building, water or a kept-clear place; left out");
                continue;
            }
            const Quat turn = Quat::Euler(0, car.rotation.y, 0);
            const Color body = Pick(s.carColors, Hash(s.seed, "car", n));
            auto piece = [&](PrimitiveShape shape, Vec3 local, Vec3 size, Color c, Quat extra = {}) {
                // Parked on the grass, which is drawn a little below the road surface.
                Piece p = Shape(shape, car.position + turn * local - Vec3{0, 0.1f, 0}, size, c);
                // `extra` acts first, in the part's own frame, and the car's yaw after it. The
                // wheels need it: a cylinder stands upright until it is turned 90 degrees about Z.
                p.rotation = turn * extra;
                out_.furniture.push_back(p);
            };
            const Color glass{0.15f, 0.2f, 0.28f, 1}, tyre{0.12f, 0.12f, 0.13f, 1};
            piece(PrimitiveShape::Box, {0, 0.65f, 0}, {1.9f, 0.7f, 4.3f}, body);
            piece(PrimitiveShape::Box, {0, 1.25f, -0.2f}, {1.7f, 0.55f, 2.2f}, glass);
            piece(PrimitiveShape::Box, {0, 1.56f, -0.2f}, {1.6f, 0.08f, 2.0f}, body);
            // The wheels are 0.72 across and centred at 0.36, so they touch the car's ground
            // level.
            for (float x : {-0.85f, 0.85f})
                for (float z : {-1.35f, 1.35f})
                    piece(PrimitiveShape::Cylinder, {x, 0.36f, z}, {0.72f, 0.3f, 0.72f}, tyre, Quat::Euler(0, 0, 90));
        }
    }

    // ---- The hospital: red crosses on every side and the roof, an ambulance bay at its drop site.
    void Hospital() {
        const TownDecorStyle& s = style_;
        auto it = std::find_if(town_.buildings.begin(), town_.buildings.end(), [&](const BoxVolume& b) { return b.name == s.hospital; });
        // A town without the named building gets neither the crosses nor the ambulance bay.
        if (it == town_.buildings.end()) return;
        const BoxVolume& b = *it;
        const Color white{0.97f, 0.97f, 0.97f, 1};
        // A white plate with a red cross on it, facing `n`.
        auto cross = [&](Vec3 centre, Vec3 n, float big, float small) {
            // Width, height and thickness as seen by someone facing the sign, put on the axes that
            // `n` leaves free. On the roof the sign's height runs along Z.
            auto dims = [&](float a, float h, float thick) {
                if (std::fabs(n.x) > 0.5f) return Vec3{thick, h, a};
                if (std::fabs(n.z) > 0.5f) return Vec3{a, h, thick};
                return Vec3{a, thick, h};
            };
            const std::size_t plate = out_.landmarks.size();
            out_.landmarks.push_back(Box(centre, dims(big + 1.4f, big + 1.4f, 0.12f), white, false));
            // The two bars are centred 0.08 in front of the plate's middle, so their faces stand
            // out from the white instead of sharing its plane.
            out_.landmarks.push_back(Box(centre + n * 0.08f, dims(big, small, 0.12f), s.crossColor, false));
            out_.landmarks.push_back(Box(centre + n * 0.08f, dims(small, big, 0.12f), s.crossColor, false));
            Mark(out_.landmarks, plate, 0, true);
        };
        // The wall plates are 7 + 1.4 = 8.4 high, so a centre 5 below the wall's top leaves 0.8
        // free above them.
        const float y = b.size.y - 5;
        cross(b.position + Vec3{b.size.x / 2 + 0.1f, y, 0}, {1, 0, 0}, 7, 2.2f);
        cross(b.position + Vec3{-b.size.x / 2 - 0.1f, y, 0}, {-1, 0, 0}, 7, 2.2f);
        cross(b.position + Vec3{0, y, b.size.z / 2 + 0.1f}, {0, 0, 1}, 7, 2.2f);
        // On the roof, clear of the landing marker in the middle.
        cross(b.position + Vec3{-b.size.x / 2 + 8, b.size.y + 0.6f, 0}, {0, 1, 0}, 9, 3);
        // The ambulance bay: a canopy over the entrance on the drop site's side, bay lines beside it.
        const DropSite* site = nullptr;
        for (const DropSite& d : town_.dropSites)
            if (d.kind == "hospital") site = &d;
        if (!site) return;
        const Vec3 toSite = site->position - b.position;
        // The offsets are compared as shares of the building's size, so a long wall does not win
        // by its length alone. For a building of 60 by 20 with the site at (25, 18), 18 / 20 beats
        // 25 / 60 and the Z side is taken.
        const bool zSide = std::fabs(toSite.z) / b.size.z > std::fabs(toSite.x) / b.size.x;
        const Vec3 n = zSide ? Vec3{0, 0, toSite.z > 0 ? 1.0f : -1.0f} : Vec3{toSite.x > 0 ? 1.0f : -1.0f, 0, 0};
        // The unit vector along the wall, at right angles to `n`: for n = (0, 0, 1) it is (1, 0,
        // 0).
        const Vec3 t{n.z, 0, -n.x};
        const float face = zSide ? b.size.z / 2 : b.size.x / 2;
        const Vec3 door = b.position + n * face;
        const float wall = Distance2(door, site->position);
        // Ends the canopy 5.5 short of the drop site where the range of 2 to 6 allows: a distance
        // of 10 gives 4.5, one of 20 gives 6.
        const float depth = std::clamp(wall - 5.5f, 2.0f, 6.0f);
        auto flat = [&](Vec3 centre, Vec3 alongN, float across, float alongLen, float h, Color c, bool shadows = true) {
            out_.landmarks.push_back(Strip(centre, alongN, {across, h, alongLen}, c, 0, shadows));
        };
        // A paved forecourt from the entrance to the pavement, the bays and the drop point on it.
        // Up to the pavement's edge, a little lower than the pavement so that wins where they meet.
        const float apron = wall + 1.6f;
        // Put with the streets and not the landmarks, so that Make marks it as lying on the
        // ground. Its top is at 0.045 and its underside at kFooting below the surface.
        out_.streets.push_back(Strip(door + n * (apron / 2) + Vec3{0, (0.045f - kFooting) / 2, 0}, n, {30, 0.045f + kFooting, apron}, s.apronColor));
        flat(door + n * (depth / 2) + Vec3{0, 4.2f, 0}, n, 16, depth, 0.35f, white);
        flat(door + n * depth + Vec3{0, 4.2f, 0}, n, 16, 0.12f, 0.7f, s.crossColor, false);
        for (float side : {-1.0f, 1.0f})
            out_.landmarks.push_back(Box(door + n * (depth - 0.3f) + t * (side * 7.6f) + Vec3{0, 2.05f, 0}, {0.3f, 4.1f, 0.3f}, white));
        // Two marked bays either side of the drop point.
        const Vec3 along = site->position - door;
        for (float side : {-1.0f, 1.0f}) {
            // Each bay is centred 7 to one side of the drop point and 2 back towards the building,
            // which leaves the point itself open.
            const Vec3 bay = site->position + t * (side * 7.0f) - n * 2.0f;
            for (float e : {-1.6f, 1.6f}) flat(bay + t * e + Vec3{0, 0.07f, 0}, n, 0.2f, 6, 0.02f, s.bayColor, false);
            // Closes the bay at its outer end. Its 3.4 is the 3.2 between the two side lines plus
            // half a line's width on either side.
            flat(bay + n * 3 + Vec3{0, 0.07f, 0}, t, 0.2f, 3.4f, 0.02f, s.bayColor, false);
            for (int k = -1; k <= 1; ++k) {
                Piece hatch = Strip(bay + n * (k * 1.6f) + Vec3{0, 0.07f, 0}, t, {0.2f, 0.02f, 3.0f}, s.bayColor);
                // The 35 degrees are added in the strip's own frame, so the hatching slants the
                // same way against the bay whichever side the entrance is on.
                hatch.rotation = hatch.rotation * Quat::Euler(0, 35, 0);
                out_.landmarks.push_back(hatch);
            }
        }
        (void)along;
    }

    // The order of these members matters: layout_ is built from town_ in the initialiser list, and
    // members are initialised in the order they are declared.
    const TownData& town_;
    const TownDecorStyle& style_;
    StreetLayout layout_;
    std::vector<ClearPoint> clear_;
    TownDecor out_;
};

// ---- Reading the content
bool ReadColor(detail::ContentEntry& e, const json& obj, const char* key, Color& out) {
    // An absent key counts as success and keeps the default; only a bad value gives false. That
    // lets the call stand in the && chains below.
    auto it = obj.find(key);
    return it == obj.end() || e.ColorValue(*it, key, out);
}
void ReadColors(detail::ContentEntry& e, const json& obj, const char* key, std::vector<Color>& out) {
    auto it = obj.find(key);
    if (it == obj.end()) return;
    if (!it->is_array() || it->empty()) {
        e.Fail(key, "expected a list of colours; the defaults are used");
        return;
    }
    // Collected aside first, so one bad colour keeps the whole default list and `out` never ends
    // up half replaced.
    std::vector<Color> read;
    for (const json& c : *it) {
        Color color;
        if (!e.ColorValue(c, key, color)) return;
        read.push_back(color);
    }
    out = std::move(read);
}
bool ReadFlag(detail::ContentEntry& e, const json& obj, const char* key, bool& out) {
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    if (!it->is_boolean()) {
        e.Fail(key, "expected true or false, got " + engine::DescribeJson(*it));
        return false;
    }
    out = it->get<bool>();
    return true;
}
void ReadPlaces(engine::JsonReport& report, const json& doc, const char* key, std::vector<Pose>& out) {
    auto it = doc.find(key);
    if (it == doc.end()) return;
    if (!it->is_array()) {
        report.Line(kDecorFile, std::string(key) + ": expected a list");
        return;
    }
    for (std::size_t i = 0; i < it->size(); ++i) {
        detail::ContentEntry e(report, kDecorFile, detail::ListWhere(key, i));
        const json& item = (*it)[i];
        Pose p;
        if (!item.is_object()) {
            e.Fail("", "expected an object; left out");
            continue;
        }
        // Only the yaw is read; the pose's other two angles keep their defaults. An entry with a
        // bad position or yaw is left out as a whole.
        if (e.Vector3(item, "", "position", p.position) && e.Number(item, "", "yaw", p.rotation.y, -360, 360, false))
            out.push_back(p);
    }
}

}  // namespace

TownDecorStyle ParseTownDecorStyle(const std::optional<std::string>& text, std::vector<std::string>& errors) {
    TownDecorStyle st;
    engine::JsonReport report(errors, detail::kContentLinePrefix);
    const auto doc = detail::ParseContentDocument(report, kDecorFile, text);
    // Without a readable document the defaults are returned, and the town is still decorated.
    if (!doc) return st;
    detail::ContentEntry top(report, kDecorFile, "");
    int seed = 1;
    if (top.Int(*doc, "", "seed", seed, 0, 1 << 30, false)) st.seed = static_cast<std::uint32_t>(seed);
    if (auto it = doc->find("facadeStyles"); it != doc->end() && it->is_object())
        for (const auto& [name, item] : it->items()) {
            detail::ContentEntry e(report, kDecorFile, "facadeStyles." + name + ": ");
            FacadeStyle f;
            if (!item.is_object()) {
                e.Fail("", "expected an object; left out");
                continue;
            }
            // The chain stops at the first bad value, and the style is then dropped entirely.
            // Buildings that name it get their own line further down and take the default style.
            const bool ok = e.Number(item, "", "floorHeight", f.floorHeight, 2, 10, false) &&
                            e.Choice(item, "", "groundFloor", f.groundFloor, {"lobby", "doors", "shopfront", "bayDoors"}) &&
                            e.Number(item, "", "windowWidth", f.windowWidth, 0.3, 10, false) &&
                            e.Number(item, "", "windowHeight", f.windowHeight, 0.3, 8, false) &&
                            e.Number(item, "", "windowSpacing", f.windowSpacing, 0.5, 20, false) &&
                            e.Number(item, "", "litShare", f.litShare, 0, 1, false) && e.Number(item, "", "parapet", f.parapet, 0, 5, false) &&
                            e.Int(item, "", "roofUnits", f.roofUnits, 0, 20, false) && ReadColor(e, item, "glass", f.glass) &&
                            ReadColor(e, item, "litGlass", f.litGlass) && ReadColor(e, item, "trim", f.trim) &&
                            ReadFlag(e, item, "waterTank", f.waterTank) && ReadFlag(e, item, "roofHut", f.roofHut) &&
                            ReadFlag(e, item, "balconies", f.balconies);
            if (ok) {
                // Keeps at least 0.6 of wall between windows, which Building needs for its
                // mullions: windows 1.8 wide with a spacing of 2 are spread to 2.4.
                f.windowSpacing = std::max(f.windowSpacing, f.windowWidth + 0.6f);
                st.facadeStyles[name] = f;
            }
        }
    else
        report.Line(kDecorFile, "facadeStyles: missing or not an object; every building takes the default style");
    // Must follow the facade styles, since each name is checked against those accepted above.
    if (auto it = doc->find("buildings"); it != doc->end() && it->is_object())
        for (const auto& [name, style] : it->items()) {
            if (style.is_string() && st.facadeStyles.count(style.get<std::string>())) st.buildingStyles[name] = style.get<std::string>();
            else report.Line(kDecorFile, "buildings." + name + ": expected a facade style's name, got " + engine::DescribeJson(style) + "; the default style is used");
        }
    ReadColors(top, *doc, "doorColors", st.doorColors);
    ReadColors(top, *doc, "awningColors", st.awningColors);
    ReadColors(top, *doc, "carColors", st.carColors);
    ReadColor(top, *doc, "roofUnitColor", st.roofUnitColor);
    ReadColor(top, *doc, "tankColor", st.tankColor);
    ReadColor(top, *doc, "benchColor", st.benchColor);
    top.Number(*doc, "", "keepClear", st.keepClear, 0, 50, false);
    if (const json* s = top.Object(*doc, "", "streets", false)) {
        detail::ContentEntry e(report, kDecorFile, "streets: ");
        // Read straight into the style: a bad value ends the chain, what came before it stays as
        // read, and what follows keeps its defaults. A facade style, in contrast, is dropped
        // whole.
        e.Number(*s, "", "pavementWidth", st.pavementWidth, 0.5, 20, false) && e.Number(*s, "", "pavementHeight", st.pavementHeight, 0.01, 0.5, false) &&
            e.Number(*s, "", "kerbWidth", st.kerbWidth, 0.05, 2, false) && e.Number(*s, "", "kerbHeight", st.kerbHeight, 0.01, 0.5, false) &&
            e.Number(*s, "", "dashLength", st.dashLength, 0.2, 20, false) && e.Number(*s, "", "dashGap", st.dashGap, 0.2, 20, false) &&
            e.Number(*s, "", "markingWidth", st.markingWidth, 0.05, 1, false) && e.Number(*s, "", "crossingDepth", st.crossingDepth, 0.5, 10, false) &&
            e.Number(*s, "", "stripeWidth", st.stripeWidth, 0.1, 2, false) && e.Number(*s, "", "lampSpacing", st.lampSpacing, 5, 500, false) &&
            e.Number(*s, "", "lampHeight", st.lampHeight, 2, 20, false) && e.Number(*s, "", "treeSpacing", st.treeSpacing, 4, 500, false) &&
            ReadColor(e, *s, "pavementColor", st.pavementColor) && ReadColor(e, *s, "kerbColor", st.kerbColor) &&
            ReadColor(e, *s, "markingColor", st.markingColor) && ReadColor(e, *s, "lampColor", st.lampColor) && ReadColor(e, *s, "lampGlow", st.lampGlow);
    }
    if (const json* t = top.Object(*doc, "", "trees", false)) {
        detail::ContentEntry e(report, kDecorFile, "trees: ");
        ReadColor(e, *t, "trunkColor", st.trunkColor);
        ReadColors(e, *t, "crownColors", st.crownColors);
        // The tree count is read only once both corners are good, so a count from the content is
        // not spread over a half-read area.
        if (const json* park = e.Object(*t, "trees", "park", false))
            if (e.Vector2(*park, "park", "min", st.parkMin) && e.Vector2(*park, "park", "max", st.parkMax))
                e.Int(*park, "park", "count", st.parkTrees, 0, 500, false);
    }
    ReadPlaces(report, *doc, "benches", st.benches);
    ReadPlaces(report, *doc, "parkedCars", st.parkedCars);
    if (const json* h = top.Object(*doc, "", "hospital", false)) {
        detail::ContentEntry e(report, kDecorFile, "hospital: ");
        e.String(*h, "", "building", st.hospital, false) && ReadColor(e, *h, "crossColor", st.crossColor) &&
            ReadColor(e, *h, "bayColor", st.bayColor) && ReadColor(e, *h, "apronColor", st.apronColor);
    }
    if (const json* b = top.Object(*doc, "", "bridge", false)) {
        detail::ContentEntry e(report, kDecorFile, "bridge: ");
        ReadColor(e, *b, "railingColor", st.railingColor) && ReadColor(e, *b, "pillarColor", st.pillarColor) &&
            e.Number(*b, "", "pillarSpacing", st.pillarSpacing, 2, 200, false);
    }
    return st;
}

// The Decorator lives for this call only, so its references to the two arguments cannot outlast
// them.
TownDecor DecorateTown(const GameContent& content, const TownDecorStyle& style) { return Decorator(content, style).Make(); }

void AddTownDecoration(engine::World& world, engine::GameObject& parent, const GameContent& content, std::filesystem::path styleFile) {
    engine::GameObject& o = world.CreateObject("townDecoration", &parent.transform());
    auto* batch = o.AddComponent<engine::MeshBatch>();
    // `content` is captured by reference and must live as long as the batch may call its filler; a
    // reference from CachedGameContent does. The path is moved into the lambda, so the caller's
    // copy may go.
    batch->SetFiller([&content, styleFile = std::move(styleFile)] {
        // Stays empty when the file cannot be opened, which the parser takes as a missing
        // document.
        std::optional<std::string> text;
        if (std::ifstream in{styleFile, std::ios::binary}) {
            std::ostringstream s;
            s << in.rdbuf();
            text = s.str();
        }
        std::vector<std::string> errors;
        TownDecor decor = DecorateTown(content, ParseTownDecorStyle(text, errors));
        for (const std::string& note : decor.notes) engine::Log::Info(std::string("Content ") + kDecorFile + ": " + note);
        std::vector<Piece> pieces;
        // Sized for all four groups at once, so appending them does not reallocate.
        pieces.reserve(decor.size());
        for (auto* group : {&decor.facades, &decor.streets, &decor.furniture, &decor.landmarks})
            pieces.insert(pieces.end(), group->begin(), group->end());
        return pieces;
    });
}

}  // namespace game
