// The models the windowed renderer draws, read from their files on first use and kept for the
// run: a path relative to the assets folder (or absolute) to its model in memory. A file that
// cannot be read is logged once, with what is wrong, and answered null from then on, so the
// renderers standing in for it are drawn (ModelRenderer.h).
//
// Beside a model file NAME.glb may lie its low-detail mesh NAME_low.glb (tools/model_maker
// writes both), read with it. The renderer draws the low one far away (QualityTable.h); it is
// kept only when it has the full model's nodes, bones and materials, in the same order, so the
// full model's pose and material settings fit it. Without one the full model is drawn at every
// distance; a low-detail file that does not fit is one error line and left unused.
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
    // The low-detail mesh of `full`, a model Find() answered; null when it has none.
    const model::Model* LowDetailOf(const model::Model* full) const;

private:
    std::string root_ = ".";
    std::map<std::string, std::unique_ptr<model::Model>, std::less<>> models_;  // null: unreadable
    std::map<const model::Model*, std::unique_ptr<model::Model>> lowDetail_;    // by the full model
};

// Empty when `low` can be drawn with the pose and material settings of `full`, else what differs.
std::string LowDetailMismatch(const model::Model& full, const model::Model& low);

}  // namespace engine::render
