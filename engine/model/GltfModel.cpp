/*
 * Converts between the bytes of a binary glTF file and the engine's Model, in both directions.
 * Reading first checks the container's framing and JSON nesting on the raw bytes, then lets
 * tinygltf parse them with file access refused and images skipped. Converter then copies the
 * result piece by piece, nodes first because bones and animation channels need the new node
 * numbers. Last, the whole model is mirrored from glTF's axes to the engine's. Writing mirrors a
 * copy back, packs its data into one buffer of views and accessors and lets tinygltf serialise it.
 * A failed read returns no model and an error text.
 */
#include "engine/model/GltfModel.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <map>
#include <sstream>
#include <tuple>

namespace engine::model {
namespace {

// The tags are spelled as Read32 returns them, lowest byte first: the file's first byte 'g' (0x67)
// ends up in the low eight bits.
constexpr std::uint32_t kGlbMagic = 0x46546C67;  // "glTF"
constexpr std::uint32_t kChunkJson = 0x4E4F534A;
constexpr std::uint32_t kChunkBin = 0x004E4942;

// Builds the number byte by byte, so neither the alignment of p nor the host's byte order matters:
// 02 00 00 00 gives 2. It has no bounds check, so the caller must know that four bytes are there.
std::uint32_t Read32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 | static_cast<std::uint32_t>(p[2]) << 16 |
           static_cast<std::uint32_t>(p[3]) << 24;
}

// The .glb container and its JSON, before tinygltf (and the JSON parser in it) sees them: the
// header's length is the file's, the chunks lie inside it, the JSON is small and shallow.
bool CheckContainer(const std::uint8_t* bytes, std::size_t size, std::string& error) {
    if (size > kMaxModelFileBytes) {
        error = "the file is larger than " + std::to_string(kMaxModelFileBytes >> 20) + " MiB";
        return false;
    }
    // 20 bytes are the 12-byte file header (magic, version, length) plus the 8-byte header of the
    // first chunk (length, type). Every fixed read below up to offset 19, and the subtraction size
    // - 20, relies on this check.
    if (size < 20 || Read32(bytes) != kGlbMagic) {
        error = "not a glTF binary (no glb header)";
        return false;
    }
    if (Read32(bytes + 4) != 2) {
        error = "glTF binary version " + std::to_string(Read32(bytes + 4)) + " (only 2 is read)";
        return false;
    }
    if (Read32(bytes + 8) != size) {
        error = "the header gives " + std::to_string(Read32(bytes + 8)) + " bytes, the file has " + std::to_string(size) + " (truncated?)";
        return false;
    }
    // The length is compared with what is left after the 20 header bytes instead of being added to
    // an offset, so a huge value cannot wrap around. In a 100-byte file the JSON may take at most
    // 80 bytes.
    const std::size_t jsonLength = Read32(bytes + 12);
    if (Read32(bytes + 16) != kChunkJson || jsonLength > size - 20) {
        error = "the JSON chunk is missing or runs past the end of the file";
        return false;
    }
    if (jsonLength > kMaxModelJsonBytes) {
        error = "the JSON chunk is larger than " + std::to_string(kMaxModelJsonBytes >> 20) + " MiB";
        return false;
    }
    // The JSON's end is also where the next chunk starts. A file that stops exactly here has no
    // binary chunk and is accepted.
    const std::size_t binAt = 20 + jsonLength;
    if (binAt < size) {
        if (size - binAt < 8) {
            error = "a chunk header is cut short";
            return false;
        }
        // A chunk header is the length followed by the type, 8 bytes in all. The check above
        // guarantees them, which also keeps size - binAt - 8 from going below zero.
        const std::size_t binLength = Read32(bytes + binAt);
        if (Read32(bytes + binAt + 4) != kChunkBin || binLength > size - binAt - 8) {
            error = "the binary chunk runs past the end of the file";
            return false;
        }
    }
    // This pass measures only nesting; whether the JSON is well formed is left to the parser.
    // Brackets inside strings must not count, so it follows quotes and escapes: in "a\"[" the
    // escaped quote does not end the string and the bracket is ignored.
    int depth = 0;
    bool inString = false, escaped = false;
    for (std::size_t i = 20; i < binAt; ++i) {
        const char c = static_cast<char>(bytes[i]);
        if (inString) {
            // An escape covers exactly one character, so in "\\" the second backslash is used up
            // and the next quote does close the string.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            // The depth is raised before the comparison: exactly kMaxModelJsonDepth open levels
            // pass and one more is refused.
            if (++depth > kMaxModelJsonDepth) {
                error = "the JSON nests deeper than " + std::to_string(kMaxModelJsonDepth) + " levels";
                return false;
            }
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return true;
}

// glTF's axes are right-handed (the model faces +Z with its right on -X); the engine's are
// left-handed (facing +Z, right on +X). Mirroring X converts either way; the triangles' order
// is reversed so their outward sides stay outward.
void MirrorX(Model& m) {
    // The mirror is its own inverse, so ReadGlb and WriteGlb share this function and applying it
    // twice gives the model back. Everything that holds a direction, position or rotation has to
    // be changed together; a new field of that kind in Model needs its line here too.
    const glm::mat4 s = glm::scale(glm::mat4(1.0f), glm::vec3(-1, 1, 1));
    for (Vertex& v : m.vertices) {
        v.position.x = -v.position.x;
        v.normal.x = -v.normal.x;
    }
    // Swapping the last two corners turns (0, 1, 2) into (0, 2, 1). Walking the whole list in
    // threes works across primitives because Indices accepts only whole triangles, so each
    // primitive starts on a multiple of three.
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) std::swap(m.indices[i + 1], m.indices[i + 2]);
    // Mirroring X keeps a turn about the X axis and reverses turns about Y and Z: 90 degrees about
    // Y becomes -90. The glm constructor takes w first.
    auto mirrorQuat = [](glm::quat q) { return glm::quat(q.w, q.x, -q.y, -q.z); };
    for (Node& n : m.nodes) {
        n.translation.x = -n.translation.x;
        n.rotation = mirrorQuat(n.rotation);
    }
    // The matrix maps mirrored space to mirrored space, so it needs the mirror on both sides: one
    // undoes it on the way in, the other applies it to the result.
    for (Bone& b : m.bones) b.inverseBind = s * b.inverseBind * s;
    for (Clip& c : m.clips)
        for (Channel& ch : c.channels)
            for (glm::vec4& v : ch.values) {
                // Channel values are vec4 whatever they animate: translations use x, y, z and
                // rotations are stored x, y, z, w. Scale keys have no handedness and stay as they
                // are.
                if (ch.path == ChannelPath::Translation) v.x = -v.x;
                else if (ch.path == ChannelPath::Rotation) v = {v.x, -v.y, -v.z, v.w};
            }
}

// tinygltf reads nothing but the bytes it is given: no file, no picture.
bool NoFile(const std::string&, void*) { return false; }
// Returns the path unchanged, so nothing in it is expanded.
std::string SamePath(const std::string& path, void*) { return path; }
// A buffer that points to an external file makes the load fail with this text, which ReadGlb
// passes on to its caller.
bool ReadNoFile(std::vector<unsigned char>*, std::string* err, const std::string& path, void*) {
    if (err) *err = "external file '" + path + "' refused";
    return false;
}
bool WriteNoFile(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err = "writing refused";
    return false;
}
// Reporting success without decoding lets a model with embedded pictures load; the pictures are
// simply not used.
bool SkipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) { return true; }

// Converts tinygltf's model into ours, checking every reference on the way.
class Converter {
public:
    // Keeps a reference, so the tinygltf model must outlive the converter.
    explicit Converter(const tinygltf::Model& in) : in_(in) {}

    // The order matters: Nodes fills order_, which Meshes (through BonesFor) and Animations use to
    // translate node numbers. The && chain stops at the first failure, and `out` may then be
    // partly filled, so the caller has to drop it.
    bool Run(Model& out, std::string& error) {
        out_ = &out;
        error_ = &error;
        return Nodes() && Materials() && Meshes() && Animations();
    }

private:
    const tinygltf::Model& in_;
    Model* out_ = nullptr;
    std::string* error_ = nullptr;
    std::vector<int> order_;     // glTF node index -> our node index
    std::map<int, int> skinBones_;    // skin -> first bone
    std::map<int, int> nodeBones_;    // rigid mesh node -> its bone
    // Running total over all clips, so that many small channels cannot get past the key limit
    // together.
    std::size_t keys_ = 0;

    // Returns false so that a check can store its message and leave in one statement.
    bool Fail(const std::string& what) {
        *error_ = what;
        return false;
    }

    // Turns glTF's child lists into parent numbers and orders the nodes so that a parent precedes
    // its children. Example: node 2 is the root with child 0, and 0 has child 1. Then parent is
    // {2, 0, -1}, queue is {2, 0, 1}, order_ is {1, 2, 0}, and the new nodes have parents -1, 0
    // and 1.
    bool Nodes() {
        const std::size_t count = in_.nodes.size();
        if (count > kMaxModelNodes) return Fail(std::to_string(count) + " nodes (at most " + std::to_string(kMaxModelNodes) + ")");
        std::vector<int> parent(count, -1);
        for (std::size_t n = 0; n < count; ++n)
            for (int child : in_.nodes[n].children) {
                if (child < 0 || static_cast<std::size_t>(child) >= count)
                    return Fail("node " + std::to_string(n) + " has child " + std::to_string(child) + ", which does not exist");
                // A parent already set also catches a child listed twice by the same node. With at
                // most one parent each, a node can enter the queue below only once, so the walk is
                // bound to end.
                if (parent[static_cast<std::size_t>(child)] != -1 || static_cast<std::size_t>(child) == n)
                    return Fail("node " + std::to_string(child) + " has more than one parent (or is its own)");
                parent[static_cast<std::size_t>(child)] = static_cast<int>(n);
            }
        // Parents before children, walking down from the roots; a node never reached sits on a cycle.
        order_.assign(count, -1);
        // queue maps the new node number to the file's, order_ the file's to the new one. The two
        // must stay inverses of each other.
        std::vector<int> queue;
        for (std::size_t n = 0; n < count; ++n)
            if (parent[n] == -1) queue.push_back(static_cast<int>(n));
        // The queue grows while it is walked, so it is read by index; an iterator would break when
        // push_back moves the storage.
        for (std::size_t q = 0; q < queue.size(); ++q) {
            const int n = queue[q];
            order_[static_cast<std::size_t>(n)] = static_cast<int>(q);
            for (int child : in_.nodes[static_cast<std::size_t>(n)].children) queue.push_back(child);
        }
        // With nodes 0 and 1 as each other's child, neither has parent -1, the queue stays empty
        // and 0 != 2 is reported.
        if (queue.size() != count) return Fail("the nodes' children form a cycle");
        // The file's own order where it already has every parent before its children.
        bool parentsFirst = true;
        // Roots have parent -1, which is below any node number, so they pass. Keeping the file's
        // numbering where possible means that a model written by WriteGlb with parents first comes
        // back with the same node numbers.
        for (std::size_t n = 0; n < count; ++n) parentsFirst = parentsFirst && parent[n] < static_cast<int>(n);
        if (parentsFirst)
            for (std::size_t n = 0; n < count; ++n) {
                queue[n] = static_cast<int>(n);
                order_[n] = static_cast<int>(n);
            }
        out_->nodes.resize(count);
        for (std::size_t q = 0; q < count; ++q) {
            const tinygltf::Node& src = in_.nodes[static_cast<std::size_t>(queue[q])];
            Node& node = out_->nodes[q];
            node.name = src.name;
            const int p = parent[static_cast<std::size_t>(queue[q])];
            node.parent = p < 0 ? -1 : order_[static_cast<std::size_t>(p)];
            // A node gives its transform either as one matrix or as separate parts. The 16 numbers
            // are column by column, as glm stores them, so they are copied straight. The fourth
            // column is the translation, the lengths of the first three are the scale, and those
            // columns divided by their lengths give the rotation.
            if (src.matrix.size() == 16) {
                glm::mat4 m;
                for (int i = 0; i < 16; ++i) glm::value_ptr(m)[i] = static_cast<float>(src.matrix[static_cast<std::size_t>(i)]);
                node.translation = glm::vec3(m[3]);
                node.scale = {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))};
                // A column of length zero has no direction to divide out, so the rotation then
                // keeps its default.
                if (node.scale.x > 0 && node.scale.y > 0 && node.scale.z > 0)
                    node.rotation = glm::quat_cast(glm::mat3(glm::vec3(m[0]) / node.scale.x, glm::vec3(m[1]) / node.scale.y, glm::vec3(m[2]) / node.scale.z));
            } else {
                if (src.translation.size() == 3)
                    node.translation = {static_cast<float>(src.translation[0]), static_cast<float>(src.translation[1]), static_cast<float>(src.translation[2])};
                // glTF stores x, y, z, w while the glm constructor takes w first, hence index 3 at
                // the front.
                if (src.rotation.size() == 4)
                    node.rotation = glm::normalize(glm::quat(static_cast<float>(src.rotation[3]), static_cast<float>(src.rotation[0]),
                                                             static_cast<float>(src.rotation[1]), static_cast<float>(src.rotation[2])));
                if (src.scale.size() == 3)
                    node.scale = {static_cast<float>(src.scale[0]), static_cast<float>(src.scale[1]), static_cast<float>(src.scale[2])};
            }
            if (!Finite(node.translation) || !Finite(node.scale) || !std::isfinite(node.rotation.w))
                return Fail("node " + std::to_string(queue[q]) + " has a transform that is not a number");
        }
        return true;
    }

    static bool Finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

    bool Materials() {
        for (const tinygltf::Material& m : in_.materials) {
            Material mat;
            mat.name = m.name;
            const auto& pbr = m.pbrMetallicRoughness;
            if (pbr.baseColorFactor.size() == 4)
                mat.baseColor = {static_cast<float>(pbr.baseColorFactor[0]), static_cast<float>(pbr.baseColorFactor[1]),
                                 static_cast<float>(pbr.baseColorFactor[2]), static_cast<float>(pbr.baseColorFactor[3])};
            if (m.emissiveFactor.size() == 3)
                mat.emissive = {static_cast<float>(m.emissiveFactor[0]), static_cast<float>(m.emissiveFactor[1]), static_cast<float>(m.emissiveFactor[2])};
            mat.metallic = std::clamp(static_cast<float>(pbr.metallicFactor), 0.0f, 1.0f);
            mat.roughness = std::clamp(static_cast<float>(pbr.roughnessFactor), 0.0f, 1.0f);
            // Despite its name this limits to 0..16, which lets emissive colours go above 1; a
            // value that is not finite becomes 0. The base colour is held to 1 by the extra min on
            // the next line.
            auto clamp01 = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 16.0f) : 0.0f; };
            for (int i = 0; i < 4; ++i) mat.baseColor[i] = std::min(clamp01(mat.baseColor[i]), 1.0f);
            for (int i = 0; i < 3; ++i) mat.emissive[i] = clamp01(mat.emissive[i]);
            out_->materials.push_back(mat);
        }
        return true;
    }

    // The accessor's elements as floats (`components` a element), after checking that every
    // byte it names lies inside its buffer view and buffer.
    bool Read(int index, const char* what, std::initializer_list<int> types, std::vector<float>& values, int& components,
              std::size_t& count) {
        // The checks run from the accessor to its view to its buffer, and each one makes the next
        // lookup valid. Nothing is read from the buffer until all of them have passed.
        if (index < 0 || static_cast<std::size_t>(index) >= in_.accessors.size())
            return Fail(std::string(what) + " accessor " + std::to_string(index) + " does not exist");
        const tinygltf::Accessor& a = in_.accessors[static_cast<std::size_t>(index)];
        const std::string name = std::string(what) + " accessor " + std::to_string(index);
        if (std::find(types.begin(), types.end(), a.type) == types.end()) return Fail(name + " has the wrong type");
        if (a.sparse.isSparse) return Fail(name + " is sparse (not read)");
        components = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
        const int componentSize = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
        if (components <= 0 || componentSize <= 0) return Fail(name + " has an unknown component type");
        count = a.count;
        // Besides limiting memory, this cap keeps the products of count, stride and components
        // below small enough not to overflow.
        if (count > kMaxModelIndices) return Fail(name + " has too many elements");
        if (a.bufferView < 0 || static_cast<std::size_t>(a.bufferView) >= in_.bufferViews.size())
            return Fail(name + " names buffer view " + std::to_string(a.bufferView) + ", which does not exist");
        const tinygltf::BufferView& view = in_.bufferViews[static_cast<std::size_t>(a.bufferView)];
        if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= in_.buffers.size())
            return Fail(name + "'s buffer view names a buffer that does not exist");
        const std::vector<unsigned char>& buffer = in_.buffers[static_cast<std::size_t>(view.buffer)].data;
        const std::size_t element = static_cast<std::size_t>(components) * static_cast<std::size_t>(componentSize);
        // A stride of zero means tightly packed elements. Float VEC3 elements are 3 * 4 = 12 bytes
        // apart then; interleaved data gives a larger stride, and one below the element size would
        // make elements overlap.
        const std::size_t stride = view.byteStride ? view.byteStride : element;
        if (stride < element || stride > 252) return Fail(name + " has a bad byte stride");
        if (view.byteOffset > buffer.size() || view.byteLength > buffer.size() - view.byteOffset)
            return Fail(name + "'s buffer view runs past its buffer");
        if (count > 0) {
            // The last element needs only its own size, not a full stride: 10 float VEC3s at
            // stride 32 take 32 * 9 + 12 = 300 bytes, not 320. The comparison with byteOffset
            // below catches a sum that wrapped around. An empty accessor is skipped because count
            // - 1 would wrap.
            const std::size_t need = a.byteOffset + stride * (count - 1) + element;
            if (a.byteOffset > view.byteLength || need > view.byteLength || need < a.byteOffset)
                return Fail(name + " runs past its buffer view (offset " + std::to_string(a.byteOffset) + ", count " + std::to_string(count) + ")");
        }
        const unsigned char* base = buffer.data() + view.byteOffset + a.byteOffset;
        values.resize(count * static_cast<std::size_t>(components));
        for (std::size_t i = 0; i < count; ++i)
            for (int c = 0; c < components; ++c) {
                const unsigned char* p = base + i * stride + static_cast<std::size_t>(c * componentSize);
                float v = 0;
                // Values go through memcpy because the file does not promise aligned addresses.
                // Normalized integers are scaled to 0..1 (a byte of 255 gives 1.0), others keep
                // their number. Signed types end in the default case, so no index or joint number
                // can arrive negative from an integer accessor.
                switch (a.componentType) {
                    case TINYGLTF_COMPONENT_TYPE_FLOAT: std::memcpy(&v, p, 4); break;
                    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: v = a.normalized ? p[0] / 255.0f : p[0]; break;
                    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                        std::uint16_t s;
                        std::memcpy(&s, p, 2);
                        v = a.normalized ? s / 65535.0f : s;
                        break;
                    }
                    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                        std::uint32_t u;
                        std::memcpy(&u, p, 4);
                        v = static_cast<float>(u);
                        // A float holds every whole number only up to 16777216, so larger ones are
                        // pinned to that edge instead of being rounded to some neighbour. Indices
                        // refuses them as long as the vertex count does not exceed that edge.
                        if (u > 16777216u) v = 16777217.0f;  // out of any vertex range: refused by the caller
                        break;
                    }
                    default: return Fail(name + " has a component type that is not read");
                }
                if (!std::isfinite(v)) return Fail(name + " holds a value that is not a number");
                values[i * static_cast<std::size_t>(components) + static_cast<std::size_t>(c)] = v;
            }
        return true;
    }

    // Reads an optional attribute. A missing one is a success that leaves `values` empty, and
    // Vertices takes the empty vector as the sign to use a default. One that is present must have
    // an element for each vertex, since Vertices indexes all of them with the same i.
    bool Attribute(const tinygltf::Primitive& prim, const char* key, std::initializer_list<int> types, std::size_t vertexCount,
                   std::vector<float>& values, int& components) {
        const auto it = prim.attributes.find(key);
        if (it == prim.attributes.end()) return true;
        std::size_t count = 0;
        if (!Read(it->second, key, types, values, components, count)) return false;
        if (count != vertexCount) return Fail(std::string(key) + " has " + std::to_string(count) + " elements for " + std::to_string(vertexCount) + " vertices");
        return true;
    }

    // Bone indices for a mesh on glTF node `node`: its skin's joints, or one bone of its own.
    bool BonesFor(int node, int& firstBone, std::size_t& jointCount) {
        const tinygltf::Node& src = in_.nodes[static_cast<std::size_t>(node)];
        if (src.skin < 0) {
            // A mesh without a skin gets a bone on its own node with an identity inverse bind
            // matrix, so its vertices stay in the node's space and follow it. Rigid and skinned
            // meshes can then go through the same bone data.
            auto it = nodeBones_.find(node);
            if (it == nodeBones_.end()) {
                it = nodeBones_.emplace(node, static_cast<int>(out_->bones.size())).first;
                out_->bones.push_back({order_[static_cast<std::size_t>(node)], glm::mat4(1.0f)});
            }
            firstBone = it->second;
            jointCount = 1;
            return BoneLimit();
        }
        if (static_cast<std::size_t>(src.skin) >= in_.skins.size()) return Fail("node " + std::to_string(node) + " names skin " + std::to_string(src.skin) + ", which does not exist");
        const tinygltf::Skin& skin = in_.skins[static_cast<std::size_t>(src.skin)];
        jointCount = skin.joints.size();
        if (jointCount == 0) return Fail("skin " + std::to_string(src.skin) + " has no joints");
        // Several nodes may use one skin; they share its range of bones, which already passed
        // BoneLimit when it was added.
        auto it = skinBones_.find(src.skin);
        if (it != skinBones_.end()) {
            firstBone = it->second;
            return true;
        }
        std::vector<float> ibm;
        // Inverse bind matrices are optional; without them `ibm` stays empty and each bone keeps
        // the identity.
        if (skin.inverseBindMatrices >= 0) {
            int components = 0;
            std::size_t count = 0;
            if (!Read(skin.inverseBindMatrices, "inverse bind matrix", {TINYGLTF_TYPE_MAT4}, ibm, components, count)) return false;
            if (count < jointCount) return Fail("skin " + std::to_string(src.skin) + " has fewer inverse bind matrices than joints");
        }
        // A skin's joints get consecutive bone numbers, so joint j of the skin is bone firstBone +
        // j, which is the sum Vertices stores. Registering the range before it is filled is
        // harmless: a failure in the loop ends the whole conversion.
        firstBone = static_cast<int>(out_->bones.size());
        skinBones_.emplace(src.skin, firstBone);
        for (std::size_t j = 0; j < jointCount; ++j) {
            const int joint = skin.joints[j];
            if (joint < 0 || static_cast<std::size_t>(joint) >= in_.nodes.size())
                return Fail("skin " + std::to_string(src.skin) + " joint " + std::to_string(j) + " names node " + std::to_string(joint) + ", which does not exist");
            Bone bone{order_[static_cast<std::size_t>(joint)], glm::mat4(1.0f)};
            // Both sides store a matrix as 16 floats column by column, so it is copied without
            // transposing. The mirror is applied later by MirrorX.
            if (!ibm.empty()) std::memcpy(glm::value_ptr(bone.inverseBind), ibm.data() + j * 16, 16 * sizeof(float));
            out_->bones.push_back(bone);
        }
        return BoneLimit();
    }

    // Runs before any vertex refers to the new bones. Vertices stores bone numbers in one byte, so
    // kMaxBones must not be raised above 256.
    bool BoneLimit() {
        if (out_->bones.size() > static_cast<std::size_t>(kMaxBones)) return Fail("more than " + std::to_string(kMaxBones) + " bones");
        return true;
    }

    // Walks the nodes, not the meshes: a mesh used by two nodes is copied twice, because each copy
    // is tied to the bones of its own node, and a mesh that no node uses is left out.
    bool Meshes() {
        // Vertices shared by primitives of one mesh instance are read once.
        std::map<std::tuple<int, int, int, int, int, int>, std::uint32_t> read;
        for (std::size_t n = 0; n < in_.nodes.size(); ++n) {
            const int meshIndex = in_.nodes[n].mesh;
            if (meshIndex < 0) continue;
            if (static_cast<std::size_t>(meshIndex) >= in_.meshes.size())
                return Fail("node " + std::to_string(n) + " names mesh " + std::to_string(meshIndex) + ", which does not exist");
            int firstBone = 0;
            std::size_t jointCount = 0;
            if (!BonesFor(static_cast<int>(n), firstBone, jointCount)) return false;
            const bool skinned = in_.nodes[n].skin >= 0;
            for (const tinygltf::Primitive& prim : in_.meshes[static_cast<std::size_t>(meshIndex)].primitives) {
                // -1 is a mode that was left unset and counts as triangles.
                if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) return Fail("a primitive that is not triangles (mode " + std::to_string(prim.mode) + ")");
                // Only the upper end is checked, since a negative number means no material and is
                // passed on as it is.
                if (prim.material >= static_cast<int>(in_.materials.size())) return Fail("a primitive names material " + std::to_string(prim.material) + ", which does not exist");
                auto attr = [&](const char* key) {
                    const auto it = prim.attributes.find(key);
                    return it == prim.attributes.end() ? -1 : it->second;
                };
                // The node is part of the key because the same accessors under another node need
                // other bones. Files from WriteGlb have all their primitives on the same
                // attributes, so their vertices are read once and only the index ranges differ.
                const auto key = std::make_tuple(static_cast<int>(n), attr("POSITION"), attr("NORMAL"), attr("COLOR_0"), attr("JOINTS_0"), attr("WEIGHTS_0"));
                std::uint32_t base = 0;
                std::size_t vertexCount = 0;
                if (auto it = read.find(key); it != read.end()) {
                    base = it->second;
                    // The lookup needs no check: an entry exists only after Vertices has read this
                    // same POSITION accessor successfully.
                    vertexCount = in_.accessors[static_cast<std::size_t>(std::get<1>(key))].count;
                } else {
                    if (!Vertices(prim, firstBone, jointCount, skinned, base, vertexCount)) return false;
                    read.emplace(key, base);
                }
                if (!Indices(prim, base, vertexCount)) return false;
            }
        }
        return true;
    }

    // Appends one primitive's vertices to the model and returns where they start and how many
    // there are, which Indices needs to shift and check the index values. All attributes are read
    // and checked before the first vertex is added.
    bool Vertices(const tinygltf::Primitive& prim, int firstBone, std::size_t jointCount, bool skinned, std::uint32_t& base,
                  std::size_t& vertexCount) {
        const auto pos = prim.attributes.find("POSITION");
        if (pos == prim.attributes.end()) return Fail("a primitive without POSITION");
        std::vector<float> p, nrm, col, jnt, wgt;
        int pc = 0, nc = 0, cc = 0, jc = 0, wc = 0;
        if (!Read(pos->second, "POSITION", {TINYGLTF_TYPE_VEC3}, p, pc, vertexCount)) return false;
        // Read also converts integer types to float, so the stored type has to be looked at
        // separately. The accessor number is known to be valid because Read succeeded.
        if (in_.accessors[static_cast<std::size_t>(pos->second)].componentType != TINYGLTF_COMPONENT_TYPE_FLOAT) return Fail("POSITION is not float");
        if (out_->vertices.size() + vertexCount > kMaxModelVertices) return Fail("more than " + std::to_string(kMaxModelVertices) + " vertices");
        if (!Attribute(prim, "NORMAL", {TINYGLTF_TYPE_VEC3}, vertexCount, nrm, nc) ||
            !Attribute(prim, "COLOR_0", {TINYGLTF_TYPE_VEC3, TINYGLTF_TYPE_VEC4}, vertexCount, col, cc))
            return false;
        if (skinned && (!Attribute(prim, "JOINTS_0", {TINYGLTF_TYPE_VEC4}, vertexCount, jnt, jc) ||
                        !Attribute(prim, "WEIGHTS_0", {TINYGLTF_TYPE_VEC4}, vertexCount, wgt, wc)))
            return false;
        if (skinned && (jnt.empty() || wgt.empty())) return Fail("a skinned primitive without JOINTS_0 and WEIGHTS_0");
        base = static_cast<std::uint32_t>(out_->vertices.size());
        for (std::size_t i = 0; i < vertexCount; ++i) {
            Vertex v;
            v.position = {p[i * 3], p[i * 3 + 1], p[i * 3 + 2]};
            if (!nrm.empty()) {
                const glm::vec3 n(nrm[i * 3], nrm[i * 3 + 1], nrm[i * 3 + 2]);
                // The threshold is on the squared length, so normals shorter than about 0.000001
                // count as zero. Normalizing those could divide by zero, so they point up instead.
                v.normal = glm::dot(n, n) > 1e-12f ? glm::normalize(n) : glm::vec3(0, 1, 0);
            }
            // `cc` is 3 or 4 and is also the step through `col`; colours without alpha become
            // opaque.
            if (!col.empty())
                v.color = glm::clamp(glm::vec4(col[i * cc], col[i * cc + 1], col[i * cc + 2], cc == 4 ? col[i * cc + 3] : 1.0f), 0.0f, 1.0f);
            if (skinned) {
                float sum = 0;
                for (int k = 0; k < 4; ++k) {
                    const float j = jnt[i * 4 + static_cast<std::size_t>(k)];
                    const float w = wgt[i * 4 + static_cast<std::size_t>(k)];
                    // A joint number is checked only where its weight is not zero, because unused
                    // slots may hold anything. Those slots are stored as firstBone, so each stored
                    // number is a real bone.
                    if (w != 0 && (j < 0 || j >= static_cast<float>(jointCount)))
                        return Fail("vertex " + std::to_string(i) + " names joint " + std::to_string(j) + " of a skin with " + std::to_string(jointCount));
                    v.joints[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(w != 0 ? firstBone + static_cast<int>(j) : firstBone);
                    v.weights[k] = std::max(w, 0.0f);
                    sum += v.weights[k];
                }
                // The weights are scaled to add up to 1: 0.5 and 0.25 become about 0.67 and 0.33.
                // If nothing positive is left, the vertex hangs fully on its first joint, which
                // avoids a division by zero.
                v.weights = sum > 0 ? v.weights / sum : glm::vec4(1, 0, 0, 0);
            } else {
                v.joints = {static_cast<std::uint8_t>(firstBone), 0, 0, 0};
                v.weights = {1, 0, 0, 0};
            }
            out_->vertices.push_back(v);
        }
        return true;
    }

    // Adds one primitive's triangles to the shared index list and records their range. Index
    // values in the file count from the primitive's own first vertex, while the model's count from
    // its first, so `base` is added to each: index 5 with base 100 becomes 105.
    bool Indices(const tinygltf::Primitive& prim, std::uint32_t base, std::size_t vertexCount) {
        Primitive out;
        out.firstIndex = static_cast<std::uint32_t>(out_->indices.size());
        out.material = prim.material;
        std::vector<float> idx;
        if (prim.indices >= 0) {
            int components = 0;
            std::size_t count = 0;
            if (!Read(prim.indices, "index", {TINYGLTF_TYPE_SCALAR}, idx, components, count)) return false;
            const int type = in_.accessors[static_cast<std::size_t>(prim.indices)].componentType;
            if (type == TINYGLTF_COMPONENT_TYPE_FLOAT) return Fail("the indices are floats");
        } else {
            // Without an index accessor the vertices are used in order, three to a triangle.
            idx.resize(vertexCount);
            for (std::size_t i = 0; i < vertexCount; ++i) idx[i] = static_cast<float>(i);
        }
        // MirrorX depends on this: one leftover index would shift the triangles of all later
        // primitives.
        if (idx.size() % 3 != 0) return Fail("an index count that is not a whole number of triangles");
        if (out_->indices.size() + idx.size() > kMaxModelIndices) return Fail("more than " + std::to_string(kMaxModelIndices) + " indices");
        for (std::size_t i = 0; i < idx.size(); ++i) {
            // Compared before `base` is added, so a primitive cannot reach into the vertices of
            // another one.
            if (idx[i] >= static_cast<float>(vertexCount))
                return Fail("index " + std::to_string(idx[i]) + " is out of range (" + std::to_string(vertexCount) + " vertices)");
            out_->indices.push_back(base + static_cast<std::uint32_t>(idx[i]));
        }
        out.indexCount = static_cast<std::uint32_t>(idx.size());
        // A primitive without indices is dropped; if that leaves the model with none at all,
        // ReadGlb refuses it.
        if (out.indexCount > 0) out_->primitives.push_back(out);
        return true;
    }

    // Copies each channel together with its sampler, so a sampler shared by two channels is read
    // and counted twice. Keys end up as parallel lists: times[k] belongs to values[k].
    bool Animations() {
        for (const tinygltf::Animation& anim : in_.animations) {
            Clip clip;
            clip.name = anim.name;
            for (const tinygltf::AnimationChannel& ch : anim.channels) {
                if (ch.target_path == "weights") continue;  // morph weights are not played
                Channel channel;
                if (ch.target_path == "translation") channel.path = ChannelPath::Translation;
                else if (ch.target_path == "rotation") channel.path = ChannelPath::Rotation;
                else if (ch.target_path == "scale") channel.path = ChannelPath::Scale;
                else return Fail("clip '" + anim.name + "' animates '" + ch.target_path + "'");
                if (ch.target_node < 0 || static_cast<std::size_t>(ch.target_node) >= in_.nodes.size())
                    return Fail("clip '" + anim.name + "' targets node " + std::to_string(ch.target_node) + ", which does not exist");
                channel.node = order_[static_cast<std::size_t>(ch.target_node)];
                if (ch.sampler < 0 || static_cast<std::size_t>(ch.sampler) >= anim.samplers.size())
                    return Fail("clip '" + anim.name + "' names sampler " + std::to_string(ch.sampler) + ", which does not exist");
                const tinygltf::AnimationSampler& s = anim.samplers[static_cast<std::size_t>(ch.sampler)];
                std::vector<float> times, values;
                int tc = 0, vc = 0;
                std::size_t tn = 0, vn = 0;
                if (!Read(s.input, "key time", {TINYGLTF_TYPE_SCALAR}, times, tc, tn)) return false;
                const int want = channel.path == ChannelPath::Rotation ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3;
                if (!Read(s.output, "key value", {want}, values, vc, vn)) return false;
                // A cubic spline stores three values per key: incoming tangent, value, outgoing
                // tangent. Only the middle one is kept, so these channels come out like linear
                // ones, with `step` false.
                const bool cubic = s.interpolation == "CUBICSPLINE";
                channel.step = s.interpolation == "STEP";
                if (vn != tn * (cubic ? 3 : 1)) return Fail("clip '" + anim.name + "' has " + std::to_string(vn) + " values for " + std::to_string(tn) + " keys");
                keys_ += tn;
                if (keys_ > kMaxModelKeys) return Fail("more than " + std::to_string(kMaxModelKeys) + " animation keys");
                for (std::size_t k = 0; k < tn; ++k) {
                    // Equal neighbouring times are accepted, so whatever plays the clip has to
                    // cope with a gap of zero between two keys.
                    if (times[k] < 0 || (k > 0 && times[k] < times[k - 1])) return Fail("clip '" + anim.name + "' has key times that go backwards");
                    // The start of the key's value in the flat list. For key 2 of a cubic
                    // translation that is (2 * 3 + 1) * 3 = 21; for a linear one it is 2 * 3 = 6.
                    const std::size_t at = (cubic ? k * 3 + 1 : k) * static_cast<std::size_t>(vc);
                    glm::vec4 v(values[at], values[at + 1], values[at + 2], vc == 4 ? values[at + 3] : 0.0f);
                    if (channel.path == ChannelPath::Rotation) {
                        const float len = glm::length(v);
                        // Rotations are brought to unit length; one too short to have a direction
                        // becomes the identity, written x, y, z, w here.
                        v = len > 1e-6f ? v / len : glm::vec4(0, 0, 0, 1);
                    }
                    channel.times.push_back(times[k]);
                    channel.values.push_back(v);
                    clip.duration = std::max(clip.duration, times[k]);
                }
                // A channel without keys is left out, so the channels of a finished clip have at
                // least one key.
                if (!channel.times.empty()) clip.channels.push_back(std::move(channel));
            }
            // The clip is kept even if no channel was, so clip numbers match the file's animation
            // numbers.
            out_->clips.push_back(std::move(clip));
        }
        return true;
    }
};

}  // namespace

std::optional<Model> ReadGlb(const std::uint8_t* bytes, std::size_t size, std::string& error) {
    if (!bytes || size == 0) {
        error = "not a glTF binary (no glb header)";
        return std::nullopt;
    }
    // Has to come before tinygltf gets the bytes. It also makes the narrowing of `size` below
    // lossless, as the size has then been found equal to a 32-bit number from the header.
    if (!CheckContainer(bytes, size, error)) return std::nullopt;
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(SkipImage, nullptr);
    // The order is: file exists, expand path, read file, write file, user data.
    loader.SetFsCallbacks({NoFile, SamePath, ReadNoFile, WriteNoFile, nullptr});
    tinygltf::Model gltf;
    std::string err, warn;
    bool ok = false;
    // An exception thrown while parsing becomes an ordinary error, so callers only have to look at
    // the result.
    try {
        ok = loader.LoadBinaryFromMemory(&gltf, &err, &warn, bytes, static_cast<unsigned int>(size), "");
    } catch (const std::exception& e) {
        err = e.what();
    }
    if (!ok) {
        // The message is made one line and cut to 200 characters, because it may span lines and
        // quote parts of the file.
        std::replace(err.begin(), err.end(), '\n', ' ');
        while (!err.empty() && err.back() == ' ') err.pop_back();
        error = "not a readable glTF binary" + (err.empty() ? std::string() : ": " + err.substr(0, 200));
        return std::nullopt;
    }
    Model model;
    if (!Converter(gltf).Run(model, error)) return std::nullopt;
    // Runs once, after everything is in place, so Converter can work in glTF's axes throughout.
    MirrorX(model);
    if (model.indices.empty()) {
        error = "the model has no triangles";
        return std::nullopt;
    }
    return model;
}

std::optional<Model> ReadGlbFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open the file";
        return std::nullopt;
    }
    // One byte more than the limit is enough to tell: a larger file fills the buffer to limit + 1
    // and CheckContainer refuses it by size, without the rest being read.
    std::vector<std::uint8_t> bytes(kMaxModelFileBytes + 1);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file shorter than the buffer ends the read early, and gcount gives the bytes that arrived.
    // An empty file becomes size 0, which ReadGlb refuses.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return ReadGlb(bytes.data(), bytes.size(), error);
}

namespace {

// Appends `data` to the buffer as a view of its own (4-byte aligned); returns the view.
int AddView(tinygltf::Model& m, const void* data, std::size_t size, int target) {
    // Expects buffer 0 to exist; WriteGlb creates it first. The padding comes before the offset is
    // taken, so a view after 13 bytes starts at 16, which suits the 4-byte floats and indices.
    std::vector<unsigned char>& buffer = m.buffers[0].data;
    while (buffer.size() % 4) buffer.push_back(0);
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = buffer.size();
    view.byteLength = size;
    view.target = target;
    const auto* bytes = static_cast<const unsigned char*>(data);
    buffer.insert(buffer.end(), bytes, bytes + size);
    m.bufferViews.push_back(view);
    return static_cast<int>(m.bufferViews.size() - 1);
}

// Describes `count` elements starting `offset` bytes into the view and returns the accessor's
// number. No stride is set on the views, so elements are tightly packed.
int AddAccessor(tinygltf::Model& m, int view, std::size_t offset, int componentType, int type, std::size_t count, bool normalized = false) {
    tinygltf::Accessor a;
    a.bufferView = view;
    a.byteOffset = offset;
    a.componentType = componentType;
    a.type = type;
    a.count = count;
    a.normalized = normalized;
    m.accessors.push_back(a);
    return static_cast<int>(m.accessors.size() - 1);
}

std::vector<double> Doubles(std::initializer_list<float> values) { return std::vector<double>(values.begin(), values.end()); }

}  // namespace

std::vector<std::uint8_t> WriteGlb(const Model& engineModel) {
    // MirrorX changes the model in place, so it works on a copy and the caller's model stays in
    // the engine's axes.
    Model model = engineModel;
    MirrorX(model);
    tinygltf::Model m;
    m.asset.version = "2.0";
    m.asset.generator = "herorescue make_models";
    m.buffers.emplace_back();
    for (const Material& mat : model.materials) {
        tinygltf::Material out;
        out.name = mat.name;
        out.pbrMetallicRoughness.baseColorFactor = Doubles({mat.baseColor.r, mat.baseColor.g, mat.baseColor.b, mat.baseColor.a});
        out.pbrMetallicRoughness.metallicFactor = mat.metallic;
        out.pbrMetallicRoughness.roughnessFactor = mat.roughness;
        out.emissiveFactor = Doubles({mat.emissive.r, mat.emissive.g, mat.emissive.b});
        m.materials.push_back(out);
    }
    // Vertex attributes, one view each.
    const std::size_t n = model.vertices.size();
    std::vector<float> pos, nrm, col, wgt;
    std::vector<std::uint8_t> jnt;
    glm::vec3 lo(0.0f), hi(0.0f);
    for (std::size_t i = 0; i < n; ++i) {
        const Vertex& v = model.vertices[i];
        pos.insert(pos.end(), {v.position.x, v.position.y, v.position.z});
        nrm.insert(nrm.end(), {v.normal.x, v.normal.y, v.normal.z});
        col.insert(col.end(), {v.color.r, v.color.g, v.color.b, v.color.a});
        jnt.insert(jnt.end(), v.joints.begin(), v.joints.end());
        wgt.insert(wgt.end(), {v.weights.x, v.weights.y, v.weights.z, v.weights.w});
        // The first vertex starts the bounds. Starting from zero would stretch them to the origin:
        // x from 2 to 5 would be given as 0 to 5.
        lo = i ? glm::min(lo, v.position) : v.position;
        hi = i ? glm::max(hi, v.position) : v.position;
    }
    // All primitives share the same vertex accessors, so the attributes are set once here and
    // copied for each primitive; only material and index range differ.
    tinygltf::Primitive proto;
    proto.mode = TINYGLTF_MODE_TRIANGLES;
    const int posAcc = AddAccessor(m, AddView(m, pos.data(), pos.size() * 4, TINYGLTF_TARGET_ARRAY_BUFFER), 0, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, n);
    // glTF requires the bounds on POSITION accessors.
    m.accessors[static_cast<std::size_t>(posAcc)].minValues = Doubles({lo.x, lo.y, lo.z});
    m.accessors[static_cast<std::size_t>(posAcc)].maxValues = Doubles({hi.x, hi.y, hi.z});
    proto.attributes["POSITION"] = posAcc;
    proto.attributes["NORMAL"] = AddAccessor(m, AddView(m, nrm.data(), nrm.size() * 4, TINYGLTF_TARGET_ARRAY_BUFFER), 0, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, n);
    proto.attributes["COLOR_0"] = AddAccessor(m, AddView(m, col.data(), col.size() * 4, TINYGLTF_TARGET_ARRAY_BUFFER), 0, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC4, n);
    proto.attributes["JOINTS_0"] = AddAccessor(m, AddView(m, jnt.data(), jnt.size(), TINYGLTF_TARGET_ARRAY_BUFFER), 0, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_TYPE_VEC4, n);
    proto.attributes["WEIGHTS_0"] = AddAccessor(m, AddView(m, wgt.data(), wgt.size() * 4, TINYGLTF_TARGET_ARRAY_BUFFER), 0, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC4, n);
    const int indexView = AddView(m, model.indices.data(), model.indices.size() * 4, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
    tinygltf::Mesh mesh;
    mesh.name = "body";
    for (const Primitive& p : model.primitives) {
        tinygltf::Primitive prim = proto;
        prim.material = p.material;
        // The primitives' index ranges are windows on a single view. The offset is in bytes:
        // firstIndex 36 starts at 144. The index values already count from the model's first
        // vertex, so they need no shift.
        prim.indices = AddAccessor(m, indexView, p.firstIndex * 4u, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR, p.indexCount);
        mesh.primitives.push_back(prim);
    }
    m.meshes.push_back(mesh);

    for (const Node& node : model.nodes) {
        tinygltf::Node out;
        out.name = node.name;
        // Parts equal to glTF's defaults are left out; a reader fills in the same values.
        if (node.translation != glm::vec3(0.0f)) out.translation = Doubles({node.translation.x, node.translation.y, node.translation.z});
        if (node.rotation != glm::quat(1, 0, 0, 0)) out.rotation = Doubles({node.rotation.x, node.rotation.y, node.rotation.z, node.rotation.w});
        if (node.scale != glm::vec3(1.0f)) out.scale = Doubles({node.scale.x, node.scale.y, node.scale.z});
        m.nodes.push_back(out);
    }
    tinygltf::Scene scene;
    for (std::size_t i = 0; i < model.nodes.size(); ++i) {
        const int parent = model.nodes[i].parent;
        // The engine stores a parent per node and glTF a child list, so the lists are built here,
        // after all nodes exist, because a parent is looked up by its number. Nodes without a
        // parent become the scene's roots.
        if (parent >= 0) m.nodes[static_cast<std::size_t>(parent)].children.push_back(static_cast<int>(i));
        else scene.nodes.push_back(static_cast<int>(i));
    }
    // All bones go into one skin in their own order, so the bone numbers in the vertices serve as
    // joint numbers unchanged. The matrices must be in that same order.
    tinygltf::Skin skin;
    std::vector<float> ibm;
    for (const Bone& b : model.bones) {
        skin.joints.push_back(b.node);
        ibm.insert(ibm.end(), glm::value_ptr(b.inverseBind), glm::value_ptr(b.inverseBind) + 16);
    }
    skin.inverseBindMatrices = AddAccessor(m, AddView(m, ibm.data(), ibm.size() * 4, 0), 0, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_MAT4, model.bones.size());
    m.skins.push_back(skin);
    // The mesh hangs on an extra root node, added last so that the numbers used by the joints and
    // channels do not shift. Reading the file back therefore gives one node more than the model
    // had.
    tinygltf::Node holder;
    holder.name = "mesh";
    holder.mesh = 0;
    holder.skin = 0;
    m.nodes.push_back(holder);
    scene.nodes.push_back(static_cast<int>(m.nodes.size() - 1));
    m.scenes.push_back(scene);
    m.defaultScene = 0;

    for (const Clip& clip : model.clips) {
        tinygltf::Animation anim;
        anim.name = clip.name;
        for (const Channel& ch : clip.channels) {
            tinygltf::AnimationSampler s;
            // STEP and LINEAR are enough, since a Channel holds no tangents.
            s.interpolation = ch.step ? "STEP" : "LINEAR";
            s.input = AddAccessor(m, AddView(m, ch.times.data(), ch.times.size() * 4, 0), 0, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_SCALAR, ch.times.size());
            // Key times are sorted, as Animations demands on reading, so the first and last are
            // the smallest and largest.
            m.accessors[static_cast<std::size_t>(s.input)].minValues = {ch.times.empty() ? 0.0 : ch.times.front()};
            m.accessors[static_cast<std::size_t>(s.input)].maxValues = {ch.times.empty() ? 0.0 : ch.times.back()};
            const bool rot = ch.path == ChannelPath::Rotation;
            std::vector<float> values;
            for (const glm::vec4& v : ch.values) {
                // The fourth number is written only for rotations; for the others it is unused,
                // and the accessor type below must match what is packed here.
                values.insert(values.end(), {v.x, v.y, v.z});
                if (rot) values.push_back(v.w);
            }
            s.output = AddAccessor(m, AddView(m, values.data(), values.size() * 4, 0), 0, TINYGLTF_COMPONENT_TYPE_FLOAT, rot ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3, ch.values.size());
            anim.samplers.push_back(s);
            tinygltf::AnimationChannel c;
            c.sampler = static_cast<int>(anim.samplers.size() - 1);
            c.target_node = ch.node;
            c.target_path = rot ? "rotation" : ch.path == ChannelPath::Translation ? "translation" : "scale";
            anim.channels.push_back(c);
        }
        m.animations.push_back(anim);
    }
    tinygltf::TinyGLTF writer;
    std::ostringstream out;
    // The two flags turn off indented JSON and turn on the binary container, which carries the
    // JSON and the buffer together.
    writer.WriteGltfSceneToStream(&m, out, false, true);
    const std::string text = out.str();
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

}  // namespace engine::model
