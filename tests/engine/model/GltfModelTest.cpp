// The glTF binary reader and writer: a written model reads back as it was; a broken file is
// refused with one line saying what is wrong (and nothing else happens: no crash, no file read).
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "engine/model/GltfModel.h"
#include "tests/engine/model/ModelFixtures.h"

namespace {

using namespace engine::model;
using json = nlohmann::json;
using Bytes = std::vector<std::uint8_t>;

// Writes v over four bytes already in the buffer, lowest byte first, which is glTF's byte order on
// whatever machine runs the test. 9999 (0x270F) becomes 0F 27 00 00. The buffer must already reach
// at + 4, since nothing here grows it.
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint32_t Get32(const Bytes& b, std::size_t at) {
    std::uint32_t v = 0;
    // Runs from the highest byte down, so the byte at the lowest address ends up in the lowest
    // bits, undoing Put32. The shift binds tighter than the or.
    for (int i = 3; i >= 0; --i) v = v << 8 | b[at + static_cast<std::size_t>(i)];
    return v;
}

// The file's JSON and binary chunk.
struct Glb {
    json doc;
    Bytes bin;
};

// Takes a written file apart by its fixed layout: twelve bytes of header, the JSON length at 12
// and its text from 20, then the binary chunk. It checks no lengths, so it must be given a whole
// file with both chunks, as WriteGlb returns here.
Glb Split(const Bytes& file) {
    const std::uint32_t jsonLength = Get32(file, 12);
    Glb g;
    g.doc = json::parse(file.begin() + 20, file.begin() + 20 + jsonLength);
    const std::size_t binAt = 20 + jsonLength;
    const std::uint32_t binLength = Get32(file, binAt);
    // The eight bytes skipped are the binary chunk's own length and type.
    g.bin.assign(file.begin() + static_cast<long>(binAt + 8), file.begin() + static_cast<long>(binAt + 8 + binLength));
    return g;
}

void Append32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Builds a file around any text, even text that is not JSON, and writes the binary chunk's header
// even when bin is empty. The text is padded with spaces because glTF chunks are aligned to four
// bytes and spaces do not alter the JSON.
Bytes Join(const std::string& text, const Bytes& bin) {
    std::string js = text;
    while (js.size() % 4) js.push_back(' ');
    Bytes b;
    // 28 is the 12-byte header plus two 8-byte chunk headers. The same sum is written below as the
    // file's total length, so the two must stay in step.
    b.reserve(28 + js.size() + bin.size());
    Append32(b, 0x46546C67);
    Append32(b, 2);
    Append32(b, static_cast<std::uint32_t>(28 + js.size() + bin.size()));
    Append32(b, static_cast<std::uint32_t>(js.size()));
    Append32(b, 0x4E4F534A);
    for (char c : js) b.push_back(static_cast<std::uint8_t>(c));
    Append32(b, static_cast<std::uint32_t>(bin.size()));
    Append32(b, 0x004E4942);
    for (std::uint8_t c : bin) b.push_back(c);
    return b;
}

// Lengths are computed anew by Join after the edit, so a longer or shorter JSON text still makes a
// well-formed container and the reader meets just the edited fault. Offsets in the JSON count from
// the start of the binary data and so survive the text changing size.
Bytes Changed(const Bytes& file, const std::function<void(Glb&)>& change) {
    Glb g = Split(file);
    change(g);
    return Join(g.doc.dump(), g.bin);
}

TEST(GltfModel, AWrittenModelReadsBackAsItWas) {
    const Model m = testing_models::SmallRig();
    const Bytes file = WriteGlb(m);
    std::string error;
    const auto read = ReadGlb(file.data(), file.size(), error);
    ASSERT_TRUE(read) << error;
    ASSERT_EQ(read->vertices.size(), m.vertices.size());
    for (std::size_t i = 0; i < m.vertices.size(); ++i) {
        // Exact equality is fair although the x axis is flipped in the file: negating a float
        // twice gives back the same value.
        EXPECT_EQ(read->vertices[i].position, m.vertices[i].position);
        EXPECT_EQ(read->vertices[i].normal, m.vertices[i].normal);
        EXPECT_EQ(read->vertices[i].color, m.vertices[i].color);
        EXPECT_EQ(read->vertices[i].joints, m.vertices[i].joints);
    }
    EXPECT_EQ(read->indices, m.indices);
    EXPECT_EQ(read->materials, m.materials);
    ASSERT_EQ(read->primitives.size(), 1u);
    EXPECT_EQ(read->primitives[0].indexCount, 3u);
    // The writer adds a node that carries the mesh; the skeleton comes back in order.
    ASSERT_GE(read->nodes.size(), 2u);
    EXPECT_EQ(read->nodes[0].name, "root");
    EXPECT_EQ(read->nodes[1].name, "arm");
    EXPECT_EQ(read->nodes[1].parent, 0);
    EXPECT_EQ(read->nodes[1].translation, glm::vec3(1, 0, 0));
    ASSERT_EQ(read->bones.size(), 2u);
    EXPECT_EQ(read->bones[1].node, 1);
    EXPECT_EQ(read->bones[1].inverseBind, m.bones[1].inverseBind);
    ASSERT_EQ(read->clips.size(), 2u);
    EXPECT_EQ(read->clips[1].name, "raise");
    EXPECT_FLOAT_EQ(read->clips[1].duration, 1);
    // Compares the second key, the quaternion of the 90 degree turn, with a small tolerance
    // instead of bit for bit.
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(read->clips[1].channels[0].values[1][k], m.clips[1].channels[0].values[1][k], 1e-6f);
    // The file's own axes are glTF's: the model's right (+x here) is -X there.
    const Glb g = Split(file);
    // The rig's x values are 2, 1 and 1, so the file holds -2, -1 and -1 and the smallest is -2.
    // Without the flip it would be 1 and this would fail.
    EXPECT_LT(g.doc["accessors"][0]["min"][0].get<double>(), -1.5);
}

TEST(GltfModel, ABrokenFileIsRefusedWithOneLine) {
    const Bytes good = WriteGlb(testing_models::SmallRig());
    // Hands back a copy of the accessor of the triangle's indices, not its buffer view; the caller
    // follows bufferView from there.
    auto indexView = [](const Glb& g) {
        const int accessor = g.doc["meshes"][0]["primitives"][0]["indices"].get<int>();
        return g.doc["accessors"][static_cast<std::size_t>(accessor)];
    };
    struct Case {
        const char* name;
        Bytes file;
        const char* says;
    };
    // The header still states the full length, so the bytes given fall 40 short of it.
    Bytes truncated(good.begin(), good.end() - 40);
    Bytes oversized = good;
    oversized.resize(kMaxModelFileBytes + 1);
    // Makes the stated length agree with the new size, leaving the size limit as the reason to
    // refuse, not a length mismatch.
    Put32(oversized, 8, static_cast<std::uint32_t>(oversized.size()));
    // Node 2 in these rows is the mesh node the writer adds after "root" and "arm". Giving it
    // child 1 gives "arm" a second parent; giving "arm" child 0 closes a loop. The deep JSON
    // closes its 200 brackets, so depth is its sole fault.
    const std::vector<Case> cases = {
        {"empty", {}, "no glb header"},
        {"truncated", truncated, "truncated"},
        {"oversized", oversized, "larger than"},
        {"not a glb", Bytes{'{', '}', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}, "no glb header"},
        {"bad accessor offset", Changed(good, [](Glb& g) { g.doc["accessors"][0]["byteOffset"] = 4000000; }), "runs past"},
        {"bad accessor count", Changed(good, [](Glb& g) { g.doc["accessors"][0]["count"] = 3000; }), "runs past"},
        {"accessor past its buffer", Changed(good, [](Glb& g) { g.doc["bufferViews"][0]["byteLength"] = 1u << 20; }), "runs past"},
        {"index out of range", Changed(good, [&](Glb& g) {
             const json a = indexView(g);
             const auto view = g.doc["bufferViews"][a["bufferView"].get<std::size_t>()];
             // Overwrites the first index; the rig has three vertices, so 2 is the highest valid
             // one. A missing byteOffset means 0 in glTF, hence the defaults.
             Put32(g.bin, view.value("byteOffset", 0u) + a.value("byteOffset", 0u), 9999);
         }), "out of range"},
        {"bad skin joint", Changed(good, [](Glb& g) { g.doc["skins"][0]["joints"][1] = 42; }), "joint"},
        {"joint index past the skin", Changed(good, [](Glb& g) { g.bin[g.doc["bufferViews"][3].value("byteOffset", 0u)] = 200; }), "joint"},
        // Joint indices read as floats (from a float accessor), one far beyond any integer.
        {"huge float joint index", Changed(good, [](Glb& g) {
             auto& attributes = g.doc["meshes"][0]["primitives"][0]["attributes"];
             const int colour = attributes["COLOR_0"].get<int>();
             const auto view = g.doc["bufferViews"][g.doc["accessors"][static_cast<std::size_t>(colour)]["bufferView"].get<std::size_t>()];
             // Fits a float but is far above the largest 64-bit integer, about 1.8e19. Converting
             // such a float to an integer is undefined in C++, so the reader has to check the
             // range before it converts.
             const float huge = 3e32f;
             std::uint32_t bits;
             // Copies the bit pattern; an assignment would convert the number instead.
             std::memcpy(&bits, &huge, 4);
             Put32(g.bin, view.value("byteOffset", 0u), bits);
             attributes["JOINTS_0"] = colour;
         }), "names joint"},
        {"node cycle", Changed(good, [](Glb& g) { g.doc["nodes"][1]["children"] = {0}; }), "cycle"},
        {"node with two parents", Changed(good, [](Glb& g) { g.doc["nodes"][2]["children"] = {1}; }), "parent"},
        {"missing child", Changed(good, [](Glb& g) { g.doc["nodes"][0]["children"] = {77}; }), "does not exist"},
        {"missing mesh", Changed(good, [](Glb& g) { g.doc["nodes"][2]["mesh"] = 5; }), "mesh"},
        {"bad animation target", Changed(good, [](Glb& g) { g.doc["animations"][0]["channels"][0]["target"]["node"] = 50; }), "targets node"},
        {"bad sampler", Changed(good, [](Glb& g) { g.doc["animations"][0]["channels"][0]["sampler"] = 9; }), "sampler"},
        {"external buffer", Changed(good, [](Glb& g) { g.doc["buffers"].push_back({{"uri", "/etc/passwd"}, {"byteLength", 10}}); }), "not a readable"},
        {"deep JSON", Join(std::string(R"({"asset":{"version":"2.0"},"extras":)") + std::string(200, '[') + std::string(200, ']') + "}", {}), "nests deeper"},
        {"bad JSON", Join("{\"asset\": ", {}), "not a readable glTF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        // For the empty case data() may be null, with a size of 0.
        const auto read = ReadGlb(c.file.data(), c.file.size(), error);
        EXPECT_FALSE(read);
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

TEST(GltfModel, AFileReadsOnlyUpToTheLimit) {
    std::string error;
    EXPECT_FALSE(ReadGlbFile("/nonexistent/model.glb", error));
    EXPECT_EQ(error, "cannot open the file");
    const std::string path = ::testing::TempDir() + "/big.glb";
    {
        std::ofstream out(path, std::ios::binary);
        const std::string block(1 << 20, 'x');
        // The shift is done before the comparison, and <= adds one block to the limit's whole
        // mebibytes, so the file ends up past the limit. A limit of 3 MiB would give 4 blocks. The
        // inner scope closes the stream, so everything is on disk before the read.
        for (std::size_t i = 0; i <= kMaxModelFileBytes >> 20; ++i) out << block;
    }
    EXPECT_FALSE(ReadGlbFile(path, error));
    // The content is no glb at all, so this message shows that size is judged before the header.
    EXPECT_NE(error.find("larger than"), std::string::npos) << error;
}

}  // namespace
