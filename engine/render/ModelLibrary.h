// The models the windowed renderer draws, read from their files on first use and kept for the
// run: a path relative to the assets folder (or absolute) to its model in memory. A file that
// cannot be read is logged once, with what is wrong, and answered null from then on, so the
// renderers standing in for it are drawn (ModelRenderer.h).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/model/Model.h"

namespace engine::render {

class ModelLibrary {
public:
    // The folder that relative model paths start from.
    void SetRoot(std::string root) { root_ = std::move(root); }
    const std::string& root() const { return root_; }
    // The model at `path`, read at the first call; null (logged at the first call) when it
    // cannot be read.
    const model::Model* Find(const std::string& path);

private:
    std::string root_ = ".";
    std::map<std::string, std::unique_ptr<model::Model>, std::less<>> models_;  // null: unreadable
};

}  // namespace engine::render
