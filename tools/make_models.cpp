// Builds every model from its description: each SOURCES/<group>/<name>.json (with the clip
// library SOURCES/clips.json) becomes OUT/<group>/<name>.glb, and its low-detail mesh (the same
// skeleton, materials and clips) OUT/<group>/<name>_low.glb.
//   herorescue-make-models SOURCES OUT     e.g. assets/models/sources assets/models
// Exit status 0 when every model was written, 1 after one line per model that was not.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/model/GltfModel.h"
#include "tools/model_maker/ModelMaker.h"

namespace fs = std::filesystem;

namespace {

bool ReadJson(const fs::path& file, nlohmann::json& out) {
    std::ifstream in(file);
    if (!in) return false;
    std::stringstream text;
    text << in.rdbuf();
    out = nlohmann::json::parse(text.str(), nullptr, false);
    return !out.is_discarded();
}

// Builds the model of description `file` in `detail` into its file under `out`; false after
// one line on stderr.
bool MakeModel(const fs::path& file, const nlohmann::json& clips, const fs::path& out, tools::Detail detail) {
    nlohmann::json desc;
    std::string error;
    std::optional<engine::model::Model> model;
    if (!ReadJson(file, desc)) error = "not readable JSON";
    else model = tools::BuildModel(desc, clips, error, detail);
    if (!model) {
        std::fprintf(stderr, "make-models: %s: %s\n", file.c_str(), error.c_str());
        return false;
    }
    const char* suffix = detail == tools::Detail::Low ? "_low.glb" : ".glb";
    const fs::path target = out / file.parent_path().filename() / (file.stem().string() + suffix);
    fs::create_directories(target.parent_path());
    const std::vector<std::uint8_t> bytes = engine::model::WriteGlb(*model);
    std::ofstream o(target, std::ios::binary);
    o.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!o) {
        std::fprintf(stderr, "make-models: %s: cannot write\n", target.c_str());
        return false;
    }
    std::printf("%s: %lld triangles, %zu bones, %zu clips, %zu bytes\n", target.c_str(), model->triangleCount(), model->bones.size(),
                model->clips.size(), bytes.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SOURCES OUT\n", argv[0]);
        return 2;
    }
    const fs::path sources = argv[1], out = argv[2];
    nlohmann::json clips;
    if (!ReadJson(sources / "clips.json", clips)) {
        std::fprintf(stderr, "make-models: %s: cannot read the clip library\n", (sources / "clips.json").c_str());
        return 1;
    }
    int failed = 0, written = 0;
    std::vector<fs::path> files;
    for (const auto& group : fs::directory_iterator(sources))
        if (group.is_directory())
            for (const auto& entry : fs::directory_iterator(group.path()))
                if (entry.path().extension() == ".json") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files)
        for (const tools::Detail detail : {tools::Detail::Full, tools::Detail::Low}) {
            if (!MakeModel(file, clips, out, detail)) {
                ++failed;
                break;
            }
            ++written;
        }
    return failed || !written ? 1 : 0;
}
