// The generator builds each hero, person to rescue and vehicle from its description in
// assets/models/sources: the same bytes every time, the bytes committed under assets/models, a
// model the reader takes back whole, within its budget; a hero or a person with every state's
// clip at its height, a vehicle with its four wheels inside the physics box vehicles.json gives it.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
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
