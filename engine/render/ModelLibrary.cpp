/*
 * Loads models on demand and caches the outcome, failures included, under the path string as the
 * caller wrote it. Find reads the full model first and then looks beside it for a low-detail file,
 * which LowDetailMismatch must accept before it is kept. LowDetailOf is a pure lookup by the
 * pointer Find returned, so it never touches the disk.
 */
#include "engine/render/ModelLibrary.h"

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/model/GltfModel.h"

namespace engine::render {

// Each count is compared before its loop, so indexing low by full's range stays in bounds. The
// first difference found is the one reported.
std::string LowDetailMismatch(const model::Model& full, const model::Model& low) {
    if (low.nodes.size() != full.nodes.size()) return "another node count";
    for (std::size_t i = 0; i < full.nodes.size(); ++i)
        if (low.nodes[i].name != full.nodes[i].name || low.nodes[i].parent != full.nodes[i].parent)
            return "node " + std::to_string(i) + " differs";
    if (low.bones.size() != full.bones.size()) return "another bone count";
    for (std::size_t i = 0; i < full.bones.size(); ++i)
        if (low.bones[i].node != full.bones[i].node) return "bone " + std::to_string(i) + " differs";
    if (low.materials.size() != full.materials.size()) return "another material count";
    for (std::size_t i = 0; i < full.materials.size(); ++i)
        if (low.materials[i].name != full.materials[i].name) return "material " + std::to_string(i) + " differs";
    return {};
}

const model::Model* ModelLibrary::Find(const std::string& path) {
    // A cached null counts as a hit, so an unreadable file is neither read nor logged again. A
    // later SetRoot does not reload paths already cached.
    if (auto it = models_.find(path); it != models_.end()) return it->second.get();
    const std::string file = !path.empty() && path.front() == '/' ? path : root_ + "/" + path;
    std::string error;
    std::unique_ptr<model::Model> loaded;
    if (auto m = model::ReadGlbFile(file, error)) {
        loaded = std::make_unique<model::Model>(std::move(*m));
    } else {
        Log::Error("Model " + path + ": " + error + "; its stand-in is drawn instead");
    }
    // The extension is dropped before the suffix is added: props/tree.glb looks for
    // props/tree_low.glb.
    const std::filesystem::path lowFile = std::filesystem::path(file).replace_extension().string() + "_low.glb";
    std::error_code ec;
    if (loaded && std::filesystem::exists(lowFile, ec)) {
        auto low = model::ReadGlbFile(lowFile.string(), error);
        if (low) error = LowDetailMismatch(*loaded, *low);
        if (error.empty())
            lowDetail_.emplace(loaded.get(), std::make_unique<model::Model>(std::move(*low)));
        else
            Log::Error("Model " + lowFile.filename().string() + ": " + error + "; " + path + " is drawn at every distance");
    }
    // Moving the unique_ptr leaves the model at the same address, so the key already placed in
    // lowDetail_ stays valid, as do pointers handed out when the map grows.
    return models_.emplace(path, std::move(loaded)).first->second.get();
}

const model::Model* ModelLibrary::LowDetailOf(const model::Model* full) const {
    const auto it = lowDetail_.find(full);
    return it == lowDetail_.end() ? nullptr : it->second.get();
}

}  // namespace engine::render
