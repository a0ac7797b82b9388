/*
 * Turns a JSON description into a skinned triangle mesh with its skeleton, materials and animation
 * clips. BuildModel makes one Maker, whose Run places the joints, lays out nodes and bones, reads
 * the materials and then adds pieces, wheels and clips; later steps look names up in tables the
 * earlier ones filled, so this order matters. Each builder collects vertices and triangles in a
 * Surface of its own. Join gives that surface its colour and material, appends it to the model and
 * has Flush lay the index ranges out again. Errors found on the way are thrown and become one
 * error text in Run.
 */
#include "tools/model_maker/ModelMaker.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <nlohmann/json.hpp>

namespace tools {
namespace {

using engine::model::Model;
using json = nlohmann::json;

// One row of the skeleton table. A parent must stand above its children, because Skeleton looks
// the parent up among the bones already made, and a row's position in the table is also its node
// index and its bone index.
struct BoneDef {
    const char* name;
    const char* parent;  // nullptr: the root
    const char* joint;   // where it pivots
};

// The humanoid skeleton: every bone pivots on a joint; its rest rotation is the identity.
constexpr BoneDef kBones[] = {
    {"root", nullptr, "root"},         {"hips", "root", "hips"},          {"spine", "hips", "spine"},
    {"chest", "spine", "chest"},       {"neck", "chest", "neck"},         {"head", "neck", "head"},
    {"upperArmL", "chest", "shoulderL"}, {"forearmL", "upperArmL", "elbowL"}, {"handL", "forearmL", "wristL"},
    {"upperArmR", "chest", "shoulderR"}, {"forearmR", "upperArmR", "elbowR"}, {"handR", "forearmR", "wristR"},
    {"thighL", "hips", "hipL"},        {"shinL", "thighL", "kneeL"},      {"footL", "shinL", "ankleL"},
    {"thighR", "hips", "hipR"},        {"shinR", "thighR", "kneeR"},      {"footR", "shinR", "ankleR"},
};

// Joints of a 1.95 m hero (the left side; the right mirrors it).
const std::map<std::string, glm::vec3>& DefaultJoints() {
    // Built once, on the first call, and copied by each Maker before it changes anything. headTop,
    // handTipL and toeL carry no bone; they only give pieces an end point to reach to.
    static const std::map<std::string, glm::vec3> joints = {
        {"root", {0, 0, 0}},         {"hips", {0, 1.0f, 0}},        {"spine", {0, 1.16f, 0}},
        {"chest", {0, 1.36f, 0}},    {"neck", {0, 1.6f, 0}},        {"head", {0, 1.68f, 0}},
        {"headTop", {0, 1.95f, 0}},  {"shoulderL", {-0.24f, 1.53f, 0}}, {"elbowL", {-0.3f, 1.23f, -0.02f}},
        {"wristL", {-0.33f, 0.97f, 0.02f}}, {"handTipL", {-0.345f, 0.8f, 0.03f}}, {"hipL", {-0.11f, 0.98f, 0}},
        {"kneeL", {-0.12f, 0.54f, 0.02f}}, {"ankleL", {-0.12f, 0.09f, -0.02f}}, {"toeL", {-0.12f, 0.03f, 0.17f}},
    };
    return joints;
}

// Swaps the side letter at the end of a name: "elbowL" becomes "elbowR" and back, while "chest"
// stays as it is. It looks at the last letter alone, so a name without a side must not end in a
// capital L or R. A one-letter name is left unchanged.
std::string Mirrored(std::string name) {
    if (name.size() > 1 && name.back() == 'L') name.back() = 'R';
    else if (name.size() > 1 && name.back() == 'R') name.back() = 'L';
    return name;
}

// Pieces this small on every side (metres) are left out of the low-detail mesh.
constexpr float kSmallPiece = 0.08f;

// Builds one model from one description. It keeps references to the description, the library and
// the error text, so these must outlive it, and Run moves the finished model out, so one Maker
// serves for one Run.
class Maker {
public:
    Maker(const json& desc, const json& library, Detail detail, std::string& error)
        : desc_(desc), library_(library), error_(error), low_(detail == Detail::Low) {}

    // Returns the model, or nothing with the reason in error_. Missing keys and wrong types in the
    // JSON throw from the library's own accessors, so the builders read required values with at()
    // and leave the reporting to the catch below.
    std::optional<Model> Run() {
        try {
            if (!desc_.is_object()) return Fail("the description is not an object");
            // Runs for vehicles too, so a piece of a vehicle may also name a joint as its
            // position.
            Joints();
            // Any rig name other than "vehicle" gets the humanoid skeleton. Whichever rig is
            // chosen must exist before the pieces, wheels and clips, which find their bones
            // through bones_.
            if (desc_.value("rig", std::string("humanoid")) == "vehicle") VehicleRig();
            else Skeleton();
            // Must come before the first piece: Join takes the first material as the default and
            // looks the others up by name.
            Materials();
            if (desc_.contains("pieces"))
                for (const json& piece : desc_.at("pieces")) {
                    // A mirrored piece is built twice from the same JSON, once as written and once
                    // across the x = 0 plane, so the description needs to give only one side.
                    Piece(piece, false);
                    if (piece.value("mirror", false)) Piece(piece, true);
                }
            // Only the vehicle rig makes the wheel bones. With "wheels" in a humanoid description
            // the bone lookup in Wheels throws, and the model fails.
            if (desc_.contains("wheels")) Wheels();
            if (desc_.contains("clips"))
                for (const auto& [state, clip] : desc_.at("clips").items()) Clip(state, clip.get<std::string>());
        } catch (const std::exception& e) {
            // The message of the exception is kept, so a wrong joint, bone or material name
            // reaches the caller by name.
            return Fail(std::string("bad description: ") + e.what());
        }
        if (!error_.empty()) return std::nullopt;
        // model_ is a member, so it would be copied without the explicit move.
        return std::move(model_);
    }

private:
    const json& desc_;
    const json& library_;
    std::string& error_;
    const bool low_;  // the low-detail mesh: fewer segments, no small pieces, no bevels
    Model model_;
    // Positions in model space, for the left and the right side alike once Joints has run.
    std::map<std::string, glm::vec3> joints_;
    std::map<std::string, int> bones_;      // bone name -> node (and bone) index
    // Material name to its index in model_.materials. If a name is given twice, the later material
    // wins the name, while the earlier one stays in the list.
    std::map<std::string, int> materials_;
    // Whether the piece being built is the mirrored copy. Piece sets it before calling a builder,
    // and the helpers for points, bones and rotations read it from here instead of taking a
    // parameter.
    bool mirror_ = false;

    // Keeps the first message when there is one already. The result converts to an empty model, so
    // a caller can return it directly.
    std::nullopt_t Fail(const std::string& what) {
        if (error_.empty()) error_ = what;
        return std::nullopt;
    }

    // Throws when the array has fewer than three entries; further entries are ignored.
    static glm::vec3 Vec(const json& v) { return {v.at(0).get<float>(), v.at(1).get<float>(), v.at(2).get<float>()}; }
    // Mirrors across the x = 0 plane, with the left side at negative x. It serves for positions
    // and directions, but a cross product of two flipped vectors comes out reversed and needs its
    // sign changed, as in Extrude.
    static glm::vec3 Flip(glm::vec3 v) { return {-v.x, v.y, v.z}; }

    // Defaults first, then the description's own joints, then the right side. The order matters: a
    // moved "elbowL" has to be in place before it is mirrored. For example, elbowL at (-0.4, 1.2,
    // 0) puts elbowR at (0.4, 1.2, 0), unless the description gives "elbowR" as well.
    void Joints() {
        joints_ = DefaultJoints();
        if (desc_.contains("joints"))
            for (const auto& [name, at] : desc_.at("joints").items()) joints_[name] = Vec(at);
        // The right side mirrors the left, unless the description moved it itself.
        for (const auto& [name, at] : std::map<std::string, glm::vec3>(joints_))
            if (name.back() == 'L' && !(desc_.contains("joints") && desc_.at("joints").contains(Mirrored(name))))
                joints_[Mirrored(name)] = Flip(at);
    }

    // Makes one node and one bone for each row of the table. Rest rotations are the identity, so a
    // node's translation is just the difference of two joint positions, and the matrix that takes
    // a vertex into the bone's space is a plain shift by the negated joint.
    void Skeleton() {
        for (const BoneDef& b : kBones) {
            engine::model::Node node;
            node.name = b.name;
            const glm::vec3 at = joints_.at(b.joint);
            if (b.parent) {
                node.parent = bones_.at(b.parent);
                // The parent's node index also serves as its row in kBones. With the default
                // joints, forearmL gets elbowL minus shoulderL: (-0.3, 1.23, -0.02) - (-0.24,
                // 1.53, 0) = (-0.06, -0.30, -0.02).
                node.translation = at - joints_.at(kBones[static_cast<std::size_t>(node.parent)].joint);
            } else {
                node.translation = at;
            }
            bones_[b.name] = static_cast<int>(model_.nodes.size());
            model_.nodes.push_back(node);
            model_.bones.push_back({bones_[b.name], glm::translate(glm::mat4(1.0f), -at)});
        }
    }

    void Materials() {
        // Without a list there is one white material called "body", so that pieces which name no
        // material still find a first one.
        if (!desc_.contains("materials")) {
            model_.materials.push_back({"body", glm::vec4(1.0f), glm::vec3(0.0f), 0, 0.8f});
            materials_["body"] = 0;
            return;
        }
        for (const json& m : desc_.at("materials")) {
            engine::model::Material mat;
            mat.name = m.at("name").get<std::string>();
            mat.metallic = m.value("metallic", 0.0f);
            mat.roughness = m.value("roughness", 0.8f);
            if (m.contains("emissive")) mat.emissive = Vec(m.at("emissive"));
            if (m.contains("color")) {
                const json& c = m.at("color");
                // A fourth colour value is the alpha; three values mean fully opaque.
                mat.baseColor = {c.at(0).get<float>(), c.at(1).get<float>(), c.at(2).get<float>(), c.size() > 3 ? c.at(3).get<float>() : 1.0f};
            }
            materials_[mat.name] = static_cast<int>(model_.materials.size());
            model_.materials.push_back(mat);
        }
    }

    // A point of a piece: a joint, a joint and an offset, or coordinates (mirrored as asked).
    glm::vec3 Point(const json& piece, const char* key) {
        const json& v = piece.at(key);
        glm::vec3 p;
        if (v.is_string()) {
            std::string name = v.get<std::string>();
            // The mirrored joint already lies on the other side, so only its name changes here and
            // the position is not flipped. The offset below is written for the original side and
            // does need the flip.
            if (mirror_) name = Mirrored(name);
            const auto it = joints_.find(name);
            if (it == joints_.end()) throw std::runtime_error("no joint '" + name + "'");
            p = it->second;
            const std::string offsetKey = std::string(key) + "Offset";
            if (piece.contains(offsetKey)) p += mirror_ ? Flip(Vec(piece.at(offsetKey))) : Vec(piece.at(offsetKey));
            return p;
        }
        p = Vec(v);
        return mirror_ ? Flip(p) : p;
    }

    // The piece's surface, collected before it joins the model.
    struct Surface {
        std::vector<engine::model::Vertex> vertices;
        // Positions in this surface's own vertex list, counted from 0; Join shifts them by the
        // number of vertices already in the model.
        std::vector<std::uint32_t> indices;
        bool smooth = true;  // normals from the faces around each vertex
    };

    // Returns the new vertex's index for use in Tri. The normal may stay zero on a smooth surface,
    // because Join works it out from the faces; flat surfaces must pass theirs.
    std::uint32_t Add(Surface& s, glm::vec3 p, glm::vec4 weights, std::array<std::uint8_t, 4> joints, glm::vec3 normal = glm::vec3(0.0f)) {
        engine::model::Vertex v;
        v.position = p;
        v.normal = normal;
        v.weights = weights;
        v.joints = joints;
        s.vertices.push_back(v);
        return static_cast<std::uint32_t>(s.vertices.size() - 1);
    }

    // A triangle wound so that (b - a) x (c - a) points along `outward`.
    static void Tri(Surface& s, std::uint32_t a, std::uint32_t b, std::uint32_t c, glm::vec3 outward) {
        const glm::vec3 pa = s.vertices[a].position, pb = s.vertices[b].position, pc = s.vertices[c].position;
        const glm::vec3 n = glm::cross(pb - pa, pc - pa);
        // Drops triangles without area, including those that use one vertex twice. Loft and Box
        // rely on this: they can emit their quads without treating points and edges that have
        // collapsed separately.
        if (glm::dot(n, n) < 1e-14f) return;
        if (glm::dot(n, outward) < 0) std::swap(b, c);
        s.indices.insert(s.indices.end(), {a, b, c});
    }

    // Each piece must name its bone. For a mirrored copy the side letter is swapped, so a piece on
    // "forearmL" goes to "forearmR", while one on "chest" stays on the chest.
    int BoneOf(const json& piece) {
        std::string name = piece.at("bone").get<std::string>();
        if (mirror_) name = Mirrored(name);
        const auto it = bones_.find(name);
        if (it == bones_.end()) throw std::runtime_error("no bone '" + name + "'");
        return it->second;
    }

    glm::vec4 ColorOf(const json& piece) {
        if (!piece.contains("color")) return glm::vec4(1.0f);
        const json& c = piece.at("color");
        return {c.at(0).get<float>(), c.at(1).get<float>(), c.at(2).get<float>(), c.size() > 3 ? c.at(3).get<float>() : 1.0f};
    }

    // Segments round a loft or a wheel: half as many in the low-detail mesh, at least `fewest`.
    int LowSides(int sides, int fewest) const { return low_ ? std::max(std::min(sides, fewest), (sides + 1) / 2) : sides; }

    void Piece(const json& piece, bool mirror) {
        mirror_ = mirror;
        const std::string kind = piece.at("kind").get<std::string>();
        Surface s;
        if (kind == "loft") Loft(piece, s);
        else if (kind == "box") Box(piece, s);
        else if (kind == "extrude") Extrude(piece, s);
        else if (kind == "profile") Profile(piece, s);
        else throw std::runtime_error("unknown piece kind '" + kind + "'");
        // The size is known only after the piece has been built, so the decision falls here and
        // not before. A "low" key in the description overrides it either way: true keeps a tiny
        // piece, false drops a large one.
        if (low_ && !piece.value("low", !IsSmall(s))) return;
        Join(piece, s);
    }

    // A piece no longer than kSmallPiece on every side: a detail the low-detail mesh leaves out.
    static bool IsSmall(const Surface& s) {
        glm::vec3 lo(1e9f), hi(-1e9f);
        for (const auto& v : s.vertices) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
        }
        // All three extents must be below the limit, so a thin but long piece stays. A surface
        // without vertices counts as small.
        return s.vertices.empty() || glm::all(glm::lessThan(hi - lo, glm::vec3(kSmallPiece)));
    }

    // Sweeps elliptical rings along the line from "from" to "to". Each ring is [t, rx, rz]: its
    // place as a fraction of the line, its radius along u and its radius along w, the latter equal
    // to rx when left out. Neighbouring rings are joined by quads. With "arc" the rings cover only
    // that range of degrees, and the surface stays open.
    void Loft(const json& piece, Surface& s) {
        const glm::vec3 from = Point(piece, "from"), to = Point(piece, "to");
        const glm::vec3 axis = to - from;
        const float length = glm::length(axis);
        if (length < 1e-5f) throw std::runtime_error("a loft from a point to itself");
        const glm::vec3 d = axis / length;
        glm::vec3 side = piece.contains("side") ? Vec(piece.at("side")) : glm::vec3(1, 0, 0);
        if (mirror_) side = Flip(side);
        // Takes the part along the axis out of the side direction, so that the rings stand square
        // to the axis.
        side -= d * glm::dot(side, d);
        // A side parallel to the axis leaves nothing to normalise. The fallback is the z axis, or
        // the x axis when the loft itself runs nearly along z. For example, a loft along x with
        // the default side (1, 0, 0) uses (0, 0, 1).
        if (glm::dot(side, side) < 1e-6f) side = glm::abs(d.z) < 0.9f ? glm::vec3(0, 0, 1) - d * d.z : glm::vec3(1, 0, 0) - d * d.x;
        const glm::vec3 u = glm::normalize(side);
        const glm::vec3 w = glm::cross(d, u);
        const bool open = piece.contains("arc");
        const int sides = LowSides(std::clamp(piece.value("sides", 10), 3, 48), open ? 2 : 4);
        float a0 = 0, a1 = 360;
        if (open) {
            a0 = piece.at("arc").at(0).get<float>();
            a1 = piece.at("arc").at(1).get<float>();
            if (mirror_) {  // the arc seen from the other side
                const float m0 = 180 - a1, m1 = 180 - a0;
                a0 = m0;
                a1 = m1;
            }
        }
        const int bone = BoneOf(piece);
        const int parent = model_.nodes[static_cast<std::size_t>(bone)].parent;
        const float blend = piece.value("blend", 0.0f);
        const json& rings = piece.at("rings");
        std::vector<std::vector<std::uint32_t>> ringVerts;
        std::vector<glm::vec3> centres;
        // An open arc needs one more column than it has segments, since its last edge does not
        // meet its first. A closed ring wraps round to column 0.
        const int columns = open ? sides + 1 : sides;
        for (const json& r : rings) {
            const float t = r.at(0).get<float>();
            const float rx = r.at(1).get<float>(), rz = r.size() > 2 ? r.at(2).get<float>() : rx;
            const glm::vec3 c = from + axis * t;
            // Weight on the parent fades from `blend` at the start to none by a quarter of the way.
            const float wp = parent >= 0 && blend > 0 ? std::clamp(blend * (1 - t / 0.25f), 0.0f, 1.0f) : 0.0f;
            // The two weights add up to 1. With blend 0.5 the parent gets 0.5 at t = 0, 0.25 at t
            // = 0.125 and nothing from t = 0.25 on, so the skin bends softly where the piece
            // starts.
            const glm::vec4 weights(1 - wp, wp, 0, 0);
            // A bone without a parent gets index 0 in the second slot, which does no harm because
            // its weight is 0. A byte is wide enough: the larger of the two rigs has 18 bones.
            const std::array<std::uint8_t, 4> joints{static_cast<std::uint8_t>(bone), static_cast<std::uint8_t>(std::max(parent, 0)), 0, 0};
            std::vector<std::uint32_t> ring;
            if (rx < 1e-5f && rz < 1e-5f) {
                // A ring of no radius is a tip. One shared vertex stands in for all its columns,
                // so the quad loop below runs unchanged, and the normals of the faces meeting
                // there blend into one.
                ring.assign(static_cast<std::size_t>(columns), Add(s, c, weights, joints));
            } else {
                for (int i = 0; i < columns; ++i) {
                    const float a = glm::radians(a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(sides));
                    ring.push_back(Add(s, c + u * (rx * std::cos(a)) + w * (rz * std::sin(a)), weights, joints));
                }
            }
            ringVerts.push_back(ring);
            centres.push_back(c);
        }
        for (std::size_t k = 0; k + 1 < ringVerts.size(); ++k)
            for (int i = 0; i < sides; ++i) {
                const auto i0 = static_cast<std::size_t>(i), i1 = static_cast<std::size_t>(open ? i + 1 : (i + 1) % sides);
                const std::uint32_t a = ringVerts[k][i0], b = ringVerts[k][i1], c = ringVerts[k + 1][i1], e = ringVerts[k + 1][i0];
                // The direction from the nearest point of the axis to the triangle's centre. Tri
                // turns the winding to agree with it, so neither the order of the rings nor
                // mirroring can turn a side face inside out.
                auto outward = [&](std::uint32_t x, std::uint32_t y, std::uint32_t z) {
                    const glm::vec3 m = (s.vertices[x].position + s.vertices[y].position + s.vertices[z].position) / 3.0f;
                    const glm::vec3 onAxis = from + d * glm::dot(m - from, d);
                    return m - onAxis;
                };
                Tri(s, a, b, c, outward(a, b, c));
                Tri(s, a, c, e, outward(a, c, e));
            }
        if (!open) {
            // Caps on ends that are not closed already.
            auto cap = [&](std::size_t k, glm::vec3 outward) {
                const json& r = rings.at(k);
                // A first or last ring that is a tip needs no cap.
                if (r.at(1).get<float>() < 1e-5f) return;
                const engine::model::Vertex& ref = s.vertices[ringVerts[k][0]];
                // The centre takes the weights of a ring vertex, so that the cap moves with the
                // ring it closes. The fan reuses the ring's vertices, and the smoothed normals
                // therefore round off the rim.
                const std::uint32_t centre = Add(s, centres[k], ref.weights, ref.joints);
                for (int i = 0; i < sides; ++i)
                    Tri(s, centre, ringVerts[k][static_cast<std::size_t>(i)], ringVerts[k][static_cast<std::size_t>((i + 1) % sides)], outward);
            };
            // The first ring is taken as the end nearest "from" and the last as the one nearest
            // "to", so the rings must be listed with rising t for the caps to face outwards. A
            // closed loft with an empty ring list throws in this call.
            cap(0, -d);
            cap(ringVerts.size() - 1, d);
        }
    }

    glm::mat3 Rotation(const json& piece) {
        glm::vec3 r = piece.contains("rotation") ? Vec(piece.at("rotation")) : glm::vec3(0.0f);
        // Mirroring across x keeps a turn about x and reverses the turns about y and z. The angles
        // are in degrees.
        if (mirror_) r = {r.x, -r.y, -r.z};
        const glm::quat q = glm::quat(glm::radians(r));
        return glm::mat3_cast(q);
    }

    // Builds the six faces as grids and pushes each grid point onto a rounded box: an inner box,
    // smaller by the bevel, with a ball of that radius moved round it. Normals are set here, so
    // smoothing is off and the flat parts stay flat.
    void Box(const json& piece, Surface& s) {
        s.smooth = false;
        const glm::vec3 at = Point(piece, "at");
        const glm::vec3 half = Vec(piece.at("size")) * 0.5f;
        // Staying just under the smallest half size keeps the inner box from vanishing, so a bevel
        // larger than the box only makes it as round as it can be. The low-detail mesh has none.
        const float bevel = low_ ? 0.0f : std::clamp(piece.value("bevel", 0.02f), 0.0f, std::min({half.x, half.y, half.z}) * 0.99f);
        const glm::mat3 rot = Rotation(piece);
        const int bone = BoneOf(piece);
        const glm::vec3 inner = half - glm::vec3(bevel);
        const glm::vec4 weights(1, 0, 0, 0);
        const std::array<std::uint8_t, 4> joints{static_cast<std::uint8_t>(bone), 0, 0, 0};
        // Each face a 4 x 4 grid whose outer ring rounds over the bevel (without one, its corners).
        const int grid = bevel > 0 ? 4 : 2;
        for (int axis = 0; axis < 3; ++axis)
            for (int sign = -1; sign <= 1; sign += 2) {
                glm::vec3 n(0.0f);
                n[axis] = static_cast<float>(sign);
                const int ua = (axis + 1) % 3, va = (axis + 2) % 3;
                // Grid lines at the face's edges and where the bevel begins, as fractions of the
                // half size. Half 0.1 with bevel 0.02 gives -1, -0.8, 0.8, 1. The lower bound on
                // the divisor covers a box with no thickness.
                float g[4] = {-1, -inner[ua] / std::max(half[ua], 1e-6f), inner[ua] / std::max(half[ua], 1e-6f), 1};
                float h[4] = {-1, -inner[va] / std::max(half[va], 1e-6f), inner[va] / std::max(half[va], 1e-6f), 1};
                // Without a bevel only the two outer lines are used, so the second entry has to be
                // the far edge.
                if (grid == 2) g[1] = h[1] = 1;
                std::uint32_t points[4][4];
                for (int i = 0; i < grid; ++i)
                    for (int j = 0; j < grid; ++j) {
                        glm::vec3 p;
                        p[axis] = half[axis] * static_cast<float>(sign);
                        p[ua] = half[ua] * g[i];
                        p[va] = half[va] * h[j];
                        // The nearest point of the inner box. The offset from it gives both the
                        // direction to push and the normal: straight out in the middle of a face,
                        // diagonal at edges and corners. With half 0.1 and bevel 0.02, a corner
                        // lands at 0.08 + 0.02 / 1.732, about 0.0915, on each axis. Neighbouring
                        // faces compute the same points along a shared edge, so no gap opens.
                        const glm::vec3 clamped = glm::clamp(p, -inner, inner);
                        const glm::vec3 out = p - clamped;
                        const float len = glm::length(out);
                        // Without a bevel the offset is zero and has no direction, so the face's
                        // own normal is used.
                        const glm::vec3 dir = len > 1e-7f ? out / len : n;
                        const glm::vec3 q = clamped + dir * bevel;
                        points[i][j] = Add(s, at + rot * q, weights, joints, glm::normalize(rot * dir));
                    }
                for (int i = 0; i + 1 < grid; ++i)
                    for (int j = 0; j + 1 < grid; ++j) {
                        Tri(s, points[i][j], points[i + 1][j], points[i + 1][j + 1], rot * n);
                        Tri(s, points[i][j], points[i + 1][j + 1], points[i][j + 1], rot * n);
                    }
            }
    }

    // Gives a flat outline a thickness: the back face lies at "at", the front face "depth" further
    // along "facing", with a wall for each edge between them. Outline points are [right, up] pairs
    // multiplied by "scale". Vertices are not shared between faces and walls, which keeps the
    // edges sharp.
    void Extrude(const json& piece, Surface& s) {
        s.smooth = false;
        const glm::vec3 at = Point(piece, "at");
        glm::vec3 facing = glm::normalize(Vec(piece.at("facing")));
        glm::vec3 up = piece.contains("up") ? Vec(piece.at("up")) : glm::vec3(0, 1, 0);
        if (mirror_) {
            facing = Flip(facing);
            up = Flip(up);
        }
        // Straightens "up" to stand square to "facing". The two must not be parallel, or nothing
        // would be left to normalise.
        up = glm::normalize(up - facing * glm::dot(up, facing));
        glm::vec3 right = glm::cross(up, facing);
        // The cross product of two flipped vectors points the wrong way for a mirror image, so its
        // sign is changed. For facing +z and up +y, right is +x on the original and -x on the
        // copy.
        if (mirror_) right = -right;  // the outline mirrors too
        const float depth = piece.value("depth", 0.02f);
        const float scale = piece.value("scale", 1.0f);
        std::vector<glm::vec3> outline;
        for (const json& p : piece.at("points"))
            outline.push_back(right * (p.at(0).get<float>() * scale) + up * (p.at(1).get<float>() * scale));
        const int bone = BoneOf(piece);
        const glm::vec4 weights(1, 0, 0, 0);
        const std::array<std::uint8_t, 4> joints{static_cast<std::uint8_t>(bone), 0, 0, 0};
        const std::size_t n = outline.size();
        if (n < 3) throw std::runtime_error("an outline of fewer than three points");
        for (int face = 0; face < 2; ++face) {
            const glm::vec3 normal = face ? facing : -facing;
            const glm::vec3 base = at + (face ? facing * depth : glm::vec3(0.0f));
            // The fan starts at the outline's own origin, (0, 0), not at its middle. Every corner
            // must therefore be in a straight line of sight from the origin, or the fan covers
            // ground outside the outline.
            const std::uint32_t centre = Add(s, base, weights, joints, normal);
            std::vector<std::uint32_t> ring;
            for (const glm::vec3& p : outline) ring.push_back(Add(s, base + p, weights, joints, normal));
            for (std::size_t i = 0; i < n; ++i) Tri(s, centre, ring[i], ring[(i + 1) % n], normal);
        }
        glm::vec3 mid(0.0f);
        for (const glm::vec3& p : outline) mid += p / static_cast<float>(n);
        for (std::size_t i = 0; i < n; ++i) {
            const glm::vec3 a = at + outline[i], b = at + outline[(i + 1) % n];
            // Points from the average of the corners to the middle of the edge, and serves only to
            // choose which of the edge's two normals is the outer one.
            const glm::vec3 edgeOut = (outline[i] + outline[(i + 1) % n]) * 0.5f - mid;
            glm::vec3 normal = glm::cross(b - a, facing);
            if (glm::dot(normal, edgeOut) < 0) normal = -normal;
            normal = glm::dot(normal, normal) > 1e-12f ? glm::normalize(normal) : edgeOut;
            const std::uint32_t q0 = Add(s, a, weights, joints, normal), q1 = Add(s, b, weights, joints, normal);
            const std::uint32_t q2 = Add(s, b + facing * depth, weights, joints, normal), q3 = Add(s, a + facing * depth, weights, joints, normal);
            Tri(s, q0, q1, q2, normal);
            Tri(s, q0, q2, q3, normal);
        }
    }

    // The vehicle rig: a body at the ground under the car's middle and four wheels hanging from
    // it at their hubs ("front", "rear": the axles' z; "track": the hubs' x on the right;
    // "radius"). A wheel node turns about x to roll and about y to steer.
    void VehicleRig() {
        // The body is node 0 at the origin, unmoved and unrotated, so a wheel's translation below
        // is also its position in the model. Wheels relies on that when it reads the hub back.
        engine::model::Node body;
        body.name = "body";
        bones_["body"] = 0;
        model_.nodes.push_back(body);
        model_.bones.push_back({0, glm::mat4(1.0f)});
        if (!desc_.contains("wheels")) return;
        const json& w = desc_.at("wheels");
        const float radius = w.at("radius").get<float>(), track = w.at("track").get<float>();
        for (const char* name : {"wheelFL", "wheelFR", "wheelRL", "wheelRR"}) {
            engine::model::Node node;
            node.name = name;
            node.parent = 0;
            // Reads the last two letters of the name: in "wheelFL", position 5 is F for front and
            // position 6 is L for left, which puts the hub at negative x.
            const bool front = name[5] == 'F', left = name[6] == 'L';
            node.translation = {left ? -track : track, radius, (front ? w.at("front") : w.at("rear")).get<float>()};
            bones_[name] = static_cast<int>(model_.nodes.size());
            model_.bones.push_back({static_cast<int>(model_.nodes.size()), glm::translate(glm::mat4(1.0f), -node.translation)});
            model_.nodes.push_back(node);
        }
    }

    // Each wheel: a tyre lathed from "tyre" ([[radius, out], ...] as fractions of the wheel's
    // radius and width, out from its inner face towards the outside of the car) and a rim
    // lathed from "rim" the same way, whose ring band "slots" alternates the rim's colour with
    // the tyre's, so the wheel is seen to turn.
    void Wheels() {
        const json& w = desc_.at("wheels");
        const float radius = w.at("radius").get<float>(), width = w.at("width").get<float>();
        // The default 16 segments become 8 in the low-detail mesh. Wheels go straight to Join, so
        // the rule about small pieces does not touch them.
        const int sides = LowSides(std::clamp(w.value("sides", 16), 6, 48), 8);
        for (const char* name : {"wheelFL", "wheelFR", "wheelRL", "wheelRR"}) {
            const int bone = bones_.at(name);
            const glm::vec3 hub = model_.nodes[static_cast<std::size_t>(bone)].translation;
            // Which way is outwards from the car: a ring's second value of 1 lies on the outer
            // face on both sides. With width 0.2 it gives x = +0.1 from the hub on the right and
            // -0.1 on the left.
            const float out = hub.x < 0 ? -1.0f : 1.0f;
            for (const char* part : {"tyre", "rim"}) {
                json piece = {{"color", w.at(std::string(part) + "Color")}, {"material", w.at(std::string(part) + "Material")}};
                Surface s;
                s.smooth = false;
                const json& rings = w.at(part);
                const int slots = std::string(part) == "rim" ? w.value("slots", -1) : -1;
                const glm::vec4 slotColor = ColorOf({{"color", w.at("tyreColor")}});
                const std::array<std::uint8_t, 4> joints{static_cast<std::uint8_t>(bone), 0, 0, 0};
                auto at = [&](const json& ring, int i) {
                    const float a = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(sides);
                    const float r = ring.at(0).get<float>() * radius;
                    const float x = (ring.at(1).get<float>() - 0.5f) * width * out;
                    return hub + glm::vec3(x, r * std::cos(a), r * std::sin(a));
                };
                for (std::size_t k = 0; k + 1 < rings.size(); ++k)
                    for (int i = 0; i < sides; ++i) {
                        const glm::vec3 p0 = at(rings[k], i), p1 = at(rings[k], i + 1), p2 = at(rings[k + 1], i + 1), p3 = at(rings[k + 1], i);
                        glm::vec3 n = glm::cross(p1 - p0, p3 - p0);
                        // When the first ring has no radius, p0 and p1 coincide and the first
                        // product is zero; the quad's other half then gives the normal. If that is
                        // empty too, the quad is skipped.
                        if (glm::dot(n, n) < 1e-12f) n = glm::cross(p2 - p1, p3 - p1);
                        if (glm::dot(n, n) < 1e-12f) continue;
                        n = glm::normalize(n);
                        // Outwards: away from the hub's axis, or along the axle on a flat face.
                        const glm::vec3 mid = (p0 + p1 + p2 + p3) * 0.25f - hub;
                        const glm::vec3 radial(0, mid.y, mid.z), axial(mid.x, 0, 0);
                        // A normal mostly along the axle means a flat face, which should look away
                        // from the wheel's middle plane; otherwise the face belongs to the round
                        // part and should look away from the axle.
                        const glm::vec3 guess = std::abs(n.x) > 0.7f ? axial : radial;
                        if (glm::dot(n, guess) < 0) n = -n;
                        const std::uint32_t base = static_cast<std::uint32_t>(s.vertices.size());
                        for (const glm::vec3& p : {p0, p1, p2, p3}) Add(s, p, glm::vec4(1, 0, 0, 0), joints, n);
                        // Every other segment of the chosen band takes the tyre's colour. Each
                        // quad has four vertices of its own, so the colour change is sharp and
                        // does not bleed into the neighbours.
                        if (slots >= 0 && static_cast<int>(k) == slots && i % 2)
                            for (std::uint32_t v = base; v < base + 4; ++v) s.vertices[v].color = slotColor;
                        Tri(s, base, base + 1, base + 2, n);
                        Tri(s, base, base + 2, base + 3, n);
                    }
                // Join colours the whole surface: keep the slots' colour.
                std::vector<glm::vec4> colors;
                // Taken before Join, which overwrites every vertex colour with the piece's.
                for (const auto& v : s.vertices) colors.push_back(v.color);
                Join(piece, s);
                if (slots >= 0) {
                    // Join appends the surface at the end of the model's vertices, so this wheel
                    // part is the last colors.size() of them, in the same order.
                    const std::size_t first = model_.vertices.size() - colors.size();
                    for (std::size_t v = 0; v < colors.size(); ++v)
                        if (colors[v] == slotColor) model_.vertices[first + v].color = slotColor;
                }
            }
        }
    }

    // A side outline ([[z, y], ...] in metres, any simple polygon) extruded across the car,
    // "width" wide about "at" (its x), narrowing linearly to "widthTop" at the outline's top,
    // its side faces inset by "bevel" and chamfered to the band around it.
    void Profile(const json& piece, Surface& s) {
        s.smooth = false;
        glm::vec3 at = piece.contains("at") ? Point(piece, "at") : glm::vec3(0.0f);
        std::vector<glm::vec2> outline;
        for (const json& p : piece.at("points")) outline.emplace_back(p.at(0).get<float>(), p.at(1).get<float>());
        const std::size_t n = outline.size();
        if (n < 3) throw std::runtime_error("an outline of fewer than three points");
        float area = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const glm::vec2 a = outline[i], b = outline[(i + 1) % n];
            // Adds up twice the signed area. A negative sum means clockwise, and both the outward
            // normals and EarClip below need counter-clockwise order.
            area += a.x * b.y - b.x * a.y;
        }
        if (area < 0) std::reverse(outline.begin(), outline.end());  // counter-clockwise in (z, y)
        const float width = piece.at("width").get<float>();
        const float widthTop = piece.value("widthTop", width);
        const float bevel = low_ ? 0.0f : std::clamp(piece.value("bevel", 0.0f), 0.0f, width * 0.45f);
        float yLow = 1e9f, yHigh = -1e9f;
        for (const glm::vec2& p : outline) {
            yLow = std::min(yLow, p.y);
            yHigh = std::max(yHigh, p.y);
        }
        // Half the car's width at height y. With width 1.8 and widthTop 1.4, halfway up gives (1.8
        // - 0.2) / 2 = 0.8. An outline without height uses the lower width.
        auto halfWidth = [&](float y) {
            const float t = yHigh > yLow ? (y - yLow) / (yHigh - yLow) : 0.0f;
            return (width + (widthTop - width) * t) * 0.5f;
        };
        // The outline moved in by the bevel (each corner along its mitre).
        std::vector<glm::vec2> inset(n);
        for (std::size_t i = 0; i < n; ++i) {
            const glm::vec2 prev = outline[(i + n - 1) % n], here = outline[i], next = outline[(i + 1) % n];
            auto outward = [](glm::vec2 a, glm::vec2 b) {
                const glm::vec2 d = glm::normalize(b - a);
                return glm::vec2(d.y, -d.x);
            };
            const glm::vec2 n1 = outward(prev, here), n2 = outward(here, next);
            // Dividing the summed normals by 1 + n1.n2 moves the corner so that both edges shift
            // by exactly the bevel: a square corner moves by the bevel along both normals, and a
            // corner on a straight edge by the bevel along one. The floor of 0.3 stops a very
            // sharp corner from shooting far across the outline.
            const float k = std::max(1 + glm::dot(n1, n2), 0.3f);
            inset[i] = here - (n1 + n2) * (bevel / k);
        }
        const glm::vec4 weights(1, 0, 0, 0);
        const std::array<std::uint8_t, 4> joints{static_cast<std::uint8_t>(BoneOf(piece)), 0, 0, 0};
        // Turns an outline corner into a model position: the outline's first value becomes z, its
        // second y, and x is the half width less "in". The side faces use the inset outline at
        // full width, the band the full outline drawn in by the bevel, and the chamfer joins the
        // two.
        auto point = [&](glm::vec2 p, float side, float in) { return at + glm::vec3(side * (halfWidth(p.y) - in), p.y, p.x); };
        auto quad = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 outwardHint) {
            glm::vec3 normal = glm::cross(b - a, d - a);
            if (glm::dot(normal, normal) < 1e-14f) normal = glm::cross(c - b, d - b);
            if (glm::dot(normal, normal) < 1e-14f) return;
            normal = glm::normalize(normal);
            if (glm::dot(normal, outwardHint) < 0) normal = -normal;
            const std::uint32_t q0 = Add(s, a, weights, joints, normal), q1 = Add(s, b, weights, joints, normal);
            const std::uint32_t q2 = Add(s, c, weights, joints, normal), q3 = Add(s, d, weights, joints, normal);
            Tri(s, q0, q1, q2, normal);
            Tri(s, q0, q2, q3, normal);
        };
        // The two side faces, by ear clipping.
        const std::vector<std::array<std::size_t, 3>> ears = EarClip(outline);
        for (const float side : {-1.0f, 1.0f}) {
            const glm::vec3 normal(side, 0, 0);
            std::vector<std::uint32_t> ring;
            for (const glm::vec2& p : inset) ring.push_back(Add(s, point(p, side, 0), weights, joints, normal));
            for (const auto& e : ears) Tri(s, ring[e[0]], ring[e[1]], ring[e[2]], normal);
        }
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t j = (i + 1) % n;
            const glm::vec2 d = outline[j] - outline[i];
            // For a counter-clockwise outline the outer normal of edge (dz, dy) is (dy, -dz),
            // written here as y = -dz and z = dy. A bottom edge running towards +z gives a normal
            // pointing down.
            const glm::vec3 out(0, -d.x, d.y);  // the edge's outward normal in (z, y)
            if (bevel > 0)
                for (const float side : {-1.0f, 1.0f})
                    quad(point(inset[i], side, 0), point(inset[j], side, 0), point(outline[j], side, bevel), point(outline[i], side, bevel),
                         out + glm::vec3(side * glm::length(d), 0, 0));
            quad(point(outline[i], -1, bevel), point(outline[j], -1, bevel), point(outline[j], 1, bevel), point(outline[i], 1, bevel), out);
        }
    }

    // Triangles of a counter-clockwise simple polygon, by clipping ears.
    static std::vector<std::array<std::size_t, 3>> EarClip(const std::vector<glm::vec2>& poly) {
        std::vector<std::array<std::size_t, 3>> out;
        // Twice the signed area of a, b, c: positive when c lies to the left of the line from a to
        // b, which is a convex corner in counter-clockwise order.
        auto cross = [](glm::vec2 a, glm::vec2 b, glm::vec2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); };
        const std::size_t n = poly.size();
        // Compares each pair of edges that share no corner. Two edges cross when the ends of each
        // lie on opposite sides of the other. Ears could be clipped from some crossed outlines and
        // give a wrong face, so they are refused here first.
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = i + 2; j < n; ++j) {
                if (i == 0 && j == n - 1) continue;  // neighbours through the closing edge
                const glm::vec2 a = poly[i], b = poly[(i + 1) % n], c = poly[j], d = poly[(j + 1) % n];
                if (cross(a, b, c) * cross(a, b, d) < 0 && cross(c, d, a) * cross(c, d, b) < 0)
                    throw std::runtime_error("an outline that crosses itself");
            }
        std::vector<std::size_t> left(poly.size());
        for (std::size_t i = 0; i < poly.size(); ++i) left[i] = i;
        while (left.size() > 3) {
            bool clipped = false;
            for (std::size_t k = 0; k < left.size() && !clipped; ++k) {
                const std::size_t ia = left[(k + left.size() - 1) % left.size()], ib = left[k], ic = left[(k + 1) % left.size()];
                const glm::vec2 a = poly[ia], b = poly[ib], c = poly[ic];
                if (cross(a, b, c) <= 1e-9f) continue;  // a reflex corner
                bool empty = true;
                for (std::size_t m : left) {
                    if (m == ia || m == ib || m == ic) continue;
                    const glm::vec2 p = poly[m];
                    // Points on the border count as inside, so a corner touching the candidate
                    // triangle blocks it as well.
                    if (cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0) {
                        empty = false;
                        break;
                    }
                }
                if (!empty) continue;
                out.push_back({ia, ib, ic});
                // Removes the ear's tip and starts the search again. Each cut takes away one
                // corner, so an outline of six corners yields four triangles, the last of them
                // added after the loop.
                left.erase(left.begin() + static_cast<std::ptrdiff_t>(k));
                clipped = true;
            }
            // No corner could be cut. Besides an outline that folds onto itself, this also stops
            // one whose remaining corners are all flat, which would otherwise loop for ever.
            if (!clipped) throw std::runtime_error("an outline that crosses itself");
        }
        out.push_back({left[0], left[1], left[2]});
        return out;
    }

    // Normals, colour and material, then into the model as one primitive per material.
    void Join(const json& piece, Surface& s) {
        if (s.smooth) {
            for (auto& v : s.vertices) v.normal = glm::vec3(0.0f);
            for (std::size_t i = 0; i + 2 < s.indices.size(); i += 3) {
                auto& a = s.vertices[s.indices[i]];
                auto& b = s.vertices[s.indices[i + 1]];
                auto& c = s.vertices[s.indices[i + 2]];
                // Left unnormalised on purpose of the sum: its length is twice the triangle's
                // area, so large faces pull a shared vertex's normal more than small ones.
                const glm::vec3 n = glm::cross(b.position - a.position, c.position - a.position);
                a.normal += n;
                b.normal += n;
                c.normal += n;
            }
            // A vertex in no triangle, or one whose faces cancel out, gets a normal pointing up
            // instead of a division by zero.
            for (auto& v : s.vertices) v.normal = glm::dot(v.normal, v.normal) > 1e-14f ? glm::normalize(v.normal) : glm::vec3(0, 1, 0);
        }
        const glm::vec4 color = ColorOf(piece);
        for (auto& v : s.vertices) v.color = color;
        const std::string material = piece.value("material", model_.materials.front().name);
        const auto it = materials_.find(material);
        if (it == materials_.end()) throw std::runtime_error("no material '" + material + "'");
        // Read before the insert below, as it is the offset that turns the surface's own indices
        // into the model's.
        const auto base = static_cast<std::uint32_t>(model_.vertices.size());
        model_.vertices.insert(model_.vertices.end(), s.vertices.begin(), s.vertices.end());
        // Pieces of one material share a primitive; the primitive list is kept in material order.
        auto prim = std::find_if(model_.primitives.begin(), model_.primitives.end(), [&](const auto& p) { return p.material == it->second; });
        if (prim == model_.primitives.end()) {
            // Start and count are placeholders; Flush fills them in.
            model_.primitives.push_back({0, 0, it->second});
            prim = model_.primitives.end() - 1;
        }
        pending_[it->second].reserve(pending_[it->second].size() + s.indices.size());
        for (std::uint32_t i : s.indices) pending_[it->second].push_back(base + i);
        Flush();
    }

    // The indices of each material, gathered over all pieces so far. This is the lasting record;
    // the model's index list is rebuilt from it.
    std::map<int, std::vector<std::uint32_t>> pending_;
    // Index ranges of each material, laid out in material order.
    void Flush() {
        // Starts over each time, because a material that grows pushes the ranges after it along.
        // With 300 indices for material 0 and 120 for material 1, the second range starts at 300;
        // 60 more for material 0 move it to 360.
        model_.indices.clear();
        std::sort(model_.primitives.begin(), model_.primitives.end(), [](const auto& a, const auto& b) { return a.material < b.material; });
        for (auto& p : model_.primitives) {
            const auto& list = pending_[p.material];
            p.firstIndex = static_cast<std::uint32_t>(model_.indices.size());
            p.indexCount = static_cast<std::uint32_t>(list.size());
            model_.indices.insert(model_.indices.end(), list.begin(), list.end());
        }
    }

    // Copies the library clip "from" into the model under the name "state", so several states may
    // use one library clip. It needs the rig's nodes, both to find the bones and for their rest
    // positions.
    void Clip(const std::string& state, const std::string& from) {
        const json& clips = library_.at("clips");
        if (!clips.contains(from)) throw std::runtime_error("no clip '" + from + "' in the library");
        const json& src = clips.at(from);
        engine::model::Clip clip;
        clip.name = state;
        clip.duration = src.at("duration").get<float>();
        // Every bone named in any key gets a channel with a value at every key (unnamed: rest).
        std::map<std::string, bool> rotated, moved;
        for (const json& key : src.at("keys")) {
            if (key.contains("pose"))
                for (const auto& [bone, v] : key.at("pose").items()) rotated[bone] = true;
            if (key.contains("move"))
                for (const auto& [bone, v] : key.at("move").items()) moved[bone] = true;
        }
        auto channel = [&](const std::string& bone, engine::model::ChannelPath path) {
            const auto it = bones_.find(bone);
            // A clip that names a bone the rig lacks fails the whole model, so a clip for the
            // humanoid cannot be put on a vehicle.
            if (it == bones_.end()) throw std::runtime_error("clip '" + from + "' names bone '" + bone + "'");
            engine::model::Channel ch;
            ch.node = it->second;
            ch.path = path;
            const bool rotation = path == engine::model::ChannelPath::Rotation;
            for (const json& key : src.at("keys")) {
                ch.times.push_back(key.at("t").get<float>());
                const char* group = rotation ? "pose" : "move";
                const bool has = key.contains(group) && key.at(group).contains(bone);
                if (rotation) {
                    // A bone left out of a key returns to rest at that key and does not hold its
                    // last pose. Rest rotation is the identity, so the angles, in degrees, are the
                    // whole rotation.
                    const glm::vec3 e = has ? Vec(key.at(group).at(bone)) : glm::vec3(0.0f);
                    const glm::quat q = glm::quat(glm::radians(e));
                    ch.values.emplace_back(q.x, q.y, q.z, q.w);
                } else {
                    const glm::vec3 rest = model_.nodes[static_cast<std::size_t>(it->second)].translation;
                    // A move is an offset from the rest position, but the channel stores the full
                    // translation. With hips resting at y = 1.0, a move of (0, -0.1, 0) is stored
                    // as y = 0.9.
                    const glm::vec3 t = rest + (has ? Vec(key.at(group).at(bone)) : glm::vec3(0.0f));
                    ch.values.emplace_back(t, 0.0f);
                }
            }
            clip.channels.push_back(std::move(ch));
        };
        for (const auto& [bone, yes] : rotated) channel(bone, engine::model::ChannelPath::Rotation);
        for (const auto& [bone, yes] : moved) channel(bone, engine::model::ChannelPath::Translation);
        model_.clips.push_back(std::move(clip));
    }
};

}  // namespace

// Returns the model, or nothing with the reason in "error", which is empty after a success. Errors
// derived from std::exception are turned into that text in Run and do not reach the caller.
std::optional<engine::model::Model> BuildModel(const json& description, const json& clipLibrary, std::string& error, Detail detail) {
    error.clear();
    return Maker(description, clipLibrary, detail, error).Run();
}

}  // namespace tools
