// The generator builds each hero from its description in assets/models/sources: the same bytes
// every time, the bytes committed under assets/models, a model the reader takes back whole,
// within the hero budget, with every state's clip.
#include <gtest/gtest.h>

#include <filesystem>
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

std::vector<fs::path> HeroDescriptions() {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(kSources / "heroes"))
        if (e.path().extension() == ".json") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(ModelMaker, EveryHeroIsTheCommittedFileAndReadsBackWhole) {
    const json clips = json::parse(Text(kSources / "clips.json"));
    const auto heroes = HeroDescriptions();
    ASSERT_EQ(heroes.size(), 5u);
    for (const fs::path& file : heroes) {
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
        const std::string committed = Text(fs::path(HR_SOURCE_DIR) / "assets/models/heroes" / (file.stem().string() + ".glb"));
        EXPECT_TRUE(committed == std::string(bytes.begin(), bytes.end())) << "assets/models is stale: regenerate it";
        // Within the hero budget, every state there, and the reader takes it back as built.
        EXPECT_GE(model->triangleCount(), 2000);
        EXPECT_LE(model->triangleCount(), 6000);
        for (const char* state : {"idle", "walk", "run", "jump", "fly", "hover", "land", "sit", "cheer"})
            EXPECT_GE(model->FindClip(state), 0) << state;
        const auto read = engine::model::ReadGlb(bytes.data(), bytes.size(), error);
        ASSERT_TRUE(read) << error;
        EXPECT_EQ(read->indices, model->indices);
        ASSERT_EQ(read->vertices.size(), model->vertices.size());
        for (std::size_t i = 0; i < model->vertices.size(); i += 97) EXPECT_EQ(read->vertices[i].position, model->vertices[i].position);
        EXPECT_EQ(read->bones.size(), model->bones.size());
        EXPECT_EQ(read->clips.size(), model->clips.size());
        // Standing 1.95 m tall, feet on the ground.
        float top = 0, bottom = 10;
        for (const auto& v : model->vertices) {
            top = std::max(top, v.position.y);
            bottom = std::min(bottom, v.position.y);
        }
        EXPECT_NEAR(top, 1.95f, 0.12f);
        EXPECT_NEAR(bottom, 0.0f, 0.03f);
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
                          Case{R"({"clips": {"idle": "moonwalk"}})", "no clip 'moonwalk'"}}) {
        SCOPED_TRACE(c.description);
        std::string error;
        EXPECT_FALSE(tools::BuildModel(json::parse(c.description), clips, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

}  // namespace
