#include "engine/render/ModelLibrary.h"

#include "engine/core/Log.h"
#include "engine/model/GltfModel.h"

namespace engine::render {

const model::Model* ModelLibrary::Find(const std::string& path) {
    if (auto it = models_.find(path); it != models_.end()) return it->second.get();
    const std::string file = !path.empty() && path.front() == '/' ? path : root_ + "/" + path;
    std::string error;
    std::unique_ptr<model::Model> loaded;
    if (auto m = model::ReadGlbFile(file, error)) {
        loaded = std::make_unique<model::Model>(std::move(*m));
    } else {
        Log::Error("Model " + path + ": " + error + "; its stand-in is drawn instead");
    }
    return models_.emplace(path, std::move(loaded)).first->second.get();
}

}  // namespace engine::render
