// The generator builds each hero, person to rescue and vehicle from its description in
// assets/models/sources: the same bytes every time, the bytes committed under assets/models, a
// model the reader takes back whole, within its budget; a hero or a person with every state's
// clip at its height, a vehicle with its four wheels inside the physics box vehicles.json gives it.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <set>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/model/GltfModel.h"
#include "tools/model_maker/ModelMaker.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

const fs::path kSources = fs::path(HR_SOURCE_DIR) / "assets/models/sources";

std::string Text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<fs::path> Descriptions(const char* group) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(kSources / group))
        if (e.path().extension() == ".json") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

// Where each vehicle's model must fit: vehicles.json's box, standing on the ground (the box rides
// 0.4 m up on the suspension), by the file its render names.
std::map<std::string, std::array<float, 3>> VehicleBoxes() {
    const json doc = json::parse(Text(fs::path(HR_SOURCE_DIR) / "assets/gameplay/vehicles.json"));
    std::map<std::string, std::array<float, 3>> out;
    std::vector<json> all(doc.at("vehicles").begin(), doc.at("vehicles").end());
    all.push_back(doc.at("ambulance"));
    for (const json& v : all) {
        const std::string model = v.at("render").value("model", std::string());
        if (!model.empty()) out[fs::path(model).stem().string()] = {v.at("size")[0], v.at("size")[1], v.at("size")[2]};
    }
    return out;
}

TEST(ModelMaker, EveryModelIsTheCommittedFileAndReadsBackWhole) {
    const json clips = json::parse(Text(kSources / "clips.json"));
    const auto boxes = VehicleBoxes();
    struct Group {
        const char* name;
        std::size_t count;
        long long fewest, most;  // triangles
    };
    // People: adults 1.6-1.85 m, children 1.2-1.4 m.
    const std::map<std::string, float> personHeights{{"man", 1.78f}, {"woman", 1.66f}, {"boy", 1.32f}, {"girl", 1.26f}};
    for (const Group& g : {Group{"heroes", 5, 2000, 6000}, Group{"people", 4, 1500, 3000}, Group{"vehicles", 6, 1500, 4000}}) {
        const auto files = Descriptions(g.name);
        ASSERT_EQ(files.size(), g.count) << g.name;
        for (const fs::path& file : files) {
            SCOPED_TRACE(file.filename().string());
            const json desc = json::parse(Text(file));
            std::string error;
            const auto model = tools::BuildModel(desc, clips, error);
            ASSERT_TRUE(model) << error;
            const auto bytes = engine::model::WriteGlb(*model);
            // Determinism: a second build gives the same bytes, and they are the committed file's
            // (run herorescue-make-models assets/models/sources assets/models after a change).
            const auto again = tools::BuildModel(desc, clips, error);
            ASSERT_TRUE(again);
            EXPECT_EQ(engine::model::WriteGlb(*again), bytes);
            const std::string committed = Text(fs::path(HR_SOURCE_DIR) / "assets/models" / g.name / (file.stem().string() + ".glb"));
            EXPECT_TRUE(committed == std::string(bytes.begin(), bytes.end())) << "assets/models is stale: regenerate it";
            EXPECT_GE(model->triangleCount(), g.fewest);
            EXPECT_LE(model->triangleCount(), g.most);
            const auto read = engine::model::ReadGlb(bytes.data(), bytes.size(), error);
            ASSERT_TRUE(read) << error;
            EXPECT_EQ(read->indices, model->indices);
            ASSERT_EQ(read->vertices.size(), model->vertices.size());
            for (std::size_t i = 0; i < model->vertices.size(); i += 97) EXPECT_EQ(read->vertices[i].position, model->vertices[i].position);
            EXPECT_EQ(read->bones.size(), model->bones.size());
            EXPECT_EQ(read->clips.size(), model->clips.size());
            glm::vec3 lo(10.0f), hi(-10.0f);
            for (const auto& v : model->vertices) {
                lo = glm::min(lo, v.position);
                hi = glm::max(hi, v.position);
            }
            EXPECT_NEAR(lo.y, 0.0f, 0.03f);  // on the ground
            if (std::string(g.name) == "heroes") {
                for (const char* state : {"idle", "walk", "run", "jump", "fly", "hover", "land", "sit", "cheer"})
                    EXPECT_GE(model->FindClip(state), 0) << state;
                EXPECT_NEAR(hi.y, 1.95f, 0.12f);  // 1.95 m tall
                continue;
            }
            if (std::string(g.name) == "people") {
                for (const char* state : {"idle", "walk", "lyingHurt", "wavingForHelp", "clinging", "sitting", "seated"})
                    EXPECT_GE(model->FindClip(state), 0) << state;
                const auto height = personHeights.find(file.stem().string());
                ASSERT_NE(height, personHeights.end()) << "a person of no known height";
                EXPECT_NEAR(hi.y, height->second, 0.03f);
                continue;
            }
            // A vehicle: four wheel nodes whose vertices are theirs alone, in the physics box.
            for (const char* wheel : {"wheelFL", "wheelFR", "wheelRL", "wheelRR"}) {
                const int node = read->FindNode(wheel);
                ASSERT_GE(node, 0) << wheel;
                int bound = 0;
                for (const auto& v : read->vertices) bound += read->bones[v.joints[0]].node == node && v.weights[0] == 1.0f;
                EXPECT_GT(bound, 100) << wheel;
            }
            const auto box = boxes.find(file.stem().string());
            ASSERT_NE(box, boxes.end()) << "no vehicle in vehicles.json names this model";
            const auto [x, y, z] = box->second;
            // Decals stand a centimetre or two proud of the body.
            EXPECT_LE(std::max(-lo.x, hi.x), x / 2 + 0.025f);
            EXPECT_LE(std::max(-lo.z, hi.z), z / 2 + 0.025f);
            EXPECT_LE(hi.y, 0.4f + y + 0.01f);
            EXPECT_GT(hi.y, 0.4f + y * 0.5f);  // no toy: it fills the box's height more than half
        }
    }
}

// The low-detail mesh of every model: committed beside the full one (NAME_low.glb), made the same
// way every time, with fewer triangles (about half or less), and the same skeleton, materials and
// clips, so the full model's pose and glows move and light it; every bone that moves vertices of
// the full mesh still moves some of the low one (a hero's hands and feet, a car's four wheels).
TEST(ModelMaker, EveryLowDetailMeshIsCommittedCheaperAndOnTheSameSkeleton) {
    const json clips = json::parse(Text(kSources / "clips.json"));
    for (const char* group : {"heroes", "people", "vehicles"})
        for (const fs::path& file : Descriptions(group)) {
            SCOPED_TRACE(file.filename().string());
            const json desc = json::parse(Text(file));
            std::string error;
            const auto full = tools::BuildModel(desc, clips, error);
            const auto low = tools::BuildModel(desc, clips, error, tools::Detail::Low);
            ASSERT_TRUE(full && low) << error;
            const auto bytes = engine::model::WriteGlb(*low);
            EXPECT_EQ(engine::model::WriteGlb(*tools::BuildModel(desc, clips, error, tools::Detail::Low)), bytes);
            const std::string committed = Text(fs::path(HR_SOURCE_DIR) / "assets/models" / group / (file.stem().string() + "_low.glb"));
            EXPECT_TRUE(committed == std::string(bytes.begin(), bytes.end())) << "assets/models is stale: regenerate it";
            EXPECT_GT(low->triangleCount(), 0);
            EXPECT_LE(low->triangleCount() * 100, full->triangleCount() * 65) << low->triangleCount() << " of " << full->triangleCount();
            ASSERT_EQ(low->nodes.size(), full->nodes.size());
            for (std::size_t i = 0; i < full->nodes.size(); ++i) {
                EXPECT_EQ(low->nodes[i].name, full->nodes[i].name);
                EXPECT_EQ(low->nodes[i].parent, full->nodes[i].parent);
                EXPECT_EQ(low->nodes[i].translation, full->nodes[i].translation);
            }
            ASSERT_EQ(low->bones.size(), full->bones.size());
            for (std::size_t i = 0; i < full->bones.size(); ++i) {
                EXPECT_EQ(low->bones[i].node, full->bones[i].node);
                EXPECT_EQ(low->bones[i].inverseBind, full->bones[i].inverseBind);
            }
            EXPECT_EQ(low->materials, full->materials);
            ASSERT_EQ(low->clips.size(), full->clips.size());
            for (std::size_t i = 0; i < full->clips.size(); ++i) {
                EXPECT_EQ(low->clips[i].name, full->clips[i].name);
                EXPECT_EQ(low->clips[i].duration, full->clips[i].duration);
                EXPECT_EQ(low->clips[i].channels.size(), full->clips[i].channels.size());
            }
            auto bonesMoving = [](const engine::model::Model& m) {
                std::set<int> out;
                for (const auto& v : m.vertices)
                    for (int k = 0; k < 4; ++k)
                        if (v.weights[k] > 0) out.insert(v.joints[static_cast<std::size_t>(k)]);
                return out;
            };
            EXPECT_EQ(bonesMoving(*low), bonesMoving(*full));
        }
}

// What the low-detail mesh leaves out, on one piece of each rule: a 12-sided loft closed at both
// ends (12 x 2 sides + 2 x 12 cap triangles) keeps half its sides (6 x 2 + 2 x 6), a bevelled
// box (six faces of 3 x 3 quads) loses its bevel (six faces of one quad), a 5 cm box is left out
// unless it says "low": true, and a large one saying "low": false is left out.
TEST(ModelMaker, TheLowDetailMeshHalvesSegmentsDropsBevelsAndSmallPieces) {
    const json clips = json::parse(Text(kSources / "clips.json"));
    const json loft = json::parse(R"({"kind": "loft", "bone": "chest", "from": [0, 1, 0], "to": [0, 1.5, 0], "rings": [[0, 0.1], [1, 0.1]], "sides": 12})");
    const json bevelled = json::parse(R"({"kind": "box", "bone": "hips", "at": [0, 1, 0], "size": [0.3, 0.2, 0.2], "bevel": 0.02})");
    const json tiny = json::parse(R"({"kind": "box", "bone": "head", "at": [0, 1.8, 0.1], "size": [0.05, 0.03, 0.02], "bevel": 0.005})");
    json tinyKept = tiny, largeLeft = bevelled;
    tinyKept["low"] = true;
    largeLeft["low"] = false;
    struct Case {
        const char* name;
        json piece;
        long long full, low;  // triangles
    };
    for (const Case& c : {Case{"loft", loft, 48, 24}, Case{"bevelled box", bevelled, 108, 12}, Case{"small box", tiny, 108, 0},
                          Case{"small box kept", tinyKept, 108, 12}, Case{"box left out", largeLeft, 108, 0}}) {
        SCOPED_TRACE(c.name);
        const json desc = {{"pieces", json::array({c.piece})}};
        std::string error;
        const auto full = tools::BuildModel(desc, clips, error);
        const auto low = tools::BuildModel(desc, clips, error, tools::Detail::Low);
        ASSERT_TRUE(full && low) << error;
        EXPECT_EQ(full->triangleCount(), c.full);
        EXPECT_EQ(low->triangleCount(), c.low);
    }
}

TEST(ModelMaker, ABadDescriptionIsOneLine) {
    const json clips = json::parse(Text(kSources / "clips.json"));
    struct Case {
        const char* description;
        const char* says;
    };
    for (const Case& c : {Case{R"([1, 2])", "not an object"},
                          Case{R"({"pieces": [{"kind": "blob", "bone": "head"}]})", "unknown piece kind 'blob'"},
                          Case{R"({"pieces": [{"kind": "box", "bone": "tail", "at": "head", "size": [1, 1, 1]}]})", "no bone 'tail'"},
                          Case{R"({"pieces": [{"kind": "box", "bone": "head", "at": "nose", "size": [1, 1, 1]}]})", "no joint 'nose'"},
                          Case{R"({"clips": {"idle": "moonwalk"}})", "no clip 'moonwalk'"},
                          Case{R"({"rig": "vehicle", "pieces": [{"kind": "profile", "bone": "body", "width": 1,
                                   "points": [[0, 0], [1, 1], [1, 0], [0, 1]]}]})", "an outline that crosses itself"},
                          Case{R"({"rig": "vehicle", "pieces": [{"kind": "profile", "bone": "body", "width": 1, "points": [[0, 0], [1, 1]]}]})",
                               "fewer than three points"},
                          Case{R"({"rig": "vehicle", "pieces": [{"kind": "box", "bone": "head", "at": [0, 0, 0], "size": [1, 1, 1]}]})",
                               "no bone 'head'"},
                          Case{R"({"rig": "vehicle", "wheels": {"radius": 0.3}})", "bad description"}}) {
        SCOPED_TRACE(c.description);
        std::string error;
        EXPECT_FALSE(tools::BuildModel(json::parse(c.description), clips, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

}  // namespace
