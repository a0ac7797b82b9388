#include "engine/graphics/MeshBatch.h"

#include <utility>

namespace engine {

void MeshBatch::SetFiller(Filler fill) {
    pieces_.clear();
    fill_ = std::move(fill);
}

void MeshBatch::SetPieces(std::vector<Piece> pieces) {
    fill_ = nullptr;
    pieces_ = std::move(pieces);
}

const std::vector<MeshBatch::Piece>& MeshBatch::pieces() const {
    if (fill_) {
        Filler fill = std::move(fill_);
        fill_ = nullptr;
        pieces_ = fill();
    }
    return pieces_;
}

}  // namespace engine
